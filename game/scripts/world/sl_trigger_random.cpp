// `trigger_random`: a random pulse source, so many percent a frame while enabled.
#include "game/scripts/world/sl_trigger_random.h"

#include "core/xrandom.h"

namespace {

// Fires its list at random from the step of the "start" state while one spawnflags bit is on. Open
// and close only switch that bit, so a trigger never fires the list directly; the next step
// decides.
constexpr int32_t kRandomEnabled = 0x1;

o_trigger_random* fB_trigger_random__666init(o_trigger_random* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  // Set before the property is read, so it serves as the default.
  self->prob = 5;
  fD_lev1entityfixed(self->index, GLcrc32("prob"), self->prob);
  return self;
}

void fB_trigger_random_fixup(o_trigger_random* self) { fE_getTarget(self, self->index, GLcrc32("trig"), self->trig); }

void fD_trigger_random_doTrigger(o_trigger_random* self, TXslObject* activator, int mode) {
  if (mode == kTrigOpen)
    self->spawnflags |= kRandomEnabled;
  else if (mode == kTrigClose)
    self->spawnflags &= ~kRandomEnabled;
  else
    fD_global_entity_doTrigger(self, activator, mode);
}

void s1_trigger_random_start(o_trigger_random* self) {
  // The enabled test comes first, so a disabled source draws no random number. With prob 5 the
  // remainders 0 to 4 fire; 100 or more fires every time. No object caused the pulse, so the
  // activator is null.
  if ((self->spawnflags & kRandomEnabled) && GLrandom() % 100 < self->prob) fC_execTrigger(nullptr, self->trig);
}

}  // namespace

void SLregisterTriggerRandom() {
  SLclass<o_trigger_random, o_global_entity>("trigger_random", 1)
      .init<&fB_trigger_random__666init>()
      .method<&fB_trigger_random_fixup>(slot_global_fixup)
      .method<&fD_trigger_random_doTrigger>(slot_baseentity_doTrigger)
      .state<nullptr, &s1_trigger_random_start>("start")
      .fields(&o_trigger_random::trig)
      .slots(kGlobalEntitySlots)
      .add();
}
