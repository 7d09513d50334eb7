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

// Drives the base enemy through its slots on a small built model and checks its state, fields and
// references. A scripted subclass replaces the perception, navigation and attack slots with
// functions that answer from the global gScript and note some of their calls there. SetUp
// registers both classes, builds the model and resets the script and random seed. The think table
// goes further: each row fixes the enemy's condition, the slot answers and the random draws, so
// one call takes a known branch whose results can be compared.
constexpr uint32_t kEnemyModel = 0x00307E55;
constexpr uint32_t kWalkA = 0x1001, kWalkB = 0x1002, kEnemyLoop = 0x1003;

// Scripted answers of the perception, navigation and attack slots, and what the attack animations were asked.
struct Script {
  // The defaults answer no, except that the enemy faces its target. A nearest of -1 matches none
  // of the path points used in the table, so a row has to name only the answers that matter to it.
  int shotLine = 0, kick = 0, shoot = 0, path = 0, minDist = 0, direct = 0, nearest = -1, facing = 1, repeat = 0;
  float throwAt = 0;
  std::vector<std::string> calls{};
};
// The slot functions are free functions and cannot reach the fixture, so the script is global. It
// must be reset before each use, or answers and calls from an earlier case would leak in.
Script gScript;

// Adds no fields, so the base class's init serves it and a pointer to it can be handled as
// o_baseenemy.
struct o_enemytest_scripted : o_baseenemy {};
int answerShotLine(o_enemytest_scripted*) { return gScript.shotLine; }
int answerKick(o_enemytest_scripted*) { return gScript.kick; }
int answerShoot(o_enemytest_scripted*) { return gScript.shoot; }
// The answer is an angle as well as a yes: 0 means no throw is possible, and any throw angle a row
// gives ends up in throwAngle.
float answerThrow(o_enemytest_scripted*) { return gScript.throwAt; }
// Reports success or failure without writing the point or touching the enemy's path. Rows that
// find a new path therefore still expect the old path length.
int answerPath(o_enemytest_scripted*, r_vector&, int) { return gScript.path; }
int answerMinDist(o_enemytest_scripted*, float) { return gScript.minDist; }
int answerDirect(o_enemytest_scripted*) { return gScript.direct; }
int answerPoint(o_enemytest_scripted*, r_vector&, float) { return gScript.nearest; }
int answerFacing(o_enemytest_scripted*) { return gScript.facing; }
void near(o_enemytest_scripted*) { gScript.calls.push_back("near"); }
void far(o_enemytest_scripted*) { gScript.calls.push_back("far"); }
void throwing(o_enemytest_scripted*, float) { gScript.calls.push_back("throw"); }
void nextTarget(o_enemytest_scripted*) { gScript.calls.push_back("next"); }
// The call is noted even when the answer is no, so the number of entries tells how often the
// question was asked.
int answerRepeat(o_enemytest_scripted*, int) {
  gScript.calls.push_back("repeat");
  return gScript.repeat;
}

void registerScripted() {
  // SetUp calls this for every test while registered classes stay known, so a second registration
  // has to be avoided.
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
      .method<&nextTarget>(slot_baseenemy_checkNextTarget)
      .method<&answerRepeat>(slot_baseenemy_doRepeatAnimation)
      .add();
}

class BaseEnemy : public TriggerLevel {
 protected:
  void SetUp() override {
    TriggerLevel::SetUp();
    // The base class goes first because registerScripted names it as the parent and reuses its
    // init function.
    SLregisterBaseenemy();
    registerScripted();
    tools::Spr3Builder m;
    m.box({-0.5f, -1.8f, -0.5f}, {0.5f, 0, 0.5f});
    // Thirty frames at 1/30 s run from 0 to about 0.97 s and so cover the latest sequence end,
    // 0.9.
    for (int i = 0; i < 30; ++i) m.frame({float(i) / 30.0f, {}});
    // The two walk sequences are held at their end and kEnemyLoop loops; the queue test depends on
    // this difference.
    m.sequence(kWalkA, 0.0f, 0.2f, 0);
    m.sequence(kWalkB, 0.3f, 0.5f, 0);
    m.sequence(kEnemyLoop, 0.6f, 0.9f, 1);
    m.sequence(GLcrc32("stehen"), 0.0f, 0.1f, 1);
    models_.spr3(kEnemyModel, m.build());
    gScript = {};
    GLrandomSeed(5);
  }
  void TearDown() override {
    // Objects go before the level is torn down and before models_ is destroyed along with the
    // fixture.
    GLslcppDestroyAllObjects();
    TriggerLevel::TearDown();
  }
  static o_baseenemy* make(const char* cls = "baseenemy", r_vector at = {0, 0, 0}) {
    // Creation by name lets the same helper build the scripted subclass. The position is taken by
    // value because the constructor arguments include a non-const reference, which needs a named
    // variable.
    return static_cast<o_baseenemy*>(SL_newByName<r_vector&, int>(cls, at, int(kEnemyModel)));
  }
  static bool in(const TXslObject* o, const char* state) { return o->stateCrc == GLcrc32(state); }
  tools::Spr3TestEntries models_;
};

TEST_F(BaseEnemy, SlotTableHasTheReprogrammingCallsAtEightyEightAndTheStatesFromOneHundredTwelve) {
  const TXslClass* c = GLslcppClass(GLslcppClassFind(GLcrc32("baseenemy")));
  ASSERT_NE(c, nullptr);
  // The table must have exactly this many slots, and the checks below pin single entries by
  // number; inserting a slot earlier would shift them.
  ASSERT_EQ(c->slots.size(), size_t(kBaseenemySlots));
  EXPECT_EQ(c->slots[88].name, "fC_baseenemy_umprogrammieren");
  EXPECT_EQ(c->slots[89].name, "fB_baseenemy_ende_umprogrammieren");
  const char* states[] = {"deactivated", "standing",  "walking",  "death_walking", "death_wander",
                          "directwalk",  "wander",    "dying",    "lookdead",      "dead",
                          "death",       "versinken", "playanim", "nothing"};
  // The fourteen states fill slots 112 to 125 in this order, and each is identified by the CRC of
  // its name.
  for (int i = 0; i < 14; ++i) EXPECT_EQ(c->slots[size_t(112 + i)].stateCrc, GLcrc32(states[i])) << states[i];
  // Pins the size of the record, so a field added or removed shows up here.
  EXPECT_EQ(c->size, 417u);
}

TEST_F(BaseEnemy, InitGivesTheStartValues) {
  o_baseenemy* e = make();
  // A distance of -1 stands for none, which the think table relies on for enemies without a near,
  // far or throw distance.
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
  // push returns a reference to the new element, so assigning to it fills the entry in place.
  e->activateTargets.push() = r_trigStruct{};
  e->activateTargets[0].target = t;
  e->activateTargets[0].mode = 5;
  e->path.push() = r_navPathNode{7, 9};
  e->path.push() = r_navPathNode{8, 10};
  e->animQueue.push() = int32_t(kWalkB);
  std::vector<uint32_t> image;
  ASSERT_TRUE(GLslcppSave(image));
  // Everything is destroyed before loading, so whatever is found afterwards must come from the
  // image. The pointers e and t are dead from here on.
  GLslcppDestroyAllObjects();
  // The image is a vector of 32-bit words while the load takes a length in bytes, hence the factor
  // 4.
  ASSERT_TRUE(GLslcppLoad(nullptr, image.data(), image.size() * 4));
  o_baseenemy* back = nullptr;
  // The loaded enemy has a new address, so it is looked up by class; the enumeration ends at the
  // first null.
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "baseenemy")) back = static_cast<o_baseenemy*>(o);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->target.get(), nullptr);
  EXPECT_TRUE(GLslcppObjectIsA(back->target.get(), "trigtest_obj"));
  ASSERT_EQ(back->activateTargets.size(), 1);
  // Both references must resolve to one and the same loaded object, not to two copies of it.
  EXPECT_EQ(back->activateTargets[0].target.get(), back->target.get());
  EXPECT_EQ(back->activateTargets[0].mode, 5);
  ASSERT_EQ(back->path.size(), 2);
  EXPECT_EQ(back->path[1].point, 8);
  EXPECT_EQ(back->path[1].edge, 10);
  ASSERT_EQ(back->animQueue.size(), 1);
  EXPECT_EQ(uint32_t(back->animQueue[0]), kWalkB);
}

TEST_F(BaseEnemy, ActivationHappensOnceAndFiresTheActivateTargetsOnce) {
  // The second pass sets contentMask to 2, which makes activation also set flag bit 2; with the
  // default mask of 1 that bit stays clear.
  for (const int flyer : {0, 1}) {
    o_baseenemy* e = make();
    if (flyer) e->contentMask = 2;
    e->flags |= 0x40;
    // The record of fired targets is shared by both passes, so it is emptied to make the final
    // count of 1 hold for each.
    trigtest::done().clear();
    o_trigtest_obj* t = trigtest::makeObject("woken");
    e->activateTargets.push() = r_trigStruct{};
    e->activateTargets[0].target = t;
    e->activateTargets[0].mode = 0;
    SL_stateset(e, GLcrc32("deactivated"));
    SL_call(e, slot_basetrigger_doTrigger, static_cast<TXslObject*>(nullptr), 37);
    // The enemy is already awake at this second trigger. If activation ran again, the activate
    // target would fire twice and the count would be 2.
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
    // Mood and attack mode start at values that the orders would change, so a row expecting 50
    // proves that the mood was left alone.
    e->mood = 50;
    e->attackMode = 3;
    o_trigtest_user* by = trigtest::makeUser();
    // Mode 21 makes the triggering user the target and drops the mood to -100, 31 starts wandering
    // for 3 seconds, 33 stands still and ends the attack, and 40 leaves mood and state as they
    // were.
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

TEST_F(BaseEnemy, AnimationQueuePlaysInOrderRepeatsALoopTheKindWantsAndAnUnknownIdChangesNothing) {
  o_baseenemy* e = make();
  SLlocalvec<int32_t> ids;
  for (const uint32_t id : {kWalkA, kWalkB, kEnemyLoop}) ids.push() = int32_t(id);
  // Starts the first id at once and queues the other two. Each follow call then takes one from the
  // queue and returns 1: kWalkA, kWalkB, kEnemyLoop, and then 0 because nothing is left.
  SL_call(e, slot_baseenemy_setAnimSequence, static_cast<SLvec<int32_t>&>(ids), 3);
  EXPECT_EQ(uint32_t(e->currentAnim), kWalkA);
  EXPECT_EQ(SL_call(e, slot_baseenemy_doFollowAnimation), 1);
  EXPECT_EQ(uint32_t(e->currentAnim), kWalkB);
  EXPECT_EQ(SL_call(e, slot_baseenemy_doFollowAnimation), 1);
  EXPECT_EQ(uint32_t(e->currentAnim), kEnemyLoop);
  EXPECT_EQ(SL_call(e, slot_baseenemy_doFollowAnimation), 0);
  // The flags are kept for comparison because a failed setAnim must leave both them and the
  // current animation untouched.
  const uint32_t flags = e->flags;
  EXPECT_EQ(SL_call(e, slot_baseanim_setAnim, 0xDEADu), 0);
  EXPECT_EQ(uint32_t(e->currentAnim), kEnemyLoop);
  EXPECT_EQ(e->flags, flags);

  // A looping sequence the kind wants repeated keeps playing, the queue waiting; a held one is never asked.
  o_baseenemy* k = make("enemytest_scripted");
  SLlocalvec<int32_t> looped;
  for (const uint32_t id : {kWalkA, kEnemyLoop, kWalkB}) looped.push() = int32_t(id);
  SL_call(k, slot_baseenemy_setAnimSequence, static_cast<SLvec<int32_t>&>(looped), 3);
  // kWalkA is held, so this call moves straight on to kEnemyLoop without asking, and kWalkB stays
  // queued.
  EXPECT_EQ(SL_call(k, slot_baseenemy_doFollowAnimation), 1);
  EXPECT_EQ(uint32_t(k->currentAnim), kEnemyLoop);
  EXPECT_TRUE(gScript.calls.empty()) << "the held first sequence is not asked to repeat";
  // While the answer is yes, each follow call returns 1 but takes nothing from the queue, so its
  // size stays 1 through three calls.
  gScript.repeat = 1;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(SL_call(k, slot_baseenemy_doFollowAnimation), 1);
    EXPECT_EQ(uint32_t(k->currentAnim), kEnemyLoop);
    EXPECT_EQ(k->animQueue.size(), 1);
  }
  gScript.repeat = 0;
  EXPECT_EQ(SL_call(k, slot_baseenemy_doFollowAnimation), 1);
  EXPECT_EQ(uint32_t(k->currentAnim), kWalkB);
  // Three calls answered yes and one answered no make four questions; the moves away from held
  // sequences add none.
  EXPECT_EQ(gScript.calls.size(), 4u);
}

// think and thinkAttack on a subclass whose navigation, perception and attack slots answer as scripted, each draw of
// the random generator played back: every branch of both, one row each.
TEST_F(BaseEnemy, ThinkAndThinkAttackTakeEachBranchTable) {
  enum Slot { kThink, kThinkAttack };
  enum Target { kNone, kAlive, kDead };
  // The modes expected after a change run from 0 to 5, so a 9 afterwards can only mean that the
  // mode was not written.
  constexpr int kUntouched = 9;  // the attack mode before the call
  // Real waiting times in the table are positive, which leaves -1 free as a marker.
  constexpr float kKept = -1;    // next think: left as it was
  struct Before {
    const char* state;
    float mood;
    Target target;
    // In thinkAttack the length decides how to approach: with 4 nodes the enemy walks straight at
    // its target, with 5 it searches for a new path.
    int pathLength;  // nodes 1.., the last at nav point 6
    // With the target 20 away, a near distance of 30 means too near, while 5 or -1 means that the
    // enemy may approach.
    float nearDist, farDist;
  };
  struct After {
    const char* state;
    int attackMode;
    float nextThink;  // seconds from now
    const char* calls;
    int pathAfter;  // -1: as before
  };
  struct Row {
    const char* name;
    Slot slot;
    Before before;  // the target 20 away; no throw distance
    Script answers;
    // Draws are consumed in the order in which the code asks, so adding, dropping or moving a
    // random decision shifts the meaning of every later entry in a row. Entries left over are not
    // checked.
    std::vector<int> draws;  // 0 makes every "one in n" true, 1 false; 16383 is a uniform draw of 0.5
    After after;
  };
  const Script none, shoots{.shoot = 1}, kicks{.kick = 1};
  // In thinkAttack the draws decide in turn on leaving the shot line, backing off, throwing and
  // wandering: {1, 1, 0, 1} throws, and {1, 1, 1, 0, ...} wanders. think spends its own draws
  // first. A hostile enemy on a path with {1, 0, 1, 1, 1} declines to dodge, wins the one-in-five
  // attack, and leaves the last three to thinkAttack, which then shoots.
  const Row rows[] = {
      // think
      {"think: one in ten out of the shot line",
       kThink,
       {"standing", 10, kAlive, 0, -1, 10},
       Script{.shotLine = 1},
       {0},
       {"playanim", kUntouched, kKept, "", -1}},
      {"think: no way out of the shot line, hostile without a path it attacks",
       kThink,
       {"standing", -1, kAlive, 0, -1, 10},
       shoots,
       {0, 1, 1, 1},
       {"playanim", 1, kKept, "far", -1}},
      {"think: hostile on a path attacks one time in five",
       kThink,
       {"walking", -1, kAlive, 2, -1, 10},
       shoots,
       {1, 0, 1, 1, 1},
       {"playanim", 1, kKept, "far", -1}},
      {"think: hostile on a path walks on four times in five",
       kThink,
       {"walking", -1, kAlive, 2, -1, 10},
       shoots,
       {1, 1},
       {"walking", kUntouched, kKept, "", 2}},
      {"think: no live target asks for the next",
       kThink,
       {"standing", 10, kNone, 0, -1, 10},
       none,
       {1, 1},
       {"standing", kUntouched, kKept, "next", -1}},
      {"think: a dead target too",
       kThink,
       {"standing", -1, kDead, 0, -1, 10},
       shoots,
       {1, 1},
       {"standing", kUntouched, kKept, "next", -1}},
      {"think: near the end of its path it walks straight",
       kThink,
       {"walking", 10, kAlive, 2, -1, 10},
       Script{.direct = 1},
       {1},
       {"walking", kUntouched, kKept, "", 0}},
      {"think: a path ending at the target's point is kept",
       kThink,
       {"walking", 10, kAlive, 3, -1, 10},
       Script{.path = 1, .nearest = 6},
       {1, 16383},
       {"walking", kUntouched, 1.5f, "", 3}},
      {"think: a path elsewhere is searched anew",
       kThink,
       {"standing", 10, kAlive, 3, -1, 10},
       Script{.path = 1, .nearest = 7},
       {1},
       {"walking", 5, 2, "", -1}},
      {"think: no new path, standing, it wanders one time in twenty",
       kThink,
       {"standing", 10, kAlive, 3, -1, 10},
       Script{.nearest = 7},
       {1, 0, 16383, 16383, 16383, 16383},
       {"wander", kUntouched, 0.5f, "", 3}},
      {"think: standing otherwise it stays",
       kThink,
       {"standing", 10, kAlive, 0, -1, 10},
       none,
       {1, 1},
       {"standing", kUntouched, kKept, "", -1}},
      {"think: walking it never turns to wander",
       kThink,
       {"walking", 10, kAlive, 0, -1, 10},
       none,
       {1, 0},
       {"walking", kUntouched, kKept, "", -1}},
      // thinkAttack
      {"attack: dying, nothing",
       kThinkAttack,
       {"dying", -1, kAlive, 0, -1, 10},
       kicks,
       {1, 1, 1, 1},
       {"dying", kUntouched, kKept, "", -1}},
      {"attack: not yet facing its target",
       kThinkAttack,
       {"standing", -1, kAlive, 0, -1, 10},
       Script{.kick = 1, .facing = 0},
       {1, 1, 1, 1},
       {"standing", 0, kKept, "", -1}},
      {"attack: walking it needs not face first",
       kThinkAttack,
       {"walking", -1, kAlive, 0, -1, 10},
       Script{.kick = 1, .facing = 0},
       {1, 1, 1, 1},
       {"playanim", 2, kKept, "near", -1}},
      {"attack: one time in three out of the shot line",
       kThinkAttack,
       {"standing", -1, kAlive, 0, -1, 10},
       Script{.shotLine = 1, .kick = 1},
       {0},
       {"playanim", 0, kKept, "", -1}},
      {"attack: too near, one time in fifteen it backs off to its far distance",
       kThinkAttack,
       {"standing", -1, kAlive, 0, 30, 10},
       Script{.kick = 1, .minDist = 1},
       {1, 0},
       {"walking", 4, 4, "", -1}},
      {"attack: too near without a far or throw distance it does not back off",
       kThinkAttack,
       {"standing", -1, kAlive, 0, 30, -1},
       Script{.kick = 1, .minDist = 1},
       {1, 0, 1, 1},
       {"playanim", 2, kKept, "near", -1}},
      {"attack: kick",
       kThinkAttack,
       {"standing", -1, kAlive, 0, -1, 10},
       Script{.kick = 1, .shoot = 1, .path = 1},
       {1, 1, 1, 1},
       {"playanim", 2, kKept, "near", -1}},
      {"attack: a throw one time in ten",
       kThinkAttack,
       {"standing", -1, kAlive, 0, -1, 10},
       Script{.shoot = 1, .throwAt = 0.4f},
       {1, 1, 0, 1},
       {"playanim", 3, kKept, "throw", -1}},
      {"attack: a throw always without a far distance",
       kThinkAttack,
       {"standing", -1, kAlive, 0, -1, -1},
       Script{.shoot = 1, .throwAt = 0.4f},
       {1, 1, 1, 1},
       {"playanim", 3, kKept, "throw", -1}},
      {"attack: no throw nine times in ten: it shoots",
       kThinkAttack,
       {"standing", -1, kAlive, 0, -1, 10},
       Script{.shoot = 1, .throwAt = 0.4f},
       {1, 1, 1, 1},
       {"playanim", 1, kKept, "far", -1}},
      {"attack: beyond its near distance it walks straight at the target",
       kThinkAttack,
       {"standing", -1, kAlive, 4, 5, 10},
       Script{.path = 1, .direct = 1},
       {1, 1, 1, 1},
       {"standing", 0, kKept, "", -1}},
      {"attack: on a long path it searches a new one",
       kThinkAttack,
       {"standing", -1, kAlive, 5, 5, 10},
       Script{.path = 1, .direct = 1},
       {1, 1, 1, 1},
       {"walking", 5, 2, "", -1}},
      {"attack: chase by path",
       kThinkAttack,
       {"standing", -1, kAlive, 0, -1, 10},
       Script{.path = 1},
       {1, 1, 1, 1},
       {"walking", 5, 2, "", -1}},
      {"attack: within its near distance it does not chase",
       kThinkAttack,
       {"standing", -1, kAlive, 0, 30, 10},
       Script{.path = 1, .direct = 1},
       {1, 1, 1, 1},
       {"standing", 0, kKept, "", -1}},
      {"attack: nothing possible, one time in twenty it wanders",
       kThinkAttack,
       {"standing", -1, kAlive, 0, -1, 10},
       none,
       {1, 1, 1, 0, 16383, 16383, 16383, 16383},
       {"wander", 0, 0.5f, "", -1}},
      {"attack: nothing possible",
       kThinkAttack,
       {"standing", -1, kAlive, 0, -1, 10},
       none,
       {1, 1, 1, 1},
       {"standing", 0, kKept, "", -1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Creating the enemy may use random numbers too, so each row starts from the same seed.
    GLrandomSeed(1);
    gScript = r.answers;
    gScript.calls.clear();
    o_baseenemy* e = make("enemytest_scripted");
    e->mood = r.before.mood;
    e->nearDist = r.before.nearDist;
    e->farDist = r.before.farDist;
    e->throwDist = -1;
    e->attackMode = kUntouched;
    if (r.before.target == kAlive) {
      e->target = trigtest::makeObject("prey");
      static_cast<o_base*>(e->target.get())->position = {20, 0, 0};
    } else if (r.before.target == kDead) {
      // A dead target has to be an enemy, since it is the health of 0 that marks it as dead. It is
      // also set as the object of anger so that the clearing of angryAt can be seen.
      o_baseenemy* dead = make();
      dead->health = 0;
      dead->position = {20, 0, 0};
      e->target = dead;
      e->angryAt = dead;
    }
    for (int i = 1; i <= r.before.pathLength; ++i) e->path.push() = r_navPathNode{i == r.before.pathLength ? 6 : i, 0};
    SL_stateset(e, GLcrc32(r.before.state));
    // A time far ahead that a float holds exactly, so the equality check below can tell whether
    // the call left it alone.
    e->nextThinkTime = 1e6f;
    // Installed only after the enemy is complete, so that creation and the state change cannot use
    // up draws meant for the call under test.
    GLrandomPlayBack(r.draws);
    // Read before the call, because the expected think times are relative to now.
    const float now = GLbaseenemyNow();
    SL_call(e, r.slot == kThink ? slot_baseenemy_think : slot_baseenemy_thinkAttack);
    EXPECT_TRUE(in(e, r.after.state)) << std::hex << e->stateCrc;
    EXPECT_EQ(e->attackMode, r.after.attackMode);
    if (r.after.nextThink == kKept) {
      EXPECT_EQ(e->nextThinkTime, 1e6f);
    } else {
      EXPECT_NEAR(e->nextThinkTime - now, r.after.nextThink, 1e-3f);
    }
    std::string calls;
    // Joins the calls with spaces, so an unexpected second call gives a text such as "near far"
    // and fails the comparison.
    for (const std::string& c : gScript.calls) calls += (calls.empty() ? "" : " ") + c;
    EXPECT_EQ(calls, r.after.calls);
    EXPECT_EQ(e->path.size(), r.after.pathAfter < 0 ? r.before.pathLength : r.after.pathAfter);
    if (r.before.target == kDead) {
      EXPECT_EQ(e->angryAt.get(), nullptr) << "its anger at a dead target ends";
    }
    if (std::string(r.after.state) == "wander") {
      // The row's uniform draws of about 0.5 give a wander time of 4 seconds from think and 2 from
      // thinkAttack; the tolerance absorbs the draw not being exactly one half.
      EXPECT_NEAR(e->stateTimer, r.slot == kThink ? 4 : 2, 1e-3f);
    }
    if (std::string(r.after.calls) == "throw") {
      // The replaced throw slot ignores its argument, so the angle must have been stored by
      // thinkAttack itself.
      EXPECT_FLOAT_EQ(e->throwAngle, 0.4f);
    }
    // Removes the enemy before the next row creates its own.
    SL_die(e);
  }
}

// Going, an enemy leaves nothing behind: it is out of the grid, its ambient source is gone, and the objects it held
// no longer count it among those that refer to them.
TEST_F(BaseEnemy, ExitTakesItsAmbientSourceAndReferencesAway) {
  load({});
  o_baseenemy* e = make("baseenemy", {128, -8, 128});
  // Taken while the enemy lives; a handle can be asked about it after death, when it must resolve
  // to null at once.
  const uint32_t handle = SL_handle(e);
  e->ambient = 3;
  o_trigtest_obj* held = trigtest::makeObject("held");
  e->target = held;
  e->savedTarget = held;
  e->primaryTargets.push() = static_cast<TXslObject*>(held);
  // One back reference each for target, savedTarget and the list entry. Holding the object three
  // times shows that exit releases every reference and not just one per object.
  ASSERT_EQ(SL_vector_size(held->backrefs), 3);
  ASSERT_NE(e->entry.link, 0u) << "in the grid";
  // Emptied just before the end, so the single line expected below must come from SL_die and carry
  // the source number 3 set above.
  trigtest::ambient().clear();
  SL_die(e);
  EXPECT_EQ(SL_resolve(handle), nullptr);
  EXPECT_EQ(e->entry.link, 0u) << "out of the grid (its memory is returned only at the frame's end)";
  EXPECT_EQ(trigtest::ambient(), std::vector<std::string>{"remove 3"});
  EXPECT_EQ(SL_vector_size(held->backrefs), 0) << "nothing refers to the held object";
}

}  // namespace
