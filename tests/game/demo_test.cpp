// The demo camera's path: points passed in order and looped, the camera facing ahead; and the level id option.
#include <gtest/gtest.h>

#include <cmath>

#include "core/xoptions.h"
#include "game/scripts/sl_demo.h"
#include "support/HostHarness.h"

namespace {

const std::vector<CXvec3> kSquare = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};

TEST(DemoCamPath, PassesThePointsInOrderAndLoops) {
  const struct {
    float distance;  // from point 0, heading for point 1
    CXvec3 position;
    int next;
  } cases[] = {
      {4, {4, 0, 0}, 1},     // between the first two points
      {10, {10, 0, 0}, 2},   // exactly at a point: heading for the one after
      {15, {10, 0, 5}, 2},   // round the corner
      {35, {0, 0, 5}, 0},    // on the last leg, back to the first point
      {44, {4, 0, 0}, 1},    // a lap and a bit
      {400, {10, 0, 0}, 2},  // a step of many laps stops after one lap and a point
  };
  for (const auto& c : cases) {
    TXdemoPose pose{kSquare[0], {0, 0, 0}};
    int next = 1;
    GLdemoPathAdvance(kSquare, pose, next, c.distance);
    EXPECT_NEAR(pose.position.x, c.position.x, 1e-4) << c.distance;
    EXPECT_NEAR(pose.position.z, c.position.z, 1e-4) << c.distance;
    EXPECT_EQ(next, c.next) << c.distance;
  }
}

TEST(DemoCamPath, SmallStepsAddUpToOneLongStep) {
  TXdemoPose a{kSquare[0], {0, 0, 0}}, b = a;
  int nextA = 1, nextB = 1;
  for (int i = 0; i < 100; ++i) GLdemoPathAdvance(kSquare, a, nextA, 0.25f);
  GLdemoPathAdvance(kSquare, b, nextB, 25);
  EXPECT_NEAR(a.position.x, b.position.x, 1e-3);
  EXPECT_NEAR(a.position.z, b.position.z, 1e-3);
  EXPECT_EQ(nextA, nextB);
}

TEST(DemoCamPath, FacesTheWayItFlies) {
  const struct {
    CXvec3 direction;
    float yaw, pitch;
  } cases[] = {
      {{0, 0, 1}, 0, 0},  // straight ahead along +z
      {{1, 0, 0}, -90, 0},   {{-1, 0, 0}, 90, 0},
      {{0, 0, -1}, -180, 0}, {{0, 1, 1}, 0, 45},  // y grows downwards: looking down
  };
  for (const auto& c : cases) {
    const CXvec3 a = GLdemoFacing(c.direction);
    EXPECT_NEAR(a.y, c.yaw, 1e-3) << c.direction.x << "," << c.direction.z;
    EXPECT_NEAR(a.x, c.pitch, 1e-3);
  }
  TXdemoPose pose{kSquare[0], {0, 0, 0}};
  int next = 1;
  GLdemoPathAdvance(kSquare, pose, next, 12);  // on the leg towards (10, 0, 10)
  EXPECT_NEAR(pose.angles.y, 0, 1e-3);
}

TEST(DemoCamPath, EmptyPathLeavesThePoseAndABadIndexStartsOver) {
  TXdemoPose pose{{1, 2, 3}, {4, 5, 6}};
  int next = 7;
  GLdemoPathAdvance({}, pose, next, 10);
  EXPECT_EQ(pose.position, CXvec3(1, 2, 3));
  EXPECT_EQ(pose.angles, CXvec3(4, 5, 6));
  GLdemoPathAdvance(kSquare, pose, next, 0.5f);
  EXPECT_EQ(next, 0);
}

TEST(DemoLevel, OptionChoosesTheLevelElseTheDemoLevel) {
  if (GLoptionsGet("load_level") == kOptionUndefined) GLoptionsDefine("load_level");
  GLoptionsSet("load_level", 0x4000);
  EXPECT_EQ(GLdemoLevelId(), 0x4000);
  GLoptionsSet("load_level", kOptionUndefined);  // an unset option reads as undefined
  EXPECT_EQ(GLdemoLevelId(), kDemoLevelId);
}

// The sample level of content/ spans 768 units east-west and north-south; the root camera's far distance of 50
// showed only the nearest block of it, the floor and walls beyond it unlit black.
TEST(DemoCam, SeesAcrossTheWholeDemoLevel) {
  testsupport::HostHarness h;
  auto* cam = SL_new<o_demo_cam>();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->w21, kDemoCamNear);
  EXPECT_EQ(cam->w22, kDemoCamFar);
  EXPECT_GT(cam->w22, std::hypot(768.0f, 768.0f)) << "the level's diagonal lies within the far distance";
  EXPECT_LT(cam->w21, 8.0f) << "the camera flies 40 units above the floor: the near plane stays well below that";
}

}  // namespace
