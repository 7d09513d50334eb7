// `e_nasty`: a melee creature that loses its limb under fire of the cutting kind and flees bleeding, and that may
// keep fighting while it dies, hurting whoever it touches.
#include "core/xrandom.h"
#include "game/scripts/enemies/sl_e_kinds.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/world/sl_baseanim.h"
#include "natives/xsl_natives.h"

namespace sl_e_nasty {
namespace {

// Gives the base enemy new touch, damage, animation and near-attack handlers and two states,
// `fliehen` and `death_attack`. A hit goes through the base class first; what is left may cost the
// limb, which leads to `fliehen`, or hand over to `GLekindStartDying` once health is below zero.
// The dying-animation handler then picks between a plain fall, drowning in `versinken` and
// `death_attack`. `limbHits` serves two purposes: it counts cutting hits during life, and from the
// choice of the dying sequence on it holds the side, 1 for right and 0 for left.
constexpr uint32_t kHitSound = 0x20001056u, kLimbSound = 0x2000100Bu;
constexpr uint32_t kSwimStand = 0x70DCC231u, kIdle2 = 0xDC24B515u, kIdle3 = 0x38937FD7u;
constexpr uint32_t kEscapeWalk = 0x60CE6CD2u, kEscapeRun = 0x9F64860Du, kDrown = 0xA6D82DCCu;
constexpr uint32_t kDieFront = 0x2CEAC057u, kDieBack = 0xD6E5FD34u, kDieRight = 0x2B87044Eu, kDieLeft = 0xD188392Du;
constexpr uint32_t kCrawlRight = 0xD63B11D7u, kCrawlLeft = 0x2C342CB4u;
constexpr uint32_t kWound = 0xA0002604u, kWoundReduced = 0xA000E320u, kLimb = 0xA000C40Cu, kGuts = 0xA000C402u;
constexpr int kCuttingDamage = 5, kLimbPart = 6, kGutsPart = 7;
constexpr int32_t kLimbGone = 5, kPartLimb = 8, kPartGuts = 4;
constexpr float kSwimDepth = 0.3f, kDrownDepth = 1.3f;
constexpr uint32_t kLying = 8;

o_e_nasty* fE_e_nasty__666init(o_e_nasty* self, r_vector& position, int model, int armour) {
  GLekindInit(self, position, model, armour, 0.5f);
  self->limbHits = 0;
  // A negative time stands for no contact so far, so the first touch in `death_attack` is not held
  // back by the one second gap.
  self->lastContactTime = -1;
  return self;
}

bool inWater(const o_e_nasty* self) { return self->wassertiefe >= kSwimDepth; }

void fC_e_nasty_touchedShot(o_e_nasty* self, TXslObject* shot) { GLekindTouchedShot(self, shot, true, kEkindBlood); }

// In `death_attack` it hurts a person it touches, once a second at most. This replaces the base enemy's touch rather
// than adding to it: a nasty takes no items and changes no mood on touch (only its shot touch goes the base's way
// first).
void fC_e_nasty_touchedObject(o_e_nasty* self, TXslObject* other) {
  // A creature whose first bleeding wound was the lost limb does no harm by touch, even while it
  // fights on.
  if (!other || !GLenemyInState(self, "death_attack") || self->bleedPart == kLimbGone) return;
  if (!GLslcppObjectIsA(other, "person")) return;
  const float now = GLbaseenemyNow();
  // One timer serves whoever touches it: after a hit at 10.0 a touch at 10.6 is ignored, also from
  // a second person, and one at 11.0 hurts again.
  if (self->lastContactTime >= 0 && now - self->lastContactTime < 1) return;
  self->lastContactTime = now;
  SL_call(other, slot_base_inflictDamage, static_cast<TXslObject*>(self), 20.0f, -1);
}

void fB_e_nasty_playStandingAnimation(o_e_nasty* self) {
  if (inWater(self))
    GLekindPlay(self, kSwimStand);
  else
    GLekindPlay(self, "stehen");
}
void fB_e_nasty_playIdleAnimation(o_e_nasty* self) {
  if (inWater(self)) {
    GLekindPlay(self, "schwimmen");
    return;
  }
  static constexpr uint32_t kIdles[3] = {GLcrc32("rumgucken"), kIdle2, kIdle3};
  GLekindPlay(self, kIdles[GLrandom() % 3]);
}
void fC_e_nasty_playEscapeAnimation(o_e_nasty* self, int) {
  if (inWater(self)) {
    GLekindPlay(self, "schwimmen");
    return;
  }
  GLekindPlay(self, GLbaseenemyChance(2) ? kEscapeWalk : kEscapeRun);
}
void fB_e_nasty_playNearAttackAnimation(o_e_nasty* self) {
  // Cleared ahead of the water test, so that swimming and land attacks both start with it at zero.
  self->kickGate = 0;
  if (inWater(self)) {
    GLekindPlay(self, GLbaseenemyChance(2) ? 0xF420F315u : 0x6D29A2AFu);
    return;
  }
  static constexpr uint32_t kNear[5] = {0x049153EFu, 0x9D980255u, 0xEA9F32C3u, 0x26CB7EE5u, 0x175B0D6Bu};
  GLekindPlay(self, kNear[GLrandom() % 5]);
}
void fD_e_nasty_playHitAnimation(o_e_nasty* self, r_vector& direction, float) {
  GLenemySpeech(self, 7);
  if (inWater(self)) {
    GLekindPlay(self, 0x85EC1132u);
    return;
  }
  GLekindPlay(self, GLekindBySide(GLekindSide(self, direction), {0x41CB5BE5u, 0xBBC46686u, 0x46A69FFCu, 0xBCA9A29Fu}));
}
// By side; from the front or a side it may fight on instead of falling (the side kept for its crawling).
void fD_e_nasty_playDyingAnimation(o_e_nasty* self, r_vector& direction, float) {
  // Deep water is tested first, so a death at a depth of 1.3 or more cannot turn into
  // `death_attack`. The state test below keeps a further call from starting the drowning sequence
  // again.
  if (self->wassertiefe >= kDrownDepth) {
    if (GLenemyInState(self, "versinken")) return;
    GLekindPlay(self, kDrown);
    GLenemySetState(self, "versinken");
    return;
  }
  const TXekindSide side = GLekindSide(self, direction);
  if (side == TXekindSide::Back) {
    // A fall from behind leaves before `limbHits` is rewritten and before the chance to fight on.
    GLekindPlay(self, kDieBack);
    return;
  }
  uint32_t sequence = kDieLeft;
  if (side == TXekindSide::Front) {
    sequence = kDieFront;
    // From here on the field is a side and no longer a count, and the old value is lost, the -100
    // of a lost limb included. Hits in `death_attack` skip the limb count, so they cannot disturb
    // the side while it crawls.
    self->limbHits = int32_t(GLrandom() % 2);
  } else {
    sequence = side == TXekindSide::Right ? kDieRight : kDieLeft;
    self->limbHits = side == TXekindSide::Right ? 1 : 0;
  }
  // The limit differs by side: at a health of exactly 0 a hit from the front counts as killed,
  // while one from the right or left needs a value below 0.
  const bool killed = side == TXekindSide::Front ? !(self->health > 0) : self->health < 0;
  if (GLbaseenemyChance(2) && killed && !GLenemyInState(self, "lookdead")) {
    GLenemySetState(self, "death_attack");
    // The chosen sequence is not played on this path, since entering the state starts its own fall
    // from `limbHits`.
    return;
  }
  GLekindPlay(self, sequence);
}

void fB_e_nasty_createShotNear(o_e_nasty* self) { GLekindNearShot(self, true); }

void loseLimb(o_e_nasty* self) {
  GLekindGore(self, kLimb, 1, kLimbPart);
  GLekindGore(self, kWound, 1 + int(GLrandom() % 3), kLimbPart);
  GLekindSound(self, kLimbSound);
  // Far below zero, the count fails the `>= 0` test in `fE_e_nasty_inflictDamage`, so the limb
  // cannot come off twice.
  self->limbHits = -100;
  self->w40 |= kPartLimb;
  // The first bleeding place is kept. If one was set before, the limb loss does not show in
  // `bleedPart`, and the touch in `death_attack` still hurts.
  if (self->bleedPart == 0) self->bleedPart = kLimbGone;
  GLenemySetState(self, "fliehen");
}

void fE_e_nasty_inflictDamage(o_e_nasty* self, TXslObject* attacker, float damage, int kind) {
  const bool reduced = GLenemyReducedGore();
  GLekindSound(self, kHitSound);
  GLekindSpark(self, kEkindSparkLarge, kEkindSparkSmall);
  // A creature already in its final states still gives sound and sparks but takes no more damage.
  if (GLekindFinal(self, {"dying", "death"})) return;
  // The base call can end the object, so the handle is taken beforehand and resolved before `self`
  // is used again.
  const uint32_t me = SL_handle(self);
  SL_callAs<o_baseenemy>(self, slot_base_inflictDamage, attacker, damage, kind);
  if (!SL_resolve(me) || GLekindFinal(self, {"versinken", "dead", "lookdead", "death"})) return;
  // While it fights on dying, cutting hits do not count against the limb and health below zero
  // does not start the dying again; the state's own step decides the end.
  const bool dyingFight = GLenemyInState(self, "death_attack");
  if (!reduced && kind == kCuttingDamage && !dyingFight) {
    if (GLrandom() % 3 != 0) {
      GLekindGore(self, kWound, 1 + int(GLrandom() % 3), kLimbPart);
      GLekindSound(self, kLimbSound);
    }
    // Three cutting hits of 20 bring the count to 1, 2 and 3, and the third takes the limb. A
    // single hit of 60 takes it at once, being over 50.
    if (self->limbHits >= 0 && (++self->limbHits > 2 || damage > 50)) loseLimb(self);
  } else if (GLbaseenemyChance(5)) {
    GLekindGore(self, reduced ? kWoundReduced : kWound, 1 + int(GLrandom() % 2), kLimbPart);
  }
  if (!SL_resolve(me) || dyingFight) return;
  // A health of 10 hit for 30 ends at -20 and starts the dying. Exactly 0 does not, and neither
  // does -2000 or less. This can follow a limb loss in the same call and then overrides the
  // flight.
  if (self->health < 0 && self->health > -2000) GLekindStartDying(self, attacker, damage);
}

// Dying, it fights on on its stumps at 30 health until brought below -60.
void s_e_nasty_death_attack(o_e_nasty* self) {
  self->flags |= kLying;
  self->w40 |= kPartGuts;
  GLekindPlay(self, self->limbHits == 1 ? kDieRight : kDieLeft);
  GLekindGore(self, kGuts, 6, kGutsPart);
  GLekindSound(self, kLimbSound);
  GLekindGore(self, kWound, 1 + int(GLrandom() % 3), kGutsPart);
  // Without the refill a blow that left health at -80 would end the fight on the first step, which
  // tests for less than -60.
  self->health = 30;
}
void s1_e_nasty_death_attack(o_e_nasty* self) {
  // Starting from 30 it has to lose more than 90 points: at exactly -60 it still crawls on.
  if (self->health < -60) {
    GLenemySetState(self, "dying");
    return;
  }
  if (GLekindAnimationEnded(self)) GLekindPlay(self, self->limbHits == 1 ? kCrawlRight : kCrawlLeft);
}

// Fleeing: peaceful, no target, bleeding as it runs about.
void newGoals(o_e_nasty* self) {
  // A random value of 0.25 gives a yaw of 90 and, in the next line, a pitch of -20; the pitch
  // stays between -40 and 40.
  self->wanderYaw = 360 * GLbaseenemyRand01();
  self->wanderPitch = 80 * GLbaseenemyRand01() - 40;
}
void s_e_nasty_fliehen(o_e_nasty* self) { newGoals(self); }
void s1_e_nasty_fliehen(o_e_nasty* self) {
  // Written on every step and not once on entry, so a mood or target set in between does not last.
  self->mood = 9000;
  GLenemyCalm(self);
  self->target = nullptr;
  self->nearDist = -1;
  if (!GLenemyReducedGore() && GLbaseenemyChance(155)) {
    r_vector stump{0, 0, 0};
    SL_call(self, slot_baseenemy_getStumpfPosition, stump, kLimbPart);
    GLekindParticle(kEkindBlood, GLenemyV(stump), self->angles);
    static constexpr uint32_t kDecals[4] = {0x100A0303u, 0x100A0312u, 0x100A0313u, 0x100A0314u};
    r_vector at = GLenemyR(self->position);
    // The added 0.1 keeps the fourth argument above zero: a random 0 gives about 0.033 and 0.5
    // gives 0.2.
    fH_lev1decaladd(at, kDecals[GLrandom() % 4], 0xFFFFFFFFu, (GLbaseenemyRand01() + 0.1f) / 3, float(GLrandom() % 360),
                    100000, 0);
  }
  const uint32_t me = SL_handle(self);
  // Running into something picks a new heading, which turns it away from the obstacle over the
  // next steps.
  if (self->flags & kBaseenemyCollided) newGoals(self);
  if (SL_call(self, slot_baseenemy_canWalk)) SL_call(self, slot_baseenemy_doMove, 0);
  if (!SL_resolve(me)) return;
  // The turn is bound to time, 180 degrees a second: a step of 0.05 seconds allows 9 degrees.
  const float step = SL_curdeltatime * 180;
  self->angles.y = GLenemyTurnTowards(self->angles.y, self->wanderYaw, step);
  // The pitch follows its goal just while gravity is off; otherwise only the yaw is steered.
  if (self->flags & kBaseenemyNoGravity) self->angles.x = GLenemyTurnTowards(self->angles.x, self->wanderPitch, step);
}

}  // namespace
}  // namespace sl_e_nasty

void SLregisterNasty() {
  using namespace sl_e_nasty;
  // A second call must not add the class again. The parent class has to be registered before the
  // child names it, hence the call that follows.
  if (GLslcppClassFind(GLcrc32("e_nasty"))) return;
  SLregisterBaseenemy();
  SLclass<o_e_nasty, o_baseenemy>("e_nasty", 3)
      .init<&fE_e_nasty__666init>()
      .method<&fC_e_nasty_touchedObject>(slot_base_touchedObject)
      .method<&fC_e_nasty_touchedShot>(slot_base_touchedShot)
      .method<&fE_e_nasty_inflictDamage>(slot_base_inflictDamage)
      .method<&fB_e_nasty_playStandingAnimation>(slot_baseenemy_playStandingAnimation)
      .method<&fB_e_nasty_playIdleAnimation>(slot_baseenemy_playIdleAnimation)
      .method<&fD_e_nasty_playHitAnimation>(slot_baseenemy_playHitAnimation)
      .method<&fD_e_nasty_playDyingAnimation>(slot_baseenemy_playDyingAnimation)
      .method<&fC_e_nasty_playEscapeAnimation>(slot_baseenemy_playEscapeAnimation)
      .method<&fB_e_nasty_playNearAttackAnimation>(slot_baseenemy_playNearAttackAnimation)
      .method<&fB_e_nasty_createShotNear>(slot_baseenemy_createShotNear)
      .state<&s_e_nasty_death_attack, &s1_e_nasty_death_attack>("death_attack")
      .state<&s_e_nasty_fliehen, &s1_e_nasty_fliehen>("fliehen")
      .slots(kBaseenemySlots + 2)
      .add();
}
