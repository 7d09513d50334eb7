// `trigger_count`: a counter moved by open/close and reset by set0; after each trigger it fires "trigless",
// "trigeq" or the greater list by the count against its limit "n".
#pragma once

#include "game/scripts/world/sl_global_entity.h"

struct o_trigger_count : o_global_entity {
  int32_t count;
  int32_t limit;
  TXtrigList trigLess;
  TXtrigList trigEq;
  TXtrigList trigGreater;
};
static_assert(sizeof(o_trigger_count) == 50 * 4 && offsetof(o_trigger_count, trigGreater) == 49 * 4);

inline constexpr uint32_t kPropCountStart = 0x40880089u;
inline constexpr uint32_t kPropCountGreater = 0x49B22C4Du;

void SLregisterTriggerCount();
