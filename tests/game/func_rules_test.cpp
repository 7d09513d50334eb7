// The moving entities' plain rules: the door's easing and its answer to each trigger, sound ids, the platform's
// braking and acceleration, the rotation's ramp and the teleport's choice among live destinations.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/world/sl_func_rules.h"

namespace {

// Checks the movers' arithmetic and decisions as plain functions: values go in, a number or an
// action comes out, and no level or object is needed. For doors this covers the eased position,
// the reaction to a trigger in each state, and the advance in one frame. Sound ids, platform
// speed, the rotation ramp and the teleport choice follow. Much of it is about inputs at the
// limits, such as NaN, infinity, an empty window or a negative number, where the result has to
// stay usable.
TEST(DoorEasing, CurvesAndWindowTable) {
  // power is in twentieths of the exponent: 40 means 2, so 0.3 becomes 0.09. The window is applied
  // before the curve: x 0.35 in 0.2 to 0.8 is 0.15 / 0.6 = 0.25. Curve 2 runs ahead of linear
  // before the middle and behind it afterwards.
  const struct {
    int curve;
    float power, start, end, x, expected;
  } cases[] = {
      {0, 20, 0, 1, 0.3f, 0.3f},          // linear
      {1, 20, 0, 1, 0.3f, 0.3f},          // power 1.0 is linear
      {1, 40, 0, 1, 0.3f, 0.09f},         // squared
      {2, 20, 0, 1, 0.3f, 0.3f},          // in and out with exponent 1 is linear
      {2, 40, 0, 1, 0.25f, 0.375f},       // 0.5 - 0.5^2 x 0.5
      {2, 40, 0, 1, 0.75f, 0.625f},       // (0.5^2 + 1) x 0.5
      {2, 40, 0, 1, 0.5f, 0.5f},          // the middle
      {0, 20, 0.2f, 0.8f, 0.5f, 0.5f},    // window: halfway
      {0, 20, 0.2f, 0.8f, 0.35f, 0.25f},  // a quarter into the window
      {0, 20, 0.2f, 0.8f, 0.2f, 0.0f},    // at its start
      {0, 20, 0.2f, 0.8f, 0.1f, 0.0f},    // before it
      {0, 20, 0.2f, 0.8f, 0.8f, 1.0f},    // at its end
      {0, 20, 0.2f, 0.8f, 0.95f, 1.0f},   // beyond it
      {1, 40, 0.2f, 0.8f, 0.5f, 0.25f},   // window and curve together
      {7, 40, 0, 1, 0.3f, 0.3f},          // an unknown curve is linear
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "curve " << c.curve << " power " << c.power << " window " << c.start << "-"
                                    << c.end << " x " << c.x);
    // The rule takes the window first and then curve and power, unlike the rows above.
    EXPECT_NEAR(GLdoorAdjustN({c.start, c.end, c.curve, c.power}, c.x), c.expected, 1e-5f);
  }
}

TEST(DoorEasing, BadExponentsAndWindowsStayWithinTheWay) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float power : {-40.0f, -1e30f, 1e30f, nan})
    for (int curve : {1, 2})
      for (float x : {0.01f, 0.5f, 0.99f}) {
        const float n = GLdoorAdjustN({0, 1, curve, power}, x);
        // Written as two comparisons so that NaN fails as well. An exponent of -2 at x 0.01 would
        // give 10000 if it were not limited.
        EXPECT_TRUE(n >= 0 && n <= 1) << "curve " << curve << " power " << power << " x " << x << ": " << n;
      }
  EXPECT_EQ(GLdoorAdjustN({0.5f, 0.5f, 0, 20}, 0.5f), 0);  // an empty window opens in one step past it
  EXPECT_EQ(GLdoorAdjustN({0.5f, 0.5f, 0, 20}, 0.6f), 1);
  EXPECT_EQ(GLdoorAdjustN({0, 1, 0, 20}, nan), 0);
}

TEST(DoorTrigger, ModesByState) {
  using S = TXdoorState;
  // fire 1 goes with opening, 2 with closing, and 0 fires nothing. A next of kOther means that the
  // state stays as it is. Modes 1 and 4 open, 5 closes, and 0, 2 and 3 toggle.
  const struct {
    int mode;
    S state;
    uint32_t flags;
    float delay;
    int fire;
    S next;
  } cases[] = {
      {1, S::kStart, 0, 0, 1, S::kOpening},      // touch opens at once
      {1, S::kStart, 0, 2, 1, S::kWaitOpening},  // ... or after the delay; targets fire at once
      {1, S::kWaitOpening, 0, 2, 0, S::kOther},  // touches while waiting do nothing
      {4, S::kClosing, 0, 0, 1, S::kOpening},    // open reverses a closing door
      {1, S::kOpen, 0, 0, 0, S::kOther},
      {5, S::kOpen, 0, 0, 2, S::kClosing},
      {5, S::kOpening, 0, 0, 2, S::kClosing},
      {5, S::kStayOpen, 2, 0, 2, S::kClosing},  // close works whatever spawnflags 2 says
      {5, S::kStart, 0, 0, 0, S::kOther},
      {5, S::kWaitOpening, 0, 0, 0, S::kOther},
      {0, S::kOpening, 0, 0, 2, S::kClosing},
      {2, S::kOpening, 2, 0, 0, S::kOther},   // toggles ignored while opening with spawnflags 2
      {3, S::kStayOpen, 2, 0, 0, S::kOther},  // ... and while open
      {0, S::kOpen, 0, 0, 2, S::kClosing},
      {0, S::kClosing, 0, 0, 0, S::kOpening},  // toggle back fires nothing
      {0, S::kStart, 0, 2, 1, S::kWaitOpening},
      {3, S::kWaitOpening, 0, 2, 0, S::kOther},
      {-3, S::kStart, 0, 0, 0, S::kOther},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " state " << GLdoorStateName(c.state) << " flags "
                                    << c.flags);
    const TXdoorAction a = GLdoorTriggerAction(c.mode, c.state, c.flags, c.delay);
    EXPECT_EQ(a.fire, c.fire);
    EXPECT_EQ(a.next, c.next);
    EXPECT_FALSE(a.passOn);
  }
  for (int mode : {6, 7, 37}) EXPECT_TRUE(GLdoorTriggerAction(mode, S::kStart, 0, 0).passOn) << mode;
}

TEST(DoorTrigger, StateNamesRoundTrip) {
  for (TXdoorState s : {TXdoorState::kStart, TXdoorState::kWaitOpening, TXdoorState::kOpening, TXdoorState::kOpen,
                        TXdoorState::kStayOpen, TXdoorState::kClosing})
    EXPECT_EQ(GLdoorStateOf(GLcrc32(GLdoorStateName(s))), s);
}

TEST(DoorStep, InfiniteSpeedReachesTheEndWithoutNaN) {
  const float inf = std::numeric_limits<float>::infinity();
  // Infinity times a frame time of 0 would be NaN, so infinite speed is answered with the full
  // way, 1.
  EXPECT_EQ(GLdoorStep(inf, 0), 1);
  EXPECT_EQ(GLdoorStep(inf, 0.02f), 1);
  EXPECT_FLOAT_EQ(GLdoorStep(0.5f, 0.02f), 0.01f);
  EXPECT_EQ(GLdoorStep(0.5f, 0), 0);
  EXPECT_EQ(GLdoorStep(std::numeric_limits<float>::quiet_NaN(), 0.02f), 0);
}

TEST(FuncSounds, SampleNumbersBecomeIds) {
  // 1027 is 0x403 and is added to 0x20000000. Numbers below 256, negative ones included, use the
  // second argument, and if that is below 256 too the id is 0.
  EXPECT_EQ(GLfuncSoundId(1027, 768), 0x20000403);
  EXPECT_EQ(GLfuncSoundId(100, 768), 0x20000300);  // below 256: the replacement
  EXPECT_EQ(GLfuncSoundId(0, 0), 0);
  EXPECT_EQ(GLfuncSoundId(255, 0), 0);
  EXPECT_EQ(GLfuncSoundId(256, 0), 0x20000100);
  EXPECT_EQ(GLfuncSoundId(-5, 0), 0);
}

TEST(PlatformSpeed, AcceleratesBrakesAndCrawls) {
  // The fields are current speed, top speed, and the seconds to accelerate and to brake. One step
  // of 0.1 changes the speed by 4 x 0.1 / 1 = 0.4. Near a stop 0.6 would fall to 0.2 but is held
  // at 0.5, so that the platform still arrives; braking on request has no such floor and ends at
  // 0.
  const TXplatSpeed cruising{4, 4, 1, 1};
  EXPECT_FLOAT_EQ(GLplatNextSpeed(cruising, 100, false, 0.1f), 4) << "at the top speed far from a stop";
  EXPECT_FLOAT_EQ(GLplatNextSpeed({2, 4, 1, 1}, 100, false, 0.1f), 2.4f) << "accelerating";
  EXPECT_FLOAT_EQ(GLplatNextSpeed({3.9f, 4, 1, 1}, 100, false, 0.1f), 4) << "capped at the top";
  EXPECT_FLOAT_EQ(GLplatNextSpeed({0, 4, 0.1f, 1}, 100, false, 0.02f), 4) << "short accel: top at once";
  EXPECT_FLOAT_EQ(GLplatNextSpeed(cruising, 3, false, 0.1f), 3.6f) << "within the braking distance";
  EXPECT_FLOAT_EQ(GLplatNextSpeed({0.6f, 4, 1, 1}, 0.2f, false, 0.1f), 0.5f) << "crawls to the stop";
  EXPECT_FLOAT_EQ(GLplatNextSpeed({0.6f, 4, 1, 1}, 100, true, 0.1f), 0.2f) << "braking on request";
  EXPECT_FLOAT_EQ(GLplatNextSpeed({0.2f, 4, 1, 1}, 100, true, 0.1f), 0) << "braking ends at 0";
  EXPECT_FLOAT_EQ(GLplatNextSpeed({3, 4, 1, 0.05f}, 0.1f, false, 0.02f), 0.5f) << "short decel without brake";
  EXPECT_FLOAT_EQ(GLplatNextSpeed({3, 4, 1, 0.05f}, 0.1f, true, 0.02f), 0) << "short decel with brake";
  EXPECT_EQ(GLplatNextSpeed({3, std::numeric_limits<float>::infinity(), 0.5f, 0.5f}, 100, false, 0.02f), 0);
}

TEST(RotationRamp, UpAndDownWithinZeroToOne) {
  // The step is rate x direction x time, added and then held within 0 to 1: 0.1 - 0.25 gives 0,
  // and 1 - 2 x 0.25 gives 0.5.
  EXPECT_FLOAT_EQ(GLrotationRamp(0, 1, 1, 0.25f), 0.25f);
  EXPECT_EQ(GLrotationRamp(0, 10000, 1, 0.02f), 1) << "a ramp of 0 reaches full spin in the first frame";
  EXPECT_EQ(GLrotationRamp(0.1f, 1, -1, 0.25f), 0);
  EXPECT_FLOAT_EQ(GLrotationRamp(1, 2, -1, 0.25f), 0.5f);
}

TEST(TeleportPick, ChoosesAmongTheLiving) {
  // 1 marks a living destination and 0 a dead one. 300 successive numbers over three living ones
  // must come out at exactly 100 each.
  const std::vector<int> three{1, 1, 1};
  std::vector<int> hits(3);
  for (int r = 0; r < 300; ++r) ++hits[size_t(GLteleportPick(three, r))];
  EXPECT_EQ(hits, (std::vector<int>{100, 100, 100}));
  const std::vector<int> middleDead{1, 0, 1};
  for (int r = 0; r < 10; ++r) EXPECT_NE(GLteleportPick(middleDead, r), 1);
  EXPECT_EQ(GLteleportPick(std::vector<int>{0, 0}, 5), -1);
  EXPECT_EQ(GLteleportPick(std::vector<int>{}, 5), -1);
  // In C++ the remainder of a negative number is not positive, so -7 tests that the pick still
  // lands on a valid index.
  EXPECT_EQ(GLteleportPick(std::vector<int>{0, 1}, -7), 1);
}

}  // namespace
