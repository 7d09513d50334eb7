// The probe scene drawn by the OpenGL driver on Mesa at 160 x 120 against its golden image: within 2 per
// channel, with at most 0.5 % of the pixels beyond. UPDATE_GOLDENS=1 writes the golden image.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/render/render_fixture.h"
#include "core/xoptions.h"
#include "platform/gpu.h"
#include "platform/window.h"
#include "render/opengl/xrender_ogl.h"
#include "tools/lib/render/probe_scene.h"
#include "tools/lib/render/tga.h"
#include "quelm_paths.h"

namespace {

namespace fs = std::filesystem;

TEST(GlProbeScene, MatchesItsGoldenImage) {
  rendertest::EntryFixture fixture;
  GLoptionsReset();
  platform::installSdlWindowSystem();
  platform::installGlGpu();
  tools::serveProbeEntries(fixture.entries);
  platform::NativeWindow* window = platform::windowSystem().create("probe", 160, 120, false);
  ASSERT_NE(window, nullptr);
  GLrenderOGLRegister();
  GLrenderInit(0u);
  ASSERT_TRUE(GLrenderInitWindow(window, GLrenderFind("display/OpenGL"), 160, 120, kRenderZBuffer));
  tools::drawProbeScene(160, 120);
  tools::TgaImage got;
  got.width = 160, got.height = 120;
  GLrenderOGLGpu()->readTarget(got.pixels);
  GLrenderExit();
  GLrenderOGLUnregister();
  platform::windowSystem().destroy(window);

  const fs::path golden = fs::path(QUELM_SOURCE_DIR) / "tests/gl/golden/probe_160x120.tga";
  if (std::getenv("UPDATE_GOLDENS")) {
    fs::create_directories(golden.parent_path());
    ASSERT_TRUE(tools::writeTgaFile(golden.string(), got.width, got.height, got.pixels));
    return;
  }
  tools::TgaImage want;
  std::string err;
  ASSERT_TRUE(tools::readTgaFile(golden.string(), want, err)) << err << " (UPDATE_GOLDENS=1 writes it)";
  std::vector<uint32_t> diff;
  const size_t beyond = tools::compareImages(got, want, diff, 2);
  if (!tools::imagesMatch(beyond, got.pixels.size(), 0.005)) {
    const fs::path out = fs::path(QUELM_TEST_BINARY_DIR) / "gl-output";
    fs::create_directories(out);
    tools::writeTgaFile((out / "probe-actual.tga").string(), got.width, got.height, got.pixels);
    tools::writeTgaFile((out / "probe-diff.tga").string(), got.width, got.height, diff);
    ADD_FAILURE() << beyond << " pixels beyond the tolerance; see " << out;
  }
}

}  // namespace
