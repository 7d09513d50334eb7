// The demo camera: it flies the level's navigation points (arrow keys take over) or stands at the player start.
#pragma once

#include <cstdint>
#include <vector>

#include "game/scripts/root/sl_root.h"
#include "math/xvector.h"

// The level shown when the option "load_level" is not set: the sample level of content/ (episode 1, level 0).
inline constexpr int kDemoLevelId = 0x10;
// Class key of the player start entity.
inline constexpr uint32_t kDemoPlayerStartKey = 0xEE159D73u;
// Flight speed along the path and with the arrow keys (units per second), turn rate (degrees per second).
inline constexpr float kDemoCamSpeed = 4.0f;
inline constexpr float kDemoCamTurnRate = 90.0f;
// Near and far distances of the demo camera: the demo level spans several hundred units, so the root camera's
// far distance of 50 would leave all but the nearest walls and floor undrawn.
inline constexpr float kDemoCamNear = 1.0f;
inline constexpr float kDemoCamFar = 2000.0f;
// Flag of a `base` that the motion pass animates without moving it.
inline constexpr uint32_t kDemoNoMoves = 0x40;

struct o_demo_cam : o_camera {
  int32_t next;    // index of the navigation point flown to
  int32_t manual;  // non-zero once an arrow key was pressed
};
static_assert(sizeof(o_demo_cam) == 25 * 4);

// A camera place: position and angles in degrees (about x, y, z).
struct TXdemoPose {
  CXvec3 position;
  CXvec3 angles;
};

// The level id the demo loads: the option "load_level" when set, else the demo level.
int GLdemoLevelId();
// Moves `pose` along the closed path by `distance`, heading for point `next` (updated when points are passed),
// and faces it along the way. Nothing happens with an empty path.
void GLdemoPathAdvance(const std::vector<CXvec3>& path, TXdemoPose& pose, int& next, float distance);
// Angles (degrees) that make a camera look along `direction`.
CXvec3 GLdemoFacing(const CXvec3& direction);
// The navigation points of the loaded level, in file order (empty without a level).
std::vector<CXvec3> GLdemoNavPath();

// Plays the first sequence of an animated model in place (words 18 to 20 of the object).
void GLdemoPlayFirstSequence(o_base* b);

// Registers `demo_cam` (from the host's class registrar).
void SLregisterDemo();
