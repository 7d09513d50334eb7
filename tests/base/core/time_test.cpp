// Engine time base in real and fixed-step modes.
#include <gtest/gtest.h>

#include "core/xtime.h"
#include "platform/clock.h"

namespace {

// Checks that GLtimeGet follows the clock while the delta is zero, and with a nonzero delta moves
// only when GLtimeStep is called. Teardown sets the delta back to zero, because it outlives the
// fixture.
class TimeBase : public ::testing::Test {
 protected:
  platform::ManualClock clock{0xFFFFFF00u};  // near the 32-bit wrap
  platform::ScopedBackend<platform::Clock> scoped{platform::clockSeam(), clock};
  void TearDown() override { GLtimeDelta(0); }
};

TEST_F(TimeBase, RealModeFollowsTheClockAcrossTheWrap) {
  GLtimeDelta(0);
  EXPECT_EQ(GLtimeGet(), 0xFFFFFF00u);
  clock.advance(0x200);
  EXPECT_EQ(GLtimeGet(), 0x100u);
}

TEST_F(TimeBase, FixedStepHoldsUntilStepped) {
  GLtimeDelta(66);
  clock.advance(1000);
  EXPECT_EQ(GLtimeGet(), 0xFFFFFF00u);
  GLtimeStep();
  EXPECT_EQ(GLtimeGet(), 0xFFFFFF00u + 66);
  GLtimeStep();
  GLtimeStep();
  EXPECT_EQ(GLtimeGet(), 0xFFFFFF00u + 3 * 66);
  GLtimeDelta(0);
  // Delta 0 drops the 198 ms stepped so far and returns to the clock, 1000 ms on.
  EXPECT_EQ(GLtimeGet(), 0xFFFFFF00u + 1000);
  GLtimeStep();
  EXPECT_EQ(GLtimeGet(), 0xFFFFFF00u + 1000);
}

TEST_F(TimeBase, ANewStepRestartsAtTheRealClock) {
  GLtimeDelta(10);
  GLtimeStep();
  clock.advance(500);
  GLtimeDelta(20);
  EXPECT_EQ(GLtimeGet(), 0xFFFFFF00u + 500);
}

}  // namespace
