// `trigger_delay`: every trigger, whatever its mode, fires "trig" with its activator "delay" tenths of a second
// later, in arrival order; what comes due during a step waits for the next.
#pragma once

#include "game/scripts/world/sl_global_entity.h"

struct r_delayPending {
  SLref<> activator;
  float due;  // level time
  static constexpr auto sl_fields = std::tuple{&r_delayPending::activator};
};

struct o_trigger_delay : o_global_entity {
  float delay;  // seconds
  SLvec<r_delayPending> pending;
  TXtrigList trig;
};
static_assert(sizeof(o_trigger_delay) == 48 * 4 && offsetof(o_trigger_delay, trig) == 47 * 4);

void SLregisterTriggerDelay();
