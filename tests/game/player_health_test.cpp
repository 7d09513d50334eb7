// The player's health on a player object, through its slots: the damage examples as a table (shield goodie,
// protective field, own drone, dead, 0, negative, not finite), a shot's hit, where an attack came from, the death
// sequence by amount and direction, dying into `ai_dead` and the revival, the goodie timers, the protective
// field's count-down, and the carry-over record with the start weapons.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "core/xcrc32.h"
#include "game/physics/physics.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/enemies/sl_enemies.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/player/sl_player_camera.h"
#include "game/scripts/player/sl_player_damage.h"
#include "game/scripts/player/sl_player_goodies.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "platform/clock.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"
#include "trigger_fixture.h"

// A player whose key readers count their calls.
struct o_pdtest_player : o_player_beine {};

namespace {

// The resource number under which the fixture registers its box model; the players and persons
// made here use it.
constexpr uint32_t kModel = 0x00307192;

// Global because the counting readers are plain functions; a test that reads them has to zero them
// first.
int gKeys = 0, gDeadKeys = 0;
void fB_pdtest_player_checkKeys(o_pdtest_player*) { ++gKeys; }
void fB_pdtest_player_get_dead_keys(o_pdtest_player*) { ++gDeadKeys; }

// The test class comes after the player classes because it derives from one of them. It replaces
// the two key readers and takes its other behaviour, the death states included, from player_beine.
void registerClasses() {
  SLregisterPlayerClasses();
  SLregisterQuelmShot();
  SLregisterEnemies();
  SLclass<o_pdtest_player, o_player_beine>("pdtest_player", 3)
      .method<&fB_pdtest_player_checkKeys>(slot_player_beine_checkKeys)
      .method<&fB_pdtest_player_get_dead_keys>(slot_player_beine_get_dead_keys)
      .add();
}

// Gives each test a trigger level, one box model and a clock that moves when told to. Objects can
// therefore be made, hurt and stepped at exact times without a running game loop.
class PlayerHealth : public TriggerLevel {
 protected:
  void SetUp() override {
    TriggerLevel::SetUp();
    // The static makes this happen once per process; SetUp runs for each test and would otherwise
    // add the same registrar again.
    static const bool added = (GLslcppAddClassRegistrar(&registerClasses), true);
    (void)added;
    GLspr3Init();
    // Held in an optional so that the entries can be made after the level and the model system are
    // up, and dropped in TearDown before the level goes.
    models_.emplace();
    tools::Spr3Builder m;
    // Height runs towards negative y: the feet stand at 0 and the head is at -1.8.
    m.box({-0.5f, -1.8f, -0.5f}, {0.5f, 0, 0.5f});
    m.frame({0, {}});
    models_->spr3(kModel, m.build());
  }
  void TearDown() override {
    // Objects go first, while the model entries and the level they were made with still exist; the
    // base fixture is taken down last.
    GLslcppDestroyAllObjects();
    models_.reset();
    TriggerLevel::TearDown();
  }
  // Stands at the origin with no start weapons and no level; yaw is in degrees.
  o_player_beine* player(float yaw = 0) {
    return SL_new<o_player_beine>(int(kModel), r_vector{0, 0, 0}, r_vector{0, yaw, 0}, 0,
                                  static_cast<TXslObject*>(nullptr));
  }
  // A plain person rather than a player, which matters to tests that look at what kind of killer
  // it was.
  o_person* someone(const CXvec3& at) { return SL_new<o_person>(int(kModel), r_vector{at.x, at.y, at.z}, 0); }
  // Goes through the slot, as a hit in the game does, so the refusals, the attacker's memory and
  // the change to the dying state are covered along with the arithmetic.
  static void hurt(o_player_beine* p, TXslObject* by, float amount) {
    SL_call(p, slot_base_inflictDamage, by, amount, -1);
  }
  // Where (0, 0, 1) points at this yaw.
  static CXvec3 facing(float yaw) {
    // Turned by the script native itself, so the tests share its sign of rotation instead of
    // assuming one.
    r_vector f{0, 0, 1};
    fC_vecroty(f, yaw);
    return {f.x, f.y, f.z};
  }
  // Sets the clock to an absolute time, cut to whole milliseconds. It steps no object;
  // GLslcppStepObject is given its own time.
  void at(float seconds) { clock_.set(uint32_t(seconds * 1000)); }

  // Declared before the scoped backend that refers to it, so it is destroyed after it.
  platform::ManualClock clock_{1000};
  platform::ScopedBackend<platform::Clock> scopedClock_{platform::clockSeam(), clock_};
  std::optional<tools::Spr3TestEntries> models_;
};

// The same arithmetic as the pure rule's table, here with each guard set up the way the player
// object holds it, and with the attacker's memory checked too.
TEST_F(PlayerHealth, DamageExamplesTable) {
  const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
  enum Setup { plain, shieldGoodie, field, ownDrone, dead };
  const struct {
    const char* what;
    Setup setup;
    int shield;
    float amount;
    int shieldAfter, healthAfter;
    bool counts;  // the hit is taken: the attacker is remembered
  } cases[] = {
      {"30 on full pools", plain, 100, 30, 80, 90, true},
      {"30 with 5 shield", plain, 5, 30, 0, 75, true},
      {"45 under the shield goodie is taken as 15", shieldGoodie, 100, 45, 90, 95, true},
      {"29 under the shield goodie is ignored", shieldGoodie, 100, 29, 100, 100, false},
      {"the protective field stops a hit", field, 100, 80, 100, 100, false},
      {"the own drone does no harm", ownDrone, 100, 80, 100, 100, false},
      {"a dead player takes nothing", dead, 100, 80, 100, 100, false},
      {"0 does nothing", plain, 100, 0, 100, 100, false},
      {"negative does nothing", plain, 100, -25, 100, 100, false},
      {"not a number does nothing", plain, 100, nan, 100, 100, false},
      {"infinity does nothing", plain, 100, inf, 100, 100, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh player for each row, so no pool, goodie or remembered attacker carries over.
    o_player_beine* p = player();
    o_person* enemy = someone({0, 0, 5});
    p->p_plasma = c.shield;
    TXslObject* by = enemy;
    if (c.setup == shieldGoodie) SL_call(p, slot_player_beine_gotShield, 30.0f);
    if (c.setup == field) SL_call(p, slot_player_beine_schutschildzwirkung_aufbauen);
    // The attacker and the player's drone must be the same object here, as the refusal depends on
    // that identity and not on the class.
    if (c.setup == ownDrone) p->drohne = by = someone({0, 0, -5});
    // Health stays at 100, so the refusal can come from the dead flag alone.
    if (c.setup == dead) p->tot = 1;
    hurt(p, by, c.amount);
    EXPECT_EQ(p->p_plasma, c.shieldAfter);
    EXPECT_EQ(p->a_plasma, c.healthAfter);
    // A refused hit leaves the memory empty: 29 under the shield goodie records nobody, 45 records
    // the enemy.
    EXPECT_EQ(p->letzter_angreifer.get(), c.counts ? by : nullptr);
    // The players are not stepped, so only a death inside the hit could have changed the state.
    EXPECT_EQ(p->stateCrc, kSlStartCrc) << "nobody died";
  }
}

// The shot carries the damage, but its owner is remembered as the attacker, not the shot.
TEST_F(PlayerHealth, AShotHurtsThroughItsDamageAndItsOwnerBecomesTheAttacker) {
  o_player_beine* p = player();
  o_person* shooter = someone({0, 0, 10});
  auto* shot = SL_new<o_quelm_shot>(0, r_vector{0, -1, 1}, static_cast<TXslObject*>(shooter));
  // The fraction is dropped before the split: 30 gives 20 and 10. Splitting 30.9 would take 20.6
  // and 10.3 and leave 79 and 89 after truncation.
  shot->damage = 30.9f;
  SL_call(p, slot_base_touchedShot, static_cast<TXslObject*>(shot));
  EXPECT_EQ(p->p_plasma, 80) << "30, the shot's whole number";
  EXPECT_EQ(p->a_plasma, 90);
  EXPECT_EQ(p->letzter_angreifer.get(), shooter);
  // Converting a NaN to an integer is undefined in C++, so this value must be refused before the
  // shot's damage is cut to a whole number.
  shot->damage = std::nanf("");
  SL_call(p, slot_base_touchedShot, static_cast<TXslObject*>(shot));
  EXPECT_EQ(p->a_plasma, 90) << "a shot whose damage is not a number does nothing";
}

// Angles have to be compared around the circle. With yaw 5 and an attacker at 355 the plain
// difference is 350, yet the attacker is 10 degrees off and counts as in front; 12 degrees no
// longer does. Yaw -355 is the same facing as 5.
TEST_F(PlayerHealth, AttackDirectionTable) {
  const struct {
    const char* what;
    float yaw;
    CXvec3 attacker;  // relative to the player at the origin
    int front;
  } cases[] = {
      {"ahead", 0, facing(0) * 5, 1},
      {"behind", 0, facing(180) * 5, 0},
      {"12 degrees off", 0, facing(12) * 5, 0},
      {"8 degrees off", 0, facing(8) * 5, 1},
      {"ahead towards negative x and z (the coordinate sum is negative)", 225, facing(225) * 4, 1},
      {"ahead across the 0/360 seam", 5, facing(355) * 5, 1},
      {"ahead with the yaw a turn below", -355, facing(5) * 5, 1},
      {"closer than 0.1: the same place", 0, facing(0) * 0.05f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    o_player_beine* p = player(c.yaw);
    o_person* a = someone(c.attacker);
    EXPECT_EQ(SL_call(p, slot_player_beine_warAngriffsrichtungVonVorne, static_cast<TXslObject*>(a)), c.front);
  }
  // No attacker, or the player as its own attacker, gives no direction and must answer 0.
  o_player_beine* p = player();
  EXPECT_EQ(SL_call(p, slot_player_beine_warAngriffsrichtungVonVorne, static_cast<TXslObject*>(nullptr)), 0);
  EXPECT_EQ(SL_call(p, slot_player_beine_warAngriffsrichtungVonVorne, static_cast<TXslObject*>(p)), 0);
}

// From 20 upwards a killing hit is heavy and its sequence depends on direction; below that one of
// three light sequences is drawn. An attacker at the side falls outside the front cone, so it gets
// the sequence for hits from behind.
TEST_F(PlayerHealth, DeathSequenceByAmountAndDirection) {
  const struct {
    const char* what;
    float amount;
    float attackerYaw;  // where the killer stands, seen from the player facing yaw 0
    float start, end;
  } cases[] = {
      {"heavy from the front", 250, 0, 18.333f, 19.733f},
      {"heavy from behind", 250, 180, 22.667f, 24.0f},
      {"20 exactly from the side counts as heavy", 20, 90, 22.667f, 24.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    o_player_beine* p = player();
    // Without a shield the whole amount reaches health, so with 1 health left even the light hit
    // of 6 kills, leaving -5.
    p->p_plasma = 0;
    p->a_plasma = 1;
    hurt(p, someone(facing(c.attackerYaw) * 5), c.amount);
    EXPECT_EQ(p->stateCrc, GLcrc32("ai_death"));
    // Word 19 holds the sequence's start and word 20 its end; word 18 is the current position,
    // which has to begin at the start.
    EXPECT_FLOAT_EQ(GLwordFloat(p, 19), c.start);
    EXPECT_FLOAT_EQ(GLwordFloat(p, 20), c.end);
    EXPECT_FLOAT_EQ(GLwordFloat(p, 18), c.start);
  }
  // A light killing hit draws one of the three light sequences.
  for (int i = 0; i < 20; ++i) {
    // A new player for each draw, since one that is already dying does not start a second death.
    o_player_beine* p = player();
    p->p_plasma = 0;
    p->a_plasma = 1;
    hurt(p, someone(facing(0) * 5), 6);
    const float start = GLwordFloat(p, 19);
    // Each draw must be one of the three starts; the loop does not ask that all three turn up.
    EXPECT_TRUE(start == 14.0f || start == 20.0f || start == 24.333f) << start;
  }
  // The last argument is the light draw: 19 passes it through as 2, while 20 from the front
  // ignores it and gives 4.
  EXPECT_EQ(GLplayerDeathKind(19, true, 2), 2);
  EXPECT_EQ(GLplayerDeathKind(20, true, 2), 4);
}

// Follows the whole chain: the hit switches to ai_death, the end of the sequence leads to ai_dead,
// and clearing the dead flag leads back to z_wait.
TEST_F(PlayerHealth, DyingRestsOnTheLastFrameIntoAiDeadAndARevivalStandsUp) {
  o_player_beine* p = player();
  o_person* killer = someone(facing(0) * 5);
  // A movement other than zero, so that the stop on dying can be seen.
  GLwordVec(p, 42) = {1, 0, 2};
  p->p_plasma = 0;
  hurt(p, killer, 400);
  EXPECT_LT(p->a_plasma, 1);
  EXPECT_EQ(p->moerder.get(), killer);
  // The hit itself only chose the state; this step runs it for the first time, and the dead flag
  // and the stopped movement are checked after it.
  GLslcppStepObject(p, 2000);
  EXPECT_EQ(p->tot, 1);
  EXPECT_EQ(GLwordVec(p, 42), (CXvec3{0, 0, 0})) << "the movement stops";
  EXPECT_EQ(fB_isDEAD(p), 1);
  // A hit on the dying player must not restart the sequence or change its state.
  hurt(p, killer, 50);
  EXPECT_EQ(p->stateCrc, GLcrc32("ai_death")) << "no second death";
  GLslcppStepObject(p, 2033);
  EXPECT_EQ(p->stateCrc, GLcrc32("ai_death")) << "the sequence still runs";
  // No animation runs in this test, so the end mark is set by hand; without it the previous step
  // stayed in ai_death.
  p->flags |= kBaseSequenceEnded;
  GLslcppStepObject(p, 2066);
  EXPECT_EQ(p->stateCrc, GLcrc32("ai_dead"));
  EXPECT_FLOAT_EQ(GLwordFloat(p, 18), GLwordFloat(p, 20)) << "resting on the last frame";
  // The first step in ai_dead settles the kind of death and turns on the pool of blood.
  GLslcppStepObject(p, 2100);
  EXPECT_EQ(p->todesart, 0) << "killed by someone who is no player";
  EXPECT_EQ(p->blutlache_an, 1);
  GLslcppStepObject(p, 2133);
  EXPECT_EQ(p->stateCrc, GLcrc32("ai_dead")) << "dead it stays";
  p->tot = 0;  // what developer key 57 does, with the pools
  p->a_plasma = p->p_plasma = 100;
  // ai_dead looks at the dead flag as it is stepped, so clearing the flag is enough to stand up
  // and get the own view back.
  GLslcppStepObject(p, 2166);
  EXPECT_EQ(p->stateCrc, GLcrc32("z_wait"));
  EXPECT_TRUE(p->flags & kPlayerOwnView);
}

// Counts calls instead of pressing keys, so a reader that is called without a visible effect is
// noticed too.
TEST_F(PlayerHealth, TheDeadReadOnlyTheHotkeys) {
  auto* p =
      SL_new<o_pdtest_player>(int(kModel), r_vector{0, 0, 0}, r_vector{0, 0, 0}, 0, static_cast<TXslObject*>(nullptr));
  p->p_plasma = 0;
  hurt(p, someone(facing(0) * 5), 400);
  // Zeroed after the killing hit, so the counts cover just the eleven steps below.
  gKeys = gDeadKeys = 0;
  unsigned t = 2000;
  GLslcppStepObject(p, t += 33);
  p->flags |= kBaseSequenceEnded;
  for (int i = 0; i < 10; ++i) GLslcppStepObject(p, t += 33);
  EXPECT_EQ(p->stateCrc, GLcrc32("ai_dead"));
  EXPECT_EQ(gKeys, 0) << "no movement, fire or weapon keys";
  // The bound is below eleven because the first steps belong to the dying sequence and the change
  // to ai_dead.
  EXPECT_GE(gDeadKeys, 8) << "the hotkeys every frame";
}

TEST_F(PlayerHealth, AHitKicksTheCameraWithinATenthOfTheAmountAndTheKickFadesWithinASecond) {
  o_player_beine* p = player();
  auto* cam = SL_new<o_playerCamera>(static_cast<TXslObject*>(p));
  // The hit finds the camera through this field, so making the camera is not enough.
  p->kamera = cam;
  for (const float amount : {50.0f, 90.0f}) {
    SCOPED_TRACE(amount);
    // Refilled for each round so that neither hit kills: 90 on full pools takes 60 from the shield
    // and 30 from health.
    p->a_plasma = p->p_plasma = 100;
    hurt(p, someone({0, 0, 5}), amount);
    // The kick may differ from run to run, so each axis is held to a limit: 5 for a hit of 50 and
    // 9 for one of 90.
    const float limit = amount / 10;
    EXPECT_LE(std::fabs(cam->kick.x), limit);
    EXPECT_LE(std::fabs(cam->kick.y), limit);
    EXPECT_LE(std::fabs(cam->kick.z), limit);
    // The fade is called directly, without a step to set the frame time. Thirty calls of 0.033 s
    // make 0.99 s, and the kick must then be exactly zero, with no overshoot to the other side.
    SL_curdeltatime = 0.033f;
    for (int i = 0; i < 30; ++i) SL_call(cam, slot_playerCamera_hitAngleVerringern);
    EXPECT_EQ(cam->kick, (CXvec3{0, 0, 0})) << "gone within a second";
  }
}

TEST_F(PlayerHealth, DyingWithTheOwnViewHandsTheViewToATrackerBehindThePlayer) {
  o_player_beine* p = player();
  auto* cam = SL_new<o_playerCamera>(static_cast<TXslObject*>(p));
  // Kept as a handle because the camera is destroyed on the way; a plain pointer would dangle,
  // while resolving the handle gives null.
  const uint32_t camHandle = SL_handle(cam);
  p->kamera = cam;
  // The view is handed over from a player that has it, so the flag is set here and must be clear
  // at the end.
  p->flags |= kPlayerOwnView;
  p->p_plasma = 0;
  hurt(p, someone(facing(0) * 5), 400);
  GLslcppStepObject(p, 2000);  // the dying state's entry
  EXPECT_EQ(SL_resolve(camHandle), nullptr) << "the player camera is gone";
  ASSERT_NE(p->tracker.get(), nullptr);
  auto* tracker = static_cast<o_tracker_cam*>(p->tracker.get());
  EXPECT_EQ(tracker->ziel.get(), p) << "it follows the player";
  EXPECT_FALSE(p->flags & kPlayerOwnView);
}

TEST_F(PlayerHealth, GoodieTimersTable) {
  // Slots and member pointers let one loop test three goodies that share the same timing rule but
  // keep separate fields.
  struct Goodie {
    const char* name;
    SLslot<void(float)> take;
    SLslot<void()> check;
    int32_t o_player_beine::*flag;
    float o_player_beine::*end;
  };
  const Goodie goodies[] = {
      {"shield", slot_player_beine_gotShield, slot_player_beine_checkShield, &o_player_beine::schild,
       &o_player_beine::schild_bis},
      {"invisible", slot_player_beine_gotInvisible, slot_player_beine_checkInvisible, &o_player_beine::unsichtbar,
       &o_player_beine::unsichtbar_bis},
      {"turbo", slot_player_beine_gotTurboGoodie, slot_player_beine_checkTurbo, &o_player_beine::turbo,
       &o_player_beine::turbo_bis},
  };
  for (const Goodie& g : goodies) {
    SCOPED_TRACE(g.name);
    o_player_beine* p = player();
    at(10);
    SL_call(p, g.take, 30.0f);
    EXPECT_EQ(p->*g.flag, 1);
    EXPECT_FLOAT_EQ(p->*g.end, 40) << "first: now + s";
    at(20);
    // The whole old end is added: 30 + 20 + 40 = 90, so the next checks lie just before and after
    // 90.
    SL_call(p, g.take, 30.0f);
    EXPECT_FLOAT_EQ(p->*g.end, 90) << "again while active: s + t + old end";
    at(89.9f);
    SL_call(p, g.check);
    EXPECT_EQ(p->*g.flag, 1) << "before its end it holds";
    at(90.5f);
    SL_call(p, g.check);
    EXPECT_EQ(p->*g.flag, 0) << "past its end it is gone";
    at(100);
    // The old end of 90 is still stored but the flag is off, so it must not count: 100 + 5 = 105,
    // where adding it would give 195.
    SL_call(p, g.take, 5.0f);
    EXPECT_FLOAT_EQ(p->*g.end, 105) << "after it ran out: now + s";
  }
}

// Each check takes the frame time off a quarter second: after two calls 0.05 is left and the field
// holds, and the third goes to -0.05 and ends it.
TEST_F(PlayerHealth, TheProtectiveFieldHoldsAQuarterSecond) {
  o_player_beine* p = player();
  SL_call(p, slot_player_beine_schutschildzwirkung_aufbauen);
  SL_curdeltatime = 0.1f;
  SL_call(p, slot_player_beine_checkSchutzSchild);
  SL_call(p, slot_player_beine_checkSchutzSchild);
  EXPECT_EQ(p->schutzfeld, 1);
  SL_call(p, slot_player_beine_checkSchutzSchild);
  EXPECT_EQ(p->schutzfeld, 0) << "below zero after 0.3 s";
  // With the field gone the hit counts again, and 10 of the 30 reach health.
  hurt(p, someone({0, 0, 5}), 30);
  EXPECT_EQ(p->a_plasma, 90);
}

// Works on plain structs without a level or slots. Loading combines by kind: pools and rocket
// stocks are added to what the new player has, while energy, trillium, particles and weapon flags
// are taken from the record.
TEST_F(PlayerHealth, CarryOverRecordTable) {
  o_player_beine before{};
  GLplayerSetDefaults(before);
  before.a_plasma = 5, before.p_plasma = 150;
  // Saved above its own maximum, to show that loading cuts it to 100.
  before.ez = 120, before.ez_max = 100;
  before.trillium = 50.5f, before.partikel = 30;
  // The largest stock plus the 10 below would overflow a signed int, so the sum has to stop at the
  // limit.
  before.projektile[2] = 3, before.projektile[7] = std::numeric_limits<int32_t>::max();
  before.waffe_vorhanden[4] = 1;
  TXcarryRecord rec{};
  GLplayerCarrySave(before, rec);
  // The first word marks the record as valid, and loading depends on it.
  EXPECT_EQ(rec[0], 1);

  o_player_beine next{};
  GLplayerSetDefaults(next);
  next.a_plasma = 100, next.p_plasma = 100;
  next.projektile[2] = 4, next.projektile[7] = 10;
  GLplayerCarryLoad(next, rec);
  // The lower limit of 20 applies to the sum, not to the saved value: 5 + 100 = 105, and not 120.
  EXPECT_EQ(next.a_plasma, 105) << "added";
  EXPECT_EQ(next.p_plasma, 200) << "added and held to the maximum";
  EXPECT_EQ(next.ez, 100) << "saved, held to the saved maximum";
  EXPECT_FLOAT_EQ(next.trillium, 50.5f);
  EXPECT_EQ(next.partikel, 30);
  EXPECT_EQ(next.projektile[2], 7) << "stocks added";
  EXPECT_EQ(next.projektile[7], std::numeric_limits<int32_t>::max()) << "a stock saturates";
  EXPECT_EQ(next.waffe_vorhanden[4], 1);

  o_player_beine low{};
  GLplayerSetDefaults(low);
  // Saved and loaded at zero, so the sum is 0 + 0 and just the lower limit can lift it to 20.
  low.a_plasma = 0, low.p_plasma = 0;
  TXcarryRecord poor{};
  GLplayerCarrySave(low, poor);
  GLplayerCarryLoad(low, poor);
  EXPECT_EQ(low.a_plasma, 20) << "at least 20";
  EXPECT_EQ(low.p_plasma, 20);

  // Clears the validity mark and leaves the rest of the record as saved.
  poor[0] = 0;
  o_player_beine untouched{};
  GLplayerSetDefaults(untouched);
  GLplayerCarryLoad(untouched, poor);
  EXPECT_EQ(untouched.a_plasma, 100) << "an invalid record changes nothing";
}

// The start weapons are a bit mask in which weapon n is bit n - 1, so 0x7F gives all seven. Two
// weapons share each ammunition pool and bring 20 apiece, hence the 40s.
TEST_F(PlayerHealth, StartWeaponsAddTheirStartAmmunition) {
  o_player_beine p{};
  GLplayerSetDefaults(p);
  // Weapon 7 takes its stock from this entry instead of a fixed amount, so 4 here must come out as
  // 4 rockets.
  p.mun_vor[7] = 4;
  p.startwaffen = 0x7F;
  GLplayerAddStartWeapons(p);
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(p.waffe_vorhanden[n], 1) << n;
  EXPECT_EQ(p.partikel, 40) << "weapons 1 and 5";
  EXPECT_EQ(p.ez, 40) << "weapons 2 and 3";
  EXPECT_FLOAT_EQ(p.trillium, 40) << "weapons 4 and 6";
  EXPECT_EQ(p.projektile[7], 4) << "weapon 7's guided rockets";
  o_player_beine none{};
  GLplayerSetDefaults(none);
  GLplayerAddStartWeapons(none);
  EXPECT_EQ(none.partikel, 0);
  EXPECT_EQ(none.waffe_vorhanden[1], 0);
}

}  // namespace
