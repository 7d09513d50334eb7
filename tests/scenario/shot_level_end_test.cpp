// A level ended in the middle of a fight: shots in flight, a blast with its push, debris, splinters of a broken
// pane (temporary meshes), smoke, sprites and emitters are all gone once the next level runs, and no force field
// is left in the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "data/xbit.h"
#include "game/host/Gamemain.h"
#include "game/physics/physics.h"
#include "game/scripts/shots/sl_explosion.h"
#include "game/scripts/shots/sl_moerser_base.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "game/natives/sl_splitter.h"
#include "level/xforcefield.h"
#include "quelm_paths.h"
#include "support/HostHarness.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"

namespace shot_level_end {

TXhostOptions stepOf33() {
  TXhostOptions o;
  std::string error;
  EXPECT_TRUE(GLhostParseArgs({"--headless", "--step", "33"}, o, error)) << error;
  return o;
}

// A stone room 16 units wide with a breakable pane across it at z 8.
tools::Lev1Builder paneRoom() {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  b.addMaterial({.name = "pane", .texture = 0x00010005, .flags = kLev1MatBreakable});
  b.addRoom({.name = "room", .planes = tools::lev1BoxPlanes({0, -8, 0}, {16, 0, 16}), .material = "stone"});
  b.addSolid({.room = "room", .planes = tools::lev1BoxPlanes({4, -6, 7.9f}, {12, -2, 8.1f}), .material = "pane"});
  return b;
}

// Objects of the fight: anything that flies, burns, smokes or shows for a while.
std::vector<std::string> fightObjects() {
  std::vector<std::string> left;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    for (const char* c : {"baseshot", "particle", "basesprite", "light"})
      if (GLslcppObjectIsA(o, c)) left.push_back(GLslcppObjectClass(o)->name);
  return left;
}

TEST(ShotLevelEnd, ALevelEndedMidFightLeavesNoShotsEffectsFieldsOrTemporaryMeshes) {
  testsupport::HostHarness h(stepOf33());
  h.advanceMs = 33;
  const tools::Lev1TestEntries level1(1, paneRoom().build()), level2(2, paneRoom().build());
  h.dir().write("options.txt", "testVersion 1\nshow_menu 0\nload_level 1\n");
  const std::filesystem::path bit = std::filesystem::path(QUELM_TEST_BINARY_DIR).parent_path() / "bit";
  GLbitFilePath((bit / "effects.bit").string().c_str());  // the blast's figure
  const auto world = [] { return static_cast<o_world*>(fA_getworldobject()); };
  const auto runUntilGame = [&](int n) {
    for (int i = 0; i < n && !(world() && world()->stateCrc == GLcrc32("game")); ++i) h.pass();
    return world() && world()->stateCrc == GLcrc32("game");
  };
  ASSERT_TRUE(runUntilGame(60));
  const int temporaryBefore = GLgameTemporaryItems();  // earlier tests of the process may have left some counted
  // The game's own splinter function and id search (earlier tests of the process may have put others in).
  SL_setfunction<TXsplitterFunc>(kQuelmShotSplitFunction, &destroy_mat);
  GLgameSetTempIdInUse(nullptr);

  // The fight: a blast (its push lasts 0.3 s), a bouncing shot, a rocket on its way and a shot that breaks the pane.
  r_vector centre{8, -1, 4}, east{6, -2, 0}, north{0, 0, 30};
  ASSERT_NE(GLnewExplosion({8, -1, 4}, 0xA000FD04, 0, 100, 45, nullptr), nullptr);
  SL_new<o_moerser_bounce_shot, r_vector&, r_vector&, TXslObject*, TXslObject*, int>(centre, east, nullptr, nullptr, 0);
  SL_new<o_moerser_rocket, r_vector&, r_vector&, TXslObject*, TXslObject*, int, float>(centre, north, nullptr, nullptr,
                                                                                       0, 5.0f);
  auto* shot = SL_new<o_quelm_shot>(0, r_vector{8, -4, 3}, static_cast<TXslObject*>(nullptr));
  GLshotVelocity(shot) = {0, 0, 50};
  for (int i = 0; i < 5; ++i) h.pass();  // the blast's push stands, the pane broke, the shots fly
  ASSERT_GE(GLforcefieldFind({8, -1, 4}), 0) << "the fight's push is on when the level ends";
  ASSERT_FALSE(fightObjects().empty());
  ASSERT_GT(GLgameTemporaryItems(), temporaryBefore) << "the pane's splinters hold temporary meshes";

  world()->nextLevel = 2;
  h.pass();
  ASSERT_TRUE(runUntilGame(30));
  EXPECT_EQ(fightObjects(), std::vector<std::string>{}) << "nothing of the fight outlives its level";
  EXPECT_EQ(GLforcefieldFind({8, -1, 4}), -1) << "no push is left behind";
  EXPECT_EQ(GLgameTemporaryItems(), temporaryBefore) << "the splinters' meshes went with them";
}

}  // namespace shot_level_end
