// Shots under the motion pass: the touch calls of each kind of hit in their order, bounces, touch-only objects.
#include <cmath>

#include "core/xtime.h"
#include "game/physics/moves.h"
#include "game/physics/physics.h"
#include "level/xlev1_entity.h"
#include "motion_fixture.h"
#include "tools/lib/level/lev1_motion_fixtures.h"

namespace {

using motiontest::calls;
using tools::kLev1MotionFloor;
using Calls = std::vector<std::string>;

class MotionShots : public MotionWorld {};

TEST_F(MotionShots, PlainShotStopsShortOfTheWallAndTouchesTheLevel) {
  load(tools::lev1MotionRoom({.gravity = 0}));
  // The motion pass runs before the logic steps, so the first frame only steps the shot. After
  // that it goes from z 8 to 10, 12 and 14 and meets the wall in its fourth move, within the five
  // frames below.
  o_mshot* s = shot({8, -4, 8}, {0, 0, 100}, "shot");  // 2 units a frame towards the wall at z = 15.5
  frame();
  EXPECT_EQ(s->position, (CXvec3{8, -4, 8})) << "not stepped yet: not moved";
  frames(5);
  ASSERT_FALSE(calls().empty());
  EXPECT_EQ(calls().front(), "shot.touchedLevel()");
  EXPECT_LT(s->position.z, 15.5f);
  EXPECT_GT(s->position.z, 15.5f - 0.03f) << "0.01 of a 2-unit move short";
}

TEST_F(MotionShots, BounceSlowsByTheFactorAndStops) {
  load(tools::lev1MotionRoom({.gravity = 0}));
  o_mshot* s = shot({8, -4, 8}, {0, 0, 10}, "shot", kShotBounces);
  s->bounceFactor = 0.5f;
  // At 0.2 units a frame the 7.5 units to the wall take 38 moves. The remaining frames, at half
  // speed, cover little more than 2 units, so the velocity checked below comes from a single
  // bounce.
  frames(60);
  ASSERT_FALSE(calls().empty());
  const CXvec3 v = GLshotVelocity(s);
  EXPECT_NEAR(v.z, -5, 1e-4f) << "reflected and halved";
  s->bounceFactor = 0.001f;
  // The log already holds the first bounce, so only a growing count proves that the shot reached
  // the opposite wall. There 5 * 0.001 leaves a speed of 0.005, below the limit of about 0.032.
  const size_t before = calls().size();
  frames(200);
  EXPECT_GT(calls().size(), before);
  EXPECT_EQ(GLshotVelocity(s), (CXvec3{0, 0, 0})) << "below sqrt(0.001) the shot stops";
}

TEST_F(MotionShots, TouchCallsByWhatTheShotMeets) {
  const struct {
    const char* what;
    uint32_t doorFlags;
    bool bodyInTheWay;
    // Only the first two calls are compared, since the shot may go on to meet other things within
    // the ten frames.
    Calls first;
  } cases[] = {
      {"a body", 0, true, {"body.touchedShot(shot)", "shot.touchedObject(body)"}},
      {"a stopping entity", 0, false, {"shot.touchedEntity(door)", "door.touchedShot(shot)"}},
      {"a pass-through entity", kLev1EntityPassThrough, false, {"door.touchedShot(shot)", "shot.touchedEntity(door)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    load(tools::lev1MotionEntities({.gravity = 0}));
    o_mmover* door = mover("slide", "door");
    door->flags |= c.doorFlags;
    // The body stands between the shot's start at x 5 and the door, so it is met first.
    if (c.bodyInTheWay) body({7.5f, kLev1MotionFloor, 3}, "body");
    shot({5, -1.4f, 3}, {50, 0, 0}, "shot");
    frames(10);
    ASSERT_GE(calls().size(), 2u);
    EXPECT_EQ(Calls(calls().begin(), calls().begin() + 2), c.first);
    GLslcppDestroyAllObjects();
    SL_collect();
    calls().clear();
  }
}

TEST_F(MotionShots, TouchOnlyObjectIsPassedAndIgnoredInTheNextPass) {
  load(tools::lev1MotionRoom({.gravity = 0}));
  body({8, kLev1MotionFloor, 8}, "ghost", kBaseTouchOnly);
  o_mshot* s = shot({4, -1.4f, 8}, {50, 0, 0}, "shot");
  // The wall is 11.5 units away at 1 unit a frame, so twenty frames leave time to pass the ghost
  // and still hit it.
  frames(20);
  ASSERT_GE(calls().size(), 2u);
  EXPECT_EQ(Calls(calls().begin(), calls().begin() + 2),
            (Calls{"ghost.touchedShot(shot)", "shot.touchedObject(ghost)"}));
  EXPECT_EQ(calls().back(), "shot.touchedLevel()") << "went on to the wall";
  EXPECT_GT(s->position.x, 15);
}

TEST_F(MotionShots, ShotTimeStepFollowsTheClock) {
  load(tools::lev1MotionRoom({.gravity = 0}));
  const struct {
    const char* what;
    int ms;
    float moved;
  } cases[] = {
      {"after a 500 ms hitch the whole half second", 500, 0.5f},
      {"a normal frame", 20, 0.02f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    o_mshot* s = shot({2, -4, 8}, {1, 0, 0}, "shot");
    // This frame gives the shot its first logic step; the distance is measured from here on.
    frame();
    const float x = s->position.x;
    frame(uint32_t(c.ms));
    EXPECT_NEAR(s->position.x - x, c.moved, 1e-4f);
    SL_die(s);
  }
  o_mshot* s = shot({2, -4, 8}, {1, 0, 0}, "late");
  frame();
  s->stepTime = GLtimeGet() + 100;  // stepped after the game time
  const float x = s->position.x;
  // Calling the pass directly leaves out the logic step that frame() would run after it.
  calcMoves(0);
  EXPECT_EQ(s->position.x, x) << "time that went back moves nothing";
}

}  // namespace
