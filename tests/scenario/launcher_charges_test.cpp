// The launcher's charges under the motion and logic passes (33 ms steps): the grenade's fuse after landing, the
// mine's look for persons, the drop shield's pop-up, spread, protection and end (wherever it lands), the block
// force field's build-up, freeze and thaw (also when it ends early), the hologram decoys and their list, and the
// reprogramming grenade on a wall, on both kinds of enemy and at the end of its flight.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/physics/physics.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/player/sl_hostage.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/player/sl_player.h"
#include "game/scripts/shots/sl_hologramm.h"
#include "game/scripts/shots/sl_moerser_ladung.h"
#include "game/scripts/shots/sl_moerser_rakete.h"
#include "game/scripts/world/sl_blockkraftfeld.h"
#include "game/scripts/world/sl_initexit.h"
#include "motion_fixture.h"
#include "tools/lib/level/lev1_motion_fixtures.h"
#include "tools/lib/model/spr3_builder.h"

// A person for the mine; enemies of both kinds that write what the charges do to them; a hostage that writes its
// shield; a player that is never stepped.
struct o_test_charge_person : o_person {};
// An enemy whose start state counts its logic steps, so a test can tell a frozen enemy from a
// stepped one by comparing the count before and after.
struct o_test_charge_foe : o_baseenemy {
  int32_t steps;  // logic steps taken
};
struct o_test_charge_creature : o_enemy {};
struct o_test_charge_hostage : o_hostage {};
struct o_test_charge_player : o_player {};

namespace launcher_charges_test {

constexpr float kFloor = tools::kLev1MotionFloor;

// Shared log of what the charges did to the test objects. Being a function static it outlives a
// single test, so SetUp empties it before the next one begins.
std::vector<std::string>& record() {
  static std::vector<std::string> r;
  return r;
}

void s1_charge_foe_start(o_test_charge_foe* self) { ++self->steps; }
void fC_charge_foe_umprogrammieren(o_test_charge_foe*, float seconds) {
  // The cast cuts the fraction off, so 60.0f is written as "umprogrammieren 60".
  record().push_back("umprogrammieren " + std::to_string(int(seconds)));
}
void fC_charge_foe_touchedShot(o_test_charge_foe*, TXslObject* shot) {
  // Asks the shot for its damage through the slot, as a real target would, so the entry holds the
  // shot's own answer. A charge made with 25 writes "damage 25".
  record().push_back("damage " + std::to_string(SL_call(shot, slot_quelm_shot_get_damage, 0)));
}
void fB_charge_creature_startReprogSelf(o_test_charge_creature*) { record().push_back("startReprogSelf"); }
void fB_charge_hostage_shield(o_test_charge_hostage*) { record().push_back("hostage shield"); }

void registerChargeTestClasses() {
  // Finding the first class means an earlier call has already added the whole set, so a repeated
  // call returns without registering anything twice.
  if (GLslcppClassFind(GLcrc32("test_charge_person"))) return;
  SLclass<o_test_charge_person, o_person>("test_charge_person", 1).slots(kPersonSlots).add();
  // Takes over the two slots a reprogramming charge reaches, so the enemy records the calls
  // instead of acting on them. Its start state has just a step function, the one that counts.
  SLclass<o_test_charge_foe, o_baseenemy>("test_charge_foe", 3)
      .state<nullptr, &s1_charge_foe_start>("start")
      .method<&fC_charge_foe_umprogrammieren>(slot_baseenemy_umprogrammieren)
      .method<&fC_charge_foe_touchedShot>(slot_base_touchedShot)
      .slots(kBaseenemySlots)
      .add();
  // The second kind of enemy derives from o_enemy rather than o_baseenemy and is turned through a
  // different slot, so it needs its own recorder.
  SLclass<o_test_charge_creature, o_enemy>("test_charge_creature", 3)
      .method<&fB_charge_creature_startReprogSelf>(slot_enemy_startReprogSelf)
      .add();
  SLclass<o_test_charge_hostage, o_hostage>("test_charge_hostage", 3)
      .method<&fB_charge_hostage_shield>(slot_hostage_schutschildzwirkung_aufbauen)
      .add();
  SLclass<o_test_charge_player, o_player>("test_charge_player", 3).add();
}

// Counts by kind, so objects of derived classes are included. The enumeration ends at the first
// null.
int countOf(const char* className) {
  int n = 0;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, className)) ++n;
  return n;
}

// First object of the class in enumeration order, or null if there is none. The cast is unchecked,
// so T has to fit className.
template <class T>
T* firstOf(const char* className) {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, className)) return static_cast<T*>(o);
  return nullptr;
}

// Makes an object by class name and sets it up by hand with the body model and its feet at the
// given point. It serves as something to touch, shield or copy that stays where the test puts it.
template <class T>
T* unstepped(const char* className, const CXvec3& feet) {
  auto* o = static_cast<T*>(SL_create(GLslcppClassFind(GLcrc32(className))));
  GLbaseInit(o, int(motiontest::kBodyModel), r_vector{feet.x, feet.y, feet.z}, 0);
  o->flags |= 0x8;            // touched, never blocks
  // The qualification matters: o_base has a flags member of its own, used one line above, which
  // hides the header word of TXslObject. Bit 0 of the header word keeps the object out of the
  // stepping, the same bit the block field sets to freeze an enemy.
  o->TXslObject::flags |= 1;  // not stepped
  return o;
}

class LauncherCharges : public MotionWorld {
 protected:
  void SetUp() override {
    MotionWorld::SetUp();
    GLgameAddHostClasses();
    // The static makes this run once per process although SetUp runs for each test; otherwise the
    // registrar would be added again and again. It has to come before GLslcppInit.
    static const bool added = (GLslcppAddClassRegistrar(&registerChargeTestClasses), true);
    (void)added;
    GLslcppInit();
    record().clear();
    // A fixed seed gives each test the same random numbers on each run.
    GLrandomSeed(58);
    // These models need no animation of their own here, so a bare box without sequences will do.
    for (const uint32_t id : {kChargeModel, kReprogModel, kGrenadeBlastSprite, kMineBlastSprite, kDomeModel,
                              uint32_t(kForceFieldModel), kRocketModel, kRocketSmokeSprite})
      sprite(id, {});
    // The hologram's field gets real sequences because the decoy tests depend on their lengths:
    // each of the three lasts 0.3 s.
    sprite(kHoloFieldModel,
           {{kHoloFieldOpen, 0.0f, 0.3f}, {kHoloFieldBuild, 0.3f, 0.6f}, {kHoloFieldClose, 0.6f, 0.9f}});
  }
  void sprite(uint32_t id, const std::vector<std::tuple<uint32_t, float, float>>& sequences) {
    tools::Spr3Builder m;
    m.box({-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.2f});
    // Thirty frames 1/30 s apart reach 0.967 s, which covers the latest sequence end in use, 0.9
    // s.
    for (int i = 0; i < 30; ++i) m.frame({float(i) / 30.0f, {}});
    for (const auto& [key, start, end] : sequences) m.sequence(key, start, end);
    models_->spr3(id, m.build());
  }
  // Tests pass gravity 0 where objects should keep the height they are given, and 10 where the
  // fall itself matters.
  void room(float gravity) { load(tools::lev1MotionRoom({.gravity = gravity})); }

  o_test_charge_player* player(const CXvec3& feet) {
    auto* p = unstepped<o_test_charge_player>("test_charge_player", feet);
    motiontest::name(p, "player");
    return p;
  }
  template <class T>
  T* charge(const char* className, const CXvec3& at, const CXvec3& direction, float speed, TXslObject* owner) {
    // The constructor takes references, so position, angles and direction need named variables. Of
    // the numbers, 25 comes back as the shot's damage, and 60 as the grenade blast's maximum
    // damage or the seconds of reprogramming. The result is cast unchecked to T.
    r_vector p{at.x, at.y, at.z}, angles{0, 0, 0}, d{direction.x, direction.y, direction.z};
    TXslObject* o = SL_newByName<r_vector&, r_vector&, r_vector&, TXslObject*, TXslObject*, float, float, float, float>(
        className, p, angles, d, owner, nullptr, 25.0f, 60.0f, speed, 30.0f);
    return static_cast<T*>(o);
  }
  // Lands it where it is: a level contact slower than the landing speed.
  static void land(o_moerser_bounce_shot* c) {
    // With the speed at zero the contact counts as a landing and not as another bounce.
    c->velocity = {0, 0, 0};
    SL_call(c, slot_baseshot_touchedLevel);
  }
  o_test_charge_foe* foe(const CXvec3& feet) {
    r_vector at{feet.x, feet.y, feet.z};
    return static_cast<o_test_charge_foe*>(
        SL_newByName<r_vector&, int>("test_charge_foe", at, int(motiontest::kBodyModel)));
  }
  // Frames until the object leaves the state (or goes), at most n.
  int framesIn(TXslObject* o, uint32_t stateCrc, int n) {
    // The loop goes by the handle because the object may end during a frame; its state is read
    // only after the handle still resolves. If the object is already in another state the result
    // is 0.
    const uint32_t h = SL_handle(o);
    int i = 0;
    while (i < n && SL_resolve(h) && o->stateCrc == stateCrc) frame(33), ++i;
    return i;
  }
};

// The grenade starts above the floor with a little sideways speed, bounces until it rests and then
// runs its fuse. The tolerances are about two 33 ms steps, since a state can only be measured in
// whole frames.
TEST_F(LauncherCharges, AGrenadeExplodesWhereItLiesEightTenthsOfASecondAfterLanding) {
  room(10);
  auto* owner = player({1.5f, kFloor, 1.5f});
  auto* g = charge<o_moerser_granate>("moerser_granate", {8, -3, 8}, {1, 0, 0}, 1.0f, owner);
  const uint32_t h = SL_handle(g);
  int frames = 0;
  while (SL_resolve(h) && g->stateCrc != GLcrc32("wait_before_explode") && frames < 200) frame(33), ++frames;
  ASSERT_EQ(g->stateCrc, GLcrc32("wait_before_explode")) << "landed after bouncing";
  // Kept now because the grenade is gone by the time its blast is compared with this place.
  const CXvec3 lying = g->position;
  EXPECT_EQ(g->flags & 3u, 0u) << "lies still";
  const int fuse = framesIn(g, GLcrc32("wait_before_explode"), 100);
  EXPECT_NEAR(fuse * 0.033f, kGrenadeFuse, 0.07f);
  // The fuse's last step only changes the state; the blast and the grenade's end come with the
  // following frame.
  frame(33);
  EXPECT_EQ(SL_resolve(h), nullptr);
  auto* blast = firstOf<o_Explosion>("Explosion");
  ASSERT_NE(blast, nullptr);
  EXPECT_NEAR(blast->position.x, lying.x, 1e-4f);
  EXPECT_NEAR(blast->position.z, lying.z, 1e-4f);
  EXPECT_FLOAT_EQ(blast->maxDamage, 60.0f);
  EXPECT_FLOAT_EQ(blast->minDamage, 20.0f);
  EXPECT_EQ(blast->attacker.get(), owner);
}

TEST_F(LauncherCharges, AMineWaitsForAPersonWithinFourOfThePointAboveIt) {
  // Without gravity the persons, whose feet are set 0.6 above the floor, are not pulled down and
  // keep the distance the case asks for.
  room(0);
  const struct {
    const char* name;
    CXvec3 mine;
    float distance;  // from the point 1.5 above the mine to the person's middle
    bool fires;
    bool layer;  // the one who laid the mines stands there
  } cases[] = {{"its layer beside it", {12, kFloor, 8}, 1.0f, true, true},
               {"a person just inside 4", {2, kFloor, 2}, 3.99f, true, false},
               {"a person at 4.5", {2, kFloor, 14}, 4.5f, false, false}};
  // The middle of the body is 0.9 above the feet; the point looked from is 1.5 above the mine.
  const auto feetFor = [](const auto& c) { return CXvec3{c.mine.x + c.distance, kFloor - 1.5f + 0.9f, c.mine.z}; };
  // The player owns the three mines and stands 1.0 from the first one's point, so that mine firing
  // shows its layer is not spared. The mines lie far apart: the nearest person of another case is
  // about 8.1 away, well beyond 4.
  auto* owner = player(feetFor(cases[0]));
  std::vector<uint32_t> mines;
  for (const auto& c : cases) {
    auto* m = charge<o_moerser_mine>("moerser_mine", c.mine, {1, 0, 0}, 0.0f, owner);
    land(m);
    ASSERT_EQ(m->stateCrc, GLcrc32("wait4explode"));
    mines.push_back(SL_handle(m));
    const CXvec3 f = feetFor(c);
    r_vector feet{f.x, f.y, f.z};
    if (!c.layer) SL_new<o_test_charge_person>(int(motiontest::kBodyModel), feet, 0);
  }
  // Looks every 0.15 s: the sixth 33 ms step, the first step of a new object having no time.
  for (int i = 0; i < 7; ++i) frame(33);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    // A mine that fired may already be gone, so both the explode state and a null handle count as
    // fired.
    TXslObject* m = SL_resolve(mines[i]);
    if (cases[i].fires)
      EXPECT_TRUE(!m || m->stateCrc == GLcrc32("explode"));
    else
      EXPECT_EQ(m->stateCrc, GLcrc32("wait4explode"));
  }
  frame(33);
  // One blast for each of the two cases that fire; the third mine adds none.
  EXPECT_EQ(countOf("Explosion"), 2);
  const auto* blast = firstOf<o_Explosion>("Explosion");
  ASSERT_NE(blast, nullptr);
  EXPECT_EQ(blast->model, int(kMineBlastSprite));
  // About two seconds more: the fired mines are gone by then, and the remaining one has kept
  // looking without finding anybody.
  for (int i = 0; i < 60; ++i) frame(33);
  EXPECT_EQ(countOf("moerser_mine"), 1);
  EXPECT_NE(SL_resolve(mines[2]), nullptr) << "the one at 4.5 still waits";
}

TEST_F(LauncherCharges, TheDropShieldPopsUpSpreadsShieldsItsSideForTwentySecondsAndEnds) {
  // Player, drone, hostage and enemy stand 3 units from the centre on four sides, well inside the
  // dome's reach, so any difference between them comes from their kind and not their distance.
  room(10);
  auto* owner = player({5, kFloor, 8});
  auto* drone = unstepped<o_drohne>("drohne", {8, kFloor, 5});
  auto* hostage = unstepped<o_test_charge_hostage>("test_charge_hostage", {11, kFloor, 8});
  o_test_charge_foe* enemy = foe({8, kFloor, 11});
  auto* far = player({15.5f, kFloor, 15.5f});  // 10.6 away
  auto* d = charge<o_moerser_dropshield>("moerser_dropshield", {8, kFloor - 0.3f, 8}, {1, 0, 0}, 0.0f, owner);
  const uint32_t h = SL_handle(d);
  frame(33);
  land(d);
  ASSERT_EQ(d->stateCrc, GLcrc32("wait_before_explode"));
  const int rising = framesIn(d, GLcrc32("wait_before_explode"), 200);
  EXPECT_EQ(d->stateCrc, GLcrc32("explode"));
  EXPECT_GT(rising, 20) << "up 1.2 and falling again at 3";
  // The model is still the charge's when the explode state begins; the dome's model is in place by
  // the end of that state.
  EXPECT_EQ(d->model, int(kChargeModel));
  framesIn(d, GLcrc32("explode"), 100);
  EXPECT_EQ(d->model, int(kDomeModel));
  EXPECT_EQ(d->scale.x, 6.0f);
  ASSERT_EQ(d->stateCrc, GLcrc32("expand"));
  int shieldedFrames = 0, frames = 0;
  while (SL_resolve(h) && d->stateCrc == GLcrc32("expand") && frames < 1000) {
    // Both shields are zeroed before the step, so a value afterwards can only come from a refresh
    // in that very step. Without this one refresh would be counted on many frames.
    owner->schutzfeld = 0;
    drone->schutzschild = 0;
    frame(33), ++frames;
    if (owner->schutzfeld) ++shieldedFrames;
    EXPECT_EQ(far->schutzfeld, 0) << "beyond 10";
  }
  EXPECT_NEAR(frames * 0.033f, kShieldTime, 0.1f);
  // "Over 0.2 s" is the seventh 33 ms step.
  EXPECT_NEAR(float(shieldedFrames), float(frames) / 7.0f, 2.0f) << "refreshed every 0.2 s";
  EXPECT_EQ(drone->schutzschild, 0) << "the last refresh reset above";
  EXPECT_NE(std::count(record().begin(), record().end(), "hostage shield"), 0);
  // Calls on the enemy would go into the same record, so equal counts mean that nothing but
  // hostage entries was written.
  EXPECT_EQ(size_t(std::count(record().begin(), record().end(), "hostage shield")), record().size())
      << "the enemy inside is neither shielded, harmed nor turned";
  EXPECT_GT(enemy->steps, 0) << "nor held";
  const int sinking = framesIn(d, GLcrc32("over"), 400);
  EXPECT_EQ(SL_resolve(h), nullptr) << "the dome ends";
  EXPECT_LT(sinking, 100);
  (void)hostage;
}

// The time from landing to the pop must not depend on the height of the landing place, so three
// heights have to give the same number of frames.
TEST_F(LauncherCharges, TheDropShieldRisesTheSameWhereverItLands) {
  room(10);
  std::vector<int> risings;
  for (const float y : {kFloor - 0.3f, -2.3f, -3.8f}) {
    SCOPED_TRACE(y);
    auto* d = charge<o_moerser_dropshield>("moerser_dropshield", {8, y, 8}, {1, 0, 0}, 0.0f, nullptr);
    frame(33);
    // Gravity acts during the frame above, so the height is set again to land the charge exactly
    // at y.
    d->position.y = y;
    land(d);
    risings.push_back(framesIn(d, GLcrc32("wait_before_explode"), 200));
    // Ended here so that the next charge rises alone in the room.
    SL_die(d);
  }
  EXPECT_EQ(risings[0], risings[1]);
  EXPECT_EQ(risings[0], risings[2]);
}

// The motion room lowered so that its floor lies at `floor` (gravity 10).
tools::Lev1Builder roomWithFloorAt(float floor) {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001, .friction = 1.0f});
  b.addMedium({.name = "air", .content = 0, .force = {0, 10, 0}});
  // The box reaches half a unit below the floor and the wall is half a unit thick, which puts the
  // surface to land on at `floor` itself.
  b.addRoom({.name = "hall",
             .planes = tools::lev1BoxPlanes({0, floor - 7.5f, 0}, {16, floor + 0.5f, 16}),
             .wall = 0.5f,
             .material = "stone",
             .medium = "air"});
  return b;
}

// Runs the whole life of a dome in two rooms whose floors differ by 100 in y and compares the
// length of each state frame by frame.
TEST_F(LauncherCharges, TheDropShieldKeepsItsTimingsOnAFloorAHundredUnitsDown) {
  std::vector<std::vector<int>> runs;
  for (const float floor : {kFloor, kFloor - 100.0f}) {
    SCOPED_TRACE(floor);
    load(roomWithFloorAt(floor));
    auto* d = charge<o_moerser_dropshield>("moerser_dropshield", {8, floor - 0.3f, 8}, {1, 0, 0}, 0.0f, nullptr);
    const uint32_t h = SL_handle(d);
    frame(33);
    land(d);
    std::vector<int> run;
    for (const char* state : {"wait_before_explode", "explode", "expand", "over"}) {
      ASSERT_NE(SL_resolve(h), nullptr) << state;
      EXPECT_EQ(d->stateCrc, GLcrc32(state));
      // The limit of 1000 frames is 33 s, longer than the twenty seconds the shield stands, so it
      // does not cut a state short.
      run.push_back(framesIn(d, GLcrc32(state), 1000));
    }
    EXPECT_EQ(SL_resolve(h), nullptr) << "the dome ends";
    runs.push_back(run);
  }
  // Compared exactly: a single frame of difference in one state fails the test.
  EXPECT_EQ(runs[0], runs[1]) << "rising, popping, shielding and sinking take as long";
}

TEST_F(LauncherCharges, TheBlockFieldFreezesEnemiesForTwentySecondsAndThawsThemAll) {
  room(0);
  auto* owner = player({1.5f, kFloor, 1.5f});
  // Turned so that the wall's angle, checked below, can be seen to come from the owner.
  owner->angles.y = 45;
  o_test_charge_foe* a = foe({3, kFloor, 3});
  o_test_charge_foe* b = foe({14, kFloor, 14});
  // This one dies while frozen, so the thaw also has to cope with an enemy that no longer exists.
  o_test_charge_foe* doomed = foe({3, kFloor, 14});
  b->TXslObject::flags |= 0x100;  // another header bit, set before
  auto* f = charge<o_moerser_blockkraftfeld>("moerser_blockkraftfeld", {8, kFloor - 0.3f, 8}, {1, 0, 0}, 0.0f, owner);
  const uint32_t h = SL_handle(f);
  frame(33);
  land(f);
  auto* field = static_cast<o_blockkraftfeld*>(f->fieldObject.get());
  ASSERT_NE(field, nullptr) << "the force-field wall appears";
  const uint32_t fieldHandle = SL_handle(field);
  EXPECT_EQ(field->besitzer.get(), f);
  EXPECT_EQ(field->angles.y, 45.0f);
  EXPECT_EQ(f->scale.y, 0.0f) << "the charge is invisible";
  const int buildUp = framesIn(f, GLcrc32("wait_before_explode"), 200);
  EXPECT_NEAR(buildUp * 0.033f, 2.0f, 0.07f);
  // Building up has just ended; the first step of the blocking state does the freezing.
  frame(33);
  EXPECT_EQ(a->TXslObject::flags & 0xFFu, 1u);
  // The mask takes in bit 8 as well: 0x100 from before together with the freeze bit gives 0x101.
  EXPECT_EQ(b->TXslObject::flags & 0x1FFu, 0x101u) << "only bit 0 is set";
  const int stepsA = a->steps;
  const CXvec3 whereA = a->position;
  for (int i = 0; i < 30; ++i) frame(33);
  EXPECT_EQ(a->steps, stepsA) << "neither stepped";
  EXPECT_EQ(a->position.x, whereA.x) << "nor moved";
  o_test_charge_foe* late = foe({12, kFloor, 3});
  frame(33);
  EXPECT_EQ(late->TXslObject::flags & 1u, 1u) << "one walking in later is frozen too";
  SL_die(doomed);
  // Counts the rest of the blocking. The 32 added below are the frames already spent in that
  // state: 1 for the freeze, 30 for the standstill and 1 for the latecomer.
  int frozenFrames = framesIn(f, GLcrc32("blockiere"), 800);
  EXPECT_NEAR((frozenFrames + 32) * 0.033f, kBlockTime, 0.07f);
  EXPECT_EQ(SL_resolve(h), nullptr);
  EXPECT_EQ(a->TXslObject::flags & 1u, 0u);
  EXPECT_EQ(late->TXslObject::flags & 1u, 0u);
  EXPECT_EQ(b->TXslObject::flags & 0x1FFu, 0x100u) << "the other bit survives the thaw";
  frames(200);
  EXPECT_EQ(SL_resolve(fieldHandle), nullptr) << "the wall tears itself down";
  EXPECT_GT(a->steps, stepsA);
}

// The charge dies in the middle of blocking and so does not reach the normal end of that state.
// The enemy must be free as soon as SL_die returns, with no frame in between.
TEST_F(LauncherCharges, ABlockFieldEndedEarlyThawsEveryEnemy) {
  room(0);
  o_test_charge_foe* a = foe({3, kFloor, 3});
  auto* f = charge<o_moerser_blockkraftfeld>("moerser_blockkraftfeld", {8, kFloor - 0.3f, 8}, {1, 0, 0}, 0.0f, nullptr);
  frame(33);
  land(f);
  framesIn(f, GLcrc32("wait_before_explode"), 200);
  frame(33);
  ASSERT_EQ(a->TXslObject::flags & 1u, 1u);
  SL_die(f);  // as the level's end or a world load do
  EXPECT_EQ(a->TXslObject::flags & 1u, 0u);
}

TEST_F(LauncherCharges, HologramDecoysCopyThePlayerStandSinkAndKeepTheirListCompact) {
  room(0);
  auto* owner = player({1.5f, kFloor, 1.5f});
  auto* upper = player({1.5f, kFloor, 14.5f});
  // Stands in for the player's upper body, which the decoy has to show along with the legs.
  owner->objects[0] = upper;
  owner->angles.y = 30;
  std::vector<o_quelm_holo*> decoys;
  for (const float x : {4.0f, 8.0f, 12.0f}) {
    auto* c = charge<o_moerser_hologramm>("moerser_hologramm", {x, kFloor - 0.3f, 8}, {1, 0, 0}, 0.0f, owner);
    land(c);
    // A placeholder that the loop below replaces with the decoy at this x. The exact comparison
    // holds because the charge lands without moving and no frame runs in between.
    decoys.push_back(static_cast<o_quelm_holo*>(GLslcppEnumObject(0)));
    for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
      if (GLslcppObjectIsA(o, "quelm_holo") && static_cast<o_quelm_holo*>(o)->position.x == x)
        decoys.back() = static_cast<o_quelm_holo*>(o);
  }
  ASSERT_EQ(countOf("quelm_holo"), 3);
  ASSERT_EQ(owner->hologramme.size(), 3);
  for (int i = 0; i < 3; ++i) {
    // The index a decoy keeps has to match its place in the player's list, as its end uses the
    // list to close the gap.
    EXPECT_EQ(decoys[size_t(i)]->listIndex, i);
    EXPECT_EQ(decoys[size_t(i)]->model, owner->model);
    EXPECT_EQ(decoys[size_t(i)]->objects[0].get(), upper) << "shows the upper body too";
    EXPECT_EQ(decoys[size_t(i)]->scale.y, 0.0f);
  }
  frame(33);
  EXPECT_EQ(countOf("moerser_hologramm"), 0) << "the charge goes once it landed";
  // Together with the frame before, this is about 0.53 s, past the 0.3 s the field takes to open.
  for (int i = 0; i < 15; ++i) frame(33);  // the field opens in 0.3 s
  EXPECT_EQ(decoys[0]->growing, 1) << "grows once the field is up";
  EXPECT_GT(decoys[0]->scale.y, 0.0f);
  // The decoy's angle is the player's with the sign turned round: 30 gives -30.
  EXPECT_EQ(decoys[0]->angles.y, -30.0f);
  // The middle one ends first: the last takes its place.
  decoys[1]->stateTime = 100;
  frames(30);
  EXPECT_EQ(countOf("quelm_holo"), 2);
  ASSERT_EQ(owner->hologramme.size(), 2);
  // The list goes from decoys 0, 1, 2 to 0, 2, and the moved one's index changes from 2 to 1.
  EXPECT_EQ(owner->hologramme[1].get(), decoys[2]);
  EXPECT_EQ(decoys[2]->listIndex, 1);
  // One destroyed outside its death leaves a null entry, which the next end drops.
  SL_die(decoys[2]);
  decoys[0]->stateTime = 100;
  frames(30);
  EXPECT_EQ(owner->hologramme.size(), 0);
  EXPECT_EQ(countOf("quelm_holo"), 0);
  frames(5);
  EXPECT_EQ(countOf("quelm_hologramm_eff"), 0) << "the fields go with their decoys";
}

// A decoy takes the player's animation words (frame, sequence start, sequence end) every step, stands 20 s from
// its making and then sinks into the floor and goes.
TEST_F(LauncherCharges, ADecoyCopiesThePlayersAnimationStandsTwentySecondsAndSinks) {
  room(0);
  auto* owner = player({1.5f, kFloor, 1.5f});
  auto* c = charge<o_moerser_hologramm>("moerser_hologramm", {8, kFloor - 0.3f, 8}, {1, 0, 0}, 0.0f, owner);
  land(c);
  auto* decoy = firstOf<o_quelm_holo>("quelm_holo");
  ASSERT_NE(decoy, nullptr);
  const uint32_t h = SL_handle(decoy);
  int standing = 0;
  while (SL_resolve(h) && decoy->stateCrc == GLcrc32("start") && standing < 1000) {
    // The words change from step to step, so a copy made once at the start would fail. With
    // standing at 5 they are 105, 7 and 42.
    owner->w18[0] = 100 + standing;  // the player's animation goes on
    owner->w18[1] = 7;
    owner->w18[2] = 40 + standing % 3;
    frame(33), ++standing;
    // Checked again because the step just taken may have ended the standing, and the copying is
    // only required while it lasts.
    if (SL_resolve(h) && decoy->stateCrc == GLcrc32("start")) {
      ASSERT_EQ(decoy->w18[0], owner->w18[0]) << "step " << standing;
      ASSERT_EQ(decoy->w18[1], 7);
      ASSERT_EQ(decoy->w18[2], owner->w18[2]);
    }
  }
  ASSERT_NE(SL_resolve(h), nullptr);
  ASSERT_EQ(decoy->stateCrc, GLcrc32("down"));
  EXPECT_NEAR(standing * 0.033f, kHoloStandTime, 0.07f);
  // Kept from before the first sinking step, since the time to sink follows from it: a height of 1
  // at two heights a second takes half a second, about 15 frames.
  const float tall = decoy->scale.y;
  EXPECT_GT(tall, 0.9f) << "grown to full height while standing";
  frame(33);
  EXPECT_LT(decoy->scale.y, tall) << "sinks";
  // Starts at 1 for the sinking frame already run above.
  int sinking = 1;
  while (SL_resolve(h) && sinking < 100) frame(33), ++sinking;
  EXPECT_EQ(SL_resolve(h), nullptr);
  EXPECT_NEAR(sinking * 0.033f, tall / 2.0f, 0.1f) << "two heights a second";
  EXPECT_EQ(owner->hologramme.size(), 0);
}

TEST_F(LauncherCharges, DecoysNeedAPlayerAndEndWithHim) {
  room(0);
  // The owner here is an enemy, which has no list of decoys to join, so the landing leaves none
  // behind.
  auto* c =
      charge<o_moerser_hologramm>("moerser_hologramm", {4, kFloor - 0.3f, 8}, {1, 0, 0}, 0.0f, foe({2, kFloor, 2}));
  land(c);
  EXPECT_EQ(countOf("quelm_holo"), 0) << "fired by a non-player";
  auto* owner = player({1.5f, kFloor, 1.5f});
  auto* d = charge<o_moerser_hologramm>("moerser_hologramm", {8, kFloor - 0.3f, 8}, {1, 0, 0}, 0.0f, owner);
  land(d);
  auto* e = charge<o_moerser_hologramm>("moerser_hologramm", {12, kFloor - 0.3f, 8}, {1, 0, 0}, 0.0f, owner);
  land(e);
  ASSERT_EQ(countOf("quelm_holo"), 2);
  frame(33);
  auto* sinking = firstOf<o_quelm_holo>("quelm_holo");
  // Pushes one decoy into its sinking state while the other still stands, so the player's death
  // meets both.
  sinking->stateTime = 100;
  frame(33);
  ASSERT_EQ(sinking->stateCrc, GLcrc32("down"));
  SL_die(owner);  // one decoy standing, one sinking: both end without their player
  frames(3);
  EXPECT_EQ(countOf("quelm_holo"), 0);
  // Twelve frames are about 0.4 s, longer than the 0.3 s opening.
  for (int i = 0; i < 12; ++i) frame(33);  // a field still opening notices once it is open
  EXPECT_EQ(countOf("quelm_hologramm_eff"), 0);
}

TEST_F(LauncherCharges, TheReprogrammingGrenadeTurnsWhatItHitsAndVanishesOtherwise) {
  // Without gravity the grenades fly straight, so whatever lies along the given direction is what
  // they hit.
  room(0);
  auto* owner = player({1.5f, kFloor, 1.5f});
  // Into the wall at x 16.
  auto* wall = charge<o_moerser_reprog_granate>("moerser_reprog_granate", {14, -3, 8}, {1, 0, 0}, 10.0f, owner);
  const uint32_t wallHandle = SL_handle(wall);
  frames(20);
  EXPECT_EQ(SL_resolve(wallHandle), nullptr);
  EXPECT_EQ(countOf("Explosion"), 0) << "without effect";
  EXPECT_TRUE(record().empty());

  o_test_charge_foe* enemy = foe({8, kFloor, 12});
  // Aimed at the middle of the body, 0.9 above the feet, from 3 units away; at speed 10 it arrives
  // within about 0.3 s.
  charge<o_moerser_reprog_granate>("moerser_reprog_granate", {8, kFloor - 0.9f, 9}, {0, 0, 1}, 10.0f, owner);
  frames(20);
  // Sorted because the test asks for both calls but not for their order.
  std::sort(record().begin(), record().end());
  EXPECT_EQ(record(), (std::vector<std::string>{"damage 25", "umprogrammieren 60"}));
  // Emptied so that the next entries can only come from the creature.
  record().clear();
  r_vector at{4, kFloor, 12}, angles{0, 0, 0};
  SL_new<o_test_charge_creature, int, r_vector&, r_vector&>(int(motiontest::kBodyModel), at, angles);
  charge<o_moerser_reprog_granate>("moerser_reprog_granate", {4, kFloor - 0.9f, 9}, {0, 0, 1}, 10.0f, owner);
  frames(20);
  ASSERT_FALSE(record().empty());
  EXPECT_EQ(record().front(), "startReprogSelf");
  (void)enemy;

  // At 0.5 units a second even the full limit of 400 frames, 13.2 s, covers under 7 units, so it
  // meets no wall and its flight time ends it.
  auto* lost = charge<o_moerser_reprog_granate>("moerser_reprog_granate", {2, -4, 2}, {0, 0, 1}, 0.5f, owner);
  const uint32_t lostHandle = SL_handle(lost);
  const int flew = framesIn(lost, GLcrc32("start"), 100) + framesIn(lost, GLcrc32("fly"), 300);
  EXPECT_EQ(SL_resolve(lostHandle), nullptr);
  EXPECT_NEAR(flew * 0.033f, 0.075f + kReprogFlight, 0.1f);
}

}  // namespace launcher_charges_test

namespace launcher_charges_test {

// Every launcher object's state, place and what it holds, one line each, in object order.
std::string launcherSnapshot() {
  // Written as text with four decimals so that two moments compare as plain strings and a failure
  // shows the line that differs. Objects that are neither shots nor base objects are left out.
  std::string out;
  char line[256];
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) {
    const TXslClass* c = GLslcppObjectClass(o);
    // Shots are tested first to get the line with their velocity; other base objects take the
    // second form.
    if (GLslcppObjectIsA(o, "baseshot")) {
      const auto* s = static_cast<const o_baseshot*>(o);
      std::snprintf(line, sizeof line, "%s %08x p %.4f %.4f %.4f v %.4f %.4f %.4f s %.4f %.4f\n", c->name.c_str(),
                    o->stateCrc, double(s->position.x), double(s->position.y), double(s->position.z),
                    double(s->velocity.x), double(s->velocity.y), double(s->velocity.z), double(s->scale.x),
                    double(s->scale.y));
    } else if (GLslcppObjectIsA(o, "base")) {
      const auto* b = static_cast<const o_base*>(o);
      // The header's low byte is included because it carries the freeze bit, which has to survive
      // a load.
      std::snprintf(line, sizeof line, "%s %08x p %.4f %.4f %.4f s %.4f header %x\n", c->name.c_str(), o->stateCrc,
                    double(b->position.x), double(b->position.y), double(b->position.z), double(b->scale.y),
                    o->flags & 0xFFu);
    } else {
      continue;
    }
    out += line;
    if (GLslcppObjectIsA(o, "moerser_lenkrakete"))
      if (const auto* t = static_cast<o_base*>(static_cast<o_moerser_rakete*>(o)->target.get())) {
        // The target is written by its place, since its address may differ after a load. A rocket
        // without a target adds no line.
        std::snprintf(line, sizeof line, "  locked on %.4f %.4f %.4f\n", double(t->position.x), double(t->position.y),
                      double(t->position.z));
        out += line;
      }
  }
  return out;
}

// Saves with three charges in the middle of their work, runs on for 40 steps, loads the save, runs
// the same 40 steps again and expects the same snapshot after each of them.
TEST_F(LauncherCharges, ALockedGuidedRocketAFreezingFieldAndADecoyGoOnAfterALoadAsWithout) {
  room(0);
  auto* owner = player({1.5f, kFloor, 1.5f});
  o_test_charge_foe* prey = foe({12, kFloor, 3});
  foe({3, kFloor, 12});
  r_vector at{3, -2, 3}, angles{0, 90, 0}, east{1, 0, 0};
  auto* rocket = static_cast<o_moerser_rakete*>(
      SL_newByName<r_vector&, r_vector&, r_vector&, TXslObject*, TXslObject*, float, float, float, float>(
          "moerser_lenkrakete", at, angles, east, owner, nullptr, 25.0f, 60.0f, 2.0f, 30.0f));
  auto* field =
      charge<o_moerser_blockkraftfeld>("moerser_blockkraftfeld", {8, kFloor - 0.3f, 8}, {1, 0, 0}, 0.0f, owner);
  auto* decoy = charge<o_moerser_hologramm>("moerser_hologramm", {6, kFloor - 0.3f, 10}, {1, 0, 0}, 0.0f, owner);
  frame(33);
  land(field);
  land(decoy);
  // About 2.5 s, enough for the field to finish its two seconds of building up and freeze, while
  // the decoy still stands.
  for (int i = 0; i < 75; ++i) frame(33);
  ASSERT_EQ(rocket->target.get(), prey) << "locked";
  ASSERT_EQ(field->stateCrc, GLcrc32("blockiere"));
  ASSERT_EQ(countOf("quelm_holo"), 1);
  const std::string atSave = launcherSnapshot();
  std::vector<uint32_t> image;
  ASSERT_TRUE(GLslcppSave(image));

  const auto goOn = [this] {
    // Both runs start from the same seed, so a difference between them cannot come from the random
    // numbers.
    GLrandomSeed(7);
    std::vector<std::string> shots;
    frame(0);
    for (int n = 0; n < 40; ++n) {
      frame(33);
      shots.push_back(launcherSnapshot());
    }
    return shots;
  };
  // The first run moves the clock on, so the time of the save is kept to set it back before the
  // second run.
  const uint32_t savedAt = clock_.milliseconds();
  const std::vector<std::string> without = goOn();
  // The load takes its size in bytes and the image is made of 32-bit words, hence the factor 4.
  // Object pointers taken before this are not used any more below.
  ASSERT_TRUE(GLslcppLoad(nullptr, image.data(), image.size() * 4));
  // Checked before any step, which separates a state lost in the save or load from one that only
  // drifts apart later.
  EXPECT_EQ(launcherSnapshot(), atSave);
  clock_.set(savedAt);
  const std::vector<std::string> after = goOn();
  ASSERT_EQ(after.size(), without.size());
  for (size_t n = 0; n < after.size(); ++n) EXPECT_EQ(after[n], without[n]) << "step " << n + 1;
}

}  // namespace launcher_charges_test
