// Level collision queries on builder levels: segments through each collision kind and past entities, the octree
// and its solid lists, spheres and ellipsoids in the level, polygons against boxes and spheres.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "cd_level_support.h"
#include "level/xlev1_cd.h"
#include "tools/lib/level/lev1_fixtures.h"

namespace {

using cdtest::Level;

constexpr unsigned kAll = ~0u;

// The kinds room plus three entity boxes: a and b overlap (equal entry fractions along z = 6.75), c lies behind.
tools::Lev1Builder kindsWithEntities() {
  tools::Lev1Builder b = tools::lev1CollisionKinds();
  b.addEntity({.className = "a", .geometry = tools::lev1BoxPlanes({3, -2, 6}, {4, -1, 7}), .material = "stone"});
  b.addEntity({.className = "b", .geometry = tools::lev1BoxPlanes({3, -2, 6.5f}, {4, -1, 8}), .material = "stone"});
  b.addEntity({.className = "c", .geometry = tools::lev1BoxPlanes({6, -2, 6}, {7, -1, 8}), .material = "stone"});
  return b;
}

std::vector<void*> offered;
void* rejectedObject = nullptr;
bool recordFilter(void* o) {
  offered.push_back(o);
  return o != rejectedObject;
}
bool rejectAll(void* o) {
  offered.push_back(o);
  return false;
}

TEST(Lev1CDLine, SegmentTable) {
  Level lv(kindsWithEntities());
  TXlev1EntityInfo& a = lv.entity(0);
  TXlev1EntityInfo& b = lv.entity(1);
  lv.entity(2);
  const struct {
    const char* name;
    CXvec3 start, delta;
    unsigned mask;
    float t;       // expected fraction (1 = miss)
    float normal;  // expected hit normal component along the named axis
    int axis;
    int entity;
  } cases[] = {
      {"start inside: 0 and the exit face", {2, -1.5f, 3}, {0, 0, 4}, kAll, 0, 1, 2, -1},
      {"parallel 0.0005 in front of a face", {0.8f, -1.5f, 4.0005f}, {2, 0, 0}, kAll, 0.1f, -1, 0, -1},
      {"parallel 0.01 in front of a face", {0.8f, -1.5f, 4.01f}, {2, 0, 0}, kAll, 1, 0, 0, -1},
      {"masked solid, shared bit", {4.5f, -1.5f, 3}, {2, 0, 0}, tools::kLev1FixtureGroupMask, 0.25f, -1, 0, -1},
      {"masked solid, no shared bit", {4.5f, -1.5f, 3}, {2, 0, 0}, 0x1, 1, 0, 0, -1},
      {"never-solid material", {8.5f, -1.5f, 3}, {2, 0, 0}, kAll, 1, 0, 0, -1},
      {"no material", {12.5f, -1.5f, 3}, {2, 0, 0}, kAll, 1, 0, 0, -1},
      {"entity a", {2, -1.5f, 6.25f}, {2, 0, 0}, kAll, 0.5f, -1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TXlev1Border plane{{9, 9, 9}, 9, 9};
    int entity = 99;
    const float t = GLlev1CDlineThroughLevel(lv.loaded, c.start, c.delta, c.mask, &plane, &entity, nullptr);
    EXPECT_NEAR(t, c.t, 1e-4);
    if (c.t == 1) {
      EXPECT_EQ(plane.d, 9);  // untouched
      EXPECT_EQ(entity, 99);
    } else {
      EXPECT_FLOAT_EQ(plane.normal[c.axis], c.normal);
      EXPECT_EQ(entity, c.entity);
    }
  }
  // Entities not solid (bit 30) or not drawn (bit 31) are passed.
  for (const uint32_t flag : {kLev1EntityNotSolid, kLev1EntityNotDrawn}) {
    a.flags = flag;
    int entity = 99;
    EXPECT_EQ(GLlev1CDlineThroughLevel(lv.loaded, {2, -1.5f, 6.25f}, {2, 0, 0}, kAll, nullptr, &entity, nullptr), 1.0f);
  }
  a.flags = 0;
  // Equal fractions reach the filter in entity order; a filter rejecting the nearest gets the next.
  offered.clear();
  int entity = 99;
  EXPECT_EQ(GLlev1CDlineThroughLevel(lv.loaded, {2, -1.5f, 6.75f}, {2, 0, 0}, kAll, nullptr, &entity, rejectAll), 1.0f);
  EXPECT_EQ(offered, (std::vector<void*>{&a, &b}));
  EXPECT_EQ(entity, 99);
  offered.clear();
  rejectedObject = &b;
  EXPECT_NEAR(GLlev1CDlineThroughLevel(lv.loaded, {2, -1.5f, 7.5f}, {8, 0, 0}, kAll, nullptr, &entity, recordFilter),
              0.5f, 1e-5);
  EXPECT_EQ(entity, 2);
}

// A filter runs touch methods, and a touch may kill an entity: its geometry copy is freed at once. The sweep must
// then neither offer nor report that entity, nor read its planes.
TXlev1EntityInfo* freedByFilter = nullptr;
void* freeingObject = nullptr;
bool freeingFilter(void* o) {
  offered.push_back(o);
  if (o == freeingObject && freedByFilter) GLlev1GeometryRemove(*freedByFilter);
  return o != rejectedObject;
}

TEST(Lev1CDLine, FilterThatFreesAnEntityMidSweep) {
  // a and b are met at the same fraction (a first), c lies beyond the segment.
  const struct {
    const char* what;
    int caller, victim, rejected;
    std::vector<int> offered;
    int entity;  // 99: nothing hit, outputs untouched
  } cases[] = {
      {"a pass-through entity frees the one behind it", 0, 1, 0, {0}, 99},
      {"an accepted entity frees itself: the next one is offered", 0, 0, -1, {0, 1}, 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Level lv(kindsWithEntities());
    TXlev1EntityInfo* infos[] = {&lv.entity(0), &lv.entity(1), &lv.entity(2)};
    freeingObject = infos[k.caller];
    freedByFilter = infos[k.victim];
    rejectedObject = k.rejected >= 0 ? infos[k.rejected] : nullptr;
    offered.clear();
    TXlev1Border plane{{9, 9, 9}, 9, 9};
    int entity = 99;
    const float t =
        GLlev1CDlineThroughLevel(lv.loaded, {2, -1.5f, 6.75f}, {2, 0, 0}, kAll, &plane, &entity, freeingFilter);
    std::vector<void*> expected;
    for (const int i : k.offered) expected.push_back(infos[i]);
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(entity, k.entity);
    if (k.entity == 99) {
      EXPECT_EQ(t, 1.0f);
      EXPECT_EQ(plane.d, 9) << "untouched";
    } else {
      EXPECT_NEAR(t, 0.5f, 1e-5);
      EXPECT_FLOAT_EQ(plane.normal[0], -1);
    }
  }
  freedByFilter = nullptr;
  freeingObject = rejectedObject = nullptr;
}

TEST(Lev1CDOctree, PointsOnSplitsGoUpBoxesOnSplitsDoNot) {
  Level lv(tools::lev1Grid(2, 2));
  const TXlev1OctNode& root = lv.view().nodes()[0];
  const CXvec3 split{root.split[0], root.split[1], root.split[2]};
  const CXvec3 eps{0.01f, 0.01f, 0.01f};
  const int up = GLlev1GetLeafIndex(lv.view(), split + eps);
  EXPECT_EQ(GLlev1GetLeafIndex(lv.view(), split), up);
  int leaves[64];
  const int n = GLlev1GetLeafIndex(lv.view(), split, split, leaves, 64);
  EXPECT_EQ(std::count(leaves, leaves + n, up), 0);
  const int m = GLlev1GetLeafIndex(lv.view(), split, split + eps, leaves, 64);
  EXPECT_EQ(std::count(leaves, leaves + m, up), 1);
  // Outside the level box -1, an empty cell -2.
  EXPECT_EQ(GLlev1GetLeafIndex(lv.view(), CXvec3{-1, -1, -1}), -1);
  Level l(tools::lev1LShape());
  EXPECT_EQ(GLlev1GetLeafIndex(l.view(), CXvec3{400, -64, 400}), -2);
  EXPECT_EQ(GLlev1GetLeafIndex(l.view(), CXvec3{128, -64, 128}, 0), -2);  // a hint answers at once
}

TEST(Lev1CDOctree, SolidListsLoseNothingAcrossStampWrapsAndRespectMax) {
  Level lv(tools::lev1Grid(3, 2));
  const TXlev1& h = lv.view().header();
  const CXvec3 lo{h.boxMin[0], h.boxMin[1], h.boxMin[2]}, hi{h.boxMax[0], h.boxMax[1], h.boxMax[2]};
  std::vector<int> list(20000);
  const int all = GLlev1GetSolidList(lv.view(), lo, hi, list.data(), 20000);
  EXPECT_EQ(std::set<int>(list.begin(), list.begin() + all).size(), size_t(all));
  EXPECT_EQ(all, int(lv.view().solids().size()));
  for (int q = 0; q < 300; ++q) ASSERT_EQ(GLlev1GetSolidList(lv.view(), lo, hi, list.data(), 20000), all) << q;
  int small[8];
  std::fill(small, small + 8, -7);
  EXPECT_EQ(GLlev1GetSolidList(lv.view(), lo, hi, small, 5), 5);
  EXPECT_EQ(small[5], -7);
  std::fill(small, small + 8, -7);
  EXPECT_EQ(GLlev1GetLeafIndex(lv.view(), lo, hi, small, 2), 2);
  EXPECT_EQ(small[2], -7);
}

TEST(Lev1CDBodies, SpheresAndEllipsoidsAgainstWallsMaskedSolidsAndEntities) {
  Level lv(kindsWithEntities());
  lv.entity(2);
  const struct {
    const char* name;
    CXvec3 centre, radii;
    unsigned mask;
    int want;
  } cases[] = {
      {"round body in free space", {8, -4, 12}, {0.5f, 0.5f, 0.5f}, kAll, -2},
      {"round body touching the floor", {8, -0.9f, 12}, {0.5f, 0.5f, 0.5f}, kAll, -1},
      {"tall body reaching the floor", {12, -1.4f, 6}, {0.3f, 1, 0.3f}, kAll, -1},
      {"tall body above the floor", {12, -1.8f, 6}, {0.3f, 1, 0.3f}, kAll, -2},
      {"wide body corner in the wall", {1.2f, -4, 12}, {1, 0.3f, 0.4f}, kAll, -1},
      {"wide body clear of the wall", {1.6f, -4, 12}, {1, 0.3f, 0.4f}, kAll, -2},
      {"masked solid, shared bit", {6, -1.5f, 4.2f}, {0.5f, 0.5f, 0.5f}, tools::kLev1FixtureGroupMask, -1},
      {"masked solid, no shared bit", {6, -1.5f, 4.2f}, {0.5f, 0.5f, 0.5f}, 0x1, -2},
      {"entity c", {6.5f, -2.2f, 7}, {0.5f, 0.5f, 0.5f}, kAll, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GLlev1CDellipseInLevel(lv.loaded, c.centre, c.radii, c.mask), c.want);
    if (c.radii.x == c.radii.y) {
      EXPECT_EQ(GLlev1CDsphereInLevel(lv.loaded, c.centre, c.radii.y, c.mask), c.want);
    }
  }
  EXPECT_TRUE(GLlev1CDpointInLevel(lv.loaded, {2, -1.5f, 3}, kAll));
  EXPECT_TRUE(GLlev1CDpointInLevel(lv.loaded, {6.5f, -1.5f, 7}, kAll));  // entity c
  EXPECT_FALSE(GLlev1CDpointInLevel(lv.loaded, {8, -4, 12}, kAll));
}

TEST(Lev1CDPolygons, PlaneInBoxAndInSphere) {
  Level lv(kindsWithEntities());
  lv.entity(2);
  const CXlev1View& g = *GLlev1GeometryGet(*lv.loaded.infos[2]);
  // The face of entity c at x = 6 (normal -x): a square 6 x [-2, -1] x [6, 8].
  const TXlev1Polygon* face = nullptr;
  for (const TXlev1Polygon& p : g.polygons())
    if (g.planes()[p.plane].normal[0] < -0.9f) face = &p;
  ASSERT_NE(face, nullptr);
  const struct {
    const char* name;
    CXvec3 min, max;
    bool want;
  } boxes[] = {
      {"holds a vertex", {5.9f, -2.1f, 5.9f}, {6.1f, -1.9f, 6.1f}, true},
      {"cut by the face, no vertex inside", {5.5f, -1.6f, 6.8f}, {6.5f, -1.4f, 7.2f}, true},
      {"in front of the face", {5, -1.6f, 6.8f}, {5.9f, -1.4f, 7.2f}, false},
      {"beside the face, across its plane", {5.5f, -1.6f, 8.5f}, {6.5f, -1.4f, 9}, false},
  };
  for (const auto& c : boxes) EXPECT_EQ(GLlev1CDplaneInBox(g, *face, c.min, c.max, kAll), c.want) << c.name;
  const struct {
    const char* name;
    CXvec3 centre;
    float want;
  } spheres[] = {
      {"in front of the middle", {4, -1.5f, 7}, 1.0f},
      {"reaching in", {5.5f, -1.5f, 7}, -0.5f},
      // Off the corner: the nearer of the lines of the two edges meeting at the nearest vertex.
      {"off the edge at z = 8", {5.5f, -1.5f, 9}, std::sqrt(0.5f) - 1},
  };
  for (const auto& c : spheres)
    EXPECT_NEAR(GLlev1CDplaneInSphere(g, *face, c.centre, 1, 5, kAll), c.want, 1e-4) << c.name;
  int out[4] = {-7, -7, -7, -7};
  lv.entity(0);
  lv.entity(1);
  EXPECT_EQ(GLlev1CDfindEntities(lv.loaded, {3.5f, -1.5f, 7}, 3, out, 2), 2);
  EXPECT_EQ(out[2], -7);
  EXPECT_EQ(GLlev1CDfindEntities(lv.loaded, {3.5f, -1.5f, 7}, 3, out, 4), 3);
  EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{0, 1, 2}));
}

}  // namespace

namespace {

// More entities on one segment than the candidate list holds: the nearest still wins.
TEST(Lev1CDLine, KeepsTheNearestOfManyEntityCandidates) {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  b.addRoom(
      {.name = "long", .planes = tools::lev1BoxPlanes({0, -8, 0}, {120, 0, 8}), .wall = 0.5f, .material = "stone"});
  for (int i = 0; i < 105; ++i) {
    const float x = 110.0f - float(i);  // the last entity is the nearest
    b.addEntity(
        {.className = "crate", .geometry = tools::lev1BoxPlanes({x, -3, 3}, {x + 0.5f, -2, 5}), .material = "stone"});
  }
  Level lv(b);
  for (int i = 0; i < 105; ++i) lv.entity(i);
  int entity = -7;
  const float t = GLlev1CDlineThroughLevel(lv.loaded, {1, -2.5f, 4}, {118, 0, 0}, kAll, nullptr, &entity, nullptr);
  EXPECT_EQ(entity, 104);
  EXPECT_NEAR(t, 5.0f / 118, 1e-5);
}

}  // namespace
