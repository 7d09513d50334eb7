// `func_rotation`: a brush spinning about its pivot with a speed that ramps up and down, its pivot optionally
// travelling along a list of target positions. It moves only while the level has drawn it this frame.
#pragma once

#include "game/scripts/world/sl_global_entity.h"

struct o_func_rotation : o_global_entity {
  r_vector spin;    // degrees per second about x, y, z at full spin
  float spinLevel;  // share of the full spin, 0..1
  int32_t pathIndex;
  float ramp;  // spin share gained or lost per second
  int32_t soundStart, soundStop, soundRun, soundIdle;
  int32_t unused;
};
static_assert(sizeof(o_func_rotation) == 56 * 4 && offsetof(o_func_rotation, spinLevel) == 48 * 4 &&
              offsetof(o_func_rotation, soundStart) == 51 * 4);

inline constexpr uint32_t kRotationStartsStopped = 0x1;
inline constexpr uint32_t kRotationPathDone = 0x2;
inline constexpr uint32_t kRotationPathOnce = 0x4;

inline constexpr SLslot<void()> slot_func_rotation_timeStep{28};

void SLregisterRotations();
