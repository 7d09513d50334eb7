// `func_beam`: a beam point that, when started, beams the level's player (or its drone) to its place.
#pragma once

#include "game/scripts/world/sl_global_entity.h"

struct o_func_beam : o_global_entity {
  r_vector beamZiel;   // the entity's place
  int32_t beam;        // 0: the player is beamed here; else the drone
  int32_t beamArt;     // with `beam`: 0 by radio call, else at once
  float dauer;         // the drone's time of service; -1: a week
  int32_t beamWinkel;  // the player's yaw after the beam
  int32_t beamWert;    // handed to the player's beam; a mode-5 trigger clears it
};
static_assert(sizeof(o_func_beam) == 53 * 4 && offsetof(o_func_beam, beamZiel) == 45 * 4);

inline constexpr uint32_t kBeamSample = 0x200005E2u;
inline constexpr uint32_t kBeamKindKey = 0x77BCC753u;
inline constexpr uint32_t kBeamValueKey = 0xE1E082C3u;
inline constexpr float kDroneWeek = 604800.0f;

void SLregisterFuncBeam();
