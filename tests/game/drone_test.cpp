// The companion drone on the running host: its messages as shown bytes, its options file, construction with the
// entity flags, beaming in and out, damage with death and revival, the player's orders and the states they lead
// to, the retreat's headings, begging and delayed messages, the enemy warning and the launcher pickups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/physics/physics.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/drone/sl_drohne_beam.h"
#include "game/scripts/drone/sl_drohne_meldung.h"
#include "game/scripts/drone/sl_drohne_options.h"
#include "game/scripts/drone/sl_drohnenkopf.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/enemies/sl_enemies.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/menu/sl_speech2.h"
#include "game/scripts/player/sl_hostage.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_mutterschiff.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "natives/xsl_natives.h"
#include "support/HostHarness.h"
#include "support/temp_dir.h"

// A quick menu that records the lines it is given.
struct o_dronetest_menu : o_loadsaveobject {};
// A drone whose walls block the headings the test names (yaw in whole degrees, folded into 0..359).
struct o_dronetest_drone : o_drohne {};

namespace drone_test {

std::vector<std::string>& lines() {
  static std::vector<std::string> l;
  return l;
}
std::vector<int>& blockedYaws() {
  static std::vector<int> b;
  return b;
}

void fD_dronetest_menu_textMeldungHinzufuegen(o_dronetest_menu*, TXslString& text, TXslObject*) {
  lines().emplace_back(text.text(), size_t(text.length));
}

int foldedYaw(float yaw) {
  int y = int(std::lround(yaw)) % 360;
  return y < 0 ? y + 360 : y;
}
int fC_dronetest_drone_checkCollide(o_dronetest_drone* self, float) {
  const int y = foldedYaw(self->angles.y);
  for (const int b : blockedYaws())
    if (b == y) return 1;
  return 0;
}

void registerDroneTestClasses() {
  if (GLslcppClassFind(GLcrc32("dronetest_menu"))) return;
  SLclass<o_dronetest_menu>("dronetest_menu", 1)
      .method<&fD_dronetest_menu_textMeldungHinzufuegen>(SLslot<void(TXslString&, TXslObject*)>{5})
      .add();
  SLclass<o_dronetest_drone, o_drohne>("dronetest_drone", 3)
      .method<&fC_dronetest_drone_checkCollide>(slot_base_checkCollide)
      .add();
}

// The host after its first pass with a level, a player with a recording quick menu, and drones beside it.
struct DroneWorld {
  DroneWorld() {
    h.pass();
    SLregisterDrone();
    registerDroneTestClasses();
    lines().clear();
    blockedYaws().clear();
    world = static_cast<o_world*>(fA_getworldobject());
    level = SL_new<o_levelTest>(static_cast<TXslObject*>(world));
    world->levelObject = level;
    level->levelTime = 100;
    if (auto* options = static_cast<o_options*>(world->optionsObject.get())) options->germanTexts = 0;
    player = SL_new<o_player_beine>(0, r_vector{0, 0, 0}, r_vector{0, 0, 0}, 0, static_cast<TXslObject*>(level));
    player->quickmenu = SL_new<o_dronetest_menu>();
  }
  // A drone of the player at (x, 0, z), waiting.
  o_drohne* drone(float x = 0, float z = 3, int flags = 0) {
    r_vector at{x, 0, z}, turn{0, 0, 0};
    auto* d = SL_new<o_dronetest_drone, int, r_vector&, r_vector&, int>(kDroneModel, at, turn, flags);
    d->spieler = player;
    player->drohne = d;
    return d;
  }
  // Steps every object `frames` times, `ms` apart; `ended` marks each body's sequence as ended before its step,
  // as the animation step does when a sequence wraps or holds.
  void step(int frames, bool ended = true, unsigned ms = 100) {
    for (int f = 0; f < frames; ++f) {
      now += ms;
      level->levelTime += float(ms) / 1000;
      std::vector<uint32_t> handles;
      for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) handles.push_back(SL_handle(o));
      for (const uint32_t handle : handles) {
        TXslObject* o = SL_resolve(handle);
        if (!o || !(GLslcppObjectIsA(o, "drohne_defs") || GLslcppObjectIsA(o, "drohne_beam"))) continue;
        if (ended) static_cast<o_base*>(o)->flags |= kBaseSequenceEnded;
        GLslcppStepObject(o, now);
      }
      level->pendingSoundCount = 0;
    }
  }
  static bool in(const TXslObject* o, const char* state) { return o->stateCrc == GLcrc32(state); }
  static void setState(TXslObject* o, const char* state) { SL_stateset(o, GLcrc32(state)); }

  testsupport::HostHarness h;
  o_world* world = nullptr;
  o_levelTest* level = nullptr;
  o_player_beine* player = nullptr;
  unsigned now = 100000;
};

// ------------------------------------------------------------------ messages

TEST(DroneMessages, EveryTextInBothLanguagesAsShownBytes) {
  const struct {
    int n;
    const char* english;
    const char* german;
  } cases[] = {
      {1, "NEED PLASMA !", "BEN\xD6TIGE PLASMA !"},
      {2, "NEED AMMO !", "BEN\xD6TIGE MUNITION !"},
      {3, "TRANS:BEN\xD6TIGE DRINGEND PROJEKTILE!", "BEN\xD6TIGE DRINGEND PROJEKTILE!"},
      {4, "TRANS:WERDE ANGEGRIFFEN!", "WERDE ANGEGRIFFEN!"},
      {5, "MOVEMENT STOPPED !", "BEWEGUNG GESTOPPT !"},
      {6, "SIR, YES SIR !", "BEST\xC4TIGT !"},
      {7, "SQREETSCH !", "SQREETSCH !"},
      {8, "NOT ENOUGH PLASMA !", "NICHT GEN\xDCGEND PLASMA !"},
      {9, "DISTANCE TO HIGH !", "ZU WEIT ENTFERNT !"},
      {10, "REACHED DESTINATION !", "ZIEL ERREICHT !"},
      {11, "STEHE UNTER BESCHUSS!", "STEHE UNTER BESCHUSS!"},
      {12, "DANKE MASSA!", "DANKE MASSA!"},
      {13, "DROHNE NOT AVAILABLE!", "DROHNE NICHT VORHANDEN!"},
      {14, "DROHNE IS DESTROYED!", "DROHNE IST ZERST\xD6RT!"},
      {15, "DROHNE WIRD GLEICH WEGGEBEAMT!", "DROHNE WIRD GLEICH WEGGEBEAMT!"},
      {16, "DROHNE WIRD WEGGEBEAMT!", "DROHNE WIRD WEGGEBEAMT!"},
      {17, "KANN NOCH NICHT GEBEAMT WERDEN!   ", "KANN NOCH NICHT GEBEAMT WERDEN!   "},
      {18, "DROHNE WIRD ZUM REPARIEREN WEGGEBEAMT!", "DROHNE WIRD ZUM REPARIEREN WEGGEBEAMT!"},
      {19, "FOLLOW!", "FOLGEN!"},
      {20, "TO POSITION!", "ZUR POSITION!"},
      {21, "WAIT!", "WARTE!"},
      {22, "RETREAT!",
       "ZUR\xDC"
       "CK!"},
      {23, "ATTACK!", "ANGRIFF!"},
      {24, "CREEP!", "SCHLEICHE!"},
      {25, "GIVE PLASMA!", "GIB PLASMA!"},
      {26, "GIVE AMMO!", "GIB MUNITION!"},
      {0, "", ""},
      {27, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(GLdroneMessageText(c.n, false), c.english);
    EXPECT_EQ(GLdroneMessageText(c.n, true), c.german);
  }
}

TEST(DroneMessages, ShownInTheQuickMenuUnlessTheLevelLocksThem) {
  DroneWorld w;
  fC_drohne_meldung(w.player, 11);
  ASSERT_EQ(lines(), std::vector<std::string>{"STEHE UNTER BESCHUSS!"});
  w.level->messageLock = 1;
  fC_drohne_meldung(w.player, 11);
  EXPECT_EQ(lines().size(), 1u) << "locked";
  w.level->messageLock = 0;
  w.player->quickmenu = nullptr;
  fC_drohne_meldung(w.player, 11);
  fC_drohne_meldung(nullptr, 11);
  EXPECT_EQ(lines().size(), 1u) << "no quick menu, no player";
}

// ------------------------------------------------------------------ the options file

class DroneOptionsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(previous_); }
  testsupport::TempDir dir_;
  std::filesystem::path previous_;
};

TEST_F(DroneOptionsFile, FixturesTable) {
  // 300 characters: the reader's first piece ends after the comment's 254, the tail is read as a line of its own.
  const std::string longLine = "; " + std::string(252, 'x') + "suchradius 400" + std::string(32, ' ');
  const struct {
    const char* what;
    std::string file;  // "" no file
    float suchradius, einsatzdauer, dmgLaserOx, dmgRakete;
    int volScan, aPlasma;
  } cases[] = {
      {"no file: the defaults", "", 25, 55, 100, 100, -200, 200},
      {"a radius of 100 is ignored", "suchradius 100\n", 25, 55, 100, 100, -200, 200},
      {"a radius of 300 is taken", "suchradius 300\n", 300, 55, 100, 100, -200, 200},
      {"a deployment of 50 is ignored, 51 taken", "einsatzdauer 50\neinsatzdauer 51\n", 25, 51, 100, 100, -200, 200},
      {"gun damage 0 is ignored, rocket damage 0 taken", "dmg_laser_ox 0\ndmg_rakete 0\n", 25, 55, 100, 0, -200, 200},
      {"the scan value is stored negated", "vol_scan 150\n", 25, 55, 100, 100, -150, 200},
      {"a ';' line is a comment", "; suchradius 300\n", 25, 55, 100, 100, -200, 200},
      {"an unknown key is ignored", "schnelligkeit 300\na_plasma 90\n", 25, 55, 100, 100, -200, 90},
      {"CR LF line ends", "a_plasma 90\r\nsuchradius 300\r\n", 300, 55, 100, 100, -200, 90},
      {"a pool may exceed its maximum", "a_plasma 900\n", 25, 55, 100, 100, -200, 900},
      {"the tail of a long line is a line of its own", longLine + "\n", 400, 55, 100, 100, -200, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DroneWorld w;
    std::filesystem::current_path(dir_.path());
    std::filesystem::remove("drohne_options.txt");
    if (!c.file.empty()) dir_.write("drohne_options.txt", c.file);
    o_drohne* d = w.drone();
    EXPECT_FLOAT_EQ(d->suchradius, c.suchradius);
    EXPECT_FLOAT_EQ(d->einsatzdauer, c.einsatzdauer);
    EXPECT_FLOAT_EQ(d->dmg[3], c.dmgLaserOx);
    EXPECT_FLOAT_EQ(d->proj_dmg[1], c.dmgRakete);
    EXPECT_EQ(d->vol_scan, c.volScan);
    EXPECT_EQ(d->a_plasma, c.aPlasma);
    EXPECT_EQ(d->p_plasma, 200);
    EXPECT_EQ(d->ez, 500);
  }
  fB_config_werte_fuer_drohne_setzen(nullptr);  // nothing for a null drone
}

TEST(DroneOptions, ExtremeValuesAreStoredWithoutOverflow) {
  DroneWorld w;
  o_drohne* d = w.drone();
  GLdroneOptionsApply(*d, "vol_scan", std::numeric_limits<int>::min());
  EXPECT_EQ(d->vol_scan, std::numeric_limits<int32_t>::max());
  GLdroneOptionsApply(*d, "ez_max", std::numeric_limits<int>::max());
  EXPECT_EQ(d->ez_max, std::numeric_limits<int32_t>::max());
}

// ------------------------------------------------------------------ the class tables

// The drone's and the head's tables: their words, their slots with the two the other topics call by number, and
// their states where the state lookup finds them; each passes the checks every class's table must pass.
TEST(DroneClasses, TablesHoldTheirWordsSlotsAndStates) {
  DroneWorld w;
  const struct {
    const char* name;
    const char* parent;
    uint32_t words;
    int slots;
    std::vector<std::pair<const char*, int>> states;
  } rows[] = {
      {"drohne_defs",
       "person",
       533,
       kDrohneDefsSlots,
       {{"ein_beamen", kDrohneDefsMethodsEnd},
        {"ai_wait", kDrohneDefsMethodsEnd + 4},
        {"ai_alive", kDrohneDefsSlots - 1}}},
      {"drohne",
       "drohne_defs",
       533,
       kDrohneSlots,
       {{"ai_wait", kDrohneDefsMethodsEnd + 4},
        {"ai_start_umprogrammieren", kDrohneDefsSlots + 4},
        {"ai_backward_wait", kDrohneSlots - 1}}},
      {"drohnenkopf_defs",
       "baseanim",
       82,
       kDrohnenkopfDefsSlots,
       {{"ai_wait", kDrohnenkopfDefsMethodsEnd}, {"ai_attack_xo", kDrohnenkopfDefsSlots - 1}}},
      {"drohnenkopf",
       "drohnenkopf_defs",
       82,
       kDrohnenkopfSlots,
       {{"ai_look_uebernehmen", kDrohnenkopfDefsSlots}, {"ai_death", kDrohnenkopfDefsSlots + 1}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TXslClass* c = GLslcppClass(GLslcppClassFind(GLcrc32(row.name)));
    ASSERT_NE(c, nullptr);
    const TXslClass* parent = GLslcppClass(c->parent);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->name, row.parent);
    EXPECT_EQ(c->size, row.words);
    EXPECT_EQ(c->slots.size(), size_t(row.slots));
    for (const auto& [state, slot] : row.states) EXPECT_EQ(c->statefind(GLcrc32(state)), slot) << state;
    for (size_t s = 0; s < c->slots.size(); ++s) EXPECT_NE(c->slots[s].fn, nullptr) << "slot " << s;
    for (size_t s = 4; s < parent->slots.size(); ++s) {
      EXPECT_EQ(c->slots[s].signature, parent->slots[s].signature) << "slot " << s;
      EXPECT_EQ(c->slots[s].state != 0, parent->slots[s].state != 0) << "slot " << s;
    }
    for (size_t s = 0; s < c->slots.size(); ++s)
      if (c->slots[s].state) {
        EXPECT_EQ(c->statefind(c->slots[s].stateCrc), int(s));
      }
  }
  // The two slots other topics call by their numbers: 83 hands out a gun's muzzle, 120 raises the drop shield.
  for (const char* name : {"drohne_defs", "drohne"}) {
    SCOPED_TRACE(name);
    const TXslClass* c = GLslcppClass(GLslcppClassFind(GLcrc32(name)));
    ASSERT_GT(c->slots.size(), 120u);
    EXPECT_NE(c->slots[83].name.find("getShotPositionAndAngle"), std::string::npos) << c->slots[83].name;
    EXPECT_EQ(c->slots[83].signature, (SL_signature<void(r_vector&, r_vector&, r_vector&, int)>()));
    EXPECT_EQ(c->slots[83].state, 0u);
    EXPECT_NE(c->slots[120].name.find("schutschildzwirkung_aufbauen"), std::string::npos) << c->slots[120].name;
    EXPECT_EQ(c->slots[120].signature, SL_signature<void()>());
    EXPECT_EQ(c->slots[120].state, 0u);
  }
  // The slot numbers reach the drone's own bodies: the shield it raises keeps damage away.
  o_drohne* d = w.drone();
  SL_call(d, SLslot<void()>{120});
  SL_call(d, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 90.0f, -1);
  EXPECT_EQ(d->a_plasma, 200);
  EXPECT_EQ(d->p_plasma, 200);
}

// ------------------------------------------------------------------ construction and beaming

TEST(DroneLife, ConstructionDefaultsAndTheEntityFlags) {
  DroneWorld w;
  const struct {
    int flags;
    int body, head, befehl, sammelnA, sammelnB;
  } cases[] = {
      {0, 0x1, 0, 4, 0, 0},     {0x1, 0x5, 0, 4, 0, 0},  {0x2, 0x3, 0, 4, 0, 0},  {0x4, 0x1, 0x10, 4, 0, 0},
      {0x8, 0x1, 0x8, 4, 0, 0}, {0x10, 0x1, 0, 5, 0, 0}, {0xC0, 0x1, 0, 4, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    o_drohne* d = w.drone(0, 3, c.flags);
    EXPECT_EQ(d->waffenbestueckung, c.body);
    ASSERT_NE(GLdroneHeadOf(d), nullptr);
    EXPECT_EQ(GLdroneHeadOf(d)->kopfbestueckung, c.head);
    EXPECT_EQ(GLdroneHeadOf(d)->drohne.get(), d);
    EXPECT_EQ(d->befehl, c.befehl);
    EXPECT_EQ(d->sammeln_a, c.sammelnA);
    EXPECT_EQ(d->sammeln_b, c.sammelnB);
    EXPECT_FLOAT_EQ(d->scale.x, 0.001f);
    EXPECT_FLOAT_EQ(d->einsatzdauer, 55);
    EXPECT_FLOAT_EQ(d->drehfaktor, 1);
    EXPECT_EQ(d->a_plasma_max, 200);
    EXPECT_EQ(d->ez_max, 1000);
  }
}

TEST(DroneLife, BeamInGrowsToFullSizeThenWaitsAndBeamOutDestroysDroneAndHead) {
  DroneWorld w;
  GLrandomSeed(5);
  o_drohne* d = w.drone();
  const uint32_t drone = SL_handle(d), head = SL_handle(d->kopf.get());
  w.step(1);
  EXPECT_TRUE(w.in(d, "ein_beamen"));
  w.step(5);
  EXPECT_GT(d->scale.x, 0.4f);
  EXPECT_LT(d->scale.x, 1.0f);
  EXPECT_TRUE(w.in(d, "ein_beamen")) << "the beam still shows";
  w.step(30);
  EXPECT_FLOAT_EQ(d->scale.y, 1.0f);
  EXPECT_TRUE(w.in(d, "ai_wait"));

  w.setState(d, "weg_beamen");
  w.step(10);
  ASSERT_NE(SL_resolve(drone), nullptr) << "the beam of the departure shows first";
  EXPECT_LT(d->scale.x, 0.1f);
  w.step(30);
  EXPECT_EQ(SL_resolve(drone), nullptr);
  EXPECT_EQ(SL_resolve(head), nullptr);
  EXPECT_EQ(w.player->drohne.get(), nullptr);
}

// A drone that arrives says one of its four arrival words, unless the player called it by radio: then the radio's
// voice has spoken and the mark is used up.
TEST(DroneLife, ArrivalWordsUnlessCalledByRadio) {
  const uint32_t arrival[] = {0x2000141C, 0x20001422, 0x20001415, 0x2000141A};
  for (const int radio : {0, 1}) {
    SCOPED_TRACE(radio);
    DroneWorld w;
    GLrandomSeed(5);
    w.player->funk_beamen = radio;
    o_drohne* d = w.drone();
    w.step(40);
    ASSERT_TRUE(w.in(d, "ai_wait"));
    const bool spoke =
        std::find(std::begin(arrival), std::end(arrival), uint32_t(w.level->speechSample)) != std::end(arrival);
    EXPECT_EQ(spoke, radio == 0);
    EXPECT_EQ(w.player->funk_beamen, 0);
  }
}

// ------------------------------------------------------------------ damage

TEST(DroneDamage, Table) {
  enum Source { enemy, ownPlayer, none };
  const struct {
    const char* what;
    Source source;
    int shield;
    float amount;
    bool dropShield;
    int shieldAfter, healthAfter;
    const char* stateAfter;
    const char* message;
  } cases[] = {
      {"own player: message 11 only", ownPlayer, 200, 90, false, 200, 200, "ai_wait", "STEHE UNTER BESCHUSS!"},
      {"90 on full pools", enemy, 200, 90, false, 140, 170, "ai_hit2", "TRANS:WERDE ANGEGRIFFEN!"},
      {"90 without a source", none, 200, 90, false, 140, 170, "ai_hit1", "TRANS:WERDE ANGEGRIFFEN!"},
      {"30 starts no hit animation", enemy, 200, 30, false, 180, 190, "ai_wait", "TRANS:WERDE ANGEGRIFFEN!"},
      {"300 on shield 50 kills", enemy, 50, 300, false, 0, -50, "ai_death", "TRANS:WERDE ANGEGRIFFEN!"},
      {"a drop shield keeps it away", enemy, 200, 90, true, 200, 200, "ai_wait", ""},
      {"0 does nothing", enemy, 200, 0, false, 200, 200, "ai_wait", ""},
      {"not finite does nothing", enemy, 200, std::numeric_limits<float>::infinity(), false, 200, 200, "ai_wait", ""},
      {"3e9 saturates", enemy, 200, 3e9f, false, 0, std::numeric_limits<int32_t>::min(), "ai_death",
       "TRANS:WERDE ANGEGRIFFEN!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DroneWorld w;
    o_drohne* d = w.drone();
    o_person* foe = SL_new<o_person>(0, r_vector{0, 0, 9}, 0);
    w.setState(d, "ai_wait");
    d->p_plasma = c.shield;
    if (c.dropShield) SL_call(d, slot_drohne_schutschildzwirkung_aufbauen);
    TXslObject* by = c.source == enemy       ? static_cast<TXslObject*>(foe)
                     : c.source == ownPlayer ? static_cast<TXslObject*>(w.player)
                                             : nullptr;
    SL_call(d, slot_base_inflictDamage, by, c.amount, -1);
    EXPECT_EQ(d->p_plasma, c.shieldAfter);
    EXPECT_EQ(d->a_plasma, c.healthAfter);
    EXPECT_TRUE(w.in(d, c.stateAfter)) << GLslcppObjectClass(d)->name;
    EXPECT_EQ(lines().empty() ? "" : lines().back(), std::string(c.message));
    if (c.healthAfter <= 0) {
      EXPECT_FLOAT_EQ(d->einsatzdauer, 10);
    }
  }
}

TEST(DroneDamage, TheDropShieldEndsAfterAQuarterSecond) {
  DroneWorld w;
  o_drohne* d = w.drone();
  SL_call(d, slot_drohne_schutschildzwirkung_aufbauen);
  for (int i = 0; i < 2; ++i) {
    SL_curdeltatime = 0.1f;
    SL_call(d, slot_drohne_checkSchutzSchild);
  }
  SL_call(d, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 90.0f, -1);
  EXPECT_EQ(d->a_plasma, 200) << "0.2 s: still shielded";
  SL_call(d, slot_drohne_checkSchutzSchild);
  SL_call(d, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 90.0f, -1);
  EXPECT_EQ(d->a_plasma, 170) << "0.3 s: hurt";
}

TEST(DroneDamage, DeathThenRevivalThroughAliveToWait) {
  DroneWorld w;
  o_drohne* d = w.drone();
  SL_call(d, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 900.0f, -1);
  ASSERT_TRUE(w.in(d, "ai_death"));
  EXPECT_TRUE(w.in(d->kopf.get(), "ai_death"));
  w.step(1);
  EXPECT_TRUE(w.in(d, "ai_dead"));
  EXPECT_EQ(d->tot, 1);
  w.step(3);
  EXPECT_TRUE(w.in(d, "ai_dead")) << "dead until raised";
  d->wiederbeleben = 1;
  w.step(1);
  EXPECT_TRUE(w.in(d, "ai_alive"));
  EXPECT_EQ(d->wiederbeleben, 0);
  w.step(2);
  EXPECT_TRUE(w.in(d, "ai_wait"));
  EXPECT_EQ(d->flags & 0x4u, 0u) << "runs forward again";
}

TEST(DroneDamage, ItsOwnShotIsIgnored) {
  DroneWorld w;
  o_drohne* d = w.drone();
  r_vector at{0, 0, 3};
  TXslObject* own = SL_newByName("quelm_shot", 0, at, static_cast<TXslObject*>(d));
  ASSERT_NE(own, nullptr);
  static_cast<o_quelm_shot*>(own)->damage = 90;
  SL_call(d, slot_base_touchedShot, own);
  EXPECT_EQ(d->a_plasma, 200);
  TXslObject* other = SL_newByName("quelm_shot", 0, at, static_cast<TXslObject*>(nullptr));
  static_cast<o_quelm_shot*>(other)->damage = 90;
  SL_call(d, slot_base_touchedShot, other);
  EXPECT_EQ(d->a_plasma, 170);
}

// ------------------------------------------------------------------ commands

TEST(DroneCommands, Table) {
  const struct {
    int command;
    const char* state;
    int befehl, angreifen, schleichen;
    const char* message;
    uint32_t voice;
  } cases[] = {
      {20, "ai_follow", 0, 0, 0, "FOLLOW!", 0x20001303},
      {19, "ai_to_position", 1, 0, 0, "TO POSITION!", 0x20001307},
      {22, "ai_backward", 2, 0, 0, "RETREAT!", 0x20001309},
      {21, "ai_wait", 4, 0, 0, "WAIT!", 0x20001308},
      {23, "ai_follow_wait", -1, 1, 0, "ATTACK!", 0x20001306},
      {24, "ai_follow_wait", -1, 0, 1, "CREEP!", 0x2000130A},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    DroneWorld w;
    o_drohne* d = w.drone();
    w.setState(d, "ai_follow_wait");
    w.step(1, false);
    ASSERT_TRUE(w.in(d, "ai_follow_wait"));
    fC_befehlAnDieDrohne(w.player, c.command);
    EXPECT_EQ(lines().back(), c.message);
    EXPECT_EQ(uint32_t(w.level->speechSample), c.voice);
    fC_befehlAnDieDrohne(w.player, 21);
    EXPECT_EQ(lines().back(), c.message) << "a second order while the voice plays is dropped";
    w.step(1, false);
    EXPECT_TRUE(w.in(d, c.state)) << GLslcppStateFuncName(d->state);
    EXPECT_EQ(d->befehl, c.befehl);
    EXPECT_EQ(d->angreifen, c.angreifen);
    EXPECT_EQ(d->schleichen, c.schleichen);
  }
}

TEST(DroneCommands, WithoutADroneOrWithADeadOne) {
  DroneWorld w;
  fC_befehlAnDieDrohne(w.player, 20);
  EXPECT_EQ(lines().back(), "DROHNE NOT AVAILABLE!");
  lines().clear();
  fC_befehlAnDieDrohne(w.player, 25);
  ASSERT_FALSE(lines().empty()) << "25 asks the mother ship, whose refusal is read as well as heard";
  EXPECT_EQ(lines().back().rfind("KANN NOCH NICHT GEBEAMT WERDEN!", 0), 0u) << lines().back();
  o_drohne* d = w.drone();
  d->a_plasma = 0;
  fC_befehlAnDieDrohne(w.player, 20);
  EXPECT_EQ(lines().back(), "DROHNE IS DESTROYED!");
  fC_befehlAnDieDrohne(nullptr, 20);
}

// Command 26 is the player's wish to send the drone back: it beams out, the depot takes it off its list and says
// so, and the player is left without a drone.
TEST(DroneCommands, TwentySixBeamsTheDroneOutOnThePlayersWish) {
  DroneWorld w;
  o_drohne* d = w.drone();
  w.setState(d, "ai_wait");
  w.step(1, false);
  auto* ship = static_cast<o_mutterschiff*>(w.level->motherShip.get());
  ASSERT_NE(ship, nullptr);
  ASSERT_EQ(ship->drohnen.size(), 1);
  fC_befehlAnDieDrohne(w.player, 26);
  EXPECT_TRUE(w.in(d, "weg_beamen"));
  EXPECT_EQ(ship->drohnen.size(), 0);
  EXPECT_EQ(lines().back(), "DROHNE WIRD WEGGEBEAMT!");
  w.step(40);
  EXPECT_EQ(w.player->drohne.get(), nullptr);
}

TEST(DroneCommands, FollowStopsNearerThanFourAndAHalfAndResumesBeyondFiveAndAHalf) {
  DroneWorld w;
  o_drohne* d = w.drone(0, 3);
  w.setState(d, "ai_wait");
  w.step(1);
  SL_call(d, slot_drohne_followMe);
  w.step(1);
  ASSERT_TRUE(w.in(d, "ai_follow"));
  w.player->position = {0, 0, 20};  // the player walks on
  w.step(2);
  EXPECT_TRUE(w.in(d, "ai_follow"));
  EXPECT_FLOAT_EQ(d->ziel_pos.z, 20);
  EXPECT_FLOAT_EQ(d->ziel_pos.y, -0.4f);
  d->position = {0, 0, 16};  // the walk brought it within 4.5
  w.step(2);
  EXPECT_TRUE(w.in(d, "ai_follow_wait"));
  w.player->position = {0, 0, 21};  // 5 away: stays
  w.step(2);
  EXPECT_TRUE(w.in(d, "ai_follow_wait"));
  w.player->position = {0, 0, 22};  // 6 away: follows again
  w.step(2);
  EXPECT_TRUE(w.in(d, "ai_follow"));
}

TEST(DroneCommands, ToPositionKeepsThePlaceOfTheOrderAndStopsWithinFive) {
  DroneWorld w;
  o_drohne* d = w.drone(0, -20);
  w.setState(d, "ai_wait");
  w.step(1, false);
  w.player->position = {10, 0, 10};
  SL_call(d, slot_drohne_goToMyCurrentPosition);
  w.player->position = {40, 0, 40};  // walks on after the order
  w.step(2);
  ASSERT_TRUE(w.in(d, "ai_to_position"));
  EXPECT_FLOAT_EQ(d->ziel_pos.x, 10);
  EXPECT_FLOAT_EQ(d->ziel_pos.y, -0.8f);
  d->position = {10, 0, 6};
  w.step(2);
  EXPECT_TRUE(w.in(d, "ai_wait"));
  EXPECT_EQ(d->befehl, 4);
  EXPECT_EQ(w.level->speechSample, int(0x20001405));
}

TEST(DroneCommands, BackMoreThanTenFromThePlayerWaits) {
  DroneWorld w;
  o_drohne* d = w.drone(0, 3);
  w.setState(d, "ai_wait");
  w.step(1, false);
  SL_call(d, slot_drohne_goBackward);
  w.step(2, false);
  ASSERT_TRUE(w.in(d, "ai_backward"));
  d->position = {0, 0, 8};
  w.step(1);
  EXPECT_TRUE(w.in(d, "ai_backward"));
  d->position = {0, 0, 11};
  w.step(2);
  EXPECT_TRUE(w.in(d, "ai_wait"));
  EXPECT_EQ(d->befehl, 4);
}

// ------------------------------------------------------------------ the retreat

TEST(DroneRetreat, ThePlayerWalkingIntoTheWaitingDronePushesItAwayAlongTheFirstFreeHeading) {
  // The player stands south of the drone: away is yaw 0 (+z).
  const struct {
    const char* what;
    std::vector<int> blocked;
    int yaw;  // -1: all blocked
  } cases[] = {
      {"free straight on", {}, 0},
      {"straight on blocked: +45", {0}, 45},
      {"then +90", {0, 45}, 90},
      {"then -45", {0, 45, 90}, 315},
      {"then -90", {0, 45, 90, 315}, 270},
      {"then -135", {0, 45, 90, 315, 270}, 225},
      {"then +135", {0, 45, 90, 315, 270, 225}, 135},
      {"all seven blocked", {0, 45, 90, 315, 270, 225, 135}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DroneWorld w;
    o_drohne* d = w.drone(0, 3);
    d->angles = {0, 77, 0};
    w.setState(d, "ai_wait");
    w.step(1, false);
    blockedYaws() = c.blocked;
    SL_call(d, slot_base_touchedObject, static_cast<TXslObject*>(w.player));
    w.step(1, false);
    if (c.yaw < 0) {
      EXPECT_TRUE(w.in(d, "ai_backward_wait"));
      EXPECT_FLOAT_EQ(d->angles.y, 77) << "the old angles";
      continue;
    }
    ASSERT_TRUE(w.in(d, "ai_backward"));
    const float a = float(c.yaw) * kSlDegToRad;
    EXPECT_NEAR(d->ziel_pos.x, 5 * std::sin(a), 0.2f);
    EXPECT_NEAR(d->ziel_pos.z, 3 + 5 * std::cos(a), 0.2f);
  }
}

TEST(DroneRetreat, OnlyTheWaitingDroneIsPushed) {
  DroneWorld w;
  o_drohne* d = w.drone(0, 3);
  w.setState(d, "ai_follow_wait");
  w.step(1, false);
  SL_call(d, slot_base_touchedObject, static_cast<TXslObject*>(w.player));
  w.step(1, false);
  EXPECT_TRUE(w.in(d, "ai_follow_wait"));
}

// ------------------------------------------------------------------ begging, messages, warnings, pickups

TEST(DroneBegging, PlasmaAtMostEveryThirtyToFortyNineSecondsOnlyWhileShieldAndHealthAreLow) {
  DroneWorld w;
  o_drohne* d = w.drone();
  const struct { int shield, health, result; } cases[] = {{80, 10, 0}, {79, 70, 0}, {79, 69, 1}};
  for (const auto& c : cases) {
    d->p_plasma = c.shield;
    d->a_plasma = c.health;
    d->bettel_plasma_zeit = 0;
    EXPECT_EQ(SL_call(d, slot_drohne_bettelmeldung_plasma_evtl_starten), c.result) << c.shield << " " << c.health;
  }
  EXPECT_EQ(lines().back(), "NEED PLASMA !");
  const float next = d->bettel_plasma_zeit - w.level->levelTime;
  EXPECT_GE(next, 30);
  EXPECT_LT(next, 50);
  EXPECT_EQ(SL_call(d, slot_drohne_bettelmeldung_plasma_evtl_starten), 0) << "too soon";
  w.level->levelTime += next;
  EXPECT_EQ(SL_call(d, slot_drohne_bettelmeldung_plasma_evtl_starten), 1);
}

TEST(DroneMessages, DelayedMessagesOnePerCallInTimeOrderAndNoneWhileDead) {
  DroneWorld w;
  o_drohne* d = w.drone();
  SL_call(d, slot_drohne_fuege_verzoegerte_drohnen_meldung_ein, 21, 2.0f);
  SL_call(d, slot_drohne_fuege_verzoegerte_drohnen_meldung_ein, 19, 1.0f);
  SL_call(d, slot_drohne_teste_und_starte_verzoegerte_drohnen_meldungen);
  EXPECT_TRUE(lines().empty()) << "not yet";
  w.level->levelTime += 3;
  SL_call(d, slot_drohne_teste_und_starte_verzoegerte_drohnen_meldungen);
  EXPECT_EQ(lines(), std::vector<std::string>{"FOLLOW!"});
  d->a_plasma = 0;
  SL_call(d, slot_drohne_teste_und_starte_verzoegerte_drohnen_meldungen);
  EXPECT_EQ(lines().size(), 1u) << "dead";
  d->a_plasma = 1;
  SL_call(d, slot_drohne_teste_und_starte_verzoegerte_drohnen_meldungen);
  EXPECT_EQ(lines().back(), "WAIT!");
}

TEST(DroneWarning, ADeadDroneWarnsNobody) {
  DroneWorld w;
  SLregisterEnemies();
  o_drohne* d = w.drone(0, 0);
  r_vector nearAt{0, 0, 10}, turn{0, 0, 0};
  auto* near = SL_new<o_enemy, int, r_vector&, r_vector&>(kDroneModel, nearAt, turn);
  d->a_plasma = 0;
  SL_call(d, slot_drohne_informNearEnemysAboutMe);
  EXPECT_EQ(near->ziel.get(), nullptr);
}

TEST(DronePickups, RocketsAndGuidedRocketsRaiseTheStocksOtherProjectilesNothing) {
  DroneWorld w;
  o_drohne* d = w.drone();
  SL_call(d, slot_drohne_projektilAufgehoben, int(0xA000F008u), 5);
  SL_call(d, slot_drohne_projektilAufgehoben, int(0xA000F007u), 5);
  SL_call(d, slot_drohne_projektilAufgehoben, int(0xA000F007u), 5);
  SL_call(d, slot_drohne_projektilAufgehoben, int(0xA000F009u), 5);
  EXPECT_EQ(d->raketen, 1);
  EXPECT_EQ(d->lenkraketen, 2);
}

TEST(DronePickups, PlasmaAndAmmunitionAreClampedToTheMaxima) {
  DroneWorld w;
  o_drohne* d = w.drone();
  d->a_plasma = 150;
  GLdroneTakePlasma(d, 100, 10);
  EXPECT_EQ(d->a_plasma, 200);
  EXPECT_EQ(d->p_plasma, 200);
  d->ez = 990;
  d->partikel_max = 50;
  GLdroneTakeAmmo(d, 80, 20, 0);
  EXPECT_EQ(d->ez, 1000);
  EXPECT_EQ(d->partikel, 50);
}

}  // namespace drone_test
