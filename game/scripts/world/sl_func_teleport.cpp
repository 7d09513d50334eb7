// The teleport: objects that touch it leave the world for the transit time and come out at a live destination's
// arrival point; an arrived object is left alone until it has stepped out of the destination's volume.
#include "game/scripts/world/sl_func_teleport.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/physics/physics.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/world/sl_func_rules.h"
#include "game/scripts/world/sl_func_support.h"
#include "level/xobjlist.h"
#include "natives/xsl_nat_entity.h"
#include "natives/xsl_natives.h"

namespace sl_func_teleport {
namespace {

constexpr uint32_t kDestinationsKey = 0xAF431E13u;
constexpr uint32_t kTransitOldKey = 0x66AB212Eu;
constexpr uint32_t kTransitKey = 0xD81DE632u;
constexpr uint32_t kArrivalHeightKey = 0x817CD0F7u;
constexpr int kDepartureSprite = int(0xA000FE39u);
// How long an arrived object stays known after its last touch: longer than a frame, so touches in every frame keep
// it, whichever runs first in a frame, the motion pass or the teleport's step.
constexpr float kArrivalTouchGrace = 0.25f;

void enter(TXslObject* o, const char* state) { SL_stateset(o, GLcrc32(state)); }
bool isOff(const o_func_teleport* t) { return (t->spawnflags & kTeleportOff) != 0; }

// The place an object is taken from and put at: a body's origin, a shot's position.
CXvec3 placeOf(TXslObject* o) {
  if (GLslcppObjectIsA(o, "base")) return static_cast<o_base*>(o)->position;
  if (GLslcppObjectIsA(o, "baseshot")) return static_cast<o_baseshot*>(o)->position;
  return {0, 0, 0};
}

o_func_teleport* fC_func_teleport__666init(o_func_teleport* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  self->soundOn = GLfuncSoundId(GLfuncPropInt(level, 0xF12306F1u, 1506), 0);
  self->soundOff = GLfuncSoundId(GLfuncPropInt(level, 0x74928FB0u, 1529), 0);
  self->soundOnLoop = GLfuncSoundId(GLfuncPropInt(level, 0xEA343B3Fu, 0), 0);
  self->soundOffLoop = GLfuncSoundId(GLfuncPropInt(level, 0x53C86BCFu, 0), 0);
  self->transitTime = GLfuncPropFloat(level, kTransitOldKey, 0);
  self->transitTime = GLfuncPropFloat(level, kTransitKey, 50) / 10;
  if (self->spawnflags & kTeleportOff) enter(self, "stop");
  return self;
}

void fB_func_teleport_fixup(o_func_teleport* self) {
  std::string text;
  if (GLfuncEntityText(self->index, kDestinationsKey, text)) {
    if (text.size() > 254) text.resize(254);
    // Names are taken from the end of the text towards its start.
    while (!text.empty()) {
      const size_t slash = text.rfind('/');
      const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
      text.resize(slash == std::string::npos ? 0 : slash);
      if (name.empty()) continue;
      self->destinations.push() = GLfuncEntityByName(name);
    }
  }
  // The arrival point: the brush bottom (y grows downwards) with the property's height above it.
  r_vector down{0, -1, 0};
  const float height = SL_call(self, slot_entity_getvecsize, down);
  const float above = float(GLfuncEntityInt(self->index, kArrivalHeightKey, 16)) / 32;
  self->arrival = {self->position.x, self->position.y + height / 2 - above, self->position.z};
}

void fD_func_teleport_doTrigger(o_func_teleport* self, TXslObject* activator, int mode) {
  GLfuncTrigLog("Trigger Teleport... \n");
  if (mode > 5) {
    SL_callAs<o_global_entity>(self, slot_baseentity_doTrigger, activator, mode);
    return;
  }
  switch (mode) {
    case 4:
      if (isOff(self)) enter(self, "start");
      return;
    case 5:
      if (!isOff(self)) enter(self, "stop");
      return;
    case 0:
    case 2:
    case 3:
      enter(self, isOff(self) ? "start" : "stop");
      return;
    default:
      return;
  }
}

int arrivalIndex(o_func_teleport* self, const TXslObject* o) {
  for (int i = 0; i < self->arrived.size(); ++i)
    if (self->arrived[i].object.get() == o) return i;
  return -1;
}

bool queued(o_func_teleport* self, const TXslObject* o) {
  for (int i = 0; i < self->touchedNow.size(); ++i)
    if (self->touchedNow[i].get() == o) return true;
  return false;
}

void fC_func_teleport_touchedObject(o_func_teleport* self, TXslObject* other) {
  if (!other || isOff(self) || (other->flags & kObjectInTransit)) return;
  if (const int i = arrivalIndex(self, other); i >= 0) {
    // Still inside the volume it arrived in: not sent back.
    self->arrived[i].release = std::max(self->arrived[i].release, GLfuncLevelTime() + kArrivalTouchGrace);
    return;
  }
  if (!SL_call(self, slot_baseentity_canTrigger, other, 1)) return;
  // Two touches in one frame send it once.
  if (!queued(self, other)) self->touchedNow.push() = other;
}

void fC_func_teleport_touchedShot(o_func_teleport* self, TXslObject* shot) {
  if (!(self->spawnflags & kTeleportShots)) {
    SL_callAs<o_global_entity>(self, slot_baseentity_touchedShot, shot);
    return;
  }
  if (!isOff(self) && shot && !(shot->flags & kObjectInTransit)) SL_call(self, slot_func_teleport_startTeleport, shot);
}

void fC_func_teleport_startTeleport(o_func_teleport* self, TXslObject* o) {
  GLfuncTrigLog("StartTeleport... " + std::to_string(self->destinations.size()) + "\n");
  if (!o || self->destinations.size() == 0 || (o->flags & kObjectInTransit)) return;
  if (!GLslcppObjectIsA(o, "objlistentry")) return;
  auto* listed = static_cast<o_objlistentry*>(o);
  const CXvec3 p = placeOf(o);
  GLfuncSprite(kDepartureSprite, {p.x, p.y, p.z}, 1.0f);
  r_func_teleport_object& t = self->inTransit.push();
  t.object = o;
  t.due = GLfuncLevelTime() + self->transitTime;
  const CXvec3 min = listed->entry.min - p, max = listed->entry.max - p;
  t.min = {min.x, min.y, min.z};
  t.max = {max.x, max.y, max.z};
  t.wasInGrid = GLobjlist.active() && GLobjlist.contains(&listed->entry) ? 1 : 0;
  fB_objlistremove(SL_handle(o));
  o->flags |= kObjectInTransit;
}

// Puts the object with its box at `at`: a body's origin follows its box as a carried body's does, a shot sits at its
// box centre.
void putAt(TXslObject* o, const CXvec3& at, const r_vector& min, const r_vector& max, bool intoGrid) {
  auto* listed = static_cast<o_objlistentry*>(o);
  listed->entry.min = at + CXvec3{min.x, min.y, min.z};
  listed->entry.max = at + CXvec3{max.x, max.y, max.z};
  int single = 1;
  if (GLslcppObjectIsA(o, "base")) {
    auto* body = static_cast<o_base*>(o);
    body->position = at;
    GLphysicsPlaceBody(body, listed->entry.max);
    single = body->singleCell;
  } else if (GLslcppObjectIsA(o, "baseshot")) {
    static_cast<o_baseshot*>(o)->position = (listed->entry.min + listed->entry.max) * 0.5f;
  }
  if (intoGrid) fC_objlistinsert(SL_handle(o), single);
}

void fC_func_teleport_finishTeleport(o_func_teleport* self, int index) {
  GLfuncTrigLog("FinishTeleport... \n");
  r_func_teleport_object& t = self->inTransit[index];
  TXslObject* o = t.object;
  if (!o) return;
  // Only a live destination takes it; with none it comes out where it went in.
  std::vector<int> alive(size_t(self->destinations.size()));
  for (int i = 0; i < self->destinations.size(); ++i) {
    TXslObject* d = self->destinations[i];
    alive[size_t(i)] = d && GLslcppObjectIsA(d, "func_teleport") ? 1 : 0;
  }
  const int pick = GLteleportPick(alive, GLrandom());
  CXvec3 at;
  if (pick >= 0) {
    auto* d = static_cast<o_func_teleport*>(self->destinations[pick].get());
    SL_call(d, slot_func_teleport_addToOffline, o);
    at = {d->arrival.x, d->arrival.y, d->arrival.z};
  } else {
    const CXvec3 min{t.min.x, t.min.y, t.min.z};
    at = static_cast<o_objlistentry*>(o)->entry.min - min;
  }
  putAt(o, at, t.min, t.max, t.wasInGrid != 0);
  o->flags &= ~kObjectInTransit;
  // A living player comes out standing: its arrival state holds it for a second, then it stands, turned to the
  // arrival's "angle" when its entry has one (-1 and -2, up and down, leave the view as it is).
  if (GLslcppObjectIsA(o, "player_beine") && !static_cast<o_player_beine*>(o)->tot) {
    auto* p = static_cast<o_player_beine*>(o);
    p->teleport_winkel = p->angles;
    const int arrival = pick >= 0 ? static_cast<o_func_teleport*>(self->destinations[pick].get())->index : -1;
    int angle = -1;
    if (arrival >= 0 && fD_lev1entityfixed(arrival, GLcrc32("angle"), angle) && angle != -1 && angle != -2)
      p->teleport_winkel.y = float(450 - angle);
    SL_stateset(o, GLcrc32("teleporting"));
  }
}

void fC_func_teleport_addToOffline(o_func_teleport* self, TXslObject* o) {
  r_func_teleport_arrival& a = self->arrived.push();
  a.object = o;
  a.release = GLfuncLevelTime() + std::max(self->offlineTime, kArrivalTouchGrace);
}

void fB_func_teleport_timeStep(o_func_teleport* self) {
  for (int i = self->touchedNow.size() - 1; i >= 0; --i) {
    TXslObject* o = self->touchedNow[i];
    self->touchedNow.remove(i);
    if (o) SL_call(self, slot_func_teleport_startTeleport, o);
  }
  const float now = GLfuncLevelTime();
  while (self->inTransit.size() > 0 && now >= self->inTransit[0].due) {
    SL_call(self, slot_func_teleport_finishTeleport, 0);
    self->inTransit.remove(0);
  }
  for (int i = self->arrived.size() - 1; i >= 0; --i)
    if (!self->arrived[i].object || self->arrived[i].release < now) self->arrived.remove(i);
}

void s_func_teleport_start(o_func_teleport* self) {
  GLfuncUpdateSoundNonRep(self, self->soundOn);
  GLfuncUpdateSound(self, self->soundOnLoop);
  self->spawnflags &= ~int(kTeleportOff);
}
void s_func_teleport_stop(o_func_teleport* self) {
  GLfuncUpdateSoundNonRep(self, self->soundOff);
  GLfuncUpdateSound(self, self->soundOffLoop);
  self->spawnflags |= int(kTeleportOff);
}
// Both states step: objects already on their way arrive while the teleport is off.
void s1_func_teleport_start(o_func_teleport* self) { SL_call(self, slot_func_teleport_timeStep); }
void s1_func_teleport_stop(o_func_teleport* self) { SL_call(self, slot_func_teleport_timeStep); }

}  // namespace
}  // namespace sl_func_teleport

void SLregisterTeleports() {
  using namespace sl_func_teleport;
  SLclass<o_func_teleport, o_global_entity>("func_teleport", 1)
      .init<&fC_func_teleport__666init>()
      .method<&fB_func_teleport_fixup>(slot_global_fixup)
      .method<&fD_func_teleport_doTrigger>(slot_baseentity_doTrigger)
      .method<&fC_func_teleport_touchedObject>(slot_baseentity_touchedObject)
      .method<&fC_func_teleport_touchedShot>(slot_baseentity_touchedShot)
      .method<&fB_func_teleport_timeStep>(slot_func_teleport_timeStep)
      .method<&fC_func_teleport_startTeleport>(slot_func_teleport_startTeleport)
      .method<&fC_func_teleport_finishTeleport>(slot_func_teleport_finishTeleport)
      .method<&fC_func_teleport_addToOffline>(slot_func_teleport_addToOffline)
      .state<&s_func_teleport_start, &s1_func_teleport_start>("start")
      .state<&s_func_teleport_stop, &s1_func_teleport_stop>("stop")
      .fields(&o_func_teleport::destinations, &o_func_teleport::inTransit, &o_func_teleport::arrived,
              &o_func_teleport::touchedNow)
      .add();
}
