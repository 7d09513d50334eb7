// `drohne_beam`: the beam shown while the drone is beamed in or out; it ends by itself.
#pragma once

#include "game/scripts/root/sl_root.h"

inline constexpr float kDroneBeamSeconds = 2.6667f;

struct o_drohne_beam : o_base {
  float zeit;  // seconds shown so far
};
static_assert(sizeof(o_drohne_beam) == 51 * 4);

void SLregisterDroneBeam();
