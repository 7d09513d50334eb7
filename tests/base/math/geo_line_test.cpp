// Nearest point of an unbounded line to a point, and the distance between them.
#include <gtest/gtest.h>

#include "math/xgeo.h"

namespace {

// The parameter t counts in lengths of dir and is not clamped to 0..1: for "beyond the end", 5 * 2
// / (2 * 2) gives 2.5 and the point (5, 0, 0). A zero direction must give t 0 and p0 itself.
TEST(GeoLine, NearestPointParameterAndDistance) {
  struct Case {
    const char* name;
    CXvec3 p0, dir, q;
    float t;
    CXvec3 nearest;
    float dist;
  };
  const Case cases[] = {
      {"inside the segment", {0, 0, 0}, {2, 0, 0}, {1, 3, 0}, 0.5f, {1, 0, 0}, 3},
      {"beyond the end", {0, 0, 0}, {2, 0, 0}, {5, 0, -4}, 2.5f, {5, 0, 0}, 4},
      {"before the start", {1, 1, 1}, {0, 0, 1}, {1, 4, -2}, -3, {1, 1, -2}, 3},
      {"on the line", {1, 2, 3}, {1, 1, 1}, {3, 4, 5}, 2, {3, 4, 5}, 0},
      {"zero direction", {1, 2, 3}, {0, 0, 0}, {1, 2, 8}, 0, {1, 2, 3}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CXvec3 nearest;
    // No case expects -99, so a t left unwritten fails the check.
    float t = -99;
    const float dist = GLgeoLinePointPoint(c.p0, c.dir, c.q, nearest, &t);
    EXPECT_NEAR(t, c.t, 1e-6f);
    EXPECT_NEAR(nearest.x, c.nearest.x, 1e-5f);
    EXPECT_NEAR(nearest.y, c.nearest.y, 1e-5f);
    EXPECT_NEAR(nearest.z, c.nearest.z, 1e-5f);
    EXPECT_NEAR(dist, c.dist, 1e-5f);
    // Compared exactly, so both functions must return the very same float.
    EXPECT_EQ(GLgeoLinePointDist(c.p0, c.dir, c.q), dist);
    EXPECT_EQ(GLgeoLinePointPoint(c.p0, c.dir, c.q, nearest, nullptr), dist);  // t is optional
  }
}

}  // namespace
