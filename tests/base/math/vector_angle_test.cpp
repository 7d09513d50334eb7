// The pseudo-angle of a 2D vector: exact at the octant boundaries, monotonic, close to atan2, defined at (0, 0).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "math/xvector.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct AngleCase {
  CXvec2 v;
  float expected;
};

TEST(Vec2Angle, OctantBoundariesHitMultiplesOfQuarterPi) {
  const AngleCase cases[] = {
      {{1, 0}, 0},
      {{1, 1}, kPi / 4},
      {{0, 1}, kPi / 2},
      {{-1, 1}, 3 * kPi / 4},
      {{-1, 0}, kPi},
      {{-1, -1}, 5 * kPi / 4},
      {{0, -1}, 3 * kPi / 2},
      {{1, -1}, 7 * kPi / 4},
      // Length does not matter, nor does the sign of a zero component.
      {{250, 250}, kPi / 4},
      {{0.001f, 0}, 0},
      {{-0.0f, 3}, kPi / 2},
      {{-0.0f, -3}, 3 * kPi / 2},
      {{-7, -0.0f}, kPi},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.v.x << ", " << c.v.y << ")");
    EXPECT_NEAR(c.v.angle(), c.expected, 2e-6f);
  }
}

TEST(Vec2Angle, ZeroVectorIsZeroNotNaN) {
  EXPECT_EQ(CXvec2(0, 0).angle(), 0.0f);
  EXPECT_EQ(CXvec2(-0.0f, -0.0f).angle(), 0.0f);
  EXPECT_EQ(CXvec2(0.0f, -0.0f).angle(), 0.0f);
}

TEST(Vec2Angle, GrowsMonotonicallyOverAFullTurnAndStaysNearTheTrueAngle) {
  constexpr int kSteps = 4096;
  float previous = -1.0f;
  for (int k = 0; k < kSteps; ++k) {
    const double theta = 2.0 * std::numbers::pi * (k + 0.5) / kSteps;
    const CXvec2 v(static_cast<float>(3.0 * std::cos(theta)), static_cast<float>(3.0 * std::sin(theta)));
    const float a = v.angle();
    SCOPED_TRACE(testing::Message() << "theta " << theta);
    ASSERT_GT(a, previous);
    ASSERT_GE(a, 0.0f);
    ASSERT_LT(a, 2 * kPi);
    // The octant formula deviates from atan2 by at most about 0.072 radians.
    ASSERT_NEAR(a, theta, 0.075);
    previous = a;
  }
}

TEST(Vec2Angle, JustBelowThePositiveXAxisStaysInsideTheTurn) {
  const float a = CXvec2(1, -1e-9f).angle();
  EXPECT_GE(a, 0.0f);
  EXPECT_LT(a, 2 * kPi);
  EXPECT_LT(CXvec2(1, -1e-3f).angle(), 2 * kPi);
  EXPECT_GT(CXvec2(1, -1e-3f).angle(), 7 * kPi / 4);
}

}  // namespace
