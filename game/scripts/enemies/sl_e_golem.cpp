// `e_golem`: a heavy walker with guided rockets. It turns faster the longer it turns, blocks after a hit (taking
// nothing while it blocks, at most once in 9 s) and, wandering, stops to shoot or throw from where it stands.
#include <cmath>

#include "core/xrandom.h"
#include "game/scripts/enemies/sl_e_kinds.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/world/sl_baseanim.h"

namespace sl_e_golem {
namespace {

// kEscape and kFarPlain hold the same id, so fleeing and the far attack of a golem with armour
// class 0 or 1 play the same sequence. Changing one does not change the other.
constexpr uint32_t kHitSound = 0x20001055u;
constexpr uint32_t kEscape = 0x6BF66530u, kIdle = 0x9D88AFEBu, kNear1 = 0x049153EFu, kNear2 = 0x9D980255u;
constexpr uint32_t kFarArmoured = 0xF2FF348Au, kFarPlain = 0x6BF66530u;
constexpr uint32_t kDieFront = 0x2CEAC057u, kDieOther = 0xD09A9B6Eu, kSmoke = 0xD7DBB50Eu;
constexpr uint32_t kBlastSprite = 0xA000FD08u, kPieces = 0xA000C000u, kWound = 0xA000E320u;
constexpr float kBlockPause = 9;
constexpr int32_t kFlyer = 2;

o_e_golem* fE_e_golem__666init(o_e_golem* self, r_vector& position, int model, int armour) {
  GLekindInit(self, position, model, armour, 0.6f);
  self->blocking = 0;
  self->turnBonus = 0;
  // Far enough in the past that the first hit can start a block even at time 0: 0 - (-1000) is
  // more than 9.
  self->lastBlockTime = -1000;
  return self;
}

// Sequences started here reset the turning speed. The hit, dying and block sequences call
// GLekindPlay directly and so leave the bonus as it is.
bool play(o_e_golem* self, uint32_t sequence) {
  self->turnBonus = 0;
  return GLekindPlay(self, sequence);
}

// Each call turns faster than the last until a new sequence starts.
int fB_e_golem_turnTowardsTarget(o_e_golem* self) {
  // Without a living target it reports 1, as if already facing it, so a caller waiting for the
  // turn is not held up.
  if (!GLenemyTargetLives(self)) return 1;
  const float heading = GLenemyHeading(self->position, GLenemyPos(self->target.get()));
  // The speed is in degrees per second. The first call after a reset turns at 60, the eleventh at
  // 60 + 30 = 90; at 0.02 s a step that is 1.2 and then 1.8 degrees.
  self->angles.y = GLenemyTurnTowards(self->angles.y, heading, SL_curdeltatime * float(60 + self->turnBonus));
  self->turnBonus += 3;
  // The difference is wrapped first, so headings on either side of the 0/360 seam count as close
  // together.
  return std::fabs(GLenemyWrap180(self->angles.y - heading)) < 0.01f;
}

void fC_e_golem_touchedShot(o_e_golem* self, TXslObject* shot) { GLekindTouchedShot(self, shot, false, 0); }

float fB_e_golem_getShootWeaponSpeed(o_e_golem*) { return 12; }

void fB_e_golem_playStandingAnimation(o_e_golem* self) {
  // This is where a block ends: standing again, with the block sequence no longer playing, the
  // golem can be hurt once more.
  if (!SL_call(self, slot_baseenemy_isInAnim, int(kEkindBlock))) self->blocking = 0;
  play(self, GLcrc32("stehen"));
}
void fC_e_golem_playEscapeAnimation(o_e_golem* self, int) { play(self, kEscape); }
void fB_e_golem_playIdleAnimation(o_e_golem* self) {
  if (self->stance == 0) play(self, kIdle);
}
void fB_e_golem_playNearAttackAnimation(o_e_golem* self) {
  self->kickGate = 0;
  play(self, GLbaseenemyChance(2) ? kNear1 : kNear2);
}
void fB_e_golem_playFarAttackAnimation(o_e_golem* self) {
  // Armour class 2 and above use the armoured sequence.
  play(self, self->armourClass > 1 ? kFarArmoured : kFarPlain);
}
void fD_e_golem_playHitAnimation(o_e_golem* self, r_vector& direction, float) {
  GLenemySpeech(self, 7);
  // A blocking golem still speaks, but no hit sequence replaces the one it is blocking with.
  if (self->blocking) return;
  GLekindPlay(self, GLekindBySide(GLekindSide(self, direction), {0x41CB5BE5u, 0xBBC46686u, 0x46A69FFCu, 0xBCA9A29Fu}));
}
void fD_e_golem_playDyingAnimation(o_e_golem* self, r_vector& direction, float) {
  GLekindPlay(self, GLekindSide(self, direction) == TXekindSide::Front ? kDieFront : kDieOther);
  GLekindParticle(kSmoke, self->position - CXvec3{0, 0.5f, 0}, self->angles);
}

void fC_e_golem_doWalk(o_e_golem* self, int) {
  // Until the current sequence has ended nothing is started, so calling this every step does not
  // restart the walk from its first frame.
  if (!GLekindAnimationEnded(self)) return;
  self->flags &= ~kBaseenemyNoGravity;
  self->w45 = 1.0f;
  play(self, GLcrc32("fahren"));
}

void fB_e_golem_createShotNear(o_e_golem* self) { GLekindNearShot(self, true); }
void fB_e_golem_createShotFar(o_e_golem* self) {
  TXekindAim aim = GLekindAim(self, 0);
  GLekindRocket(self, aim);
  GLekindLight("golem_shot_light2", aim.position, self);
}

void fE_e_golem_inflictDamage(o_e_golem* self, TXslObject* attacker, float damage, int part) {
  // Comes before sound and spark, so a blocked hit leaves no trace at all. The health test keeps a
  // stale flag from protecting a golem that is already at or below zero.
  if (self->blocking && self->health > 0) return;
  GLekindSound(self, kHitSound);
  GLekindSpark(self, kEkindSparkLarge);
  if (GLekindFinal(self, {"dying", "death"})) return;
  if (GLbaseenemyChance(5)) GLekindGore(self, kWound, 1 + int(GLrandom() % 2), 1);
  // Kept because the base damage may remove the object; nothing of it may be read afterwards until
  // the handle resolves.
  const uint32_t me = SL_handle(self);
  SL_callAs<o_baseenemy>(self, slot_base_inflictDamage, attacker, damage, part);
  if (!SL_resolve(me) || GLekindFinal(self, {"versinken", "dead", "lookdead", "death"})) return;
  if (self->health < 0 && self->health > -2000) return GLekindStartDying(self, attacker, damage);
  // Only a golem still above zero goes on to block. This also stops one at exactly 0 or at -2000
  // and below, for which no dying was started above.
  if (self->health <= 0) return;
  const float now = GLbaseenemyNow();
  // The pause runs from the start of the last block, not from its end. After a block at 100 s, a
  // hit at 105 s starts none, while one at 109.5 s does.
  if (now - self->lastBlockTime > kBlockPause) {
    self->blocking = 1;
    self->lastBlockTime = now;
    GLekindPlay(self, kEkindLieOnBack);
  } else {
    self->blocking = 0;
  }
}

void fB_e_golem_destroyEnemy(o_e_golem* self) {
  const uint32_t me = SL_handle(self);
  // Dropping comes first, while the golem is still whole and in place. It runs other code, hence
  // the handle test before going on.
  SL_call(self, slot_baseenemy_dropStuff);
  if (!SL_resolve(me)) return;
  GLekindCrumble(self, kPieces, 8);
  // Since y grows downward this lowers the golem by 0.4, after the pieces were thrown and before
  // the explosion takes its place.
  self->position.y += 0.4f;
  GLekindExplosion(self, kBlastSprite);
  if (SL_resolve(me)) GLenemySetState(self, "death");
}

// Wandering, it stops to fire from where it stands when the target comes into its sights.
void newGoals(o_e_golem* self) {
  // Yaw covers the full circle and pitch runs from -40 to 40: a random 0.5 gives 180 and 0. The
  // pitch is followed by flyers only.
  self->wanderYaw = 360 * GLbaseenemyRand01();
  self->wanderPitch = 80 * GLbaseenemyRand01() - 40;
}
void s_e_golem_wander(o_e_golem* self) {
  newGoals(self);
  if (self->contentMask != kFlyer && self->wassertiefe < 0.3f) self->flags &= ~kBaseenemyNoGravity;
}
bool attackFromHere(o_e_golem* self) {
  // Modes 1 to 3 mark an attack already chosen, 1 being the far attack and 3 the throw set below.
  // The golem then simply wanders on.
  if (self->attackMode >= 1 && self->attackMode <= 3) return false;
  if (!GLbaseenemyChance(2) || (self->farDist < 0 && self->throwDist < 0)) return false;
  // The turn returns 0 until the golem faces the target, so an attack can take several steps of
  // turning before it begins.
  if (!SL_call(self, slot_baseenemy_canShootPlayer) || !SL_call(self, slot_baseenemy_turnTowardsTarget)) return false;
  if (GLbaseenemyChance(2) && (GLbaseenemyChance(10) || self->farDist < 0)) {
    // A pitch of 0 means no throw is possible; control then falls through to the far attack below.
    const float pitch = SL_call(self, slot_baseenemy_canThrowAtPlayer);
    if (pitch != 0) {
      self->throwAngle = pitch;
      self->attackMode = 3;
      GLenemySetState(self, "playanim");
      SL_call(self, slot_baseenemy_playThrowAttackAnimation, pitch);
      return true;
    }
  }
  if (!SL_call(self, slot_baseenemy_canShootPlayer)) return false;
  self->attackMode = 1;
  GLenemySetState(self, "playanim");
  SL_call(self, slot_baseenemy_playFarAttackAnimation);
  return true;
}
void s1_e_golem_wander(o_e_golem* self) {
  const uint32_t me = SL_handle(self);
  // If an attack began, the state has already changed and wandering must not move the golem too.
  // The handle test covers the slot calls made inside.
  if (attackFromHere(self) || !SL_resolve(me)) return;
  self->stateTimer -= SL_curdeltatime;
  if (self->stateTimer <= 0) {
    GLenemySetState(self, "walking");
    return;
  }
  if (self->flags & kBaseenemyCollided) newGoals(self);
  // Each step with a free way sets stateTime back to 0, so a value above 1 means the way was
  // blocked for more than a second, and new goals are drawn.
  if (SL_call(self, slot_baseenemy_canWalk)) {
    if (self->contentMask == kFlyer)
      SL_call(self, slot_baseenemy_doFly);
    else
      SL_call(self, slot_baseenemy_doMove, 0);
    self->stateTime = 0;
  } else if (self->stateTime > 1) {
    newGoals(self);
    self->stateTime = 0;
  }
  if (!SL_resolve(me)) return;
  // 110 degrees a second: 2.2 degrees in a step of 0.02 s, about 1.6 s for a half turn.
  const float step = SL_curdeltatime * 110;
  self->angles.y = GLenemyTurnTowards(self->angles.y, self->wanderYaw, step);
  if (self->contentMask == kFlyer) self->angles.x = GLenemyTurnTowards(self->angles.x, self->wanderPitch, step);
  // Thinking comes last, because it may change the state, and no more often than nextThinkTime
  // allows.
  if (GLbaseenemyNow() > self->nextThinkTime) SL_call(self, slot_baseenemy_think);
}

}  // namespace
}  // namespace sl_e_golem

void SLregisterGolem() {
  using namespace sl_e_golem;
  if (GLslcppClassFind(GLcrc32("e_golem"))) return;
  SLregisterBaseenemy();
  // Methods go into the slots through which the base enemy calls them. The wander state pairs a
  // function run on entry with one run each step.
  SLclass<o_e_golem, o_baseenemy>("e_golem", 3)
      .init<&fE_e_golem__666init>()
      .method<&fC_e_golem_doWalk>(slot_baseenemy_doWalk)
      .method<&fB_e_golem_turnTowardsTarget>(slot_baseenemy_turnTowardsTarget)
      .method<&fB_e_golem_destroyEnemy>(slot_baseenemy_destroyEnemy)
      .method<&fB_e_golem_getShootWeaponSpeed>(slot_baseenemy_getShootWeaponSpeed)
      .method<&fC_e_golem_touchedShot>(slot_base_touchedShot)
      .method<&fE_e_golem_inflictDamage>(slot_base_inflictDamage)
      .method<&fB_e_golem_playStandingAnimation>(slot_baseenemy_playStandingAnimation)
      .method<&fB_e_golem_playIdleAnimation>(slot_baseenemy_playIdleAnimation)
      .method<&fD_e_golem_playHitAnimation>(slot_baseenemy_playHitAnimation)
      .method<&fD_e_golem_playDyingAnimation>(slot_baseenemy_playDyingAnimation)
      .method<&fC_e_golem_playEscapeAnimation>(slot_baseenemy_playEscapeAnimation)
      .method<&fB_e_golem_playNearAttackAnimation>(slot_baseenemy_playNearAttackAnimation)
      .method<&fB_e_golem_playFarAttackAnimation>(slot_baseenemy_playFarAttackAnimation)
      .method<&fB_e_golem_createShotNear>(slot_baseenemy_createShotNear)
      .method<&fB_e_golem_createShotFar>(slot_baseenemy_createShotFar)
      .state<&s_e_golem_wander, &s1_e_golem_wander>("wander")
      .slots(kBaseenemySlots)
      .add();
}
