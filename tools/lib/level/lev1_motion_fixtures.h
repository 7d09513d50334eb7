// Small levels for the motion tests and benchmarks: a room 0..16 x -8..0 x 0..16 (walls 0.5, floor surface at
// y = -0.5) with a gravity medium, and the obstacles, materials, media and moving entities bodies meet.
#pragma once

#include <string>

#include "tools/lib/level/lev1_builder.h"

namespace tools {

inline constexpr float kLev1MotionFloor = -0.5f;  // y of the floor surface (y grows downwards)

struct Lev1MotionOptions {
  float gravity = 10;           // force of the room's medium along +y; 0 gives a room without medium
  std::string floor = "stone";  // "stone" (friction 1) or "ice" (friction 0)
  float step = 0;               // > 0: a step of this height over x 8..15.5
  bool ramp = false;            // a 45-degree ramp rising along +x over x 8..12 (up to y = -4.5)
  bool wall = false;            // a wall across the room at x 12..13
  bool water = false;           // a water medium (content 1, force (0, -2, 0)) in the media table
};
// The room alone, with the options.
Lev1Builder lev1MotionRoom(const Lev1MotionOptions& options = {});

// The moving entities of lev1MotionEntities, in entity order.
enum class Lev1MotionEntity { kLift = 0, kSlidingDoor = 1, kRotatingDoor = 2 };
// The room with three entities: a lift slab (x 2..5, z 2..5, y -1..-0.5) on the floor under a shaft of free
// space, a sliding door (x 9..9.5, z 0.5..6, y -7.5..-0.5) and a rotating door (x 10..14, z 11..11.4, y -7.5..-0.5).
Lev1Builder lev1MotionEntities(const Lev1MotionOptions& options = {});

}  // namespace tools
