// The flying boss `e_boss_fliege`: a base enemy that flies, fires blue beams and rockets from points of its figure,
// shoots at a far player only every other time, and sinks away when it dies.
#include <algorithm>
#include <cmath>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/physics/physics.h"
#include "game/scripts/enemies/sl_e_boss.h"
#include "game/scripts/enemies/sl_e_kinds.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/world/sl_baseanim.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/natives/sl_func.h"
#include "game/physics/trace.h"
#include "model/xspr3_anim.h"

namespace boss_fliege {

using F = o_e_boss_fliege;

constexpr uint32_t kHitSound = 0x20001056u, kWound = 0xA000E320u, kCrumble = 0xA000C952u;
constexpr uint32_t kBlastSprite = 0xA000FD08u, kBlastSound = 0x20001006u, kBeamModel = 0xA000FC53u;
constexpr uint32_t kStand = 0xA7DD6548u, kEscape1 = 0x60CE6CD2u, kEscape2 = 0x9F64860Du;
constexpr uint32_t kIdle1 = 0xCDDFB2E0u, kIdle2 = 0xDC24B515u;
// Each attack runs in two steps tied together only by the sequence id. The play method picks an id
// at random, and the matching createShot method later asks which id is playing and fires
// accordingly. An id that createShot does not test for would play its animation without a shot.
constexpr uint32_t kNear[3] = {0x049153EFu, 0x9D980255u, 0xEA9F32C3u};
// The index carries meaning here: createShotFar maps entries 0 to 2 to beams and entries 3 and 4
// to rockets. Reordering the list changes which weapon goes with which animation.
constexpr uint32_t kFar[5] = {0x0AB3F05Du, 0xDEF2CF82u, 0xC3E3CF97u, 0xF7D10927u, 0x239036F8u};
constexpr uint32_t kFly = 0x6DFE7595u, kFlyKeep = 0xF190AFCBu;
constexpr uint32_t kNoGravity = 2, kSolidToShots = 0x40;
// kFarDist2 is a squared distance, 15 * 15, so it can be compared without a square root.
// kSightDrop is subtracted from y, and since negative y is up, the line of sight starts 2.8 above
// the position.
constexpr float kSightDrop = 2.8f, kFarDist2 = 225;

// Draws a new random number on every call, so two calls in one method are independent of each
// other.
bool even() { return GLrandom() % 2 == 0; }
float headingTo(const F* self, const CXvec3& p) { return GLenemyHeading(self->position, p); }
// The pitch that points the forward axis at `p` (negative y is up).
float pitchTo(const F* self, const CXvec3& p) {
  const CXvec3 d = p - self->position;
  // A target 10 away on the level and 10 higher has d.y = -10, which gives atan2(10, 10) = 45
  // degrees. Straight overhead the root is 0 and atan2 still yields 90, where a plain division
  // would fail.
  return std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)) * 57.29578f;
}
// One turn of `angle` toward `goal`; 1 when it arrived.
int turn(float& angle, float goal, float degreesPerSecond) {
  // The speed is in degrees per second and is scaled by the frame time, so at 270 a frame of 0.1 s
  // passes a step of 27 degrees.
  angle = GLenemyTurnTowards(angle, goal, degreesPerSecond * SL_curdeltatime);
  return std::fabs(GLenemyWrap180(angle - goal)) < 0.01f ? 1 : 0;
}

F* fE_e_boss_fliege__666init(F* self, r_vector& position, int model, int armour) {
  GLekindInit(self, position, model, armour, 1.6f);
  self->unused = 0;
  return self;
}

// Yaw and pitch each report whether they arrived; the sum is the answer, so either one arriving counts as facing.
int fB_e_boss_fliege_turnTowardsTarget(F* self) {
  // Having no living target gives the same answer as facing it, and both angles stay as they are.
  if (!GLenemyTargetLives(self)) {
    GLbaseenemyDebug(self, "[no target]");
    return 1;
  }
  const CXvec3 p = GLenemyPos(self->target.get());
  // The plus sign matters: both turns change an angle, so both must run in every call. With || the
  // pitch would stop following as soon as the yaw had arrived. The result is 0, 1 or 2, so test it
  // for non-zero and not for 1.
  return turn(self->angles.y, headingTo(self, p), 270) + turn(self->angles.x, pitchTo(self, p), 180);
}

void fB_e_boss_fliege_doFly(F* self) {
  // A running animation is left to finish. Until it ends, neither the gravity flag nor the flying
  // sequence is touched, so a call in the middle of an attack has no effect.
  if (!GLekindAnimationEnded(self)) return;
  self->flags |= kNoGravity;
  self->w45 = 0.2f;
  if (!GLekindPlaying(self, kFlyKeep)) GLekindPlay(self, kFly);
}

int fC_e_boss_fliege_walkToPos(F* self, r_vector& goal) {
  // The pitch levels out even in the call that reports arrival, because this comes before the
  // distance test.
  turn(self->angles.x, 0, 180);
  const CXvec3 p = GLenemyV(goal), d = p - self->position;
  // Only the horizontal distance counts, so a goal straight above or below is already reached. The
  // radius is 5 and its edge is outside: an offset of 3 and 4 gives 9 + 16 = 25, which is not yet
  // arrival.
  if (d.x * d.x + d.z * d.z < 25) return 1;
  turn(self->angles.y, headingTo(self, p), 180);
  SL_call(self, slot_baseenemy_doFly);
  return 0;
}

int fC_e_boss_fliege_flyToPos(F* self, r_vector& goal) {
  const CXvec3 p = GLenemyV(goal), d = p - self->position;
  // d * d is the dot product, so height counts here, unlike in walkToPos. A goal 6 straight above
  // gives 36 and the boss keeps flying, pitching toward it as well as turning.
  if (d * d < 25) return 1;
  turn(self->angles.y, headingTo(self, p), 180);
  turn(self->angles.x, pitchTo(self, p), 180);
  SL_call(self, slot_baseenemy_doFly);
  return 0;
}

float fB_e_boss_fliege_getShootWeaponSpeed(F*) { return 10; }

// A point of the figure at its animation time, turned by pitch and yaw; the eye when the figure has no such point.
void fD_e_boss_fliege_getShotPosition(F* self, r_vector& out, int point) {
  const unsigned key = unsigned(point);
  // The model is tested first so that no point is looked up in model 0.
  if (self->model == 0 || !GLspr3DoesCheckExist(unsigned(self->model), GLwordFloat(self, 18), key)) {
    out = GLenemyR(self->position + self->augen);
    return;
  }
  CXmatTransform3 t;
  // The identity transform yields the point in the figure's own space. The boss's rotation and
  // position are applied by hand below.
  t.init(CXmat4::_I, nullptr);
  CXvec3 p{0, 0, 0};
  GLspr3CalcCheck(unsigned(self->model), GLwordFloat(self, 18), t, 1, &key, &p, int(self->vars.size()),
                  reinterpret_cast<const TXspr3Var*>(self->vars.data()));
  const float a = self->angles.x * 0.017453292f, w = self->angles.y * 0.017453292f;
  // Pitch about the x axis comes first, then yaw about the y axis; swapping them would tilt the
  // point around a world axis instead of the boss's own. For a point (0, 0, 2), pitch 90 gives (0,
  // -2, 0), which is up, while pitch 0 with yaw 90 gives an offset of (2, 0, 0).
  const CXvec3 pitched{p.x, std::cos(a) * p.y - std::sin(a) * p.z, std::sin(a) * p.y + std::cos(a) * p.z};
  out = GLenemyR(self->position + CXvec3{std::cos(w) * pitched.x + std::sin(w) * pitched.z, pitched.y,
                                         std::cos(w) * pitched.z - std::sin(w) * pitched.x});
}

// This is not a pure query: it draws random numbers, may speak and updates lastShootDistSq, even
// when a later test refuses the shot. Calling it more often therefore changes the boss's
// behaviour.
int fB_e_boss_fliege_canShootPlayer(F* self) {
  // A negative farDist switches far shots off altogether. It has to be caught here because the
  // square below would turn it into a valid distance.
  if (self->farDist < 0 || !GLenemyTargetLives(self)) return 0;
  TXslObject* target = self->target.get();
  const CXvec3 to = GLenemyPos(target), d = to - self->position;
  const float d2 = d * d;
  if (d2 < self->farDist * self->farDist) return 0;
  // At distance 20 the square is 400, above 225, so about half of the calls stop here. At distance
  // 10 it is 100 and the coin has no effect, though it is still drawn.
  if (even() && d2 > kFarDist2) {
    GLbaseenemyDebug(self, "!! -> Mal vorgehen Player zu weit..");
    return 0;
  }
  // Speaks when the target is farther away than at the remembered call. Zero means that nothing is
  // remembered, and the next line forgets at random about half the time, which keeps the line from
  // coming at every step back.
  if (self->lastShootDistSq != 0 && d2 > self->lastShootDistSq) GLenemySpeech(self, 4);
  self->lastShootDistSq = even() ? 0 : d2;
  if (!GLenemyFaces(self->angles.x, self->angles.y, self->position, to, kEnemyFacing)) return 0;
  const CXvec3 eye = self->position - CXvec3{0, kSightDrop, 0};
  if (GLenemyLevelLine(eye, to) < 1.0f) {
    GLbaseenemyDebug(self, " -> no view");
    return 0;
  }
  tsl_base* hit = nullptr;
  unsigned part = 0;
  const float fraction = f_traceline_objects(eye, to - eye, self, &hit, &part);
  // Only another base enemy in the way forbids the shot. Any other object hit by this trace, the
  // target included, lets it through.
  if (fraction < 1.0f && hit && GLslcppObjectIsA(hit, "baseenemy")) {
    GLbaseenemyDebug(self, " -> hit other");
    return 0;
  }
  GLbaseenemyDebug(self, " -> yup");
  return 1;
}

bool sinking(const F* self) { return GLenemyInState(self, "versinken"); }

void fB_e_boss_fliege_playStandingAnimation(F* self) { GLekindPlay(self, kStand); }
void fC_e_boss_fliege_playEscapeAnimation(F* self, int) { GLekindPlay(self, even() ? kEscape1 : kEscape2); }
void fB_e_boss_fliege_playIdleAnimation(F* self) { GLekindPlay(self, even() ? kIdle1 : kIdle2); }
void fD_e_boss_fliege_playHitAnimation(F* self, r_vector& direction, float) {
  // Once the boss is sinking, a further hit must not replace the death animation.
  if (sinking(self)) return;
  GLenemySpeech(self, 7);
  GLekindPlay(self, GLekindBySide(GLekindSide(self, direction), {0x41CB5BE5u, 0xBBC46686u, 0x46A69FFCu, 0xBCA9A29Fu}));
}
void fD_e_boss_fliege_playDyingAnimation(F* self, r_vector& direction, float) {
  if (sinking(self)) return;
  GLenemySpeech(self, 7);
  GLekindPlay(self, GLekindBySide(GLekindSide(self, direction), {0x2CEAC057u, 0xD6E5FD34u, 0x2B87044Eu, 0xD188392Du}));
  self->flags &= ~kSolidToShots;
  // From here on sinking() is true, which blocks further hit and dying animations, and
  // playFarAttackAnimation refuses this state as well.
  GLenemySetState(self, "versinken");
}
void fB_e_boss_fliege_playNearAttackAnimation(F* self) { GLekindPlay(self, kNear[GLrandom() % 3]); }
void fB_e_boss_fliege_playFarAttackAnimation(F* self) {
  if (GLekindFinal(self, {"dead", "dying", "versinken"})) return;
  GLekindPlay(self, kFar[GLrandom() % 5]);
}

void fB_e_boss_fliege_createShotNear(F* self) {
  for (uint32_t s : kNear)
    if (GLekindPlaying(self, s)) return GLekindNearShot(self, false);
}

// With both arguments 0 the beam leaves point 10, with secondOnly it leaves point 12, and with
// both it leaves 10 and then 12. If both arguments are set, secondOnly wins and only point 12
// fires, so the array never needs more than two entries.
void fD_e_boss_fliege_create_blauer_beam(F* self, int both, int secondOnly) {
  int points[2];
  int n = 0;
  if (!secondOnly) points[n++] = 10;
  if (both || secondOnly) points[n++] = 12;
  const uint32_t me = SL_handle(self);
  // Firing can end the boss's own life, so the handle is resolved again before each use of self.
  // The pointer alone could not show that the object is gone.
  for (int i = 0; i < n && SL_resolve(me); ++i) {
    TXekindAim aim = GLekindAim(self, points[i]);
    // One light serves the whole volley, placed at the first point in use, whichever that is.
    if (i == 0) GLekindLight("bigboy_shot_light", aim.position, self);
    if (SL_resolve(me)) GLekindShot("shot_bishop_gelb", aim, self, int(kBeamModel));
  }
}

void fC_e_boss_fliege_shoot_rocket(F* self, int point) {
  // The aim is taken before firing because the light needs its position afterwards, when the boss
  // may no longer exist.
  TXekindAim aim = GLekindAim(self, point);
  const uint32_t me = SL_handle(self);
  GLekindRocket(self, aim);
  if (SL_resolve(me)) GLekindLight("golem_shot_light2", aim.position, self);
}

void fB_e_boss_fliege_createShotFar(F* self) {
  if (GLekindPlaying(self, kFar[0])) return SL_call(self, slot_e_boss_fliege_create_blauer_beam, 0, 0);
  if (GLekindPlaying(self, kFar[1])) return SL_call(self, slot_e_boss_fliege_create_blauer_beam, 0, 1);
  if (GLekindPlaying(self, kFar[2])) return SL_call(self, slot_e_boss_fliege_create_blauer_beam, 1, 0);
  if (GLekindPlaying(self, kFar[3])) return SL_call(self, slot_e_boss_fliege_shoot_rocket, 11);
  if (GLekindPlaying(self, kFar[4])) return SL_call(self, slot_e_boss_fliege_shoot_rocket, 13);
}

void fC_e_boss_fliege_touchedShot(F* self, TXslObject* shot) { GLekindTouchedShot(self, shot, true, kEkindBlood); }

void fE_e_boss_fliege_inflictDamage(F* self, TXslObject* attacker, float damage, int part) {
  GLekindSound(self, kHitSound);
  GLekindSpark(self, kEkindSparkLarge);
  const uint32_t me = SL_handle(self);
  // Sound, spark and this gore come before the state test, so a boss that is already dying still
  // reacts visibly but loses no health.
  if (GLbaseenemyChance(5)) GLekindGore(self, kWound, 1 + int(GLrandom() % 2), 2);
  if (!SL_resolve(me)) return;
  if (GLenemyInState(self, "dying") || GLenemyInState(self, "death")) {
    GLbaseenemyDebug(self, "e_boss_fliege: already dying");
    return;
  }
  // Calls the base class's version directly. Going through the object's own slot would lead back
  // into this method without end.
  SL_callAs<o_baseenemy>(self, slot_base_inflictDamage, attacker, damage, part);
  if (!SL_resolve(me) || GLekindFinal(self, {"versinken", "dead", "lookdead", "death"})) return;
  // Dying starts only strictly between -2000 and 0: health -1 starts it, while exactly 0 or -2000
  // does not.
  if (self->health >= 0 || self->health <= -2000) return;
  // Without an attacker the direction becomes the zero vector, since the boss's own position
  // stands in.
  const CXvec3 from = attacker ? GLenemyPos(attacker) : self->position;
  r_vector direction = GLenemyR(from - self->position);
  SL_call(self, slot_baseenemy_playDyingAnimation, direction, damage);
}

void fB_e_boss_fliege_destroyEnemy(F* self) {
  GLbaseenemyDebug(self, "destroyEnemy");
  const uint32_t me = SL_handle(self);
  GLekindCrumble(self, kCrumble, 20);
  if (!SL_resolve(me)) return;
  r_vector at = GLenemyR(self->position - CXvec3{0, 0.4f, 0});
  SL_newByName<r_vector&, int, int, float, float, TXslObject*>("Explosion", at, int(kBlastSprite), int(kBlastSound),
                                                               20.0f, 5.0f, self->parent.get());
  // Crumbling and the explosion can both remove the boss, hence the second check. The "death"
  // state then makes inflictDamage return before it takes health.
  if (SL_resolve(me)) GLenemySetState(self, "death");
}

}  // namespace boss_fliege

void SLregisterBossFliege() {
  using namespace boss_fliege;
  // Makes repeated calls harmless: a class already found under this name is not registered again.
  if (GLslcppClassFind(GLcrc32("e_boss_fliege"))) return;
  SLregisterBaseenemy();
  SLregisterEnemyKinds();
  // The two slots added to the base enemy's count belong to the beam and rocket methods, which the
  // base class does not have. Another new slot here needs a higher count.
  SLclass<F, o_baseenemy>("e_boss_fliege", 3)
      .init<&fE_e_boss_fliege__666init>()
      .method<&fC_e_boss_fliege_touchedShot>(slot_base_touchedShot)
      .method<&fE_e_boss_fliege_inflictDamage>(slot_base_inflictDamage)
      .method<&fC_e_boss_fliege_walkToPos>(slot_baseenemy_walkToPos)
      .method<&fB_e_boss_fliege_doFly>(slot_baseenemy_doFly)
      .method<&fC_e_boss_fliege_flyToPos>(slot_baseenemy_flyToPos)
      .method<&fB_e_boss_fliege_turnTowardsTarget>(slot_baseenemy_turnTowardsTarget)
      .method<&fB_e_boss_fliege_destroyEnemy>(slot_baseenemy_destroyEnemy)
      .method<&fB_e_boss_fliege_getShootWeaponSpeed>(slot_baseenemy_getShootWeaponSpeed)
      .method<&fD_e_boss_fliege_getShotPosition>(slot_person_getShotPosition)
      .method<&fB_e_boss_fliege_canShootPlayer>(slot_baseenemy_canShootPlayer)
      .method<&fB_e_boss_fliege_playStandingAnimation>(slot_baseenemy_playStandingAnimation)
      .method<&fB_e_boss_fliege_playIdleAnimation>(slot_baseenemy_playIdleAnimation)
      .method<&fD_e_boss_fliege_playHitAnimation>(slot_baseenemy_playHitAnimation)
      .method<&fD_e_boss_fliege_playDyingAnimation>(slot_baseenemy_playDyingAnimation)
      .method<&fC_e_boss_fliege_playEscapeAnimation>(slot_baseenemy_playEscapeAnimation)
      .method<&fB_e_boss_fliege_playNearAttackAnimation>(slot_baseenemy_playNearAttackAnimation)
      .method<&fB_e_boss_fliege_playFarAttackAnimation>(slot_baseenemy_playFarAttackAnimation)
      .method<&fB_e_boss_fliege_createShotNear>(slot_baseenemy_createShotNear)
      .method<&fB_e_boss_fliege_createShotFar>(slot_baseenemy_createShotFar)
      .method<&fD_e_boss_fliege_create_blauer_beam>(slot_e_boss_fliege_create_blauer_beam)
      .method<&fC_e_boss_fliege_shoot_rocket>(slot_e_boss_fliege_shoot_rocket)
      .slots(kBaseenemySlots + 2)
      .add();
}
