// The passive level entities other code finds by class and name: `func_leiter` (a ladder, invisible, marked for
// the climbing code), `func_SolidPosition` and `func_dummy` (which blinks every half second).
#pragma once

#include "game/scripts/world/sl_global_entity.h"

struct o_func_leiter : o_global_entity {};
struct o_func_SolidPosition : o_global_entity {};
struct o_func_dummy : o_global_entity {};
static_assert(sizeof(o_func_leiter) == 45 * 4 && sizeof(o_func_SolidPosition) == 45 * 4 &&
              sizeof(o_func_dummy) == 45 * 4);

// Silent refusal (also "not drawn") and the ladder mark.
inline constexpr uint32_t kLeiterFlags = 0x80800000u;

void SLregisterLeiter();
