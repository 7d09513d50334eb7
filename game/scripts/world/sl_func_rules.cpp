// The plain rules of the moving level entities.
#include "game/scripts/world/sl_func_rules.h"

#include <algorithm>
#include <cmath>

#include "core/xcrc32.h"

// Any value below 256, negatives included, gives way to `low`, and a result of 0 stays 0 instead
// of becoming an id. With `low` 0, 1506 gives 0x200005E2 and 200 gives 0.
int32_t GLfuncSoundId(int value, int low) {
  const int n = value < 256 ? low : value;
  return n == 0 ? 0 : int32_t(0x20000000u + uint32_t(n));
}

float GLdoorAdjustN(const TXdoorCurve& c, float x) {
  // Written negated so that a NaN position also lands on 0. Past both returns, x lies strictly
  // between the fractions, so the divisor below is positive even for a window of no width.
  if (!(x > c.startFraction)) return 0;
  if (x >= c.endFraction) return 1;
  const float t = (x - c.startFraction) / (c.endFraction - c.startFraction);
  const float p = c.power * 0.05f;
  float n = t;
  if (c.curve == 1) {
    n = std::pow(t, p);
  } else if (c.curve == 2) {
    // The two halves mirror each other about 0.5. With power 40, p is 2: t 0.75 gives (0.25 + 1) /
    // 2 = 0.625 and t 0.25 gives 0.375.
    n = t >= 0.5f ? (std::pow(2 * t - 1, p) + 1) * 0.5f : 0.5f - std::pow(1 - 2 * t, p) * 0.5f;
  }
  // A negative or huge exponent from the level's text must not throw the brush off to infinity.
  if (!(n >= 0)) return 0;
  return std::min(n, 1.0f);
}

const char* GLdoorStateName(TXdoorState s) {
  switch (s) {
    case TXdoorState::kStart:
      return "start";
    case TXdoorState::kWaitOpening:
      return "wait_opening";
    case TXdoorState::kOpening:
      return "opening";
    case TXdoorState::kOpen:
      return "open";
    case TXdoorState::kStayOpen:
      return "stay_open";
    case TXdoorState::kClosing:
      // GLdoorStateOf hashes these very strings, so a changed spelling changes which state crc is
      // recognised.
      return "closeing";
    case TXdoorState::kOther:
      break;
  }
  return nullptr;
}

TXdoorState GLdoorStateOf(uint32_t stateCrc) {
  // kOther is left out of the list because its name is null and must not reach the hash.
  for (TXdoorState s : {TXdoorState::kStart, TXdoorState::kWaitOpening, TXdoorState::kOpening, TXdoorState::kOpen,
                        TXdoorState::kStayOpen, TXdoorState::kClosing})
    if (GLcrc32(GLdoorStateName(s)) == stateCrc) return s;
  return TXdoorState::kOther;
}

TXdoorAction GLdoorTriggerAction(int mode, TXdoorState state, uint32_t spawnflags, float delay) {
  using S = TXdoorState;
  const S afterStart = delay > 0 ? S::kWaitOpening : S::kOpening;
  const bool keepOpen = (spawnflags & kDoorNoToggleWhileOpen) != 0;
  if (mode > 5) return {0, S::kOther, true};
  if (mode == 1 || mode == 4) {
    if (state == S::kStart) return {1, afterStart};
    // Reopening from closing skips the delay. Here it fires `targets` again, while the toggle
    // modes below reopen without firing.
    if (state == S::kClosing) return {1, S::kOpening};
    return {};
  }
  if (mode == 5) {
    // An explicit close ignores kDoorNoToggleWhileOpen, which holds for the toggle modes alone.
    if (state == S::kOpen || state == S::kOpening || state == S::kStayOpen) return {2, S::kClosing};
    return {};
  }
  if (mode != 0 && mode != 2 && mode != 3) return {};
  switch (state) {
    case S::kOpening:
    case S::kOpen:
    case S::kStayOpen:
      return keepOpen ? TXdoorAction{} : TXdoorAction{2, S::kClosing};
    case S::kClosing:
      return {0, S::kOpening};
    case S::kStart:
      return {1, afterStart};
    default:
      return {};
  }
}

float GLdoorStep(float speed, float dt) {
  if (std::isinf(speed)) return 1;
  const float step = speed * dt;
  return std::isfinite(step) ? step : 0;
}

float GLplatNextSpeed(const TXplatSpeed& s, float destDist, bool brake, float dt) {
  float v = s.current;
  if (destDist < s.decelTime * s.current || brake) {
    // A braking time of a tenth or less stops at once; crawling 0.1 a second under a brake would never end it.
    v = s.decelTime <= 0.1f ? (brake ? 0.0f : 0.1f) : v - s.top / s.decelTime * dt;
    v = std::max(v, brake ? 0.0f : 0.5f);
  } else if (v < s.top) {
    // The short-time case also keeps an accelTime of 0 out of the division.
    v = s.accelTime <= 0.1f ? s.top : std::min(s.top, v + s.top / s.accelTime * dt);
  }
  return std::isfinite(v) ? v : 0;
}

float GLrotationRamp(float level, float ramp, int direction, float dt) {
  const float v = level + float(direction) * ramp * dt;
  if (!(v > 0)) return 0;
  return std::min(v, 1.0f);
}

int GLteleportPick(std::span<const int> alive, int randomValue) {
  int live = 0;
  for (int a : alive) live += a != 0;
  if (live == 0) return -1;
  // The double remainder brings a negative random value into 0..live-1. With alive {1, 0, 1}, both
  // 5 and -5 give k = 1; the loop counts k down on live entries only and returns index 2.
  int k = (randomValue % live + live) % live;
  for (int i = 0; i < int(alive.size()); ++i)
    if (alive[size_t(i)] != 0 && k-- == 0) return i;
  return -1;
}
