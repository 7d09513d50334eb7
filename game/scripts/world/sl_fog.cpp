// `func_fog`: takes a free fog record (or appends one) while it stands, writes its sphere into it and frees it
// again; a fog without density takes no record at all.
#include "game/scripts/world/sl_fog.h"

#include "core/xcrc32.h"
#include "natives/xsl_nat_entity.h"

namespace sl_fog {
namespace {

int fixed(int entity, const char* key) {
  int value = 0;
  fD_lev1entityfixed(entity, GLcrc32(key), value);
  return value;
}

void writeRecord(o_func_fog* self) {
  const CXvec3 at = GLglobalEntityPosition(self);  // "origin" for a fog without geometry
  r_vector centre{at.x, at.y, at.z};
  fF_lev1volfogset(self->nebelIndex, centre, self->nebelradius, self->nebelfarbe, self->nebeldichte);
}

o_func_fog* fC_func_fog__666init(o_func_fog* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  const int entity = self->index;
  self->nebelfarbe = {fixed(entity, "r") * 0.01f, fixed(entity, "g") * 0.01f, fixed(entity, "b") * 0.01f};
  self->nebelradius = float(fixed(entity, "radius")) / 32;
  self->nebeldichte = float(fixed(entity, "dens")) * 0.001f;
  self->nebelIndex = -1;
  return self;
}

// A record of density 0 counts as free: a fog of "dens" 0 that took one would share it with the next fog, and
// either's removal would free the other's.
void fB_func_fog_erstelle_Effect(o_func_fog* self) {
  if (self->nebeldichte == 0.0f) return;
  if (self->nebelIndex < 0) self->nebelIndex = fA_lev1volfogadd();
  if (self->nebelIndex >= 0) writeRecord(self);
}

void freeRecord(o_func_fog* self) {
  if (self->nebelIndex >= 0) fB_lev1volfogdelete(self->nebelIndex);
}

void fB_func_fog_destroy_Effect(o_func_fog* self) {
  freeRecord(self);
  self->nebelIndex = -1;
}

void fD_func_fog_doTrigger(o_func_fog* self, TXslObject* activator, int mode) {
  if (mode == kTrigOpen) return SL_stateset(self, GLcrc32("start"));
  if (mode == kTrigClose) return SL_stateset(self, GLcrc32("stop"));
  fD_global_entity_doTrigger(self, activator, mode);
}

void fB_func_fog__666exit(o_func_fog* self) { freeRecord(self); }

// The fog table is the level's and is made anew with it after a world load (the index was reset to -1).
void fB_func_fog_initAfterLoad(o_func_fog* self) {
  SL_callAs<o_global_entity>(self, slot_initAfterLoad);
  if (self->stateCrc == GLcrc32("start") && self->nebelIndex < 0) SL_call(self, slot_func_fog_erstelle_Effect);
}

void s_func_fog_start(o_func_fog* self) { SL_call(self, slot_func_fog_erstelle_Effect); }
void s1_func_fog_start(o_func_fog* self) {
  if (self->aktualisieren != 1) return;
  if (self->nebelIndex >= 0) writeRecord(self);
  self->aktualisieren = 0;
}
void s_func_fog_stop(o_func_fog* self) { SL_call(self, slot_func_fog_destroy_Effect); }
void s1_func_fog_rest(o_func_fog*) {}

}  // namespace
}  // namespace sl_fog

void SLregisterFog() {
  using namespace sl_fog;
  SLclass<o_func_fog, o_global_entity>("func_fog", 1)
      .init<&fC_func_fog__666init>()
      .exit<&fB_func_fog__666exit>()
      .method<&fD_func_fog_doTrigger>(slot_baseentity_doTrigger)
      .method<&fB_func_fog_initAfterLoad>(slot_initAfterLoad)
      .method<&fB_func_fog_erstelle_Effect>(slot_func_fog_erstelle_Effect)
      .method<&fB_func_fog_destroy_Effect>(slot_func_fog_destroy_Effect)
      .state<&s_func_fog_start, &s1_func_fog_start>("start")
      .state<&s_func_fog_stop, &s1_func_fog_rest>("stop")
      .state<nullptr, &s1_func_fog_rest>("wait")
      .resetOnLoad(&o_func_fog::nebelIndex, 0xFFFFFFFFu)
      .slots(kGlobalEntitySlots + 4)
      .add();
}
