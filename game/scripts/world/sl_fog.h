// `func_fog`: a sphere of volumetric fog at the entity's origin, one record of the level's fog table while it
// stands; start and stop triggers put it in and take it out.
#pragma once

#include "game/scripts/world/sl_global_entity.h"

struct o_func_fog : o_global_entity {
  int32_t aktualisieren;  // 1: the next frame writes the record again
  r_vector nebelfarbe;    // "r", "g", "b" in percent, as 0..1
  float nebelradius;      // "radius" / 32
  float nebeldichte;      // "dens" / 1000
  int32_t nebelIndex;     // its fog record, -1 none
};
static_assert(sizeof(o_func_fog) == 52 * 4 && offsetof(o_func_fog, nebelIndex) == 51 * 4);

inline constexpr SLslot<void()> slot_func_fog_erstelle_Effect{kGlobalEntitySlots};
inline constexpr SLslot<void()> slot_func_fog_destroy_Effect{kGlobalEntitySlots + 1};

void SLregisterFog();
