// baseanim under the real motion pass: the animation step hands (time before, time after) to animate, which fires
// each armed shot frame once as the animation passes it, through the wrap of a looping sequence.
#include <gtest/gtest.h>

#include <vector>

#include "core/xcrc32.h"
#include "game/physics/moves.h"
#include "game/physics/physics.h"
#include "game/scripts/world/sl_baseanim.h"
#include "game/scripts/world/sl_trigger_core.h"
#include "motion_fixture.h"
#include "tools/lib/level/lev1_motion_fixtures.h"
#include "tools/lib/model/spr3_builder.h"

// Records the animation time of every shot it is asked to make.
struct o_mshooter : o_baseanim {};

namespace {

constexpr uint32_t kShooterModel = 0x00307190;
const uint32_t kFire = GLcrc32("fire");

std::vector<float>& shotTimes() {
  static std::vector<float> t;
  return t;
}

void fB_mshooter_createCurrentShot(o_mshooter* self) { shotTimes().push_back(GLwordFloat(self, 18)); }

void registerShooter() {
  if (GLslcppClassFind(GLcrc32("mshooter"))) return;
  SLclass<o_mshooter, o_baseanim>("mshooter", 2)
      .method<&fB_mshooter_createCurrentShot>(slot_baseanim_createCurrentShot)
      .slots(kBaseanimSlots)
      .add();
}

using BaseanimMotion = MotionWorld;

TEST_F(BaseanimMotion, ShotFramesFireOnceAsTheAnimationPassesThem) {
  GLgameAddTriggerClasses();
  static const bool added = (GLslcppAddClassRegistrar(&registerShooter), true);
  (void)added;
  tools::Spr3Builder m;
  m.box(motiontest::kBodyMin, motiontest::kBodyMax);
  m.frame({0, {}});
  m.frame({1, {}});
  m.sequence(kFire, 0.0f, 1.0f, 1);  // looping
  models_->spr3(kShooterModel, m.build());
  load(tools::lev1MotionRoom());
  shotTimes().clear();

  auto* s = SL_new<o_mshooter>(int(kShooterModel), r_vector{8, -4, 8}, 0);
  s->flags |= 0x40;  // animated in place
  ASSERT_EQ(SL_call(s, slot_baseanim_setAnim, kFire), 1);
  s->lastShotFrame = 1;
  s->shotFrameTime[0] = 0.25f;
  s->shotFrameTime[1] = 0.5f;
  // 70 frames of 20 ms: the loop of one second passes 0.25 and 0.5 once, wraps, and passes them again.
  frames(70);
  ASSERT_EQ(shotTimes().size(), 2u) << "fired frames stay fired through the wrap";
  EXPECT_NEAR(shotTimes()[0], 0.25f, 0.021f);
  EXPECT_NEAR(shotTimes()[1], 0.5f, 0.021f);

  SL_call(s, slot_baseanim_clear_shtFrames);
  frames(20);  // from about 0.38 s to 0.78 s: 0.5 once more
  ASSERT_EQ(shotTimes().size(), 3u) << "re-armed, the frame fires again";
  EXPECT_NEAR(shotTimes()[2], 0.5f, 0.021f);
}

}  // namespace
