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
  tools::SwWorldScene scene{4, 4};
  testsupport::TempDir dir;
  testsupport::ScopedWorkingDir cwd{dir.path()};
};

TEST_F(SoftWorldGolden, LevelViewsDrawTheSameFrameEveryTime) {
  struct Case {
    const char* name;
    CXvec3 eye, angles;
  };
  // Room (x, z) spans x*256..x*256+256 and z*256..z*256+256 at y -128..0; room (0, 0) is fogged.
  const Case cases[] = {
      {"krz_world_through_the_door", {300, -64, 128}, {0, 1.5707964f, 0}},
      {"krz_world_into_the_fog", {460, -70, 120}, {0.1f, -1.5707964f, 0}},
      {"krz_world_particles", {150, -80, 30}, {0, 0, 0}},
      {"krz_world_along_the_rooms", {40, -64, 40}, {0, 0.7853982f, 0}},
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
    float back;  // distance of the eye from the models' room side
  };
  // Room (1, 0) holds a crate at (326, 0, 190) and a figure at (436, 0, 70); the eye looks along +z... from -z side.
  const Case cases[] = {{"krz_models_near", 10}, {"krz_models_middle", 260}, {"krz_models_far", 520}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tools::SwWorldFrame f = scene.drawFrame({380, -40, 700 - c.back}, {0.2f, 3.1415927f, 0}, 320, 240);
    EXPECT_GT(f.models, 0);
    rendertest::checkGolden(c.name);
  }
}

}  // namespace
