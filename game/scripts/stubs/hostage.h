// Stand-in `hostage` (replaced by "Hostages and ambient creatures"): the fields and the one method the drone uses.
#pragma once

#include "game/scripts/player/sl_person.h"
#include "game/scripts/world/sl_trigger_core.h"

struct o_hostage : o_person {
  int32_t health;      // dead at 0 or below
  int32_t folgt;       // set once the hostage was activated and follows
  SLref<> beam;        // set while it beams out
  TXtrigList targets;  // fired when its beaming out starts
};
// Starts the beaming out: sets `beam` and fires the targets.
inline constexpr SLslot<void()> slot_hostage_aktiviereBeamen{kPersonSlots};
inline constexpr int kHostageStartHealth = 100;

void SLregisterHostageStub();
