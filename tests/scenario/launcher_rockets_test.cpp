// The launcher's rockets under the motion and logic passes (20 and 33 ms steps): the straight rocket and its flight
// time, homing on a target's body centre at the turn limit, the impact blast where the step began, the tail smoke's
// end; the guided rocket's view steering, its lock table and search pause, a lost target, a drone's rocket, a rocket
// fired straight up; and the class tables of every launcher projectile.
#include <cmath>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/player/sl_player.h"
#include "game/scripts/shots/sl_hologramm.h"
#include "game/scripts/shots/sl_moerser_ladung.h"
#include "game/scripts/shots/sl_moerser_rakete.h"
#include "game/scripts/shots/sl_particle_burst.h"
#include "game/scripts/world/sl_func_support.h"
#include "game/scripts/world/sl_initexit.h"
#include "motion_fixture.h"
#include "tools/lib/level/lev1_motion_fixtures.h"
#include "tools/lib/model/spr3_builder.h"

// A person that takes a shot's damage as the enemies do (asking `get_damage`) and writes every harm.
struct o_test_rocket_target : o_person {};
// Enemies the guided rocket may lock: one below the base enemy, one ambient creature below the `enemy` stub.
struct o_test_rocket_foe : o_baseenemy {};
struct o_kxx_fisch : o_enemy {};
// A player that is never stepped: the owner whose view steers the guided rocket.
struct o_test_rocket_player : o_player {};

namespace launcher_rockets_test {

// The damage handlers below are free functions with no access to the fixture, so they write to
// this list. It lives as long as the process, which is why SetUp clears it before each test.
std::vector<std::string>& harms() {
  static std::vector<std::string> h;
  return h;
}

// Blast damage arrives as a float and is cut to a whole number for the entry: 13.9 would be
// written as 13. Health is left alone, so no harm written here can kill the target.
void fE_rocket_target_inflictDamage(o_test_rocket_target* self, TXslObject*, float damage, int) {
  harms().push_back(motiontest::nameOf(self) + " blast " + std::to_string(int(damage)));
}
// The shot passes no damage with the touch; the target asks the shot for it through its get_damage
// slot. The word "hit" instead of "blast" lets a test tell a direct impact from the explosion that
// follows.
void fC_rocket_target_touchedShot(o_test_rocket_target* self, TXslObject* shot) {
  const int damage = SL_call(shot, slot_quelm_shot_get_damage, 0);
  harms().push_back(motiontest::nameOf(self) + " hit " + std::to_string(damage));
}
// An empty step for the foe's "start" state: the foe takes no action of its own there, and the
// lock tests depend on the distances they set up.
void s1_rocket_foe_idle(o_test_rocket_foe*) {}

// The first class name serves as the mark for the whole set: if it is known, nothing is registered
// again, so the function may run more than once.
void registerRocketTestClasses() {
  if (GLslcppClassFind(GLcrc32("test_rocket_target"))) return;
  SLclass<o_test_rocket_target, o_person>("test_rocket_target", 1)
      .method<&fE_rocket_target_inflictDamage>(slot_base_inflictDamage)
      .method<&fC_rocket_target_touchedShot>(slot_base_touchedShot)
      .slots(kPersonSlots)
      .add();
  SLclass<o_test_rocket_foe, o_baseenemy>("test_rocket_foe", 3)
      .state<nullptr, &s1_rocket_foe_idle>("start")
      .slots(kBaseenemySlots)
      .add();
  // The ambient creature stands in until its own class is written; then that one serves.
  if (!GLslcppClassFind(GLcrc32("kxx_fisch"))) SLclass<o_kxx_fisch, o_enemy>("kxx_fisch", 3).add();
  SLclass<o_test_rocket_player, o_player>("test_rocket_player", 3).add();
}

// Walks the object list by index and stops at the first null, which marks the end of the list.
int countOf(const char* className) {
  int n = 0;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, className)) ++n;
  return n;
}

// Gives the first match in list order, or null if there is none. The cast is unchecked, so
// className has to name T or a class derived from it.
template <class T>
T* firstOf(const char* className) {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, className)) return static_cast<T*>(o);
  return nullptr;
}

// The product of two CXvec3 is the scalar product, so v * v is the squared length.
float length(const CXvec3& v) { return std::sqrt(v * v); }
// Needs a vector with a length: a zero vector would divide by zero. The tests pass only the
// velocity of a moving rocket or its offset from a target.
CXvec3 unit(const CXvec3& v) { return v * (1.0f / length(v)); }

// Each test calls room() first, then places its objects with the helpers below and steps the world
// with frame(). The y axis points down: height above the floor is subtracted, and a rocket fired
// straight up has the direction (0, -1, 0).
class LauncherRockets : public MotionWorld {
 protected:
  void SetUp() override {
    MotionWorld::SetUp();
    GLgameAddHostClasses();
    // SetUp runs for each test, but a static is initialised once in the process, so the registrar
    // is added a single time. The comma expression only supplies a value for the static.
    static const bool added = (GLslcppAddClassRegistrar(&registerRocketTestClasses), true);
    (void)added;
    GLslcppInit();
    harms().clear();
    // A fixed seed makes the random draws repeat from run to run.
    GLrandomSeed(58);
    for (const uint32_t id : {kRocketModel, kRocketSmokeSprite, kMoerserBlastSprite})
      sprite(id, id == kRocketSmokeSprite ? 96 : 20);
  }
  void sprite(uint32_t id, int pictures) {
    tools::Spr3Builder m;
    m.box({-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.2f});
    for (int i = 0; i < pictures; ++i) m.frame({float(i) / 30.0f, {}});
    models_->spr3(id, m.build());
  }
  void room(float gravity) { load(tools::lev1MotionRoom({.gravity = gravity})); }

  // The rocket reads its owner's view from angles.y (yaw) and blickwinkel (pitch). As the player
  // is never stepped, both keep what a test writes, and a test steers simply by assigning them.
  o_test_rocket_player* player(const CXvec3& at, float yaw = 0, float pitch = 0) {
    auto* p = static_cast<o_test_rocket_player*>(SL_create(GLslcppClassFind(GLcrc32("test_rocket_player"))));
    GLbaseInit(p, int(motiontest::kBodyModel), r_vector{at.x, at.y, at.z}, 0);
    p->flags |= 0x8;            // touched, never blocks
    // The qualifier matters: the player's class has a flags field of its own, set in the line
    // above, which hides the one of TXslObject.
    p->TXslObject::flags |= 1;  // not stepped
    p->angles.y = yaw;
    p->blickwinkel = pitch;
    motiontest::name(p, "player");
    return p;
  }
  o_test_rocket_target* target(const CXvec3& feet, const std::string& n) {
    auto* t = SL_new<o_test_rocket_target>(int(motiontest::kBodyModel), r_vector{feet.x, feet.y, feet.z}, 0);
    motiontest::name(t, n);
    return t;
  }
  // The template arguments are spelled out because the position goes in as a reference, and
  // deduction would not give r_vector&. The order also differs from target(): position first, then
  // the model.
  o_test_rocket_foe* foe(const CXvec3& feet) {
    r_vector at{feet.x, feet.y, feet.z};
    return SL_new<o_test_rocket_foe, r_vector&, int>(at, int(motiontest::kBodyModel));
  }
  // The fixed 40 is the damage of a direct hit and the 30 that of the blast; the tests find them
  // again in the explosion. The angles stay at yaw 90 whatever the direction, as the flight
  // follows the direction vector.
  o_moerser_rakete* rocket(const CXvec3& at, const CXvec3& direction, TXslObject* owner, TXslObject* aim, float speed,
                           float flightTime) {
    r_vector p{at.x, at.y, at.z}, angles{0, 90, 0}, d{direction.x, direction.y, direction.z};
    return SL_new<o_moerser_rakete, r_vector&, r_vector&, r_vector&, TXslObject*, TXslObject*, int, float, float, float,
                  float>(p, angles, d, owner, aim, int(kRocketModel), 40.0f, 30.0f, speed, flightTime);
  }
  // Starts with no target, since this rocket looks for one itself. The 30 seconds of flight keep
  // it from running out while a test still reads it through the raw pointer.
  o_moerser_lenkrakete* guided(const CXvec3& at, const CXvec3& direction, TXslObject* owner, float speed) {
    r_vector p{at.x, at.y, at.z}, angles{0, 90, 0}, d{direction.x, direction.y, direction.z};
    return SL_new<o_moerser_lenkrakete, r_vector&, r_vector&, r_vector&, TXslObject*, TXslObject*, float, float, float,
                  float>(p, angles, d, owner, nullptr, 40.0f, 30.0f, speed, 30.0f);
  }
};

// Each row gives the size in words, the number of slots and the slot index of the named states. An
// index is always below the slot count: rauch_fx has 9 slots and its "death" sits in the last, 8.
// A field or slot added to one of these classes changes its row.
TEST_F(LauncherRockets, ClassTablesHoldTheirWordsSlotsAndStates) {
  const struct {
    const char* name;
    uint32_t words;
    size_t slots;
    std::vector<std::pair<const char*, int>> states;
  } rows[] = {
      {"moerser_rakete", 46, 23, {{"start", 0}, {"death", 15}, {"fly", 17}, {"explode", 19}}},
      {"moerser_lenkrakete", 59, 24, {{"start", 0}, {"death", 15}, {"fly", 17}, {"explode", 19}}},
      {"rauch_fx", 24, 9, {{"start", 0}, {"repeat", 6}, {"ende", 7}, {"death", 8}}},
      {"moerser_granate", 41, 22, {{"fly", 17}, {"wait_before_explode", 20}, {"explode", 21}}},
      {"moerser_mine", 61, 22, {{"fly", 17}, {"wait4explode", 20}, {"explode", 21}}},
      {"moerser_hologramm", 41, 21, {{"fly", 17}, {"death", 15}}},
      {"moerser_dropshield", 86, 25, {{"wait_before_explode", 21}, {"explode", 22}, {"expand", 23}, {"over", 24}}},
      {"moerser_blockkraftfeld", 90, 25, {{"wait_before_explode", 22}, {"blockiere", 23}, {"xxx", 24}}},
      {"moerser_reprog_granate", 42, 20, {{"fly", 17}, {"explode", 19}}},
      {"quelm_holo", 55, 25, {{"start", 0}, {"down", 23}, {"death", 24}}},
      {"quelm_hologramm_eff", 73, 33, {{"feldaufbau", 30}, {"stay", 31}, {"death", 32}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TXslClass* c = GLslcppClass(GLslcppClassFind(GLcrc32(row.name)));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->size, row.words);
    EXPECT_EQ(c->slots.size(), row.slots);
    for (const auto& [state, slot] : row.states) EXPECT_EQ(c->statefind(GLcrc32(state)), slot) << state;
    // A state name the class does not know gives -1, which cannot be confused with slot 0, where
    // "start" sits in several rows.
    EXPECT_EQ(c->statefind(GLcrc32("nirgends")), -1);
  }
  // Two fixed values pin the hash function itself, apart from any class table. The smoke tests
  // compare stateCrc with the same hash.
  EXPECT_EQ(GLcrc32("repeat"), 0xA857B3C0u);
  EXPECT_EQ(GLcrc32("ende"), 0x53BC0573u);
}

TEST_F(LauncherRockets, WithoutTargetItFliesStraightAndBlowsUpAfterItsFlightTime) {
  room(10);
  auto* owner = player({1.5f, tools::kLev1MotionFloor, 14.5f});
  o_moerser_rakete* r = rocket({2, -4, 8}, {1, 0, 0}, owner, nullptr, 2.0f, 0.5f);
  // The rocket is destroyed during a step, and from then on the raw pointer must not be read. The
  // handle resolves to null once the object is gone, so the loop asks it before each look at the
  // rocket.
  const uint32_t h = SL_handle(r);
  auto* smoke = static_cast<o_rauch_fx*>(r->smokeEffect.get());
  ASSERT_NE(smoke, nullptr);
  const uint32_t smokeHandle = SL_handle(smoke);
  o_Explosion* blast = nullptr;
  int frames = 0;
  // The limit of 100 frames, 3.3 seconds, ends the loop if the rocket never blows up; the check
  // after it then fails.
  while (SL_resolve(h) && frames < 100) {
    EXPECT_FLOAT_EQ(r->position.y, -4.0f) << "no gravity";
    EXPECT_NEAR(r->velocity.x, 2.0f, 1e-5f);
    frame(33), ++frames;
  }
  EXPECT_EQ(SL_resolve(h), nullptr);
  blast = firstOf<o_Explosion>("Explosion");
  ASSERT_NE(blast, nullptr);
  // With nothing hit, the centre takes the blast damage of 30 and not the hit damage of 40; the
  // lower value is a third of the blast, 10.
  EXPECT_FLOAT_EQ(blast->maxDamage, 30.0f);
  EXPECT_FLOAT_EQ(blast->minDamage, 10.0f);
  // 0.575 seconds are about 17.4 steps of 33 ms; the tolerance of 0.1 lets 15 to 20 steps pass.
  EXPECT_NEAR(frames * 0.033f, 0.075f + 0.5f, 0.1f) << "launch animation, then the flight time";
  ASSERT_EQ(SL_resolve(smokeHandle), smoke);
  EXPECT_EQ(smoke->stateCrc, GLcrc32("repeat")) << "no impact: the smoke is not told to end";
  EXPECT_EQ(smoke->endRequested, 0);
  int smokeFrames = 0;
  while (SL_resolve(smokeHandle) && smokeFrames < 400) frame(33), ++smokeFrames;
  // The smoke was created with the rocket, so its life is counted over both loops. 10 steps and 5
  // seconds make 5.33 seconds; with the tolerance, 157 to 166 steps pass.
  EXPECT_EQ(SL_resolve(smokeHandle), nullptr);
  // "start" takes 10 steps, "repeat" lasts 5 s from the start's end.
  EXPECT_NEAR((frames + smokeFrames) * 0.033f, 10 * 0.033f + 5.0f, 0.15f);
}

TEST_F(LauncherRockets, EachRocketKeepsOneSmokeTrailThatGrowsThreePuffsAStep) {
  room(10);
  auto* owner = player({1.5f, tools::kLev1MotionFloor, 1.5f});
  // Ten rockets side by side, one unit apart in z. The test runs 12 steps, about 0.4 seconds, so
  // none reaches the end of its 5 seconds of flight.
  std::vector<o_moerser_rakete*> volley;
  for (int i = 0; i < 10; ++i)
    volley.push_back(rocket({2, -4, 2.0f + float(i)}, {1, 0, 0}, owner, nullptr, 1.0f, 5.0f));
  frame(33);
  ASSERT_EQ(countOf("particle_rauch"), 10) << "one trail a rocket";
  auto* trail = firstOf<o_particle_rauch>("particle_rauch");
  ASSERT_NE(trail, nullptr);
  // Taken after the first step as the base for growth: three puffs in each of the next ten steps
  // allow at most 30 more.
  const int puffs = trail->particles.size();
  for (int i = 0; i < 10; ++i) frame(33);
  EXPECT_EQ(countOf("particle_rauch"), 10) << "ten steps later still one each";
  EXPECT_GT(trail->particles.size(), puffs) << "the trail grows";
  EXPECT_LE(trail->particles.size(), puffs + 10 * 3);
  SL_die(volley[0]);
  frame(33);
  EXPECT_EQ(countOf("particle_rauch"), 10) << "a trail outlives its rocket until its puffs fade";
}

TEST_F(LauncherRockets, TowardATargetItTurnsAtTheLimitKeepsItsSpeedAndBlowsUpWhereTheStepBegan) {
  room(0);
  auto* owner = player({1.5f, tools::kLev1MotionFloor, 1.5f});
  // About 5 degrees off the launch line: the turn itself costs speed, as the direction is not normalised again.
  o_test_rocket_target* t = target({14, tools::kLev1MotionFloor, 8}, "target");
  o_moerser_rakete* r = rocket({2, -2.2f, 7}, {1, 0, 0}, owner, t, 6.0f, 10.0f);
  const uint32_t h = SL_handle(r);
  auto* smoke = static_cast<o_rauch_fx*>(r->smokeEffect.get());
  // Worked out once, before the flight, which holds only while the target stands still. At speed 6
  // the 12 units in x take about 61 steps, well under the limit of 200.
  const CXvec3 centre = t->position + t->augen;
  float lastDistance = length(centre - r->position);
  CXvec3 lastStart{};
  int frames = 0;
  while (SL_resolve(h) && frames < 200) {
    const CXvec3 before = unit(r->velocity);
    const CXvec3 toCentre = unit(centre - r->position);
    frame(33), ++frames;
    // The step may have destroyed the rocket, so this must come before any further read of r.
    if (!SL_resolve(h)) break;
    // Only steps the rocket survives are recorded, so at the end this is the start of the step
    // before the impact. One step covers 6 * 0.033, about 0.2 units, which the tolerance of 1 at
    // the blast check takes in.
    lastStart = r->lastPosition;
    const CXvec3 after = unit(r->velocity);
    for (int i = 0; i < 3; ++i) {
      // Indexing from the address of x relies on x, y and z lying next to each other in CXvec3.
      const float b = (&before.x)[i], a = (&after.x)[i], c = (&toCentre.x)[i];
      // One step may move a component by 0.6 * 0.033, about 0.02. The bound is twice that, as both
      // directions compared here are normalised while the rocket's own is not after its turn.
      EXPECT_LE(std::fabs(a - b), 0.6f * 0.033f * 2 + 1e-3f) << "component " << i << " frame " << frames;
      // Components already close to their goal are left out. The z component starts about 0.083
      // away (1 unit aside over 12 ahead), so the check does apply in the first steps.
      if (std::fabs(c - b) > 0.05f) {
        EXPECT_LT(std::fabs(c - a), std::fabs(c - b) + 1e-4f) << "turns toward";
      }
    }
    EXPECT_NEAR(length(r->velocity), 6.0f, 6.0f * 0.05f) << "frame " << frames;
    lastDistance = length(centre - r->position);
  }
  ASSERT_EQ(SL_resolve(h), nullptr) << "hit within " << frames << " frames, " << lastDistance << " left";
  auto* blast = firstOf<o_Explosion>("Explosion");
  ASSERT_NE(blast, nullptr);
  EXPECT_FLOAT_EQ(blast->maxDamage, 40.0f) << "the hit damage at the centre";
  EXPECT_FLOAT_EQ(blast->minDamage, 10.0f) << "a third of the blast";
  EXPECT_EQ(blast->attacker.get(), owner);
  EXPECT_NEAR(blast->position.x, lastStart.x, 1.0f);
  ASSERT_FALSE(harms().empty());
  // The direct hit must be the first entry: the touch is reported before any harm from the blast.
  EXPECT_EQ(harms().front(), "target hit 40") << "the enemy takes get_damage";
  ASSERT_NE(SL_resolve(SL_handle(smoke)), nullptr);
  // An impact asks the smoke to end, unlike a flight time that runs out, where the smoke plays on.
  EXPECT_EQ(smoke->endRequested, 1);
  frame(33), frame(33);
  EXPECT_EQ(countOf("rauch_fx"), 0) << "the smoke plays its end and goes";
}

TEST_F(LauncherRockets, TheTurnMovesEachComponentAtMostTheRateTimesTheFrame) {
  CXvec3 v{0, 0, 10};
  // The direction (0, 0, 1) may change by 0.6 * 0.1 = 0.06 a component, giving (0.06, 0, 0.94),
  // and times the speed 10 that is (0.6, 0, 9.4). The length is now about 9.42, so a turn costs
  // some speed.
  GLrocketTurnToward(v, {0, 0, 0}, {10, 0, 0}, 0.1f);
  EXPECT_NEAR(v.x, 0.6f, 1e-5f);
  EXPECT_NEAR(v.z, 9.4f, 1e-5f) << "not normalised again";
  CXvec3 w{0, 0, 10};
  GLrocketTurnToward(w, {0, 0, 0}, {0, 0, 5}, 0.1f);
  EXPECT_EQ(w.z, 10.0f) << "never passes the goal";
  // A velocity of zero has no direction and no length to divide by; the result must still be a
  // finite number.
  CXvec3 still{0, 0, 0};
  GLrocketTurnToward(still, {0, 0, 0}, {1, 0, 0}, 1.0f);
  EXPECT_TRUE(std::isfinite(still.x));
}

TEST_F(LauncherRockets, TheGuidedRocketTurnsWithTheYawAndClimbsByThePitchChange) {
  room(0);
  auto* owner = player({1.5f, tools::kLev1MotionFloor, 1.5f}, 90.0f, 10.0f);
  o_moerser_lenkrakete* g = guided({3, -4, 3}, {0, 0, 1}, owner, 5.0f);
  // The pitch at launch is kept as the zero point. Later climb comes from the difference to it, so
  // an owner already looking at pitch 10 does not make the rocket climb.
  EXPECT_FLOAT_EQ(g->launchPitch, 10.0f);
  frame(33);  // a new object's first step has no frame time
  frame(33);
  EXPECT_GT(g->velocity.x, 0.0f) << "turns toward yaw 90 (+x)";
  EXPECT_LE(g->velocity.x / 5.0f, 2 * 0.6f * 0.033f + 1e-4f);
  EXPECT_NEAR(g->velocity.y, 0.0f, 1e-5f) << "no pitch change, no climb";
  owner->blickwinkel = 4.0f;  // 6 degrees the other way
  // The climb is the pitch change divided by the horizontal speed: 4 - 10 = -6, over nearly 5, is
  // about -1.2, and negative is up. The speed is read before the step, whose turn changes it
  // slightly, hence the tolerance.
  const float hs = std::sqrt(g->velocity.x * g->velocity.x + g->velocity.z * g->velocity.z);
  frame(33);
  EXPECT_NEAR(g->velocity.y, -6.0f / hs, 0.02f);
  frame(33);
  const float hs2 = std::sqrt(g->velocity.x * g->velocity.x + g->velocity.z * g->velocity.z);
  frame(33);
  EXPECT_NEAR(g->velocity.y, -6.0f / hs2, 0.001f) << "the climb replaces the last one, it is not added up";
}

TEST_F(LauncherRockets, TheGuidedRocketLocksTheNearestLivingEnemyBelowElevenEveryThirdOfASecond) {
  room(0);
  auto* owner = player({1.5f, tools::kLev1MotionFloor, 1.5f});
  const float floor = tools::kLev1MotionFloor;
  // The rocket stands still at (2, -0.5 - 0.9, 2): distances to the feet points 5, 10 and 12.
  const CXvec3 from{2, floor - 0.9f, 2};
  // The 0.9 puts the feet back on the floor. Even with that height counted, the foe at 10 is only
  // about 10.04 away and stays below the limit of 11.
  o_test_rocket_foe* at5 = foe(from + CXvec3{5, 0.9f, 0});
  o_test_rocket_foe* at10 = foe(from + CXvec3{0, 0.9f, 10});
  foe(from + CXvec3{12, 0.9f, 0});
  at5->health = 0;  // dead
  // At 3 units the creature is the nearest living thing, so it would be locked if the search went
  // by distance alone.
  r_vector origin{from.x + 3, floor, from.z}, angles{0, 0, 0};
  TXslObject* creature =
      SL_newByName<int, r_vector&, r_vector&>("kxx_fisch", int(motiontest::kBodyModel), origin, angles);
  ASSERT_NE(creature, nullptr);
  o_moerser_lenkrakete* g = guided(from, {0, 0, 1}, owner, 0.0f);
  // Makes the search due at once, so that the next step carries it out.
  g->nextSearchTime = GLfuncLevelTime() + 0.0f;
  frame(33);
  EXPECT_EQ(g->target.get(), at10) << "the dead one, the creature and the one beyond 11 are skipped";
  // The search sets its next time from the moment it ran; the tolerance of 0.04 is a little more
  // than one step.
  const float searched = g->nextSearchTime;
  EXPECT_NEAR(searched - GLfuncLevelTime(), kGuidedSearchPause, 0.04f);

  // Once locked the view no longer steers; a corpse stays locked; a destroyed target hands back to the view.
  owner->angles.y = 90;
  const CXvec3 v = g->velocity;
  at10->health = 0;
  frame(33);
  EXPECT_EQ(g->target.get(), at10);
  EXPECT_EQ(g->velocity.x, v.x);
  SL_die(at10);
  frame(33);
  EXPECT_EQ(g->target.get(), nullptr);
}

// A moving guided rocket locked on an enemy straight ahead holds its line while the player looks aside; once the
// enemy is destroyed the view steers it again, toward the yaw the player turned to.
TEST_F(LauncherRockets, OnceItsTargetIsDestroyedTheGuidedRocketFollowsTheViewAgain) {
  room(0);
  auto* owner = player({1.5f, tools::kLev1MotionFloor, 1.5f});
  o_test_rocket_foe* ahead = foe({3, tools::kLev1MotionFloor, 9});
  // The enemy stands 6 units ahead in z. The test runs 7 steps of at most 0.165 units, about 1.2
  // in all, so the rocket does not reach it.
  o_moerser_lenkrakete* g = guided({3, -4, 3}, {0, 0, 1}, owner, 5.0f);
  frame(33);
  frame(33);
  ASSERT_EQ(g->target.get(), ahead) << "locked on the enemy ahead";
  owner->angles.y = 90;  // the player looks east (+x)
  for (int i = 0; i < 4; ++i) {
    frame(33);
    EXPECT_NEAR(g->velocity.x, 0.0f, 1e-4f) << "locked: the view does not steer";
  }
  SL_die(ahead);
  frame(33);
  EXPECT_EQ(g->target.get(), nullptr);
  // One turn step gives 5 * 0.6 * 0.033, about 0.099, which lies between this lower bound and the
  // upper one of about 0.104 below.
  EXPECT_GT(g->velocity.x, 0.05f) << "the view steers it toward yaw 90 again";
  EXPECT_LE(g->velocity.x / 5.0f, 0.6f * 0.033f + 1e-3f) << "at the turn limit";
}

TEST_F(LauncherRockets, ADroneRocketNeverSearchesAndAStraightUpRocketStaysFinite) {
  room(0);
  auto* drone = static_cast<o_drohne*>(SL_create(GLslcppClassFind(GLcrc32("drohne"))));
  drone->TXslObject::flags |= 1;
  // Well within the search limit of 11, so a player's rocket would lock this foe; only the owner
  // makes the difference.
  foe({6, tools::kLev1MotionFloor, 3});
  o_moerser_lenkrakete* g = guided({3, -4, 3}, {0, 0, 1}, drone, 0.5f);
  frames(30);
  EXPECT_EQ(g->target.get(), nullptr) << "only a player's rocket searches";
  // A search moves this time forward, so a value still at 0 shows that none was run.
  EXPECT_FLOAT_EQ(g->nextSearchTime, 0.0f);

  auto* owner = player({1.5f, tools::kLev1MotionFloor, 1.5f}, 0, 0);
  // Straight up there is no horizontal speed, and the climb divides the pitch change by just that.
  // The change to -30 below makes the dividend non-zero, so an unguarded division would give
  // infinity.
  o_moerser_lenkrakete* up = guided({8, -2, 8}, {0, -1, 0}, owner, 1.0f);
  owner->blickwinkel = -30;
  for (int i = 0; i < 5; ++i) {
    frame(33);
    EXPECT_TRUE(std::isfinite(up->velocity.x) && std::isfinite(up->velocity.y) && std::isfinite(up->velocity.z));
  }
}

}  // namespace launcher_rockets_test
