// The force field's life: rise, build up, stand (repeating its standing sequence), tear down, die.
#include "game/scripts/world/sl_blockkraftfeld.h"

#include "core/xcrc32.h"

namespace {

void enter(TXslObject* self, const char* state) { SL_stateset(self, GLcrc32(state)); }
bool ended(const o_blockkraftfeld* self) { return self->flags & kBaseSequenceEnded; }
// A model without the sequence counts as at its end, so the field does not wait for ever.
void play(o_blockkraftfeld* self, uint32_t sequence) {
  if (!SL_call(self, slot_baseanim_setAnim, sequence)) self->flags |= kBaseSequenceEnded;
}

o_blockkraftfeld* fD_blockkraftfeld__666init(o_blockkraftfeld* self, r_vector& at, TXslObject* besitzer) {
  fE_baseanim__666init(self, kForceFieldModel, at, 0);
  self->scale = {1, 1, 1};
  self->besitzer = besitzer;
  return self;
}

void s1_blockkraftfeld_start(o_blockkraftfeld* self) {
  play(self, kForceFieldRiseSequence);
  enter(self, "feldaufbau");
}

void s1_blockkraftfeld_feldaufbau(o_blockkraftfeld* self) {
  if (!ended(self)) return;
  if (!self->besitzer.get()) return enter(self, "abbau");
  play(self, GLcrc32("feldaufbau"));
  enter(self, "stay");
}

void s_blockkraftfeld_stay(o_blockkraftfeld* self) { self->flags &= ~0x8u; }
void s1_blockkraftfeld_stay(o_blockkraftfeld* self) {
  // The projectile says it has run out by dying; a field outliving it would block the way for good.
  if (!self->besitzer.get()) return enter(self, "abbau");
  if (ended(self)) play(self, kForceFieldStandSequence);
}

void s1_blockkraftfeld_abbau(o_blockkraftfeld* self) {
  play(self, kForceFieldFallSequence);
  enter(self, "death");
}

void s1_blockkraftfeld_death(o_blockkraftfeld* self) {
  if (!ended(self)) return;
  SL_die(self);
  SL_exit();
}

}  // namespace

void SLregisterForceField() {
  SLclass<o_blockkraftfeld, o_baseanim>("blockkraftfeld", 1)
      .init<&fD_blockkraftfeld__666init>()
      .state<nullptr, &s1_blockkraftfeld_start>("start")
      .state<nullptr, &s1_blockkraftfeld_feldaufbau>("feldaufbau")
      .state<&s_blockkraftfeld_stay, &s1_blockkraftfeld_stay>("stay")
      .state<nullptr, &s1_blockkraftfeld_abbau>("abbau")
      .state<nullptr, &s1_blockkraftfeld_death>("death")
      .fields(&o_blockkraftfeld::besitzer)
      .slots(kBaseanimSlots + 4)
      .add();
}
