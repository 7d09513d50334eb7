// The player's movement rules.
#include "game/scripts/player/sl_player_move.h"

#include <algorithm>
#include <cmath>

// Turns one frame's input, state name and timing into the speeds, next states and damage of the
// player's movement, working only on its arguments. What has to outlive a frame, such as the start
// ramp, the run switch, the fall watch and the view angles, comes in by reference and is stored by
// the caller. Vertical speeds follow one sign rule: negative goes up, positive goes down, and a
// negative pitch looks up.
TXmoveKind GLplayerMoveKind(std::string_view state) {
  for (std::string_view s : {"z_run", "z_run_back", "z_frun", "z_frun_back", "z_walk", "z_walk_back"})
    if (state == s) return TXmoveKind::moving;
  if (state == "z_ducken_bewegen" || state == "z_ducken_bewegen_back") return TXmoveKind::movingDucked;
  if (state == "z_leiterKlettern") return TXmoveKind::ladder;
  return TXmoveKind::other;
}

CXvec3 GLplayerMoveSpeed(const CXvec3& move, TXmoveKind kind, float timeInState, bool turbo, bool onLadder,
                         int32_t& rampe) {
  float factor = turbo ? 7.0f : 3.5f;
  CXvec3 v = move;
  if (kind != TXmoveKind::other) {
    if (timeInState >= 0.2f) {
      // A `rampe` of 1 survives this point and waits for the next movement state, which then skips
      // its ramp; only the 2 left by a skipped ramp is used up here.
      if (rampe > 1) rampe = 0;
    } else if (rampe != 0) {
      rampe = 2;
    } else {
      factor *= 5 * timeInState;
    }
    if (kind == TXmoveKind::movingDucked) v = {v.x / 2, v.y / 2, v.z / 2};
  }
  return {v.x * factor, onLadder ? v.y * factor : move.y, v.z * factor};
}

bool GLplayerRunSwitch(bool switchable, bool runHeld, int32_t& rennen) {
  const int32_t before = rennen;
  if (!switchable)
    rennen = runHeld ? 1 : 0;
  else if (runHeld)
    rennen = rennen ? 0 : 1;
  return rennen != before;
}

std::string_view GLplayerJumpStateFor(std::string_view state) {
  if (state == "z_wait" || state == "z_walk" || state == "z_walk_back") return "z_jump_stand";
  for (std::string_view s : {"z_run", "z_run_back", "z_frun", "z_frun_back"})
    if (state == s) return "z_jump_run";
  return {};
}

bool GLplayerJumpAllowed(bool jumpKey, bool airborne, float depth, bool contact) {
  if (!jumpKey || airborne) return false;
  if (depth > 1.0f && (depth > 1.2f || !contact)) return false;
  return true;
}

float GLplayerJumpSpeed(bool running, bool turbo, bool onLadder) {
  float v = running ? -9.5f : -7.0f;
  if (turbo) v *= 1.25f;
  if (onLadder) v *= 0.8f;
  return v;
}

// Landing is judged by the speed stored on an earlier frame, not by `v`. With 20 stored, dry
// ground gives d = 4 and 2 * 4 * 4 = 32 damage; with 31 stored, d = 15 gives 450 + 500 = 950.
TXfallResult GLplayerFallStep(TXfallState& s, const TXfallInput& in) {
  TXfallResult r;
  const float v = in.v;
  if (in.flying) {
    s.fallVorher = 0;
    s.bewegungsstopp = 0;
    r.stopSound = true;
    return r;
  }
  if (in.airborne) {
    if (v < 7 && s.fallVorher < 7) {
      s.fallVorher = v;
      s.bewegungsstopp = 0;
      r.stopSound = true;
      return r;
    }
    s.bewegungsstopp = 1;
  }
  if (v < 10 && s.fallVorher < 10) {
    s.bewegungsstopp = 0;
    r.stopSound = true;
    return r;
  }
  if (in.airborne && (v > 13 || s.fallVorher > 13)) {
    s.bewegungsstopp = 1;
    r.startSound = v >= 16;
  }
  if (!in.airborne && !in.onLadder && in.depth < 0.1f && s.fallVorher > 17) {
    const int d = int(s.fallVorher - 16);
    if (d > 0) {
      s.bewegungsstopp = 1;
      r.damage = 2 * d * d + (s.fallVorher > 30 ? 500 : 0);
      r.hardLanding = true;
      r.stopSound = true;
      s.fallVorher = 0;
    }
  }
  s.fallVorher = v;
  return r;
}

void GLplayerTurnView(float& pitch, float& yaw, const TXviewInput& in) {
  // A sensitivity of 4 gives g = 2, so a full turn action moves the view 360 degrees a second, or
  // 108 when zoomed.
  float g = float(in.sensitivity + 1) * 0.4f;
  if (in.zoomed) g *= 0.3f;
  const float look = in.inverse ? -in.look : in.look;
  pitch -= in.dt * g * look * 180;
  yaw += in.turn * g * 180 * in.dt;
  GLplayerClampView(pitch, yaw);
}

void GLplayerClampView(float& pitch, float& yaw) {
  // Written so that a NaN pitch lands inside the range.
  pitch = pitch > -90 ? (pitch < 85 ? pitch : 85) : -90;
  if (yaw > 360)
    yaw -= 360;
  else if (yaw < -360)
    yaw += 360;
}

TXpitchClimb GLplayerPitchClimb(float pitch, float forward, float v) {
  // The steepness adds whole steps of 20 degrees: pitch -45 gives k = 2, so a forward part of 2
  // makes v = -4, then -6 after the factor 1.5.
  const float k = std::fabs(float(int(pitch * 0.05f)));
  if (pitch < 5)
    v = -(forward + k);
  else if (pitch > 5)
    v = forward + k;
  if (std::fabs(pitch) > 10) v *= 1.5f;
  if (std::fabs(pitch) > 60) forward = 0;
  return {v, forward};
}

float GLplayerWaterJumpSpeed(float depth) {
  const struct {
    float depth, v;
  } table[] = {{0.7f, 0}, {0.9f, -0.1f}, {1.2f, -0.25f}, {1.3f, -1}, {1.7f, -2}, {2.0f, -2.5f}, {2.5f, -4}};
  float v = 0;
  for (const auto& t : table)
    if (depth >= t.depth) v = t.v;
  return v;
}

float GLplayerEyeStep(float eye, float target, float dt, float sequenceStart, float sequenceEnd) {
  constexpr float kWay = -0.8f - -1.6f;
  // The added 0.01 keeps an empty range from dividing by zero.
  const float step = std::fabs(kWay * dt / (sequenceEnd - sequenceStart + 0.01f));
  if (!(step > 0)) return eye;  // an empty or reversed sequence leaves the eye where it is
  return eye < target ? std::min(eye + step, target) : std::max(eye - step, target);
}

float GLplayerLadderVertical(float forward, bool floorBelow) {
  if (forward > 0) return -2;
  if (forward < 0 && !floorBelow) return 2;
  return 0;
}

int32_t GLplayerStepSample(int materialKind, int pick) {
  constexpr int32_t first[7] = {0x20000550, 0x20000545, 0x20000554, 0x20000558, 0x2000055C, 0x20000562, 0x20000566};
  // A kind owns four consecutive samples from its base, so the clamp on `pick` keeps it from
  // reaching into the next kind's set.
  const int32_t base = materialKind >= 1 && materialKind <= 7 ? first[materialKind - 1] : 0x20000545;
  return base + std::clamp(pick, 0, 3);
}
