// The base enemy's attacks, damage and death: the aim arithmetic, shots released at armed frames, the damage
// table with its thresholds, falls and crumbles, friendly fire, the kick gate, mood lists, lying as if dead,
// dying with its goodies, and the drone's reprogramming that gives everything back when it ends.
#include <cmath>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/physics/moves.h"
#include "game/physics/physics.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/enemies/sl_enemies.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/player/sl_goodies.h"
#include "game/scripts/player/sl_items.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "level/xlev1_decal.h"
#include "level_fx_fixture.h"
#include "natives/xsl_natives.h"
#include "platform/clock.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"
#include "tools/lib/model/spr3_text.h"

namespace enemy_fight_test {

constexpr uint32_t kFightModel = 0x00307E61, kFightOtherModel = 0x00307E62;
constexpr uint32_t kAttackSeq = 0x2001;

// What the test kind's attack and reaction slots were asked.
std::vector<std::string>& fightCalls() {
  static std::vector<std::string> c;
  return c;
}
struct o_fighttest_kind : o_baseenemy {};
void fightNear(o_fighttest_kind*) { fightCalls().push_back("near shot"); }
void fightFar(o_fighttest_kind*) { fightCalls().push_back("far shot"); }
void fightThrow(o_fighttest_kind*) { fightCalls().push_back("throw"); }
void fightHit(o_fighttest_kind*, r_vector&, float) { fightCalls().push_back("hit anim"); }
void fightDying(o_fighttest_kind*, r_vector&, float) { fightCalls().push_back("dying anim"); }
void fightHelp(o_fighttest_kind*) { fightCalls().push_back("help"); }

void registerFightKind() {
  if (GLslcppClassFind(GLcrc32("fighttest_kind"))) return;
  SLclass<o_fighttest_kind, o_baseenemy>("fighttest_kind", 3)
      .init<&fD_baseenemy__666init>()
      .method<&fightNear>(slot_baseenemy_createShotNear)
      .method<&fightFar>(slot_baseenemy_createShotFar)
      .method<&fightThrow>(slot_baseenemy_createShotThrow)
      .method<&fightHit>(slot_baseenemy_playHitAnimation)
      .method<&fightDying>(slot_baseenemy_playDyingAnimation)
      .method<&fightHelp>(slot_baseenemy_callHelp)
      .add();
}

// The speech events the enemies sent to the world's speech object.
std::vector<int>& fightSpeech() {
  static std::vector<int> s;
  return s;
}
void fightRecordSpeech(int event, r_vector&, TXslObject*) { fightSpeech().push_back(event); }

struct o_fighttest_target : o_person {};
o_fighttest_target* fightTargetInit(o_fighttest_target* self, r_vector& at) {
  fE_person__666init(self, int(kFightModel), at, 0);
  return self;
}

class EnemyFight : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    SLregisterBaseenemy();
    SLregisterQuelmShot();
    SLregisterItemClasses();
    SLregisterGoodieFunctions();
    registerFightKind();
    if (!GLslcppClassFind(GLcrc32("fighttest_target")))
      SLclass<o_fighttest_target, o_person>("fighttest_target", 3).init<&fightTargetInit>().add();
    for (uint32_t id : {kFightModel, kFightOtherModel}) {
      tools::Spr3Builder m;
      m.box({-0.4f, -1.8f, -0.4f}, {0.4f, 0, 0.4f});
      for (int i = 0; i < 20; ++i) m.frame({float(i) / 10.0f, {}});
      m.sequence(GLcrc32("stehen"), 0.0f, 0.4f, 1);
      m.sequence(kAttackSeq, 1.0f, 1.9f, 0);
      for (float t : {1.2f, 1.4f, 1.6f}) m.shot(t);
      models_.spr3(id, m.build());
    }
    loadLevel(room(), {});
    fightCalls().clear();
    fightSpeech().clear();
    savedSpeech_ = SL_getfunction<TXenemySpeechFn>(std::string_view("enemySpeech"));
    SL_setfunction<TXenemySpeechFn>(std::string_view("enemySpeech"), &fightRecordSpeech);
    GLrandomSeed(11);
  }
  void TearDown() override {
    SL_setfunction<TXenemySpeechFn>(std::string_view("enemySpeech"), savedSpeech_);
    GLslcppDestroyAllObjects();
    LevelFx::TearDown();
  }
  virtual tools::Lev1Builder room() const { return tools::lev1OneRoom(); }
  o_fighttest_kind* kind(CXvec3 at = {100, -1, 100}, uint32_t model = kFightModel) {
    r_vector p{at.x, at.y, at.z};
    auto* e = static_cast<o_fighttest_kind*>(SL_newByName<r_vector&, int>("fighttest_kind", p, int(model)));
    e->nextThinkTime = 1e6f;
    e->nextHitAnimTime = -1;
    SL_stateset(e, GLcrc32("nothing"));
    return e;
  }
  o_person* target(CXvec3 at) {
    r_vector p{at.x, at.y, at.z};
    return static_cast<o_person*>(SL_newByName<r_vector&>("fighttest_target", p));
  }
  static int count(const char* what) {
    int n = 0;
    for (const std::string& c : fightCalls()) n += c == what;
    return n;
  }
  tools::Spr3TestEntries models_;
  TXenemySpeechFn* savedSpeech_ = nullptr;
};

void addTarget(TXtrigList& list, TXslObject* object, int mode) {
  r_trigStruct& t = list.push();
  t.target = object;
  t.mode = mode;
}

float fixedHalf() { return 0.5f; }
float fixedOne() { return 1.0f; }

TEST(EnemyAim, LeadSpreadAndPitchTable) {
  TXenemyAim still;
  still.from = {0, 0, 0};
  still.target = {0, 1.0f, 10};  // level with the aim's one unit drop: pitch 0
  float shots = 1;
  CXvec3 a = GLenemyAimAngles(still, shots, &fixedHalf);
  EXPECT_NEAR(a.x, 0, 1e-4f);
  EXPECT_NEAR(a.y, 0, 1e-4f);
  EXPECT_FLOAT_EQ(shots, 1) << "no aim error: no shot counted";

  TXenemyAim led = still;
  led.weaponSpeed = 10;  // t = 1 s
  led.targetVelocity = {0, 0, 0};
  led.targetVelocity.x = 3;  // sideways in its own frame
  led.targetYaw = 0;
  const float t = std::sqrt(101.0f) / 10;
  a = GLenemyAimAngles(led, shots, &fixedHalf);
  EXPECT_NEAR(a.y, std::atan2(3 * t, 10.0f) * 57.29578f, 0.01f) << "led by the whole t";
  led.targetVelocity = {-3, 0, 3};  // running away and left: t / 3 / 3
  a = GLenemyAimAngles(led, shots, &fixedHalf);
  const CXvec3 aim{-3 * t / 9, 0, 10 + 3 * t / 9};
  EXPECT_NEAR(a.y, std::atan2(aim.x, aim.z) * 57.29578f, 0.01f);
  led.targetCollided = true;
  EXPECT_NEAR(GLenemyAimAngles(led, shots, &fixedHalf).y, 0, 1e-4f) << "a target touching something: no lead";
  led.targetCollided = false;
  led.weaponSpeed = 0;
  EXPECT_NEAR(GLenemyAimAngles(led, shots, &fixedHalf).y, 0, 1e-4f) << "speed 0: no lead";

  TXenemyAim spread = still;
  spread.aimError = 4;
  shots = 1;
  const float first = GLenemyAimAngles(spread, shots, &fixedOne).x;  // k = 4 * 1 * 10 / 11
  EXPECT_FLOAT_EQ(shots, 2);
  EXPECT_NEAR(first, 40.0f / 11 / 4, 1e-4f);
  float later = 0;
  for (int i = 0; i < 20; ++i) later = GLenemyAimAngles(spread, shots, &fixedOne).x;
  EXPECT_LT(later, first / 2) << "the spread shrinks with every shot";
  const CXvec3 both = GLenemyAimAngles(spread, shots, &fixedOne);
  EXPECT_NEAR(both.y * 2, both.x, 1e-4f) << "yaw takes k/8, pitch k/4";

  TXenemyAim over = still;
  over.target = {0, 1, -10};  // straight behind: forward < 0 gives a pitch near 180
  over.target.y = -5;
  const CXvec3 wrapped = GLenemyAimAngles(over, shots, &fixedHalf);
  EXPECT_GT(wrapped.x, -180.0f);
  EXPECT_LE(wrapped.x, 180.0f);
}

TEST_F(EnemyFight, ThreeShotMarksGiveThreeFarShotsNearShotsOnlyInReachAndOneThrow) {
  o_fighttest_kind* e = kind();
  o_person* t = target({101, -1, 100});
  e->target = t;
  e->nearDist = 2;
  e->moodOnNearHit = -5;
  const struct {
    int mode;
    const char* call;
    int expected;
  } rows[] = {{1, "far shot", 3}, {2, "near shot", 3}, {3, "throw", 1}, {4, "far shot", 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mode);
    fightCalls().clear();
    e->attackMode = r.mode;
    SL_call(e, slot_base_animate, 1.0f, 1.9f);
    EXPECT_EQ(count(r.call), r.expected);
  }
  EXPECT_FLOAT_EQ(e->mood, -15) << "each near shot changes the mood";
  fightCalls().clear();
  t->position = {110, -1, 100};
  e->attackMode = 2;
  SL_call(e, slot_base_animate, 1.0f, 1.9f);
  EXPECT_EQ(count("near shot"), 0) << "the target out of reach";
}

TEST_F(EnemyFight, DamageTable) {
  const struct {
    const char* what;
    float health, damage, lookDead, threshold;
    int status;
    const char* state;
    bool thresholdFired, dyingFired;
    float healthAfter;
  } rows[] = {
      {"a scratch", 100, 10, 0, 50, 0, "nothing", false, false, 90},
      {"crossing the threshold", 100, 60, 0, 50, 0, "nothing", true, false, 40},
      {"below lookDeadHealth: the fall", 100, 70, 40, 500, 0, "dying", false, true, 30},
      {"killed", 20, 30, 0, 500, 1, "nothing", false, false, -10},
      {"killed at -70 exactly stays whole", 20, 90, 0, 500, 1, "nothing", false, false, -70},
      {"beyond -70 crumbles", 20, 91, 0, 500, 4, "death", false, false, -6000},
      {"a killing hit of more than 120 always crumbles", 100, 121, 0, 500, 4, "death", false, false, -6000},
      {"more than 120 that does not kill", 200, 121, 0, 0, 0, "nothing", false, false, 79},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    o_fighttest_kind* e = kind();
    e->health = r.health;
    e->lookDeadHealth = r.lookDead;
    e->healthThreshold[0] = r.threshold;
    e->healthThreshold[1] = -1e9f;
    trigtest::makeObject("mark");
    TXslObject* mark = trigtest::makeObject("marker");
    addTarget(e->thresholdTargets[0], mark, 3);
    addTarget(e->dyingTargets, mark, 4);
    trigtest::done().clear();
    SL_call(e, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), r.damage, 0);
    EXPECT_EQ(e->status, r.status);
    EXPECT_TRUE(e->stateCrc == GLcrc32(r.state));
    EXPECT_FLOAT_EQ(e->health, r.healthAfter);
    int thresholds = 0, dyings = 0;
    for (const std::string& d : trigtest::done())
      thresholds += d.rfind("marker:3", 0) == 0, dyings += d.rfind("marker:4", 0) == 0;
    EXPECT_EQ(thresholds, int(r.thresholdFired));
    EXPECT_EQ(dyings, int(r.dyingFired));
    EXPECT_EQ(count("help"), 1) << "the first hit calls for help, with or without attacker";
    fightCalls().clear();
    if (e->stateCrc != GLcrc32("death")) SL_die(e);
  }
}

TEST_F(EnemyFight, ThresholdsAndTheFallComeOnceHitAnimationsEightToTenSecondsApart) {
  o_fighttest_kind* e = kind();
  e->lookDeadHealth = 60;
  TXslObject* mark = trigtest::makeObject("fallmark");
  addTarget(e->dyingTargets, mark, 4);
  TXslObject* hitter = trigtest::makeUser();
  trigtest::done().clear();
  for (int i = 0; i < 3; ++i) SL_call(e, slot_base_inflictDamage, hitter, 15.0f, 0);
  EXPECT_EQ(count("hit anim"), 1) << "hits inside 8 s play one animation";
  EXPECT_EQ(count("dying anim"), 1);
  EXPECT_EQ(trigtest::done(), std::vector<std::string>{"fallmark:4 by user"}) << "the hitter is the activator";
  e->health = 100;
  SL_stateset(e, GLcrc32("nothing"));
  clock_->levelTime += 10.5f;
  trigtest::done().clear();
  SL_call(e, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 50.0f, 0);
  EXPECT_EQ(count("hit anim"), 2) << "10.5 s later another";
  EXPECT_EQ(count("dying anim"), 2) << "it falls again";
  EXPECT_TRUE(trigtest::done().empty()) << "but the dying targets fired the first time only";
}

TEST_F(EnemyFight, FriendlyFireKeepsOutTheShotsOfEnemiesOrOfTheSameKind) {
  const struct {
    int friendlyFire;
    uint32_t shooterModel;
    bool hurt;
  } rows[] = {
      {0, kFightModel, true}, {1, kFightOtherModel, false}, {2, kFightModel, false}, {2, kFightOtherModel, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.friendlyFire);
    o_fighttest_kind* victim = kind();
    victim->friendlyFire = r.friendlyFire;
    o_fighttest_kind* shooter = kind({104, -1, 100}, r.shooterModel);
    r_vector at{100, -2, 100};
    TXslObject* shot =
        SL_newByName("quelm_shot", int(kPersonDirectHitShotModel), at, static_cast<TXslObject*>(shooter));
    ASSERT_NE(shot, nullptr);
    static_cast<o_quelm_shot*>(shot)->damage = 10;
    SL_call(victim, slot_base_touchedShot, shot);
    EXPECT_EQ(victim->health < 100, r.hurt);
    SL_die(shot);
    SL_die(victim);
    SL_die(shooter);
  }
}

TEST_F(EnemyFight, TheKickGateFailsTheFirstTestAfterANearAttackAndReArms) {
  o_fighttest_kind* e = kind();
  e->target = target({101, -1, 100});
  e->nearDist = 2;
  e->kickGate = 20;
  e->angles.y = 90;
  EXPECT_EQ(SL_call(e, slot_baseenemy_canKickPlayer), 1);
  e->kickGate = 0;  // a near attack began
  EXPECT_EQ(SL_call(e, slot_baseenemy_canKickPlayer), 0);
  EXPECT_FLOAT_EQ(e->kickGate, 20);
  EXPECT_EQ(SL_call(e, slot_baseenemy_canKickPlayer), 1);
  e->angles.y = 270;
  EXPECT_EQ(SL_call(e, slot_baseenemy_canKickPlayer), 0) << "not facing";
}

TEST_F(EnemyFight, MoodListsFireWhenTheMoodCrossesZeroEitherWay) {
  o_fighttest_kind* e = kind();
  TXslObject* mark = trigtest::makeObject("moodmark");
  addTarget(e->hostileTargets, mark, 4);
  addTarget(e->peacefulTargets, mark, 5);
  TXslObject* who = trigtest::makeUser();
  trigtest::done().clear();
  const float steps[] = {-1, -3, 5, 2, -1, -3};
  for (float d : steps) SL_call(e, slot_baseenemy_changeMood, who, d);
  EXPECT_EQ(trigtest::done(),
            (std::vector<std::string>{"moodmark:4 by user", "moodmark:5 by user", "moodmark:4 by user"}))
      << "the one who changed the mood is the activator";
}

TEST_F(EnemyFight, LyingAsIfDeadEndsWhenTheTargetIsAwayAndTheEnemyUnseen) {
  o_fighttest_kind* e = kind();
  o_person* t = target({103, -1, 100});
  e->target = t;
  e->wakeDistance = 10;
  SL_stateset(e, GLcrc32("lookdead"));
  step();
  EXPECT_TRUE(e->stateCrc == GLcrc32("lookdead"));
  EXPECT_TRUE(e->flags & 8);
  t->position = {130, -1, 100};
  e->flags |= kBaseVisible;
  step();
  EXPECT_TRUE(e->stateCrc == GLcrc32("lookdead")) << "still in view";
  e->flags &= ~kBaseVisible;
  step();
  EXPECT_TRUE(e->stateCrc == GLcrc32("standing"));
  EXPECT_FALSE(e->flags & 8);
}

// Shooting at a target that drew away since the last far-shot test makes the enemy say so (event 4); one that came
// nearer, or the first test, says nothing.
TEST_F(EnemyFight, AShooterSpeaksWhenItsTargetDrewAwaySinceItsLastShot) {
  const struct {
    const char* what;
    float lastShootDistSq;
    std::vector<int> speech;
  } rows[] = {
      {"drew away from 10 to 15", 100, {4}},
      {"came nearer from 18 to 15", 324, {}},
      {"the first test", 0, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    fightSpeech().clear();
    o_fighttest_kind* e = kind();
    e->target = target({115, -1, 100});
    e->farDist = 5;
    e->angles.y = 90;
    e->lastShootDistSq = r.lastShootDistSq;
    EXPECT_EQ(SL_call(e, slot_baseenemy_canShootPlayer), 1);
    EXPECT_EQ(fightSpeech(), r.speech);
    EXPECT_TRUE(e->lastShootDistSq == 0 || e->lastShootDistSq == 225) << "the distance kept for the next test";
    SL_die(e->target.get());
    SL_die(e);
  }
}

// A comrade's figure: a person-sized box with a hit sphere at its chest, which object traces meet.
constexpr uint32_t kComradeFigure = 0x00307E64;
constexpr const char* kComradeText = R"(
mesh 0x00307E63 fighttest_comrade_box
  material hide colour=0.5,0.5,0.5
  lod inf
    box -0.4 -1.8 -0.4 0.4 0 0.4 material=hide format=32
  collide 1 0 -0.9 0 0.5
figure 0x00307E64 fighttest_comrade
  rate 10
  uses fighttest_comrade_box
  root motion - t=0,0,0
  part body motion mesh=fighttest_comrade_box
  check hit body key=0 radius=0.6 t=0,-1.1,0
  sequence stehen length=1 flags=1
)";

// The far shot's gates: a far attack and a living target, not nearer than the far distance, beyond 20 only on the
// odd draw, facing the target, and no comrade in the line.
TEST_F(EnemyFight, AFarShotNeedsRangeFacingAndNoComradeInTheLineTable) {
  const struct {
    const char* what;
    float farDist;
    float targetX;  // the target stands on the enemy's east, this far
    float yaw;
    int draw;      // every draw of the test (even: the 1 in 2)
    bool comrade;  // another enemy halfway
    int can;
  } rows[] = {
      {"in range, facing, free", 5, 15, 90, 1, false, 1},
      {"no far attack", -1, 15, 90, 1, false, 0},
      {"nearer than the far distance", 5, 4, 90, 1, false, 0},
      {"beyond 20 on an odd draw", 5, 25, 90, 1, false, 1},
      {"beyond 20 on an even draw: come closer", 5, 25, 90, 0, false, 0},
      {"within 20 the draw does not count", 5, 15, 90, 0, false, 1},
      {"facing away", 5, 15, 270, 1, false, 0},
      {"a comrade in the line", 5, 15, 90, 1, true, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    o_fighttest_kind* e = kind();
    o_person* t = target({100 + r.targetX, -1, 100});
    e->target = t;
    e->farDist = r.farDist;
    e->angles.y = r.yaw;
    if (r.comrade) {
      for (const tools::ModelEntry& m : tools::spr3ParseDescription(kComradeText))
        m.figure ? models_.spr3(m.id, m.data) : models_.obj3(m.id, m.data);
    }
    o_fighttest_kind* comrade = r.comrade ? kind({100 + r.targetX / 2, -1, 100}, kComradeFigure) : nullptr;
    if (comrade) {  // in the object grid as the motion pass keeps it, its body from the feet to 1.8 up
      const uint32_t h = SL_handle(comrade);
      fB_objlistremove(h);
      comrade->entry.min = comrade->position + CXvec3{-0.4f, -1.8f, -0.4f};
      comrade->entry.max = comrade->position + CXvec3{0.4f, 0, 0.4f};
      fC_objlistinsert(h, 0);
    }
    const std::vector<int> draws(8, r.draw);
    GLrandomPlayBack(draws);
    EXPECT_EQ(SL_call(e, slot_baseenemy_canShootPlayer), r.can);
    if (comrade) SL_die(comrade);
    SL_die(t);
    SL_die(e);
  }
}

// The throw: only within its range (not nearer than the throw distance, not beyond 30) and facing the target; the
// elevation is half the angle up to the point halfway raised by q/34 (q the squared distance), a flat one (below 15
// degrees) a ninth of that.
TEST_F(EnemyFight, AThrowsElevationByDistanceWithinItsRangeTable) {
  const struct {
    const char* what;
    float throwDist, targetX, yaw;
    float elevation;  // 0: no throw
  } rows[] = {
      {"10 away", 3, 10, 90, 15.24f},
      {"20 away", 3, 20, 90, 24.80f},
      {"6 away: flat, a ninth", 3, 6, 90, 1.08f},
      {"no throw attack", -1, 10, 90, 0},
      {"nearer than its distance", 8, 6, 90, 0},
      {"beyond 30", 3, 31, 90, 0},
      {"facing away", 3, 10, 270, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    o_fighttest_kind* e = kind();
    o_person* t = target({100 + r.targetX, -1, 100});
    e->target = t;
    e->throwDist = r.throwDist;
    e->angles.y = r.yaw;
    EXPECT_NEAR(SL_call(e, slot_baseenemy_canThrowAtPlayer), r.elevation, 0.05f);
    SL_die(t);
    SL_die(e);
  }
}

// The room with two stone shelves over its floor (at y -8): one 1.5 above it over z 90..110, one 4 above it over
// z 130..150.
class EnemyThrowUnderShelves : public EnemyFight {
 protected:
  static constexpr float kFloor = -8;
  tools::Lev1Builder room() const override {
    tools::Lev1Builder b = tools::lev1OneRoom();
    for (const auto& [z, above] : {std::pair{90.0f, 1.5f}, std::pair{130.0f, 4.0f}})
      b.addSolid({.room = "room0_0",
                  .planes = tools::lev1BoxPlanes({80, kFloor - above - 1, z}, {130, kFloor - above, z + 20}),
                  .material = "stone"});
    return b;
  }
};

// Under a low shelf the trial throw meets the shelf's underside at once and would land within sqrt(3) of the
// thrower: no throw. A flat throw under the same shelf flies on below it, and a higher shelf lets the steep one go.
TEST_F(EnemyThrowUnderShelves, ATrialThrowThatWouldLandOnTheThrowerGivesNoThrowTable) {
  const struct {
    const char* what;
    float z;  // under the low shelf (100) or the high one (140)
    float targetX;
    float elevation;  // 0: no throw
  } rows[] = {
      {"a steep throw under a shelf 1.5 up", 100, 10, 0},
      {"a flat throw under a shelf 1.5 up", 100, 6, 1.08f},
      {"a steep throw under a shelf 4 up", 140, 10, 15.24f},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    o_fighttest_kind* e = kind({100, kFloor, r.z});
    o_person* t = target({100 + r.targetX, kFloor, r.z});
    e->target = t;
    e->throwDist = 3;
    e->angles.y = 90;
    EXPECT_NEAR(SL_call(e, slot_baseenemy_canThrowAtPlayer), r.elevation, 0.05f);
    SL_die(t);
    SL_die(e);
  }
}

// Touching an item, an enemy takes it only when its pickup mask has the item's class: health balls (1) heal it,
// weapons (2) and ammunition (4) go to the goodies it drops; a taken item goes.
TEST_F(EnemyFight, AnEnemyTakesTheItemsItsPickupMaskNamesTable) {
  const struct {
    const char* item;
    int mask;
    bool taken;
    float health;  // after, from 50
    bool goodie;   // its type added to the goodies
  } rows[] = {
      {"a_plasma_ball_10", 1, true, 60, false}, {"a_plasma_ball_10", 6, false, 50, false},
      {"weapon_blaster", 2, true, 50, true},    {"weapon_blaster", 5, false, 50, false},
      {"ammo_partikel_50", 4, true, 50, true},  {"ammo_partikel_50", 3, false, 50, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.item) + " mask " + std::to_string(r.mask));
    o_fighttest_kind* e = kind();
    e->health = 50;
    e->pickupMask = r.mask;
    r_vector at{101, -1, 100};
    int type = 1;
    while (type <= 47 && !(GLgoodieType(type) && std::string(GLgoodieType(type)->className) == r.item)) ++type;
    TXslObject* item = nullptr;
    fD_createItem_goodie(at, type, item);
    ASSERT_NE(item, nullptr);
    SL_call(e, slot_base_touchedObject, item);
    EXPECT_EQ(item->stateCrc == GLcrc32("death"), r.taken);
    EXPECT_EQ(e->health, r.health);
    EXPECT_EQ(e->goodies.size(), r.goodie ? 1 : 0);
    if (r.goodie && e->goodies.size() == 1) {
      EXPECT_EQ(e->goodies[0], type);
    }
    SL_die(item);
    SL_die(e);
  }
}

// Getting up from lying as if dead, an enemy with a target says so once (event 9); one without gets up silently.
TEST_F(EnemyFight, GettingUpFromLyingAsIfDeadIsSpokenOnceWhenThereIsATarget) {
  for (const bool withTarget : {true, false}) {
    SCOPED_TRACE(withTarget ? "with a target" : "without");
    fightSpeech().clear();
    o_fighttest_kind* e = kind();
    o_person* t = target({103, -1, 100});
    if (withTarget) e->target = t;
    e->wakeDistance = 10;
    SL_stateset(e, GLcrc32("lookdead"));
    step();
    EXPECT_EQ(fightSpeech().empty(), true) << "nothing while it lies, or when it gets up alone";
    t->position = {130, -1, 100};
    for (int i = 0; i < 5; ++i) step();
    EXPECT_TRUE(e->stateCrc == GLcrc32("standing"));
    EXPECT_EQ(fightSpeech(), withTarget ? std::vector<int>{9} : std::vector<int>{});
    SL_die(t);
    SL_die(e);
  }
}

TEST_F(EnemyFight, TheDeadDropTheirGoodiesAtTheBoxTopAndDeathRemovesTheBody) {
  o_fighttest_kind* e = kind();
  e->goodies.push() = 1;
  e->goodies.push() = 2;
  SL_stateset(e, GLcrc32("dead"));
  step();
  EXPECT_EQ(e->goodies.size(), 0) << "dropped on entering";
  EXPECT_EQ(objectsOf("item").size(), 2u);
  for (TXslObject* item : objectsOf("item")) {
    const CXvec3 at = static_cast<o_base*>(item)->position;
    EXPECT_FLOAT_EQ(at.y, e->entry.min.y) << "at the top of its box";
    EXPECT_TRUE(at.x >= e->entry.min.x && at.x <= e->entry.max.x && at.z >= e->entry.min.z && at.z <= e->entry.max.z);
  }
  for (int i = 0; i < 30; ++i) step();
  EXPECT_TRUE(e->stateCrc == GLcrc32("dead")) << "the corpse stays";
  EXPECT_TRUE(e->flags & 0x40) << "lying still after 2 s";
  o_fighttest_kind* gone = kind();
  const uint32_t handle = SL_handle(gone);
  SL_stateset(gone, GLcrc32("death"));
  step();
  EXPECT_EQ(SL_resolve(handle), nullptr);
}

// A corpse that bleeds lays a pool under its stump that grows with the time it lies (short-lived marks of its
// size), then, after the first second, one last pool of full size that never fades; the pool and the corpse stay.
TEST_F(EnemyFight, ABleedingCorpsesPoolGrowsForASecondThenStaysWithTheCorpse) {
  const auto pools = [] {
    std::vector<std::pair<float, int32_t>> found;  // size and life of each pool laid
    for (const TXlev1Decal& d : GLlev1Decal)
      if (d.texture == 0x100A0313u) {
        const CXvec3 side = d.corner[1] - d.corner[0];
        found.emplace_back(std::sqrt(side * side) / 2, d.life);
      }
    return found;
  };
  GLlev1DecalFlush();
  o_fighttest_kind* e = kind({100, -8, 100});  // on the floor
  const uint32_t handle = SL_handle(e);
  e->bleedPart = 1;
  e->decalVariant = 1;
  SL_stateset(e, GLcrc32("dead"));
  std::vector<float> growing;
  for (int frame = 0; frame < 15; ++frame) {
    step();
    for (const auto& [size, life] : pools())
      if (life == 128 && (growing.empty() || size > growing.back() + 1e-4f)) growing.push_back(size);
  }
  ASSERT_GE(growing.size(), 5u) << "a pool a frame, each larger";
  EXPECT_LT(growing.back(), 1.0f);
  int lasting = 0;
  for (const auto& [size, life] : pools())
    if (life == 0x7FFFFFFF) {
      ++lasting;
      EXPECT_NEAR(size, 1.0f, 1e-3f);
    }
  EXPECT_EQ(lasting, 1) << "one pool that stays";
  EXPECT_EQ(e->bleedPart, 0) << "it has stopped bleeding";
  const size_t laid = pools().size();
  for (int frame = 0; frame < 30; ++frame) step();
  EXPECT_EQ(pools().size(), laid) << "nothing more after the first second";
  EXPECT_EQ(SL_resolve(handle), e) << "the corpse stays";
  EXPECT_TRUE(e->stateCrc == GLcrc32("dead"));
}

TEST_F(EnemyFight, AKillInsideTheShotTouchLeavesNothingReadingTheEnemy) {
  o_fighttest_kind* e = kind();
  o_fighttest_kind* shooter = kind({104, -1, 100}, kFightOtherModel);
  const uint32_t handle = SL_handle(e);
  trigtest::action() = [&](TXslObject*, TXslObject*, int) {
    if (TXslObject* o = SL_resolve(handle)) SL_die(o);
  };
  TXslObject* mark = trigtest::makeObject("killer");
  addTarget(e->thresholdTargets[0], mark, 3);
  e->healthThreshold[0] = 50;
  r_vector at{100, -2, 100};
  TXslObject* shot = SL_newByName("quelm_shot", int(kPersonDirectHitShotModel), at, static_cast<TXslObject*>(shooter));
  static_cast<o_quelm_shot*>(shot)->damage = 500;
  SL_call(e, slot_base_touchedShot, shot);
  trigtest::action() = nullptr;
  SL_collect();
  EXPECT_EQ(SL_resolve(handle), nullptr);
}

// Two shots of one volley meet the enemy in the same motion pass; the first one's threshold list removes it there
// and then. The second shot and the rest of the frame must not read it (its memory goes back at the frame's end,
// poisoned under the address sanitizer).
TEST_F(EnemyFight, AKillInsideTheMotionPassLeavesNothingReadingTheEnemy) {
  platform::ManualClock engineClock{now_};
  platform::ScopedBackend<platform::Clock> seam{platform::clockSeam(), engineClock};
  const auto frame = [&] {
    engineClock.advance(33);
    clock_->levelTime += 0.033f;
    now_ += 33;
    calcMoves(0);
    SL_collect();
  };
  for (const tools::ModelEntry& m : tools::spr3ParseDescription(kComradeText))
    m.figure ? models_.spr3(m.id, m.data) : models_.obj3(m.id, m.data);
  o_fighttest_kind* e = kind({100, -8, 100}, kComradeFigure);  // its hit sphere meets the shots
  const uint32_t handle = SL_handle(e);
  o_person* shooter = target({90, -8, 100});
  frame();  // the motion pass files it in the object grid
  ASSERT_EQ(SL_resolve(handle), e);
  int kills = 0;
  trigtest::action() = [&](TXslObject*, TXslObject*, int) {
    if (TXslObject* o = SL_resolve(handle)) {
      ++kills;
      SL_die(o);
    }
  };
  addTarget(e->thresholdTargets[0], trigtest::makeObject("killer"), 3);
  e->healthThreshold[0] = e->health - 1;
  for (float x : {98.5f, 98.0f}) {
    r_vector at{x, -9.1f, 100};
    auto* shot = static_cast<o_quelm_shot*>(
        SL_newByName("quelm_shot", int(kPersonDirectHitShotModel), at, static_cast<TXslObject*>(shooter)));
    shot->damage = 10;
    GLshotVelocity(shot) = {60, 0, 0};  // two units a frame: both reach it in the next pass
  }
  e = nullptr;  // only by handle from here on
  frame();      // made in this frame, they fly from the next
  frame();
  trigtest::action() = nullptr;
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(SL_resolve(handle), nullptr);
  for (int i = 0; i < 30; ++i) frame();
}

TEST_F(EnemyFight, ReprogrammingEndsForAnyMoodAndGivesTargetMoodAndFriendlyFireBack) {
  for (float mood : {-10.0f, 5.0f}) {
    SCOPED_TRACE(mood);
    o_fighttest_kind* e = kind();
    o_fighttest_kind* other = kind({106, -1, 100});
    o_person* t = target({110, -1, 100});
    e->target = t;
    e->mood = mood;
    e->friendlyFire = 2;
    SL_call(e, slot_baseenemy_umprogrammieren, 3.0f);
    EXPECT_EQ(e->target.get(), other);
    EXPECT_EQ(e->friendlyFire, 0);
    SL_call(e, slot_baseenemy_umprogrammieren, 30.0f);
    EXPECT_FLOAT_EQ(e->reprogramDuration, 3) << "ignored while it runs";
    clock_->levelTime += 2;
    SL_call(e, slot_baseenemy_ende_umprogrammieren);
    EXPECT_EQ(e->target.get(), other) << "not yet";
    clock_->levelTime += 1.5f;
    SL_call(e, slot_baseenemy_ende_umprogrammieren);
    EXPECT_EQ(e->target.get(), t);
    EXPECT_FLOAT_EQ(e->mood, mood);
    EXPECT_EQ(e->friendlyFire, 2);
    SL_call(e, slot_baseenemy_umprogrammieren, 1.0f);
    EXPECT_EQ(e->target.get(), other) << "and it can be reprogrammed again";
    SL_die(e);
    SL_die(other);
    SL_die(t);
  }
}

TEST_F(EnemyFight, AKilledBishopFallsDiesAndLeavesItsGoodieOnTheFloor) {
  SLregisterEnemies();
  r_vector at{100, -1, 100};
  auto* e = static_cast<o_baseenemy*>(SL_newByName<r_vector&, int, int>("e_bishop", at, int(kFightModel), 1));
  ASSERT_NE(e, nullptr);
  e->goodies.push() = 1;
  SL_call(e, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 150.0f, 0);
  EXPECT_EQ(e->status, 4) << "more than 120 crumbles";
  step();
  EXPECT_EQ(objectsOf("item").size(), 1u) << "death drops the goodie";
  r_vector there{110, -1, 100};
  auto* f = static_cast<o_baseenemy*>(SL_newByName<r_vector&, int, int>("e_bishop", there, int(kFightModel), 1));
  f->health = 20;
  SL_call(f, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 30.0f, 0);
  EXPECT_EQ(f->status, 1);
  for (int i = 0; i < 3; ++i) step();
  EXPECT_TRUE(f->stateCrc == GLcrc32("dead")) << "no dying sequence: it lies at once";
}

}  // namespace enemy_fight_test
