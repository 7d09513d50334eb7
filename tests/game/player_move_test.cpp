// The player's movement rules as tables: speeds by state with the start ramp, the run switch, jumps (where they
// start, when they are allowed, their impulse), the fall watch with its landing damage, view turn and clamp,
// swimming and flying climb, the water jump, the ducking eye height, ladders and step samples.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "game/scripts/player/sl_player_move.h"

namespace {

// The scale behind the rows is 3.5 per unit of input: a walk's 2 gives 7, a run's 4 gives 14.
// Ducking halves that and turbo doubles it, so ducking backwards with turbo comes to -2 x 3.5 x
// 0.5 x 2 = -7. The state name reaches the speed through GLplayerMoveKind.
TEST(PlayerSpeed, ForwardSpeedsByStateRunDuckAndTurboTable) {
  const struct {
    const char* state;
    float input;  // movement vector z before scaling (2, or 4 running)
    bool turbo;
    float expected;
  } cases[] = {
      {"z_walk", 2, false, 7},
      {"z_run", 4, false, 14},
      {"z_frun", 4, false, 14},
      {"z_ducken_bewegen", 2, false, 3.5f},
      {"z_walk", 2, true, 14},
      {"z_run", 4, true, 28},
      {"z_ducken_bewegen_back", -2, true, -7},
      {"z_wait", 2, false, 7},
      {"z_leiterKlettern", 2, false, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.state) + (c.turbo ? " turbo" : ""));
    // The speed function can write to this marker, so a fresh 0 for each row keeps one row from
    // changing the next. The time of 1.0 passed below lies past the start ramp, which leaves the
    // full speed to compare.
    int32_t rampe = 0;
    const CXvec3 v = GLplayerMoveSpeed({0, 0, c.input}, GLplayerMoveKind(c.state), 1.0f, c.turbo, false, rampe);
    EXPECT_FLOAT_EQ(v.z, c.expected);
  }
}

// Below 0.2 s the speed grows with t / 0.2, so 0.1 s gives half of 7. A rampe of 1 skips the ramp
// and turns into 2; once the ramp time is over a 2 is cleared to 0, and with 0 the next start
// ramps again.
TEST(PlayerSpeed, RampFromStandstillOverAFifthOfASecondUnlessRampeIsSet) {
  const struct {
    const char* what;
    float t;
    int32_t rampe;
    float expected;
    int32_t rampeAfter;
  } cases[] = {
      {"at the start: standstill", 0, 0, 0, 0},
      {"a tenth in: half speed", 0.1f, 0, 3.5f, 0},
      {"at 0.2: full speed", 0.2f, 0, 7, 0},
      {"run switched mid-move: no ramp, marked 2", 0.05f, 1, 7, 2},
      {"after the ramp 2 falls back to 0", 0.3f, 2, 7, 0},
      {"after the ramp a 1 stays", 0.3f, 1, 7, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Goes in by reference and is compared afterwards: the marker is as much a result here as the
    // speed.
    int32_t rampe = c.rampe;
    const CXvec3 v = GLplayerMoveSpeed({0, 0, 2}, TXmoveKind::moving, c.t, false, false, rampe);
    EXPECT_NEAR(v.z, c.expected, 1e-5f);
    EXPECT_EQ(rampe, c.rampeAfter);
  }
}

// In a free move y passes through unscaled while x gets the usual 2 x 3.5 = 7. With the ladder
// kind and the ladder flag set, y is the climbing speed and is scaled too: -2 x 3.5 = -7.
TEST(PlayerSpeed, VerticalComponentIsKeptExceptOnALadder) {
  int32_t rampe = 0;
  EXPECT_FLOAT_EQ(GLplayerMoveSpeed({2, -1, 2}, TXmoveKind::moving, 1, false, false, rampe).y, -1);
  EXPECT_FLOAT_EQ(GLplayerMoveSpeed({2, -1, 2}, TXmoveKind::moving, 1, false, false, rampe).x, 7);
  EXPECT_FLOAT_EQ(GLplayerMoveSpeed({0, -2, 0}, TXmoveKind::ladder, 1, false, true, rampe).y, -7);
}

// The return value tells whether rennen changed in this frame, not whether the player runs: a
// second held frame returns false although rennen is still 1.
TEST(PlayerRunSwitch, HeldOrFlippedEveryFrameItReadsHeld) {
  int32_t rennen = 0;
  EXPECT_TRUE(GLplayerRunSwitch(false, true, rennen));
  EXPECT_EQ(rennen, 1);
  EXPECT_FALSE(GLplayerRunSwitch(false, true, rennen));
  EXPECT_TRUE(GLplayerRunSwitch(false, false, rennen));
  EXPECT_EQ(rennen, 0);
  // Switchable: every held frame flips it, a released frame keeps it.
  const int expected[] = {1, 0, 1};
  // Starts from the 0 that the release above left behind. The last flip leaves 1, which the
  // released frame after the loop must keep.
  for (int e : expected) {
    EXPECT_TRUE(GLplayerRunSwitch(true, true, rennen));
    EXPECT_EQ(rennen, e);
  }
  EXPECT_FALSE(GLplayerRunSwitch(true, false, rennen));
  EXPECT_EQ(rennen, 1);
}

// An empty name means that no jump starts from that state, as when ducking, jumping already or
// climbing.
TEST(PlayerJump, StartStatesTable) {
  const struct {
    const char* from;
    const char* to;
  } cases[] = {
      {"z_wait", "z_jump_stand"},    {"z_walk", "z_jump_stand"},   {"z_walk_back", "z_jump_stand"},
      {"z_run", "z_jump_run"},       {"z_run_back", "z_jump_run"}, {"z_frun", "z_jump_run"},
      {"z_frun_back", "z_jump_run"}, {"z_wait_geduckt", ""},       {"z_ducken_bewegen", ""},
      {"z_jump_stand_jump", ""},     {"z_leiterKlettern", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GLplayerJumpStateFor(c.from), c.to) << c.from;
}

// Depth matters in two steps. Above 1.0 the jump needs ground contact, so 1.1 is decided by that
// flag alone; at 1.3 contact no longer helps. The airborne flag refuses the jump even with key and
// contact.
TEST(PlayerJump, AllowedByKeyAirAndWaterTable) {
  const struct {
    const char* what;
    bool key, airborne;
    float depth;
    bool contact, allowed;
  } cases[] = {
      {"on dry ground", true, false, 0, false, true},
      {"without the key", false, false, 0, true, false},
      {"in the air", true, true, 0, true, false},
      {"water of 1.0 is not deep", true, false, 1.0f, false, true},
      {"deep with ground contact", true, false, 1.1f, true, true},
      {"deep without contact", true, false, 1.1f, false, false},
      {"deeper than 1.2", true, false, 1.3f, true, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GLplayerJumpAllowed(c.key, c.airborne, c.depth, c.contact), c.allowed) << c.what;
}

// Upwards is negative. Turbo multiplies the take-off by 1.25 (7 to 8.75, 9.5 to 11.875) and a
// ladder by 0.8 (7 to 5.6). The factors combine, so the last row is 11.875 x 0.8 = 9.5, the same
// as a plain running jump.
TEST(PlayerJump, TakeOffSpeedsTable) {
  const struct {
    bool running, turbo, ladder;
    float v;
  } cases[] = {
      {false, false, false, -7.0f},  {true, false, false, -9.5f}, {false, true, false, -8.75f},
      {true, true, false, -11.875f}, {false, false, true, -5.6f}, {true, true, true, -9.5f},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(GLplayerJumpSpeed(c.running, c.turbo, c.ladder), c.v) << c.running << c.turbo << c.ladder;
}

// Falls at speed `v` for a few frames, then lands.
TXfallResult land(float v, float depth = 0, bool ladder = false) {
  // The landing step passes a speed of 0, so the damage can come only from what the airborne steps
  // stored in this state. A fresh state per call keeps falls apart.
  TXfallState s;
  GLplayerFallStep(s, {.v = v, .airborne = true});
  GLplayerFallStep(s, {.v = v, .airborne = true});
  return GLplayerFallStep(s, {.v = 0, .onLadder = ladder, .depth = depth});
}

// The dry rows fit d = whole part of (v - 16) and damage 2 x d x d, starting above 17: 20.5 gives
// d = 4 and 32, 25 gives d = 9 and 162. Above 30 a further 500 is added, so 30.5 gives 392 + 500 =
// 892.
TEST(PlayerFall, LandingDamageTable) {
  const struct {
    const char* what;
    float v, depth;
    bool ladder;
    int damage;
  } cases[] = {
      {"17 and below: none", 17.0f, 0, false, 0},
      {"17.9 gives d = 1", 17.9f, 0, false, 2},
      {"20.5 gives 2 x 4 x 4", 20.5f, 0, false, 32},
      {"30 is not above 30", 30.0f, 0, false, 392},
      {"above 30 always kills", 30.5f, 0, false, 2 * 14 * 14 + 500},
      {"into water of 0.1: none", 25.0f, 0.1f, false, 0},
      {"shallower than 0.1 counts as dry", 25.0f, 0.05f, false, 162},
      {"onto a ladder: none", 25.0f, 0, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TXfallResult r = land(c.v, c.depth, c.ladder);
    EXPECT_EQ(r.damage, c.damage);
    // The flag must agree with the damage: a fall softened by water or a ladder is not a hard
    // landing.
    EXPECT_EQ(r.hardLanding, c.damage > 0);
  }
}

TEST(PlayerFall, ControlStopsAndTheSoundStartsOnlyWhenFast) {
  // One state runs through the whole test, so the order of the steps matters: the flying step at
  // the end has to undo what the faster falls set.
  TXfallState s;
  TXfallResult r = GLplayerFallStep(s, {.v = 5, .airborne = true});
  EXPECT_EQ(s.bewegungsstopp, 0);
  EXPECT_TRUE(r.stopSound);
  r = GLplayerFallStep(s, {.v = 14, .airborne = true});
  EXPECT_EQ(s.bewegungsstopp, 1);
  EXPECT_FALSE(r.startSound) << "the falling sound needs 16";
  r = GLplayerFallStep(s, {.v = 16, .airborne = true});
  EXPECT_TRUE(r.startSound);
  // Flying wins over airborne: even at 20, well above the sound's threshold, the remembered fall
  // and the control stop are cleared.
  r = GLplayerFallStep(s, {.v = 20, .flying = true, .airborne = true});
  EXPECT_EQ(s.fallVorher, 0);
  EXPECT_EQ(s.bewegungsstopp, 0);
  EXPECT_TRUE(r.stopSound);
}

// The turn rate is 72 degrees a second at sensitivity 0 and 360 at sensitivity 4, so 0.1 s at 4
// turns 36, or 10.8 when zoomed. Yaw 350 + 72 = 422 comes back to 62. A yaw of 700 + 360 loses a
// single turn and stays at 700, so callers cannot count on a yaw below 360 after one frame.
TEST(PlayerView, TurnAndClampTable) {
  const struct {
    const char* what;
    float pitch, yaw;
    TXviewInput in;
    float pitchAfter, yawAfter;
  } cases[] = {
      {"mouse right at sensitivity 4", 0, 0, {.turn = 1, .dt = 0.1f, .sensitivity = 4}, 0, 36},
      {"look down lowers the pitch", 0, 0, {.look = 1, .dt = 0.1f, .sensitivity = 4}, -36, 0},
      {"inverse flips it", 0, 0, {.look = 1, .dt = 0.1f, .sensitivity = 4, .inverse = true}, 36, 0},
      {"zoomed turns at 0.3", 0, 0, {.turn = 1, .dt = 0.1f, .sensitivity = 4, .zoomed = true}, 0, 10.8f},
      {"pitch never below -90", -80, 0, {.look = 1, .dt = 1, .sensitivity = 0}, -90, 0},
      {"pitch never above 85", 80, 0, {.look = -1, .dt = 1, .sensitivity = 0}, 85, 0},
      {"yaw past a turn comes back by one", 0, 350, {.turn = 1, .dt = 1, .sensitivity = 0}, 0, 62},
      {"by one turn only per frame", 0, 700, {.turn = 1, .dt = 1, .sensitivity = 4}, 0, 700 + 360 - 360},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    float p = c.pitch, y = c.yaw;
    GLplayerTurnView(p, y, c.in);
    EXPECT_NEAR(p, c.pitchAfter, 1e-3f);
    EXPECT_NEAR(y, c.yawAfter, 1e-3f);
  }
  // Comparisons with NaN are false, so a clamp made only of "below" and "above" tests would let it
  // through. The range check below fails on NaN for the same reason and so proves the repair.
  float p = std::numeric_limits<float>::quiet_NaN(), y = 0;
  GLplayerClampView(p, y);
  EXPECT_TRUE(p >= -90 && p <= 85) << "a pitch that is not a number comes back into range";
}

// In size the 40 degree rows fit (7 + 2) x 1.5 = 13.5 and the 70 degree row (7 + 3) x 1.5 = 15.
// The row at exactly 5 brings in a speed of 0.3 to tell a kept speed from one reset to 0.
TEST(PlayerWater, ClimbByPitchTable) {
  const struct {
    const char* what;
    float pitch, forward, v;
    float vAfter, forwardAfter;
  } cases[] = {
      {"level: forward rises", 0, 7, 0, -7, 7},
      {"looking up 40: k 2, x 1.5", 40, 7, 0, 13.5f, 7},
      {"looking down 40", -40, 7, 0, -13.5f, 7},
      {"exactly 5 keeps the speed", 5, 7, 0.3f, 0.3f, 7},
      {"beyond 60 the forward part stops", 70, 7, 0, 15, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TXpitchClimb r = GLplayerPitchClimb(c.pitch, c.forward, c.v);
    EXPECT_FLOAT_EQ(r.v, c.vAfter);
    EXPECT_FLOAT_EQ(r.forward, c.forwardAfter);
  }
}

TEST(PlayerWater, JumpKeyRisesByDepthTable) {
  const struct {
    float depth, v;
  } cases[] = {{0.5f, 0},  {0.7f, 0},  {0.9f, -0.1f}, {1.2f, -0.25f}, {1.25f, -0.25f},
               {1.3f, -1}, {1.7f, -2}, {2.0f, -2.5f}, {2.4f, -2.5f},  {3.0f, -4}};
  // The speed moves in steps, not smoothly: 1.25 still gives -0.25 and 1.3 already -1, while 2.0
  // and 2.4 share -2.5. Negative is upwards, as with the jump.
  for (const auto& c : cases) EXPECT_FLOAT_EQ(GLplayerWaterJumpSpeed(c.depth), c.v) << c.depth;
}

// Arguments are the eye height, its target, the frame time and the sequence's start and end. The
// length is taken as 0.8, not 0.79: dividing by 0.79 would move the eye about 0.1013 and miss the
// tolerance.
TEST(PlayerDuck, EyeFollowsTheAnimationAndStopsAtTheTarget) {
  // A 0.79 s sequence: 0.8 of eye travel in 0.8 s, so one 0.1 s frame moves it 0.1.
  EXPECT_NEAR(GLplayerEyeStep(-1.6f, -0.8f, 0.1f, 0, 0.79f), -1.5f, 1e-5f);
  EXPECT_NEAR(GLplayerEyeStep(-0.8f, -1.6f, 0.1f, 0, 0.79f), -0.9f, 1e-5f);
  // A full step of 0.1 would end at -0.75, past the target, so the result stops at -0.8.
  EXPECT_FLOAT_EQ(GLplayerEyeStep(-0.85f, -0.8f, 0.1f, 0, 0.79f), -0.8f);
  EXPECT_FLOAT_EQ(GLplayerEyeStep(-1.6f, -0.8f, 0.033f, 2, 2), -0.8f) << "a sequence without length takes one frame";
  EXPECT_FLOAT_EQ(GLplayerEyeStep(-1.6f, -0.8f, std::nanf(""), 0, 1), -1.6f) << "a frame time that is not a number";
}

// Negative is upwards here too. The second argument says that the floor is reached, and it blocks
// the way down alone.
TEST(PlayerLadder, ClimbUpDownAndStopAtTheFloor) {
  EXPECT_EQ(GLplayerLadderVertical(1, false), -2);
  EXPECT_EQ(GLplayerLadderVertical(1, true), -2) << "the floor does not keep anyone from climbing up";
  EXPECT_EQ(GLplayerLadderVertical(-1, false), 2);
  EXPECT_EQ(GLplayerLadderVertical(-1, true), 0);
  EXPECT_EQ(GLplayerLadderVertical(0, false), 0);
}

// Kinds 0 and 8 draw from the same run of samples as kind 2, which starts at 0x20000545. A pick of
// 9 is held at the end instead of wrapping: it lands two samples above pick 1 of the same kind.
TEST(PlayerSteps, SampleByMaterialKindTable) {
  const struct {
    int kind, pick;
    int32_t sample;
  } cases[] = {{1, 0, 0x20000550}, {2, 3, 0x20000548}, {3, 1, 0x20000555}, {7, 2, 0x20000568},
               {0, 0, 0x20000545}, {8, 1, 0x20000546}, {3, 9, 0x20000557}};
  for (const auto& c : cases) EXPECT_EQ(GLplayerStepSample(c.kind, c.pick), c.sample) << c.kind << " " << c.pick;
}

}  // namespace
