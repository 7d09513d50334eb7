// OpenGL driver on Mesa's software renderer: what the device draws for culling, blending, depth, alpha test,
// fog, stage operations, shading, pixel coverage, addressing, 4-4-4-4 textures, gamma and a mid-frame lock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "base/render/render_fixture.h"
#include "core/xoptions.h"
#include "platform/gpu.h"
#include "platform/window.h"
#include "render/opengl/xrender_ogl.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/render/font_entries.h"

namespace {

constexpr int kSize = 64;

struct Rgb {
  int r, g, b;
};
Rgb rgbOf(uint32_t p) { return {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)}; }
::testing::AssertionResult near(const Rgb& got, const Rgb& want, int tolerance = 2) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << ") want (" << want.r
                                       << "," << want.g << "," << want.b << ")";
}

uint32_t argb(int a, const Rgb& c) {
  return uint32_t(a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
}

class GlDriver : public ::testing::Test, public rendertest::EntryFixture {
 protected:
  static void SetUpTestSuite() {
    platform::installSdlWindowSystem();
    platform::installGlGpu();
  }
  void SetUp() override {
    GLoptionsReset();
    entries.serve(GLdxhelpPaletteId(3), tools::buildColourTable(tools::testPalette()));
    window = platform::windowSystem().create("gl test", kSize, kSize, false);
    ASSERT_NE(window, nullptr);
    GLrenderOGLRegister();
    GLrenderInit(0u);
    const int driver = GLrenderFind("display/OpenGL");
    ASSERT_GE(driver, 0) << "no OpenGL 3.3 device";
    ASSERT_TRUE(GLrenderInitWindow(window, driver, kSize, kSize, kRenderZBuffer));
    GLrenderFunc.globalFilter(0);
    GLrenderFunc.Clear(false);
    GLrenderFunc.Begin();
  }
  void TearDown() override {
    GLrenderExit();
    GLrenderOGLUnregister();
    platform::windowSystem().destroy(window);
  }
  // A screen rectangle as a strip of two triangles, counter-clockwise on screen unless cw.
  void quad(float x0, float y0, float x1, float y1, uint32_t colour, float z = 0.5f, uint32_t specular = 0xFF000000u,
            float u1 = 1, float v1 = 1) {
    D3DTLVERTEX v[4] = {{x0, y0, z, 1, colour, specular, 0, 0},
                        {x0, y1, z, 1, colour, specular, 0, v1},
                        {x1, y0, z, 1, colour, specular, u1, 0},
                        {x1, y1, z, 1, colour, specular, u1, v1}};
    GLrenderFunc.Draw(kPrimTriangleStrip, v, 4);
  }
  std::vector<uint32_t> frame() {
    GLrenderFunc.End();
    std::vector<uint32_t> px;
    GLrenderOGLGpu()->readTarget(px);
    GLrenderFunc.Begin();
    return px;
  }
  static Rgb at(const std::vector<uint32_t>& px, int x, int y) { return rgbOf(px[size_t(y) * kSize + size_t(x)]); }
  // A stored 8 x 8 direct-colour texture of one texel value.
  void serveTexture(unsigned id, uint32_t flags, uint32_t texel, unsigned w = 8) {
    const unsigned bytes = tools::textureTexelBytes(flags);
    tools::Bytes t(size_t(w) * 8 * bytes);
    for (size_t i = 0; i < size_t(w) * 8; ++i) std::memcpy(&t[i * bytes], &texel, bytes);
    entries.serve(id, tools::buildTexture({.width = uint16_t(w),
                                           .height = 8,
                                           .levels = 1,
                                           .flags = flags,
                                           .texels = t,
                                           .given = {},
                                           .colourIndex = 3,
                                           .method = 0}));
  }

  platform::NativeWindow* window = nullptr;
};

TEST_F(GlDriver, CullingRemovesClockwiseTrianglesOnly) {
  D3DTLVERTEX cw[3] = {{4, 4, 0.5f, 1, 0xFFFF0000u, 0, 0, 0},
                       {28, 4, 0.5f, 1, 0xFFFF0000u, 0, 0, 0},
                       {4, 28, 0.5f, 1, 0xFFFF0000u, 0, 0, 0}};
  D3DTLVERTEX ccw[3] = {{36, 4, 0.5f, 1, 0xFF00FF00u, 0, 0, 0},
                        {36, 28, 0.5f, 1, 0xFF00FF00u, 0, 0, 0},
                        {60, 4, 0.5f, 1, 0xFF00FF00u, 0, 0, 0}};
  for (bool culling : {false, true}) {
    GLrenderFunc.Clear(false);
    GLrenderFunc.StateCulling(culling);
    GLrenderFunc.Draw(kPrimTriangleList, cw, 3);
    GLrenderFunc.Draw(kPrimTriangleList, ccw, 3);
    const auto px = frame();
    EXPECT_TRUE(near(at(px, 8, 8), culling ? Rgb{0, 0, 0} : Rgb{255, 0, 0})) << culling;
    EXPECT_TRUE(near(at(px, 40, 8), {0, 255, 0})) << culling;
  }
}

TEST_F(GlDriver, BlendFactorsMixSourceAndDestination) {
  const Rgb d{100, 50, 200}, s{60, 120, 30};
  const int a = 128;
  const double f = a / 255.0;
  struct Case {
    int src, dst;
    Rgb want;
  };
  const Case cases[] = {
      {kBlendOne, kBlendZero, s},
      {kBlendSrcAlpha,
       kBlendInvSrcAlpha,
       {int(s.r * f + d.r * (1 - f) + 0.5), int(s.g * f + d.g * (1 - f) + 0.5), int(s.b * f + d.b * (1 - f) + 0.5)}},
      {kBlendOne, kBlendOne, {160, 170, 230}},
      {kBlendDestColor, kBlendZero, {s.r * d.r / 255, s.g * d.g / 255, s.b * d.b / 255}},
  };
  GLrenderFunc.alphaSort(0);
  for (const Case& c : cases) {
    GLrenderFunc.StateAlphaBlend(kBlendOne, kBlendZero);
    quad(0, 0, kSize, kSize, argb(255, d));
    GLrenderFunc.StateAlphaBlend(c.src, c.dst);
    quad(0, 0, kSize, kSize, argb(a, s));
    const auto px = frame();
    EXPECT_TRUE(near(at(px, 32, 32), c.want)) << c.src << "," << c.dst;
  }
}

TEST_F(GlDriver, DepthFunctionsAndWritesDecideWhatStays) {
  struct Case {
    int func;
    bool write;
    float z;
    bool secondWins;
  };
  const Case cases[] = {{kCmpLessEqual, true, 0.3f, true}, {kCmpLessEqual, true, 0.7f, false},
                        {kCmpGreater, true, 0.7f, true},   {kCmpGreater, true, 0.3f, false},
                        {kCmpAlways, false, 0.9f, true},   {kCmpNever, true, 0.1f, false}};
  for (const Case& c : cases) {
    GLrenderFunc.Clear(false);
    GLrenderFunc.StateZRead(kCmpLessEqual);
    GLrenderFunc.StateZWrite(true);
    quad(0, 0, kSize, kSize, 0xFFFF0000u, 0.5f);
    GLrenderFunc.StateZRead(c.func);
    GLrenderFunc.StateZWrite(c.write);
    quad(0, 0, kSize, kSize, 0xFF0000FFu, c.z);
    const auto px = frame();
    EXPECT_TRUE(near(at(px, 10, 10), c.secondWins ? Rgb{0, 0, 255} : Rgb{255, 0, 0})) << c.func << " z " << c.z;
  }
  // Without writes the depth stays at the first quad's: a farther quad behind it is still hidden.
  GLrenderFunc.Clear(false);
  GLrenderFunc.StateZRead(kCmpLessEqual);
  GLrenderFunc.StateZWrite(true);
  quad(0, 0, kSize, kSize, 0xFFFF0000u, 0.5f);
  GLrenderFunc.StateZWrite(false);
  quad(0, 0, kSize, kSize, 0xFF00FF00u, 0.2f);
  GLrenderFunc.StateZWrite(true);
  quad(0, 0, kSize, kSize, 0xFF0000FFu, 0.3f);
  EXPECT_TRUE(near(at(frame(), 10, 10), {0, 0, 255}));
}

TEST_F(GlDriver, AlphaTestDiscardsAtTheReference) {
  struct Case {
    int alpha;
    bool drawn;
  };
  const Case cases[] = {{99, false}, {100, false}, {101, true}, {255, true}};
  for (const Case& c : cases) {
    GLrenderFunc.Clear(false);
    GLrenderFunc.StateAlphaTest(kCmpGreater, 100);
    quad(0, 0, kSize, kSize, argb(c.alpha, {255, 255, 255}));
    EXPECT_TRUE(near(at(frame(), 5, 5), c.drawn ? Rgb{255, 255, 255} : Rgb{0, 0, 0})) << c.alpha;
  }
}

TEST_F(GlDriver, FogMixesTowardsTheFogColourBySpecularAlpha) {
  struct Case {
    int fogAlpha;
    Rgb want;
  };
  const Case cases[] = {{255, {0, 0, 200}}, {0, {255, 0, 0}}, {128, {127, 0, 100}}};
  for (const Case& c : cases) {
    GLrenderFunc.StateFog(2);
    GLrenderFunc.StateFogColor(255, 0, 0);
    GLrenderFunc.StateSpecular(0);
    quad(0, 0, kSize, kSize, 0xFF0000C8u, 0.5f, uint32_t(c.fogAlpha) << 24);
    EXPECT_TRUE(near(at(frame(), 20, 20), c.want)) << c.fogAlpha;
  }
}

TEST_F(GlDriver, StageOperationsModulateDoubleAndAdd) {
  serveTexture(0x700, kTexFlag8888, 0xFF808040u);
  serveTexture(0x701, kTexFlag8888, 0xFF404040u);
  struct Case {
    const char* what;
    int set;  // -1: single texture
    Rgb want;
  };
  // Diffuse (200, 100, 255) with texture 0 (128, 128, 64) and stage 1 texture (64, 64, 64).
  const Case cases[] = {
      {"modulate", -1, {100, 50, 64}},
      {"add, modulate", 0, {255 * 64 / 255, 228 * 64 / 255, 255 * 64 / 255}},
      {"add, modulate 2x", 1, {128, 114, 128}},
  };
  for (const Case& c : cases) {
    GLrenderFunc.StateTexture(0x700, 0);
    if (c.set >= 0) {
      GLrenderFunc.StateSet(c.set);
      GLrenderFunc.StateTexture2(1, 0x701, 0);
    }
    quad(0, 0, kSize, kSize, 0xFFC864FFu);
    EXPECT_TRUE(near(at(frame(), 30, 30), c.want, 3)) << c.what;
  }
}

TEST_F(GlDriver, FlatShadingTakesTheFirstVertexAndGouraudBlends) {
  D3DTLVERTEX v[3] = {{0, 0, 0.5f, 1, 0xFFFF0000u, 0, 0, 0},
                      {0, 64, 0.5f, 1, 0xFF00FF00u, 0, 0, 0},
                      {64, 0, 0.5f, 1, 0xFF0000FFu, 0, 0, 0}};
  GLrenderFunc.StateShading(false);
  GLrenderFunc.Draw(kPrimTriangleList, v, 3);
  EXPECT_TRUE(near(at(frame(), 20, 20), {255, 0, 0}));
  GLrenderFunc.StateShading(true);
  GLrenderFunc.Draw(kPrimTriangleList, v, 3);
  const Rgb g = at(frame(), 20, 20);
  EXPECT_GT(g.g, 40);
  EXPECT_GT(g.b, 40);
}

TEST_F(GlDriver, AOnePixelWideQuadCoversOneColumn) {
  quad(10, 0, 11, kSize, 0xFFFFFFFFu);
  const auto px = frame();
  for (int x = 8; x <= 12; ++x) EXPECT_TRUE(near(at(px, x, 30), x == 10 ? Rgb{255, 255, 255} : Rgb{0, 0, 0})) << x;
}

TEST_F(GlDriver, WrapRepeatsTheTextureAndClampStretchesItsEdge) {
  // 16 x 8 texture: left half red, right half blue (5-6-5).
  tools::Bytes t(16 * 8 * 2);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      const uint16_t v = x < 8 ? 0xF800 : 0x001F;
      std::memcpy(&t[size_t(y * 16 + x) * 2], &v, 2);
    }
  entries.serve(0x710, tools::buildTexture({.width = 16,
                                            .height = 8,
                                            .levels = 1,
                                            .flags = kTexFlag565,
                                            .texels = t,
                                            .given = {},
                                            .colourIndex = 3,
                                            .method = 0}));
  struct Case {
    int mode;
    Rgb at40;  // u = 1.25 there
  };
  const Case cases[] = {{0, {255, 0, 0}}, {1, {0, 0, 255}}};
  for (const Case& c : cases) {
    GLrenderFunc.StateTexture(0x710, 0);
    GLrenderFunc.StateTexAddress(c.mode);
    quad(0, 0, kSize, kSize, 0xFFFFFFFFu, 0.5f, 0xFF000000u, 2.0f, 1.0f);
    const auto px = frame();
    EXPECT_TRUE(near(at(px, 8, 8), {255, 0, 0})) << c.mode;
    EXPECT_TRUE(near(at(px, 40, 8), c.at40)) << c.mode;
  }
}

TEST_F(GlDriver, FourBitChannelsStepBySeventeen) {
  for (uint32_t level : {0u, 5u, 8u, 15u}) {
    serveTexture(0x720 + level, kTexFlag4444, 0xF000 | level << 8 | (15 - level) << 4 | 8);
    GLrenderFunc.StateTexture(0x720 + level, 0);
    quad(0, 0, kSize, kSize, 0xFFFFFFFFu);
    EXPECT_TRUE(near(at(frame(), 30, 30), {int(level * 17), int((15 - level) * 17), 8 * 17})) << level;
  }
}

TEST_F(GlDriver, GammaShowsOnScreenButNotInTheFrontBuffer) {
  GLrenderFunc.setGamma(3000, 1);
  quad(0, 0, kSize, kSize, 0xFF404040u);
  GLrenderFunc.End();
  GLrenderFunc.Swap(0, 0);
  const auto front = GLrenderFunc.GetFrontBuffer();
  unsigned char* p = nullptr;
  unsigned pitch = 0;
  ASSERT_EQ(front->lock(p, pitch), platform::SurfaceResult::ok);
  const Rgb raw = rgbOf(reinterpret_cast<uint32_t*>(p + 10 * pitch)[10]);
  front->unlock();
  EXPECT_TRUE(near(raw, {64, 64, 64}));
  int w = 0, h = 0;
  std::vector<uint32_t> shown;
  ASSERT_TRUE(window->readFrame && window->readFrame(w, h, shown));
  ASSERT_EQ(w, kSize);
  const int lifted = int(0.3 * 255 + 64 * 0.7 + 0.5);
  EXPECT_TRUE(near(rgbOf(shown[10 * size_t(w) + 10]), {lifted, lifted, lifted}));
  GLrenderFunc.setGamma(0, 1);
  GLrenderFunc.Begin();
}

TEST_F(GlDriver, AMidFrameLockKeepsTheDepthBuffer) {
  quad(0, 0, kSize, kSize, 0xFFFF0000u, 0.2f);
  {
    std::unique_ptr<CXbuf> back = GLrenderFunc.GetBackBuffer();
    back->lock();
    ASSERT_NE(back->data, nullptr);
    EXPECT_TRUE(near(rgbOf(reinterpret_cast<uint32_t*>(back->data)[0]), {255, 0, 0}));
    reinterpret_cast<uint32_t*>(back->data + back->pitch)[1] = 0x0000FF00u;
    back->unlock();
  }
  quad(0, 0, kSize, kSize, 0xFF0000FFu, 0.8f);
  const auto px = frame();
  EXPECT_TRUE(near(at(px, 30, 30), {255, 0, 0}));
  EXPECT_TRUE(near(at(px, 1, 1), {0, 255, 0}));
}

TEST_F(GlDriver, AWindowedFrameIsShownAtTheSwapPosition) {
  quad(0, 0, kSize, kSize, 0xFF00FF00u);
  GLrenderFunc.End();
  GLrenderFunc.Swap(8, 4);
  int w = 0, h = 0;
  std::vector<uint32_t> shown;
  ASSERT_TRUE(window->readFrame(w, h, shown));
  ASSERT_EQ(w, kSize);
  EXPECT_TRUE(near(rgbOf(shown[4 * size_t(w) + 8]), {0, 255, 0}));
  EXPECT_TRUE(near(rgbOf(shown[3 * size_t(w) + 8]), {0, 0, 0}));
  EXPECT_TRUE(near(rgbOf(shown[4 * size_t(w) + 7]), {0, 0, 0}));
  GLrenderFunc.Begin();
}

}  // namespace
