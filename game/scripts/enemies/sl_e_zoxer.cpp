// `e_zoxer`: a melee fighter that swims. It closes in on a zig-zag, loses limbs to heavy fire, drowns in deep
// water and, killed on land, may rise once more to fight on until it is brought well below zero.
#include <cmath>

#include "core/xrandom.h"
#include "game/scripts/enemies/sl_e_kinds.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/world/sl_baseanim.h"

namespace sl_e_zoxer {
namespace {

// Replaces the base enemy's walking and turning with a zig-zag, counts hits per limb and adds the
// state `death_attack`. Damage goes to the base class first, then to the limb that the hit part
// belongs to, and last, with health below zero, to `GLekindStartDying`. A lost limb leaves a bit
// in `w40`, which the near attack reads to choose its sequence. The dying animation decides
// between drowning, falling and rising, and `kLying`, set on the rise, keeps that from happening
// twice. `side` carries the zig-zag from one call to the next and is shared by walking and
// turning.
constexpr uint32_t kHitSound = 0x20001056u, kLimbSound = 0x2000100Bu;
constexpr uint32_t kIdle2 = 0xDC24B515u, kEscapeWalk = 0x60CE6CD2u, kEscapeRun = 0x9F64860Du;
constexpr uint32_t kRise = 0x5AFF8759u, kFightOn = 0x7A46B14Eu, kFinalFall = 0x88A5A9D3u;
constexpr uint32_t kWound = 0xA0002604u;
constexpr float kSwimDepth = 0.3f, kDrownDepth = 1.3f;
constexpr float kZigZag = 60, kZigZagTurning = 40, kTurnRate = 180;
constexpr uint32_t kLying = 8;
constexpr int32_t kFlyer = 2;

o_e_zoxer* fE_e_zoxer__666init(o_e_zoxer* self, r_vector& position, int model, int armour) {
  GLekindInit(self, position, model, armour, 0.5f);
  for (int32_t& h : self->limbHits) h = 0;
  // Has to be 1 or -1, since the zig-zag flips its sign; with 0 the offset would vanish for good.
  self->side = 1;
  // Negative means no contact so far, so the first touch is not held back by the gap.
  self->lastContactTime = -1;
  return self;
}

bool inWater(const o_e_zoxer* self) { return self->wassertiefe >= kSwimDepth; }

void fC_e_zoxer_touchedShot(o_e_zoxer* self, TXslObject* shot) {
  GLekindTouchedShot(self, shot, true, GLcrc32("blut_wunde"));
}

// Rising from the dead it hurts whoever it touches, once a second at most. This replaces the base enemy's touch
// rather than adding to it: a zoxer takes no items and changes no mood on touch (only its shot touch goes the
// base's way first).
void fC_e_zoxer_touchedObject(o_e_zoxer* self, TXslObject* other) {
  if (!other || !GLenemyInState(self, "death_attack") || !GLslcppObjectIsA(other, "person")) return;
  const float now = GLbaseenemyNow();
  // After a hit at 10.0 a touch at 10.5 does nothing and one at 11.0 hurts again; the one timer
  // covers whoever touches it.
  if (self->lastContactTime >= 0 && now - self->lastContactTime < 1) return;
  self->lastContactTime = now;
  SL_call(other, slot_base_inflictDamage, static_cast<TXslObject*>(self), 20.0f, -1);
}

// The heading offset to one side; the side switches once the yaw has come round to the offset heading.
float zigZagHeading(o_e_zoxer* self, float heading, float offset) {
  // With a heading of 90, an offset of 60 and side 1 the goal is 150. Once the yaw is within 1
  // degree of that, the side flips and the next call aims at 30.
  const float goal = heading + float(self->side) * offset;
  // The wrap makes a yaw of 359.5 and a goal of 0.2 count as 0.7 apart. The goal returned is still
  // that of the old side.
  if (std::fabs(GLenemyWrap180(self->angles.y - goal)) < 1) self->side = -self->side;
  return goal;
}

int fD_e_zoxer_walkToPos(o_e_zoxer* self, r_vector& position) {
  const CXvec3 at = GLenemyV(position);
  const float dx = at.x - self->position.x, dz = at.z - self->position.z;
  // Arrival is measured on the ground plane, within 1 unit; a difference in height does not
  // matter. It leads straight to the attack decision and returns 1.
  if (dx * dx + dz * dz < 1) {
    SL_call(self, slot_baseenemy_thinkAttack);
    return 1;
  }
  const float goal = zigZagHeading(self, GLenemyHeading(self->position, at), kZigZag);
  // The argument is 1 when the yaw is within 20 degrees of the goal, taken before this step's
  // turn: with a goal of 150 a yaw of 140 gives 1 and a yaw of 120 gives 0.
  SL_call(self, slot_baseenemy_doWalk, int(std::fabs(GLenemyWrap180(goal - self->angles.y)) <= 20));
  // At 180 degrees a second the swing from 30 to 150 takes about two thirds of a second, which
  // sets the length of each leg.
  self->angles.y = GLenemyTurnTowards(self->angles.y, goal, SL_curdeltatime * kTurnRate);
  return 0;
}

int fB_e_zoxer_turnTowardsTarget(o_e_zoxer* self) {
  // With no living target there is nothing to turn to, and the turn is reported as done.
  if (!GLenemyTargetLives(self)) return 1;
  const CXvec3 t = GLenemyPos(self->target.get());
  float heading = GLenemyHeading(self->position, t);
  const CXvec3 d = t - self->position;
  // The product is the squared distance, so the offset applies beyond 8 units; closer in it turns
  // straight at the target.
  if (d * d > 64) heading = zigZagHeading(self, heading, kZigZagTurning);
  self->angles.y = GLenemyTurnTowards(self->angles.y, heading, SL_curdeltatime * 360.0f);
  // The comparison uses the offset heading when there is one, so far away a result of 1 does not
  // mean that it faces the target itself.
  return std::fabs(GLenemyWrap180(self->angles.y - heading)) < 0.01f;
}

void fB_e_zoxer_playStandingAnimation(o_e_zoxer* self) { GLekindPlay(self, inWater(self) ? "schwimmen" : "stehen"); }
void fB_e_zoxer_playIdleAnimation(o_e_zoxer* self) {
  if (inWater(self)) {
    GLekindPlay(self, "schwimmen");
    return;
  }
  GLekindPlay(self, GLbaseenemyChance(2) ? GLcrc32("rumgucken") : kIdle2);
}
void fC_e_zoxer_playEscapeAnimation(o_e_zoxer* self, int) {
  if (inWater(self)) {
    GLekindPlay(self, "schwimmen");
    return;
  }
  GLekindPlay(self, GLbaseenemyChance(2) ? kEscapeWalk : kEscapeRun);
}
void fD_e_zoxer_playHitAnimation(o_e_zoxer* self, r_vector& direction, float) {
  const TXekindSide side = GLekindSide(self, direction);
  if (inWater(self))
    GLekindPlay(self, GLekindBySide(side, {0x3789ED47u, 0xCD86D024u, 0x30E4295Eu, 0xCAEB143Du}));
  else
    GLekindPlay(self, GLekindBySide(side, {0x41CB5BE5u, 0xBBC46686u, 0x46A69FFCu, GLcrc32("hit_v_l")}));
}
void fD_e_zoxer_playDyingAnimation(o_e_zoxer* self, r_vector& direction, float) {
  const TXekindSide side = GLekindSide(self, direction);
  // Drowning is tested before the other outcomes, so in deep water it neither falls nor rises. The
  // state test keeps the sequence from starting again.
  if (self->wassertiefe >= kDrownDepth) {
    if (GLenemyInState(self, "versinken")) return;
    GLekindPlay(self, GLekindBySide(side, {0x92D97EC7u, 0x68D643A4u, 0x95B4BADEu, 0x6FBB87BDu}));
    GLenemySetState(self, "versinken");
    return;
  }
  if (side == TXekindSide::Back) {
    GLekindPlay(self, "death_v_h");
    return;
  }
  // It rises only if the chance falls through, health is below 0 and `kLying` is not yet set. As
  // the rise sets that flag, a second death ends in a fall.
  if (GLbaseenemyChance(2) || !(self->health < 0) || (self->flags & kLying)) {
    // The entry for the back is 0 because that side has already returned above.
    GLekindPlay(self, GLekindBySide(side, {GLcrc32("death_v_v"), 0, GLcrc32("death_v_r"), GLcrc32("death_v_l")}));
    return;
  }
  GLenemySetState(self, "death_attack");
}
void fB_e_zoxer_playNearAttackAnimation(o_e_zoxer* self) {
  self->kickGate = 0;
  if (inWater(self)) {
    GLekindPlay(self, GLbaseenemyChance(2) ? 0xF420F315u : 0x6D29A2AFu);
    return;
  }
  // The bits come from `limbHit`: 4 for part 4 and 2 for part 5. With both gone this first test
  // wins. Bit 8 does not limit the attacks.
  if (self->w40 & 4) {
    GLekindPlay(self, 0xEA9F32C3u);
    return;
  }
  if (self->w40 & 2) {
    GLekindPlay(self, 0x9D980255u);
    return;
  }
  static constexpr uint32_t kNear[4] = {0x049153EFu, 0x9D980255u, 0xEA9F32C3u, 0x26CB7EE5u};
  GLekindPlay(self, kNear[GLrandom() % 4]);
}

void fB_e_zoxer_createShotNear(o_e_zoxer* self) { GLekindNearShot(self, true); }

// Its limbs: parts, the piece it leaves and the part bit that hides it.
struct Limb {
  // Both ends count as part of the limb; the torn piece is spawned at the first part.
  int firstPart, lastPart;
  uint32_t piece;
  // Number of consecutive ids starting at `piece`. It is used as a divisor, so it must be at least
  // 1.
  int pieceChoices;
  int32_t bit;
};
// The rows match `limbHits` by index. Parts 2 and 3 share a row, so hits on either add to one
// count. Three choices from 0xA000E063 give the ids up to 0xA000E065.
constexpr Limb kLimbs[3] = {{2, 3, 0xA000E076u, 1, 8}, {4, 4, 0xA000E063u, 3, 4}, {5, 5, 0xA000E06Du, 3, 2}};

void limbHit(o_e_zoxer* self, int which, int part, float damage) {
  // A negative count marks a limb already gone; `GLekindLimbHit` has to leave it so, as nothing
  // here sets it.
  if (self->limbHits[which] < 0) return;
  if (GLrandom() % 3 != 0) {
    GLekindGore(self, kWound, 1 + int(GLrandom() % 3), part);
    GLekindSound(self, kLimbSound);
  }
  if (!GLekindLimbHit(self->limbHits[which], damage, 3, true)) return;
  const Limb& limb = kLimbs[which];
  GLekindGore(self, limb.piece + GLrandom() % uint32_t(limb.pieceChoices), 1, limb.firstPart);
  self->w40 |= limb.bit;
  self->contentMask &= ~kFlyer;
  // The first limb lost stays the bleeding place, whatever comes off later.
  if (self->bleedPart == 0) self->bleedPart = part;
}

void fE_e_zoxer_inflictDamage(o_e_zoxer* self, TXslObject* attacker, float damage, int part) {
  GLekindSound(self, kHitSound);
  GLekindSpark(self, kEkindSparkLarge, kEkindSparkSmall);
  if (GLekindFinal(self, {"dying", "death"})) return;
  // The base call may end the object, so its handle is resolved before `self` is touched again.
  const uint32_t me = SL_handle(self);
  SL_callAs<o_baseenemy>(self, slot_base_inflictDamage, attacker, damage, part);
  if (!SL_resolve(me) || GLekindFinal(self, {"dead", "lookdead", "death", "versinken"})) return;
  // With reduced gore no limb is ever counted or lost, so its attacks stay unrestricted as well.
  if (!GLenemyReducedGore()) {
    bool limb = false;
    // The ranges do not overlap, so one hit reaches one limb at most: part 3 goes to the first
    // row. A part such as -1 matches none and leaves a small wound by chance.
    for (int which = 0; which < 3; ++which)
      if (part >= kLimbs[which].firstPart && part <= kLimbs[which].lastPart) {
        limbHit(self, which, part, damage);
        limb = true;
      }
    if (!limb && GLbaseenemyChance(5)) GLekindGore(self, kWound, 1 + int(GLrandom() % 2), 2);
  }
  // Limbs can still come off while it fights on, but its end is left to the state's step and its
  // limit of -60.
  if (!SL_resolve(me) || GLenemyInState(self, "death_attack")) return;
  if (self->health < 0 && self->health > -2000) GLekindStartDying(self, attacker, damage);
}

// Risen once more: it fights on at 30 health until it falls below -60.
void s_e_zoxer_death_attack(o_e_zoxer* self) {
  self->flags |= kLying;
  GLekindPlay(self, kRise);
  // Replaces the health below zero it died with; from 30 it takes a loss of more than 90 to pass
  // -60.
  self->health = 30;
}
void s1_e_zoxer_death_attack(o_e_zoxer* self) {
  if (self->health < -60) {
    // Started by hand, since this end does not go through the dying animation handler and its
    // choice by side.
    GLekindPlay(self, kFinalFall);
    GLenemySetState(self, "dying");
    return;
  }
  if (GLekindAnimationEnded(self)) GLekindPlay(self, kFightOn);
}

}  // namespace
}  // namespace sl_e_zoxer

void SLregisterZoxer() {
  using namespace sl_e_zoxer;
  // A repeated call stops here; otherwise the parent is registered first, because the class below
  // names it.
  if (GLslcppClassFind(GLcrc32("e_zoxer"))) return;
  SLregisterBaseenemy();
  SLclass<o_e_zoxer, o_baseenemy>("e_zoxer", 3)
      .init<&fE_e_zoxer__666init>()
      .method<&fC_e_zoxer_touchedObject>(slot_base_touchedObject)
      .method<&fC_e_zoxer_touchedShot>(slot_base_touchedShot)
      .method<&fE_e_zoxer_inflictDamage>(slot_base_inflictDamage)
      .method<&fD_e_zoxer_walkToPos>(slot_baseenemy_walkToPos)
      .method<&fB_e_zoxer_turnTowardsTarget>(slot_baseenemy_turnTowardsTarget)
      .method<&fB_e_zoxer_playStandingAnimation>(slot_baseenemy_playStandingAnimation)
      .method<&fB_e_zoxer_playIdleAnimation>(slot_baseenemy_playIdleAnimation)
      .method<&fD_e_zoxer_playHitAnimation>(slot_baseenemy_playHitAnimation)
      .method<&fD_e_zoxer_playDyingAnimation>(slot_baseenemy_playDyingAnimation)
      .method<&fC_e_zoxer_playEscapeAnimation>(slot_baseenemy_playEscapeAnimation)
      .method<&fB_e_zoxer_playNearAttackAnimation>(slot_baseenemy_playNearAttackAnimation)
      .method<&fB_e_zoxer_createShotNear>(slot_baseenemy_createShotNear)
      .state<&s_e_zoxer_death_attack, &s1_e_zoxer_death_attack>("death_attack")
      .slots(kBaseenemySlots + 1)
      .add();
}
