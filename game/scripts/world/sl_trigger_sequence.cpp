// `trigger_sequence`: a timed run through up to ten target lists.
#include "game/scripts/world/sl_trigger_sequence.h"

#include <string>

namespace {

// Plays target lists against the time spent in the "running" state. Fixup collects the entries, a
// mode 0 trigger stores the activator and enters the state, and each step fires whatever has come
// due. The state is not left when the last entry has fired, so the retrigger time decides when a
// new run may begin.
constexpr int kSequenceEntries = 10;
const uint32_t kRunningCrc = GLcrc32("running");

o_trigger_sequence* fB_trigger_sequence__666init(o_trigger_sequence* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  int tenths = 0;
  fD_lev1entityfixed(self->index, kPropRetrigger, tenths);
  self->retriggerTime = float(tenths) * 0.1f;
  return self;
}

// Entries keep the order of their keys; one whose time is missing or negative is left out, its list not read.
void fB_trigger_sequence_fixup(o_trigger_sequence* self) {
  for (int i = 0; i < kSequenceEntries; ++i) {
    int tenths = 0;
    const std::string n = std::to_string(i);
    if (!fD_lev1entityfixed(self->index, GLcrc32("time" + n), tenths) || tenths < 0) continue;
    r_sequenceEntry& e = self->entries.push();
    e.time = float(tenths) * 0.1f;
    fE_getTarget(self, self->index, GLcrc32("trig" + n), self->entries[self->entries.size() - 1].list);
  }
}

void fD_trigger_sequence_doTrigger(o_trigger_sequence* self, TXslObject* activator, int mode) {
  if (mode != kTrigDef) {
    fD_global_entity_doTrigger(self, activator, mode);
    return;
  }
  // With retriggerTime 3, a trigger at 2 seconds is ignored and one at 3 restarts the run. The
  // default 0 allows a restart at any time, even halfway through.
  if (self->stateCrc != kSlStartCrc && (self->retriggerTime < 0 || self->retriggerTime > self->stateTime)) return;
  self->activator = activator;
  SL_stateset(self, kRunningCrc);
}

void s_trigger_sequence_running(o_trigger_sequence* self) { self->next = 0; }

void s1_trigger_sequence_running(o_trigger_sequence* self) {
  const uint32_t handle = SL_handle(self);
  // Several entries may fire in one step. The loop stops at the first one not yet due, so times 20
  // and 5 both fire at 2 seconds.
  while (self->next < self->entries.size() && self->entries[self->next].time <= self->stateTime) {
    // Advanced before firing, so the entry is already counted as done if its targets act on this
    // sequence.
    const int at = self->next++;
    // The list lies in the vector's storage, not in the object's own words, so the holder is
    // passed explicitly.
    fC_execTrigger(self->activator, self->entries[at].list, self);
    if (!SL_resolve(handle)) return;
  }
}

void s1_trigger_sequence_start(o_trigger_sequence*) {}

}  // namespace

void SLregisterTriggerSequence() {
  SLclass<o_trigger_sequence, o_global_entity>("trigger_sequence", 1)
      .init<&fB_trigger_sequence__666init>()
      .method<&fB_trigger_sequence_fixup>(slot_global_fixup)
      .method<&fD_trigger_sequence_doTrigger>(slot_baseentity_doTrigger)
      .state<nullptr, &s1_trigger_sequence_start>("start")
      .state<&s_trigger_sequence_running, &s1_trigger_sequence_running>("running")
      .fields(&o_trigger_sequence::entries, &o_trigger_sequence::activator)
      .slots(kGlobalEntitySlots + 1)
      .add();
}
