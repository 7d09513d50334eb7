// `func_geisel_zaehl`: the level's hostage counter. Rescues (trigger modes 0 and 4) count "anzahl" down, deaths
// (mode 5) count "tot" down, each trigger at once; when a count first falls below 1 the counter fires its targets
// (rescues) or its second targets (deaths) once. Later triggers count on but fire nothing.
#pragma once

#include "game/scripts/world/sl_global_entity.h"

struct o_func_geisel_zaehl : o_global_entity {
  int32_t anzahl;  // rescues still needed
  int32_t tot;     // deaths still tolerated
};
static_assert(sizeof(o_func_geisel_zaehl) == 47 * 4 && offsetof(o_func_geisel_zaehl, anzahl) == 45 * 4);

inline constexpr int kHostageRescued = 4, kHostageDied = 5;

void SLregisterGeiselZaehl();
