// The player played with a game controller, through the game's gamepad set-up on the scripted pad: the left stick
// walks (a slight push does nothing), the right stick turns and looks, the left trigger jumps, the right trigger
// punches and A ducks.
#include <gtest/gtest.h>

#include <cmath>

#include "core/xcrc32.h"
#include "platform/input.h"
#include "player_world.h"

namespace {

using namespace playerworld;
using platform::PadButton;

tools::Lev1Builder padHall() {
  tools::Lev1Builder b = hall(1);
  b.addEntity(playerStart({8, kFloor, 8}, 0));
  return b;
}

// The run with the gamepad's set-up, as `quelm --gamepad` makes it.
struct PadRun {
  // The gamepad set-up is a script function found by name, so it can only be called once the run
  // exists. A missing one is reported with EXPECT, since gtest's ASSERT macros can't return out of
  // a constructor; the null check then keeps the call from crashing.
  PadRun() : run(padHall()) {
    auto* setUp = SL_getfunction<void()>(std::string_view("ctrlGamepad"));
    EXPECT_NE(setUp, nullptr);
    if (setUp) setUp();
    run.frames(5);
  }
  // A position holds until the next call for the same axis, so a test must send 0 to let go. The
  // triggers are axes too and go through here, not through `button`.
  void stick(uint32_t axis, float position) { run.host.h.movePad(axis, position); }
  void button(PadButton b, bool down) { run.host.h.holdPadButton(int(b), down); }
  PlayerRun run;
};

TEST(PlayerPad, TheLeftStickWalksOnlyWhenPushedPastHalfway) {
  PadRun pad;
  o_player_beine* p = pad.run.player();
  ASSERT_NE(p, nullptr);
  const CXvec3 start = p->position;
  pad.stick(platform::kPadLeftY, -0.4f);
  pad.run.frames(15);
  EXPECT_NEAR(pad.run.distanceFrom(start), 0.0f, 0.01f) << "a slight push";
  pad.stick(platform::kPadLeftY, -1.0f);
  pad.run.frames(30);
  // Taken while the stick is still pushed, so it holds only the forward walk.
  const CXvec3 ahead = p->position - start;
  EXPECT_GT(pad.run.distanceFrom(start), 3.0f) << "forward";
  pad.stick(platform::kPadLeftY, 0.0f);
  pad.run.frames(20);
  pad.stick(platform::kPadLeftX, 1.0f);
  // Read after the 20 frames of stopping, so that no leftover forward motion counts as sideways.
  const CXvec3 before = p->position;
  pad.run.frames(30);
  pad.stick(platform::kPadLeftX, 0.0f);
  const CXvec3 aside = p->position - before;
  EXPECT_GT(pad.run.distanceFrom(before), 1.0f) << "sideways";
  // Cosine of the angle between the two walks on the ground plane, height left out: (4, 0) and (0,
  // 2) give 0 / (4 * 2) = 0, a right angle. The 0.1 tolerance allows about 6 degrees either way.
  const float cosine =
      (ahead.x * aside.x + ahead.z * aside.z) / (std::hypot(ahead.x, ahead.z) * std::hypot(aside.x, aside.z));
  EXPECT_NEAR(cosine, 0.0f, 0.1f) << "across the way forward";
  pad.run.frames(20);
  const CXvec3 stopped = p->position;
  pad.run.frames(10);
  EXPECT_NEAR(pad.run.distanceFrom(stopped), 0.0f, 0.01f) << "the stick let go";
}

TEST(PlayerPad, TheRightStickTurnsAndLooks) {
  PadRun pad;
  o_player_beine* p = pad.run.player();
  ASSERT_NE(p, nullptr);
  const float yaw = p->angles.y, pitch = p->blickwinkel;
  pad.stick(platform::kPadRightX, 1.0f);
  pad.run.frames(10);
  pad.stick(platform::kPadRightX, 0.0f);
  // One frame with the stick centred comes before the reading, so `turned` is the final yaw that
  // the next ten frames must not change.
  pad.run.frames(1);
  const float turned = p->angles.y - yaw;
  EXPECT_GT(turned, 5.0f) << "right turns the yaw up";
  pad.run.frames(10);
  EXPECT_FLOAT_EQ(p->angles.y - yaw, turned) << "the stick let go stops the turn";
  pad.stick(platform::kPadRightY, -1.0f);
  pad.run.frames(5);
  pad.stick(platform::kPadRightY, 0.0f);
  pad.run.frames(1);
  // A smaller `blickwinkel` looks further up.
  EXPECT_LT(p->blickwinkel, pitch) << "up on the stick, as the mouse moved up";
}

TEST(PlayerPad, TheLeftTriggerJumpsTheRightOnePunchesAndADucks) {
  PadRun pad;
  o_player_beine* p = pad.run.player();
  ASSERT_NE(p, nullptr);
  pad.stick(platform::kPadLeftTrigger, 1.0f);
  pad.run.frames(1);
  EXPECT_TRUE(pad.run.inState("z_jump_stand"));
  pad.stick(platform::kPadLeftTrigger, 0.0f);
  EXPECT_GT(pad.run.framesUntil("z_wait", 90), 0) << "landed";

  // The upper body is an object with its own state, so the punch shows there and not in the legs'
  // state.
  TXslObject* oben = p->oben.get();
  ASSERT_NE(oben, nullptr);
  // Rules out a blow already running, which would let the check after the trigger pass by itself.
  EXPECT_NE(oben->stateCrc, GLcrc32("z_attack"));
  pad.stick(platform::kPadRightTrigger, 1.0f);
  pad.run.frames(2);
  EXPECT_EQ(oben->stateCrc, GLcrc32("z_attack")) << "the gripper's punch";
  pad.stick(platform::kPadRightTrigger, 0.0f);
  pad.run.frames(60);

  pad.button(PadButton::a, true);
  EXPECT_GT(pad.run.framesUntil("z_wait_geduckt", 30), 0);
  pad.button(PadButton::a, false);
  EXPECT_GT(pad.run.framesUntil("z_wait", 60), 0) << "standing up when let go";
}

}  // namespace
