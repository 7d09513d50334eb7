// The drone looking around and fighting on the running host: what its search field takes and what it chooses, its
// guns by mount and stock, the bite and the lightning at two frame rates, the head's aim across yaw 0, and the walk
// over navigation points.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/physics/physics.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/drone/sl_drohne_effekte.h"
#include "game/scripts/drone/sl_drohnenkopf.h"
#include "game/scripts/drone/sl_qmenu_drohne.h"
#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/enemies/sl_enemies.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/menu/sl_quickmenu.h"
#include "game/scripts/player/sl_hostage.h"
#include "game/scripts/player/sl_items.h"
#include "game/scripts/player/sl_machtkube.h"
#include "game/scripts/player/sl_player.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_projectile_items.h"
#include "game/scripts/player/sl_weapon_items.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_mutterschiff.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "level/xnav.h"
#include "level/xobjlist.h"
#include "natives/xsl_natives.h"
#include "quelm_paths.h"
#include "support/HostHarness.h"
#include "tools/lib/model/spr3_testgen.h"
#include "tools/lib/model/spr3_text.h"

// An enemy that keeps the damage done to it.
struct o_dronecombat_foe : o_enemy {};

namespace drone_combat_test {

// The running damage total is one static shared by every foe and every world in the process.
// CombatWorld's constructor sets it back to 0, so a sum belongs to the world built last. A test
// that wants a shorter stretch clears it again itself.
float& taken() {
  static float t = 0;
  return t;
}
void fE_dronecombat_foe_inflictDamage(o_dronecombat_foe* self, TXslObject*, float amount, int) {
  taken() += amount;
  self->treffer -= int(amount);
}

// The class stays known from one world to the next, so a second call finds it by name and returns.
// The foe inherits everything from o_enemy except the damage slot, which the function above fills.
void registerCombatTestClasses() {
  if (GLslcppClassFind(GLcrc32("dronecombat_foe"))) return;
  SLclass<o_dronecombat_foe, o_enemy>("dronecombat_foe", 3)
      .method<&fE_dronecombat_foe_inflictDamage>(slot_base_inflictDamage)
      .add();
}

// A person-sized figure (the demo pawn's box with one collision sphere) that every test object wears, so the radius
// query and the lines of sight meet them. The line check answers a sphere's nearest approach, so a line ending at
// the sphere's centre counts as reaching it unhurt: the sphere sits half a unit before the eye along -z, toward the
// drones of these tests.
constexpr const char* kBodyFigure = R"(
figure 0x0005F0F0 dronecombat_body
  rate 10
  uses pawn
  root motion - t=0,0,0
  part body - mesh=pawn t=0,0,0
  check bodycheck body key=2 radius=1 t=0,-0.9,-0.5
  sequence idle length=1
    key body ty 0 0
    key body ty 1 0
)";
// The reprogramming ray with its three sequences by key.
constexpr const char* kRayFigure = R"(
figure 0x0005F0F1 dronecombat_ray
  rate 10
  uses pawn
  root motion - t=0,0,0
  part body - mesh=pawn t=0,0,0
  sequence #2C1A5130 at=0 length=0.5
    key body ty 0 0
    key body ty 0.5 0
  sequence #9FB387D4 at=1 length=0.5
    key body ty 0 0
    key body ty 0.5 0
  sequence #1A9C751E at=2 length=0.5
    key body ty 0 0
    key body ty 0.5 0
)";
// Models that test objects ask for by id. The constructor installs the body figure under each of
// them, so an object wearing any of these has the collision sphere the sight lines need. An object
// with another model id needs its id added here.
constexpr uint32_t kWornModels[] = {
    uint32_t(kDroneModel), 0xA000FCA2u, 0xA000FCB4u, 0xA000FCA0u, 0xA000FCC7u, 0xA000FCA5u, uint32_t(kPowerCubeModel)};

// Reads the whole pawn description from the source tree. A file that can't be opened gives an
// empty string rather than an error, and the two figures above then have no pawn to refer to.
std::string pawnText() {
  std::ifstream in(std::string(QUELM_SOURCE_DIR) + "/content/models/pawn.txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test, and mostly each table row, builds its own world, so stocks, targets and states never
// carry over between cases. The objects start around the origin with the drone at its centre, and
// nothing moves until a test steps an object or calls one of its slots.
struct CombatWorld {
  CombatWorld() {
    h.pass();
    SLregisterDrone();
    SLregisterEnemies();
    // One class stands for its whole group here: if that name is already known, the group was
    // registered before and is left alone.
    if (!GLslcppClassFind(GLcrc32("item"))) SLregisterItems();
    if (!GLslcppClassFind(GLcrc32("a_plasma_ball_200"))) SLregisterItemClasses();
    if (!GLslcppClassFind(GLcrc32("machtkube"))) SLregisterMachtkube();
    registerCombatTestClasses();
    taken() = 0;
    // The pawn text and both figures go through the parser as one description because the figures
    // refer to the pawn by name. Entries that are no figures are registered under their own ids.
    // The two test figures are recognised by id and installed under the ids the game code asks
    // for.
    for (const tools::ModelEntry& m : tools::spr3ParseDescription(pawnText() + kBodyFigure + kRayFigure)) {
      if (!m.figure) models.obj3(m.id, m.data);
      if (m.figure && m.id == 0x0005F0F0u)
        for (const uint32_t id : kWornModels) models.spr3(id, m.data);
      if (m.figure && m.id == 0x0005F0F1u) models.spr3(uint32_t(kDroneRayModel), m.data);
    }
    // The object grid a level would set up.
    const int cells[3] = {20, 10, 20};
    // The grid covers -100 to 100 on each axis. Objects placed by a test have to stay inside it,
    // which the farthest ones here, some 40 units out, do.
    GLobjlist.init({-100, -100, -100}, {100, 100, 100}, cells);
    // The order matters: the level is created with the world as its argument and the player with
    // the level, so each must exist before the next.
    world = static_cast<o_world*>(fA_getworldobject());
    level = SL_new<o_levelTest>(static_cast<TXslObject*>(world));
    world->levelObject = level;
    level->levelTime = 100;
    // The player stands 30 units behind the drone's starting point, outside the plain search
    // radius of 25.
    player = SL_new<o_player_beine>(0, r_vector{0, 0, -30}, r_vector{0, 0, 0}, 0, static_cast<TXslObject*>(level));
  }
  // Puts a drone at the origin with yaw 0, facing +z, and links it with the current player in both
  // directions. Setting the scale to 1 and the state to ai_wait gives every test the same
  // full-sized, idle drone. Among the flags, 0x3 mounts the second laser and the photon gun, 0x4
  // the head's laser and 0x8 its mortar.
  o_drohne* drone(int flags = 0) {
    r_vector at{0, 0, 0}, turn{0, 0, 0};
    auto* d = SL_new<o_drohne, int, r_vector&, r_vector&, int>(kDroneModel, at, turn, flags);
    d->spieler = player;
    player->drohne = d;
    d->scale = {1, 1, 1};
    SL_stateset(d, GLcrc32("ai_wait"));
    return d;
  }
  // Health is written after construction, so it replaces whatever the enemy class set; 0 gives a
  // dead enemy. The default model is the drone's because that id wears the body figure, which
  // makes the foe visible to sight lines.
  o_dronecombat_foe* foe(float x, float y, float z, int health = 150, int model = int(kDroneModel)) {
    r_vector at{x, y, z}, turn{0, 0, 0};
    auto* f = SL_new<o_dronecombat_foe, int, r_vector&, r_vector&>(model, at, turn);
    f->treffer = health;
    return f;
  }
  TXslObject* item(const char* cls, float x, float y, float z) {
    r_vector at{x, y, z}, turn{0, 0, 0};
    return SL_newByName<r_vector&, r_vector&>(cls, at, turn);
  }
  // The hostage always stands at height 0. Its folgt field is written after creation, and the
  // search field lists a hostage only when it is set.
  o_hostage* hostage(float x, float z, bool follows) {
    r_vector at{x, 0, z}, turn{0, 0, 0};
    auto* g = static_cast<o_hostage*>(SL_newByName<r_vector&, int, r_vector&>("hostage", at, int(kDroneModel), turn));
    g->folgt = follows ? 1 : 0;
    return g;
  }
  // Steps the drone `frames` times, `ms` apart.
  void step(TXslObject* o, int frames, unsigned ms) {
    // Both clocks move before the object runs, the host's in milliseconds and the level's in
    // seconds. Time goes on even when the object no longer resolves, but it isn't stepped then.
    // Only the given object runs; everything else in the world stands still. The sound queue is
    // emptied after each frame, so a test that wants to see a sound has to step the object by
    // itself.
    for (int f = 0; f < frames; ++f) {
      now += ms;
      level->levelTime += float(ms) / 1000;
      if (SL_resolve(SL_handle(o))) GLslcppStepObject(o, now);
      level->pendingSoundCount = 0;
    }
  }
  // States are compared by the CRC of their name. A misspelled name compiles and simply never
  // matches, which would let an EXPECT_FALSE pass without testing anything.
  static bool in(const TXslObject* o, const char* state) { return o->stateCrc == GLcrc32(state); }
  // Builds the search field and acts on it, as the wait state does; the state it leads to is set.
  static void search(o_drohne* d) {
    // The search ends the step when it switches: run it as a step body would.
    SL_stateset(d, GLcrc32("ai_wait"));
    SL_call(d, SLslot<void()>{kDrSuchfeldAufbauen});
  }

  // The grid is global and is torn down before the members, so the harness is still alive while
  // this runs.
  ~CombatWorld() { GLobjlist.exit(); }

  // Declared first and therefore destroyed last, after the model entries below it.
  testsupport::HostHarness h;
  tools::Spr3TestEntries models;
  o_world* world = nullptr;
  o_levelTest* level = nullptr;
  o_player_beine* player = nullptr;
  // 100000 ms is the same moment as the levelTime of 100 s set in the constructor; step() moves
  // both by the same amount.
  unsigned now = 100000;
};

// The three choosers return 1 when they picked something and leave it in the drone's ziel. They
// work on the lists as they stand, so a test either calls build() first or writes the lists with
// entry().
int findHostage(o_drohne* d) { return SL_call(d, SLslot<int()>{kDrFindHostages}); }
int findEnemy(o_drohne* d) { return SL_call(d, SLslot<int()>{kDrFindEnemy}); }
int findGoodie(o_drohne* d) { return SL_call(d, SLslot<int()>{kDrFindObjects}); }
void build(o_drohne* d) { SL_call(d, SLslot<void()>{kDrSuchfeldAufbauen}); }

// ------------------------------------------------------------------ the search field and the choices

TEST(DroneSearch, NothingWithinTheRadiusFindsNothingAndAttackWidensItByHalf) {
  // The ball at 30 lies between the two radii, 25 and 25 * 1.5 = 37.5. The same object is
  // therefore missed before doAttack and found after it, without anything being moved.
  CombatWorld w;
  o_drohne* d = w.drone();
  w.item("a_plasma_ball_200", 0, 0, 30);
  build(d);
  EXPECT_EQ(d->anzahl_goodies, 0) << "30 lies beyond 25";
  // Each chooser returns 0 or 1, so a sum of 0 means that none of the three picked anything.
  EXPECT_EQ(findGoodie(d) + findEnemy(d) + findHostage(d), 0);
  SL_call(d, slot_drohne_doAttack);
  build(d);
  EXPECT_EQ(d->anzahl_goodies, 1) << "with attack the radius is 37.5";
  EXPECT_EQ(findGoodie(d), 1);
}

TEST(DroneSearch, TheFieldListsGoodiesActivatedHostagesAndLivingEnemiesSeenWithDistanceAndSlope) {
  CombatWorld w;
  o_drohne* d = w.drone();
  o_dronecombat_foe* foe = w.foe(0, 0, 8);
  w.foe(3, 0, 9, 0);        // dead: not listed
  w.hostage(-3, 6, false);  // not activated: not listed
  o_hostage* g = w.hostage(3, 6, true);
  // Up is negative y. The ball is 2 higher and 4 away over the ground, so its slope is 2 / 4 =
  // 0.5.
  TXslObject* ball = w.item("a_plasma_ball_200", 0, -2, 4);
  build(d);
  ASSERT_EQ(d->anzahl_gegner, 1);
  EXPECT_EQ(d->gegner[0].objekt.get(), foe);
  EXPECT_EQ(d->gegner[0].sichtbar, 1);
  EXPECT_NEAR(d->gegner[0].entfernung, 8, 1e-4f);
  ASSERT_EQ(d->anzahl_geiseln, 1);
  EXPECT_EQ(d->geiseln[0].objekt.get(), g);
  ASSERT_EQ(d->anzahl_goodies, 1);
  EXPECT_EQ(d->goodies[0].objekt.get(), ball);
  EXPECT_NEAR(d->goodies[0].steigung, 0.5f, 1e-4f);
  EXPECT_EQ(findHostage(d), 1) << "the hostage before the enemy";
  EXPECT_EQ(d->ziel.get(), g);
}

TEST(DroneSearch, AnObjectStraightAboveHasSlopeZeroNotAnEarlierBuildsValue) {
  // The first build leaves a slope of 4 / 2 = 2 in entry 0. The ball is then moved straight above
  // the drone, where the ground distance is 0 and the division has no result. The second build
  // reuses entry 0 and has to write 0 there, or the old 2 would remain.
  CombatWorld w;
  o_drohne* d = w.drone();
  auto* ball = static_cast<o_base*>(w.item("a_plasma_ball_200", 0, -4, 2));
  build(d);
  ASSERT_EQ(d->anzahl_goodies, 1);
  EXPECT_NEAR(d->goodies[0].steigung, 2.0f, 1e-4f);
  const CXvec3 shift{0, 0, -2};
  ball->position = ball->position + shift;
  // The radius query finds objects through the object grid, not through their position. The box in
  // the grid has to be moved by the same 2 units along z, or the query would go on using the old
  // place.
  r_vector lo{ball->entry.min.x, ball->entry.min.y, ball->entry.min.z - 2};
  r_vector hi{ball->entry.max.x, ball->entry.max.y, ball->entry.max.z - 2};
  fD_objlistresize(SL_handle(ball), lo, hi);
  build(d);
  ASSERT_EQ(d->anzahl_goodies, 1);
  // The ball still hangs 4 units up, so a distance of 0 shows that entfernung is measured over the
  // ground.
  EXPECT_EQ(d->goodies[0].entfernung, 0);
  EXPECT_EQ(d->goodies[0].steigung, 0);
}

TEST(DroneSearch, WhichItemsAreGoodiesByModelAndEntityFlagsTable) {
  // Without flags the drone wants the 200 balls of both kinds. Flag 0x40 adds the small balls but
  // not the energy cells; those need 0x80. The cell item appears with both flags to show that one
  // doesn't stand in for the other.
  const struct {
    const char* item;
    int flags;
    int wanted;
  } cases[] = {
      {"a_plasma_ball_200", 0, 1},         {"p_plasma_ball_200", 0, 1},         {"a_plasma_ball_10", 0, 0},
      {"a_plasma_ball_10", 0x40, 1},       {"p_plasma_ball_50", 0x40, 1},       {"ammo_energie_zellen_50", 0, 0},
      {"ammo_energie_zellen_50", 0x40, 0}, {"ammo_energie_zellen_50", 0x80, 1},
  };
  for (const auto& c : cases) {
    CombatWorld w;
    o_drohne* d = w.drone(c.flags);
    TXslObject* it = w.item(c.item, 0, 0, 6);
    ASSERT_NE(it, nullptr) << c.item;
    // The predicate is called directly, without a search, so distance, sight and slope play no
    // part in the result.
    EXPECT_EQ(SL_call(d, SLslot<int(TXslObject*)>{kDrObjektFuerDrohneZuGebrauchen}, it), c.wanted)
        << c.item << " flags " << c.flags;
  }
}

TEST(DroneSearch, AProgrammedPowerCubeIsNoGoodieAnUnprogrammedOneIs) {
  CombatWorld w;
  o_drohne* d = w.drone();
  auto* cube = SL_new<o_machtkube>(static_cast<TXslObject*>(w.level));
  cube->model = kPowerCubeModel;
  EXPECT_EQ(SL_call(d, SLslot<int(TXslObject*)>{kDrObjektFuerDrohneZuGebrauchen}, cube), 1);
  // The same cube is asked twice and nothing but this field changes in between, so the field alone
  // turns the answer.
  cube->umprogrammiert = 1;
  EXPECT_EQ(SL_call(d, SLslot<int(TXslObject*)>{kDrObjektFuerDrohneZuGebrauchen}, cube), 0);
}

// A search-field entry as the build would write it.
void entry(SLarr<r_drohneSuchEintrag, kDroneSearchEntries>& list, int32_t& count, TXslObject* o, bool seen,
           float distance, float slope) {
  // Writes at index count and then raises it, so list and count must belong together and count
  // must be below kDroneSearchEntries on entry. The choosers see the distance and slope given
  // here, which need not match where the object really stands.
  r_drohneSuchEintrag& e = list[count++];
  e.objekt = o;
  e.sichtbar = seen ? 1 : 0;
  e.entfernung = distance;
  e.steigung = slope;
}

TEST(DroneSearch, TheNearestGoodieBelowSlopePointThreeAndHostageBelow1Point3) {
  CombatWorld w;
  o_drohne* d = w.drone();
  TXslObject* steep = w.item("a_plasma_ball_200", 0, 0, 3);
  TXslObject* flat = w.item("a_plasma_ball_200", 0, 0, 9);
  // The steep ball is the nearer one, 3 against 9, and it stays in the list when the flat one is
  // added. The second call therefore has to pass over a nearer entry because its slope of 0.31 is
  // beyond the limit.
  entry(d->goodies, d->anzahl_goodies, steep, true, 3, 0.31f);
  EXPECT_EQ(findGoodie(d), 0) << "a step steeper than 0.3 is left";
  entry(d->goodies, d->anzahl_goodies, flat, true, 9, 0.29f);
  EXPECT_EQ(findGoodie(d), 1);
  EXPECT_EQ(d->ziel.get(), flat);
  o_hostage* high = w.hostage(0, 5, true);
  o_hostage* low = w.hostage(0, 8, true);
  // For hostages 1.29 is still within the limit, and once both are within it the slope no longer
  // counts: 5 units at 1.29 wins over 8 units at 0.1.
  entry(d->geiseln, d->anzahl_geiseln, high, true, 5, 1.29f);
  entry(d->geiseln, d->anzahl_geiseln, low, true, 8, 0.1f);
  EXPECT_EQ(findHostage(d), 1);
  EXPECT_EQ(d->ziel.get(), high) << "fetched up to 1.3, the nearest first";
}

TEST(DroneSearch, EnemyChoiceByListsAndAnUnseenOneOnlyInAttackMode) {
  CombatWorld w;
  o_drohne* d = w.drone();
  o_dronecombat_foe* unseen = w.foe(0, 0, 30);
  entry(d->gegner, d->anzahl_gegner, unseen, false, 30, 0.2f);  // far and climbable: list D
  EXPECT_EQ(findEnemy(d), 0) << "an unseen enemy is left outside attack mode";
  // Attack mode stays on for the rest of this test, so every later choice is made with unseen
  // enemies allowed.
  SL_call(d, slot_drohne_doAttack);
  EXPECT_EQ(findEnemy(d), 1);
  EXPECT_EQ(d->ziel.get(), unseen);
  o_dronecombat_foe* mid = w.foe(0, 0, 20);
  o_dronecombat_foe* nearA = w.foe(0, 0, 10);
  o_dronecombat_foe* nearB = w.foe(0, 0, 11);
  // The order of these calls is used further down: after them entry 0 is unseen, 1 is mid, 2 is
  // nearA and 3 is nearB. The better list is entered later, so A can't win merely by coming first.
  entry(d->gegner, d->anzahl_gegner, mid, true, 20, 0.9f);    // list C
  entry(d->gegner, d->anzahl_gegner, nearA, true, 10, 0.4f);  // list A
  entry(d->gegner, d->anzahl_gegner, nearB, true, 11, 0.1f);  // list A
  EXPECT_EQ(findEnemy(d), 1);
  EXPECT_EQ(d->ziel.get(), nearA) << "A before C and D";
  // A touching enemy goes ahead of all lists, here even ahead of the nearer nearA. The choice uses
  // the reference up, so it counts for one call.
  d->beruehrender_gegner = nearB;
  EXPECT_EQ(findEnemy(d), 1);
  EXPECT_EQ(d->ziel.get(), nearB) << "the touching enemy first";
  EXPECT_EQ(d->beruehrender_gegner.get(), nullptr);
  GLdroneHeadOf(d)->ziel = nearA;  // the head's target goes to B
  // With nearA out of list A and nearB moved to C by its slope of 0.6, C holds mid and nearB. Mid
  // wins at distance 20 against 11 because it was entered first: within C the order of entry
  // decides here, not the distance.
  d->gegner[2].sichtbar = 0;
  d->anzahl_gegner = 4;
  d->gegner[3].steigung = 0.6f;  // nearB: not flat, but mid and climbable: C
  EXPECT_EQ(findEnemy(d), 1);
  EXPECT_EQ(d->ziel.get(), mid) << "C's first";
}

TEST(DroneHead, TargetListsByDistanceAndSlope) {
  CombatWorld w;
  o_drohne* d = w.drone(0x4);
  // The drone is built with flag 0x4 so that its head carries a laser to aim. The three foes are
  // then added from the weakest list to the strongest, so each new target must win by its list and
  // not by its place in the field. The last one also wins at 12 units against the drone's own goal
  // at 10.
  o_drohnenkopf_defs* head = GLdroneHeadOf(d);
  o_dronecombat_foe* far = w.foe(0, 0, 30);
  o_dronecombat_foe* own = w.foe(0, 0, 10);
  o_dronecombat_foe* other = w.foe(5, 0, 12);
  d->suchfeld_zeit = w.level->levelTime;                    // fresh: the head takes the field as it is
  entry(d->gegner, d->anzahl_gegner, far, true, 30, 3.0f);  // C: within 35 and slope below 7
  EXPECT_EQ(SL_call(head, slot_drohnenkopf_findEnemy), 1);
  EXPECT_EQ(head->ziel.get(), far);
  d->ziel = own;
  entry(d->gegner, d->anzahl_gegner, own, true, 10, 0.5f);  // the drone's own goal: B
  EXPECT_EQ(SL_call(head, slot_drohnenkopf_findEnemy), 1);
  EXPECT_EQ(head->ziel.get(), own) << "B before C";
  entry(d->gegner, d->anzahl_gegner, other, true, 12, 1.9f);  // A
  EXPECT_EQ(SL_call(head, slot_drohnenkopf_findEnemy), 1);
  EXPECT_EQ(head->ziel.get(), other) << "A first";
  SL_call(d, slot_drohne_doSchleich);
  // The old target is cleared and all three entries are still in the field, so the 0 comes from
  // sneaking and not from a lack of enemies.
  head->ziel = nullptr;
  EXPECT_EQ(SL_call(head, slot_drohnenkopf_findEnemy), 0) << "sneaking, the head starts nothing";
}

// ------------------------------------------------------------------ the warning

// A living drone tells the enemies within 20 units about itself (each takes it as its goal); one farther off, and
// every enemy near a dead drone, hears nothing.
TEST(DroneWarning, ALivingDroneWarnsTheEnemiesWithinTwentyUnits) {
  // 10 and 18 lie inside the radius of 20 and 30 outside it. The dead row repeats the distance 10,
  // which does warn when the drone is alive, so there the health alone makes the difference.
  const struct {
    const char* what;
    int health;
    float distance;
    bool warned;
  } cases[] = {
      {"alive, 10 off", 200, 10, true},
      {"alive, 18 off", 200, 18, true},
      {"alive, 30 off", 200, 30, false},
      {"dead, 10 off", 0, 10, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CombatWorld w;
    o_drohne* d = w.drone();
    o_dronecombat_foe* f = w.foe(0, 0, c.distance);
    // a_plasma is the drone's health; at 0 it counts as dead.
    d->a_plasma = c.health;
    SL_call(d, slot_drohne_informNearEnemysAboutMe);
    EXPECT_EQ(f->ziel.get() == static_cast<TXslObject*>(d), c.warned);
  }
}

// ------------------------------------------------------------------ what the search leads to

int countOf(const char* className) {
  // Walks the host's objects by index until the first null. The test is IsA, so objects of derived
  // classes count too.
  int n = 0;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, className)) ++n;
  return n;
}

TEST(DroneRescue, ASeenHostageNearbyIsBeamedOutWithTheDronesSound) {
  CombatWorld w;
  o_drohne* d = w.drone();
  o_hostage* g = w.hostage(0, 5, true);
  d->ziel = g;
  SL_stateset(d, GLcrc32("ai_hostages"));
  // The drone is stepped by hand here because CombatWorld::step() empties the sound queue after
  // every frame, and the sound is looked for below.
  w.now += 33;
  w.level->levelTime += 0.033f;
  GLslcppStepObject(d, w.now);
  EXPECT_TRUE(CombatWorld::in(g, "beamen")) << "the hostage's beaming out started";
  EXPECT_TRUE(CombatWorld::in(d, "ai_aktiviere_hostage_beamen"));
  EXPECT_EQ(d->ziel.get(), nullptr);
  w.now += 33;
  GLslcppStepObject(d, w.now);
  bool heard = false;
  for (int i = 0; i < w.level->pendingSoundCount; ++i) heard |= w.level->pendingSounds[i].sound == 0x20000589;
  EXPECT_TRUE(heard);
  // 20 frames of 33 ms are 0.66 s, enough to pass the half second the state lasts.
  w.step(d, 20, 33);
  EXPECT_FALSE(CombatWorld::in(d, "ai_aktiviere_hostage_beamen")) << "after half a second it looks around again";
}

TEST(DroneRescue, AHostageAlreadyBeamingOutIsLeft) {
  CombatWorld w;
  o_drohne* d = w.drone();
  o_hostage* g = w.hostage(0, 5, true);
  // A set beam reference means that the beaming out is already under way. Any object will do for
  // that, so the hostage refers to itself.
  g->beam = g;
  d->ziel = g;
  SL_stateset(d, GLcrc32("ai_hostages"));
  w.step(d, 1, 33);
  EXPECT_FALSE(CombatWorld::in(d, "ai_aktiviere_hostage_beamen"));
  EXPECT_EQ(d->ziel.get(), nullptr);
}

TEST(DronePowerCube, FetchedTurnedToReprogrammedWithRaysForAFifthOfASecond) {
  CombatWorld w;
  o_drohne* d = w.drone();
  auto* cube = SL_new<o_machtkube>(static_cast<TXslObject*>(w.level));
  cube->model = kPowerCubeModel;
  cube->position = {0, 0, 3};
  d->ziel = cube;
  SL_stateset(d, GLcrc32("ai_get_goodie"));
  // Each step moves the drone one state on: the first from fetching to the start of the
  // reprogramming, the second into the reprogramming itself, which also starts the cube's state.
  w.step(d, 1, 33);
  ASSERT_TRUE(CombatWorld::in(d, "ai_start_umprogrammieren")) << "a cube nearer than 4";
  w.step(d, 1, 33);
  EXPECT_TRUE(CombatWorld::in(d, "ai_umprogrammierung"));
  EXPECT_TRUE(CombatWorld::in(cube, "umprogrammieren")) << "the cube's reprogramming started";
  EXPECT_EQ(d->ziel.get(), nullptr);
  int frames = 0;
  // The limit of 30 frames ends the loop if the state is never left. 0.2 s at 33 ms is a little
  // over 6 frames, hence the range of 6 to 8 below.
  while (CombatWorld::in(d, "ai_umprogrammierung") && frames < 30) {
    w.step(d, 1, 33);
    ++frames;
  }
  EXPECT_GE(frames, 6);
  EXPECT_LE(frames, 8) << "0.2 s of rays";
  // The rays are never stepped, since step() runs the drone alone. They don't age or disappear, so
  // all that were made can still be counted here.
  EXPECT_GE(countOf("drohne_umprogrammieren"), 6) << "one ray a frame";
}

// ------------------------------------------------------------------ effects

TEST(DroneEffects, ADroneExitRemovesTheDroneThatFiresItNotThePlayer) {
  CombatWorld w;
  o_drohne* d = w.drone();
  TXslObject* exit = SL_create(GLslcppClassFind(GLcrc32("func_exit_drohne")));
  // The handle is taken while the drone still lives; afterwards it resolves to null, whereas the
  // pointer could no longer be used to ask.
  const uint32_t drone = SL_handle(d);
  SL_call(exit, slot_baseentity_doTrigger, static_cast<TXslObject*>(w.player), 2);
  EXPECT_NE(SL_resolve(drone), nullptr) << "the player fires it: nothing";
  SL_call(exit, slot_baseentity_doTrigger, static_cast<TXslObject*>(d), 2);
  EXPECT_EQ(SL_resolve(drone), nullptr);
}

TEST(DroneEffects, ABeamPositionGivesItsPointAQuarterHigher) {
  CombatWorld w;
  auto* pos = static_cast<o_func_beam_pos_drohne*>(SL_create(GLslcppClassFind(GLcrc32("func_beam_pos_drohne"))));
  pos->position = {4, -2, 7};
  r_vector out{};
  // With negative y pointing up, a quarter higher means -2 - 0.25 = -2.25.
  SL_call(pos, slot_func_beam_pos_drohne_get_position, out);
  EXPECT_FLOAT_EQ(out.x, 4);
  EXPECT_FLOAT_EQ(out.y, -2.25f);
  EXPECT_FLOAT_EQ(out.z, 7);
}

TEST(DroneEffects, AGunLightLivesJustOverATenthOfASecond) {
  CombatWorld w;
  r_vector at{1, 2, 3};
  TXslObject* light = SL_newByName<r_vector&, TXslObject*>("drohne_shot_light", at, nullptr);
  ASSERT_NE(light, nullptr);
  const uint32_t handle = SL_handle(light);
  // 3 frames are 0.099 s, just inside the life of 0.1 s; the two frames after that bring it to
  // 0.165 s.
  w.step(light, 3, 33);
  EXPECT_NE(SL_resolve(handle), nullptr) << "alive at 0.099 s";
  w.step(light, 2, 33);
  EXPECT_EQ(SL_resolve(handle), nullptr) << "gone after 0.1 s";
  // The three expected values all lie on 0.6 - 0.2 * c: 0 gives 0.6, 1 gives 0.4 and 0.5 gives
  // 0.5. The channels are pulled close together and the order is reversed.
  const CXvec3 c = GLdroneLightColour(0, 1, 0.5f);
  EXPECT_FLOAT_EQ(c.x, 0.6f);
  EXPECT_FLOAT_EQ(c.y, 0.4f);
  EXPECT_FLOAT_EQ(c.z, 0.5f);
}

TEST(DroneEffects, TheRayPlaysItsThreeSequencesAndGoes) {
  CombatWorld w;
  r_vector at{0, 0, 0}, turn{0, 0, 0};
  TXslObject* ray = SL_newByName<r_vector&, r_vector&>("drohne_umprogrammieren", at, turn);
  ASSERT_NE(ray, nullptr);
  const uint32_t handle = SL_handle(ray);
  std::vector<std::string> states;
  for (int i = 0; i < 6 && SL_resolve(handle); ++i) {
    // The end of the running sequence is flagged by hand before each step, so the ray moves on at
    // once instead of playing half a second each time.
    static_cast<o_base*>(ray)->flags |= kBaseSequenceEnded;
    w.step(ray, 1, 33);
    // The ray can remove itself during the step, so it has to be resolved again before its state
    // is read. A state seen twice in a row is noted once.
    if (!SL_resolve(handle)) break;
    for (const char* s : {"strahlung", "strahlend", "death"})
      if (CombatWorld::in(ray, s) && (states.empty() || states.back() != s)) states.emplace_back(s);
  }
  EXPECT_EQ(states, (std::vector<std::string>{"strahlung", "strahlend", "death"}));
  EXPECT_EQ(SL_resolve(handle), nullptr);
}

TEST(DroneEffects, TheDroneCameraFollowsAtThreeWithFortyFiveDegreesAndGoesWithTheDrone) {
  CombatWorld w;
  o_drohne* d = w.drone();
  auto* cam = static_cast<o_drohne_cam*>(SL_newByName<TXslObject*>("drohne_cam", static_cast<TXslObject*>(d)));
  ASSERT_NE(cam, nullptr);
  EXPECT_FLOAT_EQ(cam->sollAbstand, 3.0f);
  EXPECT_FLOAT_EQ(GLcameraAngles(cam).x, 45.0f);
  const uint32_t handle = SL_handle(cam);
  // Nothing tells the camera directly. It finds out on its own next step that its drone is gone
  // and removes itself then.
  SL_die(d);
  w.step(cam, 1, 33);
  EXPECT_EQ(SL_resolve(handle), nullptr);
}

// ------------------------------------------------------------------ quick menus

struct MenuWorld : CombatWorld {
  // The base class has already made the player. drone() links the drone to him before the panel
  // exists, and the panel is given nothing but the menu, so it reaches the drone through the menu
  // and its player.
  MenuWorld() {
    menu = static_cast<o_quickmenu*>(SL_newByName("quickmenu", static_cast<TXslObject*>(player)));
    menu->spieler = player;
    d = drone();
    panel = SL_new<o_qmenu_drohne>(static_cast<TXslObject*>(menu));
  }
  // Steps the panel alone; the quick menu itself is never run.
  void frame() { step(panel, 1, 33); }
  o_quickmenu* menu = nullptr;
  o_drohne* d = nullptr;
  o_qmenu_drohne* panel = nullptr;
};

TEST(DroneQuickMenu, FireHeldOverFollowSendsOneCommandTheNextNeedsANewPress) {
  MenuWorld w;
  // The order is set to 4 before each press because follow is 0: the command shows only as a
  // change back to 0, and a 4 left standing proves that nothing was sent.
  w.d->befehl = 4;
  GLqmDroneActivate(w.menu, 0, true);
  EXPECT_EQ(w.menu->klicks, 1);
  EXPECT_EQ(w.d->befehl, 0) << "follow";
  w.d->befehl = 4;
  for (int i = 0; i < 5; ++i) GLqmDroneActivate(w.menu, 0, true);
  EXPECT_EQ(w.menu->klicks, 1) << "held: no second command";
  EXPECT_EQ(w.d->befehl, 4);
  // A call without fire clears the latch, and that makes the next press count again. Without it
  // the held button would block every later command.
  GLqmDroneActivate(w.menu, 0, false);
  EXPECT_EQ(w.menu->pressLatch, 0);
  GLqmDroneActivate(w.menu, 0, true);
  EXPECT_EQ(w.menu->klicks, 2) << "a new press";
  GLqmDroneActivate(w.menu, 0, false);
  GLqmDroneActivate(w.menu, 9, true);
  EXPECT_EQ(w.menu->klicks, 2) << "a bar sends nothing";
}

TEST(DroneQuickMenu, HoveringShowsTheCommandAndTheBarsFollowThePools) {
  MenuWorld w;
  // The cursor's material is the base plus the number of the item it is over, so 0 hovers over the
  // first command and 10, further down, over a bar.
  w.menu->cursorMaterial = kQmDroneMaterialBase + 0;
  // The bars show shares of the maximum: 100 of 200 health is 0.5, 250 of 1000 cells is 0.25 and 5
  // of 25 rockets is 0.2.
  w.d->a_plasma = 100;
  w.d->ez = 250;
  w.d->raketen = 5;
  w.frame();
  const std::vector<std::string> lines = GLquickmenuLines(w.menu);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "BEFEHL: FOLGEN!");
  EXPECT_FLOAT_EQ(w.panel->balkenAnteil[0], 0.5f);
  EXPECT_FLOAT_EQ(w.panel->balkenAnteil[2], 0.25f);
  EXPECT_FLOAT_EQ(w.panel->balkenAnteil[4], 0.2f);
  w.menu->cursorMaterial = kQmDroneMaterialBase + 10;
  w.frame();
  EXPECT_EQ(GLquickmenuLines(w.menu).back(), "ENERGIE ZELLEN") << "a bar shows its bare label";
  EXPECT_EQ(GLqmDroneCommand(10), 0);
}

TEST(DroneQuickMenu, APanelWithoutQuickMenuDiesOnItsFirstFrame) {
  CombatWorld w;
  // The explicit null is the missing quick menu. The panel may be created like this and gives up
  // on its first step.
  auto* panel = SL_new<o_qmenu_drohne>(static_cast<TXslObject*>(nullptr));
  const uint32_t handle = SL_handle(panel);
  w.step(panel, 1, 33);
  EXPECT_EQ(SL_resolve(handle), nullptr);
}

TEST(DroneQuickMenu, ThirtySecondsLeftShowHalfAYellowBar) {
  CombatWorld w;
  r_vector at{0, 0, -10}, turn{0, 0, 0};
  TXslObject* local = SL_newByName<int, r_vector&, r_vector&, int, int, TXslObject*, int>(
      "player", 0, at, turn, 0, 0, static_cast<TXslObject*>(w.level), 0);
  ASSERT_NE(local, nullptr);
  // The bar gets no argument and finds its player through slot 0 of the level. The fixture's
  // player is replaced before drone() is called, so the new drone is linked to this one.
  w.level->slots[0] = local;
  w.player = static_cast<o_player_beine*>(local);
  o_drohne* d = w.drone();
  // Half a bar is 0.1, so a full one is 0.2 long. The colour halfway is equal red and green, 0.5
  // each, which is yellow.
  d->einsatzdauer = 30;
  auto* bar = static_cast<o_qm_drohne_balken*>(SL_newByName("qm_drohne_balken"));
  w.step(bar, 1, 33);
  EXPECT_FLOAT_EQ(bar->laenge, 0.1f);
  EXPECT_FLOAT_EQ(bar->farbe.x, 0.5f);
  EXPECT_FLOAT_EQ(bar->farbe.y, 0.5f);
  EXPECT_FLOAT_EQ(bar->farbe.z, 0.0f);
  EXPECT_EQ(bar->rot, 0);
  // Cutting the player's link is enough for the bar to change over from the drone's remaining time
  // to the mother ship's waiting time.
  static_cast<o_player_beine*>(local)->drohne = nullptr;
  w.step(bar, 1, 33);
  EXPECT_EQ(bar->rot, 0) << "no drone, the mother ship ready: orange";
  EXPECT_FLOAT_EQ(bar->farbe.x, 0.8f);
  EXPECT_FLOAT_EQ(bar->farbe.y, 0.3f);
  auto* ship = static_cast<o_mutterschiff*>(w.level->motherShip.get());
  ASSERT_NE(ship, nullptr);
  // 10 has to come before 5, because the bar measures a wait against the longest it has seen. At
  // 10 of 10 nothing has passed and the length is 0; at 5 of 10 half has passed, which gives 0.2 *
  // 0.5 = 0.1.
  ship->wartezeit = 10;
  w.step(bar, 1, 33);
  EXPECT_EQ(bar->rot, 1) << "waiting for a drone: red";
  EXPECT_FLOAT_EQ(bar->farbe.x, 1);
  EXPECT_NEAR(bar->laenge, 0, 1e-6f);
  ship->wartezeit = 5;
  w.step(bar, 1, 33);
  EXPECT_NEAR(bar->laenge, 0.1f, 1e-6f) << "half of the longest wait seen";
}

// ------------------------------------------------------------------ guns

TEST(DroneGuns, WhatFiresByMountAndCellsTable) {
  // Mount bit 0x1 is the body's laser, 0x2 the photon gun and 0x4 the second laser. In these rows
  // oox and xoo come with the photon gun and need a single cell, while oxo needs the laser and
  // more than 10 cells: 11 fires, 10 doesn't.
  const struct {
    int mount, cells, oox, xoo, oxo;
  } cases[] = {
      {0x1, 11, 0, 0, 1}, {0x1, 10, 0, 0, 0}, {0x3, 1, 1, 1, 0},
      {0x3, 0, 0, 0, 0},  {0x5, 50, 0, 0, 1},  // a second laser alone never fires
      {0x7, 50, 1, 1, 1},
  };
  for (const auto& c : cases) {
    CombatWorld w;
    o_drohne* d = w.drone();
    d->waffenbestueckung = c.mount;
    d->ez = c.cells;
    // The results start at -1, a value the table never expects, so an output the call fails to
    // write shows up as an error.
    int oox = -1, xoo = -1, oxo = -1;
    SL_call(d, SLslot<void(int&, int&, int&)>{kDrWaffeUndMunitionDa}, oox, xoo, oxo);
    EXPECT_EQ(oox, c.oox) << "mount " << c.mount << " cells " << c.cells;
    EXPECT_EQ(xoo, c.xoo) << "mount " << c.mount << " cells " << c.cells;
    EXPECT_EQ(oxo, c.oxo) << "mount " << c.mount << " cells " << c.cells;
  }
}

TEST(DroneGuns, EachShotTakesOneCellTheMortarOneRocketOfItsKind) {
  CombatWorld w;
  o_drohne* d = w.drone(0x8);
  o_drohnenkopf_defs* head = GLdroneHeadOf(d);
  ASSERT_NE(head, nullptr);
  d->ez = 20;
  // The argument is a mask of guns. 0x7 has three bits set, so three cells go: 20 - 3 = 17.
  SL_call(d, SLslot<void(int)>{kDrSubCurrentAmmo}, 0x7);
  EXPECT_EQ(d->ez, 17);
  int laser = -1, mortar = -1;
  SL_call(head, slot_drohnenkopf_waffeUndMunitionDa, laser, mortar);
  EXPECT_EQ(laser, 0);
  EXPECT_EQ(mortar, 0) << "the mortar needs rockets";
  // The mortar's answer is the kind of rocket, not a yes or no: with guided rockets alone in stock
  // it is 2, and the same 2 is then fixed as the projectile for the shot.
  d->lenkraketen = 2;
  SL_call(head, slot_drohnenkopf_waffeUndMunitionDa, laser, mortar);
  EXPECT_EQ(mortar, 2);
  SL_call(head, SLslot<void()>{kDkProjektilZumAbschussFestlegen});
  EXPECT_EQ(head->projektilart, 2);
  // Three mortar shots on a stock of two: the third finds nothing and leaves the count at 0. The
  // cells stay at 17, since the mortar doesn't use them.
  SL_call(d, SLslot<void(int)>{kDrSubCurrentAmmo}, 0x8);
  SL_call(d, SLslot<void(int)>{kDrSubCurrentAmmo}, 0x8);
  SL_call(d, SLslot<void(int)>{kDrSubCurrentAmmo}, 0x8);
  EXPECT_EQ(d->lenkraketen, 0) << "never below 0";
  EXPECT_EQ(d->ez, 17);
}

TEST(DroneGuns, TheTripleAttackNeedsAllThreeHealthOver120AndOverHalfTheCells) {
  int triple = 0, other = 0;
  // Even when all conditions hold, chance decides between the triple attack and another one, so a
  // single round proves nothing. Over 40 rounds both must turn up, while the two cases with a
  // condition missing must fail to give the triple attack in every round.
  for (int round = 0; round < 40; ++round) {
    CombatWorld w;
    o_drohne* d = w.drone(0x3);  // second laser and photon gun
    // The limits are strict, so the values sit right beside them: one cell above half and a health
    // of 121 allow the triple attack, while exactly half the cells or a health of 120 rule it out.
    d->ez = d->ez_max / 2 + 1;
    d->ziel = w.foe(0, 0, 5, 121);
    ASSERT_EQ(SL_call(d, SLslot<int()>{kDrStarteSchussanimation}), 1);
    (CombatWorld::in(d, "ai_attack_xxx") ? triple : other)++;
    CombatWorld v;
    o_drohne* e = v.drone(0x3);
    e->ez = e->ez_max / 2;
    e->ziel = v.foe(0, 0, 5, 121);
    SL_call(e, SLslot<int()>{kDrStarteSchussanimation});
    EXPECT_FALSE(CombatWorld::in(e, "ai_attack_xxx")) << "half the cells is not enough";
    CombatWorld u;
    o_drohne* f = u.drone(0x3);
    f->ziel = u.foe(0, 0, 5, 120);
    SL_call(f, SLslot<int()>{kDrStarteSchussanimation});
    EXPECT_FALSE(CombatWorld::in(f, "ai_attack_xxx")) << "health 120 is not enough";
  }
  EXPECT_GT(triple, 0);
  EXPECT_GT(other, 0) << "a random bit decides";
}

// ------------------------------------------------------------------ the bite and the lightning

// An enemy touching an unarmed drone is bitten 20 a second, whatever the frame rate.
TEST(DroneBite, TwentyASecondAtThirtyAndAtSixtyFramesASecondUntilItDies) {
  for (const unsigned ms : {33u, 17u}) {
    CombatWorld w;
    o_drohne* d = w.drone();
    // The bite takes about 60 in three seconds, so a health of 1000 keeps the enemy alive through
    // the measurement.
    o_dronecombat_foe* f = w.foe(0, 0, 2, 1000);
    d->beruehrender_gegner = f;
    SL_call(d, SLslot<void()>{kDrEnemyTouchedDrohneAW});
    w.step(d, 1, ms);
    ASSERT_TRUE(CombatWorld::in(d, "ai_biss_attacke")) << ms;
    // The first step only serves to enter the bite state; its damage is cleared so that the sum
    // covers exactly the frames counted below.
    taken() = 0;
    const int frames = int(3000 / ms);
    w.step(d, frames, ms);
    // The time is worked out from whole frames, as 3000 ms doesn't divide evenly: 90 frames of 33
    // ms are 2.97 s and 59.4 damage, 176 frames of 17 ms are 2.992 s and 59.84.
    const float seconds = float(frames * ms) / 1000;
    EXPECT_NEAR(taken(), 20 * seconds, 1.0f) << "at " << ms << " ms a frame";
    f->treffer = 0;
    w.step(d, 1, ms);
    EXPECT_TRUE(CombatWorld::in(d, "ai_wait")) << "the state before the bite comes back";
    EXPECT_EQ(d->ziel.get(), nullptr);
  }
}

TEST(DroneBite, AHeadWithALaserTakesTheEnemyInsteadOfTheBite) {
  CombatWorld w;
  o_drohne* d = w.drone(0x4);
  o_dronecombat_foe* f = w.foe(0, 0, 2);
  d->beruehrender_gegner = f;
  // The same call as in the bite test, but with a laser on the head. The target passes to the head
  // within the call, before any step, and the touch is used up.
  SL_call(d, SLslot<void()>{kDrEnemyTouchedDrohneAW});
  EXPECT_FALSE(CombatWorld::in(d, "ai_biss_attacke"));
  EXPECT_EQ(GLdroneHeadOf(d)->ziel.get(), f);
  EXPECT_EQ(d->beruehrender_gegner.get(), nullptr);
}

// The lightning's damage is tuned as dealt per update at 30 frames a second; at 60 it must not double.
TEST(DroneLightning, ASecondOfBoltDealsTheSameAtThirtyAndSixtyFramesASecond) {
  float perSecond[2] = {0, 0};
  int k = 0;
  for (const unsigned ms : {33u, 17u}) {
    CombatWorld w;
    o_drohne* d = w.drone();
    // 3 per update at 30 updates a second makes 90 a second. At 17 ms a frame each update must
    // then deal about 3 * 30 * 0.017 = 1.53.
    d->dmg[2] = 3;
    o_dronecombat_foe* f = w.foe(0, 0, 4, 100000);
    d->ziel = f;
    // The bolt's slots are called directly and not through a step, so the test has to supply the
    // frame time they read.
    SL_curdeltatime = float(ms) / 1000;
    SL_call(d, SLslot<void(int)>{kDrStartBlitz}, 0);
    ASSERT_EQ(taken(), 0) << "building the bolt does no harm";
    const int frames = int(3000 / ms);
    for (int i = 0; i < frames; ++i) {
      SL_curdeltatime = float(ms) / 1000;
      SL_call(d, SLslot<void()>{kDrBlitzPosAktualisieren});
    }
    ASSERT_EQ(d->blitz_ziel.get(), f) << "the bolt reached the enemy";
    perSecond[k++] = taken() / (float(frames * ms) / 1000);
  }
  EXPECT_NEAR(perSecond[0], 3 * 30, 2.0f) << "at 30 frames a second";
  EXPECT_NEAR(perSecond[1], perSecond[0], 2.0f) << "the same at 60";
}

// ------------------------------------------------------------------ the head

TEST(DroneHead, AlignedAcrossYawZeroTable) {
  // The difference has to be taken around the circle: 359 and 1 are 2 apart, not 358, and 720 is
  // the same as 0. With a tolerance of 10, 355 against 4 passes at 9 and 350 against 5 fails at
  // 15.
  const struct {
    float yaw, target;
    bool aligned;
  } cases[] = {
      {359, 1, true}, {1, 359, true},    {355, 4, true},   {350, 5, false}, {0, 360, true},
      {-5, 3, true},  {180, -179, true}, {90, 101, false}, {720, 5, true},  {10, 10, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GLdroneHeadAligned(0, c.yaw, 0, c.target, 10), c.aligned) << c.yaw << " against " << c.target;
  // Pitch gets a quarter of the tolerance, 10 / 4 = 2.5, and is also measured across 0: 359
  // against 1 is 2 apart and passes.
  EXPECT_TRUE(GLdroneHeadAligned(359, 0, 1, 0, 10)) << "pitch within a quarter";
  EXPECT_FALSE(GLdroneHeadAligned(356, 0, 1, 0, 10)) << "pitch 5 off is beyond 2.5";
}

TEST(DroneHead, AnEnemyHandedOverWhileFiringIsQueuedAndTakenNext) {
  CombatWorld w;
  o_drohne* d = w.drone(0x4);
  o_drohnenkopf_defs* head = GLdroneHeadOf(d);
  o_dronecombat_foe* first = w.foe(0, 0, 8);
  o_dronecombat_foe* second = w.foe(3, 0, 8);
  SL_call(head, slot_drohnenkopf_zielGegnerSetzenUndVernichten, static_cast<TXslObject*>(first));
  EXPECT_TRUE(CombatWorld::in(head, "ai_schussanvisieren"));
  // The head is put into a firing state by hand. From here on a new target must not replace the
  // current one, so the second enemy goes to naechstes_ziel.
  SL_stateset(head, GLcrc32("ai_attack_ox"));
  SL_call(head, slot_drohnenkopf_zielGegnerSetzenUndVernichten, static_cast<TXslObject*>(second));
  EXPECT_EQ(head->ziel.get(), first);
  EXPECT_EQ(head->naechstes_ziel.get(), second);
  // Marks the firing sequence as finished; the next step then moves the waiting target into ziel
  // and clears the queue.
  head->flags |= kBaseSequenceEnded;
  w.step(head, 1, 33);
  EXPECT_EQ(head->ziel.get(), second) << "taken at the end of the shot";
  EXPECT_EQ(head->naechstes_ziel.get(), nullptr);
}

// ------------------------------------------------------------------ navigation

TEST(DroneNavigation, APathOverThePointsIsWalkedInOrderEachWithinFive) {
  CombatWorld w;
  GLnavInit({-100, -100, -100}, {100, 100, 100});
  const CXvec3 points[] = {{0, 0, 2}, {0, 0, 20}, {20, 0, 20}, {20, 0, 40}};
  // The third argument reserves two edges for each point. The points form a bent route, so a
  // straight walk to the goal would miss the corner.
  for (const CXvec3& p : points) GLnavAdd(p, 0, 2, 0);
  for (int i = 0; i < 4; ++i) {
    // The first edge of a point leads back and the second forward. The first point has no way back
    // and the last none forward, so those two edges are left as they were created.
    if (i > 0) GLnavEdge[GLnavPoint[i].firstEdge].target = i - 1;
    if (i < 3) GLnavEdge[GLnavPoint[i].firstEdge + 1].target = i + 1;
  }
  o_drohne* d = w.drone();
  // The goal lies one unit past the last point, which makes that point the nearest to it and
  // brings all four into the path.
  r_vector goal{20, 0, 41};
  ASSERT_EQ(SL_call(d, SLslot<int(r_vector&, int)>{kDrNavFindPath}, goal, 1), 1);
  ASSERT_EQ(d->nav_pfad.size(), 4);
  std::vector<int> reached;
  // The route is about 60 units long at one unit a round, so 400 rounds leave ample room for
  // turning; the limit ends the loop if a point is never reached.
  for (int guard = 0; guard < 400 && d->nav_pfad.size() > 0; ++guard) {
    const int next = d->nav_pfad[0].point;
    SL_curdeltatime = 0.1f;
    SL_call(d, SLslot<int()>{kDrNavWalk});
    // A point counts as reached when the walk drops it from the front of the path. The distance is
    // checked before the body is moved below, so it is the one the walk itself decided on.
    if (d->nav_pfad.size() == 0 || d->nav_pfad[0].point != next) {
      reached.push_back(next);
      EXPECT_LT(std::hypot(d->position.x - points[next].x, d->position.z - points[next].z), 5.0f) << next;
    }
    // The walk animation carries the body one unit along its heading.
    const float yaw = d->angles.y * kSlDegToRad;
    // With yaw 0 the heading is +z and with 90 it is +x, which is why the sine goes to x and the
    // cosine to z.
    d->position = d->position + CXvec3{std::sin(yaw), 0, std::cos(yaw)};
  }
  EXPECT_EQ(reached, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(SL_call(d, SLslot<int()>{kDrNavWalk}), 0) << "an empty path walks nothing";
  // The navigation net is global and outlives the world, so it has to be released here or the next
  // test would start with these points.
  GLnavExit();
}

TEST(DroneNavigation, InSightWithTheSameNearestPointItWalksStraight) {
  CombatWorld w;
  GLnavInit({-100, -100, -100}, {100, 100, 100});
  // With a single point in the net, the drone and the goal necessarily share their nearest one.
  // Nothing stands between them, so no walk over points is needed.
  GLnavAdd({0, 0, 4}, 0, 0, 0);
  o_drohne* d = w.drone();
  d->ziel_pos = {0, 0, 8};
  SL_call(d, SLslot<void()>{kDrCheckIstLaufenAufgrundNavigationspunkteNotwendig});
  EXPECT_EQ(d->nav_laufen, 0);
  GLnavExit();
}

TEST(DroneTilt, PitchAndRollTurnAtFortyDegreesASecondTowardTheClampedTargets) {
  CombatWorld w;
  o_drohne* d = w.drone();
  d->angles = {30, 0, -30};
  // 40 degrees a second over 0.1 s is a turn of 4, from 30 to 26 and from -30 to -26.
  SL_curdeltatime = 0.1f;
  SL_call(d, slot_drohne_checkAndSetCurrentXZAngles);
  // Flat ground (no level): both targets are 0, reached at 4 degrees a tenth of a second.
  EXPECT_NEAR(std::remainder(d->angles.x - 26, 360.0f), 0, 1e-3f);
  // The remainder folds the difference around 360, so the test accepts an angle stored as 334 as
  // well as one stored as -26.
  EXPECT_NEAR(std::remainder(d->angles.z + 26, 360.0f), 0, 1e-3f);
}

// ------------------------------------------------------------------ pickups by touch

// Touching an item hands it to the drone's use: the item says whether it was taken.
int touchedBy(TXslObject* item, o_drohne* d) {
  // Calls the item's touch slot directly, so no collision is needed and the item's place doesn't
  // matter. The cast requires an object derived from o_item.
  auto* i = static_cast<o_item*>(item);
  SL_call(i, slot_item_touchedDrohne, static_cast<TXslObject*>(d));
  return i->genommen;
}

// Only the pickup tests need these two groups, so they are registered here and not in the fixture.
void registerPickupClasses() {
  if (!GLslcppClassFind(GLcrc32("weapon_blaster"))) SLregisterWeaponItems();
  if (!GLslcppClassFind(GLcrc32("p_rakete"))) SLregisterProjectileItems();
}

// The drone weapons mount by their numbers: 1 the head's mortar, 2 and 5 the head's laser and, with that already
// there, the body's second laser, 3 the photon gun.
TEST(DronePickups, DroneWeaponNumbersMountAsTheyArePickedUpTable) {
  // The body starts with its own laser, 0x1. A first laser goes to the head; a second adds 0x4 to
  // the body and makes 0x5. The two masks name the parts that are not mounted: the body's is 7
  // without its mounted bits, so 0x5 leaves 2, and the head's starts at 24, loses 8 for the laser
  // and 16 for the mortar.
  const struct {
    std::vector<int> numbers;
    int body, head, bodyMask, headMask;
  } cases[] = {
      {{1}, 0x1, kHeadMortar, 6, 8},
      {{2}, 0x1, kHeadLaser, 6, 16},
      {{5}, 0x1, kHeadLaser, 6, 16},
      {{2, 2}, 0x5, kHeadLaser, 2, 16},
      {{5, 2}, 0x5, kHeadLaser, 2, 16},
      {{3}, 0x3, 0, 4, 24},
      {{1, 2, 2, 3}, 0x7, kHeadMortar | kHeadLaser, 0, 0},
      {{4}, 0x1, 0, 6, 24},  // there is no drone weapon 4: taken, nothing mounted
  };
  for (const auto& c : cases) {
    CombatWorld w;
    registerPickupClasses();
    o_drohne* d = w.drone();
    o_drohnenkopf_defs* head = GLdroneHeadOf(d);
    ASSERT_NE(head, nullptr);
    std::string picked;
    for (const int n : c.numbers) {
      // Collects the numbers picked so far, so that a failure names the sequence that led to it.
      picked += std::to_string(n) + " ";
      r_vector at{0, 0, 1}, turn{0, 0, 0};
      TXslObject* item = SL_newByName<r_vector&, r_vector&, int>("waffen_drohne", at, turn, n);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(touchedBy(item, d), 1) << "picked " << picked;
    }
    EXPECT_EQ(d->waffenbestueckung, c.body) << "picked " << picked;
    EXPECT_EQ(head->kopfbestueckung, c.head) << "picked " << picked;
    EXPECT_EQ(d->w40, c.bodyMask) << "the body's model parts, picked " << picked;
    EXPECT_EQ(head->w40, c.headMask) << "the head's model parts, picked " << picked;
  }
}

// The mortar brings 20 rockets and 20 guided rockets; a laser 200 cells, clamped to the maximum.
TEST(DronePickups, ADroneWeaponBringsItsStocksAndCells) {
  CombatWorld w;
  registerPickupClasses();
  o_drohne* d = w.drone();
  // 900 is close enough to the maximum that the laser's 200 cells would overshoot it, which makes
  // the clamp visible. The mortar comes first and must leave the 900 as it is.
  d->ez = 900;
  r_vector at{0, 0, 1}, turn{0, 0, 0};
  touchedBy(SL_newByName<r_vector&, r_vector&, int>("waffen_drohne", at, turn, 1), d);
  EXPECT_EQ(d->raketen, 20);
  EXPECT_EQ(d->lenkraketen, 20);
  EXPECT_EQ(d->ez, 900);
  touchedBy(SL_newByName<r_vector&, r_vector&, int>("waffen_drohne", at, turn, 2), d);
  EXPECT_EQ(d->ez, d->ez_max);
}

// Balls and ammunition are taken also when the drone is full; a hand weapon never; every launcher round is taken
// but only rockets and guided rockets reach its stocks.
TEST(DronePickups, WhatTheDroneTakesByTouchTable) {
  // A new drone has 200 health, 200 shield, 500 cells and no rockets, and a row that changes
  // nothing repeats these values. The grenade is taken and yet leaves every stock alone, while the
  // hand weapon isn't taken at all.
  const struct {
    const char* item;
    int taken;
    int health, shield, cells, rockets, guided;
  } cases[] = {
      {"a_plasma_ball_50", 1, 200, 200, 500, 0, 0},
      {"p_plasma_ball_200", 1, 200, 200, 500, 0, 0},
      {"ammo_energie_zellen_100", 1, 200, 200, 600, 0, 0},
      {"weapon_blaster", 0, 200, 200, 500, 0, 0},
      {"p_rakete", 1, 200, 200, 500, 1, 0},
      {"p_lenkrakete", 1, 200, 200, 500, 0, 1},
      {"p_granate", 1, 200, 200, 500, 0, 0},
  };
  for (const auto& c : cases) {
    CombatWorld w;
    registerPickupClasses();
    o_drohne* d = w.drone();
    TXslObject* item = w.item(c.item, 0, 0, 1);
    ASSERT_NE(item, nullptr) << c.item;
    EXPECT_EQ(touchedBy(item, d), c.taken) << c.item;
    EXPECT_EQ(d->a_plasma, c.health) << c.item;
    EXPECT_EQ(d->p_plasma, c.shield) << c.item;
    EXPECT_EQ(d->ez, c.cells) << c.item;
    EXPECT_EQ(d->raketen, c.rockets) << c.item;
    EXPECT_EQ(d->lenkraketen, c.guided) << c.item;
  }
  // In the table the drone's health is full, so a ball can't show its effect there. This drone
  // starts at 150 and the ball brings it to 150 + 20 = 170.
  CombatWorld w;
  o_drohne* d = w.drone();
  d->a_plasma = 150;
  touchedBy(w.item("a_plasma_ball_20", 0, 0, 1), d);
  EXPECT_EQ(d->a_plasma, 170) << "a ball fills the pool it gives";
}

}  // namespace drone_combat_test
