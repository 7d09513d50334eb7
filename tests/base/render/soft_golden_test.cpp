// Golden images of the KRZ software driver: one scene of solid, textured (affine and perspective), keyed and
// see-through triangles, in 565 and 555 at 64 x 48 and 320 x 240, and in a half-height and a half-size mode;
// exact in every build, so rounding and truncation stay the same across compilers.
#include <gtest/gtest.h>

#include "golden_check.h"
#include "render/soft/xrender_krx.h"
#include "render/soft/xrender_krz.h"
#include "render_fixture.h"
#include "support/temp_dir.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/render/font_entries.h"
#include "tools/lib/render/probe_scene.h"

namespace {

using tools::Bytes;

D3DTLVERTEX tl(float x, float y, float rhw, float u, float v, uint32_t colour = 0xFFFFFFFF) {
  D3DTLVERTEX d{};
  d.sx = x, d.sy = y, d.rhw = rhw, d.tu = u, d.tv = v, d.color = colour;
  return d;
}

class SoftGolden : public ::testing::Test, public rendertest::EntryFixture {
 protected:
  void SetUp() override {
    GLrenderKRZForgetTextures();
    GLrenderKRZSetDisplaySizes({{640, 400}});
    GLrenderKRZRegister();
    entries.serve(GLdxhelpPaletteId(3), tools::buildColourTable(tools::testPalette()));
    Bytes checker(16 * 16), keyed(8 * 8);
    for (unsigned i = 0; i < checker.size(); ++i)
      checker[i] = static_cast<unsigned char>(((i % 16) / 4 + i / 64) % 2 ? 40 + i % 7 : 200);
    for (unsigned i = 0; i < keyed.size(); ++i)
      keyed[i] = static_cast<unsigned char>((i % 8 + i / 8) % 3 == 0 ? 0 : 90 + i);
    entries.serve(0x10,
                  tools::buildTexture({.width = 16, .height = 16, .texels = checker, .given = {}, .colourIndex = 3}));
    entries.serve(
        0x11, tools::buildTexture(
                  {.width = 8, .height = 8, .flags = kTexFlagKey0, .texels = keyed, .given = {}, .colourIndex = 3}));
  }
  void TearDown() override {
    GLrenderExit();
    GLrenderKRZUnregister();
    GLrenderKRZForgetTextures();
  }

  // The scene in render coordinates of a w x h frame.
  static void drawScene() {
    unsigned w = 0, h = 0;
    GLrenderFunc.Size(w, h);
    const float W = float(w), H = float(h);
    GLrenderFunc.Clear(false);
    GLrenderFunc.Begin();
    GLrenderFunc.StateTexture(0, 0);
    D3DTLVERTEX back[4] = {tl(0, 0, 0.05f, 0, 0, 0xFF203040), tl(W, 0, 0.05f, 0, 0, 0xFF203040),
                           tl(W, H, 0.05f, 0, 0, 0xFF405060), tl(0, H, 0.05f, 0, 0, 0xFF405060)};
    GLrenderFunc.Draw(kPrimTriangleFan, back, 4);
    // A floor in perspective: far edge small 1/w, near edge large.
    GLrenderFunc.StateTexture(0x10, 0);
    D3DTLVERTEX floor[4] = {tl(0.35f * W, 0.45f * H, 0.2f, 0, 0), tl(0.65f * W, 0.45f * H, 0.2f, 0.8f, 0),
                            tl(0.95f * W, 0.98f * H, 1.0f, 1.0f, 1.0f), tl(0.05f * W, 0.98f * H, 1.0f, 0, 1.0f)};
    // Texture coordinates follow the projection: u/w, v/w and 1/w interpolate linearly.
    GLrenderFunc.Draw(kPrimTriangleFan, floor, 4);
    // A small affine triangle and a solid one crossing it in depth order.
    D3DTLVERTEX small[3] = {tl(0.05f * W, 0.05f * H, 0.5f, 0, 0), tl(0.3f * W, 0.1f * H, 0.5f, 1, 0.2f),
                            tl(0.1f * W, 0.35f * H, 0.5f, 0.3f, 1)};
    GLrenderFunc.Draw(kPrimTriangleList, small, 3);
    GLrenderFunc.StateTexture(0, 0);
    D3DTLVERTEX solid[3] = {tl(0.2f * W, 0.02f * H, 0.6f, 0, 0, 0xFFE0C020),
                            tl(0.5f * W, 0.3f * H, 0.4f, 0, 0, 0xFFE0C020),
                            tl(0.15f * W, 0.3f * H, 0.45f, 0, 0, 0xFFE0C020)};
    GLrenderFunc.Draw(kPrimTriangleList, solid, 3);
    // Keyed see-through quads, one behind the solid triangle's plane, one in front of everything.
    GLrenderFunc.StateTexture(0x11, 0);
    D3DTLVERTEX glassA[4] = {tl(0.55f * W, 0.05f * H, 0.3f, 0, 0), tl(0.9f * W, 0.05f * H, 0.3f, 1, 0),
                             tl(0.9f * W, 0.5f * H, 0.3f, 1, 1), tl(0.55f * W, 0.5f * H, 0.3f, 0, 1)};
    D3DTLVERTEX glassB[4] = {tl(0.4f * W, 0.2f * H, 0.9f, 0, 0), tl(0.75f * W, 0.25f * H, 0.9f, 1, 0),
                             tl(0.7f * W, 0.7f * H, 0.9f, 1, 1), tl(0.45f * W, 0.6f * H, 0.9f, 0, 1)};
    GLrenderFunc.Draw(kPrimTriangleFan, glassB, 4);
    GLrenderFunc.Draw(kPrimTriangleFan, glassA, 4);
    GLrenderFunc.End();
    GLrenderFunc.Swap(0, 0);
  }
  static int driver() {
    GLrenderInit(0x400u);
    return GLrenderFind("KRZ");
  }

  testsupport::TempDir dir;
  testsupport::ScopedWorkingDir cwd{dir.path()};
};

TEST_F(SoftGolden, WindowedFramesIn565And555) {
  struct Case {
    const char* name;
    unsigned w, h;
    platform::PixelFormat format;
  };
  const Case cases[] = {{"krz_64x48_565", 64, 48, platform::PixelFormat::rgb565()},
                        {"krz_64x48_555", 64, 48, platform::PixelFormat::rgb555()},
                        {"krz_320x240_565", 320, 240, platform::PixelFormat::rgb565()},
                        {"krz_320x240_555", 320, 240, platform::PixelFormat::rgb555()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GLrenderKRZForgetTextures();
    platform::setDisplayFormat(c.format);
    ASSERT_TRUE(GLrenderInitWindow(nullptr, driver(), c.w, c.h, 0));
    drawScene();
    rendertest::checkGolden(c.name);
    GLrenderExit();
  }
}

TEST_F(SoftGolden, HalfHeightAndHalfSizeModes) {
  struct Case {
    const char* name;
    unsigned w, h;
  };
  const Case cases[] = {{"krz_640x200_half_height", 640, 200}, {"krz_320x200_half_size", 320, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int d = driver();
    ASSERT_TRUE(GLrenderInit(nullptr, d, GLrenderFind(d, c.w, c.h), 0));
    drawScene();
    rendertest::checkGolden(c.name);
    GLrenderExit();
  }
}

// The probe scene through both software drivers; KRX's dump holds its indices and palette.
TEST_F(SoftGolden, ProbeSceneThroughBothSoftwareDrivers) {
  struct Case {
    const char* name;
    const char* driver;
    unsigned w, h;
  };
  const Case cases[] = {{"krz_probe_64x48", "KRZ", 64, 48},
                        {"krz_probe_320x240", "KRZ", 320, 240},
                        {"krx_probe_64x48", "KRX", 64, 48},
                        {"krx_probe_320x240", "KRX", 320, 240}};
  tools::serveProbeEntries(entries);
  GLrenderKRXRegister();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GLrenderKRZForgetTextures();
    GLrenderInit(0x600u);
    ASSERT_TRUE(GLrenderInitWindow(nullptr, GLrenderFind(c.driver), c.w, c.h, 0));
    if (XRender::rend[GLrenderFind(c.driver)].renderDepths & kDepth8) GLrenderFunc.Clut(tools::kProbeLookup);
    tools::drawProbeScene(c.w, c.h);
    GLrenderFunc.Swap(0, 0);
    rendertest::checkGolden(c.name);
    GLrenderExit();
  }
  GLrenderKRXUnregister();
}

}  // namespace
