// The enemies' shots under the motion and logic passes (33 ms steps, seeded random), owned by a test person that
// answers `getWeaponDamage` and records the kinds it is asked: the aim rule and the yellow bolt, the hunter laser's
// bounces, fade and light, the grenade's bounces, rest and blast (the trap's without an owner), the golem rocket,
// the three beams against a person, a crate, a level entity and the bare level, the muzzle lights, a shot whose
// owner is gone, and a level ended with a grenade in flight.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "data/xbit.h"
#include "game/host/Gamemain.h"
#include "game/physics/physics.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/shots/sl_explosion.h"
#include "game/scripts/shots/sl_fx_sprite.h"
#include "game/scripts/shots/sl_moerser_rakete.h"
#include "game/scripts/shots/sl_particle_burst.h"
#include "game/scripts/shots/sl_shot_tally.h"
#include "game/scripts/shots/sl_shots_enemy.h"
#include "game/scripts/shots/sl_shots_player.h"
#include "game/scripts/world/sl_func_support.h"
#include "game/scripts/world/sl_initexit.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "game/natives/sl_splitter.h"
#include "level/xforcefield.h"
#include "level/xlev1_decal.h"
#include "model/xlight.h"
#include "motion_fixture.h"
#include "quelm_paths.h"
#include "support/HostHarness.h"
#include "tools/lib/level/lev1_motion_fixtures.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_builder.h"

// The shooter: answers `getWeaponDamage(kind)` with 10 x kind + 1 and records each kind asked.
struct o_enemyshot_owner : o_person {};
// What the shots hit: a person that writes each harm, and a level entity that writes each touch.
struct o_enemyshot_victim : o_person {};
// Adds no fields of its own; what sets it apart are the two touch methods hung on it in
// registerEnemyShotTestClasses. The beam test builds it from the level's entity named "slide", so
// the level fixture has to keep that name.
struct o_enemyshot_entity : o_mmover {};
// The world, recording the sounds queued with it.
struct o_enemyshot_world : o_world {};

namespace shot_enemy_test {

// Shared by the shooter's method, which appends, and the tests, which compare the whole list. The
// list lives as long as the process, so SetUp empties it; a test that wants to see only later
// questions clears it again itself.
std::vector<int>& kindsAsked() {
  static std::vector<int> k;
  return k;
}
// One text line per touch or harm, in the order they happen. The tests compare whole lines such as
// "victim 11 by owner kind 0" or a prefix such as "victim 0 ", so a change of wording in the
// methods below must be carried into those expectations.
std::vector<std::string>& harmLog() {
  static std::vector<std::string> h;
  return h;
}

// The answer tells which kind was asked: kind 1 gives 11, kind 2 gives 21. A shot's damage can so
// be traced back to its question, and a multiple shows too: the hunter laser's 33 is 3 x 11.
int fC_enemyshot_owner_getWeaponDamage(o_enemyshot_owner*, int kind) {
  kindsAsked().push_back(kind);
  return 10 * kind + 1;
}
// Writes the harm down and does nothing more, so the victim can be hurt any number of times
// without changing. The damage is cut to a whole number, and the attacker is reduced to "owner",
// "other" or "none", which lets a test see whether the shooter was passed along.
void fE_enemyshot_victim_inflictDamage(o_enemyshot_victim*, TXslObject* attacker, float damage, int kind) {
  const std::string by = attacker ? (GLslcppObjectIsA(attacker, "enemyshot_owner") ? "owner" : "other") : "none";
  harmLog().push_back("victim " + std::to_string(int(damage)) + " by " + by + " kind " + std::to_string(kind));
}
// A flying shot announces itself here instead of through inflictDamage, and its damage is asked of
// the shot itself. That makes the line show what the shot still carries at the moment of the hit,
// even when its shooter is already gone.
void fC_enemyshot_victim_touchedShot(o_enemyshot_victim*, TXslObject* shot) {
  harmLog().push_back("victim shot " + std::to_string(SL_call(shot, slot_quelm_shot_get_damage, 0)));
}
std::vector<uint32_t>& soundsQueued() {
  static std::vector<uint32_t> q;
  return q;
}
// Keeps the sound's id alone; place and the two other numbers are dropped. It is reached only when
// the world object the shots find is an enemyshot_world, which the grenade test arranges before
// anything else.
void fF_enemyshot_world_insertSound(o_enemyshot_world*, int sound, int, r_vector&, int) {
  soundsQueued().push_back(uint32_t(sound));
}
void fC_enemyshot_entity_touchedShot(o_enemyshot_entity*, TXslObject* shot) {
  harmLog().push_back(std::string("entity touchedShot ") + GLslcppObjectClass(shot)->name);
}
// The trailing word tells whether an attacker was handed over, not which one: "entity
// touchedExplosion 35 owner" means any object at all.
void fD_enemyshot_entity_touchedExplosion(o_enemyshot_entity*, float damage, TXslObject* attacker) {
  harmLog().push_back("entity touchedExplosion " + std::to_string(int(damage)) + (attacker ? " owner" : " none"));
}

// Returns at once when the first class is already known, so a repeated call does not add the four
// classes twice. The parents they name come from the game's own classes, which is why SetUp adds
// those before this registrar.
void registerEnemyShotTestClasses() {
  if (GLslcppClassFind(GLcrc32("enemyshot_owner"))) return;
  SLclass<o_enemyshot_owner, o_person>("enemyshot_owner", 1)
      .method<&fC_enemyshot_owner_getWeaponDamage>(slot_base_getWeaponDamage)
      .slots(kPersonSlots)
      .add();
  // Both ways of being hurt are replaced: the beams' harm arrives through inflictDamage, the
  // yellow bolt's through touchedShot. The two log lines differ, so a test can tell which way a
  // shot took.
  SLclass<o_enemyshot_victim, o_person>("enemyshot_victim", 1)
      .method<&fE_enemyshot_victim_inflictDamage>(slot_base_inflictDamage)
      .method<&fC_enemyshot_victim_touchedShot>(slot_base_touchedShot)
      .slots(kPersonSlots)
      .add();
  SLclass<o_enemyshot_entity, o_mmover>("enemyshot_entity", 1)
      .method<&fC_enemyshot_entity_touchedShot>(slot_baseentity_touchedShot)
      .method<&fD_enemyshot_entity_touchedExplosion>(slot_baseentity_touchedExplosion)
      .add();
  SLclass<o_enemyshot_world, o_world>("enemyshot_world", kWorldPriority)
      .method<&fF_enemyshot_world_insertSound>(slot_world_insertSound)
      .add();
}

// Counts an object of a derived class as well, since it asks for kinship and not for the exact
// class. The walk ends at the first null the enumeration returns.
int liveOf(const char* className) {
  int n = 0;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, className)) ++n;
  return n;
}
// Walks the whole list and keeps the last match in enumeration order, or null when there is none.
// The cast is not checked, so T has to fit the class name given. Tests with several blasts rely on
// the later one being found.
template <class T>
T* lastOf(const char* className) {
  T* last = nullptr;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, className)) last = static_cast<T*>(o);
  return last;
}
r_vector rvOf(const CXvec3& v) { return {v.x, v.y, v.z}; }
// The product of two vectors is their dot product, so v * v is the squared length: {3, 0, 4} gives
// 25 and then 5.
float lengthOf(const CXvec3& v) { return std::sqrt(v * v); }
// The pointers lead into the level's own decal table, not to copies. Use them before the next
// fA_lev1decalclear or further shots, which may change the entries they point at.
std::vector<const TXlev1Decal*> decalsOf(uint32_t texture) {
  std::vector<const TXlev1Decal*> out;
  for (const TXlev1Decal& d : GLlev1Decal)
    if (d.texture == texture) out.push_back(&d);
  return out;
}

// SetUp makes the classes, the empty logs and the models ready but loads no level. A test
// therefore starts with room() or its own load, then places its persons, then fires, then steps.
// Shots are made through the helpers below, one for each constructor signature.
class EnemyShots : public MotionWorld {
 protected:
  void SetUp() override {
    MotionWorld::SetUp();
    GLgameAddHostClasses();
    // The comma expression in a static local hands the registrar over once per process, although
    // SetUp runs before each test of the fixture. It has to come before GLslcppInit below, so that
    // the test classes are on offer when the classes are set up.
    static const bool added = (GLslcppAddClassRegistrar(&registerEnemyShotTestClasses), true);
    (void)added;
    GLslcppInit();
    // The glass pieces' function is the process's; a test before may have left its own there.
    SL_setfunction<TXsplitterFunc>(kQuelmShotSplitFunction, &destroy_mat);
    // The same seed before each test gives each the same run of random numbers, whatever order the
    // tests are run in.
    GLrandomSeed(62);
    kindsAsked().clear();
    harmLog().clear();
    soundsQueued().clear();
    for (const uint32_t id : {0xA000FC0Eu, 0xA000FC54u, 0xA000FC1Au, 0xA000FD20u, kHunterLaserModel, kGrenadeModel,
                              kGrenadeBlastModel, kGolemBlastModel, kRocketModel, kRocketSmokeSprite})
      sprite(id);
  }
  // A small box with 180 empty frames, 30 to the second, so its animation reaches to 179 / 30 =
  // 5.97 s. That covers the animation times the tests look at, up to the hunter laser's fade,
  // which begins at 3.0 and lasts two thirds of a second.
  void sprite(uint32_t id) {
    tools::Spr3Builder m;
    m.box({-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f});
    for (int i = 0; i < 180; ++i) m.frame({float(i) / 30.0f, {}});
    models_->spr3(id, m.build());
  }
  // The decals are wiped after the load, so the marks a test counts are those of its own shots.
  // Gravity 0 keeps flights straight and easy to reckon; the grenade needs 10 to fall and bounce.
  void room(float gravity) {
    load(tools::lev1MotionEntities({.gravity = gravity}));
    fA_lev1decalclear();
  }
  // One step is 33 ms, so 30 steps make 0.99 s. A new object's first step has no frame time; tests
  // that measure a life take one step before they start counting.
  void steps(int n) {
    for (int i = 0; i < n; ++i) frame(33);
  }
  // A person standing with its feet at the point, never stepped.
  template <class T>
  T* person(const char* className, const CXvec3& feet) {
    // Created bare by class and then given model and place by hand, so that one helper serves the
    // owner and the victim alike. The qualified name below reaches the base object's own flag
    // word; its lowest bit is what keeps the person from being stepped.
    auto* p = static_cast<T*>(SL_create(GLslcppClassFind(GLcrc32(className))));
    GLbaseInit(p, int(motiontest::kBodyModel), rvOf(feet), 0);
    p->TXslObject::flags |= 1;
    return p;
  }
  // The default place is a corner of the room, out of the way of shots fired through its middle.
  // Tests that want the owner in the line of fire, or clear of a certain lane, pass their own
  // point.
  o_enemyshot_owner* owner(const CXvec3& feet = {1.5f, tools::kLev1MotionFloor, 1.5f}) {
    return person<o_enemyshot_owner>("enemyshot_owner", feet);
  }
  // Fits the shots made from place, angles, owner and model: the yellow bolt and the three beams.
  // The argument types are written out because the vectors go as references, which need named
  // variables to bind to; passing rvOf(...) directly would not compile.
  template <class T>
  T* aimed(const char* className, const CXvec3& at, const CXvec3& angles, TXslObject* by, uint32_t model) {
    r_vector p = rvOf(at), a = rvOf(angles);
    return static_cast<T*>(SL_newByName<r_vector&, r_vector&, TXslObject*, int>(className, p, a, by, int(model)));
  }
  // Takes a velocity where the other shots take angles: the throw is given whole, speed and
  // direction together, and the grenade chooses its own model.
  o_shot_grenade* grenade(const CXvec3& at, const CXvec3& velocity, TXslObject* by) {
    r_vector p = rvOf(at), v = rvOf(velocity);
    return static_cast<o_shot_grenade*>(SL_newByName<r_vector&, r_vector&, TXslObject*>("shot_grenade", p, v, by));
  }
  o_shot_hunter_laser* hunterLaser(const CXvec3& at, const CXvec3& angles, TXslObject* by, float speed,
                                   float lifetime) {
    r_vector p = rvOf(at), a = rvOf(angles);
    return static_cast<o_shot_hunter_laser*>(
        SL_newByName<r_vector&, r_vector&, TXslObject*, float, float>("shot_hunter_laser", p, a, by, speed, lifetime));
  }
  // The last vector is zero in all these tests. The flight they check follows the angles: with
  // angles of 0 the rocket goes along +z at 35.
  o_shot_golem_rakete* golem(const CXvec3& at, const CXvec3& angles, TXslObject* by) {
    r_vector p = rvOf(at), a = rvOf(angles), aim{0, 0, 0};
    return static_cast<o_shot_golem_rakete*>(
        SL_newByName<r_vector&, r_vector&, TXslObject*, r_vector&>("shot_golem_rakete", p, a, by, aim));
  }
};

// ---------------------------------------------------------------- tables and the aim

TEST_F(EnemyShots, ClassTablesHoldTheirWordsSlotsAndStates) {
  // A row pins what the class table holds: size in words, number of slots, and the slot number
  // under which each state is found. A slot count of 0 means "not compared", as for the three
  // lights, and does not claim that the class has none.
  const struct {
    const char* name;
    uint32_t words;
    size_t slots;
    std::vector<std::pair<const char*, int>> states;
  } rows[] = {
      {"shot_bishop_gelb", 37, 16, {{"start", 0}, {"death", 15}}},
      {"shot_grenade", 38, 20, {{"start", 0}, {"death", 15}, {"wait_before_explode", 18}, {"explode", 19}}},
      {"shot_hunter_laser", 38, 17, {{"start", 0}, {"death", 15}, {"reflect_s", 16}}},
      {"shot_golem_rakete", 47, 18, {{"start", 0}, {"death", 15}, {"fly", 17}}},
      {"shot_bigboy", 38, 16, {{"start", 0}, {"death", 15}}},
      {"hunter_part_shot", 36, 16, {{"start", 0}, {"death", 15}}},
      {"shot_crawler", 37, 16, {{"start", 0}, {"death", 15}}},
      {"golem_shot_light2", 37, 0, {{"start", 0}}},
      {"bigboy_shot_light", 37, 0, {{"start", 0}}},
      {"crawler_shot_light", 37, 0, {{"start", 0}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TXslClass* c = GLslcppClass(GLslcppClassFind(GLcrc32(row.name)));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->size, row.words);
    if (row.slots) {
      EXPECT_EQ(c->slots.size(), row.slots);
    }
    for (const auto& [state, slot] : row.states) EXPECT_EQ(c->statefind(GLcrc32(state)), slot) << state;
  }
}

TEST_F(EnemyShots, TheYellowBoltFliesAlongTheAimAt35LivesFourSecondsAndAsksKindOne) {
  room(0);
  // Ry(45) . Rx(-30) . (0, 0, 35) worked by hand: (35 sin 45 cos 30, 35 sin 30, 35 cos 45 cos 30).
  const CXvec3 expected{21.4330f, 17.5f, 21.4330f};
  // The pitch of -30 comes out as a positive y of 17.5, and y grows downwards here, so a negative
  // pitch aims below the horizon. The bolt made further down must carry the same velocity as this
  // bare calculation.
  const CXvec3 aim = GLenemyShotAim({-30, 45, 0}, 35.0f);
  EXPECT_NEAR(aim.x, expected.x, 1e-3f);
  EXPECT_NEAR(aim.y, expected.y, 1e-3f);
  EXPECT_NEAR(aim.z, expected.z, 1e-3f);

  auto* o = owner();
  auto* slow = aimed<o_shot_bishop_gelb>("shot_bishop_gelb", {8, -4, 8}, {-30, 45, 0}, o, 0xA000FC0E);
  ASSERT_NE(slow, nullptr);
  EXPECT_NEAR(slow->velocity.x, expected.x, 1e-3f);
  EXPECT_NEAR(slow->velocity.y, expected.y, 1e-3f);
  EXPECT_NEAR(slow->velocity.z, expected.z, 1e-3f);
  EXPECT_FLOAT_EQ(slow->animTime, 1.0f) << "this model starts at 1.0";
  EXPECT_EQ(SL_call(slow, slot_quelm_shot_get_damage, 0), 11);
  // One entry after both the making and the reading of the damage: the owner is asked a single
  // time in all, and with kind 1.
  EXPECT_EQ(kindsAsked(), std::vector<int>{1});
  SL_die(slow);

  auto* bolt = aimed<o_shot_bishop_gelb>("shot_bishop_gelb", {8, -4, 8}, {0, 0, 0}, o, 0xA000FC54);
  EXPECT_FLOAT_EQ(bolt->animTime, 0.0f);
  // At 35 a second the bolt would meet a wall some 8 units away after about 0.23 s, long before
  // its life is over. Standing still, it can only end by its lifetime: 4.0 / 0.033 is about 121
  // steps, and the limit of 200 keeps a bolt that never ends from hanging the test.
  bolt->velocity = {0, 0, 0};  // held in the room's middle to time its life
  const uint32_t h = SL_handle(bolt);
  int n = 0;
  steps(1);  // no frame time at the first step
  while (SL_resolve(h) && n < 200) steps(1), ++n;
  EXPECT_NEAR(n * 0.033f, 4.0f, 0.04f);
}

// ---------------------------------------------------------------- hunter laser

TEST_F(EnemyShots, TheHunterLaserBouncesAtFullSpeedTurnedAndFlashingAndFadesAfterItsLifetime) {
  room(0);
  auto* o = owner();
  r_vector at{8, -4, 8}, colour{1, 1, 1};
  // Fired along +z at 20 from the room's middle; the north wall stands at z 16.
  auto* laser = hunterLaser({8, -4, 14}, {0, 0, 0}, o, 20.0f, 3.0f);
  ASSERT_NE(laser, nullptr);
  EXPECT_FLOAT_EQ(laser->damage, 33.0f) << "3 x the kind-1 value";
  EXPECT_EQ(kindsAsked(), std::vector<int>{1});
  EXPECT_FLOAT_EQ(laser->angles.x, 180.0f) << "its model looks backwards";
  EXPECT_FLOAT_EQ(laser->scale.x, 1.8f);
  EXPECT_EQ(laser->flags, 1u);
  EXPECT_EQ(liveOf("shot_light"), 1) << "its own light";
  // Only a turn from +z to -z counts as a bounce. At 0.66 a step the laser meets the near wall
  // within the first few steps and can cross the room to the opposite one before the 30 steps are
  // over; that second turn goes the other way and leaves the count at 1.
  int flashes = 0, bounces = 0;
  for (int i = 0; i < 30; ++i) {
    const float vz = laser->velocity.z;
    steps(1);
    if (vz > 0 && laser->velocity.z < 0) {
      ++bounces;
      EXPECT_NEAR(lengthOf(laser->velocity), 20.0f, 1e-3f) << "full speed";
      const CXvec3 along = GLshotAnglesAlong(laser->velocity);
      EXPECT_NEAR(laser->angles.y, along.y, 1e-3f) << "its model turned along the new way";
      EXPECT_NEAR(laser->angles.x, along.x, 1e-3f);
    }
    // The flash is short-lived and may be gone when the loop ends, so the highest count seen after
    // any step is kept.
    flashes = std::max(flashes, liveOf("fx_sprite_mult"));
  }
  EXPECT_EQ(bounces, 1);
  EXPECT_GE(flashes, 1) << "a flash at the bounce";
  EXPECT_FALSE(decalsOf(0x100A0300).empty()) << "the wall's scorch mark";

  // A second laser while the light shines makes none of its own.
  auto* second = hunterLaser(CXvec3{4, -4, 8}, {0, 90, 0}, o, 0.0f, 0.5f);
  EXPECT_EQ(liveOf("shot_light"), 1);
  (void)at, (void)colour;

  // Its fade: "death" at animTime 3.0 once lifetime + 1 s passed, still 1/3 s later, gone after 2/3 s.
  second->velocity = {0, 0, 3};
  const uint32_t h = SL_handle(second);
  int n = 0;
  while (second->stateCrc != GLcrc32("death") && n < 100) steps(1), ++n;
  ASSERT_EQ(second->stateCrc, GLcrc32("death"));
  EXPECT_NEAR(n * 0.033f, 1.5f, 0.07f);
  const float dt = 0.033f;
  int toStop = 0, toGone = 0;
  while (SL_resolve(h) && lengthOf(second->velocity) > 0 && toStop < 40) steps(1), ++toStop;
  // Counting goes on from the stop, so both numbers are measured from the entry into "death":
  // about 10 steps to the stop, about 20 to the end. The loops ask SL_resolve first, since the
  // pointer may be read only while the shot exists.
  toGone = toStop;
  while (SL_resolve(h) && toGone < 60) steps(1), ++toGone;
  EXPECT_NEAR(toStop * dt, 1.0f / 3.0f, 0.05f);
  EXPECT_NEAR(toGone * dt, 2.0f / 3.0f, 0.05f);
  EXPECT_EQ(SL_resolve(h), nullptr);
}

// ---------------------------------------------------------------- grenade

TEST_F(EnemyShots, TheGrenadeLosesSeventyPercentABounceRestsAndBlowsUpAFifthOfASecondLater) {
  // The world the bounce sound is queued with stands where the game keeps it, second in the object list.
  SL_create(GLslcppClassFind(GLcrc32("enemyshot_owner")))->flags |= 1;
  auto* world = SL_create(GLslcppClassFind(GLcrc32("enemyshot_world")));
  world->flags |= 1;
  // If another object were found here, the grenade would queue its sounds there and the counts
  // below would stay empty. That is why these two objects are made before the room is loaded and
  // before any other person.
  ASSERT_EQ(fA_getworldobject(), world);
  room(10);
  auto* o = owner();
  auto* g = grenade({8, -6, 8}, {4, 0, 0}, o);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(SL_call(g, slot_quelm_shot_get_damage, 0), 21) << "kind 2";
  EXPECT_EQ(kindsAsked(), std::vector<int>{2});
  EXPECT_EQ(g->flags & 3u, 3u);
  EXPECT_FLOAT_EQ(g->animTime, 1.0f / 3.0f);
  const uint32_t h = SL_handle(g);
  int bounces = 0, n = 0;
  CXvec3 before = g->velocity;
  // Each turn keeps the velocity from before the step and compares it with the one after. Falling
  // is a positive y, so a bounce is a y above 0.5 that becomes zero or negative while the grenade
  // is still in "start"; the touch that brings it to rest changes the state and is not counted.
  while (g->stateCrc == GLcrc32("start") && n < 200) {
    before = g->velocity;
    steps(1), ++n;
    if (before.y > 0.5f && g->velocity.y <= 0 && g->stateCrc == GLcrc32("start")) {
      ++bounces;
      // The band is wide, from nothing up to 0.65 of the old speed, because gravity and the rest
      // of the step's motion are mixed into the velocity read afterwards. The exact factor of 0.3
      // is checked on a single bounce at the end of the test.
      EXPECT_NEAR(lengthOf(g->velocity), 0.3f * lengthOf(before), 0.35f * lengthOf(before)) << "bounce " << bounces;
    }
  }
  ASSERT_EQ(g->stateCrc, GLcrc32("wait_before_explode"));
  EXPECT_GE(bounces, 1);
  EXPECT_EQ(g->landed, 1);
  EXPECT_EQ(g->velocity, (CXvec3{0, 0, 0}));
  EXPECT_EQ(g->flags & 3u, 0u) << "it lies still";
  // The last speed before the landing, cut to 0.3 of itself, lies under the rest limit: this is
  // what made the grenade stay down instead of bouncing once more.
  EXPECT_LT(lengthOf(before) * 0.3f, kGrenadeRest + 1e-3f);
  // Copied now, because the grenade is gone by the time its blast is compared with the place where
  // it lay.
  const CXvec3 restedAt = g->position;
  int wait = 0;
  while (SL_resolve(h) && wait < 30) steps(1), ++wait;
  EXPECT_EQ(SL_resolve(h), nullptr);
  // 0.233 s is about 7 steps of 33 ms; the tolerance lets in 6 to 8.
  EXPECT_NEAR(wait * 0.033f, 0.2f + 0.033f, 0.04f) << "0.2 s, then the explode step";
  auto* blast = lastOf<o_Explosion>("Explosion");
  ASSERT_NE(blast, nullptr);
  EXPECT_EQ(blast->position, (restedAt - CXvec3{0, 0.2f, 0})) << "where it lay (a blast sits 0.2 up)";
  EXPECT_EQ(uint32_t(blast->model), kGrenadeBlastModel);
  EXPECT_FLOAT_EQ(blast->maxDamage, 21.0f) << "its hitDamage";
  EXPECT_FLOAT_EQ(blast->minDamage, 10.0f);
  EXPECT_EQ(blast->attacker.get(), o);
  EXPECT_EQ(size_t(std::count(soundsQueued().begin(), soundsQueued().end(), kGrenadeBounceSound)), size_t(bounces) + 1)
      << "the bounce sound at each bounce and at the landing touch";

  // One bounce on its own: the velocity is multiplied by 0.3, the sound queued once.
  soundsQueued().clear();
  // Called directly and without a step in between, so neither gravity nor motion touches the
  // result and it can be compared exactly: {4, -3, 2} becomes {1.2, -0.9, 0.6}.
  auto* bouncing = grenade({4, -6, 4}, {4, -3, 2}, o);
  SL_call(bouncing, slot_shot_grenade_halbiereSpeed);
  EXPECT_EQ(bouncing->velocity, (CXvec3{4 * 0.3f, -3 * 0.3f, 2 * 0.3f}));
  EXPECT_EQ(soundsQueued(), std::vector<uint32_t>{kGrenadeBounceSound});
}

// Without an owner there is nobody to ask, so the damage is a fixed number and the list of kinds
// stays empty. That number is what the grenade itself answers; the blast takes its damage from
// having an attacker and so ends at 0.
TEST_F(EnemyShots, TheTrapsGrenadeDoesThirtyAndItsBlastHurtsNobody) {
  room(10);
  auto* g = grenade({8, -6, 8}, {0, 0, 0}, nullptr);
  EXPECT_EQ(SL_call(g, slot_quelm_shot_get_damage, 0), kTrapGrenadeDamage);
  EXPECT_TRUE(kindsAsked().empty());
  auto* v = person<o_enemyshot_victim>("enemyshot_victim", {8.5f, tools::kLev1MotionFloor, 8});
  (void)v;
  SL_die(g);  // its exit blows it up wherever it is
  auto* blast = lastOf<o_Explosion>("Explosion");
  ASSERT_NE(blast, nullptr);
  EXPECT_EQ(blast->attacker.get(), nullptr);
  EXPECT_FLOAT_EQ(blast->maxDamage, 0.0f) << "no attacker: no damage";
  steps(5);
  // The victim stands half a unit away, so the blast may well touch it and write lines. What is
  // asked is that each line written begins with "victim 0 "; rfind with position 0 tests just the
  // beginning.
  for (const std::string& line : harmLog()) EXPECT_EQ(line.rfind("victim 0 ", 0), 0u) << line;
}

// ---------------------------------------------------------------- golem rocket

TEST_F(EnemyShots, TheGolemRocketBlowsUpAtTheWallsHitPointOrOnAPersonAndSparesItsOwner) {
  room(0);
  auto* o = owner({8, tools::kLev1MotionFloor, 10});
  // Fired at its owner first: passes through, then meets the north wall (its face at z 15.5).
  auto* r = golem({8, -1.4f, 8}, {0, 0, 0}, o);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(SL_call(r, slot_quelm_shot_get_damage, 0), 21);
  EXPECT_EQ(kindsAsked(), std::vector<int>{2});
  // At 35 a second the rocket moves 1.155 a step. The wall's face is 7.5 away from its start, so
  // the ten steps further down, 11.5 units, are more than enough to reach it.
  EXPECT_NEAR(r->velocity.z, 35.0f, 1e-4f);
  auto* smoke = static_cast<o_rauch_fx*>(r->smoke.get());
  ASSERT_NE(smoke, nullptr);
  const uint32_t h = SL_handle(r), s = SL_handle(smoke);
  steps(1);
  steps(1);
  // The smoke's place can be compared only while the rocket exists; if it has already ended, this
  // check is passed over and the later ones decide.
  if (SL_resolve(h)) {
    EXPECT_NEAR(smoke->position.z, r->position.z + 3.0f, 1e-3f) << "the smoke rides 3 ahead";
    EXPECT_NEAR(smoke->position.x, r->position.x, 1e-3f);
  }
  steps(10);
  ASSERT_EQ(SL_resolve(h), nullptr);
  auto* blast = lastOf<o_Explosion>("Explosion");
  ASSERT_NE(blast, nullptr);
  EXPECT_NEAR(blast->position.z, 15.5f, 0.2f) << "at the wall";
  EXPECT_FLOAT_EQ(blast->maxDamage, 21.0f);
  EXPECT_FLOAT_EQ(blast->minDamage, 10.0f);
  EXPECT_EQ(blast->attacker.get(), o);
  // The smoke is an object of its own and outlives the rocket. It is told to end, not destroyed
  // along with it, and needs a few more steps before its handle stops resolving.
  ASSERT_NE(SL_resolve(s), nullptr);
  EXPECT_EQ(smoke->endRequested, 1) << "the smoke plays its end";
  steps(3);
  EXPECT_EQ(SL_resolve(s), nullptr);

  // On a person: at the rocket's own place.
  auto* v = person<o_enemyshot_victim>("enemyshot_victim", {4, tools::kLev1MotionFloor, 12});
  (void)v;
  auto* r2 = golem({4, -1.4f, 6}, {0, 0, 0}, o);
  const uint32_t h2 = SL_handle(r2);
  CXvec3 last = r2->position;
  // The place is taken before each step, so after the loop it is where the rocket stood when the
  // fatal step began. The blast must lie between that point and the person at z 12.
  for (int i = 0; i < 10 && SL_resolve(h2); ++i) last = r2->position, steps(1);
  ASSERT_EQ(SL_resolve(h2), nullptr);
  blast = lastOf<o_Explosion>("Explosion");
  ASSERT_NE(blast, nullptr);
  EXPECT_LT(blast->position.z, 12.0f) << "before the person, where the rocket was";
  EXPECT_GT(blast->position.z, last.z - 0.01f);
}

// ---------------------------------------------------------------- beams

TEST_F(EnemyShots, BeamsFillToAPersonStopAtACrateScorchTheLevelAndDealTheirDamage) {
  room(0);
  // The owner stands at z 15, clear of the four lanes the beams are fired along: z 13, 9, 3 and 8.
  auto* o = owner({1.5f, tools::kLev1MotionFloor, 15});
  person<o_enemyshot_victim>("enemyshot_victim", {8, tools::kLev1MotionFloor, 13});
  body({8, tools::kLev1MotionFloor, 9}, "crate");
  auto* door = SL_new<o_enemyshot_entity>(GLlev1EntityFindProp(pLoaded->entities, GLcrc32("targetname"), "slide", -1));
  ASSERT_NE(door, nullptr);
  // Along +x (yaw 90) at the check spheres' height: the person at x 8 (z 13), the crate at x 8 (z 9), the sliding
  // door at x 9 (z 3); along -x (yaw 270) from x 4 at z 8: only the west wall at x 0.
  const float y = tools::kLev1MotionFloor - 0.9f;
  // The beams differ in how they treat a level entity: the first touches it as a shot, the other
  // two as an explosion that carries their damage and the shooter. The 11 is the owner's answer
  // for kind 1; the 35 is not one of its answers.
  const struct {
    const char* name;
    uint32_t model;
    float length;
    float damage;  // to the person
    const char* entityCall;
  } beams[] = {
      {"shot_bigboy", 0xA000FD20, 200, 11, "entity touchedShot shot_bigboy"},
      {"hunter_part_shot", 0xA000FD20, 200, 35, "entity touchedExplosion 35 owner"},
      {"shot_crawler", 0xA000FC1A, 100, 35, "entity touchedExplosion 35 owner"},
  };
  for (const auto& b : beams) {
    SCOPED_TRACE(b.name);
    harmLog().clear();
    fA_lev1decalclear();
    // The beam does its whole work while it is being made: length, harm and mark are checked
    // before any step has run. The log is therefore read straight after each beam, and its size
    // shows that nothing was added for the crate or the bare wall.
    auto* atPerson = aimed<o_quelm_shot>(b.name, {4, y, 13}, {0, 90, 0}, o, b.model);
    EXPECT_FLOAT_EQ(atPerson->scale.z, b.length) << "a person: the whole length";
    ASSERT_EQ(harmLog().size(), 1u);
    EXPECT_EQ(harmLog()[0], "victim " + std::to_string(int(b.damage)) + " by owner kind 0");
    auto* atCrate = aimed<o_quelm_shot>(b.name, {4, y, 9}, {0, 90, 0}, o, b.model);
    // The trace's object hit lies between the crate's check sphere (radius 0.5 about x 8) and its centre.
    EXPECT_GT(atCrate->scale.z, 3.5f - 0.01f) << "a crate: up to it";
    EXPECT_LT(atCrate->scale.z, 4.0f + 0.01f) << "a crate: up to it";
    EXPECT_EQ(harmLog().size(), 1u) << "a crate takes nothing";
    auto* atDoor = aimed<o_quelm_shot>(b.name, {4, -4, 3}, {0, 90, 0}, o, b.model);
    EXPECT_FLOAT_EQ(atDoor->scale.z, 1.0f);
    ASSERT_EQ(harmLog().size(), 2u);
    EXPECT_EQ(harmLog()[1], b.entityCall);
    EXPECT_TRUE(decalsOf(kBeamScorch).empty()) << "no mark on objects or entities";
    auto* atWall = aimed<o_quelm_shot>(b.name, {4, -4, 8}, {0, 270, 0}, o, b.model);
    EXPECT_FLOAT_EQ(atWall->scale.z, 1.0f) << "the bare level keeps the model's length";
    const auto marks = decalsOf(kBeamScorch);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->colour & 0xFFFFFF, 0x888888u);
    EXPECT_EQ(harmLog().size(), 2u);
    // Their lives: 0.2 s, the hunter part's 0.1 s.
    const uint32_t handles[] = {SL_handle(atPerson), SL_handle(atCrate), SL_handle(atDoor), SL_handle(atWall)};
    // All four beams were made before the same first step and live equally long, so it is enough
    // to wait for the first and then find the others gone too.
    int n = 0;
    steps(1);
    while (SL_resolve(handles[0]) && n < 20) steps(1), ++n;
    EXPECT_NEAR(n * 0.033f, std::string(b.name) == "hunter_part_shot" ? 0.1f : 0.2f, 0.034f);
    for (const uint32_t h : handles) EXPECT_EQ(SL_resolve(h), nullptr);
  }
  // Builds a list with as many ones as the log holds. The two can be equal only if the log
  // contains nothing but ones.
  const std::vector<int> everyKindOne(std::count(kindsAsked().begin(), kindsAsked().end(), 1), 1);
  EXPECT_EQ(kindsAsked(), everyKindOne) << "the beams ask kind 1";
}

// In a hall 400 wide a beam fired along its middle meets nothing within its length: it keeps the model's length,
// marks nothing, hurts nobody, and goes after its life as the others do (the crawler leaves its puff all the same).
TEST_F(EnemyShots, ABeamThatMeetsNothingKeepsItsLengthAndLeavesNoMarkNorHarm) {
  tools::Lev1Builder hall;
  hall.addMaterial({.name = "stone", .texture = 0x00010001});
  hall.addRoom(
      {.name = "hall", .planes = tools::lev1BoxPlanes({0, -8, 0}, {400, 0, 400}), .wall = 0.5f, .material = "stone"});
  load(hall);
  fA_lev1decalclear();
  auto* o = owner({1.5f, tools::kLev1MotionFloor, 1.5f});
  const struct {
    const char* name;
    uint32_t model;
    float life;
  } beams[] = {
      {"shot_bigboy", 0xA000FD20, 0.2f}, {"hunter_part_shot", 0xA000FD20, 0.1f}, {"shot_crawler", 0xA000FC1A, 0.2f}};
  for (const auto& b : beams) {
    SCOPED_TRACE(b.name);
    harmLog().clear();
    const int puffs = liveOf("particle_rauch");
    // Starting at x 100 and reaching at most 200 along +x, the beam ends at x 300, well before the
    // wall at 400. The height and z 200 keep it away from floor, ceiling and side walls.
    auto* beam = aimed<o_quelm_shot>(b.name, {100, -4, 200}, {0, 90, 0}, o, b.model);
    ASSERT_NE(beam, nullptr);
    EXPECT_FLOAT_EQ(beam->scale.z, 1.0f);
    EXPECT_TRUE(harmLog().empty());
    EXPECT_TRUE(decalsOf(kBeamScorch).empty());
    // The comparison counts as 1 for the crawler and 0 for the others, so one line covers both
    // outcomes.
    EXPECT_EQ(liveOf("particle_rauch"), puffs + (std::string(b.name) == "shot_crawler")) << "the crawler's puff";
    const uint32_t handle = SL_handle(beam);
    int n = 0;
    steps(1);
    while (SL_resolve(handle) && n < 20) steps(1), ++n;
    EXPECT_NEAR(n * 0.033f, b.life, 0.034f);
  }
}

TEST_F(EnemyShots, TheCrawlerBeamAlwaysLeavesItsPuffAndAHunterOwnerGivesItThree) {
  room(0);
  auto* o = owner();
  const int before = liveOf("particle_rauch");
  // With the ordinary owner the damage is the kind-1 answer of 11. The same beam from an e_hunter
  // carries 3, so the owner's class decides; the hunter is flagged not to be stepped and serves
  // only as the owner.
  auto* beam = aimed<o_shot_crawler>("shot_crawler", {4, -4, 8}, {0, 270, 0}, o, 0xA000FC1A);
  EXPECT_EQ(liveOf("particle_rauch"), before + 1);
  auto* puff = lastOf<o_particle_rauch>("particle_rauch");
  ASSERT_NE(puff, nullptr);
  EXPECT_EQ(puff->follow.get(), beam);
  EXPECT_EQ(beam->hitDamage, 11);
  ASSERT_NE(GLslcppClassFind(GLcrc32("e_hunter")), 0u) << "the factory's hunter class";
  TXslObject* hunter = SL_create(GLslcppClassFind(GLcrc32("e_hunter")));
  hunter->flags |= 1;
  kindsAsked().clear();
  auto* fromHunter = aimed<o_shot_crawler>("shot_crawler", {4, -4, 8}, {0, 270, 0}, hunter, 0xA000FC1A);
  EXPECT_EQ(fromHunter->hitDamage, 3);
  EXPECT_EQ(SL_call(fromHunter, slot_quelm_shot_get_damage, 0), 3);
  EXPECT_EQ(liveOf("particle_rauch"), before + 2);
  auto* part = aimed<o_quelm_shot>("hunter_part_shot", {4, -4, 8}, {0, 270, 0}, o, 0xA000FD20);
  // This beam answers with a constant of its own, although its owner would have said 11 for kind
  // 1.
  EXPECT_EQ(SL_call(part, slot_quelm_shot_get_damage, 0), kHunterPartDamage);
}

// ---------------------------------------------------------------- lights

TEST_F(EnemyShots, MuzzleLightsShineTheirColourForATenthOfASecond) {
  room(0);
  auto* o = owner();
  r_vector at{8, -4, 8};
  // The first two lights bring their own colours, while the crawler's is handed over as the last
  // three arguments; the third row of the table below repeats those numbers. Handles are kept
  // because the lights are gone before the test is over.
  const uint32_t handles[] = {
      SL_handle(SL_newByName<r_vector&, TXslObject*>("golem_shot_light2", at, o)),
      SL_handle(SL_newByName<r_vector&, TXslObject*>("bigboy_shot_light", at, o)),
      SL_handle(
          SL_newByName<r_vector&, TXslObject*, float, float, float>("crawler_shot_light", at, o, 0.1f, 0.1f, 0.6f)),
  };
  const TXcolor colours[] = {{0.4f, 0.2f, 0.1f}, {0.1f, 0.1f, 0.0f}, {0.1f, 0.1f, 0.6f}};
  for (int i = 0; i < 3; ++i) {
    auto* light = static_cast<o_enemy_shot_light*>(SL_resolve(handles[i]));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->shooter.get(), o);
    // Reads the light source straight out of the object, 14 words of 32 bits from its start. The
    // number is tied to the field layout: a field added or moved ahead of the light source makes
    // this read something else without any error from the compiler.
    const TXlightSource& s = *reinterpret_cast<const TXlightSource*>(reinterpret_cast<const int32_t*>(light) + 14);
    EXPECT_EQ(s.type, kShotLightKind);
    EXPECT_EQ(s.position, (CXvec3{8, -4, 8}));
    for (const TXcolor* c : {&s.ambient, &s.diffuse, &s.specular}) {
      EXPECT_FLOAT_EQ(c->r, colours[i].r);
      EXPECT_FLOAT_EQ(c->g, colours[i].g);
      EXPECT_FLOAT_EQ(c->b, colours[i].b);
    }
    EXPECT_FLOAT_EQ(s.attenuation[0], 0.9f);
    EXPECT_FLOAT_EQ(s.attenuation[1], 0.3f);
    EXPECT_FLOAT_EQ(s.range, 100.0f);
  }
  steps(1);
  int n = 0;
  while (SL_resolve(handles[0]) && n < 20) steps(1), ++n;
  EXPECT_NEAR(n * 0.033f, 0.1f, 0.034f);
  for (const uint32_t h : handles) EXPECT_EQ(SL_resolve(h), nullptr);
}

// ---------------------------------------------------------------- the run's tally

// Each shot made counts for its owner's side; a body hurt counts only when it stands on the other side (the player
// and the drone together), never the owner itself, a hostage or a shot without an owner.
TEST_F(EnemyShots, TheShotTallyCountsShotsMadeBySideAndBodiesHurtOnTheOtherSide) {
  room(0);
  // The tally belongs to the process and not to the fixture, so what earlier tests fired and hit
  // has to be cleared first; the exact text compared near the end depends on it.
  GLshotTallyLogAndReset();
  const auto make = [](const char* className) { return SL_create(GLslcppClassFind(GLcrc32(className))); };
  TXslObject* player = make("player");
  TXslObject* drone = make("drohne");
  TXslObject* enemy = make("baseenemy");
  TXslObject* enemy2 = make("baseenemy");
  TXslObject* hostage = make("hostage");
  TXslObject* bystander = make("enemyshot_victim");
  ASSERT_TRUE(player && drone && enemy && enemy2 && hostage && bystander);
  const struct {
    const char* what;
    TXslObject* owner;
    TXslObject* victim;
    TXshotSide counted;
  } cases[] = {
      {"an enemy hurts the player", enemy, player, TXshotSide::enemy},
      {"an enemy hurts the drone", enemy, drone, TXshotSide::enemy},
      {"the drone hurts an enemy", drone, enemy, TXshotSide::drone},
      {"the player hurts an enemy", player, enemy, TXshotSide::player},
      {"an enemy hurts another enemy", enemy, enemy2, TXshotSide::none},
      {"the drone hurts the player", drone, player, TXshotSide::none},
      {"an enemy's own blast", enemy, enemy, TXshotSide::none},
      {"the trap's grenade, without an owner", nullptr, player, TXshotSide::none},
      {"the drone hurts a hostage", drone, hostage, TXshotSide::none},
      {"an enemy hurts a person of no side", enemy, bystander, TXshotSide::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy from before the hit, so each case looks only at its own change while the totals go on
    // growing. All sides are compared, which also catches a hit booked to the wrong one.
    const TXshotTally before = GLshotTally();
    GLshotTallyHit(c.owner, c.victim);
    for (int side = 0; side < kShotSides; ++side)
      EXPECT_EQ(GLshotTally().hits[side] - before.hits[side], side == int(c.counted) ? 1 : 0) << "side " << side;
  }
  aimed<o_shot_bishop_gelb>("shot_bishop_gelb", {5, -4, 5}, {0, 0, 0}, enemy, 0xA000FC0E);
  aimed<o_shot_bishop_gelb>("shot_bishop_gelb", {5, -4, 5}, {0, 0, 0}, nullptr, 0xA000FC0E);
  EXPECT_EQ(GLshotTally().made[int(TXshotSide::enemy)], 1) << "the shot without an owner counts for nobody";
  // The sum of all that went before: the enemy's two hits on player and drone, one hit each for
  // player and drone, and the one bolt that had an owner. A new case in the table that counts
  // changes this text as well.
  EXPECT_EQ(GLshotTallyText(), "shots: end player made 0 hit 1 enemy made 1 hit 2 drone made 0 hit 1");
  GLshotTallyLogAndReset();
  EXPECT_EQ(GLshotTally().made[int(TXshotSide::enemy)], 0) << "logging starts the tally over";
}

// ---------------------------------------------------------------- without an owner

TEST_F(EnemyShots, AShotWithoutAnOwnerDoesNothingAndAGoneShooterStillLetsTheHitResolve) {
  room(0);
  // Fired with no owner at all: the damage is 0 and the game goes on.
  const struct {
    const char* name;
    uint32_t model;
  } aimedShots[] = {{"shot_bishop_gelb", 0xA000FC54},
                    {"shot_bigboy", 0xA000FD20},
                    {"shot_crawler", 0xA000FC1A},
                    {"hunter_part_shot", 0xA000FD20}};
  for (const auto& s : aimedShots) {
    SCOPED_TRACE(s.name);
    TXslObject* shot = nullptr;
    EXPECT_NO_THROW(shot = aimed<o_quelm_shot>(s.name, {4, -4, 8}, {0, 270, 0}, nullptr, s.model));
    ASSERT_NE(shot, nullptr);
    // The hunter part's damage is a constant that does not come from an owner, so it is not 0 here
    // and is left out of the comparison.
    if (std::string(s.name) != "hunter_part_shot") {
      EXPECT_EQ(SL_call(shot, slot_quelm_shot_get_damage, 0), 0);
    }
  }
  o_shot_hunter_laser* laser = nullptr;
  EXPECT_NO_THROW(laser = hunterLaser({4, -4, 8}, {0, 0, 0}, nullptr, 10.0f, 3.0f));
  EXPECT_FLOAT_EQ(laser->damage, 0.0f);
  o_shot_golem_rakete* rocket = nullptr;
  EXPECT_NO_THROW(rocket = golem({4, -4, 4}, {0, 0, 0}, nullptr));
  EXPECT_EQ(rocket->hitDamage, 0);
  // Lets the ownerless shots fly on and meet things, so that the impacts are gone through without
  // an owner too: the rocket, 11.5 units from the wall, gets there in about a third of a second.
  steps(20);

  // A shooter destroyed while its bolt flies: the bolt still hits and hurts with the damage it was given.
  auto* o = owner();
  person<o_enemyshot_victim>("enemyshot_victim", {12, tools::kLev1MotionFloor, 8});
  harmLog().clear();
  auto* bolt = aimed<o_shot_bishop_gelb>("shot_bishop_gelb", {4, -1.4f, 8}, {0, 90, 0}, o, 0xA000FC54);
  const uint32_t h = SL_handle(bolt);
  // The owner goes before the bolt has made a single step. The 11 in the log can then only be the
  // value fetched when the bolt was made. The victim is 8 units away, about 7 steps at 35 a
  // second, so 10 steps suffice.
  SL_die(o);
  steps(10);
  EXPECT_EQ(SL_resolve(h), nullptr);
  ASSERT_FALSE(harmLog().empty());
  EXPECT_EQ(harmLog()[0], "victim shot 11");
}

TEST_F(EnemyShots, AGoneShootersLaserStillBreaksGlassWithSplintersFromTheShot) {
  tools::Lev1Builder b = tools::lev1MotionRoom({.gravity = 0});
  b.addMaterial({.name = "pane", .texture = 0x00010005, .flags = kLev1MatBreakable});
  // The pane stands across the laser's way from z 11.9 to 12.1. From z 8 at 20 a second the laser
  // needs about 6 steps to reach it, within the 10 run below. The breaking goes through the split
  // function that SetUp put in place.
  b.addSolid({.room = "hall", .planes = tools::lev1BoxPlanes({4, -6, 11.9f}, {12, -2, 12.1f}), .material = "pane"});
  load(b);
  GLgameSetTempIdInUse(nullptr);
  auto* o = owner();
  auto* laser = hunterLaser({8, -4, 8}, {0, 0, 0}, o, 20.0f, 3.0f);
  const uint32_t h = SL_handle(laser);
  SL_die(o);
  const int before = liveOf("splitter");
  steps(10);
  EXPECT_GT(liveOf("splitter"), before) << "the pane broke into splinters";
  (void)h;
}

// ---------------------------------------------------------------- the level's end

TXhostOptions hostStep33() {
  // Uses EXPECT and not ASSERT because ASSERT returns without a value and cannot stand in a
  // function that has to give one back. A refused argument is reported with the parser's text, and
  // the options are returned all the same.
  TXhostOptions o;
  std::string error;
  EXPECT_TRUE(GLhostParseArgs({"--headless", "--step", "33"}, o, error)) << error;
  return o;
}

tools::Lev1Builder stoneRoom() {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  // The room's medium supplies the gravity: a force of 10 along +y, which is downwards, so the
  // thrown grenade falls as it would in a level.
  b.addMedium({.name = "air", .content = 0, .force = {0, 10, 0}});
  b.addRoom(
      {.name = "room", .planes = tools::lev1BoxPlanes({0, -8, 0}, {16, 0, 16}), .material = "stone", .medium = "air"});
  return b;
}

// Gathers the class names of live objects descended from one of the four bases, so that a failed
// comparison prints what was left. An object descended from two of them is listed twice, which
// does not matter where an empty list is wanted.
std::vector<std::string> leftFromTheFight() {
  std::vector<std::string> left;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    for (const char* c : {"baseshot", "particle", "basesprite", "light"})
      if (GLslcppObjectIsA(o, c)) left.push_back(GLslcppObjectClass(o)->name);
  return left;
}

TEST(EnemyShotLevelEnd, AGrenadeInFlightAtTheLevelsEndBlowsUpAndLeavesNothingBehind) {
  testsupport::HostHarness h(hostStep33());
  h.advanceMs = 33;
  // Both levels are the same plain room, so what is found after the change can only come from the
  // fight or the change itself. The entries are kept in variables that last until the end of the
  // test.
  const tools::Lev1TestEntries level1(1, stoneRoom().build()), level2(2, stoneRoom().build());
  h.dir().write("options.txt", "testVersion 1\nshow_menu 0\nload_level 1\n");
  const std::filesystem::path bit = std::filesystem::path(QUELM_TEST_BINARY_DIR).parent_path() / "bit";
  GLbitFilePath((bit / "effects.bit").string().c_str());
  // Asks for the world afresh at each use instead of keeping a pointer, since the object may be
  // another one after the level has changed. It may also be null early on, so the callers test it
  // first.
  const auto world = [] { return static_cast<o_world*>(fA_getworldobject()); };
  // Looks at the state before each pass, so it returns at once when the game is already running,
  // and gives up after n passes. The final check tells the caller which of the two happened.
  const auto runUntilGame = [&](int n) {
    for (int i = 0; i < n && !(world() && world()->stateCrc == GLcrc32("game")); ++i) h.pass();
    return world() && world()->stateCrc == GLcrc32("game");
  };
  ASSERT_TRUE(runUntilGame(60));
  r_vector at{8, -6, 8}, throwIt{3, -2, 1};
  auto* g = static_cast<o_shot_grenade*>(
      SL_newByName<r_vector&, r_vector&, TXslObject*>("shot_grenade", at, throwIt, nullptr));
  ASSERT_NE(g, nullptr);
  h.pass();
  ASSERT_EQ(g->stateCrc, GLcrc32("start")) << "still in flight";

  world()->nextLevel = 2;
  // This pass lets the world act on the new level number. Without it runUntilGame would still see
  // level 1 in its "game" state and return before the change had begun.
  h.pass();
  ASSERT_TRUE(runUntilGame(30));
  EXPECT_EQ(leftFromTheFight(), std::vector<std::string>{}) << "the grenade, its blast and all it made are gone";
  // Looks for a force field at the point where the grenade was thrown; -1 is the answer when there
  // is none.
  EXPECT_EQ(GLforcefieldFind({8, -6, 8}), -1) << "no push is left behind";
}

}  // namespace shot_enemy_test
