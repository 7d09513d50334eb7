// The demo camera and pawn: the camera of a --flythrough or --timedemo run flies the level's navigation points
// (arrow keys take over) or stands at the player start. A pawn is a person-sized box that walks to a scripted
// point or along the navigation points: a content and test fixture that tries the level's devices.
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

// The pawn's model: a box 0.8 x 1.8 x 0.8 standing on its origin (content/models/pawn.txt).
inline constexpr uint32_t kDemoPawnModel = 0x00050003;
// A pawn's walking speed (units per second) and health at the start.
inline constexpr float kDemoPawnSpeed = 4.0f;
inline constexpr float kDemoPawnHealth = 100.0f;

struct o_demo_pawn : o_base {
  uint32_t nameId;  // CRC-32 of its name (a registered name), 0 = none
  CXvec3 goal;      // the scripted point it walks to while hasGoal
  float speed;      // units per second towards the goal
  int32_t hasGoal;
  int32_t nextNav;  // index of the navigation point walked to
  float health;
  int32_t unused;
};
static_assert(sizeof(o_demo_pawn) == 59 * 4 && offsetof(o_demo_pawn, nameId) == 50 * 4 &&
              offsetof(o_demo_pawn, health) == 57 * 4);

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

// Whether the run flies the demo camera (--flythrough, --timedemo) instead of making the player.
bool GLdemoFlythrough();
// Whether the loaded level has a player start.
bool GLdemoHasPlayerStart();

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

// A pawn of that name (may be empty) at the point, holding the key and user bits.
o_demo_pawn* GLdemoPawnCreate(const char* name, const CXvec3& at, uint32_t keys);
// Sends the pawn to the point at `speed` units a second; it stops there.
void GLdemoPawnWalkTo(o_demo_pawn* pawn, const CXvec3& to, float speed);
// The pawn's name ("" without one).
const char* GLdemoPawnName(const o_demo_pawn* pawn);
// The first pawn in creation order, null when none.
o_demo_pawn* GLdemoFirstPawn();

// Registers `demo_cam` and `demo_pawn` (from the host's class registrar).
void SLregisterDemo();
