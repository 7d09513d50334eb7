// `trigger_count`: a counter with three outcomes against its limit.
#include "game/scripts/world/sl_trigger_count.h"

namespace {

// Keeps a signed count that open raises, close lowers and set0 zeroes, then fires one of three
// lists by comparing it with the limit. Init puts in 0 and 1 before reading the level's
// properties, and fixup fills the lists that doTrigger later chooses from.
o_trigger_count* fB_trigger_count__666init(o_trigger_count* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  self->count = 0;
  self->limit = 1;
  fD_lev1entityfixed(self->index, kPropCountStart, self->count);
  fD_lev1entityfixed(self->index, GLcrc32("n"), self->limit);
  return self;
}

void fB_trigger_count_fixup(o_trigger_count* self) {
  fE_getTarget(self, self->index, GLcrc32("trigless"), self->trigLess);
  fE_getTarget(self, self->index, GLcrc32("trigeq"), self->trigEq);
  fE_getTarget(self, self->index, kPropCountGreater, self->trigGreater);
}

void fD_trigger_count_doTrigger(o_trigger_count* self, TXslObject* activator, int mode) {
  // With limit 3 and count 2, open makes 3 and fires trigEq; another open makes 4 and fires
  // trigGreater. Mode 0 compares without moving the count.
  if (mode == kTrigOpen) {
    ++self->count;
  } else if (mode == kTrigClose) {
    --self->count;
  } else if (mode == kTrigSet0) {
    self->count = 0;
  } else if (mode != kTrigDef) {
    fD_global_entity_doTrigger(self, activator, mode);
    // Modes handled by the parent must not reach the comparison, or they would fire a list too.
    return;
  }
  if (self->count < self->limit)
    fC_execTrigger(activator, self->trigLess);
  else if (self->count == self->limit)
    fC_execTrigger(activator, self->trigEq);
  else
    fC_execTrigger(activator, self->trigGreater);
}

}  // namespace

void SLregisterTriggerCount() {
  SLclass<o_trigger_count, o_global_entity>("trigger_count", 1)
      .init<&fB_trigger_count__666init>()
      .method<&fB_trigger_count_fixup>(slot_global_fixup)
      .method<&fD_trigger_count_doTrigger>(slot_baseentity_doTrigger)
      .fields(&o_trigger_count::trigLess, &o_trigger_count::trigEq, &o_trigger_count::trigGreater)
      .slots(kGlobalEntitySlots)
      .add();
}
