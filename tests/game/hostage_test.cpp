// Hostages on the running host: who they take as rescuer and when they walk after him, what hurts them and how they
// fall or crumble, the drop shield, turning on an attacker while following, waking in `z_wait`, calling an enemy
// onto themselves, and beaming out through the effect into the hostage counter, also as the drone's rescue.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_enemies.h"
#include "game/scripts/player/sl_geisel_zaehl.h"
#include "game/scripts/player/sl_hostage.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/world/sl_basetrigger.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "level/xobjlist.h"
#include "quelm_paths.h"
#include "support/HostHarness.h"
#include "tools/lib/model/spr3_testgen.h"
#include "tools/lib/model/spr3_text.h"

// A target that keeps the modes it was triggered with.
struct o_hostagetest_probe : o_basetrigger {};

namespace hostage_test {

// Runs hostages, the drone and the hostage counter in a small world built in code: a test places
// objects, sets states or fields directly, steps the chosen objects frame by frame and checks
// states, health and targets. HostageWorld registers the classes, loads the figures and holds the
// clock, so it has to exist before an object is created. Probe triggers end up in one static list
// shared by the tests of the process, which a new HostageWorld empties; its size tells how often a
// counter fired.
std::vector<int>& probeModes() {
  static std::vector<int> modes;
  return modes;
}
void fD_hostagetest_probe_trigger(o_hostagetest_probe*, TXslObject*, int mode) { probeModes().push_back(mode); }
o_hostagetest_probe* fC_hostagetest_probe__666init(o_hostagetest_probe* self, int) {
  fE_basetrigger__666init(self, 0, r_vector{0, 0, 0}, 0);
  return self;
}

// A person-sized figure with one check sphere, worn by the hostages, the drone and the enemies of these tests.
constexpr const char* kHostageBody = R"(
figure 0x0005F0E0 hostagetest_body
  rate 10
  uses pawn
  root motion - t=0,0,0
  part body - mesh=pawn t=0,0,0
  check bodycheck body key=2 radius=1 t=0,-0.9,0
  sequence stehen length=1
    key body ty 0 0
    key body ty 1 0
)";
constexpr uint32_t kHostageModel = 0xA000F015u;
constexpr uint32_t kWorn[] = {kHostageModel, uint32_t(kDroneModel), 0xA000F019u, 0xA000FCA2u,
                              0xA000FCB4u,   0xA000FCA0u,           0xA000FCC7u, 0xA000FCA5u};

// Yields the text put in front of kHostageBody, whose body part uses the mesh pawn. A file that
// cannot be opened gives an empty string here, not an error.
std::string pawnFigureText() {
  std::ifstream in(std::string(QUELM_SOURCE_DIR) + "/content/models/pawn.txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Built in dependency order: classes, then models, then the object grid, then world, level and
// player. The level is created under the world object and the player under the level, so a later
// step needs the pointer made by the one before.
struct HostageWorld {
  HostageWorld() {
    h.pass();
    SLregisterDrone();
    SLregisterEnemies();
    SLregisterHostage();
    if (!GLslcppClassFind(GLcrc32("func_geisel_zaehl"))) SLregisterGeiselZaehl();
    if (!GLslcppClassFind(GLcrc32("hostagetest_probe")))
      SLclass<o_hostagetest_probe, o_basetrigger>("hostagetest_probe", 1)
          .init<&fC_hostagetest_probe__666init>()
          .method<&fD_hostagetest_probe_trigger>(slot_basetrigger_trigger)
          .add();
    probeModes().clear();
    // Entries without a figure go in as obj3 under their own id. Of the figures just the test body
    // is taken, and its data is stored under each id of kWorn; figures that come with the pawn
    // text are passed over.
    for (const tools::ModelEntry& m : tools::spr3ParseDescription(pawnFigureText() + kHostageBody)) {
      if (!m.figure) models.obj3(m.id, m.data);
      if (m.figure && m.id == 0x0005F0E0u)
        for (const uint32_t id : kWorn) models.spr3(id, m.data);
    }
    const int cells[3] = {20, 10, 20};
    GLobjlist.init({-100, -100, -100}, {100, 100, 100}, cells);
    world = static_cast<o_world*>(fA_getworldobject());
    level = SL_new<o_levelTest>(static_cast<TXslObject*>(world));
    world->levelObject = level;
    level->levelTime = 100;
    player = SL_new<o_player_beine>(0, r_vector{0, 0, -30}, r_vector{0, 0, 0}, 0, static_cast<TXslObject*>(level));
    level->slots[0] = player;  // the one player of a started level
    level->playerCount = 1;
  }
  ~HostageWorld() { GLobjlist.exit(); }

  o_hostage* hostage(float x = 0, float z = 0) {
    r_vector at{x, 0, z}, colour{0, 0, 0};
    return static_cast<o_hostage*>(SL_newByName<r_vector&, int, r_vector&>("e_geisel", at, int(kHostageModel), colour));
  }
  // Links drone and player in both directions, so that the drone counts as the player's own, and
  // parks it in ai_wait until a test chooses another state.
  o_drohne* drone(float x, float z) {
    r_vector at{x, 0, z}, turn{0, 0, 0};
    auto* d = SL_new<o_drohne, int, r_vector&, r_vector&, int>(kDroneModel, at, turn, 0);
    d->spieler = player;
    player->drohne = d;
    SL_stateset(d, GLcrc32("ai_wait"));
    return d;
  }
  void playerAt(float x, float z) { player->position = {x, 0, z}; }
  // Steps the objects `frames` times, 33 ms apart, on the level clock.
  void step(std::vector<TXslObject*> objects, int frames) {
    // Handles are taken before the first frame, since a step may destroy an object from the list:
    // its handle then no longer resolves and it is skipped, where a raw pointer would dangle. Null
    // entries are left out. Objects are stepped in list order.
    std::vector<uint32_t> handles;
    for (TXslObject* o : objects)
      if (o) handles.push_back(SL_handle(o));
    for (int f = 0; f < frames; ++f) {
      now += 33;
      level->levelTime += 0.033f;
      for (const uint32_t handle : handles)
        if (TXslObject* o = SL_resolve(handle)) GLslcppStepObject(o, now);
      level->pendingSoundCount = 0;
    }
  }
  static bool in(const TXslObject* o, const char* state) { return o->stateCrc == GLcrc32(state); }
  static void hurt(o_hostage* g, TXslObject* by, float amount) { SL_call(g, slot_base_inflictDamage, by, amount, 0); }

  testsupport::HostHarness h;
  tools::Spr3TestEntries models;
  o_world* world = nullptr;
  o_levelTest* level = nullptr;
  o_player_beine* player = nullptr;
  unsigned now = 100000;
};

// The limits differ by who is seen. With the player at 5 in view too, the drone is taken at 20.9;
// with the player hidden, it is refused at 20.5 and taken at 19.9. When both are in reach the
// drone wins.
TEST(HostageRescuer, ThePlayerWithin20AndTheDroneWithin21WhenBothAreSeen) {
  const struct {
    const char* what;
    float player;  // distance along +z; < 0: far away
    float drone;   // distance along -z; < 0: no drone
    const char* expected;
  } cases[] = {
      {"the player at 20.5", 20.5f, -1, "none"},           {"the player at 19.9", 19.9f, -1, "player"},
      {"both seen, the drone at 20.9", 5, 20.9f, "drone"}, {"both seen, the drone at 21.5", 19, 21.5f, "player"},
      {"both seen, neither near", 20.5f, 21.5f, "none"},   {"only the drone, at 20.5", 8, 20.5f, "none"},
      {"only the drone, at 19.9", 8, 19.9f, "drone"},      {"only the player, at 10, the drone at 5", 10, -5, "player"},
  };
  for (const auto& c : cases) {
    HostageWorld w;
    w.playerAt(0, c.player);
    // Exactly -1 leaves the drone out. Any other value counts by its size, so the -5 of the last
    // case puts it at z = -5, just as 5 would.
    o_drohne* d = c.drone != -1 ? w.drone(0, -std::fabs(c.drone)) : nullptr;
    o_hostage* g = w.hostage();
    // "Only": a second hostage stands in the other one's line of sight.
    if (std::string(c.what).starts_with("only the drone")) w.hostage(0, 4);
    if (std::string(c.what).starts_with("only the player")) w.hostage(0, -2.5f);
    SL_call(g, slot_hostage_checkNextRescurer);
    const TXslObject* r = g->retter.get();
    const std::string got = !r ? "none" : r == d ? "drone" : r == w.player ? "player" : "other";
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

// Both ends of the range belong to it: 6 and 25 walk, 5.99 and 25.1 do not.
TEST(HostageRescuer, ItWalksFrom6UpTo25AndStandsOtherwise) {
  const struct {
    float distance;
    int walks;
  } cases[] = {{5, 0}, {5.99f, 0}, {6, 1}, {15, 1}, {25, 1}, {25.1f, 0}};
  HostageWorld w;
  o_hostage* g = w.hostage();
  g->retter = w.player;
  for (const auto& c : cases) {
    w.playerAt(0, c.distance);
    EXPECT_EQ(SL_call(g, slot_hostage_checkWalk), c.walks) << c.distance;
  }
  w.playerAt(0, 10);
  SL_call(g, slot_hostage_checkNextRescurer);
  EXPECT_TRUE(HostageWorld::in(g, "z_walk"));
  w.step({g}, 2);
  EXPECT_TRUE(HostageWorld::in(g, "z_walk"));
  w.playerAt(0, 30);
  w.step({g}, 1);
  EXPECT_TRUE(HostageWorld::in(g, "standing")) << "beyond 25 it stops";

  o_hostage* kept = w.hostage(3, 0);
  // The flag holds back the walk but not the choice of a rescuer: at 10 units, where g above
  // walked, the player is still stored in retter.
  kept->spawnFlags = 0x10;
  w.playerAt(3, 10);
  SL_call(kept, slot_hostage_checkNextRescurer);
  EXPECT_EQ(kept->retter.get(), w.player);
  EXPECT_FALSE(HostageWorld::in(kept, "z_walk")) << "entity flag 0x10 keeps it in place";
}

// Traces health against the crumbling limit of -70. From 20, a hit of 25 leaves -5 and a body; 70
// more makes -75, which crumbles it. The second hostage reaches the same -75 with a single hit of
// 95 and skips the dying sequence.
TEST(HostageDamage, TwentyFiveKillsThroughTheDyingSequenceAnd95Crumbles) {
  HostageWorld w;
  w.playerAt(0, 40);
  o_hostage* g = w.hostage();
  EXPECT_EQ(g->health, kHostageStartHealth);
  auto* dead = static_cast<o_func_geisel_zaehl*>(SL_newByName("func_geisel_zaehl", static_cast<TXslObject*>(nullptr)));
  dead->anzahl = 5;
  dead->tot = 1;
  dead->targets2.push().target = SL_new<o_hostagetest_probe>(0);
  g->dyingTargets.push() = {{}, kHostageDied};
  g->dyingTargets[0].target = dead;
  HostageWorld::hurt(g, w.player, 25);
  EXPECT_FLOAT_EQ(g->health, -5);
  EXPECT_TRUE(HostageWorld::in(g, "dying"));
  w.step({g, dead}, 40);
  EXPECT_TRUE(HostageWorld::in(g, "dead")) << "lies dead after its sequence";
  EXPECT_EQ(fB_isDEAD(g), 1);
  EXPECT_EQ(probeModes().size(), 1u) << "its death reached the counter, whose one tolerated death ran out";
  // Taken while the body exists: after the next step g is gone and must not be touched, so the
  // check goes through the handle.
  const uint32_t body = SL_handle(g);
  HostageWorld::hurt(g, w.player, 70);
  EXPECT_TRUE(HostageWorld::in(g, "Death")) << "the body shot below -70 crumbles";
  w.step({g}, 1);
  EXPECT_EQ(SL_resolve(body), nullptr);
  EXPECT_EQ(probeModes().size(), 1u) << "its death counted once";

  o_hostage* crumbling = w.hostage(4, 0);
  const uint32_t handle = SL_handle(crumbling);
  HostageWorld::hurt(crumbling, w.player, 95);
  EXPECT_TRUE(HostageWorld::in(crumbling, "Death"));
  w.step({crumbling}, 1);
  EXPECT_EQ(SL_resolve(handle), nullptr) << "crumbled to dust at once";
}

TEST(HostageDamage, TheDropShieldHoldsAQuarterSecondAndTheDronesShotsNeverHurt) {
  HostageWorld w;
  w.playerAt(0, 40);
  o_hostage* g = w.hostage();
  SL_stateset(g, GLcrc32("z_wait"));
  // Used up before the shield goes up. Otherwise the eight frames that follow would count as 7 *
  // 0.033 = 0.231 s, and the last hit would still meet the shield.
  w.step({g}, 1);  // an object's first step takes no time
  SL_call(g, slot_hostage_schutzschild);
  HostageWorld::hurt(g, w.player, 5);
  EXPECT_FLOAT_EQ(g->health, 20) << "shielded";
  w.step({g}, 7);  // 0.231 s
  HostageWorld::hurt(g, w.player, 5);
  EXPECT_FLOAT_EQ(g->health, 20) << "still shielded";
  w.step({g}, 1);  // 0.264 s
  HostageWorld::hurt(g, w.player, 5);
  EXPECT_FLOAT_EQ(g->health, 15) << "vulnerable again";

  o_drohne* d = w.drone(0, 35);
  HostageWorld::hurt(g, d, 50);
  EXPECT_FLOAT_EQ(g->health, 15) << "a drone's damage is ignored";
  HostageWorld::hurt(g, w.player, 0);
  // A negative amount must not heal: 15 - (-3) would be 18.
  HostageWorld::hurt(g, w.player, -3);
  EXPECT_FLOAT_EQ(g->health, 15) << "nothing for amounts of 0 or less";
}

TEST(HostageDamage, APlayersHitDrawsOneOfThreeComplaintsButNotOverOneStillPlaying) {
  HostageWorld w;
  w.playerAt(0, 40);
  o_hostage* g = w.hostage();
  SL_stateset(g, GLcrc32("z_wait"));
  HostageWorld::hurt(g, nullptr, 1);
  EXPECT_EQ(g->letztes_sample, 0) << "no complaint without a player";
  HostageWorld::hurt(g, w.player, 1);
  const int first = g->letztes_sample;
  EXPECT_TRUE(first == 0x2000140F || first == 0x2000140B || first == 0x2000140C) << std::hex << first;
  // A new draw could repeat the first sample by chance; six more hits make it unlikely that one
  // would go unnoticed.
  for (int i = 0; i < 6; ++i) {
    HostageWorld::hurt(g, w.player, 0.5f);
    EXPECT_EQ(g->letztes_sample, first) << "the first complaint still plays";
  }
}

// With folgt at 1 the hit does more than cost health: it makes the attacker the target, drops mood
// to -1000 and changes standing to walking. The damage still counts, 20 - 5 = 15.
TEST(HostageDamage, AFollowingHostageHurtTurnsOnItsAttacker) {
  HostageWorld w;
  w.playerAt(0, 40);
  o_hostage* g = w.hostage();
  o_hostage* attacker = w.hostage(0, 3);
  g->folgt = 1;
  SL_stateset(g, GLcrc32("standing"));
  HostageWorld::hurt(g, attacker, 5);
  EXPECT_EQ(g->target.get(), attacker);
  EXPECT_FLOAT_EQ(g->mood, -1000);
  EXPECT_TRUE(HostageWorld::in(g, "walking"));
  EXPECT_FLOAT_EQ(g->health, 15);
}

TEST(HostageThink, WithoutATargetItTakesThePlayersDroneOrThePlayer) {
  HostageWorld w;
  w.playerAt(0, 40);
  o_hostage* g = w.hostage();
  SL_stateset(g, GLcrc32("standing"));
  SL_call(g, slot_baseenemy_think);
  EXPECT_EQ(g->target.get(), w.player);
  o_drohne* d = w.drone(0, 30);
  // A fresh hostage, because g already has the player as its target and the choice is made for one
  // without.
  o_hostage* second = w.hostage(2, 0);
  SL_stateset(second, GLcrc32("standing"));
  SL_call(second, slot_baseenemy_think);
  EXPECT_EQ(second->target.get(), d) << "the player's drone when he has one";
}

// The hostage searches, but the result lands on the enemy: its target becomes the hostage. The
// return value is 1 for a find and 0 for none.
TEST(HostageThink, AnEnemyWithinTenIsSetOnIt) {
  HostageWorld w;
  w.playerAt(0, 40);
  o_hostage* g = w.hostage();
  o_hostage* other = w.hostage(0, 2);
  r_vector near{0, 0, 8}, far{0, 0, -12};
  auto* enemy = static_cast<o_baseenemy*>(SL_newByName<r_vector&, int>("baseenemy", near, int(kHostageModel)));
  auto* distant = static_cast<o_baseenemy*>(SL_newByName<r_vector&, int>("baseenemy", far, int(kHostageModel)));
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(SL_call(g, slot_hostage_find_enemy_im_umkreis_), 1);
  EXPECT_EQ(enemy->target.get(), g);
  EXPECT_EQ(distant->target.get(), nullptr) << "12 away";
  EXPECT_EQ(other->target.get(), nullptr) << "a hostage is no enemy";
  enemy->position = {0, 0, 30};
  enemy->target = nullptr;
  EXPECT_EQ(SL_call(g, slot_hostage_find_enemy_im_umkreis_), 0);
}

TEST(HostageWaking, ANearPlayerWakesItAfterThreeSecondsAndACrouchingOneStandsUpFirst) {
  HostageWorld w;
  w.playerAt(0, 10);  // within the activation distance
  o_hostage* g = w.hostage();
  g->nextThinkTime = 0;
  // Only the script steps run here: each frame ends the sequence as the animation pass would.
  const auto frame = [&](o_hostage* o) {
    o->flags |= kBaseSequenceEnded;
    w.step({o}, 1);
  };
  for (int i = 0; i < 100 && !HostageWorld::in(g, "z_wait"); ++i) frame(g);
  ASSERT_TRUE(HostageWorld::in(g, "z_wait")) << "after its pose";
  for (int i = 0; i < 85; ++i) frame(g);  // 2.8 s
  EXPECT_TRUE(HostageWorld::in(g, "z_wait"));
  EXPECT_EQ(g->folgt, 0);
  // Counting goes on from the 85 frames above. 90 frames are 2.97 s and 91 are 3.003 s, so waking
  // must take at least 91; the bound of 200 ends the loop if it does not wake.
  int frames = 85;
  while (!g->folgt && frames < 200) frame(g), ++frames;
  EXPECT_EQ(g->folgt, 1);
  EXPECT_GT(frames * 0.033f, 3.0f);
  EXPECT_FALSE(HostageWorld::in(g, "z_wait"));

  o_hostage* crouching = w.hostage(3, 0);
  crouching->pose = 4;
  crouching->nextThinkTime = 0;
  for (int i = 0; i < 3; ++i) frame(crouching);
  ASSERT_EQ(crouching->sitzt, 1);
  // The first trigger clears sitzt and leaves folgt at 0. Following comes with the second, sent
  // after the sequence is marked as ended.
  SL_call(crouching, slot_hostage_trig);
  EXPECT_EQ(crouching->sitzt, 0) << "stands up first";
  EXPECT_EQ(crouching->folgt, 0);
  crouching->flags |= kBaseSequenceEnded;
  SL_call(crouching, slot_hostage_trig);
  EXPECT_EQ(crouching->folgt, 1);
}

// The chain runs from the hostage to the counter to the probe: beaming out sends kHostageRescued
// through ziele, the counter reaches its one rescue, and its own targets trigger the probe.
TEST(HostageBeaming, TheEffectComesTheTargetsFireAtNearlyOneSecondAndTheHostageGoes) {
  HostageWorld w;
  w.playerAt(0, 40);
  o_hostage* g = w.hostage(2, 3);
  auto* counter =
      static_cast<o_func_geisel_zaehl*>(SL_newByName("func_geisel_zaehl", static_cast<TXslObject*>(nullptr)));
  counter->anzahl = 1;
  counter->tot = 1;
  counter->targets.push().target = SL_new<o_hostagetest_probe>(0);
  g->ziele.push() = {{}, kHostageRescued};
  g->ziele[0].target = counter;
  const uint32_t handle = SL_handle(g);
  SL_call(g, slot_hostage_aktiviereBeamen);
  w.step({g}, 1);
  auto* beam = static_cast<o_hostage_beam*>(g->beam.get());
  ASSERT_NE(beam, nullptr);
  EXPECT_EQ(beam->model, kHostageBeamModel);
  EXPECT_FLOAT_EQ(beam->position.x, 2);
  EXPECT_FLOAT_EQ(beam->position.z, 3);
  EXPECT_EQ(fB_isDEAD(g), 1) << "the drone's search passes it by";
  // The beam stands first in the list, so its zeit is already advanced when the hostage is stepped
  // in the same frame. The age read at the change to Death may thus lie past kHostageBeamFires by
  // no more than one 0.033 s frame.
  for (int frames = 0; !HostageWorld::in(g, "Death") && frames < 100; ++frames) w.step({beam, g, counter}, 1);
  const float firedAt = beam->zeit;
  w.step({beam, g, counter}, 1);
  EXPECT_EQ(SL_resolve(handle), nullptr) << "gone";
  EXPECT_GE(firedAt, kHostageBeamFires);
  EXPECT_LT(firedAt, kHostageBeamFires + 0.034f) << "in the first frame the beam is that old";
  EXPECT_EQ(probeModes().size(), 1u) << "the counter at one rescue fired";
  w.step({beam, counter}, 10);
  EXPECT_EQ(probeModes().size(), 1u) << "once";
  SL_call(counter, slot_baseentity_doTrigger, static_cast<TXslObject*>(nullptr), kHostageRescued);
  w.step({counter}, 2);
  EXPECT_EQ(probeModes().size(), 1u) << "a later rescue fires nothing";
  const uint32_t beamHandle = SL_handle(beam);
  // 60 frames add 1.98 s. With nearly one second before firing and 11 frames (0.363 s) since, the
  // beam is well beyond its end.
  w.step({beam}, 60);
  EXPECT_EQ(SL_resolve(beamHandle), nullptr) << "the beam ends after 2.667 s";
}

// Nothing in this test calls aktiviereBeamen: the drone's own step in ai_hostages, with the
// hostage as ziel, has to send it into beamen.
TEST(HostageBeaming, TheDronesRescueBeamsOutTheRealHostage) {
  HostageWorld w;
  w.playerAt(0, 40);
  o_drohne* d = w.drone(0, 0);
  o_hostage* g = w.hostage(0, 5);
  g->folgt = 1;
  SL_stateset(g, GLcrc32("standing"));
  auto* counter =
      static_cast<o_func_geisel_zaehl*>(SL_newByName("func_geisel_zaehl", static_cast<TXslObject*>(nullptr)));
  counter->anzahl = 1;
  counter->targets.push().target = SL_new<o_hostagetest_probe>(0);
  g->ziele.push() = {{}, kHostageRescued};
  g->ziele[0].target = counter;
  d->ziel = g;
  SL_stateset(d, GLcrc32("ai_hostages"));
  const uint32_t handle = SL_handle(g);
  w.step({d}, 1);
  EXPECT_TRUE(HostageWorld::in(g, "beamen"));
  // The handle is checked before g is used, because g is gone once it has beamed out. A beam that
  // is null is left out by step.
  for (int i = 0; i < 60 && SL_resolve(handle); ++i) w.step({d, g, g->beam.get(), counter}, 1);
  EXPECT_EQ(SL_resolve(handle), nullptr);
  EXPECT_EQ(probeModes().size(), 1u);
  // The drone left for a hostage that is gone does not stumble over it.
  d->ziel = nullptr;
  SL_stateset(d, GLcrc32("ai_hostages"));
  w.step({d}, 1);
  EXPECT_TRUE(HostageWorld::in(d, "ai_look"));
}

}  // namespace hostage_test
