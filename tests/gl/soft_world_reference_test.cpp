// KRZ's world and model goldens against pictures KRZ did not make: the same views of the door-grid world drawn by
// the OpenGL driver on Mesa, set up as KRZ draws (one texture stage, so the lightmap and then the texture over it;
// no fog pass; nearest texels). KRX's golden has its own check by hand (SoftWorldGolden): KRX maps textures
// affinely and draws in painter's order, so its picture is not OpenGL's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/render/render_fixture.h"
#include "core/xoptions.h"
#include "platform/gpu.h"
#include "platform/window.h"
#include "quelm_paths.h"
#include "render/opengl/xrender_ogl.h"
#include "support/crash_hook.h"
#include "support/temp_dir.h"
#include "tools/lib/level/sw_world_scene.h"
#include "tools/lib/render/tga.h"

namespace {

namespace fs = std::filesystem;

constexpr float kEast = -1.5707964f, kWest = 1.5707964f, kNorth = 3.1415927f;

struct View {
  const char* golden;
  CXvec3 eye, angles;
};

// How far two pictures of one view lie apart: pixels lit in either, and of those the ones whose colours differ
// by more than the tolerance per channel.
struct Distance {
  size_t covered = 0, beyond = 0;
};

Distance distance(const tools::TgaImage& a, const tools::TgaImage& b, int tolerance) {
  Distance d;
  for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
    if ((a.pixels[i] & 0xFFFFFF) == 0 && (b.pixels[i] & 0xFFFFFF) == 0) continue;
    ++d.covered;
    if (tools::channelDistance(a.pixels[i], b.pixels[i]) > tolerance) ++d.beyond;
  }
  return d;
}

class GlWorldReference : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One texture stage: the level's lightmap pass, then its textures multiplying the frame, as KRZ draws them.
    setenv("GLOPTIONS", "nomultitex", 1);
    GLoptionsReset();
    platform::installSdlWindowSystem();
    platform::installGlGpu();
  }
  static void TearDownTestSuite() { unsetenv("GLOPTIONS"); }
  void SetUp() override {
    window = platform::windowSystem().create("world", 320, 240, false);
    ASSERT_NE(window, nullptr);
    GLrenderOGLRegister();
    GLrenderInit(0u);
    ASSERT_TRUE(GLrenderInitWindow(window, GLrenderFind("display/OpenGL"), 320, 240, kRenderZBuffer));
    GLrenderFunc.globalFilter(0);
    // Without vertex alpha the level draws no fog pass, as on the software drivers.
    GLrenderInfo()->vertexAlpha = false;
  }
  void TearDown() override {
    GLrenderExit();
    GLrenderOGLUnregister();
    platform::windowSystem().destroy(window);
  }
  // The OpenGL picture of a view, as its screen dump holds it.
  tools::TgaImage draw(const View& v) {
    scene.drawFrame(v.eye, v.angles, 320, 240);
    fs::remove("dump001.tga");
    GLrenderFunc.Dump();
    tools::TgaImage image;
    std::string err;
    EXPECT_TRUE(tools::readTgaFile("dump001.tga", image, err)) << err;
    return image;
  }
  // The golden within `tolerance` per channel of the OpenGL picture over all but `fraction` of the lit pixels.
  void expectNear(const View& v, int tolerance, double fraction) {
    SCOPED_TRACE(v.golden);
    const tools::TgaImage reference = draw(v);
    tools::TgaImage golden;
    std::string err;
    const fs::path path = fs::path(QUELM_SOURCE_DIR) / "tests/base/render/golden" / (std::string(v.golden) + ".tga");
    ASSERT_TRUE(tools::readTgaFile(path.string(), golden, err)) << err;
    ASSERT_EQ(golden.width, reference.width);
    ASSERT_EQ(golden.height, reference.height);
    const Distance d = distance(golden, reference, tolerance);
    EXPECT_GT(d.covered, golden.pixels.size() / 4) << "a view that shows little checks little";
    if (double(d.beyond) > fraction * double(d.covered)) {
      const fs::path out = fs::path(QUELM_TEST_BINARY_DIR) / "gl-output";
      fs::create_directories(out);
      tools::writeTgaFile((out / (std::string("reference_") + v.golden + ".tga")).string(), reference.width,
                          reference.height, reference.pixels);
      tools::writeTgaFile((out / (std::string("golden_") + v.golden + ".tga")).string(), golden.width, golden.height,
                          golden.pixels);
      ADD_FAILURE() << d.beyond << " of " << d.covered << " lit pixels beyond " << tolerance << "; see " << out;
    }
  }

  testsupport::ThrowingCrashHook crash;
  rendertest::EntryFixture fixture;
  tools::EngineSession session{32u << 20};
  tools::SwWorldEntries entries;
  tools::SwWorldScene scene{4, 4, true};
  testsupport::TempDir dir;
  testsupport::ScopedWorkingDir cwd{dir.path()};
  platform::NativeWindow* window = nullptr;
};

// OpenGL adds the dynamic lights to the lightmap pass and KRZ does not, and both round texel centres and edges their
// own way: the lit rooms and the edges stay within 64 per channel for nine pixels in ten (the goldens from before
// KRZ drew lightmaps were beyond it in 70 to 95 % of their pixels).
constexpr int kTolerance = 64;
constexpr double kFraction = 0.1;

TEST_F(GlWorldReference, KrzWorldGoldensShowWhatOpenGlShows) {
  const View views[] = {
      {"krz_world_through_the_door", {300, -64, 128}, {0, kEast, 0}},
      {"krz_world_at_the_mirror", {170, -64, 384}, {0, kWest + 0.35f, 0}},
      {"krz_world_into_the_fogged_pool", {640, -64, 40}, {0, 0, 0}},
      {"krz_world_into_the_mist", {128, -70, 420}, {0, kNorth, 0}},
      {"krz_world_decals_and_particles", {200, -70, 20}, {0.2f, 0.6f, 0}},
      {"krz_world_along_the_rooms", {40, -64, 40}, {0, -0.7853982f, 0}},
      {"krz_world_at_a_shut_door", {400, -64, 128}, {0, 0, 0}},
  };
  for (const View& v : views) expectNear(v, kTolerance, kFraction);
}

TEST_F(GlWorldReference, KrzModelGoldensShowWhatOpenGlShows) {
  const CXvec3 middle{381, -48, 130}, towards{0.737f, 0, 0.676f};
  const View views[] = {
      {"krz_models_near", middle - towards * 60, {0, -0.829f, 0}},
      {"krz_models_middle", middle - towards * 110, {0, -0.829f, 0}},
      {"krz_models_far", middle - towards * 155, {0, -0.829f, 0}},
  };
  for (const View& v : views) expectNear(v, kTolerance, kFraction);
}

}  // namespace
