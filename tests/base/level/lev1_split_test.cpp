// Polygon splitter on a breakable pane: fragments that tile the hit face, fans for small counts, hits moved onto the
// border, rays that miss, the count cap, and removing the pane from the level.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cd_level_support.h"
#include "core/xrandom.h"
#include "level/xlev1_cd.h"
#include "level/xlev1_split.h"
#include "model/xspr3_create.h"
#include "support/crash_hook.h"
#include "tools/lib/level/lev1_fixtures.h"

namespace {

using cdtest::Level;

// One fragment as the splitter delivers it. Corners are in level space; the mesh keeps its
// vertices relative to the fragment's centre.
struct Piece {
  CXvec3 corner[3];
  CXvec2 tex[3];
  TXobj3Create mesh;
};

std::vector<Piece> split(const CXlev1View& level, int solid, const CXvec3& pos, const CXvec3& dir, int count,
                         bool remove = false) {
  std::vector<Piece> out;
  // A fixed seed before every call makes the random cuts repeatable, whatever order the tests run
  // in.
  GLrandomSeed(11);
  const int n =
      GLlev1GenPolySplitter(level, solid, pos, dir, remove, 1.0f, count, [&](const CXvec3& centre, TXobj3Create& mesh) {
        Piece p;
        const TXobj3CreateTriangle& t = mesh.triangles.at(0);
        for (int k = 0; k < 3; ++k) {
          // Adding the centre turns the mesh's local vertices into level positions. Corners keep
          // the triangle's own vertex order, which the fan tests need to find the hit point at
          // corner 0.
          p.corner[k] = centre + mesh.vertices.at(size_t(t.vertex[k]));
          p.tex[k] = mesh.coords.at(size_t(t.tex[k]));
        }
        p.mesh = mesh;
        out.push_back(p);
      });
  EXPECT_EQ(n, int(out.size()));
  return out;
}

// The pane's solid: the one whose planes carry the pane material.
int paneSolid(const CXlev1View& level) {
  // Looks only at each solid's first plane. A negative material is skipped before it is used as an
  // index, so a pane that has been removed is no longer found and callers must fetch its number
  // beforehand.
  for (uint32_t s = 0; s < level.solids().size(); ++s) {
    const int32_t m = level.planes()[level.solids()[s].firstPlane].material;
    if (m >= 0 && (level.materials()[m].flags & kLev1MatBreakable)) return int(s);
  }
  return -1;
}

float area(const Piece& p) { return 0.5f * (p.corner[1] - p.corner[0]).cross(p.corner[2] - p.corner[0]).length(); }

// The drawn polygon on the pane's -z face.
const TXlev1Polygon* frontPolygon(const CXlev1View& level, int solid) {
  // The pane is a box, so its six faces are consecutive planes. Of those, the one facing -z is the
  // face a ray along +z meets first.
  const int plane = level.solids()[solid].firstPlane;
  for (const TXlev1Polygon& p : level.polygons())
    if (p.plane >= plane && p.plane < plane + 6 && level.planes()[p.plane].normal[2] < -0.99f) return &p;
  return nullptr;
}

const CXvec3 kFront{8, -4, 0}, kAlongZ{0, 0, 1};

TEST(Lev1Split, FragmentsTileTheHitFace) {
  Level lv(tools::lev1Pane());
  const CXlev1View& level = lv.view();
  const int solid = paneSolid(level);
  ASSERT_GE(solid, 0);
  const TXlev1Polygon* face = frontPolygon(level, solid);
  ASSERT_NE(face, nullptr);
  const auto tv = level.polygonTexVertices(*face);
  const auto vert = [&](int i) {
    const TXlev1Vertex& v = level.vertices()[tv[i].vertex];
    return CXvec3{v.x, v.y, v.z};
  };
  // The diagonal of the face, from its first to its third vertex; texture coordinates are checked
  // against the position along it.
  const CXvec3 e = vert(2) - vert(0);
  for (const int count : {12, 40, 99}) {
    SCOPED_TRACE(count);
    const std::vector<Piece> pieces = split(level, solid, kFront, kAlongZ, count);
    // The number of fragments may fall short of the request by up to two: 40 asked for gives 38 to
    // 40.
    EXPECT_GE(int(pieces.size()), count - 2);
    EXPECT_LE(int(pieces.size()), count);
    float sum = 0;
    for (const Piece& p : pieces) {
      sum += area(p);
      for (int k = 0; k < 3; ++k) {
        const CXvec3& c = p.corner[k];
        EXPECT_NEAR(c.z, 7.9f, 1e-4f);
        EXPECT_TRUE(c.x >= 4 - 1e-3f && c.x <= 12 + 1e-3f && c.y >= -6 - 1e-3f && c.y <= -2 + 1e-3f);
        // Projects the corner onto the diagonal: 0 at the first vertex, 1 at the third and 0.5 in
        // the middle of the face. Both texture coordinates must run linearly with this value,
        // whatever the distance from the diagonal.
        const float s = (c - vert(0)) * e / e.length2();
        EXPECT_NEAR(p.tex[k].x, tv[0].u + s * (tv[2].u - tv[0].u), 1e-4f);
        EXPECT_NEAR(p.tex[k].y, tv[0].v + s * (tv[2].v - tv[0].v), 1e-4f);
      }
    }
    // The face spans x 4..12 and y -6..-2, so its area is 8 * 4 = 32. A gap would lower the sum
    // and an overlap would raise it.
    EXPECT_NEAR(sum, 32.0f, 32.0f * 1e-4f);
  }
}

TEST(Lev1Split, SmallCountsGiveTheFanFromTheHit) {
  Level lv(tools::lev1Pane());
  const CXlev1View& level = lv.view();
  const int solid = paneSolid(level);
  for (const int count : {1, 2, 3}) {
    SCOPED_TRACE(count);
    const std::vector<Piece> pieces = split(level, solid, {9, -3, 0}, kAlongZ, count);
    // One triangle for each of the face's four edges, all meeting at the hit point, even when
    // fewer than four were asked for.
    ASSERT_EQ(pieces.size(), 4u);
    for (const Piece& p : pieces) EXPECT_NEAR((p.corner[0] - CXvec3{9, -3, 7.9f}).length(), 0.0f, 1e-4f);
  }
}

TEST(Lev1Split, AHitOutsideTheFacePolygonMovesToItsBorder) {
  Level lv(tools::lev1Pane());
  const CXlev1View& level = lv.view();
  const int solid = paneSolid(level);
  // Draw the front polygon one unit narrower than the solid's face: x 4..11.
  for (const TXlev1TexVertex& t : level.polygonTexVertices(*frontPolygon(level, solid))) {
    // Edits the loaded level's vertices in place and leaves the solid's planes alone. A ray at x
    // 11.5 therefore still hits the solid but falls outside the drawn polygon.
    TXlev1Vertex& v = level.vertices()[t.vertex];
    if (v.x > 11.5f) v.x = 11;
  }
  const std::vector<Piece> pieces = split(level, solid, {11.5f, -3, 0}, kAlongZ, 1);
  ASSERT_EQ(pieces.size(), 3u) << "the fan triangle along the border it stands on is dropped";
  for (const Piece& p : pieces) EXPECT_NEAR((p.corner[0] - CXvec3{11, -3, 7.9f}).length(), 0.0f, 1e-4f);
}

TEST(Lev1Split, RaysThatMissOrNeverMeetAFaceMakeNothing) {
  Level lv(tools::lev1Pane());
  const CXlev1View& level = lv.view();
  const int solid = paneSolid(level);
  EXPECT_TRUE(split(level, solid, {20, -4, 0}, kAlongZ, 10).empty()) << "beside the pane";
  EXPECT_TRUE(split(level, solid, kFront, {0, 0, 0}, 10).empty()) << "no direction";
  EXPECT_TRUE(split(level, solid, {8, -4, 5}, {1e-12f, 0, 0}, 10).empty()) << "parallel to every face it could meet";
  // Solid numbers below zero or past the end must yield nothing rather than be used as an index.
  EXPECT_TRUE(split(level, -1, kFront, kAlongZ, 10).empty());
  EXPECT_TRUE(split(level, 100000, kFront, kAlongZ, 10).empty());
}

TEST(Lev1Split, TheCountIsCappedAtTheTable) {
  Level lv(tools::lev1Pane());
  const std::vector<Piece> pieces = split(lv.view(), paneSolid(lv.view()), kFront, kAlongZ, 500);
  EXPECT_LE(pieces.size(), size_t(kLev1SplitMaxFragments));
  // The same shortfall of two is allowed at the cap as for smaller counts.
  EXPECT_GE(pieces.size(), size_t(kLev1SplitMaxFragments - 2));
}

TEST(Lev1Split, RemovingThePaneClearsItsPlanesAndEachFragmentIsAValidMesh) {
  // Makes a failed mesh validation throw, which the EXPECT_NO_THROW at the end relies on.
  testsupport::ThrowingCrashHook crash;
  Level lv(tools::lev1Pane());
  const CXlev1View& level = lv.view();
  const int solid = paneSolid(level);
  // The line runs from z 2 to z 14, right through the pane. A result below 1 is the fraction at
  // which it was stopped; exactly 1 means nothing was in the way.
  const CXvec3 start{8, -4, 2}, delta{0, 0, 12};
  TXlev1Border plane{};
  int entity = -1;
  EXPECT_LT(GLlev1CDlineThroughLevel(lv.loaded, start, delta, ~0u, &plane, &entity, nullptr), 1.0f);
  const std::vector<Piece> pieces = split(level, solid, kFront, kAlongZ, 20, true);
  ASSERT_FALSE(pieces.empty());
  const TXlev1Solid& s = level.solids()[solid];
  // Removal works by setting the material of each of the solid's planes to -1, after which the
  // same line passes through.
  for (int f = 0; f < s.planeCount; ++f) EXPECT_EQ(level.planes()[s.firstPlane + f].material, -1);
  EXPECT_EQ(GLlev1CDlineThroughLevel(lv.loaded, start, delta, ~0u, &plane, &entity, nullptr), 1.0f);
  for (const Piece& p : pieces) {
    EXPECT_EQ(p.mesh.materials.at(0).texture, 0x00010005u);
    EXPECT_EQ(p.mesh.materials.at(0).flags, 0x100022u);
    const std::vector<uint8_t> entry = GLspr3CreateObj3(p.mesh);
    ASSERT_FALSE(entry.empty());
    // The validator takes the mesh data alone, so the 12 bytes of entry header in front are
    // skipped.
    EXPECT_NO_THROW(GLobj3Validate(0x77, {entry.data() + 12, entry.size() - 12}));
  }
}

}  // namespace
