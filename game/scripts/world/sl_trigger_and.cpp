// `trigger_and` and `trigger_or`: the two gates over the low four bits of "spawnflags".
#include "game/scripts/world/sl_trigger_and.h"

namespace {

// Two gate classes keep their input state in the low four bits of spawnflags. A trigger enters
// through doTrigger, which either edits one bit or, for mode 0, asks doTrigger2 whether to fire.
// trigger_or inherits everything from trigger_and except that test.
constexpr int32_t kGateBits = 0xF;

o_trigger_and* fB_trigger_and__666init(o_trigger_and* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  return self;
}

void fB_trigger_and_fixup(o_trigger_and* self) { fE_getTarget(self, self->index, GLcrc32("trig"), self->trig); }

void fD_trigger_and_doTrigger(o_trigger_and* self, TXslObject* activator, int mode) {
  if (mode == kTrigDef) {
    // Called through the slot, not directly, so a trigger_or reaches its own test from this shared
    // method.
    SL_call(self, slot_trigger_and_doTrigger2, activator);
  } else if (mode >= kTrigSet0 && mode < kTrigSet0 + 4) {
    // Mode 40 gives 1 << 2, so bit 2 is set; the range checks keep the shift within 0 to 3.
    self->spawnflags |= 1 << (mode - kTrigSet0);
  } else if (mode >= kTrigClear0 && mode < kTrigClear0 + 4) {
    self->spawnflags &= ~(1 << (mode - kTrigClear0));
  } else if (mode >= kTrigFlip0 && mode < kTrigFlip0 + 4) {
    self->spawnflags ^= 1 << (mode - kTrigFlip0);
  } else {
    fD_global_entity_doTrigger(self, activator, mode);
  }
}

void fC_trigger_and_doTrigger2(o_trigger_and* self, TXslObject* activator) {
  // Bits 0111 give 7, not 15, and stay silent; an input that nothing sets must already be on.
  if ((self->spawnflags & kGateBits) == kGateBits) fC_execTrigger(activator, self->trig);
}
void fC_trigger_or_doTrigger2(o_trigger_or* self, TXslObject* activator) {
  if (self->spawnflags & kGateBits) fC_execTrigger(activator, self->trig);
}

}  // namespace

void SLregisterTriggerAnd() {
  SLclass<o_trigger_and, o_global_entity>("trigger_and", 1)
      .init<&fB_trigger_and__666init>()
      .method<&fB_trigger_and_fixup>(slot_global_fixup)
      .method<&fD_trigger_and_doTrigger>(slot_baseentity_doTrigger)
      .method<&fC_trigger_and_doTrigger2>(slot_trigger_and_doTrigger2)
      .fields(&o_trigger_and::trig)
      .slots(kGlobalEntitySlots + 1)
      .add();
  SLclass<o_trigger_or, o_trigger_and>("trigger_or", 1)
      .method<&fC_trigger_or_doTrigger2>(slot_trigger_and_doTrigger2)
      .slots(kGlobalEntitySlots + 1)
      .add();
}
