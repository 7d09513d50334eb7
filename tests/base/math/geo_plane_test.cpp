// Planes: construction from three points with its dominant axis, and three spanning points back from a plane,
// including planes through the origin, tiny components and a zero normal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "level/xlev1_format.h"
#include "math/xgeo.h"

namespace {

// Collision hands the touched level plane out as a CXgeoPlane: normal and d must lie where the level stores them.
static_assert(offsetof(CXgeoPlane, n) == offsetof(TXlev1Border, normal));
static_assert(offsetof(CXgeoPlane, d) == offsetof(TXlev1Border, d));
static_assert(sizeof(CXgeoPlane::n) == sizeof(TXlev1Border::normal));

TEST(GeoPlane, LevelPlaneRecordReadsAsAPlane) {
  const TXlev1Border border{{0.0f, -1.0f, 0.0f}, 4.5f, 7};
  CXgeoPlane p{};
  std::memcpy(&p, &border, 4 * sizeof(float));
  EXPECT_EQ(p.n, CXvec3(0, -1, 0));
  EXPECT_EQ(p.d, 4.5f);
}

TEST(GeoPlane, InitNNKeepsTheUnnormalisedNormalAndItsDistance) {
  CXgeoPlane p;
  p.initNN(CXvec3(0, 0, 4), CXvec3(2, 0, 4), CXvec3(2, 3, 4));
  // (a - b) × (c - b) = (-2, 0, 0) × (0, 3, 0)
  EXPECT_EQ(p.n, CXvec3(0, 0, -6));
  EXPECT_EQ(p.d, 24.0f);
  EXPECT_EQ(p.axis, 2);
  EXPECT_EQ(p.distance(CXvec3(7, -1, 4)), 0.0f);
  EXPECT_LT(p.distance(CXvec3(0, 0, 5)), 0.0f);
}

TEST(GeoPlane, DominantAxisTiesKeepTheLowerAxis) {
  struct Case {
    CXvec3 n;
    int axis;
  };
  const Case cases[] = {
      {{1, 1, 0}, 0},        {{-2, 2, 0}, 0},        {{0, 1, 1}, 1},  {{0, -1, 1}, 1},
      {{1, 0, -1}, 0},       {{1, 1, 1}, 0},         {{0, 0, 0}, 0},  {{-0.0f, 0, 0}, 0},
      {{0.1f, -3, 2.9f}, 1}, {{0.1f, -3, -3.5f}, 2}, {{-5, 4, 4}, 0}, {{1, 2, -2}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n.x << " " << c.n.y << " " << c.n.z);
    EXPECT_EQ(GLgeoDominantAxis(c.n), c.axis);
  }
  CXgeoPlane p;  // a 45° wall: |n.x| == |n.z|
  p.initNN(CXvec3(0, 0, 0), CXvec3(1, 0, 1), CXvec3(1, 1, 1));
  EXPECT_EQ(std::fabs(p.n.x), std::fabs(p.n.z));
  EXPECT_EQ(p.axis, 0);
}

TEST(GeoPlane, CalcTriOfAPlaneParallelToTwoAxes) {
  const CXgeoPlane p(CXvec3(0, 1, 0), -5, 1);
  CXvec3 a, b, c;
  p.calcTri(a, b, c);
  // Points of x and z: the y intercept moved by 1; swapped so the triangle faces along +y.
  EXPECT_EQ(b, CXvec3(0, 5, 0));
  EXPECT_EQ(a, CXvec3(0, 5, 1));
  EXPECT_EQ(c, CXvec3(1, 5, 0));
}

// Whatever the plane, the points lie on it, span it and rebuild a plane facing the same way.
TEST(GeoPlane, CalcTriPointsSpanThePlaneAndKeepItsFacing) {
  struct Case {
    const char* name;
    CXvec3 n;
    float d;
  };
  const Case cases[] = {
      {"general", {1, 2, 3}, -6},
      {"general flipped", {-1, -2, -3}, 6},
      {"through origin, general", {1, 2, 3}, 0},
      {"through origin, two axes", {1, 1, 0}, 0},
      {"through origin, one axis", {0, 0, -1}, 0},
      {"through origin, negative zero d", {0.3f, -0.4f, 0.5f}, -0.0f},
      {"near the origin", {1, 1, 1}, 1e-12f},
      {"tiny component", {1, 1e-7f, 0}, -4},
      {"tiny component far", {1e-7f, 1, 1e-7f}, -1000},
      {"all components tiny", {1e-9f, 2e-9f, -1e-9f}, 1e-9f},
      {"unnormalised large", {300, -400, 0}, 2500},
      {"wall x", {-1, 0, 0}, 12.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CXgeoPlane p(c.n, c.d, GLgeoDominantAxis(c.n));
    CXvec3 pts[3];
    p.calcTri(pts[0], pts[1], pts[2]);
    const float len = c.n.length();
    for (const CXvec3& q : pts) {
      ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
      const float scale = std::max(1.0f, q.length());
      EXPECT_NEAR(p.distance(q) / len, 0.0f, 1e-5f * scale);
    }
    CXgeoPlane rebuilt;
    rebuilt.initNN(pts[0], pts[1], pts[2]);
    const float rlen = rebuilt.n.length();
    ASSERT_GT(rlen, 0.0f);
    // Same facing and the same direction within a small angle.
    EXPECT_GT((rebuilt.n / rlen) * (c.n / len), 0.999f);
  }
}

TEST(GeoPlane, CalcTriOfAZeroNormalGivesFixedPointsNotNaN) {
  for (const float d : {0.0f, 5.0f, -1e30f}) {
    const CXgeoPlane p(CXvec3(0, 0, 0), d, 0);
    CXvec3 a, b, c;
    p.calcTri(a, b, c);
    EXPECT_EQ(a, CXvec3(1, 0, 0));
    EXPECT_EQ(b, CXvec3(0, 0, 0));
    EXPECT_EQ(c, CXvec3(0, 1, 0));
  }
}

// The mirror path: points of a plane taken through a matrix rebuild the transformed plane.
TEST(GeoPlane, CalcTriThroughAMatrixGivesTheTransformedPlane) {
  const CXgeoPlane p(CXvec3(0, 0, 1), 0, 2);  // through the origin
  CXmat4 m = CXmat4::T(CXvec3(0, 0, 3));
  m.mulR(CXmat4::Rx(3.14159265f / 2));  // the normal turns from +z to -y; the shift along z keeps y = 0
  CXvec3 a, b, c;
  p.calcTri(a, b, c);
  m.mulL(a, a);
  m.mulL(b, b);
  m.mulL(c, c);
  CXgeoPlane q;
  q.initNN(a, b, c);
  q.n.normalize();
  q.d = -(q.n * b);
  EXPECT_NEAR(q.n.x, 0.0f, 1e-6f);
  EXPECT_NEAR(q.n.y, -1.0f, 1e-6f);
  EXPECT_NEAR(q.n.z, 0.0f, 1e-6f);
  EXPECT_NEAR(q.d, 0.0f, 1e-5f);
  EXPECT_EQ(q.axis, 1);
}

}  // namespace
