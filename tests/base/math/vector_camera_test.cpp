// Camera set-up for a view: projection values from the viewport, depth terms from near and far, the world seen
// from the eye.
#include <gtest/gtest.h>

#include "math/xvector.h"

namespace {

CXvec3 project(const CXmatCamera& c, const CXvec3& world) {
  CXvec3 v;
  c.w2c().mulL(v, world);
  v.y *= c[CXmatCamera::kYSize];
  return {v.x / v.z * c[CXmatCamera::kScaleX] + c[CXmatCamera::kOffsetX],
          v.y / v.z * c[CXmatCamera::kScaleY] + c[CXmatCamera::kOffsetY],
          1 / v.z * c[CXmatCamera::kDepthScale] + c[CXmatCamera::kDepthOffset]};
}

TEST(VectorCamera, ViewportAndDepthTerms) {
  CXmatCamera c;
  GLvectorCameraSetup(c, {0, 0, 0}, {0, 0, 0}, {320, 0, 320, 240}, 2, 1000);
  EXPECT_EQ(c[CXmatCamera::kScaleX], 160.0f);
  EXPECT_EQ(c[CXmatCamera::kOffsetX], 480.0f);
  EXPECT_EQ(c[CXmatCamera::kScaleY], 120.0f);
  EXPECT_EQ(c[CXmatCamera::kOffsetY], 120.0f);
  EXPECT_FLOAT_EQ(c[CXmatCamera::kYSize], 4.0f / 3.0f);
  EXPECT_EQ(c[CXmatCamera::kNear], 2.0f);
  // Depth runs from 0.2 at near to 1 at far.
  EXPECT_NEAR(project(c, {0, 0, 2}).z, 0.2f, 1e-6);
  EXPECT_NEAR(project(c, {0, 0, 1000}).z, 1.0f, 1e-6);
  // The edges of the view pyramid meet the edges of the viewport; pixels are square.
  EXPECT_NEAR(project(c, {10, 0, 10}).x, 640.0f, 1e-3);
  EXPECT_NEAR(project(c, {0, -7.5f, 10}).y, 0.0f, 1e-3);
}

TEST(VectorCamera, EyeAndAnglesPlaceTheWorld) {
  CXmatCamera c;
  // At (0, 0, -10), turned a quarter about y: the world's origin lies straight ahead or to one side.
  GLvectorCameraSetup(c, {0, 0, -10}, {0, 0, 0}, {0, 0, 640, 480}, 1, 100);
  CXvec3 v;
  c.w2c().mulL(v, {0, 0, 0});
  EXPECT_NEAR(v.x, 0, 1e-5);
  EXPECT_NEAR(v.z, 10, 1e-5);
  GLvectorCameraSetup(c, {0, 0, -10}, {0, 1.5707964f, 0}, {0, 0, 640, 480}, 1, 100);
  c.w2c().mulL(v, {0, 0, 0});
  EXPECT_NEAR(std::fabs(v.x), 10, 1e-4);
  EXPECT_NEAR(v.z, 0, 1e-4);
  // The world-to-view floats follow.
  EXPECT_FLOAT_EQ(c[CXmatCamera::kW2V + 4], c[CXmatCamera::kW2C + 4] * c[CXmatCamera::kYSize]);
}

}  // namespace
