// `explobox`: health from the level, a fuse of 0.3 s after the fatal hit, then a blast of 100/45 with nine pieces
// of crate; a pushable crate takes a third of its pusher's horizontal speed while it rests at the pusher's height.
#include "game/scripts/shots/sl_explobox.h"

#include <cmath>

#include "core/xcrc32.h"
#include "game/physics/physics.h"
#include "game/scripts/shots/sl_explosion.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/world/sl_func_support.h"

namespace {

// Runs a crate as a small state machine fed by touch and damage callbacks. A valid push writes a
// velocity and raises `pushed`, which the next "start" step consumes; a step without a push zeroes
// the velocity. Damage below zero health or a trigger switches to "death", which waits on
// `deathTime`, then spawns the blast and debris and ends the object.
constexpr uint32_t kDeathCrc = GLcrc32("death");
constexpr uint32_t kResting = 0x2 | 0x40;  // not moved by the motion pass
constexpr uint32_t kPushMoves = kBaseScriptedVelocity;
constexpr float kRestAfter = 8.0f;
constexpr float kPushHeight = 0.2f;

CXvec3& pushVector(o_explobox* self) { return GLwordVec(self, 42); }

void s1_explobox_start(o_explobox* self) {
  if (self->pushed) {
    // An airborne crate without contact keeps its resting bits even when pushed.
    if (!(self->flags & kBaseAirborne) || (self->flags & kBaseContact)) self->flags &= ~kResting;
    self->pushed = 0;
    return;
  }
  if (self->stateTime > kRestAfter) self->flags |= kResting;
  // Words 42-44 persist between steps, so without this reset the crate would keep sliding after
  // the pusher leaves.
  pushVector(self) = {0, 0, 0};
  self->pushed = 0;
}

void fC_explobox_touchedObject(o_explobox* self, TXslObject* other) {
  if (!self->pushable || !other) return;
  if (!GLslcppObjectIsA(other, "player") && !GLslcppObjectIsA(other, "explobox") &&
      !GLslcppObjectIsA(other, "deko_obj"))
    return;
  auto* pusher = static_cast<o_base*>(other);
  // Someone standing on top or well below fails this test and moves nothing.
  if (!(std::fabs(pusher->position.y - self->position.y) < kPushHeight)) return;
  const CXvec3 v = GLbaseVelocity(pusher);
  // Turns the world velocity into the crate's own frame: at yaw 90, a pusher moving (3, 0, 0)
  // gives (0, 0, 1).
  const float a = -self->angles.y * 3.14159265f / 180.0f;
  const float x = v.x / 3, z = v.z / 3;
  pushVector(self) = {std::cos(a) * x + std::sin(a) * z, 0, std::cos(a) * z - std::sin(a) * x};
  self->pushed = 1;
}

void fC_explobox_touchedShot(o_explobox* self, TXslObject* shot) {
  if (!shot || !GLslcppObjectIsA(shot, "quelm_shot")) return;
  const int damage = SL_call(shot, slot_quelm_shot_get_damage, 0);
  SL_call(self, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), float(damage), 0);
}

void fE_explobox_inflictDamage(o_explobox* self, TXslObject*, float amount, int) {
  self->health = GLquelmShotDamageToInt(float(self->health) - amount);
  // Exactly zero survives: health 10 less damage 10 leaves the crate standing.
  if (self->health >= 0) return;
  // Only the first fatal hit stamps the time, so later hits cannot prolong the fuse.
  if (self->deathTime == 0) self->deathTime = GLfuncLevelTime();
  SL_stateset(self, kDeathCrc);
}

void fD_explobox_doTrigger(o_explobox* self, TXslObject*, int) { SL_stateset(self, kDeathCrc); }

void s1_explobox_death(o_explobox* self) {
  if (!(GLfuncLevelTime() > self->deathTime + kExploboxFuse)) return;
  r_vector at{self->position.x, self->position.y, self->position.z};
  r_vector angles{self->angles.x, self->angles.y, self->angles.z};
  GLnewExplosion(self->position, kExploboxSprite, kExploboxSound, 100.0f, 45.0f, self);
  fE_dematerializeObject(int(kExploboxDebris), kExploboxDebrisCount, at, angles);
  SL_die(self);
  SL_exit();
}

}  // namespace

o_explobox* fG_explobox__666init(o_explobox* self, int model, r_vector& origin, r_vector&, int pushable, float frame) {
  fE_person__666init(self, model, origin, 0);
  self->pushable = pushable;
  // Makes the motion pass read the push vector instead of the animation's velocity.
  self->flags |= kPushMoves;
  self->flags &= ~0x8000u;
  // Converts a frame number to seconds at 30 per second: frame 15 gives 0.5.
  GLwordFloat(self, 18) = GLwordFloat(self, 19) = GLwordFloat(self, 20) = frame / 30.0f;
  return self;
}

void SLregisterExplobox() {
  // Makes repeated calls harmless; the base class must be registered before this one.
  if (GLslcppClassFind(GLcrc32("explobox"))) return;
  SLregisterPerson();
  SLregisterExplosion();
  SLclass<o_explobox, o_person>("explobox", 1)
      .init<&fG_explobox__666init>()
      .method<&fC_explobox_touchedObject>(slot_base_touchedObject)
      .method<&fC_explobox_touchedShot>(slot_base_touchedShot)
      .method<&fE_explobox_inflictDamage>(slot_base_inflictDamage)
      .method<&fD_explobox_doTrigger>(slot_basetrigger_doTrigger)
      .state<nullptr, &s1_explobox_start>("start")
      .state<nullptr, &s1_explobox_death>("death")
      .slots(kExploboxSlots)
      .add();
}
