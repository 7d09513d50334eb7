// The demo camera's path: points passed in order and looped, the camera facing ahead; and the level id option.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>

#include "core/xoptions.h"
#include "game/scripts/root/sl_demo.h"
#include "level/xlev1_entity.h"
#include "level/xlev1_load.h"
#include "quelm_paths.h"
#include "support/HostHarness.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_fixtures.h"
#include "tools/lib/model/spr3_testgen.h"
#include "tools/lib/model/spr3_text.h"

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

// ------------------------------------------------------------------ the demo in the running host

// One room (0..256 x -128..0 x 0..256) holding the walking figure at (128, -8, 160) turned 30 degrees, a player
// start at (64, -56, 64) facing north (angle 90) and, when asked, three navigation points 4 units apart.
tools::Lev1Builder demoRoom(bool navPoints, bool pawn = false) {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  b.addRoom({.name = "room", .planes = tools::lev1BoxPlanes({0, -128, 0}, {256, 0, 256}), .material = "stone"});
  if (navPoints) {
    b.addNavPoint({.name = "a", .pos = {128, -56, 64}});
    b.addNavPoint({.name = "b", .pos = {128, -56, 68}});
    b.addNavPoint({.name = "c", .pos = {132, -56, 68}});
  }
  // Editor units and axes: (a, b, c) is (a / 32, -c / 32, b / 32) in the engine.
  b.addEntity({.className = "#EE159D73", .props = {{"origin", "2048 2048 1792"}, {"angle", "90"}}});
  char model[16];
  std::snprintf(model, sizeof model, "0x%08X", tools::kSampleFigureId);
  b.addEntity(
      {.className = "decoration", .props = {{"model", model}, {"origin", "4096 5120 256"}, {"angles", "0 30 0"}}});
  // A door of its own geometry and a sky box around the eye.
  b.addEntity({.className = "func_door",
               .props = {{"targetname", "door1"}},
               .geometry = tools::lev1BoxPlanes({96, -64, 96}, {104, 0, 160}),
               .material = "stone"});
  // A pawn at (120, -56, 64) holding key 0x10.
  if (pawn)
    b.addEntity(
        {.className = "demo_pawn", .props = {{"name", "walker"}, {"origin", "3840 2048 1792"}, {"keys", "0x10"}}});
  b.addEntity({.className = "sky",
               .geometry = tools::lev1BoxPlanes({-100, -100, -100}, {100, 100, 100}),
               .material = "stone",
               .inward = true});
  return b;
}

// The demo world over a builder level served as the demo level, with the walking figure's models.
// The pawn's model, built from the content's own description.
void servePawnModel(tools::Spr3TestEntries& models) {
  std::ifstream in(std::string(QUELM_SOURCE_DIR) + "/content/models/pawn.txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  for (const tools::ModelEntry& m : tools::spr3ParseDescription(text.str())) models.obj3(m.id, m.data);
}

TXhostOptions flythrough() {
  TXhostOptions o = testsupport::HostHarness::headless();
  o.flythrough = true;
  return o;
}

struct DemoRun {
  explicit DemoRun(bool navPoints, bool pawn = false) : level(kDemoLevelId, demoRoom(navPoints, pawn).build()) {
    servePawnModel(models);
    models.obj3(tools::kSampleCrateId, tools::spr3SampleCrate().build());
    models.spr3(tools::kSampleFigureId, tools::spr3SampleFigure().build());
    h.advanceMs = 100;  // 0.4 units of flight a pass
    // The root objects are made; the world's states then load the level, which makes the camera.
    for (int i = 0; i < 40 && !find<o_demo_cam>("demo_cam"); ++i) h.pass();
  }
  template <class T>
  T* find(const char* className) {
    for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
      if (GLslcppObjectIsA(o, className)) return static_cast<T*>(o);
    return nullptr;
  }
  // A --flythrough run: the player start gives the demo camera. First: its start-up sets up the data the entries
  // below are served into.
  testsupport::HostHarness h{flythrough()};
  tools::Spr3TestEntries models;
  const tools::Lev1TestEntries level;
};

CXvec3 positionOf(o_camera* c) {
  const float* w = reinterpret_cast<const float*>(c);
  return {w[10], w[11], w[12]};
}

TEST(DemoRun, TheCameraPassesTheNavigationPointsInOrderAndLoops) {
  DemoRun run(true);
  auto* cam = run.find<o_demo_cam>("demo_cam");
  ASSERT_NE(cam, nullptr);
  const std::vector<CXvec3> points = {{128, -56, 64}, {128, -56, 68}, {132, -56, 68}};
  std::vector<int> order;
  for (int i = 0; i < 80; ++i) {
    const int before = cam->next;
    run.h.pass();
    if (cam->next != before) {
      order.push_back(before);
      // It has just passed point `before`: no further from it than one pass of flight.
      const CXvec3 d = positionOf(cam) - points[size_t(before)];
      EXPECT_LE(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 0.41f) << "after point " << before;
    }
  }
  ASSERT_GE(order.size(), 4u);
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], int((i + 1) % 3)) << i;
}

TEST(DemoRun, ModelEntitiesAnimateWhereTheyStand) {
  DemoRun run(true);
  o_base* figure = nullptr;  // the first model entity (the player stand-in is a base too)
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (!figure && GLslcppObjectClass(o)->name == "base") figure = static_cast<o_base*>(o);
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(uint32_t(figure->model), tools::kSampleFigureId);
  EXPECT_NEAR(figure->position.x, 128, 1e-3f);
  EXPECT_NEAR(figure->position.y, -8, 1e-3f);
  EXPECT_NEAR(figure->position.z, 160, 1e-3f);
  EXPECT_NEAR(figure->angles.y, 30, 1e-3f);
  const CXvec3 at = figure->position;
  const float* w = reinterpret_cast<const float*>(figure);
  std::vector<float> times;
  for (int i = 0; i < 3; ++i) {
    run.h.pass();
    times.push_back(w[18]);
    EXPECT_EQ(figure->position, at) << "pass " << i;
  }
  EXPECT_NE(times[0], times[1]) << "its first sequence plays";
  EXPECT_NE(times[1], times[2]);
}

// An entity with geometry and no model (a door) gets an entity object, so the level draws it; the sky does not
// (the level draws it around the eye).
TEST(DemoRun, EntitiesWithGeometryAreLinkedSoTheLevelDrawsThem) {
  DemoRun run(true);
  ASSERT_NE(pLoaded, nullptr);
  ASSERT_EQ(pLoaded->infos.size(), 4u);
  EXPECT_EQ(pLoaded->infos[0], nullptr) << "the player start";
  EXPECT_EQ(pLoaded->infos[1], nullptr) << "the figure is a model object";
  ASSERT_NE(pLoaded->infos[2], nullptr) << "the door";
  EXPECT_NE(GLlev1GeometryGet(*pLoaded->infos[2]), nullptr);
  EXPECT_EQ(pLoaded->infos[3], nullptr) << "the sky";
}

TEST(DemoRun, WithoutNavigationPointsTheCameraStandsAtThePlayerStart) {
  DemoRun run(false);
  auto* cam = run.find<o_demo_cam>("demo_cam");
  ASSERT_NE(cam, nullptr);
  for (int i = 0; i < 3; ++i) run.h.pass();
  const CXvec3 p = positionOf(cam);
  EXPECT_NEAR(p.x, 64, 1e-3f);
  EXPECT_NEAR(p.y, -56, 1e-3f);
  EXPECT_NEAR(p.z, 64, 1e-3f);
  // Angle 90 faces the editor's north, engine +z: yaw 0.
  const CXvec3 facing = GLdemoFacing({0, 0, 1});
  EXPECT_NEAR(reinterpret_cast<const float*>(cam)[8], facing.y, 1e-3f);
}

TEST(DemoRun, ALevelPawnHoldsItsKeysAndWalksTheNavigationPoints) {
  DemoRun run(true, true);
  auto* pawn = run.find<o_demo_pawn>("demo_pawn");
  ASSERT_NE(pawn, nullptr);
  EXPECT_STREQ(GLdemoPawnName(pawn), "walker");
  EXPECT_EQ(pawn->keys, 0x10u);
  EXPECT_EQ(uint32_t(pawn->model), kDemoPawnModel);
  const CXvec3 start = pawn->position;
  run.h.passes(5);
  EXPECT_NE(pawn->position, start) << "it walks the navigation points";
}

TEST(DemoRun, ArrowKeysFlyTheCameraAndLeaveThePawnToItsPath) {
  DemoRun run(true, true);
  auto* pawn = run.find<o_demo_pawn>("demo_pawn");
  auto* cam = run.find<o_demo_cam>("demo_cam");
  ASSERT_NE(pawn, nullptr);
  ASSERT_NE(cam, nullptr);
  run.h.advanceMs = 50;
  const int nextNav = pawn->nextNav;
  const CXvec3 pawnAt = pawn->position;
  run.h.holdKey(203, true);  // left
  run.h.passes(3);
  run.h.holdKey(203, false);
  EXPECT_EQ(cam->manual, 1) << "the camera took the keys";
  EXPECT_TRUE(pawn->position != pawnAt || pawn->nextNav != nextNav) << "the pawn walks on along its path";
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
