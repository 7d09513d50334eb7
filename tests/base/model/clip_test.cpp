// Clipping: small polygons against the view, seeded random convex polygons against the view, a user plane and the
// plane form, polygons too large for the clipper's room, segments and the projection for the driver.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "model/xclip.h"
#include "render/xrendertypes.h"
#include "support/log_capture.h"

namespace {

// The depths in the cases below are chosen around these two values, so changing either means
// revisiting the cases.
constexpr float kNearPlane = 1.0f;
constexpr float kFarPlane = 100.0f;

// Vertices and the polygon that points at them; attributes follow an affine function of the position, so any
// interpolation along or across the polygon can be checked against it.
struct Shape {
  std::vector<TXclipVec> vertices;
  // The polygon points into the vertices vector, so that vector must not grow after construction,
  // and a copied Shape would still point at the original's vertices.
  TXclipPoly poly{};

  static float attribute(const CXvec3& p, int k) {
    // Each k has its own offset and slopes, so mixed-up channels show. At (5, 0, 5), k = 0 gives
    // 0.05 and k = 1 gives 0.1 + 0.1 + 0.015 = 0.215.
    return 0.1f * k + 0.01f * (k + 1) * p.x - 0.02f * p.y + 0.003f * k * p.z;
  }

  explicit Shape(const std::vector<CXvec3>& points) : vertices(points.size()) {
    for (size_t i = 0; i < points.size(); ++i) {
      TXclipVec& v = vertices[i];
      v = TXclipVec{};
      v.p = points[i];
      v.u = attribute(v.p, 0), v.v = attribute(v.p, 1);
      v.u2 = attribute(v.p, 2), v.v2 = attribute(v.p, 3);
      for (int c = 0; c < 4; ++c) v.color[c] = attribute(v.p, 4 + c), v.specular[c] = attribute(v.p, 8 + c);
    }
    poly.n = static_cast<int>(points.size());
    // There is no bound check, so poly.v must have room for the largest shape built here, one
    // vertex more than kClipMaxInputVertices.
    for (size_t i = 0; i < points.size(); ++i) poly.v[i] = &vertices[i];
  }
  // Tells the caller's vertices from those the clipper made: survivors are passed on by pointer,
  // cut points live elsewhere.
  bool owns(const TXclipVec* v) const { return v >= vertices.data() && v < vertices.data() + vertices.size(); }
};

class Clip : public ::testing::Test {
 protected:
  // The clip planes are global state, so each test starts from known values, even after one that
  // has called GLclipSetCamera or switched a user plane on.
  void SetUp() override {
    GLclipNear = kNearPlane;
    GLclipFar = kFarPlane;
    GLclipUserOn = 0;
  }
  void TearDown() override { GLclipUserOn = 0; }
};

// ---------------------------------------------------------------------------------------------------------------
struct SmallCase {
  const char* name;
  std::vector<CXvec3> points;
  int expected;  // -1 null, 0 the same pointer, else the vertex count
};

TEST_F(Clip, SmallPolygonsAgainstTheView) {
  // Cutting off one corner of a triangle removes one vertex and adds two, hence 4. In the corner
  // case the first point is only right and the second only above, so no plane is shared and the
  // polygon vanishes only during clipping. The NaN depth counts as in front of near and is cut
  // away like any other corner.
  const SmallCase cases[] = {
      {"behind near", {{0, 0, 0.5f}, {0.2f, 0, 0.5f}, {0, 0.2f, 0.9f}}, -1},
      {"beyond far", {{0, 0, 101}, {1, 0, 120}, {0, 1, 150}}, -1},
      {"wholly inside", {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}, 0},
      {"one vertex right of x = z", {{0, 0, 5}, {8, 0, 5}, {0, 1, 5}}, 4},
      {"outside the corner, no plane alone rejects", {{3.5f, 0.8f, 2}, {0.8f, 3.5f, 2}, {3.5f, 3.5f, 2}}, -1},
      {"a vertex with z not a number", {{0, 0, std::numeric_limits<float>::quiet_NaN()}, {1, 0, 5}, {0, 1, 5}}, 4},
  };
  for (const SmallCase& c : cases) {
    SCOPED_TRACE(c.name);
    Shape s(c.points);
    TXclipPoly* out = GLclipPoly(&s.poly, kClipLerpUV);
    if (c.expected < 0) {
      EXPECT_EQ(out, nullptr);
    } else if (c.expected == 0) {
      EXPECT_EQ(out, &s.poly);
    } else {
      ASSERT_NE(out, nullptr);
      EXPECT_EQ(out->n, c.expected);
      for (int i = 0; i < out->n; ++i) EXPECT_TRUE(std::isfinite(out->v[i]->p.x) && std::isfinite(out->v[i]->p.z));
    }
  }
}

TEST_F(Clip, NewVerticesLieExactlyOnTheCuttingPlane) {
  Shape s({{0, 0, 5}, {8, 0, 5}, {0, 1, 5}});
  TXclipPoly* out = GLclipPoly(&s.poly, kClipLerpUV);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->n, 4);
  int made = 0;
  for (int i = 0; i < out->n; ++i) {
    const TXclipVec* v = out->v[i];
    if (s.owns(v)) continue;
    ++made;
    // Compared exactly: the coordinate must be set to the plane, not left with interpolation
    // rounding. The edge from x = 0 to x = 8 is cut at 5, where u is 0.05.
    EXPECT_EQ(v->p.x, v->p.z);
    EXPECT_EQ(v->outcode, 0u);
    EXPECT_NEAR(v->u, Shape::attribute(v->p, 0), 1e-5);
  }
  EXPECT_EQ(made, 2);
}

TEST_F(Clip, StoredUserBitsAreIgnoredWhileUserPlanesAreOff) {
  Shape s({{0, 0, 5}, {1, 0, 5}, {0, 1, 5}});
  for (TXclipVec& v : s.vertices) v.outcode = kClipUser0 << 3;
  EXPECT_EQ(GLclipPoly(&s.poly, kClipHaveOutcodes), &s.poly);
  // All three vertices carry this bit, so turning the plane on rejects the polygon. No normal or
  // distance is set for plane 3 here, so the result rests on the stored bits alone.
  GLclipUserOn = kClipUser0 << 3;
  EXPECT_EQ(GLclipPoly(&s.poly, kClipHaveOutcodes), nullptr);
}

TEST_F(Clip, ProjectedFormClipsAtPlusMinusOne) {
  // In view form 0.8 > 0.5 would lie right of x = z; projected it lies inside.
  Shape inside({{0.8f, 0, 0.5f + kNearPlane}, {-0.8f, 0.5f, 2}, {0, -0.9f, 3}});
  EXPECT_EQ(GLclipPoly(&inside.poly, kClipProjectedForm), &inside.poly);
  // The limit is 1 whatever the depth. In view form the vertex at x = 3 would be cut at x = 2, the
  // depth, so a new vertex at exactly 1 shows which form was used.
  Shape cut({{0, 0, 2}, {3, 0, 2}, {0, 0.5f, 2}});
  TXclipPoly* out = GLclipPoly(&cut.poly, kClipProjectedForm);
  ASSERT_NE(out, nullptr);
  for (int i = 0; i < out->n; ++i) {
    EXPECT_LE(out->v[i]->p.x, 1.0f);
    if (!cut.owns(out->v[i])) {
      EXPECT_EQ(out->v[i]->p.x, 1.0f);
    }
  }
}

TEST_F(Clip, OutcodesFollowTheTable) {
  struct {
    CXvec3 p;
    unsigned code;
  } const cases[] = {
      {{0, 0, 5}, 0},
      {{6, 0, 5}, kClipRight},
      {{-6, 0, 5}, kClipLeft},
      {{0, 6, 5}, kClipTop},
      {{0, -6, 5}, kClipBottom},
      {{0, 0, 0.5f}, kClipNear},
      {{0, 0, 200}, kClipFar},
      {{0, 0, std::numeric_limits<float>::quiet_NaN()}, kClipNear},
      {{5, 5, 5}, 0},  // exactly on the planes is inside
      {{0, 0, kFarPlane}, 0},
      {{0, 0, kNearPlane}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(GLclipCalcOutcode(c.p), c.code) << c.p.x << "," << c.p.y << "," << c.p.z;
  GLclipUserOn = kClipUser0 << 2;
  GLclipUserN[2] = CXvec3(1, 0, 0);
  // With this plane x = 1 gives 1 - 1 = 0 and already counts as outside, while x = 0.5 gives -0.5
  // and is inside. A point exactly on a user plane is thus out, unlike one on a view plane.
  GLclipUserD[2] = -1;
  EXPECT_EQ(GLclipCalcOutcode(CXvec3(1, 0, 5)), kClipUser0 << 2);
  EXPECT_EQ(GLclipCalcOutcode(CXvec3(0.5f, 0, 5)), 0u);
}

// ---------------------------------------------------------------------------------------------------------------
// A convex planar polygon: a random ellipse in a random plane, its vertices in angle order.
std::vector<CXvec3> randomConvex(std::mt19937& rng, int n) {
  std::uniform_real_distribution<float> centre(-8, 8), depth(-2, 30), axis(-1, 1), radius(0.5f, 25);
  const CXvec3 c(centre(rng), centre(rng), depth(rng));
  CXvec3 a(axis(rng), axis(rng), axis(rng));
  CXvec3 b(axis(rng), axis(rng), axis(rng));
  a.normalize();
  // Removing the part of b along a makes the axes perpendicular, so the points lie on a true
  // ellipse and the polygon is convex.
  b = (b - a * (a * b)).normalized();
  const float ra = radius(rng), rb = radius(rng);
  std::vector<CXvec3> points;
  for (int i = 0; i < n; ++i) {
    const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    points.push_back(c + a * (ra * std::cos(angle)) + b * (rb * std::sin(angle)));
  }
  return points;
}

bool onAViewPlane(const CXvec3& p) {
  // Exact comparison is intended: it holds only because the clipper sets the cut coordinate to the
  // plane's value.
  return p.x == p.z || p.x == -p.z || p.y == p.z || p.y == -p.z || p.z == kNearPlane || p.z == kFarPlane;
}

void expectAttributesFollowPosition(const TXclipVec& v, bool specular) {
  const float tol = 1e-3f;
  EXPECT_NEAR(v.u, Shape::attribute(v.p, 0), tol);
  EXPECT_NEAR(v.v, Shape::attribute(v.p, 1), tol);
  // Channels 4 to 7 are colour and 8 to 11 specular, matching how Shape fills them.
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(v.color[c], Shape::attribute(v.p, 4 + c), tol);
  if (!specular) return;
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(v.specular[c], Shape::attribute(v.p, 8 + c), tol);
}

TEST_F(Clip, RandomConvexPolygonsKeepOnlyWhatIsInsideEveryPlane) {
  std::mt19937 rng(2301);
  GLclipUserOn = kClipUser0;
  GLclipUserN[0] = CXvec3(0.3f, -0.2f, 0.1f).normalized();
  GLclipUserD[0] = -1.5f;
  std::uniform_int_distribution<int> count(3, kClipMaxInputVertices);
  int clipped = 0;
  for (int round = 0; round < 400; ++round) {
    const std::vector<CXvec3> points = randomConvex(rng, count(rng));
    Shape s(points);
    // Odd rounds interpolate the specular colour and have it checked. Even rounds ask the clipper
    // to keep it, so it need not follow the position.
    const unsigned flags = kClipLerpUV | kClipLerpColor | (round % 2 == 0 ? kClipKeepSpecular : 0);
    TXclipPoly* out = GLclipPoly(&s.poly, flags);
    if (out == nullptr || out == &s.poly) continue;
    ++clipped;
    for (int i = 0; i < out->n; ++i) {
      const TXclipVec& v = *out->v[i];
      // The side planes compare x and y with z, so the rounding error allowed grows with depth.
      const float slack = 1e-5f * (1 + std::fabs(v.p.z));
      EXPECT_LE(std::fabs(v.p.x), v.p.z + slack);
      EXPECT_LE(std::fabs(v.p.y), v.p.z + slack);
      EXPECT_GE(v.p.z, kNearPlane - slack);
      EXPECT_LE(v.p.z, kFarPlane + slack);
      EXPECT_LE(GLclipUserN[0] * v.p + GLclipUserD[0], 1e-4f);
      if (s.owns(&v)) continue;
      // A slanted plane cannot be met exactly by setting one coordinate, so new vertices on the
      // user plane are accepted within a tolerance.
      const bool onUser = std::fabs(GLclipUserN[0] * v.p + GLclipUserD[0]) < 1e-4f;
      EXPECT_TRUE(onAViewPlane(v.p) || onUser) << "round " << round;
      expectAttributesFollowPosition(v, (flags & kClipKeepSpecular) == 0);
    }
  }
  // Rejected and untouched polygons are skipped above, so this makes sure that enough rounds
  // really tested a cut.
  EXPECT_GT(clipped, 50);
}

TEST_F(Clip, RandomConvexPolygonsAgainstOnePlane) {
  std::mt19937 rng(77);
  std::uniform_int_distribution<int> count(3, kClipMaxInputVertices);
  const CXvec3 normal = CXvec3(-0.4f, 0.7f, 0.2f).normalized();
  const float d = 0.5f;
  for (int round = 0; round < 300; ++round) {
    Shape s(randomConvex(rng, count(rng)));
    TXclipPoly* out = GLclipPoly(&s.poly, normal, d, kClipLerpUV | kClipLerpColor);
    if (out == nullptr || out == &s.poly) continue;
    for (int i = 0; i < out->n; ++i) {
      const TXclipVec& v = *out->v[i];
      // The plane form keeps the side where n · p + d is positive, the opposite of the user
      // planes, which keep the negative side.
      EXPECT_GE(normal * v.p + d, -1e-4f);
      if (s.owns(&v)) {
        EXPECT_EQ(v.outcode & kClipPlane, 0u);
        continue;
      }
      EXPECT_NEAR(normal * v.p + d, 0, 1e-4f);
      expectAttributesFollowPosition(v, true);
    }
  }
}

TEST_F(Clip, SixPlaneResultsHeldAtOnceStayIntact) {
  // Growing this vector moves the Shapes, and a moved std::vector keeps its buffer, so the
  // pointers in each poly stay valid.
  std::vector<Shape> shapes;
  for (int i = 0; i < 6; ++i)
    shapes.emplace_back(std::vector<CXvec3>{{-1, 0, 5.f + i}, {1, 0, 5.f + i}, {0, 2, 5.f + i}});
  std::vector<TXclipPoly*> results;
  std::vector<std::vector<CXvec3>> copies;
  for (Shape& s : shapes) {
    // Each triangle loses its vertex at x = -1 and is cut at x = -0.25. The depths differ from one
    // to the next, so a result overwritten by a later call would show up against its copy.
    results.push_back(GLclipPoly(&s.poly, CXvec3(1, 0, 0), 0.25f, 0));
    ASSERT_NE(results.back(), nullptr);
    ASSERT_NE(results.back(), &s.poly);
    copies.emplace_back();
    for (int i = 0; i < results.back()->n; ++i) copies.back().push_back(results.back()->v[i]->p);
  }
  for (size_t k = 0; k < results.size(); ++k) {
    ASSERT_EQ(results[k]->n, static_cast<int>(copies[k].size()));
    for (int i = 0; i < results[k]->n; ++i) EXPECT_EQ(results[k]->v[i]->p, copies[k][i]) << k;
  }
}

TEST_F(Clip, PolygonsBeyondTheRoomAreRefusedNotOverrun) {
  // Too many vertices to start with.
  std::vector<CXvec3> many;
  for (int i = 0; i <= kClipMaxInputVertices; ++i) many.push_back({0.01f * i, 0, 5});
  Shape big(many);
  testsupport::LogCapture log;
  EXPECT_EQ(GLclipPoly(&big.poly, 0), nullptr);
  EXPECT_EQ(GLclipPoly(&big.poly, CXvec3(1, 0, 0), 0, 0), nullptr);
  EXPECT_TRUE(log.contains("91 vertices"));

  // A comb crossing x = z on every edge gains a vertex at each crossing: more than the room of a result.
  std::vector<CXvec3> comb;
  // The x values alternate between 0 and 9 while the limit is z = 5, so all 90 edges cross, the
  // closing one included. The 45 inner vertices plus 90 cut points would make 135.
  for (int i = 0; i < kClipMaxInputVertices; ++i) comb.push_back({i % 2 == 0 ? 0.0f : 9.0f, 0.05f * i - 2, 5});
  Shape teeth(comb);
  log.clear();
  EXPECT_EQ(GLclipPoly(&teeth.poly, kClipLerpUV), nullptr);
  // One line per refused polygon, not one per vertex that found no room.
  EXPECT_EQ(log.lines().size(), 1u);
  log.clear();
  EXPECT_EQ(GLclipPoly(&teeth.poly, CXvec3(-1, 0, 0), 4.5f, kClipLerpUV), nullptr);
  EXPECT_EQ(log.lines().size(), 1u);
}

// ---------------------------------------------------------------------------------------------------------------
TEST_F(Clip, SegmentsAgainstTheView) {
  // In the last case x + y is 11 all along the segment, while the view at z = 5 reaches only 10.
  // The ends lie outside different planes, so no shared outcode rejects it and the cut itself must
  // find nothing left.
  struct {
    const char* name;
    CXvec3 a, b;
    int expected;  // -1 null, 0 the same pointer, 1 cut
  } const cases[] = {
      {"both inside", {0, 0, 5}, {1, 1, 6}, 0},
      {"both right", {6, 0, 5}, {9, 1, 6}, -1},
      {"crossing near", {0, 0, 0.2f}, {0, 0, 10}, 1},
      {"crossing left and top", {-10, 0, 5}, {0, 10, 5}, 1},
      {"passing outside the corner", {8, 3, 5}, {3, 8, 5}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Shape s({c.a, c.b});
    TXclipPoly* out = GLclipLines(&s.poly, 0);
    if (c.expected < 0) {
      EXPECT_EQ(out, nullptr);
      continue;
    }
    if (c.expected == 0) {
      EXPECT_EQ(out, &s.poly);
      continue;
    }
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->n, 2);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(out->v[i]->outcode, 0u);
      if (!s.owns(out->v[i])) {
        EXPECT_TRUE(onAViewPlane(out->v[i]->p));
      }
    }
  }
}

TEST_F(Clip, SegmentCrossingTwoPlanesEndsOnBoth) {
  Shape s({{-10, 0, 5}, {0, 10, 5}});
  TXclipPoly* out = GLclipLines(&s.poly, 0);
  ASSERT_NE(out, nullptr);
  // The segment follows y = x + 10 and touches the view only at the corner (-5, 5). Each end is
  // cut by its own plane: that coordinate is exact, the other is interpolated and so only near.
  EXPECT_EQ(out->v[0]->p.x, -5.0f);
  EXPECT_EQ(out->v[1]->p.y, 5.0f);
  EXPECT_NEAR(out->v[0]->p.y, 5.0f, 1e-5);
  EXPECT_NEAR(out->v[1]->p.x, -5.0f, 1e-5);
}

TEST_F(Clip, ProjectionForTheDriver) {
  CXmatCamera camera{};
  camera[CXmatCamera::kNear] = 1, camera[CXmatCamera::kFar] = 100;
  camera[CXmatCamera::kScaleX] = 320, camera[CXmatCamera::kOffsetX] = 320;
  camera[CXmatCamera::kScaleY] = -240, camera[CXmatCamera::kOffsetY] = 240;
  // With these terms depth is 0 at near, 1 · -1.01 + 1.01, and 0.9999 at far, 0.01 · -1.01 + 1.01.
  camera[CXmatCamera::kDepthScale] = -1.01f, camera[CXmatCamera::kDepthOffset] = 1.01f;
  GLclipSetCamera(&camera);
  EXPECT_EQ(GLclipNear, 1.0f);
  EXPECT_EQ(GLclipCamAdd, CXvec3(320, 240, 1.01f));
  EXPECT_FLOAT_EQ(GLclipCamInvMul.x, 1 / 320.0f);

  TXclipVec v{};
  v.p = CXvec3(1, 2, 4);
  v.u = 0.25f, v.v = 0.75f;
  const float color[4] = {1.0f, 0.0f, 0.5f, 1.0f};  // blue, green, red, alpha
  const float desc[4] = {2.0f, -1.0f, 0.0f, 0.0f};  // clamped
  std::copy_n(color, 4, v.color);
  std::copy_n(desc, 4, v.specular);
  D3DTLVERTEX out{};
  // At z = 4 the reciprocal depth is 0.25, giving sx = 80 + 320 = 400, sy = -120 + 240 = 120 and
  // sz = 0.7575.
  v.toD3D(&out, &camera, 1 | 2 | 4);
  EXPECT_FLOAT_EQ(out.rhw, 0.25f);
  EXPECT_FLOAT_EQ(out.sx, 1 / 4.0f * 320 + 320);
  EXPECT_FLOAT_EQ(out.sy, 2 / 4.0f * -240 + 240);
  EXPECT_FLOAT_EQ(out.sz, 0.25f * -1.01f + 1.01f);
  EXPECT_EQ(out.tu, 0.25f);
  // The floats run from blue to alpha but pack as alpha, red, green, blue: ff, 80, 00, ff. In the
  // specular colour 2 is clamped to ff and -1 to 00.
  EXPECT_EQ(out.color, 0xff8000ffu);
  EXPECT_EQ(out.specular, 0x000000ffu);
  EXPECT_NE(v.outcode & kClipProjected, 0u);

  D3DTLVERTEX bare{};
  TXclipVec w = v;
  // Without the flag bits the texture coordinates and colour are not written, so they keep the
  // zeros bare was initialised with.
  w.toD3D(&bare, &camera, 0);
  EXPECT_EQ(bare.tu, 0.0f);
  EXPECT_EQ(bare.color, 0u);
}

}  // namespace
