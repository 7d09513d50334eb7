// `trigger_random`: while enabled (spawnflags bit 0, open/close switch it) fires "trig" in a frame with the chance
// "prob" percent.
#pragma once

#include "game/scripts/world/sl_global_entity.h"

struct o_trigger_random : o_global_entity {
  int32_t prob;
  TXtrigList trig;
};
static_assert(sizeof(o_trigger_random) == 47 * 4 && offsetof(o_trigger_random, trig) == 46 * 4);

void SLregisterTriggerRandom();
