// The walking states of the base enemy on a subclass whose navigation and perception answer as scripted: a walk
// that makes progress, a stuck walk that jumps, plans an escape or just wanders (staying in place), harm in
// content it may not enter, the kick it breaks off for, and the direct walk that ends without a living target.
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "level_fx_fixture.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"

namespace enemy_walking_test {

// Runs the walking states step by step and reads the outcome from the enemy's own fields. The stub
// methods stand in for navigation, content and jump checks: they return what the shared gAnswers
// holds and count two of the calls. A test sets gAnswers, has walker() build a model and an enemy
// in a named state, and then calls step(). SetUp registers the base class before the subclass and
// resets gAnswers, so that no answer leaks from one test into the next.
constexpr uint32_t kWalkerModel = 0x00307E56;
constexpr uint32_t kJump = 0x5DBCAEEFu;

struct Answers {
  // The defaults describe an enemy that navigation leads, that may enter the content before it and
  // that can neither jump nor kick. The stubs write escapeAsked and nearCalls; the other ints are
  // what a stub returns.
  int navWalk = 1, canJump = 0, legal = 1, kick = 0, canWalk = 1, escapeAsked = 0, nearCalls = 0;
  float stepLength = 0;  // how far a step of navWalk or doMove carries the enemy along x
};
Answers gAnswers;

struct o_enemytest_walker : o_baseenemy {};
int walkerNavWalk(o_enemytest_walker* self) {
  // The move comes before the answer, so the enemy is carried along even when navWalk is 0.
  self->position.x += gAnswers.stepLength;
  return gAnswers.navWalk;
}
int walkerCanJump(o_enemytest_walker*) { return gAnswers.canJump; }
int walkerLegal(o_enemytest_walker*, r_vector&, int& content) {
  content = 0;
  return gAnswers.legal;
}
int walkerKick(o_enemytest_walker*) { return gAnswers.kick; }
int walkerCanWalk(o_enemytest_walker*) { return gAnswers.canWalk; }
int walkerBack(o_enemytest_walker*) {
  ++gAnswers.escapeAsked;
  return 1;
}
void walkerNear(o_enemytest_walker*) { ++gAnswers.nearCalls; }
void walkerMove(o_enemytest_walker* self, int) { self->position.x += gAnswers.stepLength; }

void registerWalker() {
  // SetUp calls this for each test, and the class may still be registered from an earlier one; the
  // name must not be added twice.
  if (GLslcppClassFind(GLcrc32("enemytest_walker"))) return;
  SLclass<o_enemytest_walker, o_baseenemy>("enemytest_walker", 3)
      .init<&fD_baseenemy__666init>()
      .method<&walkerNavWalk>(slot_baseenemy_navWalk)
      .method<&walkerCanJump>(slot_baseenemy_canJump)
      .method<&walkerLegal>(slot_baseenemy_legalContent)
      .method<&walkerKick>(slot_baseenemy_canKickPlayer)
      .method<&walkerCanWalk>(slot_baseenemy_canWalk)
      .method<&walkerBack>(slot_baseenemy_navFindPathBack)
      .method<&walkerNear>(slot_baseenemy_playNearAttackAnimation)
      .method<&walkerMove>(slot_baseenemy_doMove)
      .add();
}

class EnemyWalking : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    SLregisterBaseenemy();
    registerWalker();
    gAnswers = {};
    GLrandomSeed(9);
  }
  void TearDown() override {
    GLslcppDestroyAllObjects();
    LevelFx::TearDown();
  }
  // A walker with (or without) the jump sequence, its next think far off, in `state`.
  o_baseenemy* walker(bool withJump, const char* state) {
    tools::Spr3Builder m;
    m.box({-0.5f, -1.8f, -0.5f}, {0.5f, 0, 0.5f});
    for (int i = 0; i < 10; ++i) m.frame({float(i) / 10.0f, {}});
    m.sequence(GLcrc32("stehen"), 0.0f, 0.4f, 1);
    if (withJump) m.sequence(kJump, 0.5f, 0.9f, 0);
    models_.spr3(kWalkerModel, m.build());
    r_vector at{100, -10, 100};
    auto* e = static_cast<o_baseenemy*>(SL_newByName<r_vector&, int>("enemytest_walker", at, int(kWalkerModel)));
    // Keeps thinking from interrupting the walk; the escape rows later find this value replaced by
    // a much nearer time.
    e->nextThinkTime = 1e6f;
    SL_stateset(e, GLcrc32(state));
    return e;
  }
  static bool in(const TXslObject* o, const char* state) { return o->stateCrc == GLcrc32(state); }
  tools::Spr3TestEntries models_;
};

TEST_F(EnemyWalking, AWalkThatMakesProgressGoesOnAndMovesItsCheckPoint) {
  gAnswers.stepLength = 0.3f;
  o_baseenemy* e = walker(false, "walking");
  for (int i = 0; i < 10; ++i) step();
  EXPECT_TRUE(in(e, "walking"));
  EXPECT_GT(e->lastPosition.x, 100.5f) << "the check point follows the enemy";
  EXPECT_EQ(e->moving, 1);
}

TEST_F(EnemyWalking, AStuckWalkJumpsPlansAnEscapeOrWanders) {
  const struct {
    const char* what;
    bool jumpSequence;
    int canJump, spawnFlags;
    const char* state;
    bool jumped, escape;
  } rows[] = {
      {"a jump it can make", true, 1, 0, "wander", true, false},
      {"no jump sequence: an escape path", false, 1, 0, "walking", false, true},
      {"cannot jump: an escape path", true, 0, 0, "walking", false, true},
      {"told to stay in place: neither", false, 0, 4, "wander", false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // The rows share one SetUp, so the answers are reset here. An escapeAsked of 1 left by the
    // second row would end the third row's loop before its first step.
    gAnswers = {};
    gAnswers.canJump = r.canJump;
    o_baseenemy* e = walker(r.jumpSequence, "walking");
    e->spawnFlags = r.spawnFlags;
    const float yaw = e->angles.y;
    // Stops at the first outcome, so that later steps cannot change the fields checked below. An
    // escape leaves the state at walking, which is why the counter has to end the loop too.
    for (int i = 0; i < 7 && in(e, "walking") && !gAnswers.escapeAsked; ++i) step();
    EXPECT_TRUE(in(e, r.state));
    EXPECT_EQ(bool(e->flags & kBaseenemyNoGravity), r.jumped);
    EXPECT_EQ(gAnswers.escapeAsked > 0, r.escape);
    EXPECT_NE(e->angles.y, yaw) << "it turns about a step";
    if (r.escape) {
      EXPECT_EQ(e->attackMode, 4);
      EXPECT_NEAR(e->nextThinkTime, clock_->levelTime + 10, 0.01f);
    } else {
      EXPECT_GE(e->stateTimer, 1.0f);
      EXPECT_LE(e->stateTimer, 3.0f);
    }
    // The next row's walker starts at the same point, so this one has to be gone first.
    SL_die(e);
  }
}

TEST_F(EnemyWalking, ContentItMayNotEnterHurtsAndAKickInReachIsTakenFirst) {
  gAnswers.legal = 0;
  gAnswers.stepLength = 2;
  o_baseenemy* e = walker(false, "walking");
  e->health = 10;
  step();
  EXPECT_EQ(e->health, 9);
  // Set only after the first step, so that the harm of that step, health 10 to 9, is seen without
  // a kick.
  gAnswers.kick = 1;
  step();
  EXPECT_TRUE(in(e, "playanim"));
  EXPECT_EQ(e->attackMode, 2);
  EXPECT_EQ(gAnswers.nearCalls, 1);
}

TEST_F(EnemyWalking, AWalkWithoutNavigationTurnsIntoADirectWalkThatEndsWithoutATarget) {
  gAnswers.navWalk = 0;
  o_baseenemy* e = walker(false, "walking");
  step();
  EXPECT_TRUE(in(e, "directwalk"));
  step();
  EXPECT_TRUE(in(e, "wander")) << "no target to walk at";
  EXPECT_EQ(e->moving, 0);
}

}  // namespace enemy_walking_test
