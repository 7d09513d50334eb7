// How a base enemy moves on a built level: walking, swimming or flying by its water depth, content and figure; the
// footstep sample by the floor's material; splashes while wading and on entering deep water.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "core/xsl_id.h"
#include "game/physics/physics.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/world/sl_baseanim.h"
#include "level/xlev1_load.h"
#include "level_fx_fixture.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"

namespace enemy_move_test {

constexpr uint32_t kMoverModel = 0x00307E70, kGroundModel = 0x00307E71;  // with and without `fliegen`

// A stone room 40 x 10 x 40 (inside 0.5 walls: the floor's surface at y -0.5, of step sound kind 3) with eight
// floor plates half a unit high, one of each step sound kind 0..7, in a row along z 5..8.
constexpr float kFloorY = -0.5f, kPlateY = -1.0f;
tools::Lev1Builder moveRoom() {
  tools::Lev1Builder b;
  b.addMedium({.name = "air"});
  b.addMaterial({.name = "floor", .texture = 0x00010001, .friction = 1.0f, .sound = 3});
  for (int k = 0; k < 8; ++k)
    b.addMaterial({.name = "kind" + std::to_string(k), .texture = 0x00010001, .friction = 1.0f, .sound = k});
  b.addRoom({.name = "room",
             .planes = tools::lev1BoxPlanes({0, -10, 0}, {40, 0, 40}),
             .wall = 0.5f,
             .material = "floor",
             .medium = "air"});
  for (int k = 0; k < 8; ++k) {
    const float x = 2 + 4.5f * float(k);
    b.addSolid({.room = "room",
                .planes = tools::lev1BoxPlanes({x, kPlateY, 5}, {x + 3, kFloorY, 8}),
                .material = "kind" + std::to_string(k)});
  }
  return b;
}

// What the mover played, by sample id.
std::vector<uint32_t>& played() {
  static std::vector<uint32_t> p;
  return p;
}
struct o_movetest_kind : o_baseenemy {};
void moveRecordSound(o_movetest_kind*, int sound) { played().push_back(uint32_t(sound)); }
void registerMover() {
  if (GLslcppClassFind(GLcrc32("movetest_kind"))) return;
  SLclass<o_movetest_kind, o_baseenemy>("movetest_kind", 3)
      .init<&fD_baseenemy__666init>()
      .method<&moveRecordSound>(slot_baseenemy_doPlaySound)
      .add();
}

class EnemyMove : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    SLregisterBaseenemy();
    registerMover();
    for (const uint32_t id : {kMoverModel, kGroundModel}) {
      tools::Spr3Builder m;
      m.box({-0.4f, -1.8f, -0.4f}, {0.4f, 0, 0.4f});
      for (int i = 0; i < 20; ++i) m.frame({float(i) / 10.0f, {}});
      m.sequence(GLcrc32("stehen"), 0.0f, 0.4f, 1);
      m.sequence(GLcrc32("gehen"), 0.5f, 0.9f, 1);
      m.sequence(GLcrc32("schwimmen"), 1.0f, 1.4f, 1);
      if (id == kMoverModel) m.sequence(GLcrc32("fliegen"), 1.5f, 1.9f, 1);
      models_.spr3(id, m.build());
    }
    loadLevel(moveRoom(), {});
    GLlev1GlobalWater(false);
    GLrandomSeed(56);
    played().clear();
  }
  void TearDown() override {
    GLlev1GlobalWater(false);
    GLslcppDestroyAllObjects();
    LevelFx::TearDown();
  }
  // A mover standing at `at`, parked so that only the test moves it.
  o_movetest_kind* mover(CXvec3 at, int contentMask, uint32_t model = kMoverModel) {
    r_vector p{at.x, at.y, at.z};
    auto* e = static_cast<o_movetest_kind*>(SL_newByName<r_vector&, int>("movetest_kind", p, int(model)));
    e->contentMask = contentMask;
    e->nextThinkTime = 1e6f;
    SL_stateset(e, GLcrc32("nothing"));
    return e;
  }
  // The level-wide water surface `height` above the floor (none for a negative height).
  static void water(float height) {
    GLlev1GlobalWater(height >= 0);
    if (height >= 0) GLlev1GlobalWaterPos(kFloorY - height);
  }
  // One frame's choice of movement with the last sequence ended.
  static void move(o_baseenemy* e) {
    e->flags |= kBaseSequenceEnded;
    SL_call(e, slot_baseenemy_doMove, 0);
  }
  // The splash rings made since the last call.
  int newSplashes() {
    int n = 0;
    for (TXslObject* o : objectsOf("wassersplash"))
      if (splashes_.insert(SL_handle(o)).second) ++n;
    return n;
  }
  tools::Spr3TestEntries models_;
  std::set<uint32_t> splashes_;
};

TEST_F(EnemyMove, WalkSwimOrFlyByDepthContentAndFigureTable) {
  constexpr int kWalker = 1, kFlyer = 2, kSwimmer = 4;
  const struct {
    const char* what;
    int contentMask;
    uint32_t model;
    float water;  // surface above the floor; -1 none
    CXvec3 at;
    const char* seq;  // "" the sequence is not touched
    float response;   // movement response
    bool noGravity;
  } rows[] = {
      {"a walker on dry floor walks", kWalker, kMoverModel, -1, {20, kFloorY, 20}, "gehen", 1.0f, false},
      {"wading 0.5 deep a walker goes on on foot",
       kWalker,
       kGroundModel,
       0.5f,
       {20, kFloorY, 20},
       "gehen",
       1.0f,
       false},
      {"deep water a walker may not enter: it stops", kWalker, kMoverModel, 2.5f, {20, kFloorY, 20}, "", 1.0f, false},
      {"a swimmer 2.5 deep swims", kSwimmer, kMoverModel, 2.5f, {20, kFloorY, 20}, "schwimmen", 0.8f, true},
      {"a swimmer 0.5 deep wades", kSwimmer, kGroundModel, 0.5f, {20, kFloorY, 20}, "gehen", 1.0f, false},
      {"a flyer flies", kFlyer, kMoverModel, -1, {20, -3.5f, 20}, "fliegen", 0.2f, true},
      {"a flyer without a flying sequence walks", kFlyer, kGroundModel, -1, {20, kFloorY, 20}, "gehen", 1.0f, false},
      {"outside the level it flies", kWalker, kMoverModel, -1, {80, kFloorY, 20}, "fliegen", 0.2f, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    water(r.water);
    o_movetest_kind* e = mover(r.at, r.contentMask, r.model);
    e->w45 = 0.5f;
    e->flags &= ~kBaseenemyNoGravity;
    const int32_t before = e->currentAnim;
    move(e);
    EXPECT_EQ(uint32_t(e->currentAnim), *r.seq ? GLcrc32(r.seq) : uint32_t(before));
    EXPECT_FLOAT_EQ(e->w45, r.response);
    EXPECT_EQ(bool(e->flags & kBaseenemyNoGravity), r.noGravity);
    SL_die(e);
  }
}

TEST_F(EnemyMove, AStepSoundsByTheFloorsMaterialTable) {
  const uint32_t bySoundKind[8] = {0x20000545u, 0x20000550u, 0x20000554u, 0x20000545u,
                                   0x20000558u, 0x2000055Cu, 0x20000562u, 0x20000566u};
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE("sound kind " + std::to_string(k));
    o_movetest_kind* e = mover({3.5f + 4.5f * float(k), kPlateY, 6.5f}, 1, kGroundModel);
    played().clear();
    move(e);
    EXPECT_EQ(played(), std::vector<uint32_t>{bySoundKind[k]});
    SL_die(e);
  }
  o_movetest_kind* e = mover({20, kFloorY, 20}, 1, kGroundModel);
  played().clear();
  move(e);
  EXPECT_EQ(played(), std::vector<uint32_t>{0x20000545u}) << "the room's floor, kind 3";
  played().clear();
  e->flags &= ~kBaseSequenceEnded;
  SL_call(e, slot_baseenemy_doMove, 0);
  EXPECT_TRUE(played().empty()) << "a step only as a sequence ends";
}

// Wading (0.001 to 1.5 deep) rings the surface every 0.1 to 0.3 s; dry or deeper, never.
TEST_F(EnemyMove, WadingSplashesComeATenthToThreeTenthsOfASecondApart) {
  const struct {
    const char* what;
    float water;
    bool splashes;
  } rows[] = {
      {"dry", -1, false}, {"knee deep", 0.5f, true}, {"chest deep", 1.3f, true}, {"over its head", 2.5f, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    water(r.water);
    o_movetest_kind* e = mover({20, kFloorY, 20}, 1, kGroundModel);
    newSplashes();
    std::vector<float> at;
    for (int i = 0; i < 90; ++i) {
      step(33);
      e->wassertiefe = GLenemyWaterDepth(e->position);
      SL_call(e, SLslot<void(int)>{kBeDoWalk}, 0);
      if (newSplashes() > 0) at.push_back(GLbaseenemyNow());
    }
    EXPECT_EQ(!at.empty(), r.splashes);
    for (size_t i = 1; i < at.size(); ++i) {
      EXPECT_GE(at[i] - at[i - 1], 0.1f - 0.001f) << i;
      EXPECT_LE(at[i] - at[i - 1], 0.3f + 0.034f) << i;
    }
    SL_die(e);
  }
}

// Going 0.5 deeper or more at once rings the surface, once in 1.5 s however often the depth rises again.
TEST_F(EnemyMove, EnteringDeepWaterSplashesOnceInOneAndAHalfSeconds) {
  o_movetest_kind* e = mover({20, kFloorY, 20}, 4);
  const auto checkAt = [&](float water) {
    this->water(water);
    step(100);
    SL_call(e, SLslot<void()>{kBeCheckCreateWaterSplashEnemy});
    return newSplashes();
  };
  newSplashes();
  EXPECT_EQ(checkAt(-1), 0) << "dry";
  EXPECT_EQ(checkAt(0.3f), 0) << "0.2 deeper: not enough";
  EXPECT_EQ(checkAt(2.0f), 1) << "in";
  EXPECT_EQ(checkAt(2.0f), 0) << "staying in";
  EXPECT_EQ(checkAt(-1), 0) << "out";
  EXPECT_EQ(checkAt(2.0f), 0) << "in again 0.3 s after the splash";
  for (int i = 0; i < 12; ++i) checkAt(-1);
  EXPECT_EQ(checkAt(2.0f), 1) << "in again 1.6 s after";
}

}  // namespace enemy_move_test
