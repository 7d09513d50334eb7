// The fire button's blow with the gripper against level entities: a shootable button within the gripper's reach is
// shot once, in the frame the blow's shot frame passes and not on the press, through the temporary shot that carries
// the blow to an entity; one 5 units off is not touched; a plain brush of the level (an entity no class took) within
// reach takes nothing and the game goes on.
#include <gtest/gtest.h>

#include "core/xcrc32.h"
#include "game/physics/physics.h"
#include "game/scripts/player/sl_player_oben.h"
#include "game/scripts/world/sl_func_door.h"
#include "game/scripts/world/sl_trigger_core.h"
#include "player_world.h"

namespace playerpunch {

using playerworld::kFloor;
using playerworld::PlayerRun;

constexpr int kFireButton = 0;  // the first mouse button: the fire signal

// The player at (16, 16) facing +z; a brush of class `className` `ahead` units in front of its feet.
tools::Lev1Builder punchHall(const char* className, float ahead) {
  tools::Lev1Builder b = playerworld::hall(1);
  b.addEntity(playerworld::playerStart({16, kFloor, 16}, 0));
  b.addEntity({.className = className,
               .props = {{"name", "target"}, {"#2F48676F", "1"}, {"wait", "-1"}},  // shootable
               .geometry = tools::lev1BoxPlanes({15.5f, kFloor - 1.8f, 16 + ahead}, {16.5f, kFloor, 16.4f + ahead}),
               .material = "stone"});
  return b;
}

// Presses fire for one pass; the upper body's blow starts at one of the gripper's two sequences.
float punch(PlayerRun& run, o_player_oben* oben) {
  run.button(kFireButton, true);
  run.frames(1);
  run.button(kFireButton, false);
  EXPECT_EQ(oben->stateCrc, GLcrc32("z_attack")) << "the blow starts";
  const float start = GLwordFloat(oben, 19);
  EXPECT_TRUE(start == 27.0f || start == 28.333f) << start;
  return start;
}

TEST(PlayerPunch, AShootableButtonInReachIsShotAtTheBlowsShotFrameAndOneFarOffIsNot) {
  const struct {
    const char* where;
    float ahead;
    bool shot;
  } cases[] = {{"1 unit ahead", 1.0f, true}, {"5 units ahead", 5.0f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    PlayerRun run(punchHall("func_button", c.ahead), "", {.texts = {"../effects/blasts.txt"}});
    o_player_beine* p = run.player();
    ASSERT_NE(p, nullptr);
    run.frames(10);
    auto* button = static_cast<o_func_button*>(GLtriggerResolveName(nullptr, "target"));
    ASSERT_TRUE(button && GLslcppObjectIsA(button, "func_button"));
    ASSERT_EQ(button->shootable, 1);
    auto* oben = static_cast<o_player_oben*>(p->oben.get());
    ASSERT_NE(oben, nullptr);
    const float start = punch(run, oben);
    EXPECT_EQ(button->shootable, 1) << "nothing on the press";
    const float shotFrame = start == 27.0f ? 27.333f : 28.667f;
    float shotAt = -1;
    for (int i = 0; i < 40; ++i) {
      run.frames(1);
      if (shotAt < 0 && button->shootable == 0) shotAt = GLwordFloat(oben, 18);
    }
    if (c.shot) {
      EXPECT_GE(shotAt, shotFrame) << "in the frame that passes the shot frame";
      EXPECT_LT(shotAt, shotFrame + 0.034f);
      EXPECT_NE(button->stateCrc, GLcrc32("start")) << "the shot set the button going";
      EXPECT_EQ(p->nahkampf_treffer, 1) << "a hit";
    } else {
      EXPECT_EQ(button->shootable, 1);
      EXPECT_EQ(p->nahkampf_treffer, 0);
    }
  }
}

TEST(PlayerPunch, APlainBrushInReachTakesNothingAndTheGameGoesOn) {
  PlayerRun run(punchHall("func_no_such_class", 1.0f));
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  run.frames(10);
  auto* oben = static_cast<o_player_oben*>(p->oben.get());
  ASSERT_NE(oben, nullptr);
  punch(run, oben);
  run.frames(40);
  EXPECT_EQ(p->nahkampf_treffer, 1) << "the brush was found";
  EXPECT_NE(oben->stateCrc, GLcrc32("z_attack")) << "the blow is over";
}

// Two shootable buttons in reach, both of a class stepped at priority 1 (as every level entity class is): the blow
// goes to the nearer, not to the one the level lists first.
TEST(PlayerPunch, OfTwoEntitiesOfEqualPriorityInReachTheBlowGoesToTheNearer) {
  tools::Lev1Builder b = playerworld::hall(1);
  b.addEntity(playerworld::playerStart({16, kFloor, 16}, 0));
  b.addEntity({.className = "func_button",
               .props = {{"name", "far"}, {"#2F48676F", "1"}, {"wait", "-1"}},
               .geometry = tools::lev1BoxPlanes({15.5f, kFloor - 1.8f, 18.2f}, {16.5f, kFloor, 18.6f}),
               .material = "stone"});
  b.addEntity({.className = "func_button",
               .props = {{"name", "near"}, {"#2F48676F", "1"}, {"wait", "-1"}},
               .geometry = tools::lev1BoxPlanes({15.5f, kFloor - 1.8f, 17.0f}, {16.5f, kFloor, 17.4f}),
               .material = "stone"});
  PlayerRun run(b, "", {.texts = {"../effects/blasts.txt"}});
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  run.frames(10);
  auto* nearButton = static_cast<o_func_button*>(GLtriggerResolveName(nullptr, "near"));
  auto* farButton = static_cast<o_func_button*>(GLtriggerResolveName(nullptr, "far"));
  ASSERT_TRUE(nearButton && GLslcppObjectIsA(nearButton, "func_button"));
  ASSERT_TRUE(farButton && GLslcppObjectIsA(farButton, "func_button"));
  auto* oben = static_cast<o_player_oben*>(p->oben.get());
  ASSERT_NE(oben, nullptr);
  punch(run, oben);
  run.frames(40);
  EXPECT_EQ(nearButton->shootable, 0) << "the nearer is shot";
  EXPECT_EQ(farButton->shootable, 1);
}

}  // namespace playerpunch
