// Bodies under the motion pass: landing and resting, stepping up, sliding along walls and down ramps, friction,
// flying bodies, the time step limit and the gravity fallback.
#include <cmath>

#include "game/moves.h"
#include "game/physics.h"
#include "level/xlev1_load.h"
#include "motion_fixture.h"
#include "tools/lib/level/lev1_motion_fixtures.h"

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

}  // namespace
