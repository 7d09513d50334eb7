// How a base enemy decides an attack is possible, aims, releases its shots at the armed frames of its attack
// sequences, takes damage, falls, bleeds, lies as if dead, dies, sinks, crumbles and drops what it carried.
#include <cmath>
#include <string>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/physics/physics.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/player/sl_goodies.h"
#include "game/scripts/shots/sl_particle_emitter.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/world/sl_baseanim.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/natives/sl_func.h"
#include "game/physics/trace.h"
#include "model/xspr3_anim.h"

namespace sl_enemy_fight {
namespace {

constexpr uint32_t kCollided = 0x20000;
constexpr uint32_t kLying = 8, kStill = 0x40;
constexpr uint32_t kInSinkingMedium = 0x40000;
// This bit lives in perceptionFlags, while the four masks above it are tested in flags, so the two
// sets must not be mixed.
constexpr int32_t kDyingTargetsFired = 0x40;
constexpr uint32_t kCrumbleModel = 0x6381EDDBu;
constexpr int kCrumbleSprite = int(0xA000FD08u), kCrumbleSound = 0x20001006;
constexpr int kReducedBlood = int(0x1229A0DDu);
constexpr float kKickGate = 20;

// The product of two vectors is their dot product, so this is a squared distance. Callers compare
// it with squared ranges: 400 stands for 20 units, 900 for 30.
float dist2(const CXvec3& a, const CXvec3& b) {
  const CXvec3 d = a - b;
  return d * d;
}
bool animationEnded(const o_baseenemy* self) { return self->flags & kBaseSequenceEnded; }
CXvec3 targetPos(const o_baseenemy* self) { return GLenemyPos(self->target.get()); }
bool faces(const o_baseenemy* self, float limit) {
  return GLenemyFaces(self->angles.x, self->angles.y, self->position, targetPos(self), limit);
}

// Kinds outside 0 to 2 yield 0 rather than reading past the array.
int fC_baseenemy_getWeaponDamage(o_baseenemy* self, int kind) {
  return kind >= 0 && kind <= 2 ? self->weaponDamage[kind] : 0;
}

// ---------------------------------------------------------------- attack tests

bool stopsAtEnemyFilter(const CXvec3& from, const CXvec3& to, const o_baseenemy* self) {
  // True only when the trace stops at a baseenemy other than the current target, so an enemy that
  // is itself the target does not block the shot. The trace takes an offset, not an end point,
  // hence to - from.
  tsl_base* hit = nullptr;
  unsigned part = 0;
  f_traceline_objects(from, to - from, self, &hit, &part);
  return hit && reinterpret_cast<TXslObject*>(hit) != self->target.get() &&
         GLslcppObjectIsA(reinterpret_cast<TXslObject*>(hit), "baseenemy");
}

// farDist is a minimum range, and a negative value switches far attacks off. With farDist 10, a
// target 8 units away gives 64 < 100 and is refused. The facing test runs before the two line
// tests, so those are spent only on a target in front.
int fB_baseenemy_canShootPlayer(o_baseenemy* self) {
  if (self->farDist < 0 || !GLenemyTargetLives(self)) return 0;
  const float q = dist2(targetPos(self), self->position);
  if (q < self->farDist * self->farDist) return 0;
  if (GLbaseenemyChance(2) && q > 400) return 0;
  // The remembered distance changes before the facing and line tests, so a refused attempt still
  // counts. A stored 0 means nothing is remembered and keeps the speech from playing on the next
  // attempt.
  if (self->lastShootDistSq != 0 && q > self->lastShootDistSq) GLenemySpeech(self, 4);
  self->lastShootDistSq = GLbaseenemyChance(2) ? 0 : q;
  if (!faces(self, kEnemyFacing)) return 0;
  const CXvec3 eye = GLenemyEye(self->position);
  if (GLenemyLevelLine(eye, targetPos(self)) < 1) return 0;
  return !stopsAtEnemyFilter(eye, targetPos(self), self);
}

// The result is the throw's elevation in degrees, with 0 meaning no throw. throwDist is the near
// limit, negative to disable, and 30 units is the far one.
float fB_baseenemy_canThrowAtPlayer(o_baseenemy* self) {
  if (self->throwDist < 0 || !GLenemyTargetLives(self)) return 0;
  const CXvec3 t = targetPos(self);
  const float q = dist2(t, self->position);
  if (q < self->throwDist * self->throwDist || q > 900) return 0;
  if (!faces(self, kEnemyFacingThrow)) return 0;
  CXvec3 u = t - self->position;
  u /= std::sqrt(u * u);
  // v points at the midpoint of the path shifted by q / 34 along negative y, and half the angle
  // between u and v becomes the elevation. For a level target 10 units away the midpoint is 5
  // units off and the shift 2.94, giving about 30.5 degrees and an elevation of 15.2.
  CXvec3 v = (t - self->position) * 0.5f - CXvec3{0, q / 34, 0};
  v /= std::sqrt(v * v);
  const CXvec3 cross{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  // For unit vectors the cross product's length is the sine of the angle between them. Rounding
  // can push it just above 1, where asin would return NaN, so it is capped.
  float elevation = std::asin(std::min(1.0f, std::sqrt(cross * cross))) * 57.29578f / 2;
  // Shallow throws are flattened sharply: a level target 9 units away gives about 13.9 degrees,
  // which becomes about 1.5.
  if (elevation < 15) elevation /= 9;
  const CXvec3 start = self->position - CXvec3{0, 1.4f, 0};
  const CXvec3 velocity = GLenemyForward(elevation, self->angles.y) * 14.0f;
  CXvec3 end = start;
  tsl_base* hit = nullptr;
  // The flight is simulated with the computed velocity before the throw is allowed. A path ending
  // within a squared distance of 3, about 1.7 units from the thrower, is refused, as when
  // something close by stops it.
  f_baseshotsim(start, velocity, self, 4.0f, 5, 0.0f, true, end, &hit);
  if (dist2(end, self->position) < 3) return 0;
  return elevation;
}

int fB_baseenemy_canKickPlayer(o_baseenemy* self) {
  // A call that finds the gate at 0 only refills it and refuses; the range and facing tests run
  // while it holds another value.
  if (self->kickGate == 0) {
    self->kickGate = kKickGate;
    return 0;
  }
  // Unlike farDist and throwDist, nearDist is a maximum range; negative disables the kick.
  if (self->nearDist < 0 || !GLenemyTargetLives(self)) return 0;
  if (dist2(targetPos(self), self->position) > self->nearDist * self->nearDist) return 0;
  return faces(self, kEnemyFacing);
}

// Without a living target the result is all zeros, which callers cannot tell from a real aim along
// zero angles. The shot speed is asked through the slot, so a class with another weapon speed gets
// a matching aim.
void fD_baseenemy_getTargetAngle(o_baseenemy* self, r_vector& from, r_vector& out) {
  if (!GLenemyTargetLives(self)) {
    out = {0, 0, 0};
    return;
  }
  const TXenemyAim aim = GLenemyAimAt(static_cast<o_base*>(self->target.get()), from,
                                      SL_call(self, slot_baseenemy_getShootWeaponSpeed), self->aimError);
  out = GLenemyR(GLenemyAimAngles(aim, self->shotsFired, &GLbaseenemyRand01));
}

float fC_baseenemy_getTargetAngleX(o_baseenemy* self, r_vector& from) {
  r_vector angles{0, 0, 0};
  // Going through the slot keeps this consistent with a class that replaces getTargetAngle.
  SL_call(self, slot_baseenemy_getTargetAngle, from, angles);
  return angles.x;
}

// Counts the armed frames of the model between two animation positions, so a long step that
// crosses two of them releases two far or near shots instead of losing one.
void fD_baseenemy_animate(o_baseenemy* self, float from, float to) {
  if (self->attackMode < 1 || self->attackMode > 3) return;
  const int n = GLspr3CountShots(unsigned(self->model), from, to);
  if (n == 0) return;
  // A shot or mood change can run code that removes this enemy, so the handle is resolved again
  // before self is used once more.
  const uint32_t me = SL_handle(self);
  switch (self->attackMode) {
    case 1:
      for (int i = 0; i < n && SL_resolve(me); ++i) SL_call(self, slot_baseenemy_createShotFar);
      break;
    case 2:
      // Range is checked again at the armed frame: a target that has moved beyond nearDist since
      // the attack began is missed.
      if (!GLenemyTargetLives(self) || dist2(targetPos(self), self->position) > self->nearDist * self->nearDist) break;
      for (int i = 0; i < n && SL_resolve(me); ++i) {
        SL_call(self, slot_baseenemy_createShotNear);
        if (SL_resolve(me))
          SL_call(self, slot_baseenemy_changeMood, static_cast<TXslObject*>(nullptr), self->moodOnNearHit);
      }
      break;
    default:
      // A throw releases one shot however many armed frames the step crossed.
      SL_call(self, slot_baseenemy_createShotThrow);
      break;
  }
}

// ---------------------------------------------------------------- damage

void fC_baseenemy_touchedShot(o_baseenemy* self, TXslObject* shot) {
  // Shots without an owner are ignored. For shots by other enemies, friendlyFire bit 1 rejects
  // them all and bit 2 rejects those from an enemy with the same model.
  if (!shot || !GLslcppObjectIsA(shot, "baseshot")) return;
  TXslObject* owner = static_cast<o_baseshot*>(shot)->owner.get();
  if (!owner) return;
  if (GLslcppObjectIsA(owner, "baseenemy")) {
    if (self->friendlyFire & 1) return;
    if ((self->friendlyFire & 2) && static_cast<o_base*>(owner)->model == self->model) return;
  }
  // Shots of other classes pass on 0 damage, yet the call still matters: it can set the target,
  // fire the first-hit trigger and play the hit animation.
  const float damage = GLslcppObjectIsA(shot, "quelm_shot")
                           ? float(SL_call(shot, slot_quelm_shot_get_damage, int(self->armourClass)))
                           : 0.0f;
  SL_call(self, slot_base_inflictDamage, owner, damage, 0);
}

void fE_baseenemy_inflictDamage(o_baseenemy* self, TXslObject* attacker, float damage, int) {
  // A NaN stored in health would make every later comparison false, so the enemy could no longer
  // die; such input is dropped before anything changes.
  if (!std::isfinite(damage)) return;
  // Triggers and slot calls below may remove this enemy. The handle is checked after them, and the
  // function returns before touching a dead object.
  const uint32_t me = SL_handle(self);
  if (!self->target.get() && attacker != self) self->target = attacker;
  if (!self->firstHitDone) {
    self->firstHitDone = 1;
    SL_call(self, slot_basetrigger_doTrigger, attacker, 30);
    if (!SL_resolve(me)) return;
  }
  const float old = self->health;
  self->health -= damage;
  for (int i = 0; i < 2; ++i)
    if (old >= self->healthThreshold[i] && self->healthThreshold[i] > self->health) {
      fC_execTrigger(attacker, self->thresholdTargets[i], self);
      if (!SL_resolve(me)) return;
    }
  // A hit brings the next think forward by half a time unit.
  self->nextThinkTime -= 0.5f;
  const CXvec3 from = attacker ? GLenemyPos(attacker) : self->position;
  r_vector direction = GLenemyR(from - self->position);
  self->lastHitPosition = from;
  // Damage adds up on a body too: health 30 hit for 90 leaves -60 and status 1, and another 15
  // makes -75, which destroys it. A killing hit above 120 is pushed to -1000 so that it destroys
  // at once.
  if (self->health <= 0) {
    self->status = 1;
    if (damage > 120) self->health = -1000;
    if (self->health < -70) {
      self->status = 4;
      self->health = -6000;
      GLenemyCalm(self);
      SL_call(self, slot_baseenemy_destroyEnemy);
    }
    return;
  }
  // An enemy already lying takes the damage and triggers above but no hit animation, fall or mood
  // change.
  if (GLenemyInState(self, "lookdead") || GLenemyInState(self, "dead") || GLenemyInState(self, "death")) return;
  const float now = GLbaseenemyNow();
  if (now > self->nextHitAnimTime) {
    SL_call(self, slot_baseenemy_playHitAnimation, direction, damage);
    if (!SL_resolve(me)) return;
    self->nextHitAnimTime = now + 8 + 2 * GLbaseenemyRand01();
  }
  // Crossing lookDeadHealth with health left starts a fall that ends in lookdead. The targets fire
  // once per enemy because the bit is set before the trigger runs.
  if (old >= self->lookDeadHealth && self->lookDeadHealth > self->health) {
    SL_call(self, slot_baseenemy_playDyingAnimation, direction, damage);
    GLenemySetState(self, "dying");
    if (!(self->perceptionFlags & kDyingTargetsFired)) {
      self->perceptionFlags |= kDyingTargetsFired;
      fC_execTrigger(attacker, self->dyingTargets, self);
      if (!SL_resolve(me)) return;
    }
  }
  SL_call(self, slot_baseenemy_changeMood, attacker, self->moodOnHit);
  // A negative mood after the change turns the enemy on whoever hit it, replacing a target it
  // already had.
  if (SL_resolve(me) && self->mood < 0 && attacker && attacker != self) self->target = attacker;
}

// The crumble: pieces from the model (or, reduced, an explosion owned by the enemy's parent), then `death`.
void fB_baseenemy_destroyEnemy(o_baseenemy* self) {
  SL_call(self, slot_base_getobj3, int(kCrumbleModel));
  // The shift comes before the position is copied for the explosion, so the explosion appears at
  // the shifted place.
  self->position.y += 0.8f;
  if (GLenemyReducedGore()) {
    r_vector at = GLenemyR(self->position);
    SL_newByName<r_vector&, int, int, float, float, TXslObject*>("Explosion", at, kCrumbleSprite, kCrumbleSound, 20.0f,
                                                                 5.0f, self->parent.get());
  }
  GLenemySetState(self, "death");
}

void fB_baseenemy_dropStuff(o_baseenemy* self) {
  const int n = self->goodies.size();
  for (int i = 0; i < n; ++i) {
    // Each item lands at a random x and z inside the enemy's entry box, at the box's min.y.
    r_vector at{self->entry.min.x + (self->entry.max.x - self->entry.min.x) * GLbaseenemyRand01(), self->entry.min.y,
                self->entry.min.z + (self->entry.max.z - self->entry.min.z) * GLbaseenemyRand01()};
    TXslObject* item = nullptr;
    fD_createItem_goodie(at, self->goodies[i], item);
    const std::string line = "dropStuff: goodie " + std::to_string(self->goodies[i]) + (item ? "" : " not made");
    GLbaseenemyDebug(self, line);
  }
  // Both the dead and the death state drop goodies when the list is not empty; clearing it here
  // keeps a body destroyed later from dropping them twice.
  self->goodies.clear();
}

void fD_baseenemy_getStumpfPosition(o_baseenemy* self, r_vector& out, int part) {
  // Init, add and query share state outside this function, so they must run in this order. The
  // point handed to the query starts at the position plus augen.
  f_basecheckinit();
  f_basecheckadd(self, part, 0);
  CXvec3 p = self->position + self->augen;
  f_basecheckquery(p);
  out = GLenemyR(p);
}

// An object that is not a particle is returned without being placed, and null is passed through,
// so callers must accept both.
TXslObject* particleAt(int type, const CXvec3& at, const CXvec3& angles) {
  TXslObject* p = fB_createParticle(type);
  if (p && GLslcppObjectIsA(p, "particle")) {
    static_cast<o_particle*>(p)->position = at;
    static_cast<o_particle*>(p)->angles = angles;
  }
  return p;
}

void fE_baseenemy_goreeffects_verletzung(o_baseenemy* self, int model, int count, int part) {
  r_vector stump{0, 0, 0};
  SL_call(self, slot_baseenemy_getStumpfPosition, stump, part);
  const bool reduced = GLenemyReducedGore();
  particleAt(reduced ? kReducedBlood : int(GLcrc32("blut_wunde")), GLenemyV(stump), self->angles);
  if (GLbaseenemyChance(4)) {
    static constexpr uint32_t kDecals[4] = {0x100A0303u, 0x100A0312u, 0x100A0313u, 0x100A0314u};
    const uint32_t decal = reduced ? 0x100A0315u + GLrandom() % 3 : kDecals[GLrandom() % 4];
    r_vector at = GLenemyR(self->position);
    fH_lev1decaladd(at, decal, 0xFFFFFFFFu, (0.1f + GLbaseenemyRand01()) * 0.5f, float(GLrandom() % 360), 100000, 0);
  }
  for (int i = 0; i < count; ++i) {
    // The pieces use consecutive model numbers starting at model, so count must not exceed the run
    // of piece models there.
    TXslObject* piece = SL_newByName<int, r_vector&>("broeselshot", model + i, stump);
    if (!piece || !GLslcppObjectIsA(piece, "baseshot")) continue;
    auto* s = static_cast<o_baseshot*>(piece);
    s->angles = self->angles;
    // Pieces are spread over 206 degrees: with a count of 4 the turns are 0, 51.5, 103 and 154.5
    // degrees. The random sideways velocity is then rotated about y by that turn, leaving vy
    // alone.
    const float turn = 206.0f / float(count) * float(i) * 0.017453292f;
    const float vx = 8 * GLbaseenemyRand01() - 4, vz = 8 * GLbaseenemyRand01() - 4, vy = -10 * GLbaseenemyRand01();
    s->velocity = {std::cos(turn) * vx + std::sin(turn) * vz, vy, std::cos(turn) * vz - std::sin(turn) * vx};
    s->scale = reduced ? CXvec3{0.3f, 0.3f, 0.3f} : CXvec3{1, 1, 1};
  }
}

// ---------------------------------------------------------------- death states helpers

void freezeOnLastFrame(o_baseenemy* self) {
  GLwordFloat(self, 18) = GLwordFloat(self, 20);
  self->flags |= kBaseHoldAtEnd;
}

// Keeps the blood emitter on the wounded part while the falling animation moves it; with reduced
// gore the emitter stays where it was made.
void followStump(o_baseenemy* self) {
  TXslObject* e = self->bloodEmitter.get();
  if (!e || GLenemyReducedGore() || !GLslcppObjectIsA(e, "particle")) return;
  r_vector stump{0, 0, 0};
  SL_call(self, slot_baseenemy_getStumpfPosition, stump, self->bleedPart);
  static_cast<o_particle*>(e)->position = GLenemyV(stump);
  static_cast<o_particle*>(e)->angles = self->angles;
}

}  // namespace
}  // namespace sl_enemy_fight

void s_baseenemy_dying(o_baseenemy* self) {
  self->flags &= ~kBaseFlying;
  GLenemyCalm(self);
}
void s1_baseenemy_dying(o_baseenemy* self) {
  using namespace sl_enemy_fight;
  followStump(self);
  // A nonzero answer from doFollowAnimation keeps the enemy in this state, so the freeze happens
  // only after the last animation of the fall.
  if (!animationEnded(self) || SL_call(self, slot_baseenemy_doFollowAnimation)) return;
  freezeOnLastFrame(self);
  // Health is read at the end of the fall, so an enemy that began to feign death but was brought
  // to 0 or below on the way down ends up dead.
  GLenemySetState(self, self->health > 0 ? "lookdead" : "dead");
}

void s_baseenemy_lookdead(o_baseenemy* self) {
  using namespace sl_enemy_fight;
  self->flags |= kLying;
  if (self->flags & kCollided) self->flags |= kStill;
}
void s1_baseenemy_lookdead(o_baseenemy* self) {
  using namespace sl_enemy_fight;
  // The time limit stills a body that never reports a collision after 2 time units.
  if ((self->flags & kCollided) || self->stateTime > 2) self->flags |= kStill;
  if (self->target.get()) {
    const float wake = self->wakeDistance;
    // The enemy stays down while its target is within wakeDistance or the visible flag is set, and
    // gets up once neither holds. Without a target it gets up at once, silently.
    if (dist2(targetPos(self), self->position) <= wake * wake || (self->flags & kBaseVisible)) return;
  }
  self->flags &= ~(kStill | kLying);
  if (self->target.get()) GLenemySpeech(self, 9);
  GLenemySetState(self, "standing");
}

void s_baseenemy_dead(o_baseenemy* self) {
  using namespace sl_enemy_fight;
  self->flags |= kLying;
  GLenemyCalm(self);
  if (self->goodies.size() > 0) SL_call(self, slot_baseenemy_dropStuff);
  if (self->flags & kCollided) self->flags |= kStill;
}
void s1_baseenemy_dead(o_baseenemy* self) {
  using namespace sl_enemy_fight;
  if ((self->flags & kCollided) || self->stateTime > 2) self->flags |= kStill;
  // A bleedPart of 0 means there is no wound or that its final decal has been placed; the rest is
  // skipped.
  if (self->bleedPart == 0) return;
  const bool reduced = GLenemyReducedGore();
  r_vector stump{0, 0, 0};
  SL_call(self, slot_baseenemy_getStumpfPosition, stump, self->bleedPart);
  if (!self->bloodEmitter.get())
    self->bloodEmitter = particleAt(reduced ? kReducedBlood : int(GLcrc32("kopf_ab")), GLenemyV(stump), self->angles);
  const uint32_t decal = (reduced ? 0x100A0315u : 0x100A0312u) + uint32_t(self->decalVariant);
  // During the first time unit a decal is added on each run with stateTime as its fourth argument,
  // so the stain builds from 0 towards 1. These pass 128 where the final one passes 0x7FFFFFFF.
  if (self->stateTime < 1) {
    fH_lev1decaladd(stump, decal, 0xFFFFFFFFu, self->stateTime, float(self->decalRotation), 128, 0);
    return;
  }
  fH_lev1decaladd(stump, decal, 0xFFFFFFFFu, 1.0f, float(self->decalRotation), 0x7FFFFFFF, 0);
  // Clearing the part after the final decal stops another from being added on each later run.
  self->bleedPart = 0;
}

void s_baseenemy_death(o_baseenemy* self) { GLenemyCalm(self); }
void s1_baseenemy_death(o_baseenemy* self) {
  // Covers enemies destroyed outright, which reach this state without passing through dead and
  // still carry their goodies.
  if (self->goodies.size() > 0) SL_call(self, slot_baseenemy_dropStuff);
  if (TXslObject* e = self->bloodEmitter.get()) {
    // The reference is cleared before the emitter is killed, and the enemy itself goes last
    // because its fields are needed until then.
    self->bloodEmitter = nullptr;
    SL_die(e);
  }
  SL_die(self);
}

void s_baseenemy_versinken(o_baseenemy* self) { self->flags &= ~kBaseFlying; }
void s1_baseenemy_versinken(o_baseenemy* self) {
  using namespace sl_enemy_fight;
  // Each time the animation ends the medium is checked: still inside, the sinking animation starts
  // again; outside, another animation starts and the dying state takes over, where health decides
  // between lookdead and dead.
  if (!animationEnded(self)) return;
  if (self->flags & kInSinkingMedium) {
    SL_call(self, slot_baseanim_setAnim, GLcrc32("versinken"));
    return;
  }
  SL_call(self, slot_baseanim_setAnim, 0xFEA455DFu);
  GLenemySetState(self, "dying");
}

void GLbaseenemyAddFighting(SLbaseenemyClass& c) {
  using namespace sl_enemy_fight;
  // The first four entries fill slots of the base class and the others slots of baseenemy. The
  // code above reaches many of them through SL_call, so a replacement in a derived class takes
  // effect there too.
  c.method<&fC_baseenemy_getWeaponDamage>(slot_base_getWeaponDamage)
      .method<&fD_baseenemy_animate>(slot_base_animate)
      .method<&fC_baseenemy_touchedShot>(slot_base_touchedShot)
      .method<&fE_baseenemy_inflictDamage>(slot_base_inflictDamage)
      .method<&fB_baseenemy_canShootPlayer>(slot_baseenemy_canShootPlayer)
      .method<&fB_baseenemy_canThrowAtPlayer>(slot_baseenemy_canThrowAtPlayer)
      .method<&fB_baseenemy_canKickPlayer>(slot_baseenemy_canKickPlayer)
      .method<&fD_baseenemy_getTargetAngle>(slot_baseenemy_getTargetAngle)
      .method<&fC_baseenemy_getTargetAngleX>(slot_baseenemy_getTargetAngleX)
      .method<&fB_baseenemy_destroyEnemy>(slot_baseenemy_destroyEnemy)
      .method<&fB_baseenemy_dropStuff>(slot_baseenemy_dropStuff)
      .method<&fD_baseenemy_getStumpfPosition>(slot_baseenemy_getStumpfPosition)
      .method<&fE_baseenemy_goreeffects_verletzung>(slot_baseenemy_goreeffects_verletzung);
}
