// Debug drawing of the navigation graph on the recording driver: the states, a square per visible point cut to the
// screen, each edge once (lower index first when it has a way back), edge colours by flags, clipped lines and the
// square colour that flips per call.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "level/xnav.h"
#include "level/xnav_draw.h"
#include "math/xvector.h"
#include "render/xrender.h"
#include "render/xrender_rec.h"

namespace {

// With these limits a clipped end is easy to recognise by its rhw: 1 / kNear is 1 and 1 / kFar is
// 0.01.
constexpr float kNear = 1.0f, kFar = 100.0f;
constexpr TXviewport kViewport{0, 0, 64, 48};

// One corner as the recorder printed it. The tests read rhw as 1 / z, so it tells them the depth
// of a corner: 0.1 means distance 10.
struct Vertex {
  float sx, sy, sz, rhw;
  unsigned color;
};

struct DrawCall {
  int type;
  std::vector<Vertex> v;
};

// Turns the recorder's text log back into numbers. Each "Draw" line holds the primitive type and
// the vertex count, then one bracketed group per vertex. Draw order is kept, which the edge test
// relies on.
std::vector<DrawCall> draws() {
  std::vector<DrawCall> out;
  for (const std::string& call : GLrenderRec().callsNamed("Draw ")) {
    DrawCall d{};
    int n = 0, used = 0;
    // %n stores how many characters were read so far, so used is the offset at which the first
    // vertex group starts.
    std::sscanf(call.c_str(), "Draw %d %d%n", &d.type, &n, &used);
    const char* p = call.c_str() + used;
    for (int i = 0; i < n; ++i) {
      Vertex v{};
      unsigned specular = 0;
      float tu = 0, tv = 0;
      int len = 0;
      // The colours are printed in hex, hence %x. Specular and the texture coordinates are parsed
      // only to get past them; len then moves p to the next group.
      std::sscanf(p, " (%g,%g,%g,%g,%x,%x,%g,%g)%n", &v.sx, &v.sy, &v.sz, &v.rhw, &v.color, &specular, &tu, &tv, &len);
      p += len;
      d.v.push_back(v);
    }
    out.push_back(d);
  }
  return out;
}

std::vector<DrawCall> ofType(const std::vector<DrawCall>& all, int type) {
  std::vector<DrawCall> out;
  for (const auto& d : all)
    if (d.type == type) out.push_back(d);
  return out;
}

// Swaps the global driver table for the recording one around each test and sets up an empty graph
// with a fixed camera. TearDown undoes this, so that later tests in the same program get back the
// table they had.
class NavDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GLrenderFunc;
    GLrenderRecReset();
    GLrenderFunc = GLrenderRecTable();
    GLnavInit({-100, -100, -100}, {100, 100, 100});
    // The eye at the origin looking along +z: the screen centre is (32, 24), a unit at distance z spans 32 / z
    // pixels across and 24 * 64 / 48 / z = 32 / z down.
    GLvectorCameraSetup(camera_, {0, 0, 0}, {0, 0, 0}, kViewport, kNear, kFar);
    // The identity matrix leaves world and camera coordinates the same, so the positions in the
    // tests can be read directly as camera positions.
    view_.init(CXmat4::_I, &camera_);
  }
  void TearDown() override {
    GLnavExit();
    GLrenderFunc = saved_;
    GLrenderRecReset();
  }
  // Clears the log before drawing, not after: the result covers this one call, and the raw calls
  // stay in the recorder for a test to inspect afterwards.
  std::vector<DrawCall> drawOnce() {
    GLrenderRec().calls.clear();
    GLnavDraw(view_);
    return draws();
  }
  // Screen x of a point on the camera's axis plane at distance z.
  static float screenX(float x, float z) { return x / z * 32 + 32; }

  TXrenderFunc saved_{};
  CXmatCamera camera_{};
  CXmatTransform3 view_{};
};

TEST_F(NavDraw, SetsOpaqueUntexturedFlatStatesFirst) {
  GLnavAdd({0, 0, 10}, 1, 0, 0);
  GLrenderRec().calls.clear();
  GLnavDraw(view_);
  const auto& calls = GLrenderRec().calls;
  // Guards the begin() + 4 below, which would run past the end of a shorter log.
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(
      std::vector<std::string>(calls.begin(), calls.begin() + 4),
      (std::vector<std::string>{"StateZWrite 1", "StateTexture 00000000 0", "StateAlphaBlend 2 1", "StateShading 0"}));
}

TEST_F(NavDraw, ASquarePerPointBetweenNearAndFar) {
  // A square reaches half a unit to each side of its point. At distance 10 that is 0.5 * 32 / 10 =
  // 1.6 pixels, giving 30.4 to 33.6 around the centre 32. For x = 9.9 the right side would land at
  // 10.4 / 10 * 32 + 32 = 65.28 and is cut to 64.
  const struct {
    const char* what;
    CXvec3 pos;
    bool drawn;
    float left, right;  // screen x of the square
  } cases[] = {
      {"on the axis", {0, 0, 10}, true, 30.4f, 33.6f},
      {"off the axis", {4, 0, 20}, true, screenX(3.5f, 20), screenX(4.5f, 20)},
      {"at the near distance", {0, 0, kNear}, true, 16, 48},
      {"before the near distance", {0, 0, 0.5f}, false, 0, 0},
      {"behind the eye", {0, 0, -10}, false, 0, 0},
      {"beyond the far distance", {0, 0, 150}, false, 0, 0},
      {"cut at the right edge", {9.9f, 0, 10}, true, screenX(9.4f, 10), 64},
      {"cut at the left edge", {-9.9f, 0, 10}, true, 0, screenX(-9.4f, 10)},
      {"wholly off the screen", {30, 0, 10}, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GLnavClear();
    GLnavAdd(c.pos, 1, 0, 0);
    const auto squares = ofType(drawOnce(), kPrimTriangleFan);
    ASSERT_EQ(squares.size(), c.drawn ? 1u : 0u);
    if (!c.drawn) continue;
    ASSERT_EQ(squares[0].v.size(), 4u);
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const Vertex& v : squares[0].v) {
      left = std::min(left, v.sx), right = std::max(right, v.sx);
      top = std::min(top, v.sy), bottom = std::max(bottom, v.sy);
      EXPECT_FLOAT_EQ(v.rhw, 1.0f / c.pos.z);
      EXPECT_EQ(v.color, squares[0].v[0].color) << "one colour";
    }
    EXPECT_NEAR(left, c.left, 1e-3);
    EXPECT_NEAR(right, c.right, 1e-3);
    // The nearest drawn case, z = 1, gives half = 16 and so 8 to 40; the limits 0 and 48 are not
    // reached by these cases.
    const float half = 0.5f * 32 / c.pos.z;  // the y size makes the square square on the screen
    EXPECT_NEAR(top, std::max(24 - half, 0.0f), 1e-3);
    EXPECT_NEAR(bottom, std::min(24 + half, 48.0f), 1e-3);
  }
}

// The colour state carries over from call to call, so the test compares calls with each other and
// expects no fixed starting colour. The XOR mask inverts two of the four colour bytes, and a
// second flip restores them.
TEST_F(NavDraw, TheSquareColourFlipsWithEachCall) {
  GLnavAdd({0, 0, 10}, 1, 0, 0);
  const unsigned first = ofType(drawOnce(), kPrimTriangleFan).at(0).v.at(0).color;
  const unsigned second = ofType(drawOnce(), kPrimTriangleFan).at(0).v.at(0).color;
  const unsigned third = ofType(drawOnce(), kPrimTriangleFan).at(0).v.at(0).color;
  EXPECT_EQ(first ^ second, 0x00FF00FFu);
  EXPECT_EQ(third, first);
  EXPECT_NE(first, kNavDrawFlaggedEdge);
  EXPECT_NE(first, kNavDrawPlainEdge);
  EXPECT_NE(second, kNavDrawFlaggedEdge);
  EXPECT_NE(second, kNavDrawPlainEdge);
}

// Points spread along x at distance 10; edges set by (from, to, flags).
struct EdgeSpec {
  // A target of -1 stands for an edge slot that leads nowhere.
  int from, to;
  unsigned flags;
};

// Works in two passes because GLnavAdd needs a point's edge count up front: count the outgoing
// edges, add the points, then fill the slots. Three points get x = -3, -1 and 1.
void buildRow(int points, const std::vector<EdgeSpec>& edges) {
  GLnavClear();
  std::vector<int> count(size_t(points), 0);
  for (const auto& e : edges) ++count[size_t(e.from)];
  for (int i = 0; i < points; ++i) GLnavAdd({float(2 * i - points), 0, 10}, unsigned(i), count[size_t(i)], 0);
  std::vector<int> used(size_t(points), 0);
  for (const auto& e : edges) {
    // A point's edges lie side by side from firstEdge on. The used counter picks the next free
    // slot, so edges from one point keep the order of the list.
    TXnavEdge& edge = GLnavEdge[GLnavPoint[e.from].firstEdge + used[size_t(e.from)]++];
    edge.target = e.to;
    edge.flags = e.flags;
  }
}

TEST_F(NavDraw, EachEdgeIsDrawnOnceInItsColour) {
  struct Line {
    int from, to;
    unsigned color;
    bool operator==(const Line&) const = default;
  };
  // In the chain case 1 to 0 is left out because 0 to 1 already covers it, while 2 to 0 is drawn
  // from the higher index since point 0 has no edge back to 2.
  const struct {
    const char* what;
    int points;
    std::vector<EdgeSpec> edges;
    std::vector<Line> lines;  // in drawing order: by source point, then edge
  } cases[] = {
      {"both ways: once, from the lower index", 2, {{0, 1, 0}, {1, 0, 0}}, {{0, 1, kNavDrawPlainEdge}}},
      {"one way up", 2, {{0, 1, 0}}, {{0, 1, kNavDrawPlainEdge}}},
      {"one way down", 2, {{1, 0, 0}}, {{1, 0, kNavDrawPlainEdge}}},
      {"flags give white", 2, {{0, 1, 4}}, {{0, 1, kNavDrawFlaggedEdge}}},
      {"the lower index's flags choose the colour", 2, {{0, 1, 0}, {1, 0, 1}}, {{0, 1, kNavDrawPlainEdge}}},
      {"unconnected edges are not drawn", 3, {{0, -1, 0}, {1, 2, 0}, {2, -1, 1}}, {{1, 2, kNavDrawPlainEdge}}},
      {"a chain with a one-way return",
       3,
       {{0, 1, 0}, {1, 0, 0}, {1, 2, 0}, {2, 0, 2}},
       {{0, 1, kNavDrawPlainEdge}, {1, 2, kNavDrawPlainEdge}, {2, 0, kNavDrawFlaggedEdge}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    buildRow(c.points, c.edges);
    std::vector<Line> got;
    for (const auto& d : ofType(drawOnce(), kPrimLineList)) {
      ASSERT_EQ(d.v.size(), 2u);
      EXPECT_EQ(d.v[0].color, d.v[1].color);
      // An end that matches no point stays -1 and fails the comparison below.
      Line l{-1, -1, d.v[0].color};
      // Finds the point index from the screen x. Neighbours are 2 units apart, which is 6.4 pixels
      // at distance 10, so the small tolerance cannot match two points.
      for (int i = 0; i < c.points; ++i) {
        const float x = screenX(float(2 * i - c.points), 10);
        if (std::abs(d.v[0].sx - x) < 1e-3f) l.from = i;
        if (std::abs(d.v[1].sx - x) < 1e-3f) l.to = i;
      }
      got.push_back(l);
    }
    ASSERT_EQ(got.size(), c.lines.size());
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].from, c.lines[k].from) << k;
      EXPECT_EQ(got[k].to, c.lines[k].to) << k;
      EXPECT_EQ(got[k].color, c.lines[k].color) << std::hex << k;
    }
  }
}

TEST_F(NavDraw, LinesAreClippedToTheView) {
  // The expected rhw values show where each line was cut: from z = 10 to z = -10 it must end at
  // the near plane with rhw 1, and from 50 to 150 at the far plane with 0.01.
  const struct {
    const char* what;
    CXvec3 a, b;
    bool drawn;
    float rhwA, rhwB;  // of the drawn ends
  } cases[] = {
      {"inside", {0, 0, 10}, {1, 0, 20}, true, 0.1f, 0.05f},
      {"through the near plane", {0, 0, 10}, {0, 0, -10}, true, 0.1f, 1.0f / kNear},
      {"beyond the far plane", {0, 0, 50}, {0, 0, 150}, true, 0.02f, 1.0f / kFar},
      {"wholly behind the eye", {0, 0, -10}, {1, 0, -20}, false, 0, 0},
      {"wholly left of the view", {-50, 0, 10}, {-60, 0, 20}, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GLnavClear();
    GLnavAdd(c.a, 1, 1, 0);
    GLnavAdd(c.b, 2, 0, 0);
    // Only the first point was added with an edge slot, so the line runs one way and its first
    // vertex belongs to a.
    GLnavEdge[GLnavPoint[0].firstEdge].target = 1;
    const auto lines = ofType(drawOnce(), kPrimLineList);
    ASSERT_EQ(lines.size(), c.drawn ? 1u : 0u);
    if (!c.drawn) continue;
    for (const Vertex& v : lines[0].v) {
      EXPECT_GE(v.sx, -1e-3f);
      EXPECT_LE(v.sx, 64 + 1e-3f);
    }
    EXPECT_NEAR(lines[0].v[0].rhw, c.rhwA, 1e-5);
    EXPECT_NEAR(lines[0].v[1].rhw, c.rhwB, 1e-5);
  }
}

TEST_F(NavDraw, AnEmptyGraphDrawsOnlyTheStates) {
  EXPECT_TRUE(drawOnce().empty());
  // drawOnce leaves the log in place, so the state calls can still be counted here.
  EXPECT_EQ(GLrenderRec().calls.size(), 4u);
}

}  // namespace
