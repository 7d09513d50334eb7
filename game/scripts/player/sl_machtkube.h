// `machtkube`: the power cube, a level device the drone reprograms. Locked (spawnflags bit 0, set by trigger mode
// 7, cleared by modes 0 and 4) it ignores the drone; reprogrammed once it plays its animation, fires its targets
// once and hums on in its done state. Every 10 to 15 s of level time it hums.
#pragma once

#include "game/scripts/world/sl_baseanim.h"
#include "game/scripts/world/sl_trigger_core.h"

struct o_machtkube : o_baseanim {
  int32_t umprogrammiert;
  float ton_zeit;        // level time of the next hum
  int32_t entity;        // its level entity
  int32_t flags_entity;  // "spawnflags"; bit 0 locked
  TXtrigList ziele;
};
static_assert(sizeof(o_machtkube) == 77 * 4 && offsetof(o_machtkube, umprogrammiert) == 72 * 4);

inline constexpr int kPowerCubeModel = int(0xA000FC34u);
inline constexpr uint32_t kPowerCubeOff = 0x5AFAB4C6u, kPowerCubeDone = 0x9B2BC49Eu;
inline constexpr int kPowerCubeHumOff = 0x200005FC, kPowerCubeHumDone = 0x200005FD;
inline constexpr int32_t kPowerCubeLocked = 0x1;

// The drone's reprogramming.
inline constexpr SLslot<void()> slot_machtkube_aktiviereProgrammierung{kBaseanimSlots};
inline constexpr int kMachtkubeSlots = kBaseanimSlots + 1;

// The next hum: 10 to 15 s after `now` (u uniform in [0, 1]).
float GLpowerCubeNextHum(float now, float u);

void SLregisterMachtkube();
