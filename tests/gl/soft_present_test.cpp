// The software drivers in a real SDL2 window: the presenter shows each flipped frame scaled into the window, the
// window's read-back gives what it shows, and at Exit the renderer goes so the OpenGL driver can take the window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "base/render/render_fixture.h"
#include "core/xoptions.h"
#include "platform/gpu.h"
#include "platform/present.h"
#include "platform/window.h"
#include "render/opengl/xrender_ogl.h"
#include "render/soft/xrender_krx.h"
#include "render/soft/xrender_krz.h"
#include "tools/lib/render/probe_scene.h"

namespace {

// Runs software drivers through the shared GLrenderFunc table and compares the pixels read back
// from the SDL window with what the driver drew. SetUp installs the window system, GPU and
// presenter before it registers the drivers, and each test then picks one by name with
// GLrenderInitWindow. TearDown undoes this in turn: renderer, drivers, window, then the presenter
// that was there before.
class SoftPresent : public ::testing::Test, public rendertest::EntryFixture {
 protected:
  void SetUp() override {
    GLoptionsReset();
    platform::installSdlWindowSystem();
    platform::installGlGpu();
    // Installing null hands back the current provider, which must be kept before the SDL presenter
    // takes its place.
    previous_ = platform::presenterSeam().install(nullptr);
    platform::installSdlPresenter();
    tools::serveProbeEntries(entries);
    GLrenderOGLRegister();
    GLrenderKRXRegister();
    GLrenderKRZRegister();
    GLrenderKRZForgetTextures();
    GLrenderInit(0x600u);
    window = platform::windowSystem().create("soft", 160, 120, true);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    // Runs while the drivers are still registered and the window still exists. A test that has
    // already called GLrenderExit gets here a second time.
    GLrenderExit();
    GLrenderKRZUnregister();
    GLrenderKRXUnregister();
    GLrenderOGLUnregister();
    GLrenderKRZForgetTextures();
    platform::windowSystem().destroy(window);
    platform::presenterSeam().install(previous_);
  }

  // The window's read-back: size and pixels.
  std::vector<uint32_t> shown(int& w, int& h) const {
    std::vector<uint32_t> px;
    // When readFrame is empty the sizes stay at the caller's 0, so callers assert the width before
    // they index the pixels.
    EXPECT_TRUE(window->readFrame && window->readFrame(w, h, px));
    return px;
  }

  platform::NativeWindow* window = nullptr;
  platform::PresenterProvider* previous_ = nullptr;
};

TEST_F(SoftPresent, EachDriverShowsItsDumpedFrameInTheWindow) {
  for (const char* name : {"KRZ", "KRX"}) {
    SCOPED_TRACE(name);
    const int driver = GLrenderFind(name);
    ASSERT_GE(driver, 0);
    ASSERT_TRUE(GLrenderInitWindow(window, driver, 160, 120, 0));
    // A driver with an 8-bit depth gets the probe's colour table before anything is drawn.
    if (XRender::rend[driver].renderDepths & kDepth8) GLrenderFunc.Clut(tools::kProbeLookup);
    tools::drawProbeScene(160, 120);
    GLrenderFunc.Swap(0, 0);
    std::vector<uint32_t> front;
    platform::surfaceToArgb(*GLrenderFunc.GetFrontBuffer(), front);
    int w = 0, h = 0;
    const std::vector<uint32_t> px = shown(w, h);
    ASSERT_EQ(w, 160);
    ASSERT_EQ(h, 120);
    size_t beyond = 0, coloured = 0;
    for (size_t i = 0; i < px.size(); ++i) {
      // The top byte is left out, and the break counts a pixel once however many of its channels
      // differ by more than 2.
      for (int shift : {0, 8, 16})
        if (std::abs(int((px[i] >> shift) & 255) - int((front[i] >> shift) & 255)) > 2) {
          ++beyond;
          break;
        }
      if ((px[i] & 0xFFFFFF) != 0) ++coloured;
    }
    EXPECT_EQ(beyond, 0u);
    EXPECT_GT(coloured, px.size() / 4) << "the frame is not blank";
    // Frees the window for the next driver in the loop.
    GLrenderExit();
  }
}

TEST_F(SoftPresent, DrawingIntoTheFrontOutsideTheFrameShowsAtOnce) {
  ASSERT_TRUE(GLrenderInitWindow(window, GLrenderFind("KRZ"), 160, 120, 0));
  GLrenderFunc.Clear(false);
  GLrenderFunc.Begin();
  GLrenderFunc.End();
  GLrenderFunc.Swap(0, 0);
  const std::shared_ptr<platform::Surface> front = GLrenderFunc.GetFrontBuffer();
  unsigned char* px = nullptr;
  unsigned pitch = 0;
  ASSERT_EQ(front->lock(px, pitch), platform::SurfaceResult::ok);
  const uint16_t white = 0xFFFF;
  // Fills row 10 at two bytes a pixel. Rows are stepped by pitch, which may be larger than 320
  // bytes.
  for (int x = 0; x < 160; ++x) std::memcpy(px + 10 * size_t(pitch) + 2 * size_t(x), &white, 2);
  front->unlock();
  int w = 0, h = 0;
  const std::vector<uint32_t> shownPx = shown(w, h);
  ASSERT_EQ(w, 160);
  // White in 5-6-5 widens by shifts alone: 31 << 3 is 0xF8 and 63 << 2 is 0xFC, so it does not
  // reach 0xFFFFFF.
  EXPECT_EQ(shownPx[10 * 160 + 5] & 0xFFFFFF, 0xF8FCF8u);
  EXPECT_EQ(shownPx[11 * 160 + 5] & 0xFFFFFF, 0u);
}

TEST_F(SoftPresent, OpenGlTakesTheWindowAfterASoftwareDriver) {
  ASSERT_TRUE(GLrenderInitWindow(window, GLrenderFind("KRZ"), 160, 120, 0));
  tools::drawProbeScene(160, 120);
  GLrenderFunc.Swap(0, 0);
  GLrenderExit();
  EXPECT_FALSE(window->readFrame) << "the presenter is gone";
  ASSERT_TRUE(GLrenderInitWindow(window, GLrenderFind("display/OpenGL"), 160, 120, kRenderZBuffer));
  tools::drawProbeScene(160, 120);
  GLrenderFunc.Swap(0, 0);
  // The read-back that was empty after Exit must be filled again by the OpenGL driver.
  int w = 0, h = 0;
  const std::vector<uint32_t> px = shown(w, h);
  EXPECT_EQ(w, 160);
  EXPECT_EQ(h, 120);
}

}  // namespace
