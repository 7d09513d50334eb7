// The rotating brush: spin ramps, the pivot's travel along its target positions and the trigger answers.
#include "game/scripts/world/sl_func_rotation.h"

#include <cmath>

#include "core/xcrc32.h"
#include "game/scripts/world/sl_func_rules.h"
#include "game/scripts/world/sl_func_support.h"
#include "level/xlev1_entity.h"

namespace sl_func_rotation {
namespace {

constexpr uint32_t kRampKey = 0x8400A1FCu;

void enter(TXslObject* o, const char* state) { SL_stateset(o, GLcrc32(state)); }

o_func_rotation* fC_func_rotation__666init(o_func_rotation* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  // Angle change per second on each axis at full spin level; timeStep scales it by spinLevel.
  self->spin = {float(GLfuncPropInt(level, 0xE7A16425u, 0)), float(GLfuncPropInt(level, 0x08630F1Bu, 0)),
                float(GLfuncPropInt(level, 0xE354B418u, 0))};
  if (GLfuncHasProp(level, kRampKey)) {
    const float r = GLfuncPropFloat(level, kRampKey, 1);
    // The property is a duration and the field its reciprocal: 4 gives 0.25 per second. Zero, or a
    // value so small that the division overflows, gives 10000, in effect an instant change.
    self->ramp = r == 0 ? 10000.0f : 1 / r;
    if (!std::isfinite(self->ramp)) self->ramp = 10000.0f;
  } else {
    self->ramp = 1;
  }
  self->soundStart = GLfuncSoundId(GLfuncPropInt(level, 0xF12306F1u, 0), 0);
  self->soundStop = GLfuncSoundId(GLfuncPropInt(level, 0x74928FB0u, 0), 0);
  self->soundRun = GLfuncSoundId(GLfuncPropInt(level, 0xEA343B3Fu, 0), 0);
  self->soundIdle = GLfuncSoundId(GLfuncPropInt(level, 0x53C86BCFu, 0), 0);
  // The pivot offset (level units) moves the rotation centre and every target position.
  const CXvec3 offset{float(GLfuncPropInt(level, 0x89D3AD61u, 0)) / 32,
                      float(GLfuncPropInt(level, 0x6611C65Fu, 0)) / 32,
                      float(GLfuncPropInt(level, 0x8D267D5Cu, 0)) / 32};
  // The two shifts are opposite, so the sum of pivot and position stays as it was.
  self->pivot = self->pivot - offset;
  self->position = self->position + offset;
  self->flags |= 0x8000000u;
  SL_call(self, slot_global_makeTargetPosList, self->index);
  for (int i = 0; i < self->targetPositions.size(); ++i) {
    r_vector& p = self->targetPositions[i].position;
    p = {p.x + offset.x, p.y + offset.y, p.z + offset.z};
  }
  // Travel heads for the second entry first. With a single entry the index is out of range, and
  // travel resets it to 0.
  self->pathIndex = 1;
  // Without the flag the brush runs at full level from the beginning, with no startup ramp.
  if (self->spawnflags & kRotationStartsStopped)
    enter(self, "stop");
  else
    self->spinLevel = 1;
  return self;
}

// Moves the pivot towards the path's entries; returns the new place.
CXvec3 travel(o_func_rotation* self, CXvec3 at) {
  const int n = self->targetPositions.size();
  if ((self->spawnflags & kRotationPathDone) || n == 0) return at;
  // Also restarts a path that was finished once: its index was left at n, so after trigger 37 it
  // begins again at entry 0.
  if (self->pathIndex < 0 || self->pathIndex >= n) self->pathIndex = 0;
  float step = 0;
  bool stepSet = false;
  // Each entry reached hands the rest of the step to the next; a path of coinciding points ends after one round.
  for (int guard = 0; guard <= n; ++guard) {
    const r_entity_pos& e = self->targetPositions[self->pathIndex];
    if (!stepSet) {
      // The step is measured once, with the speed of the entry headed for at the start. With 3
      // units to go and an entry 2 away, the remaining 1 is spent towards the next entry without
      // taking its speed.
      step = e.speed * self->spinLevel * SL_curdeltatime;
      stepSet = true;
    }
    const CXvec3 to{e.position.x, e.position.y, e.position.z};
    const CXvec3 d = to - at;
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!(step > 0)) break;
    // Since step is positive, passing this test means len is above zero, so the division is sound
    // even for coinciding points.
    if (step < len) {
      const float f = step / len;
      return {at.x + d.x * f, at.y + d.y * f, at.z + d.z * f};
    }
    at = to;
    step -= len;
    if (++self->pathIndex >= n) {
      if (self->spawnflags & kRotationPathOnce) {
        // From now on travel returns the place unchanged, while the brush keeps spinning.
        self->spawnflags |= int(kRotationPathDone);
        break;
      }
      self->pathIndex = 0;
    }
  }
  return at;
}

// Turns and moves the brush in a single engine call. A brush without the drawn flag stands still,
// although startup and shutdown go on changing its level.
void fB_func_rotation_timeStep(o_func_rotation* self) {
  if (!(self->flags & kLev1EntityDrawnNow) || self->spinLevel == 0) return;
  const float dt = SL_curdeltatime;
  r_vector angles{self->angle.x + self->spin.x * self->spinLevel * dt,
                  self->angle.y + self->spin.y * self->spinLevel * dt,
                  self->angle.z + self->spin.z * self->spinLevel * dt};
  const CXvec3 at = travel(self, self->position);
  r_vector position{at.x, at.y, at.z};
  // The new place and angles are handed over as locals and the result is not used; nothing here
  // advances the brush by itself.
  SL_call(self, slot_baseentity_moveEntity, position, angles, 0);
}

void fD_func_rotation_doTrigger(o_func_rotation* self, TXslObject* activator, int mode) {
  switch (mode) {
    case 0:
    case 2:
    case 3:
      // Half level decides the toggle during a ramp. At 0.7 the brush shuts down from 0.7, at 0.3
      // it starts up from 0.3, because spinLevel is kept across the change.
      if (self->spinLevel > 0.5f) {
        GLfuncFire(self, 2, activator);
        enter(self, "shutdown");
      } else {
        GLfuncFire(self, 1, activator);
        enter(self, "startup");
      }
      return;
    case 1:
    case 4:
      // At full level nothing is fired again; while still ramping up, the start targets fire once
      // more.
      if (self->spinLevel >= 1) return;
      GLfuncFire(self, 1, activator);
      enter(self, "startup");
      return;
    case 5:
      if (self->spinLevel <= 0) return;
      GLfuncFire(self, 2, activator);
      enter(self, "shutdown");
      return;
    case 37:
      // Clears the end of a one-time path so travel resumes. There is no level test, so the start
      // targets fire even at full spin.
      self->spawnflags &= ~int(kRotationPathDone);
      GLfuncFire(self, 1, activator);
      enter(self, "startup");
      return;
    default:
      SL_callAs<o_global_entity>(self, slot_baseentity_doTrigger, activator, mode);
  }
}

void s1_func_rotation_start(o_func_rotation* self) {
  SL_call(self, slot_func_rotation_timeStep);
  GLfuncUpdateSound(self, self->soundRun);
}

void s_func_rotation_startup(o_func_rotation* self) { GLfuncUpdateSoundNonRep(self, self->soundStart); }
void s1_func_rotation_startup(o_func_rotation* self) {
  // Moves with the level of the previous step. From a standstill the first call therefore moves
  // nothing and only raises the level.
  SL_call(self, slot_func_rotation_timeStep);
  GLfuncUpdateSound(self, self->soundRun);
  self->spinLevel = GLrotationRamp(self->spinLevel, self->ramp, 1, SL_curdeltatime);
  if (self->spinLevel >= 1) enter(self, "start");
}

void s_func_rotation_shutdown(o_func_rotation* self) { GLfuncUpdateSoundNonRep(self, self->soundStop); }
void s1_func_rotation_shutdown(o_func_rotation* self) {
  SL_call(self, slot_func_rotation_timeStep);
  GLfuncUpdateSound(self, self->soundIdle);
  self->spinLevel = GLrotationRamp(self->spinLevel, self->ramp, -1, SL_curdeltatime);
  // The level has to reach zero before "stop", whose step function is empty and no longer moves
  // the brush.
  if (self->spinLevel <= 0) enter(self, "stop");
}

void s_func_rotation_stop(o_func_rotation* self) { GLfuncUpdateSound(self, self->soundIdle); }
void s1_func_rotation_stop(o_func_rotation*) {}

}  // namespace
}  // namespace sl_func_rotation

void SLregisterRotations() {
  using namespace sl_func_rotation;
  // "start" is the steady run and has no entry function; the start and stop sounds belong to the
  // two ramp states.
  SLclass<o_func_rotation, o_global_entity>("func_rotation", 1)
      .init<&fC_func_rotation__666init>()
      .method<&fD_func_rotation_doTrigger>(slot_baseentity_doTrigger)
      .method<&fB_func_rotation_timeStep>(slot_func_rotation_timeStep)
      .state<nullptr, &s1_func_rotation_start>("start")
      .state<&s_func_rotation_shutdown, &s1_func_rotation_shutdown>("shutdown")
      .state<&s_func_rotation_stop, &s1_func_rotation_stop>("stop")
      .state<&s_func_rotation_startup, &s1_func_rotation_startup>("startup")
      .add();
}
