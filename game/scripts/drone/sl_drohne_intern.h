// What the drone's modules share inside game/scripts/drone: its clock, sounds, animation helpers, state switches
// and the walking steps the behaviour, search and combat states have in common.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/xcrc32.h"
#include "game/physics/physics.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_func_support.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"

namespace droneintern {

using D = o_drohne_defs;

inline constexpr uint32_t kBackwards = 0x4;

inline float dt() { return SL_curdeltatime; }
inline float random01() { return float(fB_random(10000)) / 10000.0f; }
inline r_vector rv(const CXvec3& v) { return {v.x, v.y, v.z}; }
inline CXvec3 cv(const r_vector& v) { return {v.x, v.y, v.z}; }

inline o_levelTest* levelTest() {
  TXslObject* l = GLrunningLevel();
  return l && GLslcppObjectIsA(l, "levelTest") ? static_cast<o_levelTest*>(l) : nullptr;
}
inline float now() {
  TXslObject* l = GLrunningLevel();
  return l && GLslcppObjectIsA(l, "levelNetwork") ? static_cast<o_levelNetwork*>(l)->levelTime : GLfuncLevelTime();
}

// A speech sample through the level's speech queue.
inline void speech(uint32_t sample, int priority, float wait) {
  if (o_levelTest* l = levelTest()) SL_call(l, slot_levelTest_spiele_sprach_sample, int(sample), priority, wait);
}
inline void worldSound(uint32_t sample, int volume, const CXvec3& at) {
  r_vector p = rv(at);
  call_fF_world_insertSound(int(sample), volume, p, 0);
}

inline float& animTime(TXslObject* o) { return GLwordFloat(o, 18); }
inline float& seqStart(TXslObject* o) { return GLwordFloat(o, 19); }
inline float& seqEnd(TXslObject* o) { return GLwordFloat(o, 20); }
inline bool ended(const o_base* o) { return o->flags & kBaseSequenceEnded; }
inline void play(o_base* o, TXdroneSequence s) {
  animTime(o) = seqStart(o) = s.start;
  seqEnd(o) = s.end;
  o->flags &= ~(kBaseSequenceEnded | kBaseHoldAtEnd | kBackwards);
}
inline void hold(o_base* o) { o->flags |= kBaseHoldAtEnd; }

inline bool inState(const TXslObject* o, const char* name) { return o->stateCrc == GLcrc32(name); }
// Sets the state for the next frame; the current step goes on.
inline void set(TXslObject* o, const char* name) { SL_stateset(o, GLcrc32(name)); }
// Enters the state and ends the current step.
[[noreturn]] inline void enter(TXslObject* o, const char* name) {
  SL_stateset(o, GLcrc32(name));
  SL_exit();
}
inline void headTo(D* d, const char* name) {
  if (TXslObject* k = d->kopf.get()) set(k, name);
}

inline float distance(const CXvec3& a, const CXvec3& b) { return (a - b).length(); }
inline float flatDistance(const CXvec3& a, const CXvec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
// The difference b - a of two angles in degrees, folded into -180..180.
inline float angleDifference(float a, float b) {
  float d = std::fmod(b - a, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

// An object's position, or null.
inline const o_base* baseOf(const TXslObject* o) {
  return o && GLslcppObjectIsA(o, "base") ? static_cast<const o_base*>(o) : nullptr;
}
// Where the drone aims at an object: a person's eye, anything else 1.0 to 1.5 above its position.
CXvec3 aimPoint(const TXslObject* o);
// The drone's eye.
inline CXvec3 eyeOf(const D* d) { return d->position + d->augen; }

// The drone's attachment points: check points of its model (1 the reprogramming ray, 2 the head's seat and the
// second laser, 3 the lightning gun, 4 the photon gun) and the head's muzzle, point 1 of the head's model.
inline constexpr int kPointRay = 1, kPointHead = 2, kPointBolt = 3, kPointPhoton = 4, kHeadPointMuzzle = 1;
// Where attachment point `key` of the object's model lies in the world at its animation time, turned by its
// angles and carried by what it rides on; `fallback` when its model has no such point.
CXvec3 attachmentPoint(const o_base* o, int key, const CXvec3& fallback);
// The head's point `key` on top of the drone's point 2, turned by the head's angles on the drone's; `fallback`
// when either model lacks its point.
CXvec3 headPoint(const D* drone, const o_base* head, int key, const CXvec3& fallback);

// `moves`: navigation first (it may take the step), then turning toward the goal.
void moves(D* self);
// At a sequence end: when the drone has hardly moved lately, a walk over the navigation points toward the goal.
void stuckCheck(D* self, const CXvec3& goal);
void reactToCommands(D* self);

}  // namespace droneintern

// The drone's search, choices and navigation (sl_drohne_suche) and its combat (sl_drohne_kampf) register their
// methods and states on `drohne_defs`.
void GLdroneRegisterSearch(SLclass<o_drohne_defs, o_person>& c);
void GLdroneRegisterCombat(SLclass<o_drohne_defs, o_person>& c);
// `vecdistOhneY`: the distance of a and b in x and z only.
float fC_vecdistOhneY(r_vector& a, r_vector& b);
