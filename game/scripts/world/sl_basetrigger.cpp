// `basetrigger`: the trigger protocol of visible game objects and their names.
#include "game/scripts/world/sl_basetrigger.h"

#include "game/scripts/root/gamelib/gamelib.h"
#include "game/scripts/world/sl_trigger_core.h"

// Adds nothing to the base set-up: nameId is left alone here, so a subclass or the code that
// places the object has to fill it in.
o_basetrigger* fE_basetrigger__666init(o_basetrigger* self, int model, r_vector origin, int value) {
  GLbaseInit(self, model, origin, value);
  return self;
}

// The busy bit is held while canTrigger and doTrigger run. If A triggers B and B triggers A back,
// A's second call returns at the first line, so a ring of targets cannot recurse for ever.
void fD_basetrigger_trigger(o_basetrigger* self, TXslObject* activator, int mode) {
  if (self->flags & kBaseTriggering) return;
  GLtrigLog("trigObj " + GLtrigName(self) + "." + GLtrigModeText(mode) + " by " + GLtrigName(activator) + "\n");
  const uint32_t handle = SL_handle(self);
  self->flags |= kBaseTriggering;
  if (SL_call(self, slot_basetrigger_canTrigger, activator, mode))
    SL_call(self, slot_basetrigger_doTrigger, activator, mode);
  // A doTrigger may destroy its own object: its words are no longer the object's then.
  if (SL_resolve(handle)) self->flags ^= kBaseTriggering;
}

// Defaults for subclasses to replace: each trigger is accepted, and then nothing happens.
int fD_basetrigger_canTrigger(o_basetrigger*, TXslObject*, int) { return 1; }
void fD_basetrigger_doTrigger(o_basetrigger*, TXslObject*, int) {}

// Goes through the trigger slot, so the busy bit and a subclass's own trigger apply to touches as
// well.
void fC_basetrigger_touchedObject(o_basetrigger* self, TXslObject* other) {
  if (self->flags & kBaseTouchTriggers) SL_call(self, slot_basetrigger_trigger, other, int(kTrigTouch));
}

// A nameId of 0 and a CRC without a known text both give "<unkn>".
void fC_basetrigger_getname(o_basetrigger* self, TXslString& out) {
  const char* text = self->nameId ? GLslIdGetFromCRC32(uint32_t(self->nameId)) : nullptr;
  SL_textback(out, text ? text : "<unkn>");
}

void SLregisterBasetrigger() {
  SLclass<o_basetrigger, o_base>("basetrigger", 1)
      .init<&fE_basetrigger__666init>()
      .method<&fC_basetrigger_touchedObject>(slot_base_touchedObject)
      .method<&fC_basetrigger_getname>(slot_base_getname)
      .method<&fD_basetrigger_trigger>(slot_basetrigger_trigger)
      .method<&fD_basetrigger_canTrigger>(slot_basetrigger_canTrigger)
      .method<&fD_basetrigger_doTrigger>(slot_basetrigger_doTrigger)
      .slots(kBasetriggerSlots)
      .add();
}
