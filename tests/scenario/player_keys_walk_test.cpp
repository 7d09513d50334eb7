// The player's keys while it walks on a built level, pressed on the scripted keyboard through the game's bindings:
// the drone command a combination of function keys sends (recorded where the drone's command function is looked
// up), developer keys on stand-in enemies and on the player, and quick save refused dead or in a network game.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xregistry.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/menu/sl_quickmenu.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "platform/settings_root.h"
#include "player_world.h"
#include "support/log_capture.h"

namespace {

using namespace playerworld;

std::vector<int>& droneCommands() {
  static std::vector<int> sent;
  return sent;
}
void recordDroneCommand(TXslObject*, int command) { droneCommands().push_back(command); }

tools::Lev1Builder keysHall() {
  tools::Lev1Builder b = hall(1);
  b.addEntity(playerStart({8, kFloor, 16}, 0));
  return b;
}

// Presses the keys together for one pass and lets them go.
void press(PlayerRun& run, std::initializer_list<uint8_t> keys) {
  for (const uint8_t k : keys) run.key(k, true);
  run.frames(1);
  for (const uint8_t k : keys) run.key(k, false);
  run.frames(1);
}

bool quickSaveExists() {
  SLstr<16> quick;
  quick = "quick";
  return fB_interpreterLoadFileAvailable(*quick.s()) != 0;
}

TEST(PlayerKeysWalking, FunctionKeyCombinationsSendOneDroneCommandTable) {
  const struct {
    std::vector<uint8_t> keys;
    std::vector<int> sent;
  } cases[] = {
      {{0x3B}, {19}},              // F1 alone
      {{0x3B, 0x3F}, {23}},        // F1 and F5: the highest of 19..25
      {{0x3B, 0x3F, 0x42}, {26}},  // with F8: beaming wins
      {{0x3C, 0x40}, {24}},
  };
  PlayerRun run(keysHall());
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  SL_setfunction<void(TXslObject*, int)>(std::string_view("befehlAnDieDrohne"), &recordDroneCommand);
  run.frames(5);
  run.key(kForward, true);
  run.frames(10);
  for (const auto& c : cases) {
    droneCommands().clear();
    for (const uint8_t k : c.keys) run.key(k, true);
    run.frames(3);
    for (const uint8_t k : c.keys) run.key(k, false);
    run.frames(1);
    EXPECT_EQ(droneCommands(), c.sent) << "keys " << c.keys.size();
  }
  EXPECT_TRUE(run.inState("z_run")) << "walking on through it";
}

TEST(PlayerKeysWalking, DeveloperKeysOnStandInEnemiesAndThePlayerTable) {
  PlayerRun run(keysHall(), "cheat_keys 1\n");
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  r_vector at{40, kFloor, 16}, turn{0, 0, 0};
  auto* creature = SL_new<o_enemy, int, r_vector&, r_vector&>(0, at, turn);
  TXslObject* guard = SL_newByName<r_vector&, int>("baseenemy", at, 0);
  ASSERT_TRUE(guard && GLslcppObjectIsA(guard, "baseenemy"));
  run.frames(5);
  run.key(kForward, true);
  run.frames(5);
  press(run, {0xD2});  // 65: the enemies' hit points
  EXPECT_EQ(creature->treffer, 100000);
  press(run, {0x18});  // 67: enemies parked
  EXPECT_EQ(guard->stateCrc, GLcrc32("nothing"));
  press(run, {0xC7});  // 64: the player unseen
  EXPECT_EQ(p->unsichtbar, 1);
  press(run, {0x1E});  // 57: ammunition
  EXPECT_EQ(p->ez, 100);
  EXPECT_EQ(p->partikel, 100);
  EXPECT_TRUE(run.inState("z_run"));
}

TEST(PlayerKeysWalking, WithoutTheCheatKeysOptionDeveloperKeysDoNothing) {
  PlayerRun run(keysHall());
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  run.frames(5);
  press(run, {0xC7});
  press(run, {0x1E});
  EXPECT_EQ(p->unsichtbar, 0);
  EXPECT_EQ(p->ez, 0);
}

TEST(PlayerKeysWalking, QuickSaveRefusedDeadOrInANetworkGameAndMadeOtherwise) {
  PlayerRun run(keysHall());
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  run.frames(5);
  run.key(kForward, true);
  run.frames(5);
  o_levelTest* level = run.host.level();
  ASSERT_NE(level, nullptr);
  level->serverFlag = 1;
  press(run, {0x44});  // F10
  EXPECT_FALSE(quickSaveExists()) << "network game";
  level->serverFlag = 0;
  // Dead: a hit that kills.
  SL_call(p, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 1000.0f, 0);
  run.frames(2);
  ASSERT_EQ(p->tot, 1);
  press(run, {0x44});
  EXPECT_FALSE(quickSaveExists()) << "dead";
}

TEST(PlayerKeysWalking, QuickSaveWhileWalkingIsMade) {
  PlayerRun run(keysHall());
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  run.frames(5);
  run.key(kForward, true);
  run.frames(5);
  press(run, {0x44});
  EXPECT_TRUE(quickSaveExists());
}

// The disk refuses the quick save's image (a full disk): the old save stays whole, its record too, the player reads
// it on the quick menu's lines and the log names it; F9 then loads the old save. A record whose image is gone (a
// save that never finished) is refused before the level is torn down: the running game stays.
TEST(PlayerKeysWalking, AQuickSaveTheDiskRefusesKeepsTheOldSaveAndF9WithoutAnImageKeepsTheGame) {
  PlayerRun run(keysHall());
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  run.frames(5);
  press(run, {0x44});  // F10
  run.frames(1);
  ASSERT_TRUE(quickSaveExists());
  const auto stored = [](const char* key, const char* name) {
    unsigned size = 0, type = 0;
    GLregistryRead(key, name, nullptr, &size, &type);
    std::vector<uint8_t> bytes(size);
    GLregistryRead(key, name, bytes.data(), &size, &type);
    return bytes;
  };
  const std::vector<uint8_t> oldImage = stored("Interpreter", "quick"), oldInfo = stored("Config", "quick.info");
  ASSERT_GT(oldImage.size(), 64u);

  run.key(kForward, true);
  run.frames(5);
  testsupport::LogCapture log;
  platform::setAtomicWriteFault(64);  // the record would pass, the image does not
  press(run, {0x44});
  run.frames(1);
  platform::setAtomicWriteFault(std::nullopt);
  EXPECT_EQ(stored("Interpreter", "quick"), oldImage) << "the old save stays";
  EXPECT_EQ(stored("Config", "quick.info"), oldInfo) << "and its record";
  EXPECT_TRUE(log.contains("world: Spielstand quick nicht gespeichert")) << log.text();
  const auto* menu = static_cast<const o_quickmenu*>(p->quickmenu.get());
  ASSERT_NE(menu, nullptr);
  const std::vector<std::string> lines = GLquickmenuLines(menu);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "SPEICHERN FEHLGESCHLAGEN"), lines.end());

  // A record without its image: F9 is refused and the level plays on.
  ASSERT_TRUE(GLregistryDelete("Interpreter", "quick"));
  o_levelTest* level = run.host.level();
  ASSERT_NE(level, nullptr);
  log.clear();
  press(run, {0x43});  // F9
  run.frames(3);
  EXPECT_TRUE(log.contains("player: quick load refused")) << log.text();
  EXPECT_EQ(run.host.level(), level);
  EXPECT_EQ(level->teardownRequested, 0);
  EXPECT_TRUE(run.inState("z_run")) << "walking on";
}

}  // namespace
