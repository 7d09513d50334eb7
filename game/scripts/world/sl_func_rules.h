// The plain rules of the moving level entities (doors, buttons, platforms, rotations, teleports), apart from their
// objects so each can be checked on its own: easing, the door's answer to a trigger, sound ids from properties,
// the platform's speed change, the rotation's ramp and the teleport's choice of destination.
#pragma once

#include <cstdint>
#include <span>

// ---------------------------------------------------------------- sounds

// A sound property's sample number as a sound id: below 256 the replacement `low` is used; a nonzero result n is
// the id 0x20000000 + n.
int32_t GLfuncSoundId(int value, int low);

// ---------------------------------------------------------------- doors

// The door's easing window and curve: position x to movement fraction.
struct TXdoorCurve {
  float startFraction = 0;
  float endFraction = 1;
  int curve = 0;     // 0 linear, 1 power, 2 power in and out
  float power = 20;  // exponent x 20
};
// The movement fraction of position x (0 at or below the window, 1 at or above it); always within 0..1.
float GLdoorAdjustN(const TXdoorCurve& c, float x);

enum class TXdoorState { kStart, kWaitOpening, kOpening, kOpen, kStayOpen, kClosing, kOther };
// The state names of the door classes, by TXdoorState (kOther: null).
const char* GLdoorStateName(TXdoorState s);
TXdoorState GLdoorStateOf(uint32_t stateCrc);

inline constexpr uint32_t kDoorStartsOpen = 0x1;
inline constexpr uint32_t kDoorNoToggleWhileOpen = 0x2;
inline constexpr uint32_t kDoorClosedMarker = 0x4;

// What a trigger does to a door: the list fired (0 none, 1 `targets`, 2 `targets2`), the state entered (kOther:
// none) and whether the mode goes on to the global entity (lock, unlock).
struct TXdoorAction {
  int fire = 0;
  TXdoorState next = TXdoorState::kOther;
  bool passOn = false;
};
TXdoorAction GLdoorTriggerAction(int mode, TXdoorState state, uint32_t spawnflags, float delay);

// The position change of one frame at `speed` per second. A door whose movement is nothing (length or angle 0) has
// an infinite speed: it covers the whole way in any frame, a frame time of 0 included, without a NaN.
float GLdoorStep(float speed, float dt);

// ---------------------------------------------------------------- platforms

struct TXplatSpeed {
  float current;
  float top;
  float accelTime;
  float decelTime;
};
// The speed after one frame: braking when the way left is within the braking distance or `brake` is asked (not
// below 0.5 without `brake`, so it crawls to its stop; not below 0 with it), else accelerating up to the top.
float GLplatNextSpeed(const TXplatSpeed& s, float destDist, bool brake, float dt);

// ---------------------------------------------------------------- rotations

// The share of the full spin after one frame of ramping up (direction 1) or down (-1); clamped to 0..1.
float GLrotationRamp(float level, float ramp, int direction, float dt);

// ---------------------------------------------------------------- teleports

// The destination chosen by a random value among those alive (`alive[i]` nonzero); -1 when none lives.
int GLteleportPick(std::span<const int> alive, int randomValue);
