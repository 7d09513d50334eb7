// Traces against object models, the shot simulation, the part-transform accumulator, the entity texture native
// and the model part callback.
#include "game/physics/trace.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/xcrc32.h"
#include "core/xsl_id.h"
#include "game/physics/physics.h"
#include "game/scripts/root/gamelib/gamelib_trace.h"
#include "level/xlev1_entity.h"
#include "motion_fixture.h"
#include "tools/lib/level/lev1_motion_fixtures.h"
#include "tools/lib/model/spr3_builder.h"

namespace {

using tools::kLev1MotionFloor;

constexpr float kDeg = 0.017453292f;

class Traces : public MotionWorld {};

TEST_F(Traces, ObjectTraceHitsTheNearerAndSkipsTheIgnored) {
  load(tools::lev1MotionRoom());
  o_mbody* near = body({6, kLev1MotionFloor, 8}, "near");
  o_mbody* far = body({6.6f, kLev1MotionFloor, 8}, "far");  // same grid cell region, behind
  tsl_base* hit = nullptr;
  unsigned part = 99;
  const CXvec3 start{4, -1.4f, 8}, delta{6, 0, 0};
  const float f = f_traceline_objects(start, delta, nullptr, &hit, &part);
  EXPECT_EQ(hit, near);
  EXPECT_EQ(part, 1u) << "the check sphere's key";
  EXPECT_NEAR(start.x + f * delta.x, 6, 0.05f) << "where the segment passes nearest to the check sphere's centre";
  EXPECT_EQ((f_traceline_objects(start, delta, near, &hit, nullptr), hit), far) << "the ignored one is skipped";
  SL_die(far);
  SL_collect();
  EXPECT_EQ(f_traceline_objects(start, delta, near, &hit, nullptr), 1.0f);
  EXPECT_EQ(hit, nullptr);
}

// A body drawn as a plain mesh (a decoration's model) has no check points: a trace through it meets nothing and
// goes on to the figure behind it, where looking its mesh up as a figure used to be fatal.
TEST_F(Traces, ATraceThroughAMeshModelledBodyPassesItBy) {
  constexpr uint32_t kMeshModel = 0x00307006;
  tools::Obj3Builder mesh;
  mesh.material(tools::obj3Material("m", 0));
  mesh.lod(std::numeric_limits<float>::infinity(), {tools::obj3Box({-1, -2, -1}, {1, 0, 1})});
  models_->obj3(kMeshModel, mesh.build());
  load(tools::lev1MotionRoom());
  o_mbody* decoration = body({6, kLev1MotionFloor, 8}, "decoration", 0, kMeshModel);
  o_mbody* behind = body({6.6f, kLev1MotionFloor, 8}, "behind");
  o_mbody* merged = body({3, kLev1MotionFloor, 3}, "merged", 0, kMeshModel);
  behind->objects[0] = merged;
  tsl_base* hit = nullptr;
  const CXvec3 start{4, -1.4f, 8}, delta{6, 0, 0};
  f_traceline_objects(start, delta, nullptr, &hit, nullptr);
  EXPECT_EQ(hit, behind);
  EXPECT_NE(hit, decoration);
}

// A parent without checks of its own places its merged child one unit along x by a part marker: traces hit the
// child there (reported as the parent, with the child's part) and nowhere else.
TEST_F(Traces, MergedChildIsHitWhereItsParentPlacesIt) {
  constexpr uint32_t kParentModel = 0x00307005;
  tools::Spr3Builder m;
  m.box({-2, -2, -2}, {2, 0, 2});
  m.frame({0, {tools::Spr3Record::marker(0, kSpr3MarkPart, 0, {tools::spr3Translate(0, 1.0f)})}});
  models_->spr3(kParentModel, m.build());
  load(tools::lev1MotionRoom());
  o_mbody* parent = body({8, kLev1MotionFloor, 8}, "parent", 0, kParentModel);
  o_mbody* child = body({3, kLev1MotionFloor, 3}, "child");
  parent->objects[0] = child;
  const struct {
    const char* what;
    float x;
    bool merged;
    bool hits;
  } cases[] = {
      {"through the child's placement", 9, true, true},
      {"through the parent's own centre", 8, true, false},
      {"no child merged", 9, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    parent->objects[0] = c.merged ? child : nullptr;
    tsl_base* hit = nullptr;
    unsigned part = 99;
    const CXvec3 start{c.x, -1.4f, 5}, delta{0, 0, 6};
    const float f = f_traceline_objects(start, delta, nullptr, &hit, &part);
    if (c.hits) {
      EXPECT_EQ(hit, parent);
      EXPECT_EQ(part, 1u) << "the child's check sphere";
      EXPECT_NEAR(start.z + f * delta.z, 8, 0.6f);
    } else {
      EXPECT_EQ(hit, nullptr);
      EXPECT_EQ(f, 1.0f);
    }
  }
}

TEST_F(Traces, ShotSimulationPassesTouchOnlyObjectsWithoutCalls) {
  load(tools::lev1MotionRoom({.gravity = 0}));
  body({8, kLev1MotionFloor, 8}, "ghost", kBaseTouchOnly);
  CXvec3 end;
  tsl_base* hit = nullptr;
  f_baseshotsim({4, -1.4f, 8}, {10, 0, 0}, nullptr, 5, 0, 1, false, end, &hit);
  EXPECT_TRUE(motiontest::calls().empty());
}

TEST_F(Traces, ShotSimulation) {
  load(tools::lev1MotionRoom({.gravity = 0}));
  body({8, kLev1MotionFloor, 12}, "target");
  const struct {
    const char* what;
    CXvec3 start, v;
    float maxTime;
    int bounces;
    float factor;
    float time;
    CXvec3 end;
    bool hitsTarget;
  } cases[] = {
      {"max time 0", {8, -4, 4}, {0, 0, 10}, 0, 0, 1, 0, {8, -4, 4}, false},
      {"0 bounces: 0.001 of the move short of the wall",
       {4, -4, 8},
       {-10, 0, 0},
       5,
       0,
       1,
       0.3499f,
       {0.5f, -4, 8},
       false},
      {"two bounces, halved each time", {8, -4, 8}, {10, 0, 0}, 100, 2, 0.5f, -1, {-1, -4, 8}, false},
      {"an object first", {8, -1.4f, 4}, {0, 0, 10}, 5, 0, 1, 0.8f, {8, -1.4f, 12}, true},
      {"leaving the level", {8, -4, 8}, {0, 0, 0}, 5, 0, 1, -1, {-1, -4, 8}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CXvec3 end{99, 99, 99};
    tsl_base* hit = reinterpret_cast<tsl_base*>(1);
    const float t = f_baseshotsim(c.start, c.v, nullptr, c.maxTime, c.bounces, c.factor, false, end, &hit);
    if (c.time >= 0) {
      EXPECT_NEAR(t, c.time, 0.01f);
    }
    if (c.end.x >= 0) {
      EXPECT_NEAR(end.x, c.end.x, 0.02f);
      EXPECT_NEAR(end.z, c.end.z, 0.02f);
    }
    EXPECT_EQ(hit != nullptr, c.hitsTarget);
  }
  // Two bounces with factor 0.5 end at the third wall hit with a quarter of the speed: the shot went right,
  // left and right again.
  CXvec3 end;
  tsl_base* hit = nullptr;
  f_baseshotsim({8, -4, 8}, {10, 0, 0}, nullptr, 100, 2, 0.5f, false, end, &hit);
  EXPECT_NEAR(end.x, 15.5f, 0.02f);
  // Leaving every block: a start outside ends there at once.
  const float t = f_baseshotsim({30, -4, 8}, {1, 0, 0}, nullptr, 5, 0, 1, false, end, &hit);
  EXPECT_EQ(t, 0.0f);
  EXPECT_EQ(end, (CXvec3{30, -4, 8}));
  EXPECT_EQ(hit, nullptr);
}

void expectPoint(const CXvec3& got, const CXvec3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

CXmat4 turnedAndPlaced(const o_base* o) {
  return CXmat4::T(o->position) * CXmat4::Ry(o->angles.y * kDeg) * CXmat4::Rx(o->angles.x * kDeg) *
         CXmat4::Rz(o->angles.z * kDeg);
}

TEST_F(Traces, PartTransformsOfAThreeLevelParentChain) {
  load(tools::lev1MotionRoom());
  // The cube model has no part records: its part matrix is the identity.
  o_mbody* root = body({2, -2, 3}, "root", 0, motiontest::kCubeModel);
  o_mbody* mid = body({1, 0, 0}, "mid", 0, motiontest::kCubeModel);
  o_mbody* leaf = body({0, 0.5f, 2}, "leaf", 0, motiontest::kCubeModel);
  root->angles = {10, 20, 30};
  mid->angles = {-15, 45, 5};
  leaf->angles = {30, -60, 90};
  mid->parent = root;
  leaf->parent = mid;
  root->position = {2, -2, 3};
  mid->position = {1, 0, 0};
  leaf->position = {0, 0.5f, 2};
  const CXvec3 p{0.3f, -0.2f, 0.1f};

  f_basecheckinit();
  f_basecheckadd(leaf, 0, 0);
  CXvec3 q = p;
  f_basecheckquery(q);
  const CXmat4 turnOnly =
      CXmat4::Ry(leaf->angles.y * kDeg) * CXmat4::Rx(leaf->angles.x * kDeg) * CXmat4::Rz(leaf->angles.z * kDeg);
  expectPoint(q, turnOnly * p);

  f_basecheckinit();
  f_basecheckaddtop(leaf, 0, 0);
  q = p;
  f_basecheckquery(q);
  expectPoint(q, turnedAndPlaced(root) * turnedAndPlaced(mid) * turnedAndPlaced(leaf) * p);

  // The object trace's world matrix of the leaf is the same chain (with the scales, here 1).
  CXmatTransform3 t;
  t.init(CXmat4::_I, nullptr);
  getMatrix(t, leaf);
  expectPoint(t.O2W * p, turnedAndPlaced(root) * turnedAndPlaced(mid) * turnedAndPlaced(leaf) * p);
}

TEST_F(Traces, NocamPartTransformScalesTurnsAndPlaces) {
  load(tools::lev1MotionRoom());
  auto* o = SL_new<o_base_nocam>();
  o->model = int(motiontest::kCubeModel);
  o->scale = {2, 3, 4};
  o->angles = {10, 20, 30};
  o->position = {1, 2, 3};
  const CXvec3 p{0.3f, -0.2f, 0.1f};
  f_basecheckinit();
  f_nocamcheckaddtop(o, 0, 0);
  CXvec3 q = p;
  f_basecheckquery(q);
  const CXmat4 want = CXmat4::T(o->position) * CXmat4::Ry(20 * kDeg) * CXmat4::Rx(10 * kDeg) * CXmat4::Rz(30 * kDeg) *
                      CXmat4::S(o->scale);
  expectPoint(q, want * p);
}

TEST_F(Traces, FirstSolidTextureOfAnEntity) {
  load(tools::lev1MotionEntities());
  o_mmover* door = mover("slide", "door");
  EXPECT_EQ(f_baseentity_getFirstSolidTexture(door), 0x00010002) << "metal";
  auto* bare = SL_new<o_mmover>(99);  // no such entity: no geometry
  EXPECT_EQ(f_baseentity_getFirstSolidTexture(bare), 0);
}

std::vector<int>& partKeys() {
  static std::vector<int> k;
  return k;
}
void partCallback(int key, r_vector&, r_vector&, r_vector&) { partKeys().push_back(key); }

TEST_F(Traces, ModelPartCallbackNeedsTheRightSignature) {
  constexpr uint32_t kFigure = 0x00307004, kMeshA = 0x00307101, kMeshB = 0x00307102;
  tools::Spr3Builder m;
  m.mesh(kMeshA, std::array<CXvec3, 2>{CXvec3{-1, -1, -1}, CXvec3{1, 1, 1}}, 0);
  m.mesh(kMeshB, std::array<CXvec3, 2>{CXvec3{-1, -1, -1}, CXvec3{1, 1, 1}}, 1);
  m.frame({0,
           {tools::Spr3Record::part(0, 0, 0, {tools::spr3Translate(0, 1)}),
            tools::Spr3Record::part(0, 1, 0, {tools::spr3Translate(1, -1)})}});
  models_->spr3(kFigure, m.build());
  load(tools::lev1MotionRoom());
  o_mbody* b = body({8, kLev1MotionFloor, 8}, "figure", 0, kFigure);
  SL_setfunction<void(int, r_vector&, r_vector&, r_vector&)>(GLcrc32("partsOf"), partCallback);
  SL_setfunction<void(int)>(GLcrc32("wrongShape"), [](int) { partKeys().push_back(-1); });
  const struct {
    const char* what;
    const char* function;
    uint32_t mask;
    std::vector<int> keys;
  } cases[] = {
      {"every part", "partsOf", 0, {int(kMeshA), int(kMeshB)}},
      {"group 1 hidden", "partsOf", 0x2, {int(kMeshA)}},
      {"another signature: no call", "wrongShape", 0, {}},
      {"unknown function: no call", "nobody", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    partKeys().clear();
    b->w40 = int32_t(c.mask);
    f_base_getobj3(b, GLcrc32(c.function));
    EXPECT_EQ(partKeys(), c.keys);
  }
}

TEST_F(Traces, CombinedTraceReportsTheNearerOfLevelAndObject) {
  load(tools::lev1MotionEntities());
  o_mmover* door = mover("slide", "door");
  o_mbody* b = body({6, kLev1MotionFloor, 3}, "body");
  r_vector from{4, -1.4f, 3}, delta{8, 0, 0};
  uint32_t object = 0, part = 0, entity = 0;
  float f = fG_traceline(from, delta, 0, object, part, entity);
  EXPECT_EQ(SL_resolve(object), b);
  EXPECT_EQ(entity, 0u);
  EXPECT_NEAR(4 + 8 * f, 6, 0.05f);
  f = fG_traceline(from, delta, SL_handle(b), object, part, entity);
  EXPECT_EQ(object, 0u);
  EXPECT_EQ(SL_resolve(entity), door);
  EXPECT_NEAR(4 + 8 * f, 9, 0.01f) << "the second vector is a delta";
}

}  // namespace

namespace trace_reach_test {

using tools::kLev1MotionFloor;

class TraceReach : public MotionWorld {};

// The body's check sphere (radius 0.5, its centre 0.9 above the feet) is wider than its box (0.4 each side): a line
// through the part of the sphere outside the box meets it, and a line that ends inside it (a view ray aimed at the
// centre) meets it too, at the segment's end.
TEST_F(TraceReach, ALineMeetsTheCheckSphereWhereverItEntersItAndWhereverItEnds) {
  load(tools::lev1MotionRoom());
  o_mbody* b = body({8, kLev1MotionFloor, 8}, "target");
  const float y = kLev1MotionFloor - 0.9f;
  const struct {
    const char* what;
    CXvec3 start, delta;
    bool hits;
  } cases[] = {
      {"through the centre", {8, y, 4}, {0, 0, 8}, true},
      {"0.45 aside, outside the box, inside the sphere", {8.45f, y, 4}, {0, 0, 8}, true},
      {"0.3 aside and 0.3 lower", {8.3f, y + 0.3f, 4}, {0, 0, 8}, true},
      {"ending at the centre", {8, y, 4}, {0, 0, 4}, true},
      {"ending just inside the sphere", {8, y, 4}, {0, 0, 3.6f}, true},
      {"0.55 aside, outside the sphere", {8.55f, y, 4}, {0, 0, 8}, false},
      {"ending before the sphere", {8, y, 4}, {0, 0, 3.4f}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tsl_base* hit = nullptr;
    const float f = f_traceline_objects(c.start, c.delta, nullptr, &hit, nullptr);
    if (!c.hits) {
      EXPECT_EQ(hit, nullptr);
      EXPECT_EQ(f, 1.0f);
      continue;
    }
    EXPECT_EQ(hit, b);
    EXPECT_LT(f, 1.0f);
    EXPECT_GE(c.start.z + f * c.delta.z, 7.5f - 1e-3f) << "not before the sphere";
  }
}

// A shot flying past the body 0.45 aside passes through its check sphere outside its box: it is touched.
TEST_F(TraceReach, AShotThroughTheCheckSphereOutsideTheBoxTouchesTheBody) {
  load(tools::lev1MotionRoom({.gravity = 0}));
  body({8, kLev1MotionFloor, 8}, "target");
  shot({8.45f, kLev1MotionFloor - 0.9f, 2}, {0, 0, 30}, "shot");
  frames(20);
  EXPECT_NE(std::find(motiontest::calls().begin(), motiontest::calls().end(), "target.touchedShot(shot)"),
            motiontest::calls().end());
}

}  // namespace trace_reach_test
