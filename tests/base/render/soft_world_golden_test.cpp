// Golden images of the world through the KRZ software driver at 320 x 240: the door-grid level with lightmaps,
// fog, shut and open doors, particles, and the crate and walking figure seen from three distances. Exact in every
// build, as the driver's rounding is.
#include <gtest/gtest.h>

#include "golden_check.h"
#include "platform/surface.h"
#include "render/soft/xrender_krz.h"
#include "render/xrender.h"
#include "support/crash_hook.h"
#include "support/temp_dir.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/level/sw_world_scene.h"

namespace {

class SoftWorldGolden : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setDisplayFormat(platform::PixelFormat::rgb565());
    GLrenderKRZForgetTextures();
    GLrenderKRZRegister();
    GLrenderInit(0x400u);
    ASSERT_TRUE(GLrenderInitWindow(nullptr, GLrenderFind("KRZ"), 320, 240, 0));
  }
  void TearDown() override {
    GLrenderExit();
    GLrenderKRZUnregister();
    GLrenderKRZForgetTextures();
  }

  tools::EngineSession session{32u << 20};
  testsupport::ThrowingCrashHook crash;
  tools::SwWorldEntries entries;
  tools::SwWorldScene scene{4, 4, false};
  testsupport::TempDir dir;
  testsupport::ScopedWorkingDir cwd{dir.path()};
};

TEST_F(SoftWorldGolden, LevelViewsDrawTheSameFrameEveryTime) {
  struct Case {
    const char* name;
    CXvec3 eye, angles;
  };
  // Room (x, z) spans x*256..x*256+256 and z*256..z*256+256 at y -128..0; rooms (0, 0) and (2, 2) are fogged; the
  // doors (0,0)-(1,0) and (1,0)-(1,1) are shut. Yaw 0 looks along +z, -pi/2 along +x.
  const Case cases[] = {
      {"krz_world_through_the_door", {300, -64, 128}, {0, -1.5707964f, 0}},
      {"krz_world_into_the_fog", {128, -70, 420}, {0, 3.1415927f, 0}},
      {"krz_world_particles_in_the_fog", {128, -70, 20}, {0, 0, 0}},
      {"krz_world_along_the_rooms", {40, -64, 40}, {0, -0.7853982f, 0}},
      {"krz_world_at_a_shut_door", {400, -64, 128}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tools::SwWorldFrame f = scene.drawFrame(c.eye, c.angles, 320, 240);
    EXPECT_GT(f.blocks, 0);
    rendertest::checkGolden(c.name);
  }
}

TEST_F(SoftWorldGolden, CrateAndFigureAtThreeDistances) {
  struct Case {
    const char* name;
    float distance;  // of the eye from the crate, back along the room's diagonal
  };
  // Room (1, 0) holds a crate at (326, 0, 190) and a walking figure at (436, 0, 70), on the diagonal towards the
  // room's (+x, -z) corner; the eye stands on it looking back at the crate.
  const Case cases[] = {{"krz_models_near", 50}, {"krz_models_middle", 120}, {"krz_models_far", 235}};
  const CXvec3 crate{326, -40, 190}, away{0.695f, 0, -0.719f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tools::SwWorldFrame f = scene.drawFrame(crate + away * c.distance, {0, 0.768f, 0}, 320, 240);
    EXPECT_GT(f.models, 0);
    rendertest::checkGolden(c.name);
  }
}

}  // namespace
