// `func_falle`: a grenade trap that drops one grenade at its place on each start trigger until its count is used.
#pragma once

#include "game/scripts/world/sl_global_entity.h"

struct o_func_falle : o_global_entity {
  int32_t anzahl;  // grenades left
};
static_assert(sizeof(o_func_falle) == 46 * 4);

void SLregisterTraps();
