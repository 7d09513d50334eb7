// KRZ software driver, headless: modes, texture conversion and its cache, key colours, see-through triangles,
// half-height and half-size modes, the back buffer inside a frame, lost surfaces and every table slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "render/soft/xrender_krz.h"
#include "render/soft/xrender_soft.h"
#include "render_fixture.h"
#include "support/temp_dir.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/render/font_entries.h"

namespace {

using tools::Bytes;

constexpr unsigned kKrzPal = 3;

uint16_t rgb565(unsigned r, unsigned g, unsigned b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
// The 565 pixel of entry i of the test palette.
uint16_t testColour(unsigned i) {
  const Bytes p = tools::testPalette();
  return rgb565(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
}

D3DTLVERTEX krzTl(float x, float y, float u = 0, float v = 0, uint32_t colour = 0xFFFFFFFF, float rhw = 0.5f) {
  D3DTLVERTEX d{};
  d.sx = x, d.sy = y, d.rhw = rhw, d.color = colour, d.tu = u, d.tv = v;
  return d;
}

class Krz : public ::testing::Test, public rendertest::EntryFixture {
 protected:
  void SetUp() override {
    GLrenderKRZForgetTextures();
    GLrenderKRZSetDisplaySizes({{640, 480}});
    GLrenderKRZRegister();
    entries.serve(GLdxhelpPaletteId(kKrzPal), tools::buildColourTable(tools::testPalette()));
  }
  void TearDown() override {
    GLrenderExit();
    GLrenderKRZUnregister();
    GLrenderKRZForgetTextures();
  }
  static int driver() {
    GLrenderInit(0x400u);
    return GLrenderFind("KRZ");
  }
  static void startWindow(unsigned w, unsigned h) { ASSERT_TRUE(GLrenderInitWindow(nullptr, driver(), w, h, 0)); }
  static void startMode(unsigned w, unsigned h) {
    const int d = driver();
    ASSERT_TRUE(GLrenderInit(nullptr, d, GLrenderFind(d, w, h), 0));
  }
  template <class F>
  static void frame(F&& draw) {
    GLrenderFunc.Clear(false);
    GLrenderFunc.Begin();
    draw();
    GLrenderFunc.End();
    GLrenderFunc.Swap(0, 0);
  }
  static uint16_t front(int x, int y) {
    const auto s = GLrenderFunc.GetFrontBuffer();
    unsigned char* px = nullptr;
    unsigned pitch = 0;
    if (s->lock(px, pitch) != platform::SurfaceResult::ok) return 0xFFFF;
    uint16_t v = 0;
    std::memcpy(&v, px + size_t(y) * pitch + size_t(x) * 2, 2);
    s->unlock();
    return v;
  }
  // A w x h quad from (x0, y0) with the whole texture on it.
  static void quad(float x0, float y0, float w, float h, uint32_t colour = 0xFFFFFFFF, float rhw = 0.5f) {
    D3DTLVERTEX v[4] = {krzTl(x0, y0, 0, 0, colour, rhw), krzTl(x0 + w, y0, 1, 0, colour, rhw),
                        krzTl(x0 + w, y0 + h, 1, 1, colour, rhw), krzTl(x0, y0 + h, 0, 1, colour, rhw)};
    GLrenderFunc.Draw(kPrimTriangleFan, v, 4);
  }
  void serveTexture(unsigned id, uint16_t w, uint16_t h, uint32_t flags, Bytes texels, unsigned colourIndex = kKrzPal) {
    const Bytes stored = tools::buildTexture({.width = w,
                                              .height = h,
                                              .flags = flags,
                                              .texels = std::move(texels),
                                              .given = {},
                                              .colourIndex = uint8_t(colourIndex)});
    entries.serve(id, stored);
  }
};

TEST_F(Krz, ModesAreTheDisplaySizesWithHalfHeightAndHalfSizeModes) {
  struct Case {
    std::vector<std::pair<unsigned, unsigned>> sizes;
    std::vector<std::array<unsigned, 3>> modes;  // width, height, kind
  };
  const Case cases[] = {
      {{{640, 480}}, {{640, 480, 0}, {640, 240, 1}, {320, 240, 2}}},
      {{{640, 400}}, {{640, 400, 0}, {640, 200, 1}, {320, 200, 2}}},
      {{{640, 480}, {320, 240}}, {{640, 480, 0}, {320, 240, 0}, {640, 240, 1}}},
      {{{320, 200}, {2560, 2160}, {800, 4000}}, {{320, 200, 0}, {2560, 2160, 0}, {2560, 1080, 1}, {1280, 1080, 2}}},
  };
  for (const Case& c : cases) {
    GLrenderKRZSetDisplaySizes(c.sizes);
    const int d = driver();
    ASSERT_GE(d, 0);
    std::vector<std::array<unsigned, 3>> got;
    for (const auto& m : XRender::rend[d].modes) got.push_back({m.width, m.height, m.reserved});
    EXPECT_EQ(got, c.modes);
  }
  GLrenderKRZSetDisplaySizes({});
  EXPECT_EQ(driver(), -1) << "no mode, no driver";
}

// x runs in 16.16 in the span lists, which end at a sentinel at x = 30,000: wider screens are refused, as windows and
// as display modes, and the widest one taken draws across its whole width.
TEST_F(Krz, ScreensWiderThanTheRasterizerTakesAreRefused) {
  const struct {
    unsigned width;
    bool taken;
  } cases[] = {{16384, true}, {16385, false}, {30001, false}, {40000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(GLrenderInitWindow(nullptr, driver(), c.width, 4, 0), c.taken);
    if (!c.taken) continue;
    const float w = float(c.width);
    D3DTLVERTEX v[6] = {krzTl(0, 0), krzTl(w, 0), krzTl(w, 4), krzTl(0, 0), krzTl(w, 4), krzTl(0, 4)};
    frame([&] { GLrenderFunc.Draw(kPrimTriangleList, v, 6); });
    EXPECT_NE(front(int(c.width) - 2, 1), 0) << "drawn to the right edge";
    GLrenderExit();
  }
  GLrenderKRZSetDisplaySizes({{640, 480}, {40000, 480}});
  const int d = driver();
  ASSERT_GE(d, 0);
  for (const auto& m : XRender::rend[d].modes) EXPECT_LE(m.width, 16384u);
}

TEST_F(Krz, StripsAndFansNeedThreeVerticesAndListsIgnoreAnIncompleteTriangle) {
  struct Case {
    const char* name;
    int type;
    unsigned long count;
    bool drawsFirst, drawsSecond;
  };
  const Case cases[] = {{"strip of 2", kPrimTriangleStrip, 2, false, false},
                        {"fan of 2", kPrimTriangleFan, 2, false, false},
                        {"list of 3", kPrimTriangleList, 3, true, false},
                        {"list of 5", kPrimTriangleList, 5, true, false},
                        {"list of 6", kPrimTriangleList, 6, true, true}};
  startWindow(64, 48);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two triangles: one in the left half, one in the right.
    std::vector<D3DTLVERTEX> v = {krzTl(0, 0, 0, 0, 0xFFFF0000),  krzTl(30, 0, 0, 0, 0xFFFF0000),
                                  krzTl(0, 40, 0, 0, 0xFFFF0000), krzTl(34, 0, 0, 0, 0xFF00FF00),
                                  krzTl(63, 0, 0, 0, 0xFF00FF00), krzTl(63, 40, 0, 0, 0xFF00FF00)};
    v.resize(c.count);
    frame([&] { GLrenderFunc.Draw(c.type, v.data(), c.count); });
    EXPECT_EQ(front(2, 2), c.drawsFirst ? 0xF800 : 0);
    EXPECT_EQ(front(60, 2), c.drawsSecond ? 0x07E0 : 0);
  }
}

TEST_F(Krz, TexturesShowTheirTexelsAtAnyWidth) {
  // 6 x 4 texels over a 60 x 40 quad: texel (i, j) covers the 10 x 10 block (i, j); widths not a power of two
  // are stored in padded rows.
  Bytes texels(24);
  for (unsigned i = 0; i < 24; ++i) texels[i] = static_cast<unsigned char>(10 + i);
  serveTexture(0x100, 6, 4, 0, texels);
  startWindow(64, 48);
  frame([&] {
    GLrenderFunc.StateTexture(0x100, 0);
    quad(0, 0, 60, 40);
  });
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(front(10 * i + 5, 10 * j + 5), testColour(10 + unsigned(j * 6 + i))) << i << "," << j;
  EXPECT_EQ(front(62, 45), 0);
}

TEST_F(Krz, WrappedAddressingRepeatsTexturesBeyondZeroToOne) {
  // A W x 2 texture over a quad whose coordinates run two repeats from (u0, v0): each texel covers 5 x 5 pixels,
  // so the pixel block (i, j) shows texel (i mod W, j mod 2) when wrapping; clamped, coordinates from 1 on show
  // the corner texel everywhere (what walls looked like before wrapping).
  struct Case {
    const char* name;
    uint16_t width;
    uint32_t flags;
    float u0, v0;
    int address;
  };
  const Case cases[] = {
      {"from zero", 4, 0, 0, 0, 0},
      {"from minus one", 4, 0, -1, -1, 0},
      {"far from zero", 4, 0, 1000, -3000, 0},
      {"width not a power of two", 6, 0, 0, 0, 0},
      {"see-through texture", 4, 1, 0, 0, 0},
      {"clamped", 4, 0, 1, 1, 1},
  };
  startWindow(64, 48);
  unsigned id = 0x200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const unsigned w = c.width, h = 2;
    Bytes texels(w * h);
    for (unsigned i = 0; i < w * h; ++i) texels[i] = static_cast<unsigned char>(10 + i);
    serveTexture(++id, c.width, 2, c.flags, texels);
    const float qw = 10.0f * float(w), qh = 10.0f * float(h);
    D3DTLVERTEX v[4] = {krzTl(0, 0, c.u0, c.v0), krzTl(qw, 0, c.u0 + 2, c.v0), krzTl(qw, qh, c.u0 + 2, c.v0 + 2),
                        krzTl(0, qh, c.u0, c.v0 + 2)};
    frame([&] {
      GLrenderFunc.StateTexAddress(c.address);
      GLrenderFunc.StateTexture(id, 0);
      GLrenderFunc.Draw(kPrimTriangleFan, v, 4);
    });
    for (unsigned j = 0; j < 2 * h; ++j)
      for (unsigned i = 0; i < 2 * w; ++i) {
        const unsigned col = c.address == 0 ? i % w : w - 1;
        const unsigned row = c.address == 0 ? j % h : h - 1;
        EXPECT_EQ(front(int(5 * i + 2), int(5 * j + 2)), testColour(10 + row * w + col)) << i << "," << j;
      }
  }
}

// Texture coordinates that are not numbers count as 0; extreme ones saturate the 16.16 start, whose rounding bias
// must not overflow. Either way the quad shows texels of the texture, in both addressing modes and both
// perspective kinds.
TEST_F(Krz, ExtremeAndNonFiniteTextureCoordinatesStayInTheTexture) {
  Bytes texels(16);
  for (unsigned i = 0; i < 16; ++i) texels[i] = static_cast<unsigned char>(10 + i);
  serveTexture(0x100, 4, 4, 0, texels);
  startWindow(64, 48);
  std::vector<uint16_t> colours;
  for (unsigned i = 0; i < 16; ++i) colours.push_back(testColour(10 + i));
  const float cases[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 3e9f, -3e9f, 1e20f, 1e32f, -1e32f, 1e33f};
  // A 60 x 40 quad is drawn in perspective, a 14 x 14 one (below the area threshold) affinely.
  for (const float size : {1.0f, 14.0f / 60.0f})
    for (const int address : {0, 1})
      for (const float rhw : {0.5f, 0.01f})
        for (const float c : cases) {
          SCOPED_TRACE(testing::Message() << c << " address " << address << " rhw " << rhw << " size " << size);
          const float w = 60 * size, h = 40 * size;
          D3DTLVERTEX v[4] = {krzTl(0, 0, c, c, 0xFFFFFFFF, rhw), krzTl(w, 0, 1, c, 0xFFFFFFFF, rhw),
                              krzTl(w, h, c, 1, 0xFFFFFFFF, rhw), krzTl(0, h, 0, 0, 0xFFFFFFFF, rhw)};
          frame([&] {
            GLrenderFunc.StateTexAddress(address);
            GLrenderFunc.StateTexture(0x100, 0);
            GLrenderFunc.Draw(kPrimTriangleFan, v, 4);
          });
          for (int y = 1; y < int(h); y += 3)
            for (int x = 1; x < int(w); x += 3) {
              const uint16_t p = front(x, y);
              ASSERT_TRUE(p == 0 || std::find(colours.begin(), colours.end(), p) != colours.end()) << x << "," << y;
            }
        }
  // Not a number is 0: the quad from (0, 0) with NaN everywhere shows texel (0, 0) throughout.
  D3DTLVERTEX v[4] = {krzTl(0, 0, NAN, NAN), krzTl(60, 0, NAN, NAN), krzTl(60, 40, NAN, NAN), krzTl(0, 40, NAN, NAN)};
  frame([&] {
    GLrenderFunc.StateTexAddress(0);
    GLrenderFunc.StateTexture(0x100, 0);
    GLrenderFunc.Draw(kPrimTriangleFan, v, 4);
  });
  EXPECT_EQ(front(5, 5), testColour(10));
  EXPECT_EQ(front(55, 35), testColour(10));
}

TEST_F(Krz, KeyColourIsTheFirstFreeLowByteOrElseAFreeValue) {
  struct Case {
    const char* name;
    Bytes rgb;
    int key;
  };
  Bytes fiveBlues(768);
  for (unsigned i = 0; i < 256; ++i) fiveBlues[3 * i + 2] = static_cast<unsigned char>((i % 5) << 3);
  Bytes everyLowByte(768);  // entry i > 0 is pixel i - 1; entry 0 is 0x01FF
  for (unsigned i = 1; i < 256; ++i) {
    everyLowByte[3 * i + 1] = static_cast<unsigned char>(((i - 1) >> 5) << 2);
    everyLowByte[3 * i + 2] = static_cast<unsigned char>(((i - 1) & 31) << 3);
  }
  everyLowByte[1] = 60, everyLowByte[2] = 248;
  const Case cases[] = {{"low bytes 0 to 4 used", fiveBlues, 5}, {"every low byte used", everyLowByte, 255}};
  startWindow(32, 32);
  unsigned id = 0x200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GLrenderKRZForgetTextures();
    entries.serve(GLdxhelpPaletteId(7), tools::buildColourTable(c.rgb));
    serveTexture(++id, 2, 2, kTexFlagKey0, Bytes{0, 1, 2, 3}, 7);
    frame([&] { GLrenderFunc.StateTexture(id, 0); });
    EXPECT_EQ(GLrenderKRZKeyColour(7), c.key);
  }
}

TEST_F(Krz, IndexZeroAndLowAlphaTexelsAreTransparent) {
  struct Case {
    const char* name;
    uint32_t flags;
    Bytes texels;  // 1 x 1
    bool drawn;
  };
  const Case cases[] = {{"key index 0", kTexFlagKey0, {0}, false},
                        {"key index 5", kTexFlagKey0, {5}, true},
                        {"alpha 31", kTexFlagTwoByte, {5, 31}, false},
                        {"alpha 32", kTexFlagTwoByte, {5, 32}, true},
                        {"opaque index 5", 0, {5}, true}};
  startWindow(32, 32);
  unsigned id = 0x300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serveTexture(++id, 1, 1, c.flags, c.texels);
    frame([&] {
      quad(0, 0, 32, 32, 0xFF0000FF, 0.1f);  // blue behind
      GLrenderFunc.StateTexture(id, 0);
      quad(4, 4, 20, 20, 0xFFFFFFFF, 0.9f);
    });
    EXPECT_EQ(front(10, 10), c.drawn ? testColour(5) : 0x001F);
  }
}

// Direct-colour textures name no colour table (lightmaps carry colour-table byte 255): their texels are shown in
// the screen's format, transparent below an eighth of full alpha.
TEST_F(Krz, DirectColourTexturesShowTheirTexelsWhateverTheirColourTableByte) {
  struct Case {
    const char* name;
    uint32_t flags;
    Bytes texel;  // 1 x 1, little-endian
    bool drawn;
    uint16_t pixel;
  };
  const Case cases[] = {
      {"565", kTexFlag565, {0x1F, 0xF8}, true, 0xF81F},
      {"1555 lightmap texel", kTexFlag1555, {0xE0, 0x83}, true, rgb565(0, 255, 0)},
      {"1555 clear", kTexFlag1555, {0xFF, 0x7F}, false, 0},
      {"4444 alpha 1", kTexFlag4444, {0x0F, 0x10}, false, 0},
      {"4444 alpha 2", kTexFlag4444, {0x0F, 0x20}, true, 0x001F},
      {"8888", kTexFlag8888, {0x00, 0x80, 0xFF, 0xFF}, true, rgb565(255, 128, 0)},
  };
  startWindow(32, 32);
  unsigned id = 0x380;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serveTexture(++id, 1, 1, c.flags, c.texel, 255);
    frame([&] {
      quad(0, 0, 32, 32, 0xFF0000FF, 0.1f);  // blue behind
      GLrenderFunc.StateTexture(id, 0);
      quad(4, 4, 20, 20, 0xFFFFFFFF, 0.9f);
    });
    EXPECT_EQ(front(10, 10), c.drawn ? c.pixel : 0x001F);
  }
}

// The level draws a lit polygon twice at one depth: its lightmap, then its texture with a destination-colour
// blend that multiplies the frame by the texel (twice the product at half intensity). Either drawing order of
// the two within the frame gives the product, and key texels of a keyed texture leave the lightmap.
TEST_F(Krz, DestinationColourBlendMultipliesTheLightmapByTheTexture) {
  const auto texel565 = [](uint16_t v) { return Bytes{uint8_t(v & 0xFF), uint8_t(v >> 8)}; };
  serveTexture(0x3A0, 1, 1, kTexFlag565, texel565(rgb565(128, 64, 255)), 255);  // "lightmap"
  serveTexture(0x3A1, 1, 1, kTexFlag565, texel565(rgb565(255, 255, 128)), 255);
  serveTexture(0x3A2, 2, 1, kTexFlag1555, {0x00, 0x00, 0xFF, 0xFF}, 255);  // clear, white
  struct Case {
    const char* name;
    int src, dst;
    unsigned texture;
    int x;  // where to look
    uint16_t want;
  };
  // 565 channels: lightmap (16, 16, 31), texture (31, 63, 16): products rounded on 31 and 63.
  const Case cases[] = {
      {"dest colour x zero", kBlendDestColor, kBlendZero, 0x3A1, 10, uint16_t(16 << 11 | 16 << 5 | 16)},
      {"zero x source colour", kBlendZero, kBlendSrcColor, 0x3A1, 10, uint16_t(16 << 11 | 16 << 5 | 16)},
      {"dest colour x source colour", kBlendDestColor, kBlendSrcColor, 0x3A1, 10, uint16_t(31 << 11 | 32 << 5 | 31)},
      {"key texel", kBlendDestColor, kBlendZero, 0x3A2, 6, rgb565(128, 64, 255)},
      {"white texel", kBlendDestColor, kBlendZero, 0x3A2, 20, rgb565(128, 64, 255)},
  };
  startWindow(32, 32);
  for (const Case& c : cases)
    for (bool lightmapFirst : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (lightmapFirst ? ", lightmap first" : ", texture first"));
      frame([&] {
        const auto lightmap = [] {
          GLrenderFunc.StateAlphaBlend(kBlendOne, kBlendZero);
          GLrenderFunc.StateTexture(0x3A0, 0);
          quad(2, 2, 28, 28);
        };
        if (lightmapFirst) lightmap();
        GLrenderFunc.StateAlphaBlend(c.src, c.dst);
        GLrenderFunc.StateTexture(c.texture, 0);
        quad(2, 2, 28, 28);
        if (!lightmapFirst) lightmap();
      });
      EXPECT_EQ(front(c.x, 10), c.want);
    }
}

// The quick menu's fields blend additively (alpha x source + frame, or source + frame): the texel tinted by the
// vertex colour (scaled by its alpha) is added to the frame channel by channel, saturating; key texels leave the
// frame. Written as it stands, a white digit would show white whatever its colour.
TEST_F(Krz, AdditiveBlendAddsTheTexelTintedByTheVertexColour) {
  const auto texel565 = [](uint16_t v) { return Bytes{uint8_t(v & 0xFF), uint8_t(v >> 8)}; };
  serveTexture(0x3B0, 1, 1, kTexFlag565, texel565(rgb565(64, 64, 64)), 255);  // the scene behind
  serveTexture(0x3B1, 2, 1, kTexFlag4444, {0x00, 0x00, 0xFF, 0xFF}, 255);     // clear, white
  serveTexture(0x3B2, 1, 1, kTexFlag565, texel565(rgb565(128, 128, 128)), 255);
  struct Case {
    const char* name;
    int src;
    unsigned texture;
    uint32_t colour;  // ARGB of the vertices
    int x;            // where to look
    uint16_t want;
  };
  // 565 channels: the scene (8, 16, 8); white (31, 63, 31); grey (16, 32, 16).
  const Case cases[] = {
      {"white texel in green", kBlendSrcAlpha, 0x3B1, 0xFF00FF00, 20, uint16_t(8 << 11 | 63 << 5 | 8)},
      {"white texel in red, one x source", kBlendOne, 0x3B1, 0xFFFF0000, 20, uint16_t(31 << 11 | 16 << 5 | 8)},
      {"key texel", kBlendSrcAlpha, 0x3B1, 0xFF00FF00, 6, rgb565(64, 64, 64)},
      {"grey texel in white at half alpha", kBlendSrcAlpha, 0x3B2, 0x80FFFFFF, 10, uint16_t(16 << 11 | 32 << 5 | 16)},
      {"white texel in black", kBlendSrcAlpha, 0x3B1, 0xFF000000, 20, rgb565(64, 64, 64)},
  };
  startWindow(32, 32);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame([&] {
      GLrenderFunc.StateAlphaBlend(kBlendOne, kBlendZero);
      GLrenderFunc.StateTexture(0x3B0, 0);
      quad(2, 2, 28, 28);
      GLrenderFunc.StateAlphaBlend(c.src, kBlendOne);
      GLrenderFunc.StateTexture(c.texture, 0);
      quad(2, 2, 28, 28, c.colour, 0.9f);
    });
    EXPECT_EQ(front(c.x, 10), c.want);
  }
}

// See-through surfaces blend with source alpha (the range's glass at alpha 112, the menu's untextured shield at
// 0.9): the texel, or an untextured triangle's colour, mixed over the frame at the vertex alpha in 32 steps, per
// channel (source x a + frame x (32 - a) + 16) / 32. Key texels of a keyed texture leave the frame, alpha 0 draws
// nothing, and without vertex alpha the surface is written whole. Written as it stood, glass was an opaque slab.
TEST_F(Krz, SourceAlphaBlendMixesGlassAndPlatesOverTheFrameAtTheirVertexAlpha) {
  const auto texel565 = [](uint16_t v) { return Bytes{uint8_t(v & 0xFF), uint8_t(v >> 8)}; };
  serveTexture(0x3C0, 1, 1, kTexFlag565, texel565(rgb565(64, 64, 64)), 255);  // the scene behind
  serveTexture(0x3C1, 1, 1, kTexFlag565, texel565(rgb565(255, 255, 255)), 255);
  serveTexture(0x3C2, 2, 1, kTexFlag1555, {0x00, 0x00, 0xFF, 0xFF}, 255);  // clear, white
  struct Case {
    const char* name;
    unsigned texture;  // 0: untextured
    uint32_t colour;   // ARGB of the vertices
    bool vertexAlpha;
    int x;  // where to look
    uint16_t want;
  };
  // 565 channels: the scene (8, 16, 8); white (31, 63, 31). Alpha 112 is 14 of 32, 230 is 29.
  const Case cases[] = {
      {"white glass at alpha 112", 0x3C1, 0x70FFFFFF, true, 10, uint16_t(18 << 11 | 37 << 5 | 18)},
      {"untextured black plate at alpha 230", 0, 0xE6000000, true, 10, uint16_t(1 << 11 | 2 << 5 | 1)},
      {"untextured white plate at alpha 112", 0, 0x70FFFFFF, true, 10, uint16_t(18 << 11 | 37 << 5 | 18)},
      {"key texel of keyed glass", 0x3C2, 0x70FFFFFF, true, 6, rgb565(64, 64, 64)},
      {"keyed glass's white texel", 0x3C2, 0x70FFFFFF, true, 20, uint16_t(18 << 11 | 37 << 5 | 18)},
      {"alpha 0", 0x3C1, 0x00FFFFFF, true, 10, rgb565(64, 64, 64)},
      {"no vertex alpha", 0x3C1, 0x70FFFFFF, false, 10, rgb565(255, 255, 255)},
  };
  startWindow(32, 32);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame([&] {
      GLrenderFunc.StateAlphaBlend(kBlendOne, kBlendZero);
      GLrenderFunc.StateVertexAlpha(false);
      GLrenderFunc.StateTexture(0x3C0, 0);
      quad(2, 2, 28, 28);
      GLrenderFunc.StateAlphaBlend(kBlendSrcAlpha, kBlendInvSrcAlpha);
      GLrenderFunc.StateVertexAlpha(c.vertexAlpha);
      GLrenderFunc.StateTexture(c.texture, 0);
      quad(2, 2, 28, 28, c.colour, 0.9f);
    });
    EXPECT_EQ(front(c.x, 10), c.want);
  }
}

// Two panes of glass over one another mix farthest first whichever is drawn first (a red pane at half alpha behind
// a white one at a quarter), and a pane behind an opaque wall does not show.
TEST_F(Krz, PanesOfGlassMixFarthestFirstAndHideBehindOpaqueWalls) {
  startWindow(32, 32);
  const auto pane = [](uint32_t colour, float rhw) {
    GLrenderFunc.StateAlphaBlend(kBlendSrcAlpha, kBlendInvSrcAlpha);
    GLrenderFunc.StateVertexAlpha(true);
    GLrenderFunc.StateTexture(0, 0);
    quad(2, 2, 28, 28, colour, rhw);
  };
  // The black frame, red at 16 of 32: (16, 0, 0); white at 8 of 32 over it: (20, 16, 8).
  for (const bool nearFirst : {true, false}) {
    frame([&] {
      if (nearFirst) pane(0x40FFFFFF, 0.8f);
      pane(0x80FF0000, 0.3f);
      if (!nearFirst) pane(0x40FFFFFF, 0.8f);
      GLrenderFunc.StateAlphaBlend(kBlendOne, kBlendZero);
      GLrenderFunc.StateVertexAlpha(false);
      quad(20, 2, 10, 28, 0xFF0000FF, 0.9f);  // a blue wall before both
    });
    EXPECT_EQ(front(10, 10), uint16_t(20 << 11 | 16 << 5 | 8)) << nearFirst;
    EXPECT_EQ(front(25, 10), rgb565(0, 0, 255)) << nearFirst;
  }
}

TEST_F(Krz, SeeThroughTrianglesAreDrawnFarthestFirst) {
  serveTexture(0x400, 1, 1, kTexFlagKey0, {5});
  serveTexture(0x401, 1, 1, kTexFlagKey0, {9});
  startWindow(32, 32);
  for (bool nearFirst : {true, false}) {
    frame([&] {
      const auto nearQuad = [] {
        GLrenderFunc.StateTexture(0x400, 0);
        quad(0, 0, 20, 20, 0xFFFFFFFF, 0.8f);
      };
      const auto farQuad = [] {
        GLrenderFunc.StateTexture(0x401, 0);
        quad(8, 8, 20, 20, 0xFFFFFFFF, 0.2f);
      };
      if (nearFirst) {
        nearQuad();
        farQuad();
      } else {
        farQuad();
        nearQuad();
      }
    });
    EXPECT_EQ(front(12, 12), testColour(5)) << nearFirst;
    EXPECT_EQ(front(24, 24), testColour(9)) << nearFirst;
  }
}

// Equal depth keys keep their order: of many see-through quads at one depth, the last one drawn shows on top.
TEST_F(Krz, SeeThroughTrianglesAtOneDepthKeepTheirOrder) {
  constexpr unsigned kQuads = 40;
  for (unsigned i = 0; i < kQuads; ++i) serveTexture(0x480 + i, 1, 1, kTexFlagKey0, {uint8_t(20 + i)});
  startWindow(32, 32);
  frame([&] {
    for (unsigned i = 0; i < kQuads; ++i) {
      GLrenderFunc.StateTexture(0x480 + i, 0);
      quad(0, 0, 32, 32, 0xFFFFFFFF, 0.5f);
    }
  });
  for (int y = 1; y < 32; y += 5)
    for (int x = 1; x < 32; x += 5) ASSERT_EQ(front(x, y), testColour(20 + kQuads - 1)) << x << "," << y;
}

TEST_F(Krz, MissingOrUnconvertibleTextureDropsTrianglesUntilTheNextTexture) {
  serveTexture(0x500, 1, 1, 0, {5}, 64);
  startWindow(32, 32);
  frame([&] {
    GLrenderFunc.StateTexture(0x500, 0);
    quad(0, 0, 16, 16, 0xFFFF0000);
    GLrenderFunc.StateTexture(0, 0);
    quad(16, 16, 16, 16, 0xFFFF0000);
  });
  EXPECT_EQ(front(8, 8), 0) << "colour-table index 64";
  EXPECT_EQ(front(24, 24), 0xF800) << "untextured again";
}

TEST_F(Krz, SameTextureTwiceIsIgnoredAndAnotherSubLooksItUpAgain) {
  serveTexture(0x600, 1, 1, 0, {5}, 64);
  startWindow(32, 32);
  frame([&] {
    GLrenderFunc.StateTexture(0x600, 0);
    quad(0, 0, 10, 10);
    // Fixed meanwhile: the same id and sub is still ignored, another sub finds the new entry.
    serveTexture(0x600, 1, 1, 0, {6});
    GLrenderFunc.StateTexture(0x600, 0);
    quad(10, 10, 10, 10);
    GLrenderFunc.StateTexture(0x600, 1);
    quad(20, 20, 10, 10);
  });
  EXPECT_EQ(front(5, 5), 0);
  EXPECT_EQ(front(15, 15), 0);
  EXPECT_EQ(front(25, 25), testColour(6));
  EXPECT_EQ(GLrenderKRZCachedIds(), std::vector<unsigned>{0x600});
}

TEST_F(Krz, CacheTrimDropsTheLeastRecentlyUsedPastTheByteLimit) {
  // The limit holds two of the largest textures (1024 x 1024, 2,097,152 converted bytes each): eight of 512 x 512.
  constexpr unsigned kLimit = 4u * 1024u * 1024u;
  const Bytes big(512 * 512, 5);  // 524,288 converted bytes each
  for (unsigned i = 0; i < 9; ++i) serveTexture(0x700 + i, 512, 512, 0, big);
  startWindow(32, 32);
  frame([&] {
    for (unsigned i = 0; i < 8; ++i) GLrenderFunc.StateTexture(0x700 + i, 0);
  });
  EXPECT_EQ(GLrenderKRZStats().textureBytes, 8u * 524288u) << "at the limit: kept";
  frame([&] {
    for (unsigned id : {0x700u, 0x708u}) GLrenderFunc.StateTexture(id, 0);
  });
  auto ids = GLrenderKRZCachedIds();
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<unsigned>{0x700, 0x702, 0x703, 0x704, 0x705, 0x706, 0x707, 0x708}));
  EXPECT_LE(GLrenderKRZStats().textureBytes, kLimit);
}

// A texture used in a frame is never trimmed at its end, however large the frame's textures are together: a
// 1024 x 1024 texture drawn every frame is converted once, not once a frame.
TEST_F(Krz, TexturesOfTheFrameJustEndedAreNeverTrimmed) {
  const Bytes largest(1024 * 1024, 5);
  for (unsigned i = 0; i < 3; ++i) serveTexture(0x800 + i, 1024, 1024, 0, largest);
  startWindow(32, 32);
  for (int f = 0; f < 3; ++f) {
    frame([&] { GLrenderFunc.StateTexture(0x800, 0); });
    EXPECT_EQ(GLrenderKRZCachedIds(), (std::vector<unsigned>{0x800})) << "frame " << f;
  }
  // Three of the largest in one frame pass the limit; all three stay until a frame that does not use them.
  frame([&] {
    for (unsigned i = 0; i < 3; ++i) GLrenderFunc.StateTexture(0x800 + i, 0);
  });
  EXPECT_EQ(GLrenderKRZCachedIds().size(), 3u);
  frame([&] { GLrenderFunc.StateTexture(0x802, 0); });
  auto ids = GLrenderKRZCachedIds();
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<unsigned>{0x801, 0x802}));
}

TEST_F(Krz, MoreThanAThousandTexturesInAFrameEvictTheOldest) {
  for (unsigned i = 0; i < 1001; ++i) serveTexture(0x1000 + i, 1, 1, 0, {5});
  startWindow(32, 32);
  frame([&] {
    for (unsigned i = 0; i < 1001; ++i) GLrenderFunc.StateTexture(0x1000 + i, 0);
    quad(0, 0, 8, 8);
  });
  const auto ids = GLrenderKRZCachedIds();
  EXPECT_EQ(ids.size(), 1000u);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 0x1000u), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 0x1000u + 1000), 1);
  EXPECT_EQ(front(4, 4), testColour(5));
}

// A texture the table let go for want of entries comes back as it was converted, without being fetched again,
// until it is invalidated (a lightmap whose light changed, a texture made anew) or the textures are flushed (another
// level): then its new texels show.
TEST_F(Krz, ATextureLetGoForWantOfEntriesComesBackAsConvertedUntilInvalidatedOrFlushed) {
  constexpr unsigned kFirst = 0x1000, kCount = 1001;
  struct Case {
    const char* name;
    void (*between)();
    unsigned shown;     // colour index on the texture when it comes back
    size_t tableAfter;  // entries in the table then
  };
  const Case cases[] = {
      {"nothing between", [] {}, 5, 1000},
      {"invalidated", [] { GLrenderFunc.TexInvalidate(kFirst, 0); }, 6, 1000},
      {"flushed", [] { GLrenderFunc.Flush(); }, 6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GLrenderKRZForgetTextures();
    for (unsigned i = 0; i < kCount; ++i) serveTexture(kFirst + i, 1, 1, 0, {5});
    startWindow(32, 32);
    frame([&] {
      for (unsigned i = 0; i < kCount; ++i) GLrenderFunc.StateTexture(kFirst + i, 0);
    });
    auto ids = GLrenderKRZCachedIds();
    ASSERT_EQ(std::count(ids.begin(), ids.end(), kFirst), 0) << "the first texture left the table";
    EXPECT_EQ(GLrenderKRZStats().keptTextures, 1);
    serveTexture(kFirst, 1, 1, 0, {6});
    c.between();
    frame([&] {
      GLrenderFunc.StateTexture(kFirst, 0);
      quad(0, 0, 8, 8);
    });
    EXPECT_EQ(front(4, 4), testColour(c.shown));
    ids = GLrenderKRZCachedIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kFirst), 1);
    EXPECT_EQ(ids.size(), c.tableAfter);
    GLrenderExit();
  }
}

// Textures kept aside are bounded: beyond four times the table's entries the longest kept are dropped.
TEST_F(Krz, TexturesKeptAsideStayWithinTheirBound) {
  constexpr unsigned kFirst = 0x1000, kCount = 5200;
  for (unsigned i = 0; i < kCount; ++i) serveTexture(kFirst + i, 1, 1, 0, {uint8_t(5 + i % 2)});
  startWindow(32, 32);
  frame([&] {
    for (unsigned i = 0; i < kCount; ++i) GLrenderFunc.StateTexture(kFirst + i, 0);
  });
  EXPECT_EQ(GLrenderKRZStats().keptTextures, 4000);
  // The most recently let go is kept, the first one is not; both still draw.
  for (const unsigned id : {kFirst, kFirst + kCount - 1001}) {
    frame([&] {
      GLrenderFunc.StateTexture(id, 0);
      quad(0, 0, 8, 8);
    });
    EXPECT_EQ(front(4, 4), testColour(5 + (id - kFirst) % 2)) << std::hex << id;
  }
}

TEST_F(Krz, InvalidateAndFlushDropCachedTexels) {
  serveTexture(0x800, 1, 1, 0, {5});
  serveTexture(0x801, 1, 1, 0, {6});
  startWindow(32, 32);
  const auto drawBoth = [] {
    GLrenderFunc.StateTexture(0x800, 0);
    quad(0, 0, 16, 16);
    GLrenderFunc.StateTexture(0x801, 0);
    quad(16, 16, 16, 16);
  };
  frame(drawBoth);
  serveTexture(0x800, 1, 1, 0, {7});
  serveTexture(0x801, 1, 1, 0, {8});
  GLrenderFunc.TexInvalidate(0x800, 0);
  frame(drawBoth);
  EXPECT_EQ(front(8, 8), testColour(7)) << "invalidated";
  EXPECT_EQ(front(24, 24), testColour(6)) << "still cached";
  GLrenderFunc.Flush();
  EXPECT_TRUE(GLrenderKRZCachedIds().empty());
  frame(drawBoth);
  EXPECT_EQ(front(24, 24), testColour(8));
}

TEST_F(Krz, HalfHeightModeFillsEverySecondLineOfTheWholeScreen) {
  startMode(640, 240);
  unsigned w = 0, h = 0;
  GLrenderFunc.Size(w, h);
  EXPECT_EQ(h, 240u);
  frame([&] { quad(0, 0, 640, 240, 0xFFFF0000); });
  for (int y : {0, 100, 239}) {
    EXPECT_EQ(front(10, 2 * y), 0xF800) << y;
    EXPECT_EQ(front(10, 2 * y + 1), 0) << y;
  }
}

TEST_F(Krz, HalfSizeModeStretchesEachPixelToFour) {
  startMode(320, 240);
  frame([&] {
    D3DTLVERTEX v[3] = {krzTl(0, 0, 0, 0, 0xFF00FF00), krzTl(300, 10, 0, 0, 0xFF00FF00),
                        krzTl(10, 230, 0, 0, 0xFF00FF00)};
    GLrenderFunc.Draw(kPrimTriangleList, v, 3);
  });
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 640; x += 5) ASSERT_EQ(front(x, y), front(x ^ 1, y ^ 1)) << x << "," << y;
  EXPECT_EQ(front(20, 20), 0x07E0);
}

TEST_F(Krz, BackBufferInsideAFrameKeepsItsTwoDimensionalDrawing) {
  startWindow(32, 32);
  frame([&] {
    quad(0, 0, 32, 32, 0xFFFF0000);
    auto buf = GLrenderFunc.GetBackBuffer();
    ASSERT_TRUE(buf);
    buf->lock();
    ASSERT_NE(buf->data, nullptr);
    const uint16_t blue = 0x001F;
    std::memcpy(buf->data + 5 * buf->pitch + 5 * 2, &blue, 2);
    buf->unlock();
    quad(20, 20, 12, 12, 0xFF00FF00);
  });
  EXPECT_EQ(front(5, 5), 0x001F);
  EXPECT_EQ(front(2, 2), 0xF800);
  EXPECT_EQ(front(25, 25), 0x07E0) << "drawing goes on after the 2D pass";
}

TEST_F(Krz, PointsAreDrawnWhereNoNearerOpaqueSurfaceWasDrawn) {
  startWindow(32, 32);
  struct Case {
    const char* name;
    float x, y, rhw;
    uint16_t shows;
  };
  // The red quad covers the left half at 1/z = 0.5; the points are white.
  const Case cases[] = {{"behind the quad", 8, 8, 0.25f, 0xF800},
                        {"at the quad's depth", 9, 9, 0.5f, 0xFFFF},
                        {"in front of the quad", 10, 10, 1.0f, 0xFFFF},
                        {"where nothing was drawn", 24, 8, 0.01f, 0xFFFF}};
  frame([&] {
    quad(0, 0, 16, 32, 0xFFFF0000, 0.5f);
    for (const Case& c : cases) {
      D3DTLVERTEX p = krzTl(c.x, c.y, 0, 0, 0xFFFFFFFF, c.rhw);
      GLrenderFunc.Draw(kPrimPointList, &p, 1);
    }
  });
  for (const Case& c : cases) EXPECT_EQ(front(int(c.x), int(c.y)), c.shows) << c.name;
  EXPECT_EQ(front(2, 2), 0xF800);
  EXPECT_EQ(front(20, 20), 0x0000);
}

TEST_F(Krz, LostSurfacesThatStayLostSkipTheFrame) {
  startWindow(32, 32);
  frame([&] { quad(0, 0, 32, 32, 0xFFFF0000); });
  platform::displayModeChanged();
  GLrenderKRZStats().mem->holdLost(true);
  frame([&] { quad(0, 0, 32, 32, 0xFF00FF00); });
  EXPECT_EQ(GLrenderKRZStats().skippedFrames, 2) << "Begin and Swap";
  GLrenderKRZStats().mem->holdLost(false);
  frame([&] { quad(0, 0, 32, 32, 0xFF00FF00); });
  EXPECT_EQ(front(5, 5), 0x07E0);
}

// GetBackBuffer inside a frame whose surfaces stay lost returns a buffer and leaves the frame as Begin skipped it.
TEST_F(Krz, BackBufferOfSurfacesThatStayLostStillComes) {
  startWindow(32, 32);
  frame([&] { quad(0, 0, 32, 32, 0xFFFF0000); });
  platform::displayModeChanged();
  GLrenderKRZStats().mem->holdLost(true);
  frame([&] {
    EXPECT_NE(GLrenderFunc.GetBackBuffer(), nullptr);
    quad(0, 0, 32, 32, 0xFF00FF00);
  });
  EXPECT_EQ(GLrenderKRZStats().skippedFrames, 2) << "Begin and Swap";
  GLrenderKRZStats().mem->holdLost(false);
  frame([&] { quad(0, 0, 32, 32, 0xFF00FF00); });
  EXPECT_EQ(front(5, 5), 0x07E0);
}

TEST_F(Krz, ViewModeTwoDrawsWhiteIntoTheCallersVertices) {
  startWindow(16, 16);
  D3DTLVERTEX v[3] = {krzTl(0, 0, 0, 0, 0xFF123456), krzTl(15, 0, 0, 0, 0xFF123456), krzTl(0, 15, 0, 0, 0xFF123456)};
  v[0].specular = 7;
  GLrenderFunc.ViewMode(2);
  frame([&] { GLrenderFunc.Draw(kPrimTriangleList, v, 3); });
  GLrenderFunc.ViewMode(0);
  EXPECT_EQ(v[0].color, 0x08FFFFFFu);
  EXPECT_EQ(v[0].specular, 0u);
  EXPECT_EQ(front(2, 2), 0xFFFF);
}

TEST_F(Krz, Format555IsTakenFromTheDisplay) {
  platform::setDisplayFormat(platform::PixelFormat::rgb555());
  startWindow(16, 16);
  frame([&] { quad(0, 0, 16, 16, 0xFF00FF00); });
  EXPECT_EQ(front(4, 4), 0x03E0);
}

TEST_F(Krz, EverySlotOfAStartedDriverAnswers) {
  serveTexture(0x900, 2, 2, 0, {1, 2, 3, 4});
  startWindow(32, 24);
  TXrenderFunc& f = GLrenderFunc;
  D3DTLVERTEX v[3] = {krzTl(0, 0), krzTl(10, 0), krzTl(0, 10)};
  unsigned short idx[3] = {0, 1, 2};
  float flex[3][8] = {{0, 0, 0, 1, 0, 0, 0, 0}, {10, 0, 0, 1, 0, 0, 1, 0}, {0, 10, 0, 1, 0, 0, 0, 1}};
  unsigned long table[4] = {};
  unsigned w = 0, h = 0;
  int b = 11, g = 12;
  f.Size(w, h);
  EXPECT_EQ(w, 32u);
  f.Clear(false), f.Clear(true);
  EXPECT_TRUE(f.ZIsNormal());
  f.Begin();
  f.StateTexture(0x900, 0), f.StateShading(true), f.StateVertexAlpha(true), f.StateAlphaBlend(5, 6);
  f.StateFog(1), f.StateFogColor(1, 2, 3), f.StateCulling(true), f.StateSpecular(1), f.StateFilter(1);
  f.StateMipmap(0, 99), f.StateZRead(kCmpLess), f.StateZWrite(true), f.StateShader(1), f.StateTexAddress(1);
  f.StateAlphaTest(kCmpGreater, 8), f.ShaderTable(4, table), f.ShaderTableCol(0, 1, 2, 3), f.FogTableExp(0.5f);
  f.FogTableExp2(0.5f), f.FogTableLinear(1, 2), f.Draw(kPrimTriangleList, v, 3);
  f.DrawIndex(kPrimTriangleList, v, 3, idx, 3),
      f.Draw2(kPrimTriangleList, kFvfXyzRhw | kFvfDiffuse | kFvfSpecular | (1u << kFvfTexCountShift), flex, 3);
  f.DrawIndex2(kPrimTriangleList, kFvfXyzRhw | (1u << kFvfTexCountShift), flex, 3, idx, 3);
  f.StateTexture2(0, 0x900, 0), f.StateTexture2(1, 0x900, 0), f.StateTexAddress2(1, 1), f.StateSet(1);
  EXPECT_FALSE(f.StateValid(0));
  EXPECT_EQ(f.hasGammaControl(), 0u);
  f.getGamma(b, g);
  EXPECT_EQ(b, 11);
  EXPECT_EQ(g, 12);
  f.setGamma(1, 2), f.globalFilter(1), f.preload(0x900, 0), f.alphaSort(1), f.Clut(0xFFFF0403);
  EXPECT_TRUE(f.GetBackBuffer());
  f.ViewMode(0);
  EXPECT_EQ(f.GetViewMode(), 0);
  f.End();
  f.Swap(0, 0);
  EXPECT_NE(f.GetFrontBuffer(), nullptr);
  f.FreezeStore(), f.FreezeShow(), f.TexInvalidate(0x900, 0), f.Flush();
  {
    const testsupport::TempDir dir;
    const testsupport::ScopedWorkingDir cwd(dir.path());
    f.Dump();
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "dump001.tga"));
  }
  f.ReInit();
  EXPECT_TRUE(f.InitWindow(nullptr, driver(), 32, 24, 0));
  EXPECT_TRUE(f.Init(nullptr, driver(), 0, 0));
  f.Exit();
}

}  // namespace
