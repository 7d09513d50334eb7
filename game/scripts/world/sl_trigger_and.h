// `trigger_and` and `trigger_or`: gates over the four low bits of "spawnflags". The bit modes set, clear and flip
// a bit without firing; mode 0 fires "trig" when all bits (and) or any bit (or) are set.
#pragma once

#include "game/scripts/world/sl_global_entity.h"

struct o_trigger_and : o_global_entity {
  TXtrigList trig;
};
static_assert(sizeof(o_trigger_and) == 46 * 4 && offsetof(o_trigger_and, trig) == 45 * 4);
struct o_trigger_or : o_trigger_and {};

inline constexpr SLslot<void(TXslObject*)> slot_trigger_and_doTrigger2{28};
static_assert(slot_trigger_and_doTrigger2.index == 28);

void SLregisterTriggerAnd();
