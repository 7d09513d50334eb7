// `trigger_delay`: a queue of triggers, each fired "delay" after its arrival.
#include "game/scripts/world/sl_trigger_delay.h"

#include "game/scripts/world/sl_entity_helpers.h"

namespace {

o_trigger_delay* fB_trigger_delay__666init(o_trigger_delay* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  int tenths = 10;
  fD_lev1entityfixed(self->index, GLcrc32("delay"), tenths);
  self->delay = float(tenths) * 0.1f;
  return self;
}

void fB_trigger_delay_fixup(o_trigger_delay* self) { fE_getTarget(self, self->index, GLcrc32("trig"), self->trig); }

// Every mode is queued, lock and unlock too.
void fD_trigger_delay_doTrigger(o_trigger_delay* self, TXslObject* activator, int) {
  r_delayPending& p = self->pending.push();
  p.activator = activator;
  p.due = fA_getSysTime() + self->delay;
}

// Only what was queued before the step: a list leading back here queues for the next step, not for this one.
void s1_trigger_delay_start(o_trigger_delay* self) {
  const uint32_t handle = SL_handle(self);
  const int queued = self->pending.size();
  for (int k = 0; k < queued && self->pending.size() > 0; ++k) {
    if (fA_getSysTime() < self->pending[0].due) return;
    TXslObject* activator = self->pending[0].activator;
    self->pending.remove(0);
    fC_execTrigger(activator, self->trig);
    if (!SL_resolve(handle)) return;
  }
}

}  // namespace

void SLregisterTriggerDelay() {
  SLclass<o_trigger_delay, o_global_entity>("trigger_delay", 1)
      .init<&fB_trigger_delay__666init>()
      .method<&fB_trigger_delay_fixup>(slot_global_fixup)
      .method<&fD_trigger_delay_doTrigger>(slot_baseentity_doTrigger)
      .state<nullptr, &s1_trigger_delay_start>("start")
      .fields(&o_trigger_delay::pending, &o_trigger_delay::trig)
      .slots(kGlobalEntitySlots)
      .add();
}
