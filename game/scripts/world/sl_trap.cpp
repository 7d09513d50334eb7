// The grenade trap: a `shot_grenade` (of the shots' topic, found by name) dropped from rest with no owner.
#include "game/scripts/world/sl_trap.h"

#include "core/xcrc32.h"
#include "natives/xsl_nat_entity.h"

namespace {

// Drops a limited number of grenades, one a trigger. Default and open triggers move the trap to
// aktivate, whose single step lowers anzahl and goes on to stop, where it rests until the next
// trigger.
o_func_falle* fC_func_falle__666init(o_func_falle* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  fD_lev1entityfixed(self->index, GLcrc32("anzahl"), self->anzahl);
  return self;
}

void fD_func_falle_doTrigger(o_func_falle* self, TXslObject* activator, int mode) {
  if (mode != kTrigDef && mode != kTrigOpen) return fD_global_entity_doTrigger(self, activator, mode);
  SL_stateset(self, GLcrc32("aktivate"));
}

void s1_func_falle_aktivate(o_func_falle* self) {
  // The count falls on each activation, also past 0: with anzahl 2, the first two triggers drop a
  // grenade, and the third drops nothing and leaves -1.
  if (self->anzahl > 0) {
    const CXvec3 p = GLglobalEntityPosition(self);
    r_vector at{p.x, p.y, p.z}, still{0, 0, 0};
    SL_newByName<r_vector&, r_vector&, TXslObject*>("shot_grenade", at, still, nullptr);
  }
  --self->anzahl;
  SL_stateset(self, GLcrc32("stop"));
}
void s1_func_falle_stop(o_func_falle*) {}

}  // namespace

void SLregisterTraps() {
  SLclass<o_func_falle, o_global_entity>("func_falle", 1)
      .init<&fC_func_falle__666init>()
      .method<&fD_func_falle_doTrigger>(slot_baseentity_doTrigger)
      .state<nullptr, &s1_func_falle_aktivate>("aktivate")
      .state<nullptr, &s1_func_falle_stop>("stop")
      .slots(kGlobalEntitySlots + 2)
      .add();
}
