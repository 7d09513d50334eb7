// The player's keys on the game host: the drone command a key combination sends, each developer key on a
// creature, base enemies and the player, quick save refused dead or in a network game, quick load refused only on
// another build's record, checkKeys doing nothing for a dead player while the dead keys still work, and a dead
// network player's frags table.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/menu/sl_controls.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/player/sl_player_keys.h"
#include "game/scripts/player/sl_player_slots.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "input/xinput.h"
#include "support/HostHarness.h"
#include "support/log_capture.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"

namespace {

constexpr uint32_t kKeysModel = 0x00307183;

std::vector<int> gCommands;
void recordCommand(TXslObject*, int command) { gCommands.push_back(command); }
int gTableShown = 0;
void countTable() { ++gTableShown; }

class PlayerKeys : public ::testing::Test {
 protected:
  PlayerKeys() {
    h.pass();
    tools::Spr3Builder m;
    m.box({-0.5f, -1.8f, -0.5f}, {0.5f, 0, 0.5f});
    m.frame({0, {}});
    m.sequence(0x1234, 0.0f, 1.0f, 1);
    models.spr3(kKeysModel, m.build());
    gCommands.clear();
    SL_setfunction<void(TXslObject*, int)>(std::string_view("befehlAnDieDrohne"), &recordCommand);
  }
  ~PlayerKeys() override { releaseAll(); }

  o_player_beine* player() {
    return SL_new<o_player_beine>(int(kKeysModel), r_vector{1, 0, 2}, r_vector{0, 0, 0}, 0,
                                  static_cast<TXslObject*>(nullptr));
  }
  // Signals held for the next read (the input update is not run, so they stay until released).
  void hold(std::initializer_list<int> signals) {
    for (const int s : signals) GLinputGet()[s] = 1;
  }
  void releaseAll() { std::fill(GLinputGet(), GLinputGet() + kInputSignals, 0.0f); }
  static bool dead(TXslObject* o) { return reinterpret_cast<const uint32_t*>(o)[0] == 0; }
  o_world* world() { return static_cast<o_world*>(fA_getworldobject()); }

  testsupport::HostHarness h;
  tools::Spr3TestEntries models;
};

TEST_F(PlayerKeys, DroneCommandOfEachKeyCombination) {
  const struct {
    std::vector<int> held;
    std::vector<int> sent;
  } cases[] = {
      {{}, {}}, {{19}, {19}}, {{19, 23}, {23}}, {{19, 23, 26}, {26}}, {{25}, {25}}, {{20, 24}, {24}},
  };
  o_player_beine* p = player();
  for (const auto& c : cases) {
    releaseAll();
    for (const int s : c.held) GLinputGet()[s] = 1;
    gCommands.clear();
    fB_drohnenBefehlsShortcutsAbfragenUndBefehleSenden(p);
    EXPECT_EQ(gCommands, c.sent) << "held " << c.held.size();
  }
  gCommands.clear();
  fB_drohnenBefehlsShortcutsAbfragenUndBefehleSenden(nullptr);
  EXPECT_TRUE(gCommands.empty()) << "nothing for a null player";
}

TEST_F(PlayerKeys, CheckKeysSendsTheDroneCommandAliveAndNothingDead) {
  o_player_beine* p = player();
  hold({19, 23});
  SL_call(p, slot_player_beine_checkKeys);
  EXPECT_EQ(gCommands, std::vector<int>{23});
  gCommands.clear();
  p->tot = 1;
  SL_call(p, slot_player_beine_checkKeys);
  EXPECT_TRUE(gCommands.empty()) << "checkKeys does nothing at all while dead";
  // The dead keys read the hotkeys only: key 57 brings the player back.
  releaseAll();
  hold({57});
  p->a_plasma = 0;
  SL_call(p, slot_player_beine_get_dead_keys);
  EXPECT_EQ(p->tot, 0);
  EXPECT_EQ(p->a_plasma, 100);
  EXPECT_EQ(p->p_plasma, 100);
}

TEST_F(PlayerKeys, DeveloperKeysOnEnemiesAndThePlayer) {
  o_player_beine* p = player();
  r_vector at{5, 0, 5}, angles{0, 0, 0};
  o_enemy* creature = SL_new<o_enemy, int, r_vector&, r_vector&>(int(kKeysModel), at, angles);
  o_baseenemy* guard = SL_new<o_baseenemy, r_vector&, int>(at, int(kKeysModel));
  o_baseenemy* other = SL_new<o_baseenemy, r_vector&, int>(at, int(kKeysModel));
  other->mood = 1;

  hold({65});
  fB_tmpTastenAbfragen(p);
  EXPECT_EQ(creature->treffer, 100000) << "65: the enemies' hit points";
  releaseAll();

  hold({67});
  fB_tmpTastenAbfragen(p);
  EXPECT_FLOAT_EQ(guard->mood, 1) << "67: parked";
  EXPECT_EQ(guard->stateCrc, GLcrc32("nothing"));
  EXPECT_FLOAT_EQ(other->mood, 100) << "67: one parked already goes back";
  EXPECT_EQ(other->stateCrc, GLcrc32("wander"));
  releaseAll();

  hold({64});
  fB_tmpTastenAbfragen(p);
  EXPECT_EQ(p->unsichtbar, 1);
  EXPECT_FLOAT_EQ(p->unsichtbar_bis, 1000000);
  releaseAll();

  hold({57});
  fB_tmpTastenAbfragen(p);
  EXPECT_EQ(p->ez, 100);
  EXPECT_FLOAT_EQ(p->trillium, 100);
  EXPECT_EQ(p->partikel, 100);
  for (int k = 0; k < kPlayerLauncherKinds; ++k) EXPECT_EQ(p->projektile[k], 10) << k;
  for (int w = 1; w <= 7; ++w) EXPECT_EQ(p->waffe_vorhanden[w], 1) << w;
  releaseAll();

  hold({46});
  p->flags |= kPlayerNoPhysics;
  fB_tmpTastenAbfragen(p);
  EXPECT_EQ(p->ohne_physik, 1);
  fB_tmpTastenAbfragen(p);
  EXPECT_EQ(p->ohne_physik, 0);
  EXPECT_EQ(p->flags & kPlayerNoPhysics, 0u) << "leaving no-physics walking clears the flag when not flying";
  EXPECT_EQ(p->sprungsperre, 0);
  releaseAll();

  hold({63});
  const int rays = world()->sightRays;
  fB_tmpTastenAbfragen(p);
  EXPECT_EQ(world()->sightRays, !rays);
  releaseAll();

  hold({61});
  const int mode = world()->rendererMode;
  fB_tmpTastenAbfragen(p);
  EXPECT_EQ(world()->rendererMode, !mode);
  EXPECT_EQ(world()->rendererRequest, world()->rendererMode);
  releaseAll();

  hold({51});
  fB_tmpTastenAbfragen(p);
  EXPECT_TRUE(dead(creature));
  EXPECT_TRUE(dead(guard));
  EXPECT_TRUE(dead(other));
  EXPECT_FALSE(dead(p));
}

TEST_F(PlayerKeys, QuickSaveRefusedDeadOrInANetworkGame) {
  SLstr<16> quick;
  quick = "quick";
  o_player_beine* p = player();
  hold({42});
  p->tot = 1;
  fB_tmpTastenAbfragen(p);
  EXPECT_EQ(fB_interpreterLoadFileAvailable(*quick.s()), 0) << "dead: nothing saved";

  p->tot = 0;
  auto* level = SL_new<o_levelTest>(static_cast<TXslObject*>(world()));
  level->serverFlag = 1;
  p->level = level;
  fB_tmpTastenAbfragen(p);
  EXPECT_EQ(fB_interpreterLoadFileAvailable(*quick.s()), 0) << "network game: nothing saved";

  level->serverFlag = 0;
  testsupport::LogCapture log;
  fB_tmpTastenAbfragen(p);
  EXPECT_TRUE(log.contains("player: quick save"));
  EXPECT_EQ(fB_interpreterLoadFileAvailable(*quick.s()), 0) << "the record waits for its image";
  releaseAll();
  h.pass();
  EXPECT_EQ(fB_interpreterLoadFileAvailable(*quick.s()), 1) << "alive in single player: saved";
}

TEST_F(PlayerKeys, QuickLoadRefusedOnlyForAnotherBuildsRecord) {
  SLstr<16> quick;
  quick = "quick";
  o_player_beine* p = player();
  auto* level = SL_new<o_levelTest>(static_cast<TXslObject*>(world()));
  p->level = level;
  o_options& o = *GLoptionsObject();
  o.load_level = 35;
  hold({42});
  fB_tmpTastenAbfragen(p);
  releaseAll();
  h.pass();

  // A save of another level loads that level.
  o.load_level = 17;
  o.saveCheckValue += 1;
  hold({43});
  testsupport::LogCapture log;
  fB_tmpTastenAbfragen(p);
  EXPECT_TRUE(log.contains("player: quick load refused"));
  EXPECT_EQ(level->teardownRequested, 0);
  EXPECT_EQ(o.load_level, 17);

  o.saveCheckValue -= 1;
  fB_tmpTastenAbfragen(p);
  EXPECT_EQ(o.load_level, 35);
  EXPECT_EQ(level->teardownRequested, 1);
  EXPECT_EQ(std::string(SL_strview(o.saveGameName.s())), "quick");
  EXPECT_EQ(world()->stateCrc, GLcrc32("load_level"));
}

// A quick load, like a slot load from the menu, writes the options file first: the loaded world reads its settings
// from there, so a brightness set after the last write is not lost.
TEST_F(PlayerKeys, QuickLoadWritesTheOptionsFileFirst) {
  o_player_beine* p = player();
  p->level = SL_new<o_levelTest>(static_cast<TXslObject*>(world()));
  o_options& o = *GLoptionsObject();
  hold({42});
  fB_tmpTastenAbfragen(p);
  releaseAll();
  h.pass();
  o.nBrightness = 1234;
  hold({43});
  fB_tmpTastenAbfragen(p);
  releaseAll();
  std::ifstream in(h.dir().path() / "options.txt");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("\nnBrightness         1234\n"), std::string::npos) << text.str();
}

// Through the default bindings: keys pressed on the scripted keyboard reach the player as the controls define them.
TEST_F(PlayerKeys, DroneFunctionKeysThroughTheBindings) {
  o_player_beine* p = player();
  p->TXslObject::flags |= 1;  // not stepped: its movement states would read the keys too; the test calls checkKeys
  h.pass();                   // the devices are acquired at their first read; what happened before is lost
  releaseAll();
  h.holdKey(0x3B, true);  // F1: go to position (19)
  h.holdKey(0x3F, true);  // F5: attack (23)
  h.pass();
  SL_call(p, slot_player_beine_checkKeys);
  EXPECT_EQ(gCommands, std::vector<int>{23});
  gCommands.clear();
  h.pass();
  SL_call(p, slot_player_beine_checkKeys);
  EXPECT_TRUE(gCommands.empty()) << "a command key counts once per press";
  h.holdKey(0x42, true);  // F8: beam the drone (26) wins over the held ones
  h.holdKey(0x3B, false);
  h.holdKey(0x3B, true);
  h.pass();
  SL_call(p, slot_player_beine_checkKeys);
  EXPECT_EQ(gCommands, std::vector<int>{26});
}

// F12 belongs to the host, which quits before the frame runs; F10 saves.
TEST_F(PlayerKeys, QuickSaveOnF10WhileF12EndsTheGameUnsaved) {
  SLstr<16> quick;
  quick = "quick";
  o_player_beine* p = player();
  h.pass();
  releaseAll();
  h.holdKey(0x44, true);  // F10
  h.pass();
  fB_tmpTastenAbfragen(p);
  EXPECT_EQ(fB_interpreterLoadFileAvailable(*quick.s()), 1);
}

TEST_F(PlayerKeys, F12QuitsTheHostBeforeAnyQuickSave) {
  SLstr<16> quick;
  quick = "quick";
  h.pass();
  releaseAll();
  h.holdKey(0x58, true);  // F12
  EXPECT_FALSE(h.pass()) << "the host's quit key ends the loop";
  EXPECT_EQ(fB_interpreterLoadFileAvailable(*quick.s()), 0);
}

o_player_beine* onlyPlayer() {
  o_player_beine* found = nullptr;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "player_beine")) found = static_cast<o_player_beine*>(o);
  return found;
}

// The whole round: the save is written at the frame's end, the player dies, and the quick load brings back the
// world as saved, with the player alive where it stood.
TEST_F(PlayerKeys, QuickSaveDieQuickLoadBringsThePlayerBackAlive) {
  o_player_beine* p = player();
  p->a_plasma = 80;
  hold({42});
  fB_tmpTastenAbfragen(p);
  releaseAll();
  h.pass();
  p = onlyPlayer();
  ASSERT_NE(p, nullptr);
  p->a_plasma = 0;
  p->tot = 1;
  p->position = CXvec3{9, 9, 9};
  hold({43});
  fB_tmpTastenAbfragen(p);  // the dead keys read it too
  releaseAll();
  EXPECT_EQ(world()->stateCrc, GLcrc32("load_level"));
  h.pass();  // the world asks for the load
  h.pass();  // done at the frame's end
  p = onlyPlayer();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->tot, 0);
  EXPECT_EQ(p->a_plasma, 80);
  EXPECT_FLOAT_EQ(p->position.x, 1);
  EXPECT_FLOAT_EQ(p->position.z, 2);
}

// Developer key 57 (A, with cheat keys on) revives a dead player from its dead state.
TEST_F(PlayerKeys, KeyAOfTheCheatKeysRevivesTheDeadPlayer) {
  o_options& o = *GLoptionsObject();
  o.cheat_keys = 1;
  fB_selectInputDevice(&o);
  o_player_beine* p = player();
  p->a_plasma = 0;
  p->tot = 1;
  SL_stateset(p, GLcrc32("ai_dead"));
  h.pass();
  EXPECT_EQ(p->stateCrc, GLcrc32("ai_dead"));
  h.holdKey(0x1E, true);
  h.pass();
  EXPECT_EQ(p->tot, 0);
  EXPECT_EQ(p->a_plasma, 100);
  EXPECT_EQ(p->stateCrc, GLcrc32("z_wait"));
}

TEST_F(PlayerKeys, ADeadNetworkPlayerSeesTheFragsTableTwoSecondsAndThenUntilItPressesFire) {
  SL_setfunction<void()>(std::string_view("show_net_status"), &countTable);
  o_player_beine* p = player();
  auto* level = SL_new<o_levelTest>(static_cast<TXslObject*>(world()));
  level->clientFlag = 1;
  p->level = level;
  p->netz_id = 1;
  p->a_plasma = 0;
  p->tot = 1;
  SL_stateset(p, GLcrc32("ai_dead"));
  unsigned t = 100000;
  GLslcppStepObject(p, t);  // the state's entry; the time counts from here
  gTableShown = 0;
  const auto seconds = [&](float s) {
    for (int i = 0; i < int(s * 10 + 0.5f); ++i) GLslcppStepObject(p, t += 100);
  };
  seconds(1.0f);
  EXPECT_EQ(p->stateCrc, GLcrc32("ai_dead"));
  EXPECT_EQ(gTableShown, 10) << "the table in each frame";
  hold({39});
  seconds(0.5f);
  EXPECT_EQ(p->stateCrc, GLcrc32("ai_dead")) << "fire before two seconds are up";
  releaseAll();
  seconds(3.0f);
  EXPECT_EQ(p->stateCrc, GLcrc32("ai_dead")) << "nothing pressed: it stays, with the table";
  EXPECT_EQ(gTableShown, 45);
  for (const int signal : {39, 38, 13}) {
    SCOPED_TRACE(signal);
    SL_stateset(p, GLcrc32("ai_dead"));
    GLslcppStepObject(p, t += 100);
    seconds(2.5f);
    hold({signal});
    GLslcppStepObject(p, t += 100);
    releaseAll();
    EXPECT_EQ(p->stateCrc, GLcrc32("removing")) << "going on after two seconds";
  }
}

TEST_F(PlayerKeys, LadderTouchAndTheFlagsReset) {
  o_player_beine* p = player();
  SL_call(p, slot_base_touchedEntity, static_cast<TXslObject*>(p));
  EXPECT_EQ(p->leiter, 0) << "only a ladder counts";
  p->leiter = 1;
  SL_call(p, slot_player_beine_resetteLeiterFlag);
  EXPECT_EQ(p->leiter_vorher, 1);
  EXPECT_EQ(p->leiter, 0);
}

TEST_F(PlayerKeys, AngryEnemiesAreCounted) {
  o_player_beine* p = player();
  SL_call(p, slot_player_beine_sauer_auf_mich, static_cast<TXslObject*>(nullptr));
  SL_call(p, slot_player_beine_sauer_auf_mich, static_cast<TXslObject*>(nullptr));
  SL_call(p, slot_player_beine_nicht_mehr_sauer, static_cast<TXslObject*>(nullptr));
  EXPECT_EQ(p->angreifer, 1);
}

}  // namespace
