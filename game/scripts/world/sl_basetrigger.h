// `basetrigger`: a visible game object (a `base`) that can be triggered by name from target lists: its name id,
// the trigger protocol (busy bit, canTrigger, doTrigger) and triggering on touch.
#pragma once

#include "game/scripts/root/sl_root.h"
#include "script/xsl_kit.h"

struct o_basetrigger : o_base {
  int32_t nameId;  // CRC-32 of the object's name; 0 = none
};
static_assert(sizeof(o_basetrigger) == 51 * 4 && offsetof(o_basetrigger, nameId) == 50 * 4);

// Busy: the object is inside its own `trigger`; further triggers are dropped.
inline constexpr uint32_t kBaseTriggering = 0x400000;

inline constexpr SLslot<void(TXslObject*, int)> slot_basetrigger_trigger{23};
inline constexpr SLslot<int(TXslObject*, int)> slot_basetrigger_canTrigger{24};
inline constexpr SLslot<void(TXslObject*, int)> slot_basetrigger_doTrigger{25};
inline constexpr int kBasetriggerSlots = 26;
static_assert(slot_basetrigger_trigger.index == 23 && slot_basetrigger_doTrigger.index == 25);

// The init shared with subclasses: the base set-up; returns self.
o_basetrigger* fE_basetrigger__666init(o_basetrigger* self, int model, r_vector origin, int value);
void fD_basetrigger_trigger(o_basetrigger* self, TXslObject* activator, int mode);
int fD_basetrigger_canTrigger(o_basetrigger* self, TXslObject* activator, int mode);
void fD_basetrigger_doTrigger(o_basetrigger* self, TXslObject* activator, int mode);
void fC_basetrigger_touchedObject(o_basetrigger* self, TXslObject* other);
void fC_basetrigger_getname(o_basetrigger* self, TXslString& out);

void SLregisterBasetrigger();
