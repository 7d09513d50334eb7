// The ambient creatures on the running host: waking by the players' distance after the delay, the cockroach
// squashed by a moving player or a drone only, the fish and gull hurt whatever the gore setting, the attacker kept
// by its slope (also straight above and below), the animation table's refused index, the death blood's growth, the
// reprogramming pause and the kill count; the hare's sequence machine under played-back draws, its headless run
// and bursts, and the jellyfish's water probe, drift and death.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/physics/physics.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/enemies/sl_enemies.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "level/xobjlist.h"
#include "support/HostHarness.h"

namespace critters_test {

// Runs single creatures on a headless host and checks their states, hit points, animation ranges
// and particles after slot calls and timed steps. A test makes a fresh world, creates a creature
// by class name, forces a state or distance where it needs one, then calls a slot or steps the
// creature frame by frame. Stepping advances only the given object, so particles and other
// creatures stay as they were made. The hare tests also replace the random draws with a list,
// which has to match the order in which its states draw. The world shares global lists and options
// with the host, so its order of setup and teardown matters.
struct CritterWorld {
  CritterWorld() {
    h.pass();
    SLregisterDrone();
    SLregisterEnemies();
    const int cells[3] = {20, 10, 20};
    // The grid spans 200 units an axis: 20 cells of 10 units along x and z, and 10 cells of 20
    // units along y. The places used by the tests lie well inside it.
    GLobjlist.init({-100, -100, -100}, {100, 100, 100}, cells);
    world = static_cast<o_world*>(fA_getworldobject());
    level = SL_new<o_levelTest>(static_cast<TXslObject*>(world));
    world->levelObject = level;
    level->levelTime = 100;
    // At 40 units the first player is beyond the waking distance of 25 from a creature at the
    // origin. A test that wants its creature awake moves the player or sets the state itself.
    player = addPlayer(0, 0, 40);
  }
  // The object list is global and has to be released before the next world calls init again. The
  // destructor body runs before the members are destroyed, so the host is still up at this point.
  ~CritterWorld() { GLobjlist.exit(); }
  o_player_beine* addPlayer(int slot, float x, float z) {
    auto* p = SL_new<o_player_beine>(0, r_vector{x, 0, z}, r_vector{0, 0, 0}, 0, static_cast<TXslObject*>(level));
    p->position = {x, 0, z};
    level->slots[slot] = p;
    // The count follows from the slot just filled, so slots must be filled in rising order without
    // gaps. Filling slot 0 after slot 1 would set the count back to 1.
    level->playerCount = slot + 1;
    return p;
  }
  o_enemy* critter(const char* cls, float x = 0, float z = 0) {
    r_vector at{x, 0, z}, turn{0, 0, 0};
    // The template arguments are spelled out because deduction would take the vectors by value
    // instead of by reference. The cast is unchecked, so the class name must belong to an o_enemy.
    return static_cast<o_enemy*>(SL_newByName<int, r_vector&, r_vector&>(cls, 0, at, turn));
  }
  void step(TXslObject* o, int frames) {
    // The object may delete itself in any frame. The handle is resolved again before each step, so
    // the remaining frames pass without touching a dead pointer, though both clocks still run on.
    const uint32_t handle = SL_handle(o);
    for (int f = 0; f < frames; ++f) {
      // One frame is 33 ms on both clocks: the millisecond count handed to the object and the
      // level time in seconds. Advancing only one of them would let delays measured on the other
      // stand still. Thirty frames make 0.99 s.
      now += 33;
      level->levelTime += 0.033f;
      if (TXslObject* live = SL_resolve(handle)) GLslcppStepObject(live, now);
    }
  }
  static bool in(const TXslObject* o, const char* state) { return o->stateCrc == GLcrc32(state); }
  void gore(bool reduced) {
    // Without an options object the call does nothing and the setting stays as it was.
    if (o_options* o = GLoptionsObject()) o->non_index_version = reduced ? 1 : 0;
  }

  testsupport::HostHarness h;
  o_world* world = nullptr;
  o_levelTest* level = nullptr;
  o_player_beine* player = nullptr;
  // In milliseconds; it matches the level time of 100 s set in the constructor, so the two clocks
  // start together.
  unsigned now = 100000;
};

TEST(CritterWaking, AsleepWhileAnyPlayerIsBeyond25AwakeWithinAfterItsDelay) {
  const struct {
    const char* what;
    float first, second;  // distances; second < 0: one player
    bool wakes;
  } cases[] = {
      {"one player at 26", 26, -1, false},
      {"one player at 24", 24, -1, true},
      {"two players, one at 30", 10, 30, false},
      {"two players within 25", 10, 20, true},
  };
  for (const auto& c : cases) {
    CritterWorld w;
    w.player->position = {0, 0, c.first};
    // The second player stands on the opposite side of the creature, at negative z. The distance
    // alone counts, and the case with players at 10 and 30 shows that one near player isn't
    // enough.
    if (c.second >= 0) w.addPlayer(1, 0, -c.second);
    o_enemy* e = w.critter("kxx_schabe");
    e->weckVerzoegerung = 1;
    w.step(e, 25);  // 0.8 s: still within the delay
    EXPECT_TRUE(CritterWorld::in(e, "start")) << c.what;
    // Together 35 frames, or 1.155 s, which is past the delay of 1 s. The first 25 came to 0.825
    // s.
    w.step(e, 10);
    EXPECT_EQ(!CritterWorld::in(e, "start"), c.wakes) << c.what;
    EXPECT_EQ((e->flags & kEnemyAsleep) == 0, c.wakes) << c.what;
  }
}

TEST(CritterCockroach, SquashedByAMovingPlayerOrADroneNotByAStandingPlayer) {
  CritterWorld w;
  o_enemy* e = w.critter("kxx_schabe");
  EXPECT_EQ(e->treffer, 1);
  // The state is set by hand because the player at 40 units would leave the creature asleep in its
  // start state.
  SL_stateset(e, GLcrc32("z_wait"));
  w.player->letzte_bewegung = {0, 0, 0};
  SL_call(e, slot_base_touchedObject, static_cast<TXslObject*>(w.player));
  EXPECT_TRUE(CritterWorld::in(e, "z_wait")) << "a standing player";
  w.player->letzte_bewegung = {0.5f, 0, 0};
  // Taken before the step below, since the squashed creature is gone after one frame and its
  // pointer can't be used to ask.
  const uint32_t handle = SL_handle(e);
  SL_call(e, slot_base_touchedObject, static_cast<TXslObject*>(w.player));
  EXPECT_TRUE(CritterWorld::in(e, "z_zerdruecken"));
  w.step(e, 1);
  EXPECT_EQ(SL_resolve(handle), nullptr);

  o_enemy* second = w.critter("kxx_schabe", 3, 0);
  SL_stateset(second, GLcrc32("z_wait"));
  r_vector at{5, 0, 5}, turn{0, 0, 0};
  auto* d = SL_new<o_drohne, int, r_vector&, r_vector&, int>(kDroneModel, at, turn, 0);
  SL_call(second, slot_base_touchedObject, static_cast<TXslObject*>(d));
  EXPECT_TRUE(CritterWorld::in(second, "z_zerdruecken")) << "a drone";
}

TEST(CritterDamage, FishAndGullAreHurtWhateverTheGoreSetting) {
  for (const bool reduced : {false, true}) {
    CritterWorld w;
    w.gore(reduced);
    o_enemy* fish = w.critter("kxx_fisch");
    // One point of damage brings the fish to 0, so a single hit is enough for the death state.
    SL_call(fish, slot_base_inflictDamage, static_cast<TXslObject*>(w.player), 1.0f, 0);
    EXPECT_EQ(fish->treffer, 0) << reduced;
    EXPECT_TRUE(CritterWorld::in(fish, "do_death")) << reduced;
    o_enemy* gull = w.critter("kxx_moewe", 4, 0);
    EXPECT_EQ(gull->treffer, 15);
    SL_call(gull, slot_base_inflictDamage, static_cast<TXslObject*>(w.player), 10.0f, 0);
    EXPECT_EQ(gull->treffer, 5) << reduced;
    // Negative damage must not add hit points: 5 would otherwise become 8.
    SL_call(gull, slot_base_inflictDamage, static_cast<TXslObject*>(w.player), -3.0f, 0);
    EXPECT_EQ(gull->treffer, 5) << "no healing";
    // More than the 5 points left. The count has to stop at 0 and not go on to -0.5.
    SL_call(gull, slot_base_inflictDamage, static_cast<TXslObject*>(w.player), 5.5f, 0);
    EXPECT_EQ(gull->treffer, 0);
    EXPECT_TRUE(CritterWorld::in(gull, "do_death")) << reduced;
    const uint32_t handle = SL_handle(gull);
    w.step(gull, 1);
    EXPECT_EQ(SL_resolve(handle), nullptr);
  }
}

int countOf(const char* className) {
  int n = 0;
  // The walk ends at the first index that yields null, so the count covers the objects up to
  // there.
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, className)) ++n;
  return n;
}

// Crumbled through its slot a creature leaves one small and one large burst of blood drops at its place (none with
// reduced gore) and no wound or stump emitter; a gull shot dead leaves one small burst.
TEST(CritterDamage, ACrumbledCreatureBurstsSmallAndLargeAndAGullShotDeadSmall) {
  for (const bool reduced : {false, true}) {
    for (const char* kind : {"kxx_schabe", "kxx_fisch", "kxx_moewe"}) {
      SCOPED_TRACE(std::string(kind) + (reduced ? " reduced gore" : ""));
      CritterWorld w;
      w.gore(reduced);
      o_enemy* e = w.critter(kind, 3, 2);
      SL_call(e, slot_enemy_zerbroeseleGegner);
      EXPECT_EQ(countOf("particle_blut_klein"), reduced ? 0 : 1);
      EXPECT_EQ(countOf("particle_blut_gross"), reduced ? 0 : 1);
      EXPECT_EQ(countOf("part_blut_wunde") + countOf("part_kopf_ab"), 0) << "no emitter";
      for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
        if (GLslcppObjectIsA(o, "particle_blut")) {
          // The product of a vector with itself is its squared length, so the root below is the
          // distance from the creature's place at (3, 0, 2). The drops are measured before any
          // step could move them.
          const CXvec3 d = static_cast<const o_particle*>(o)->position - CXvec3{3, 0, 2};
          EXPECT_LT(std::sqrt(d * d), 1e-3f) << "at the creature";
        }
    }
    CritterWorld w;
    w.gore(reduced);
    o_enemy* gull = w.critter("kxx_moewe", 4, 0);
    // Twenty points against 15 kill in one hit, so the one small burst can't come from an earlier
    // wound.
    SL_call(gull, slot_base_inflictDamage, static_cast<TXslObject*>(w.player), 20.0f, 0);
    EXPECT_EQ(countOf("particle_blut_klein"), reduced ? 0 : 1) << "the gull shot dead";
    EXPECT_EQ(countOf("particle_blut_gross"), 0);
    EXPECT_EQ(countOf("part_blut_wunde"), 0);
  }
}

TEST(CritterDamage, FishAndGullMoveOnlyWhileSeen) {
  CritterWorld w;
  o_enemy* fish = w.critter("kxx_fisch");
  // The player stands 40 units away throughout, so it is the visible flag and not a near player
  // that lets the fish leave its start state.
  fish->flags &= ~kBaseVisible;
  w.step(fish, 5);
  EXPECT_TRUE(CritterWorld::in(fish, "start"));
  fish->flags |= kBaseVisible;
  w.step(fish, 2);
  EXPECT_FALSE(CritterWorld::in(fish, "start"));
  EXPECT_GE(fish->modus, 1);
}

TEST(CritterSearch, TheAttackerIsKeptBySlopeAlsoStraightAboveAndBelow) {
  // The slope is height over horizontal distance. With a positive height 4/10 = 0.4 is kept and
  // 5/10 = 0.5 is not; with a negative one 2/10 is kept and 6/10 is not. A horizontal distance of
  // 0 has no slope and has to be refused without relying on the division.
  const struct {
    float horizontal, height;
    bool kept;
  } cases[] = {{10, 0, true},     {10, 4, true},  {10, 5, false},  {0, 0, false},  {0, -0.1f, false},
               {10, -0.1f, true}, {10, -2, true}, {10, -6, false}, {1, -20, false}};
  for (const auto& c : cases)
    EXPECT_EQ(GLenemyKeepsAttacker(c.horizontal, c.height), c.kept) << c.horizontal << " " << c.height;
}

TEST(CritterSearch, ThePlayerStraightAboveIsNoAttackerToKeep) {
  CritterWorld w;
  o_enemy* e = w.critter("kxx_moewe");
  w.player->position = {0, -8, 0};  // straight above (y grows downwards)
  e->angreifer = w.player;
  TXslObject* found = nullptr;
  SL_call(e, slot_enemy_ki_searchEnemy, found);
  EXPECT_EQ(found, nullptr) << "neither kept nor found: the search leaves players steeply above";
  // A height of 0.2 over a distance of 12 is a slope of about 0.017, nearly level, so the same
  // attacker is now kept.
  w.player->position = {12, -0.2f, 0};
  // Cleared so that the second answer can't be left over from the first call.
  found = nullptr;
  SL_call(e, slot_enemy_ki_searchEnemy, found);
  EXPECT_EQ(found, w.player) << "kept as the attacker";
}

TEST(CritterBase, AnAnimationIndexOf50OrMoreIsRefusedAndTheSlotKeepsItsRange) {
  CritterWorld w;
  o_enemy* e = w.critter("kxx_moewe");
  e->animStart[3] = 30;
  e->animEnd[3] = 60;
  // The slot's argument picks an entry of animTabelle, and that entry is the index into animStart
  // and animEnd. Here 0 leads to 3 and so to frames 30 to 60; at 30 frames a second words 19 and
  // 20 become 1 and 2.
  e->animTabelle[0] = 3;
  SL_call(e, slot_enemy_spieleAnimation, 0);
  EXPECT_FLOAT_EQ(GLwordFloat(e, 19), 1);
  EXPECT_FLOAT_EQ(GLwordFloat(e, 20), 2);
  // 50 is the first index past the top, and -1 checks the lower end. Words 19 and 20 must still
  // hold the 1 and 2 of the good call above.
  for (const int bad : {50, 60, 99, -1}) {
    e->animTabelle[1] = bad;
    SL_call(e, slot_enemy_spieleAnimation, 1);
    EXPECT_FLOAT_EQ(GLwordFloat(e, 19), 1) << bad;
    EXPECT_FLOAT_EQ(GLwordFloat(e, 20), 2) << bad;
  }
}

TEST(CritterBase, DeathBloodGrowsByATenthAndRestartsAbove1) {
  CritterWorld w;
  w.gore(false);
  o_enemy* e = w.critter("kxx_moewe");
  float before = e->blutGroesse;
  int restarts = 0;
  for (int i = 0; i < 6; ++i) {
    SL_call(e, slot_enemy_makeDeathBlood);
    // Exactly one of the two outcomes has to hold for a call. Starting at 0.6, the calls give
    // about 0.7, 0.8 and 0.9; the fourth sum lands just above 1 through float rounding, so the
    // size goes back to 0.6. The last two calls give 0.7 and 0.8, hence one restart in six.
    const bool grew = std::fabs(e->blutGroesse - (before + 0.1f)) < 1e-4f;
    const bool restarted = std::fabs(e->blutGroesse - 0.6f) < 1e-6f && before + 0.1f > 1;
    EXPECT_TRUE(grew != restarted) << i << ": " << before << " -> " << e->blutGroesse;
    EXPECT_LE(e->blutGroesse, 1.0001f);
    restarts += restarted;
    before = e->blutGroesse;
  }
  EXPECT_EQ(restarts, 1) << "0.6 grows past 1 in its fourth step";
  w.gore(true);
  SL_call(e, slot_enemy_makeDeathBlood);
  EXPECT_FLOAT_EQ(e->blutGroesse, before) << "no blood with reduced gore";
}

TEST(CritterBase, ReprogrammedItPausesTenSecondsThenLooksRound) {
  CritterWorld w;
  o_enemy* e = w.critter("kxx_moewe");
  SL_call(e, slot_enemy_startReprogSelf);
  EXPECT_TRUE(CritterWorld::in(e, "reprog"));
  // 300 frames are 9.9 s, just short of the ten seconds; the 5 frames further down bring it to
  // 10.065 s.
  w.step(e, 300);
  EXPECT_TRUE(CritterWorld::in(e, "reprog"));
  w.step(e, 5);
  EXPECT_FALSE(CritterWorld::in(e, "reprog"));
  o_enemy* dead = w.critter("kxx_moewe", 2, 0);
  dead->treffer = 0;
  SL_call(dead, slot_enemy_startReprogSelf);
  EXPECT_FALSE(CritterWorld::in(dead, "reprog")) << "not without hit points";
}

TEST(CritterBase, AKilledTargetIsDroppedAndCounted) {
  CritterWorld w;
  o_enemy* e = w.critter("kxx_moewe");
  o_enemy* prey = w.critter("kxx_fisch", 2, 0);
  e->ziel = prey;
  e->angreifer = prey;
  // The kill is counted even though the prey still lives; only the dropping of target and attacker
  // depends on the prey's hit points being 0.
  SL_call(e, slot_enemy_target_killed);
  EXPECT_EQ(e->ziel.get(), prey) << "alive: kept";
  EXPECT_EQ(e->kills, 1);
  prey->treffer = 0;
  SL_call(e, slot_enemy_target_killed);
  EXPECT_EQ(e->ziel.get(), nullptr);
  EXPECT_EQ(e->angreifer.get(), nullptr);
  EXPECT_EQ(e->kills, 2);
}

// ---------------------------------------------------------------- hare

float seqFirst(const o_enemy* e) { return GLwordFloat(const_cast<o_enemy*>(e), 19) * 30; }
float seqLast(const o_enemy* e) { return GLwordFloat(const_cast<o_enemy*>(e), 20) * 30; }
int liveParticles() {
  int n = 0;
  // Unlike countOf, this walk goes by the object count and skips null entries instead of ending at
  // one.
  for (int i = 0; i < GLslcppObjectCount(); ++i)
    if (TXslObject* o = GLslcppEnumObject(i); o && GLslcppObjectIsA(o, "particle")) ++n;
  return n;
}
void playBack(const std::vector<int>& draws) { GLrandomPlayBack(draws); }

TEST(CritterHare, ItsMachineFollowsTheDrawsThroughItsFrameRanges) {
  const struct {
    const char* from;
    int phase;  // for the three-part sequences: the part it is in
    bool ended;
    // The draws are listed in the order the state takes them. From idle, {0, 4, 0} reads: 0 makes
    // a choice, 4 picks bambi, 0 lets it happen; with {0, 4, 1} the last draw turns it down and
    // the hare stays idle. A first draw other than 0 makes no choice.
    std::vector<int> draws;
    const char* to;
    int first, last;
  } cases[] = {
      {"idle", 0, false, {3}, "idle", 10, 10},  // the position (1/3 s) passes no whole second but 0
      {"idle", 0, false, {0, 0}, "ducken", 11, 19},
      {"idle", 0, false, {0, 1, 0}, "huepf", 20, 33},
      {"idle", 0, false, {0, 2}, "rumgucken", 50, 54},
      {"idle", 0, false, {0, 3}, "watscheln", 193, 198},
      {"idle", 0, false, {0, 4, 0}, "bambi", 120, 124},
      {"idle", 0, false, {0, 4, 1}, "idle", 10, 10},  // bambi only one time in two
      {"ducken", 0, true, {}, "idle_geduckt", 20, 20},
      {"idle_geduckt", 0, false, {1}, "idle_geduckt", 20, 20},
      {"idle_geduckt", 0, false, {0, 0}, "aufstehen", 34, 40},
      {"idle_geduckt", 0, false, {0, 1}, "muemmeln", 230, 236},
      {"idle_geduckt", 0, false, {0, 2}, "rumgucken_geduckt", 270, 335},
      {"aufstehen", 0, true, {}, "idle", 10, 10},
      {"rumgucken_geduckt", 0, true, {}, "idle_geduckt", 20, 20},
      {"muemmeln", 0, true, {}, "muemmeln", 237, 260},   // the start ends: the loop
      {"muemmeln", 1, true, {1}, "muemmeln", 237, 260},  // the loop plays on
      {"muemmeln", 1, true, {0}, "muemmeln", 261, 266},  // left: the end
      {"muemmeln", 2, true, {}, "idle_geduckt", 20, 20},
      {"watscheln", 1, true, {0}, "watscheln", 220, 224},
      {"watscheln", 2, true, {}, "idle", 10, 10},
      {"bambi", 0, true, {}, "bambi", 125, 188},
      {"bambi", 2, true, {}, "idle", 10, 10},
      {"rumgucken", 1, true, {2}, "rumgucken", 50, 54},  // left one time in three
      {"rumgucken", 1, true, {0}, "idle", 10, 10},
      {"huepf", 0, true, {0}, "idle", 10, 10},  // a whole hare sits again one hop in two
      {"huepf", 0, true, {1, 45}, "huepf", 20, 33},
  };
  for (const auto& c : cases) {
    CritterWorld w;
    o_enemy* hare = w.critter("kxx_hase");
    SL_stateset(hare, GLcrc32(c.from));
    playBack({3, 3, 3, 3});  // entering: no choice yet
    w.step(hare, 1);
    ASSERT_TRUE(CritterWorld::in(hare, c.from)) << c.from;
    // The part can't be set directly, so the sequence is ended once for each part to pass. For
    // muemmeln in part 2 the first round goes from the start to the loop, and in the second the
    // draw of 0 leaves the loop for the end.
    for (int p = 0; p < c.phase; ++p) {  // walk a three-part sequence to its part
      hare->flags |= kBaseSequenceEnded;
      playBack({0});
      w.step(hare, 1);
    }
    if (c.ended) hare->flags |= kBaseSequenceEnded;
    playBack(c.draws);
    // This step takes the case's draws and may change the state. A newly entered state sets its
    // frame range only when it runs itself, which is why another step follows before words 19 and
    // 20 are read.
    w.step(hare, 1);
    playBack({3, 3, 3});  // a state it entered starts its sequence, choosing nothing yet
    w.step(hare, 1);
    GLrandomPlayBack({});
    EXPECT_TRUE(CritterWorld::in(hare, c.to)) << c.from << " part " << c.phase << " -> " << c.to;
    EXPECT_FLOAT_EQ(seqFirst(hare), float(c.first)) << c.from << " -> " << c.to;
    EXPECT_FLOAT_EQ(seqLast(hare), float(c.last)) << c.from << " -> " << c.to;
  }
}

TEST(CritterHare, HitForItsFullHitPointsItRunsHeadlessNineTimesInTenElseBursts) {
  const struct {
    const char* what;
    bool reduced;
    // Draws 0 to 8 take the head off and 9 bursts the hare, so the cases sit on both sides of the
    // edge. With reduced gore even a 0 leads to the plain death.
    int draw;  // the nine-in-ten draw
    const char* state;
    // A headless hare is left with 1 hit point instead of 0, since it still has to run.
    int treffer;
  } cases[] = {
      {"head off", false, 0, "ohne_kopf", 1},
      {"head off, last of the nine", false, 8, "ohne_kopf", 1},
      {"bursts", false, 9, "fleischfontaene", 0},
      {"reduced gore: dies plainly", true, 0, "death", 0},
  };
  for (const auto& c : cases) {
    CritterWorld w;
    w.gore(c.reduced);
    o_enemy* hare = w.critter("kxx_hase");
    EXPECT_EQ(hare->treffer, 5);
    SL_call(hare, slot_base_inflictDamage, static_cast<TXslObject*>(w.player), 2.0f, 0);
    EXPECT_EQ(hare->treffer, 3) << c.what << ": hurt, not yet killed";
    playBack({c.draw});
    SL_call(hare, slot_base_inflictDamage, static_cast<TXslObject*>(w.player), 3.0f, 0);
    GLrandomPlayBack({});
    EXPECT_TRUE(CritterWorld::in(hare, c.state)) << c.what;
    EXPECT_EQ(hare->treffer, c.treffer) << c.what;
    EXPECT_EQ(hare->angreifer.get(), w.player) << c.what;
  }
}

TEST(CritterHare, AHeadlessHareHopsOnBleedingAndBurstsWhenItsHopsPassTheLimit) {
  CritterWorld w;
  w.gore(false);
  o_enemy* hare = w.critter("kxx_hase");
  SL_stateset(hare, GLcrc32("idle"));
  playBack({0, 3});  // the limit: 5 + 3 x 0 = 5 hops; then no choice
  w.step(hare, 1);
  // A draw of 0 on the killing hit takes the head off instead of bursting the hare.
  playBack({0});
  SL_call(hare, slot_base_inflictDamage, static_cast<TXslObject*>(w.player), 5.0f, 0);
  w.step(hare, 1);
  EXPECT_TRUE(CritterWorld::in(hare, "huepf")) << "headless, it hops away";
  const int dropsBefore = liveParticles();
  w.step(hare, 12);
  EXPECT_GT(liveParticles(), dropsBefore) << "it bleeds";
  const uint32_t handle = SL_handle(hare);
  int hops = 0;
  // The handle is tested first, because the hare may have deleted itself and reading its state
  // would then be invalid. The bound of 20 ends the loop if the limit never takes effect.
  while (SL_resolve(handle) && CritterWorld::in(hare, "huepf") && hops < 20) {
    // Marking the sequence as ended finishes the hop at once, so one step stands for one hop and
    // the loop counts hops, not frames.
    hare->flags |= kBaseSequenceEnded;
    w.step(hare, 1);
    ++hops;
  }
  EXPECT_EQ(hops, 6) << "the sixth hop passes the limit of 5";
  // The state after the last hop needs its own steps to burst and remove the hare.
  w.step(hare, 2);
  EXPECT_EQ(SL_resolve(handle), nullptr) << "burst and gone";
}

TEST(CritterHare, AWholeHareSitsAgainWhenItsHopsPassTheLimit) {
  CritterWorld w;
  o_enemy* hare = w.critter("kxx_hase");
  SL_stateset(hare, GLcrc32("idle"));
  // The first 0 sets the limit to 5 + 3 x 0 = 5, the second makes a choice and the 1 picks huepf,
  // all within one step.
  playBack({0, 0, 1});  // limit 5, then huepf
  w.step(hare, 1);
  ASSERT_TRUE(CritterWorld::in(hare, "huepf"));
  w.step(hare, 1);  // the first hop starts
  int hops = 0;
  while (CritterWorld::in(hare, "huepf") && hops < 20) {
    hare->flags |= kBaseSequenceEnded;
    // Played anew for each hop. The leading 1 keeps the hare from sitting down by chance, which a
    // 0 would do one hop in two, so only the hop limit can end the loop.
    playBack({1, 45});  // hop on
    w.step(hare, 1);
    ++hops;
  }
  GLrandomPlayBack({});
  EXPECT_EQ(hops, 6);
  EXPECT_TRUE(CritterWorld::in(hare, "idle")) << "no burst while it has its head";
}

// ---------------------------------------------------------------- jellyfish

// A probe over a column: outside above y = -10 and below y = `floor`, water from `water` down, dry above it.
struct JellyColumn {
  float water, floor;
};
// The probe is a plain function that receives nothing but a position, so the column it describes
// has to be set here before each call.
JellyColumn gColumn;
TXjellyProbe columnProbe(const CXvec3& p) {
  // The outside test comes first, so water never reaches past the floor. Both ends belong to the
  // column: a point exactly at the floor is still inside.
  if (p.y < -10 || p.y > gColumn.floor) return TXjellyProbe::outside;
  return p.y >= gColumn.water ? TXjellyProbe::water : TXjellyProbe::dry;
}

TEST(CritterJellyfish, TheWaterBelowIsProbedInStepsWhileTheProbeStaysInWater) {
  const struct {
    const char* what;
    float y, surface, water, floor;
    // The expected depths fit steps of 0.4: seven of them reach 2.8 and an eighth would pass 3, a
    // floor at 0.9 allows two, and one at 0.3 allows none. Since y grows downwards, -2 lies below
    // a surface at -3. There, and exactly at the surface, a dry block gives -1, while 0 means no
    // water was found within a step.
    float depth;
  } cases[] = {
      {"deep water: the last step within 3", 0, 1e20f, -5, 10, 2.8f},
      {"0.9 of water", 0, 1e20f, -5, 0.9f, 0.8f},
      {"a floor 0.3 below", 0, 1e20f, -5, 0.3f, 0},
      {"in dry air", 0, 1e20f, 5, 10, 0},
      {"a dry block under the level-wide water", -2, -3, 5, 10, -1},
      {"a dry block just at the level-wide water", -3, -3, 5, 10, -1},
      {"above the level-wide water, a dry block below", -4, -3, 5, 10, 0},
      {"just over the level-wide water in a flooded dry block", -3.2f, -3, 5, 10, 2.8f},
  };
  for (const auto& c : cases) {
    gColumn = {c.water, c.floor};
    EXPECT_NEAR(GLjellyfishWaterBelow({0, c.y, 0}, c.surface, &columnProbe), c.depth, 1e-4) << c.what;
  }
}

TEST(CritterJellyfish, AnyDamageKillsIt) {
  for (const float amount : {0.01f, 1.0f, 50.0f}) {
    CritterWorld w;
    o_enemy* jelly = w.critter("kxx_qualle");
    EXPECT_EQ(jelly->treffer, 1);
    // Zero damage comes first on the same jellyfish, so the death that follows is due to the
    // amount alone. Even 0.01 against 1 hit point is enough.
    SL_call(jelly, slot_base_inflictDamage, static_cast<TXslObject*>(w.player), 0.0f, 0);
    EXPECT_FALSE(CritterWorld::in(jelly, "death")) << "no damage";
    SL_call(jelly, slot_base_inflictDamage, static_cast<TXslObject*>(w.player), amount, 0);
    EXPECT_TRUE(CritterWorld::in(jelly, "death")) << amount;
  }
}

TEST(CritterJellyfish, WakingItWaitsAtOnceWithoutFalling) {
  CritterWorld w;
  w.player->position = {0, 0, 5};
  o_enemy* jelly = w.critter("kxx_qualle");
  // With no delay and the player 5 units away, four frames (0.132 s) are enough to wake it and let
  // it settle in its next state.
  jelly->weckVerzoegerung = 0;
  w.step(jelly, 4);
  EXPECT_TRUE(CritterWorld::in(jelly, "z_wait")) << "no level: no water below, it waits";
}

}  // namespace critters_test
