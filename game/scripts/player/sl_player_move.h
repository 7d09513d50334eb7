// The player's movement rules, free of the object runtime: speed factor and start ramp, the run switch, jump
// choice and impulse, the fall step with its landing damage, view turning and clamping, vertical speed from the
// pitch while swimming or flying, the water jump, the eye height while ducking, ladder climbing and step samples.
#pragma once

#include <cstdint>
#include <string_view>

#include "math/xvector.h"

// The movement states that the speed rule treats alike.
enum class TXmoveKind { other, moving, movingDucked, ladder };
TXmoveKind GLplayerMoveKind(std::string_view state);

// The movement vector for this frame: 3.5 per unit of input (7 with turbo), ramped linearly from standstill over
// the first 0.2 s of a movement state unless `rampe` is set; halved ducked; the y component is kept unless on a
// ladder. Updates `rampe` (a set one becomes 2 inside the ramp time and 2 falls back to 0 after it).
CXvec3 GLplayerMoveSpeed(const CXvec3& move, TXmoveKind kind, float timeInState, bool turbo, bool onLadder,
                         int32_t& rampe);

// The run switch: held, or flipped on every frame the key reads as held when switchable. True when it changed.
bool GLplayerRunSwitch(bool switchable, bool runHeld, int32_t& rennen);

// The jump state a jump starts from this state: "z_jump_stand", "z_jump_run", or empty for none.
std::string_view GLplayerJumpStateFor(std::string_view state);
// Whether the jump key may start a jump: not airborne; in water deeper than 1.0 only up to 1.2 and with contact.
bool GLplayerJumpAllowed(bool jumpKey, bool airborne, float depth, bool contact);
// The take-off's vertical speed (negative is up).
float GLplayerJumpSpeed(bool running, bool turbo, bool onLadder);
inline constexpr float kPlayerJumpStart = 91.0f;
inline constexpr float kPlayerJumpEnd = 91.667f;
inline constexpr float kPlayerTakeOffTime = 91.0333f;
inline constexpr float kPlayerExtraGravity = 8.2f;

// One frame of the fall watch (from 6 s of level time on). `v` is the vertical speed (positive falls).
struct TXfallState {
  float fallVorher = 0;  // vertical speed of the previous frame
  int32_t bewegungsstopp = 0;
};
struct TXfallInput {
  float v = 0;
  bool flying = false, airborne = false, onLadder = false;
  float depth = 0;
};
struct TXfallResult {
  int damage = 0;           // to the player's damage path
  bool startSound = false;  // the falling sound may start (v of at least 16)
  bool stopSound = false;
  bool hardLanding = false;  // the hard-landing sample
};
TXfallResult GLplayerFallStep(TXfallState& s, const TXfallInput& in);

// View: turn by the two look actions and clamp (pitch -90..85, yaw back into -360..360 by one turn at most).
struct TXviewInput {
  float turn = 0, look = 0;  // actions 1 and 2
  float dt = 0;
  int sensitivity = 0;  // option "mouse_sensitivity"
  bool inverse = false, zoomed = false;
};
void GLplayerTurnView(float& pitch, float& yaw, const TXviewInput& in);
void GLplayerClampView(float& pitch, float& yaw);

// Swimming or flying with forward input: the vertical speed from the pitch and the forward component.
struct TXpitchClimb {
  float v;
  float forward;
};
TXpitchClimb GLplayerPitchClimb(float pitch, float forward, float v);
// The vertical speed the jump key gives in water of this depth (the last threshold reached wins).
float GLplayerWaterJumpSpeed(float depth);

// The eye height one frame further toward `target`, at the pace of the ducking animation.
float GLplayerEyeStep(float eye, float target, float dt, float sequenceStart, float sequenceEnd);

// A ladder's vertical speed: up for forward, down for back, none down once the floor is reached.
float GLplayerLadderVertical(float forward, bool floorBelow);

// The step sample on ground of material kind 1..7 (others the default), `pick` 0..3.
int32_t GLplayerStepSample(int materialKind, int pick);
