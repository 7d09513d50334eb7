// The pieces the enemy kinds share: construction, sparks, sides, shots by name, blasts, crumbles, carried sounds.
#include "game/scripts/enemies/sl_e_kinds.h"

#include <algorithm>
#include <cmath>

#include "core/xrandom.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/shots/sl_particle_emitter.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/world/sl_baseanim.h"
#include "model/xspr3_anim.h"
#include "natives/xsl_nat_hooks.h"

namespace sl_e_kinds {
namespace {

constexpr int kBlastSound = 0x20001006;
constexpr float kAmbientNear = 5.0f, kAmbientFar = 150.0f;

}  // namespace
}  // namespace sl_e_kinds

// The base construction runs first, so the speed factor and armour class stored after it stand
// over anything it wrote to those fields.
void GLekindInit(o_baseenemy* self, r_vector& position, int model, int armour, float speedFactor) {
  fD_baseenemy__666init(self, position, model);
  self->w41 = speedFactor;
  self->armourClass = armour;
}

// A missing class yields no object, and the turn is applied only once the object proves to be a
// `base`, because the creation by name returns just a general script object.
void GLekindSpark(o_baseenemy* self, TXekindSpark spark) {
  if (spark.size <= 0) return;
  r_vector at = GLenemyR(self->lastHitPosition);
  TXslObject* s = SL_newByName<int, r_vector&, float, float, float, float>("fx_sprite_mult", int(spark.model), at, 0.1f,
                                                                           1.0f, spark.size, 1.0f);
  if (s && GLslcppObjectIsA(s, "base")) static_cast<o_base*>(s)->angles = self->angles;
}

void GLekindSpark(o_baseenemy* self, TXekindSpark normal, TXekindSpark reduced) {
  GLekindSpark(self, GLenemyReducedGore() ? reduced : normal);
}

// The direction is turned into the enemy's frame by yaw alone and normalised, so z is the cosine
// of the angle to straight ahead. The limit 0.7 gives front and back about 45 degrees to either
// side: a local (0.6, 0, 0.8) is Front, (0.8, 0, 0.6) is Right. A zero direction skips the
// division and ends as Left, since x is not above 0.
TXekindSide GLekindSide(const o_baseenemy* self, const r_vector& direction) {
  CXvec3 d = GLenemyHitDirection({0, 0, 0}, self->angles.y, GLenemyV(direction));
  const float length = std::sqrt(d * d);
  if (length > 0) d /= length;
  if (d.z > 0.7f) return TXekindSide::Front;
  if (d.z < -0.7f) return TXekindSide::Back;
  return d.x > 0 ? TXekindSide::Right : TXekindSide::Left;
}

// The side's enum value is the index, so the list must follow the order of `TXekindSide` and hold
// an entry for every side that can be passed.
uint32_t GLekindBySide(TXekindSide side, std::initializer_list<uint32_t> frontBackRightLeft) {
  return frontBackRightLeft.begin()[static_cast<int>(side)];
}

bool GLekindPlay(o_baseenemy* self, uint32_t sequence) { return SL_call(self, slot_baseanim_setAnim, sequence) != 0; }

bool GLekindPlaying(const o_baseenemy* self, uint32_t sequence) { return uint32_t(self->currentAnim) == sequence; }

// Also true after `GLekindStartDying` found no dying sequence, as it sets the flag itself.
bool GLekindAnimationEnded(const o_baseenemy* self) { return self->flags & kBaseSequenceEnded; }

bool GLekindFinal(const TXslObject* self, std::initializer_list<const char*> states) {
  return std::any_of(states.begin(), states.end(), [&](const char* s) { return GLenemyInState(self, s); });
}

// The handle taken before the slot call tells afterwards whether the enemy still exists; if not,
// nothing of it may be touched. The state noted beforehand shows whether the animation moved the
// enemy elsewhere. Without an attacker the direction is zero.
void GLekindStartDying(o_baseenemy* self, TXslObject* attacker, float damage) {
  const CXvec3 from = attacker ? GLenemyPos(attacker) : self->position;
  r_vector direction = GLenemyR(from - self->position);
  const uint32_t me = SL_handle(self);
  const uint32_t before = self->stateCrc;
  const int32_t anim = self->currentAnim;
  self->currentAnim = -1;  // set again by any sequence the dying animation starts
  SL_call(self, slot_baseenemy_playDyingAnimation, direction, damage);
  if (!SL_resolve(me)) return;
  if (self->currentAnim == -1) {
    // No fall in the model: it holds its pose, so the dying state ends at once rather than never.
    self->currentAnim = anim;
    self->flags |= kBaseHoldAtEnd | kBaseSequenceEnded;
  }
  // The dying animation may have chosen another end (sinking, rising once more): that one stands.
  if (self->stateCrc != before || GLekindFinal(self, {"dying", "death", "explo"})) return;
  GLenemySetState(self, "dying");
}

// The shot's position is copied before the base handler runs, because the shot may be gone
// afterwards. The enemy may be gone too, so it is resolved again before the hit position is
// stored.
void GLekindTouchedShot(o_baseenemy* self, TXslObject* shot, bool blood, uint32_t bloodParticle) {
  if (!shot || !GLslcppObjectIsA(shot, "baseshot")) return;
  const CXvec3 at = static_cast<o_base*>(shot)->position;
  const uint32_t me = SL_handle(self);
  SL_callAs<o_baseenemy>(self, slot_base_touchedShot, shot);
  if (!SL_resolve(me)) return;
  self->lastHitPosition = at;
  if (blood && !GLenemyReducedGore()) GLekindParticle(bloodParticle, at, self->angles);
}

// Without a target nothing happens and the kick gate keeps its old value.
void GLekindNearShot(o_baseenemy* self, bool setGate) {
  TXslObject* target = self->target.get();
  if (!target) return;
  const int damage = SL_call(self, slot_base_getWeaponDamage, 0);
  SL_call(target, slot_base_inflictDamage, static_cast<TXslObject*>(self), float(damage), -1);
  if (setGate) self->kickGate = float(damage);
}

// The shot position must be filled first, since the angles are worked out from it. Only the pitch
// is limited: -75 becomes -60, while the yaw stays as computed.
TXekindAim GLekindAim(o_baseenemy* self, int point) {
  TXekindAim aim{{0, 0, 0}, {0, 0, 0}};
  SL_call(self, slot_person_getShotPosition, aim.position, point);
  SL_call(self, slot_baseenemy_getTargetAngle, aim.position, aim.angles);
  aim.angles.x = std::clamp(aim.angles.x, -60.0f, 60.0f);
  return aim;
}

TXslObject* GLekindShot(const char* className, TXekindAim& aim, TXslObject* owner, int model) {
  return SL_newByName<r_vector&, r_vector&, TXslObject*, int>(className, aim.position, aim.angles, owner, model);
}

// The goal is the target's position at launch, held in a local copy; without a target it falls
// back to the muzzle position.
TXslObject* GLekindRocket(o_baseenemy* self, TXekindAim& aim) {
  r_vector goal = self->target.get() ? GLenemyR(GLenemyPos(self->target.get())) : aim.position;
  return SL_newByName<r_vector&, r_vector&, TXslObject*, r_vector&>("shot_golem_rakete", aim.position, aim.angles,
                                                                    static_cast<TXslObject*>(self), goal);
}

TXslObject* GLekindLight(const char* className, r_vector& at, TXslObject* owner) {
  return SL_newByName<r_vector&, TXslObject*>(className, at, owner);
}

void GLekindExplosion(o_baseenemy* self, uint32_t sprite) {
  using namespace sl_e_kinds;
  r_vector at = GLenemyR(self->position);
  SL_newByName<r_vector&, int, int, float, float, TXslObject*>("Explosion", at, int(sprite), kBlastSound, 20.0f, 5.0f,
                                                               self->parent.get());
}

// The function is looked up on each call; if it is not registered, the enemy leaves no pieces and
// the caller is not told.
void GLekindCrumble(o_baseenemy* self, uint32_t model, int pieces) {
  // The effects register it as (model, position, angles, pieces).
  auto* crumble = SL_getfunction<void(int, r_vector&, r_vector&, int)>(std::string_view("dematerializeObject"));
  if (!crumble) return;
  r_vector at = GLenemyR(self->position), angles = GLenemyR(self->angles);
  crumble(int(model), at, angles, pieces);
}

void GLekindGore(o_baseenemy* self, uint32_t model, int count, int part) {
  SL_call(self, slot_baseenemy_goreeffects_verletzung, int(model), count, part);
}

void GLekindSound(o_baseenemy* self, uint32_t sample) { SL_call(self, slot_baseenemy_doPlaySound, int(sample)); }

// A loop already running is removed first, or its handle would be overwritten and it could no
// longer be stopped. `ambient` must therefore be -1 or a valid handle before the first call.
// Handle 0 counts as valid.
void GLekindAmbientStart(o_baseenemy* self, uint32_t sample) {
  using namespace sl_e_kinds;
  GLekindAmbientStop(self);
  self->ambient = GLslHooks().ambientAdd(sample, self->position, true, kAmbientNear, kAmbientFar, 0);
}

void GLekindAmbientFollow(o_baseenemy* self) {
  if (self->ambient >= 0) GLslHooks().ambientPos(self->ambient, self->position, CXvec3{0, 0, 0});
}

// Resetting to -1 makes a second stop, or a later follow, do nothing.
void GLekindAmbientStop(o_baseenemy* self) {
  if (self->ambient >= 0) GLslHooks().ambientRemove(self->ambient);
  self->ambient = -1;
}

// Creation takes only the type, so position and angles are set afterwards, once the object proves
// to be a particle.
void GLekindParticle(uint32_t type, const CXvec3& at, const CXvec3& angles) {
  TXslObject* p = fB_createParticle(int(type));
  if (!p || !GLslcppObjectIsA(p, "particle")) return;
  static_cast<o_particle*>(p)->position = at;
  static_cast<o_particle*>(p)->angles = angles;
}

// With limit 3, three hits of 10 damage return false and the fourth returns true; a single hit of
// 51 takes the limb off at once, one of 50 does not. Hits still count while not `allowed`, so the
// first allowed hit past the limit removes it. The negative parked value keeps a lost limb from
// coming off twice.
bool GLekindLimbHit(int32_t& counter, float damage, int limit, bool allowed) {
  if (counter < 0) return false;
  ++counter;
  if (!allowed || (counter <= limit && damage <= 50)) return false;
  counter = -100;
  return true;
}

// The base class is registered ahead of the kinds that extend it.
void SLregisterEnemyKinds() {
  SLregisterBaseenemy();
  SLregisterBonzai();
  SLregisterBishop();
  SLregisterCrawler();
  SLregisterBigboy();
  SLregisterZoxer();
  SLregisterSwarmStubo();
  SLregisterGolem();
  SLregisterNasty();
}
