// The base enemy: its record and slot table, the record through a save and load, activation once, the orders by
// trigger, the animation queue on a built model, and think/thinkAttack on a subclass that answers as scripted.
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "natives/xsl_natives.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"
#include "trigger_fixture.h"

namespace {

constexpr uint32_t kEnemyModel = 0x00307E55;
constexpr uint32_t kWalkA = 0x1001, kWalkB = 0x1002, kEnemyLoop = 0x1003;

// Scripted answers of the perception, navigation and attack slots, and what the attack animations were asked.
struct Script {
  int shotLine = 0, kick = 0, shoot = 0, path = 0, minDist = 0, direct = 0, nearest = -1;
  float throwAt = 0;
  std::vector<std::string> calls;
};
Script gScript;

struct o_enemytest_scripted : o_baseenemy {};
int answerShotLine(o_enemytest_scripted*) { return gScript.shotLine; }
int answerKick(o_enemytest_scripted*) { return gScript.kick; }
int answerShoot(o_enemytest_scripted*) { return gScript.shoot; }
float answerThrow(o_enemytest_scripted*) { return gScript.throwAt; }
int answerPath(o_enemytest_scripted*, r_vector&, int) { return gScript.path; }
int answerMinDist(o_enemytest_scripted*, float) { return gScript.minDist; }
int answerDirect(o_enemytest_scripted*) { return gScript.direct; }
int answerPoint(o_enemytest_scripted*, r_vector&, float) { return gScript.nearest; }
int answerFacing(o_enemytest_scripted*) { return 1; }
void near(o_enemytest_scripted*) { gScript.calls.push_back("near"); }
void far(o_enemytest_scripted*) { gScript.calls.push_back("far"); }
void throwing(o_enemytest_scripted*, float) { gScript.calls.push_back("throw"); }

void registerScripted() {
  if (GLslcppClassFind(GLcrc32("enemytest_scripted"))) return;
  SLclass<o_enemytest_scripted, o_baseenemy>("enemytest_scripted", 3)
      .init<&fD_baseenemy__666init>()
      .method<&answerShotLine>(slot_baseenemy_getOutOfShotLine)
      .method<&answerKick>(slot_baseenemy_canKickPlayer)
      .method<&answerShoot>(slot_baseenemy_canShootPlayer)
      .method<&answerThrow>(slot_baseenemy_canThrowAtPlayer)
      .method<&answerPath>(slot_baseenemy_navFindPath)
      .method<&answerMinDist>(slot_baseenemy_navFindPathMinDist)
      .method<&answerDirect>(slot_baseenemy_startDirectWalk)
      .method<&answerPoint>(slot_baseenemy_findNavPoint)
      .method<&answerFacing>(slot_baseenemy_turnTowardsTarget)
      .method<&near>(slot_baseenemy_playNearAttackAnimation)
      .method<&far>(slot_baseenemy_playFarAttackAnimation)
      .method<&throwing>(slot_baseenemy_playThrowAttackAnimation)
      .add();
}

class BaseEnemy : public TriggerLevel {
 protected:
  void SetUp() override {
    TriggerLevel::SetUp();
    SLregisterBaseenemy();
    registerScripted();
    tools::Spr3Builder m;
    m.box({-0.5f, -1.8f, -0.5f}, {0.5f, 0, 0.5f});
    for (int i = 0; i < 30; ++i) m.frame({float(i) / 30.0f, {}});
    m.sequence(kWalkA, 0.0f, 0.2f, 0);
    m.sequence(kWalkB, 0.3f, 0.5f, 0);
    m.sequence(kEnemyLoop, 0.6f, 0.9f, 1);
    m.sequence(GLcrc32("stehen"), 0.0f, 0.1f, 1);
    models_.spr3(kEnemyModel, m.build());
    gScript = {};
    GLrandomSeed(5);
  }
  void TearDown() override {
    GLslcppDestroyAllObjects();
    TriggerLevel::TearDown();
  }
  static o_baseenemy* make(const char* cls = "baseenemy") {
    r_vector at{0, 0, 0};
    return static_cast<o_baseenemy*>(SL_newByName<r_vector&, int>(cls, at, int(kEnemyModel)));
  }
  static bool in(const TXslObject* o, const char* state) { return o->stateCrc == GLcrc32(state); }
  tools::Spr3TestEntries models_;
};

TEST_F(BaseEnemy, SlotTableHasTheReprogrammingCallsAtEightyEightAndTheStatesFromOneHundredTwelve) {
  const TXslClass* c = GLslcppClass(GLslcppClassFind(GLcrc32("baseenemy")));
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->slots.size(), size_t(kBaseenemySlots));
  EXPECT_EQ(c->slots[88].name, "fC_baseenemy_umprogrammieren");
  EXPECT_EQ(c->slots[89].name, "fB_baseenemy_ende_umprogrammieren");
  const char* states[] = {"deactivated", "standing",  "walking",  "death_walking", "death_wander",
                          "directwalk",  "wander",    "dying",    "lookdead",      "dead",
                          "death",       "versinken", "playanim", "nothing"};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(c->slots[size_t(112 + i)].stateCrc, GLcrc32(states[i])) << states[i];
  EXPECT_EQ(c->size, 417u);
}

TEST_F(BaseEnemy, InitGivesTheStartValues) {
  o_baseenemy* e = make();
  EXPECT_EQ(e->farDist, -1);
  EXPECT_EQ(e->nearDist, -1);
  EXPECT_EQ(e->throwDist, -1);
  EXPECT_EQ(e->health, 100);
  EXPECT_EQ(e->activateDist, 30);
  EXPECT_EQ(e->contentMask, 1);
  EXPECT_EQ(e->percentValue, 1);
  EXPECT_EQ(e->pathCostFactor, 1);
  EXPECT_EQ(e->keys, 11u);
}

TEST_F(BaseEnemy, SaveAndLoadKeepTargetListsPathAndQueue) {
  o_baseenemy* e = make();
  o_trigtest_obj* t = trigtest::makeObject("watcher");
  e->target = t;
  e->activateTargets.push() = r_trigStruct{};
  e->activateTargets[0].target = t;
  e->activateTargets[0].mode = 5;
  e->path.push() = r_navPathNode{7, 9};
  e->path.push() = r_navPathNode{8, 10};
  e->animQueue.push() = int32_t(kWalkB);
  std::vector<uint32_t> image;
  ASSERT_TRUE(GLslcppSave(image));
  GLslcppDestroyAllObjects();
  ASSERT_TRUE(GLslcppLoad(nullptr, image.data(), image.size() * 4));
  o_baseenemy* back = nullptr;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "baseenemy")) back = static_cast<o_baseenemy*>(o);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->target.get(), nullptr);
  EXPECT_TRUE(GLslcppObjectIsA(back->target.get(), "trigtest_obj"));
  ASSERT_EQ(back->activateTargets.size(), 1);
  EXPECT_EQ(back->activateTargets[0].target.get(), back->target.get());
  EXPECT_EQ(back->activateTargets[0].mode, 5);
  ASSERT_EQ(back->path.size(), 2);
  EXPECT_EQ(back->path[1].point, 8);
  EXPECT_EQ(back->path[1].edge, 10);
  ASSERT_EQ(back->animQueue.size(), 1);
  EXPECT_EQ(uint32_t(back->animQueue[0]), kWalkB);
}

TEST_F(BaseEnemy, ActivationHappensOnceAndFiresTheActivateTargetsOnce) {
  for (const int flyer : {0, 1}) {
    o_baseenemy* e = make();
    if (flyer) e->contentMask = 2;
    e->flags |= 0x40;
    trigtest::done().clear();
    o_trigtest_obj* t = trigtest::makeObject("woken");
    e->activateTargets.push() = r_trigStruct{};
    e->activateTargets[0].target = t;
    e->activateTargets[0].mode = 0;
    SL_stateset(e, GLcrc32("deactivated"));
    SL_call(e, slot_basetrigger_doTrigger, static_cast<TXslObject*>(nullptr), 37);
    SL_call(e, slot_basetrigger_doTrigger, static_cast<TXslObject*>(nullptr), 0);
    EXPECT_TRUE(in(e, "standing"));
    EXPECT_EQ(e->perceptionFlags & 0x20, 0x20);
    EXPECT_EQ(e->flags & 0x40, 0u);
    EXPECT_EQ(bool(e->flags & 2), bool(flyer));
    EXPECT_EQ(trigtest::done().size(), 1u) << "flyer " << flyer;
  }
}

TEST_F(BaseEnemy, OrdersByTriggerMode) {
  struct Row {
    int mode;
    float mood;
    const char* state;
    int attackMode;
  };
  const Row rows[] = {
      {21, -100, "start", 0},
      {31, 50, "wander", 0},
      {33, 50, "standing", 0},
      {40, 50, "start", 0},
  };
  for (const Row& r : rows) {
    o_baseenemy* e = make();
    e->mood = 50;
    e->attackMode = 3;
    o_trigtest_user* by = trigtest::makeUser();
    SL_call(e, slot_basetrigger_doTrigger, static_cast<TXslObject*>(by), r.mode);
    EXPECT_EQ(e->mood, r.mood) << r.mode;
    EXPECT_TRUE(in(e, r.state)) << r.mode;
    if (r.mode == 33) {
      EXPECT_EQ(e->attackMode, 0);
    }
    if (r.mode == 21) {
      EXPECT_EQ(e->target.get(), by);
    }
    if (r.mode == 31) {
      EXPECT_EQ(e->stateTimer, 3);
    }
  }
}

TEST_F(BaseEnemy, AnimationQueuePlaysInOrderAndAnUnknownIdChangesNothing) {
  o_baseenemy* e = make();
  SLlocalvec<int32_t> ids;
  for (const uint32_t id : {kWalkA, kWalkB, kEnemyLoop}) ids.push() = int32_t(id);
  SL_call(e, slot_baseenemy_setAnimSequence, static_cast<SLvec<int32_t>&>(ids), 3);
  EXPECT_EQ(uint32_t(e->currentAnim), kWalkA);
  EXPECT_EQ(SL_call(e, slot_baseenemy_doFollowAnimation), 1);
  EXPECT_EQ(uint32_t(e->currentAnim), kWalkB);
  EXPECT_EQ(SL_call(e, slot_baseenemy_doFollowAnimation), 1);
  EXPECT_EQ(uint32_t(e->currentAnim), kEnemyLoop);
  EXPECT_EQ(SL_call(e, slot_baseenemy_doFollowAnimation), 0);
  const uint32_t flags = e->flags;
  EXPECT_EQ(SL_call(e, slot_baseanim_setAnim, 0xDEADu), 0);
  EXPECT_EQ(uint32_t(e->currentAnim), kEnemyLoop);
  EXPECT_EQ(e->flags, flags);
}

TEST_F(BaseEnemy, ThinkAttackChoosesByWhatTheEnemyCanDo) {
  struct Row {
    const char* name;
    int kick, shoot, path;
    float throwAt, farDist;
    int attackMode;
    const char* state;
    const char* call;
  };
  const Row rows[] = {
      {"kick", 1, 1, 1, 0, 10, 2, "playanim", "near"},
      {"throw without far distance", 0, 1, 0, 0.4f, -1, 3, "playanim", "throw"},
      {"shoot", 0, 1, 0, 0, 10, 1, "playanim", "far"},
      {"chase by path", 0, 0, 1, 0, 10, 5, "walking", ""},
      {"nothing possible", 0, 0, 0, 0, 10, 0, "standing", ""},
  };
  for (const Row& r : rows) {
    GLrandomSeed(1);
    gScript = {};
    gScript.kick = r.kick;
    gScript.shoot = r.shoot;
    gScript.path = r.path;
    gScript.throwAt = r.throwAt;
    o_baseenemy* e = make("enemytest_scripted");
    e->farDist = r.farDist;
    e->target = trigtest::makeObject("prey");
    static_cast<o_base*>(e->target.get())->position = {20, 0, 0};
    SL_stateset(e, GLcrc32("standing"));
    SL_call(e, slot_baseenemy_thinkAttack);
    EXPECT_EQ(e->attackMode, r.attackMode) << r.name;
    if (std::string(r.state) != "standing") {
      EXPECT_TRUE(in(e, r.state)) << r.name;
    }
    if (*r.call) {
      ASSERT_EQ(gScript.calls.size(), 1u) << r.name;
      EXPECT_EQ(gScript.calls[0], r.call) << r.name;
    }
  }
}

TEST_F(BaseEnemy, HostileThinkAttacksAndAPathToTheTargetsPointIsKept) {
  GLrandomSeed(3);
  o_baseenemy* e = make("enemytest_scripted");
  e->target = trigtest::makeObject("prey");
  e->mood = -1;
  gScript.shoot = 1;
  SL_stateset(e, GLcrc32("standing"));
  SL_call(e, slot_baseenemy_think);
  EXPECT_EQ(e->attackMode, 1);

  o_baseenemy* friendly = make("enemytest_scripted");
  friendly->target = trigtest::makeObject("goal");
  friendly->mood = 10;
  friendly->path.push() = r_navPathNode{3, 0};
  friendly->path.push() = r_navPathNode{4, 0};
  friendly->path.push() = r_navPathNode{6, 0};
  gScript = {};
  gScript.nearest = 6;
  gScript.path = 1;
  SL_stateset(friendly, GLcrc32("standing"));
  SL_call(friendly, slot_baseenemy_think);
  if (!in(friendly, "playanim")) {
    EXPECT_TRUE(in(friendly, "walking"));
    EXPECT_NE(friendly->attackMode, 5) << "the path already ends at the target's point: no new search";
  }
}

// Going, an enemy leaves nothing behind: its ambient source is gone, and the objects it held no longer count it
// among those that refer to them.
TEST_F(BaseEnemy, ExitTakesItsAmbientSourceAndReferencesAway) {
  o_baseenemy* e = make();
  const uint32_t handle = SL_handle(e);
  e->ambient = 3;
  o_trigtest_obj* held = trigtest::makeObject("held");
  e->target = held;
  e->savedTarget = held;
  e->primaryTargets.push() = static_cast<TXslObject*>(held);
  ASSERT_EQ(SL_vector_size(held->backrefs), 3);
  trigtest::ambient().clear();
  SL_die(e);
  EXPECT_EQ(SL_resolve(handle), nullptr);
  EXPECT_EQ(trigtest::ambient(), std::vector<std::string>{"remove 3"});
  EXPECT_EQ(SL_vector_size(held->backrefs), 0) << "nothing refers to the held object";
}

}  // namespace
