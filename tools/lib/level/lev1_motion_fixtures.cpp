// Small levels for the motion tests and benchmarks: a room with a gravity medium and its obstacles and entities.
#include "tools/lib/level/lev1_motion_fixtures.h"

namespace tools {

// Builds a hall of 16 x 8 x 16 with all three materials registered, then adds the media and
// obstacles the options ask for; the entity variant starts from that same builder and puts a lift
// and two doors into it. Since y grows downwards, obstacles reach from a smaller y down to the
// floor surface at -0.5.
Lev1Builder lev1MotionRoom(const Lev1MotionOptions& o) {
  Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001, .friction = 1.0f});
  b.addMaterial({.name = "ice", .texture = 0x00010007, .friction = 0.0f});
  b.addMaterial({.name = "metal", .texture = 0x00010002, .friction = 1.0f});
  std::string medium;
  if (o.gravity != 0) {
    b.addMedium({.name = "air", .content = 0, .force = {0, o.gravity, 0}});
    medium = "air";
  }
  // Goes into the media table only: the hall below never names it.
  if (o.water) b.addMedium({.name = "water", .content = 1, .force = {0, -2, 0}});
  b.addRoom({.name = "hall",
             .planes = lev1BoxPlanes({0, -8, 0}, {16, 0, 16}),
             .wall = 0.5f,
             .material = o.floor,
             .medium = medium});
  // The top is the floor's y minus the height: a step of 1 fills y -1.5 to -0.5.
  if (o.step > 0)
    b.addSolid({.room = "hall",
                .planes = lev1BoxPlanes({8, kLev1MotionFloor - o.step, 0.5f}, {15.5f, kLev1MotionFloor, 15.5f}),
                .material = "stone"});
  // Four units along x and four units high give the 45 degrees.
  if (o.ramp)
    b.addSolid({.room = "hall",
                .planes = lev1WedgePlanes({8, kLev1MotionFloor - 4, 0.5f}, {12, kLev1MotionFloor, 15.5f}, 0, false),
                .material = "stone"});
  // Spans the hall between the inner faces of its walls, leaving no way round.
  if (o.wall)
    b.addSolid({.room = "hall", .planes = lev1BoxPlanes({12, -7.5f, 0.5f}, {13, -0.5f, 15.5f}), .material = "stone"});
  return b;
}

Lev1Builder lev1MotionEntities(const Lev1MotionOptions& options) {
  Lev1Builder b = lev1MotionRoom(options);
  // The order of the three addEntity calls must match the values of Lev1MotionEntity.
  b.addEntity({.className = "func_plat",
               .props = {{"targetname", "lift"}},
               .geometry = lev1BoxPlanes({2, -1, 2}, {5, kLev1MotionFloor, 5}),
               .material = "metal"});
  b.addEntity({.className = "func_door",
               .props = {{"targetname", "slide"}},
               .geometry = lev1BoxPlanes({9, -7.5f, 0.5f}, {9.5f, kLev1MotionFloor, 6}),
               .material = "metal"});
  b.addEntity({.className = "func_door_rotation",
               .props = {{"targetname", "turn"}},
               .geometry = lev1BoxPlanes({10, -7.5f, 11}, {14, kLev1MotionFloor, 11.4f}),
               .material = "metal"});
  return b;
}

}  // namespace tools
