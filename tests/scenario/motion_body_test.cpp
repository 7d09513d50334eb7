// Bodies under the motion pass: landing and resting, stepping up, sliding along walls and down ramps, friction,
// flying bodies, the time step limit and the gravity fallback.
#include <cmath>

#include "game/physics/moves.h"
#include "game/physics/physics.h"
#include "level/xlev1_load.h"
#include "motion_fixture.h"
#include "tools/lib/level/lev1_motion_fixtures.h"
#include "tools/lib/model/spr3_builder.h"

namespace {

using motiontest::calls;
using tools::kLev1MotionFloor;
using tools::Lev1MotionOptions;

constexpr uint32_t kScriptedVelocity = 0x100;

void walk(o_base* b, const CXvec3& v) {
  b->flags |= kScriptedVelocity;
  GLwordVec(b, 42) = v;
}

class MotionBodies : public MotionWorld {
 protected:
  // Runs n frames, checking after each that the body is inside no solid.
  void run(o_base* b, int n) {
    for (int i = 0; i < n; ++i) {
      frame();
      ASSERT_TRUE(clear(b)) << "inside a solid after frame " << i << " at y " << b->entry.max.y;
    }
  }
};

TEST_F(MotionBodies, DroppedBodyLandsAndRests) {
  load(tools::lev1MotionRoom());
  o_mbody* b = body({8, -4, 8}, "body");
  bool fell = false, landed = false;
  for (int i = 0; i < 100 && !landed; ++i) {
    frame();
    ASSERT_TRUE(clear(b));
    if (b->flags & kBaseAirborne) fell = true;
    if (fell && !(b->flags & kBaseAirborne)) {
      landed = true;
      EXPECT_TRUE(b->flags & kBaseContact) << "the landing move reports contact";
    }
  }
  EXPECT_TRUE(landed);
  run(b, 20);
  EXPECT_NEAR(b->entry.max.y, kLev1MotionFloor, 0.05f) << "on the floor";
  const CXvec3 rest = b->position;
  for (int i = 0; i < 200; ++i) {
    frame();
    ASSERT_LT(std::fabs(b->position.y - rest.y) + std::fabs(b->position.x - rest.x), 0.01f) << "frame " << i;
  }
}

TEST_F(MotionBodies, StepsUpToHalfAUnitAreClimbed) {
  const struct {
    float height;
    bool climbed;
  } cases[] = {{0.3f, true}, {0.5f, true}, {0.6f, false}, {1.0f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    Lev1MotionOptions o;
    o.step = c.height;
    load(tools::lev1MotionRoom(o));
    o_mbody* b = body({6, kLev1MotionFloor, 8}, "body");
    run(b, 10);
    walk(b, {2, 0, 0});
    run(b, 150);
    if (c.climbed) {
      EXPECT_GT(b->position.x, 10.0f);
      EXPECT_NEAR(b->entry.max.y, kLev1MotionFloor - c.height, 0.05f);
    } else {
      EXPECT_LT(b->position.x, 8.0f);
      EXPECT_NEAR(b->entry.max.y, kLev1MotionFloor, 0.05f);
    }
    GLslcppDestroyAllObjects();
    SL_collect();
  }
}

TEST_F(MotionBodies, WalkIntoAWallSlidesAlongIt) {
  Lev1MotionOptions o;
  o.wall = true;
  load(tools::lev1MotionRoom(o));
  o_mbody* b = body({10, kLev1MotionFloor, 4}, "body");
  run(b, 5);
  walk(b, {2, 0, 2});  // 45 degrees into the wall at x = 12
  run(b, 150);
  EXPECT_LT(b->entry.max.x, 12.01f) << "stopped by the wall";
  EXPECT_GT(b->position.x, 11.0f);
  EXPECT_GT(b->position.z, 8.5f) << "went on along the wall";
}

TEST_F(MotionBodies, BodyOnARampSlidesDown) {
  Lev1MotionOptions o;
  o.ramp = true;
  load(tools::lev1MotionRoom(o));
  // Dropped onto the slope (at x 10.5 its surface lies at y = floor - 2.5).
  o_mbody* b = body({10.5f, kLev1MotionFloor - 3.6f, 8}, "body");
  b->w45 = 0.5f;  // a body that holds its place fully (control 1) does not slide
  const float startX = b->position.x;
  run(b, 150);
  EXPECT_LT(b->position.x, startX - 0.5f) << "down the slope towards the low side";
  EXPECT_GT(b->entry.max.y, kLev1MotionFloor - 2.0f) << "and lower";
}

TEST_F(MotionBodies, FrictionOfTheFloorMaterial) {
  const struct {
    const char* floor;
    float target, startSpeed, speedAfter;
  } cases[] = {
      {"ice", 0, 2, 2},    // friction 0 keeps the speed, whatever it is asked
      {"stone", 1, 0, 1},  // friction 1 reaches the target at once
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.floor);
    Lev1MotionOptions o;
    o.floor = c.floor;
    load(tools::lev1MotionRoom(o));
    o_mbody* b = body({3, kLev1MotionFloor, 8}, "body");
    run(b, 5);
    walk(b, {c.target, 0, 0});
    GLbaseVelocity(b) = {c.startSpeed, 0, 0};
    run(b, 10);
    EXPECT_NEAR(GLbaseVelocity(b).x, c.speedAfter, 0.05f);
    GLslcppDestroyAllObjects();
    SL_collect();
  }
}

TEST_F(MotionBodies, FlyingBodyStopsAtAWall) {
  Lev1MotionOptions o;
  o.wall = true;
  load(tools::lev1MotionRoom(o));
  o_mbody* b = body({10, -3, 8}, "body", kBaseFlying);
  walk(b, {5, 0, 0});
  bool stopped = false;
  for (int i = 0; i < 60 && !stopped; ++i) {
    frame();
    ASSERT_TRUE(clear(b));
    stopped = b->flags & kBaseContact;
  }
  ASSERT_TRUE(stopped);
  EXPECT_EQ(GLbaseVelocity(b), (CXvec3{0, 0, 0}));
  EXPECT_LT(b->entry.max.x, 12.01f);
  EXPECT_NEAR(b->entry.max.y, -3, 0.01f) << "no gravity for a flying body";
}

// The other body's model box lies above its position; the mover's box centre sits on that position, so the
// push-off normal has no direction of its own: the reverse of the move stands in for it.
TEST_F(MotionBodies, BodyCentredOnAnotherBodysPositionStopsWithoutNaN) {
  constexpr uint32_t kRaisedModel = 0x00307006;
  tools::Spr3Builder raised;
  raised.box({-0.4f, -3, -0.4f}, {0.4f, -2, 0.4f});
  raised.frame({0, {}});
  models_->spr3(kRaisedModel, raised.build());
  load(tools::lev1MotionRoom({.gravity = 0}));
  o_mbody* other = body({8, -1, 8}, "other", kBaseFlying, kRaisedModel);
  const CXvec3 at = other->position;
  o_mbody* b = body({at.x, at.y + 0.9f, at.z}, "body", kBaseFlying);
  ASSERT_LT(other->entry.max.y, b->entry.min.y) << "the boxes start apart";
  ASSERT_NEAR(centre(b).y, at.y, 1e-4f);
  physicsMove(b, {0, -20, 0}, {0, 0, 0}, 0, 0.1f);
  const CXvec3 v = GLbaseVelocity(b);
  EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
  EXPECT_TRUE(std::isfinite(b->position.x) && std::isfinite(b->position.y) && std::isfinite(b->position.z));
  EXPECT_GE(b->entry.min.y, other->entry.max.y - 1e-3f) << "stopped below the other body";
  EXPECT_LT(b->entry.min.y, at.y - 0.9f) << "moved up to it";
}

TEST_F(MotionBodies, TimeStepAndGravityLimits) {
  load(tools::lev1MotionRoom());
  const struct {
    const char* what;
    CXvec3 gravity;
    float dt;
    float fallSpeed;  // velocity along y after one move from rest, high in the room
  } cases[] = {
      {"dt 0.05", {0, 10, 0}, 0.05f, 0.5f},
      {"dt above 0.1 moves as 0.1", {0, 10, 0}, 0.5f, 1.0f},
      {"zero gravity acts as (0, 0.1, 0)", {0, 0, 0}, 0.1f, 0.01f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    o_mbody* b = body({8, -4, 8}, "body");
    b->flags |= kBaseAirborne;
    physicsMove(b, {0, 0, 0}, c.gravity, 0, c.dt);
    EXPECT_NEAR(GLbaseVelocity(b).y, c.fallSpeed, 1e-4f);
    SL_die(b);
  }
}

TEST_F(MotionBodies, NoMoveWithoutTime) {
  load(tools::lev1MotionRoom());
  const struct {
    const char* what;
    float speed;  // animation speed (word 41)
  } cases[] = {{"animation speed 0", 0}, {"animation speed below 0", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    o_mbody* b = body({8, -4, 8}, "body", kBaseFlying);
    walk(b, {1, 0, 0});
    b->w41 = c.speed;
    frame();
    const TXobjlistEntry box = b->entry;
    frame();
    EXPECT_EQ(b->entry.min, box.min);
    EXPECT_EQ(GLbaseVelocity(b), (CXvec3{0, 0, 0}));
    // Asked directly with no time, the physics does nothing either.
    physicsMove(b, {1, 0, 0}, {0, 10, 0}, 0, 0);
    EXPECT_EQ(b->entry.min, box.min);
    SL_die(b);
  }
}

}  // namespace
