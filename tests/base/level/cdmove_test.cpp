// Ellipsoid sweep: spheres against one convex solid, the sweep's edge cases on a builder level, and seeded random
// levels through which chained sliding sweeps must never carry a body into a wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "cd_level_support.h"
#include "level/xlev1_cd.h"
#include "level/xlev1_cd_internal.h"

namespace {

using cdtest::Level;
constexpr unsigned kAllMoveKinds = ~0u;

// The unit cube [0, 1]^3: faces -x, +x, -y, +y, -z, +z.
std::vector<TXlev1Border> cube() {
  return {{{-1, 0, 0}, 0, 0}, {{1, 0, 0}, -1, 0}, {{0, -1, 0}, 0, 0},
          {{0, 1, 0}, -1, 0}, {{0, 0, -1}, 0, 0}, {{0, 0, 1}, -1, 0}};
}

TEST(Lev1CheckCollide, SpheresAgainstOneSolid) {
  const auto planes = cube();
  const struct {
    const char* name;
    std::vector<CXvec3> centres;
    std::vector<float> radii;
    CXvec3 move;
    float want;
    int face;
  } cases[] = {
      {"enters the -x face", {{-1, 0.5f, 0.5f}}, {0.25f}, {2, 0, 0}, 0.375f, 0},
      {"passes above: in front of +y all the way", {{-1, 1.5f, 0.5f}}, {0.25f}, {3, 0, 0}, 1, -1},
      // The second sphere would enter the -x plane's slab late but stays above the cube: the first decides.
      {"each sphere on its own", {{-1, 0.5f, 0.5f}, {-1.6f, 1.5f, 0.5f}}, {0.25f, 0.25f}, {2, 0, 0}, 0.375f, 0},
      {"passes the corner: leaves the +x slab before entering +y", {{0.7f, 2, 0.5f}}, {0.25f}, {1.5f, -1.5f, 0}, 1, -1},
      {"resting on the face and pushing in", {{-0.2495f, 0.5f, 0.5f}}, {0.25f}, {0.5f, 0, 0}, 0, 0},
      {"resting on the face and sliding along it", {{-0.2495f, 0.5f, 0.5f}}, {0.25f}, {0, 0.3f, 0}, 1, -1},
      {"deep inside: let out", {{0.5f, 0.5f, 0.5f}}, {0.25f}, {2, 0, 0}, 1, -1},
      {"no move", {{-0.5f, 0.5f, 0.5f}}, {0.25f}, {0, 0, 0}, 1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int face = -1;
    const float t = checkCollide(planes.data(), int(planes.size()), {0.5f, 0.5f, 0.5f}, c.centres.data(),
                                 c.radii.data(), int(c.centres.size()), c.move, &face);
    EXPECT_NEAR(t, c.want, 1e-5);
    EXPECT_EQ(face, c.face);
  }
  int face = 7;
  const CXvec3 centre{-1, 0.5f, 0.5f};
  const float r = 0.25f;
  EXPECT_EQ(checkCollide(planes.data(), 0, centre, &centre, &r, 1, {2, 0, 0}, &face), 1.0f);
  EXPECT_EQ(face, 7);
}

std::vector<void*> offeredToMove;
void* rejected = nullptr;
bool filter(void* o) {
  offeredToMove.push_back(o);
  return o != rejected;
}

TEST(Lev1EllipseMove, EdgeCases) {
  tools::Lev1Builder b = tools::lev1CollisionKinds();
  b.addEntity({.className = "near", .geometry = tools::lev1BoxPlanes({4, -3, 6}, {5, -0.5f, 8}), .material = "stone"});
  b.addEntity({.className = "far", .geometry = tools::lev1BoxPlanes({6, -3, 6}, {7, -0.5f, 8}), .material = "stone"});
  Level lv(b);
  TXlev1EntityInfo& nearInfo = lv.entity(0);
  TXlev1EntityInfo& farInfo = lv.entity(1);
  const CXvec3 round{0.5f, 0.5f, 0.5f}, tall{0.3f, 1.2f, 0.3f};
  CXgeoPlane plane{{9, 9, 9}, 9, 0};
  int entity = 99;
  // No move: nothing can be touched.
  EXPECT_EQ(GLlev1CDellipseMove(lv.loaded, {2, -1, 7}, round, {0, 0, 0}, kAllMoveKinds, &plane, &entity, nullptr),
            1.0f);
  EXPECT_EQ(entity, -1);
  EXPECT_EQ(plane.d, 9);
  // A tall body passes under the overhang (bottom at y = -3) with 0.1 to spare; 0.2 higher it hits its side.
  EXPECT_EQ(GLlev1CDellipseMove(lv.loaded, {9, -1.7f, 11}, tall, {3, 0, 0}, kAllMoveKinds, &plane, &entity, nullptr),
            1.0f);
  const float t =
      GLlev1CDellipseMove(lv.loaded, {9, -1.9f, 11}, tall, {3, 0, 0}, kAllMoveKinds, &plane, &entity, nullptr);
  EXPECT_NEAR(t, 0.7f / 3, 1e-4);
  EXPECT_EQ(plane.n, (CXvec3{-1, 0, 0}));
  EXPECT_EQ(entity, -1);
  // A wall: level geometry, entity -1.
  entity = 99;
  EXPECT_NEAR(
      GLlev1CDellipseMove(lv.loaded, {14, -1.5f, 12}, round, {2, 0, 0}, kAllMoveKinds, &plane, &entity, nullptr),
      (15.5f - 14.5f) / 2, 1e-4);
  EXPECT_EQ(entity, -1);
  // Entities: nearest first; a rejected one lets the next be offered.
  offeredToMove.clear();
  rejected = &nearInfo;
  EXPECT_NEAR(GLlev1CDellipseMove(lv.loaded, {2, -1.5f, 7}, round, {6, 0, 0}, kAllMoveKinds, &plane, &entity, filter),
              (6 - 2.5f) / 6, 1e-4);
  EXPECT_EQ(entity, 1);
  EXPECT_EQ(offeredToMove, (std::vector<void*>{&nearInfo, &farInfo}));
  EXPECT_EQ(plane.n, (CXvec3{-1, 0, 0}));
  // Without a filter the nearest blocks.
  EXPECT_NEAR(GLlev1CDellipseMove(lv.loaded, {2, -1.5f, 7}, round, {6, 0, 0}, kAllMoveKinds, &plane, &entity, nullptr),
              (4 - 2.5f) / 6, 1e-4);
  EXPECT_EQ(entity, 0);
  // Filter-decided entities near the path are announced (margin 1), whatever the filter answers.
  farInfo.flags = kLev1EntityByFilter;
  farInfo.touchMargin = 1;
  offeredToMove.clear();
  rejected = nullptr;
  GLlev1CDellipseMove(lv.loaded, {2, -1.5f, 9.2f}, round, {4, 0, 0}, kAllMoveKinds, nullptr, &entity, filter);
  EXPECT_EQ(std::count(offeredToMove.begin(), offeredToMove.end(), &farInfo), 1);
  // Masked solid: blocks only a mask sharing its group bit.
  EXPECT_EQ(GLlev1CDellipseMove(lv.loaded, {6, -1.5f, 5}, round, {0, 0, -1}, 0x1, nullptr, nullptr, nullptr), 1.0f);
  EXPECT_NEAR(GLlev1CDellipseMove(lv.loaded, {6, -1.5f, 5}, round, {0, 0, -1}, tools::kLev1FixtureGroupMask, nullptr,
                                  nullptr, nullptr),
              0.5f, 1e-4);
}

// A filter runs touch methods, and a touch may kill an entity: its geometry copy is freed at once. The sweep must
// then neither offer nor report that entity, nor read its planes.
TXlev1EntityInfo* freedByMoveFilter = nullptr;
void* freeingMoveObject = nullptr;
bool freeingMoveFilter(void* o) {
  offeredToMove.push_back(o);
  if (o == freeingMoveObject && freedByMoveFilter) GLlev1GeometryRemove(*freedByMoveFilter);
  return o != rejected;
}

TEST(Lev1EllipseMove, FilterThatFreesAnEntityMidSweep) {
  // near (x 4..5) is met before far (x 6..7); behind both, nothing within the move.
  const struct {
    const char* what;
    int caller, victim, rejectedIndex;
    std::vector<int> offered;
    int entity;
    float t;
  } cases[] = {
      {"a pass-through entity frees the one behind it", 0, 1, 0, {0}, -1, 1.0f},
      {"an accepted entity frees itself: the next one is offered", 0, 0, -1, {0, 1}, 1, (6 - 2.5f) / 6},
      {"a filter-decided entity frees itself when told of the body", 1, 1, -1, {1, 0}, 0, (4 - 2.5f) / 6},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    tools::Lev1Builder b = tools::lev1CollisionKinds();
    b.addEntity(
        {.className = "near", .geometry = tools::lev1BoxPlanes({4, -3, 6}, {5, -0.5f, 8}), .material = "stone"});
    b.addEntity({.className = "far", .geometry = tools::lev1BoxPlanes({6, -3, 6}, {7, -0.5f, 8}), .material = "stone"});
    Level lv(b);
    TXlev1EntityInfo* infos[] = {&lv.entity(0), &lv.entity(1)};
    if (k.caller == 1) {  // told of the body before the sweep looks at its geometry
      infos[1]->flags = kLev1EntityByFilter;
      infos[1]->touchMargin = 1;
    }
    freeingMoveObject = infos[k.caller];
    freedByMoveFilter = infos[k.victim];
    rejected = k.rejectedIndex >= 0 ? infos[k.rejectedIndex] : nullptr;
    offeredToMove.clear();
    CXgeoPlane plane{{9, 9, 9}, 9, 0};
    int entity = 99;
    const float t = GLlev1CDellipseMove(lv.loaded, {2, -1.5f, 7}, {0.5f, 0.5f, 0.5f}, {6, 0, 0}, kAllMoveKinds, &plane,
                                        &entity, freeingMoveFilter);
    std::vector<void*> expected;
    for (const int i : k.offered) expected.push_back(infos[i]);
    EXPECT_EQ(offeredToMove, expected);
    EXPECT_EQ(entity, k.entity);
    EXPECT_NEAR(t, k.t, 1e-4);
    if (k.entity < 0) {
      EXPECT_EQ(plane.d, 9) << "untouched";
    } else {
      EXPECT_EQ(plane.n, (CXvec3{-1, 0, 0}));
    }
  }
  freedByMoveFilter = nullptr;
  freeingMoveObject = rejected = nullptr;
}

// ---------------------------------------------------------------- random levels

CXvec3 randomRadii(std::mt19937& rng, int kind) {
  auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  if (kind == 0) {  // tall
    const float rx = uni(0.2f, 0.5f);
    return {rx, rx + uni(0.2f, 1.0f), rx};
  }
  if (kind == 1) {  // nearly round
    const float r = uni(0.2f, 0.6f);
    return {r, r + uni(-0.09f, 0.09f), r};
  }
  const float ry = uni(0.2f, 0.4f);  // wide, rx != rz
  return {ry + uni(0.2f, 0.6f), ry, ry + uni(0.0f, 0.6f)};
}

// Deepest overlap of any sphere of the body with a colliding solid, beyond the allowance.
bool bodyInsideWall(const Level& lv, const CXvec3& c, const CXvec3& radii) {
  CXvec3 centres[kLev1MaxSpheres];
  float r[kLev1MaxSpheres];
  const int k = GLlev1EllipseSpheres(c, radii, centres, r);
  const auto solids = lv.view().solids();
  for (int j = 0; j < k; ++j) {
    const CXvec3 e{r[j], r[j], r[j]};
    int list[1000];
    const int n = GLlev1GetSolidList(lv.view(), centres[j] - e, centres[j] + e, list, 1000);
    for (int i = 0; i < n; ++i) {
      const TXlev1Solid& s = solids[list[i]];
      if (!GLlev1SolidCollides(lv.view(), s, kAllMoveKinds)) continue;
      const auto planes = lv.view().planes().range(s.firstPlane, s.planeCount);
      if (GLlev1CDsphereInSolid(planes.begin(), int(planes.size()), centres[j], centres[j], r[j] - 0.002f)) return true;
    }
  }
  return false;
}

TEST(Lev1EllipseMove, ChainedSlidingSweepsNeverPassAWall) {
  int contacts = 0;
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    Level lv(tools::lev1RandomLevel(seed));
    std::mt19937 rng(seed * 7919u);
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    const TXlev1& h = lv.view().header();
    for (int body = 0; body < 9; ++body) {
      const CXvec3 radii = randomRadii(rng, body % 3);
      CXvec3 c;
      int tries = 0;
      do {
        c = {uni(h.boxMin[0], h.boxMax[0]), uni(h.boxMin[1], h.boxMax[1]), uni(h.boxMin[2], h.boxMax[2])};
      } while (++tries < 1000 && (GLlev1CDellipseInLevel(lv.loaded, c, radii, kAllMoveKinds) != -2 ||
                                  GLlev1FindBlock(lv.loaded, c) < 0 || bodyInsideWall(lv, c, radii)));
      ASSERT_LT(tries, 1000) << "seed " << seed;
      CXgeoPlane last{{0, 0, 0}, 0, 0};
      bool touching = false;
      for (int sweep = 0; sweep < 20; ++sweep) {
        CXvec3 move{uni(-1, 1), uni(-1, 1), uni(-1, 1)};
        move = move.normalized() * uni(0.05f, 3.0f);
        // Half the sweeps after a contact push into the plane touched; the rest slide along it.
        if (touching && sweep % 2 == 0) {
          const float into = move * last.n;
          if (into > 0) move -= last.n * into;
        }
        CXgeoPlane plane{{0, 0, 0}, 0, 0};
        int entity = 0;
        const float t = GLlev1CDellipseMove(lv.loaded, c, radii, move, kAllMoveKinds, &plane, &entity, nullptr);
        ASSERT_GE(t, 0.0f);
        ASSERT_LE(t, 1.0f);
        const CXvec3 end = c + move * t;
        const int samples = int((end - c).length() / 0.02f) + 1;
        for (int s = 1; s <= samples; ++s) {
          const CXvec3 p = c + (end - c) * (float(s) / float(samples));
          ASSERT_FALSE(bodyInsideWall(lv, p, radii))
              << "seed " << seed << " body " << body << " sweep " << sweep << " at " << p.x << " " << p.y << " " << p.z
              << " radii " << radii.x << " " << radii.y << " " << radii.z;
        }
        c = end;
        touching = t < 1.0f;
        contacts += touching;
        if (touching) last = plane;
      }
    }
  }
  EXPECT_GT(contacts, 300);  // most sweeps end at a wall, so the walls are really tested
}

}  // namespace
