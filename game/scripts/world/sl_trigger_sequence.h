// `trigger_sequence`: up to ten target lists ("trig0".."trig9"), each fired its time ("time0".."time9", tenths of a
// second) after the sequence was started by mode 0, in list order.
#pragma once

#include "game/scripts/world/sl_global_entity.h"

struct r_sequenceEntry {
  float time;  // seconds after the start
  TXtrigList list;
  static constexpr auto sl_fields = std::tuple{&r_sequenceEntry::list};
};

struct o_trigger_sequence : o_global_entity {
  float retriggerTime;  // seconds; negative: never again once started
  SLvec<r_sequenceEntry> entries;
  SLref<> activator;
  int32_t next;  // the entry fired next
};
static_assert(sizeof(o_trigger_sequence) == 49 * 4 && offsetof(o_trigger_sequence, next) == 48 * 4);

inline constexpr uint32_t kPropRetrigger = 0x723B5AB4u;

void SLregisterTriggerSequence();
