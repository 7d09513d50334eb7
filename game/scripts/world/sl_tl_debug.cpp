// Sight rays: a beam model stretched from the eye to the point seen, turned to face it.
#include "game/scripts/world/sl_tl_debug.h"

#include <cmath>

#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"

namespace {

bool raysOn() {
  TXslObject* w = fA_getworldobject();
  return w && GLslcppObjectIsA(w, "world") && static_cast<o_world*>(w)->sightRays != 0;
}

o_tl_debug* fE_tl_debug__666init(o_tl_debug* self, r_vector& from, r_vector& to, int key) {
  // The base shot's set-up: its model at the point, a point box in the grid.
  self->model = kSightRayModel;
  self->bounceFactor = 1;
  self->position = {from.x, from.y, from.z};
  self->entry.min = self->entry.max = self->position;
  SL_call(self, slot_initAfterLoad);
  r_vector dir{to.x - from.x, to.y - from.y, to.z - from.z};
  const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
  r_vector angles{0, 0, 0};
  fC_vectoangle(dir, angles);
  self->angles.x = angles.x;
  self->angles.y = angles.y;
  self->scale = {0.15f, 0.15f, 2 * length};
  self->schluessel = key;
  return self;
}

void fB_tl_debug_touchedLevel(o_tl_debug*) {}

}  // namespace

void GLsightRayShow(r_vector& from, r_vector& to, int key) {
  if (!raysOn()) return;
  // A destroyed object leaves the list at once: the next one takes its index.
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i);) {
    if (GLslcppObjectIsA(o, "tl_debug") && static_cast<o_tl_debug*>(o)->schluessel == key)
      SL_die(o);
    else
      ++i;
  }
  if (from.x == to.x && from.y == to.y && from.z == to.z) return;
  SL_new<o_tl_debug, r_vector&, r_vector&, int>(from, to, key);
}

void SLregisterSightRays() {
  SLclass<o_tl_debug, o_baseshot>("tl_debug", 1)
      .init<&fE_tl_debug__666init>()
      .method<&fB_tl_debug_touchedLevel>(slot_baseshot_touchedLevel)
      .add();
}
