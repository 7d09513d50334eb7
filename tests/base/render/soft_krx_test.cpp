// KRX software driver, headless: enumeration order, the colour cube, exact textured and flat triangles, clipping,
// texture wrapping, texture invalidation, lost surfaces and every table slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "render/soft/xrender_krx.h"
#include "render/soft/xrender_krz.h"
#include "render/soft/xrender_soft.h"
#include "render_fixture.h"
#include "support/temp_dir.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/render/font_entries.h"

namespace {

using tools::Bytes;

constexpr unsigned kPal = 3;
constexpr unsigned kLookup = 0x900;

D3DTLVERTEX krxTl(float x, float y, float u = 0, float v = 0, uint32_t colour = 0xFFFFFFFF) {
  D3DTLVERTEX d{};
  d.sx = x, d.sy = y, d.rhw = 0.5f, d.color = colour, d.tu = u, d.tv = v;
  return d;
}

// A palette whose entries are all different: entry i is (i, 255 - i, (7 i) & 255).
Bytes distinctPalette() {
  Bytes p(768);
  for (unsigned i = 0; i < 256; ++i) {
    p[3 * i] = uint8_t(i);
    p[3 * i + 1] = uint8_t(255 - i);
    p[3 * i + 2] = uint8_t((7 * i) & 255);
  }
  return p;
}

class Krx : public ::testing::Test, public rendertest::EntryFixture {
 protected:
  void SetUp() override {
    GLrenderKRZSetDisplaySizes({{640, 480}});
    GLrenderKRXRegister();
    // The lookup palette equals colour table kPal, so texels keep their indices.
    std::vector<Bytes> tables(kPal + 1, distinctPalette());
    entries.serve(kLookup, tools::buildColourLookup(distinctPalette(), tables));
    entries.serve(GLdxhelpPaletteId(kPal), tools::buildColourTable(distinctPalette()));
  }
  void TearDown() override {
    GLrenderExit();
    GLrenderKRXUnregister();
  }
  static int driver() {
    GLrenderInit(0x200u);
    return GLrenderFind("KRX");
  }
  static void startWindow(unsigned w, unsigned h) {
    ASSERT_TRUE(GLrenderInitWindow(nullptr, driver(), w, h, 0));
    GLrenderFunc.Clut(kLookup);
  }
  template <class F>
  static void frame(F&& draw) {
    GLrenderFunc.Clear(false);
    GLrenderFunc.Begin();
    draw();
    GLrenderFunc.End();
    GLrenderFunc.Swap(0, 0);
  }
  static int front(int x, int y) {
    const auto s = GLrenderFunc.GetFrontBuffer();
    unsigned char* px = nullptr;
    unsigned pitch = 0;
    if (s->lock(px, pitch) != platform::SurfaceResult::ok) return -1;
    const int v = px[size_t(y) * pitch + size_t(x)];
    s->unlock();
    return v;
  }
  static void quad(float x0, float y0, float w, float h, uint32_t colour = 0xFFFFFFFF, float u1 = 1, float v1 = 1) {
    D3DTLVERTEX v[4] = {krxTl(x0, y0, 0, 0, colour), krxTl(x0 + w, y0, u1, 0, colour),
                        krxTl(x0 + w, y0 + h, u1, v1, colour), krxTl(x0, y0 + h, 0, v1, colour)};
    GLrenderFunc.Draw(kPrimTriangleFan, v, 4);
  }
  void serveTexture(unsigned id, uint16_t w, uint16_t h, Bytes texels) {
    entries.serve(
        id, tools::buildTexture(
                {.width = w, .height = h, .texels = std::move(texels), .given = {}, .colourIndex = uint8_t(kPal)}));
  }
  // 8 x 4 texels, texel i has index 10 + i.
  void serveCountingTexture(unsigned id) {
    Bytes t(32);
    for (unsigned i = 0; i < 32; ++i) t[i] = uint8_t(10 + i);
    serveTexture(id, 8, 4, t);
  }
};

TEST_F(Krx, EnumeratesAfterOpenGlBeforeKrzWithEightBitModes) {
  GLrenderKRZRegister();
  GLrenderInit(0x600u);
  const int krx = GLrenderFind("KRX"), krz = GLrenderFind("KRZ");
  GLrenderKRZUnregister();
  ASSERT_GE(krx, 0);
  EXPECT_LT(krx, krz);
  const XRender::tRenderer& r = XRender::rend[krx];
  EXPECT_EQ(r.renderDepths, kDepth8);
  EXPECT_FALSE(r.info.available);
  EXPECT_EQ(r.info.maxTexture, 1024u);
  ASSERT_EQ(r.modes.size(), 1u) << "no derived modes";
  EXPECT_EQ(r.modes[0].width, 640u);
  GLrenderKRZSetDisplaySizes({});
  EXPECT_EQ(driver(), -1) << "no mode, no driver";
}

// x runs in 16.16 in the span lists, which end at a sentinel at x = 30,000: wider screens are refused, as windows and
// as display modes, and the widest one taken draws across its whole width.
TEST_F(Krx, ScreensWiderThanTheRasterizerTakesAreRefused) {
  const struct {
    unsigned width;
    bool taken;
  } cases[] = {{16384, true}, {16385, false}, {30001, false}, {40000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(GLrenderInitWindow(nullptr, driver(), c.width, 4, 0), c.taken);
    if (!c.taken) continue;
    GLrenderFunc.Clut(kLookup);
    const float w = float(c.width);
    D3DTLVERTEX v[6] = {krxTl(0, 0), krxTl(w, 0), krxTl(w, 4), krxTl(0, 0), krxTl(w, 4), krxTl(0, 4)};
    frame([&] { GLrenderFunc.Draw(kPrimTriangleList, v, 6); });
    EXPECT_NE(front(int(c.width) - 2, 1), 0) << "drawn to the right edge";
    GLrenderExit();
  }
  GLrenderKRZSetDisplaySizes({{640, 480}, {40000, 480}});
  const int d = driver();
  ASSERT_GE(d, 0);
  for (const auto& m : XRender::rend[d].modes) EXPECT_LE(m.width, 16384u);
}

TEST_F(Krx, NearestPaletteIndexTakesTheFirstOnTies) {
  Bytes pal(768, 0);
  const auto set = [&](unsigned i, uint8_t r, uint8_t g, uint8_t b) {
    pal[3 * i] = r, pal[3 * i + 1] = g, pal[3 * i + 2] = b;
  };
  for (unsigned i = 0; i < 256; ++i) set(i, 200, 200, 200);
  set(4, 10, 0, 0), set(9, 30, 0, 0), set(12, 255, 255, 255), set(13, 255, 255, 255);
  struct Case {
    int r, g, b;
    unsigned want;
  };
  const Case cases[] = {{0, 0, 0, 4}, {20, 0, 0, 4}, {21, 0, 0, 9}, {255, 255, 255, 12}, {200, 200, 200, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(GLrenderKRXNearest(pal.data(), c.r, c.g, c.b), c.want) << c.r << "," << c.g << "," << c.b;
}

TEST_F(Krx, ColourCubeHoldsTheNearestIndexOfEachCell) {
  startWindow(16, 16);
  const Bytes pal = distinctPalette();
  const auto& cube = GLrenderKRXColourCube();
  for (int r = 0; r < 8; ++r)
    for (int g = 0; g < 8; ++g)
      for (int b = 0; b < 8; ++b)
        ASSERT_EQ(cube[size_t(r * 64 + g * 8 + b)],
                  GLrenderKRXNearest(pal.data(), 255 * r / 7, 255 * g / 7, 255 * b / 7));
  // (255, 0, 0) is cell (7, 0, 0): the palette's entry 255 is (255, 0, 249), nearest of all.
  EXPECT_EQ(cube[7 * 64], GLrenderKRXNearest(pal.data(), 255, 0, 0));
}

TEST_F(Krx, ClutWithTheTableInForceNeitherMatchesNorClears) {
  startWindow(16, 16);
  EXPECT_EQ(GLrenderKRXStats().clutMatches, 1);
  frame([] { quad(0, 0, 16, 16, 0xFFFF0000); });
  const int drawn = front(3, 3);
  GLrenderFunc.Clut(kLookup);
  EXPECT_EQ(GLrenderKRXStats().clutMatches, 1);
  EXPECT_EQ(front(3, 3), drawn);
  EXPECT_EQ(GLrenderKRXStats().front->palette()[7], (7u << 16) | (248u << 8) | 49u);
}

TEST_F(Krx, TexturedTriangleOnA32x24SurfaceIsExact) {
  serveCountingTexture(0x100);
  startWindow(32, 24);
  frame([] {
    GLrenderFunc.StateTexture(0x100, 0);
    quad(0, 0, 32, 24);
  });
  // Texel coordinates run from 0.5 to width - 0.5 across the quad: 7/32 texels per pixel across, 3/24 down.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) {
      const int u = (16 + 7 * x) / 32, v = (12 + 3 * y) / 24;
      ASSERT_EQ(front(x, y), 10 + v * 8 + u) << x << "," << y;
    }
}

TEST_F(Krx, UntexturedTrianglesTakeTheCubeColourOfTheFirstVertex) {
  startWindow(16, 16);
  frame([] {
    D3DTLVERTEX v[3] = {krxTl(0, 0, 0, 0, 0xFF00FF00), krxTl(16, 0, 0, 0, 0xFFFF0000), krxTl(0, 16, 0, 0, 0xFF0000FF)};
    GLrenderFunc.Draw(kPrimTriangleList, v, 3);
  });
  EXPECT_EQ(front(1, 1), GLrenderKRXColourCube()[7 * 8]);
  EXPECT_EQ(front(15, 15), 0) << "outside the triangle";
}

// Overlapping triangles of two textures and of flat colours, some repeating their texture: the frame shows the
// last triangle over each pixel, exactly as when each triangle is drawn at once (the back buffer asked for after
// each one draws what came before it), and writes each pixel once instead of once per triangle over it.
TEST_F(Krx, OverlappingTrianglesShowTheLastOverEachPixelWrittenOnce) {
  serveCountingTexture(0x100);
  Bytes other(64);
  for (unsigned i = 0; i < 64; ++i) other[i] = uint8_t(100 + i);
  serveTexture(0x101, 8, 8, other);
  startWindow(24, 20);
  struct Tri {
    D3DTLVERTEX v[3];
    unsigned texture;
  };
  std::mt19937 random(94);
  std::uniform_real_distribution<float> pos(-4.0f, 28.0f), tex(-1.5f, 2.5f);
  const uint32_t colours[] = {0xFFFF0000, 0xFF0000FF, 0xFFFFFF00};
  std::vector<Tri> tris;
  for (int i = 0; i < 40; ++i) {
    Tri t{};
    t.texture = i % 3 == 2 ? 0u : 0x100u + unsigned(i % 2);
    for (D3DTLVERTEX& v : t.v) v = krxTl(pos(random), pos(random), tex(random), tex(random), colours[i % 3]);
    tris.push_back(t);
  }
  const auto draw = [&](bool eachAtOnce) {
    frame([&] {
      for (Tri& t : tris) {
        GLrenderFunc.StateTexture(t.texture, 0);
        GLrenderFunc.Draw(kPrimTriangleList, t.v, 3);
        if (eachAtOnce) GLrenderFunc.GetBackBuffer();
      }
    });
    std::vector<int> pixels;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 24; ++x) pixels.push_back(front(x, y));
    return pixels;
  };
  const uint64_t before = XSoft::sw_pixels_drawn;
  const std::vector<int> atOnce = draw(true);
  const uint64_t drawnAtOnce = XSoft::sw_pixels_drawn - before;
  const std::vector<int> kept = draw(false);
  const uint64_t drawnKept = XSoft::sw_pixels_drawn - before - drawnAtOnce;
  EXPECT_EQ(kept, atOnce);
  EXPECT_LE(drawnKept, 24u * 20u) << "each pixel once";
  EXPECT_GT(drawnAtOnce, drawnKept) << "the triangles overlap";
  EXPECT_GT(std::count_if(kept.begin(), kept.end(), [](int p) { return p >= 100; }), 0) << "the second texture shows";
}

// 2D drawing through the back buffer in the middle of a frame lies over the triangles drawn before it and under
// those drawn after it.
TEST_F(Krx, BackBufferDrawingLiesBetweenTheTrianglesBeforeAndAfter) {
  serveCountingTexture(0x100);
  startWindow(16, 16);
  frame([] {
    GLrenderFunc.StateTexture(0x100, 0);
    quad(0, 0, 16, 16);
    const platform::SurfaceRect band{0, 0, 16, 8};
    GLrenderFunc.GetBackBuffer()->surface->fill(&band, 200);
    GLrenderFunc.StateTexture(0, 0);
    quad(0, 0, 4, 4, 0xFFFF0000);
  });
  EXPECT_EQ(front(2, 2), GLrenderKRXColourCube()[7 * 64]) << "drawn after";
  EXPECT_EQ(front(8, 4), 200) << "2D over the texture";
  EXPECT_EQ(front(8, 12), 10 + 8 * 2 + 4) << "the texture below the band";
}

TEST_F(Krx, DegenerateTrianglesAndEmptySpansDrawNothing) {
  struct Case {
    const char* name;
    D3DTLVERTEX a, b, c;
  };
  const Case cases[] = {
      {"collinear", krxTl(1, 1), krxTl(8, 8), krxTl(15, 15)},
      {"one point", krxTl(4, 4), krxTl(4, 4), krxTl(4, 4)},
      {"spans of no pixel", krxTl(5.2f, 0), krxTl(5.6f, 0), krxTl(5.4f, 15)},
      {"below the last line", krxTl(0, 16.5f), krxTl(16, 16.5f), krxTl(0, 30)},
  };
  startWindow(16, 16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame([&] {
      D3DTLVERTEX v[3] = {c.a, c.b, c.c};
      for (auto& x : v) x.color = 0xFFFF0000;
      GLrenderFunc.Draw(kPrimTriangleList, v, 3);
    });
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(front(x, y), 0) << x << "," << y;
  }
}

TEST_F(Krx, SpansAreClippedToBothSidesOfTheLine) {
  startWindow(16, 8);
  frame([] { quad(-40, 2, 100, 3, 0xFFFF0000); });
  const int red = GLrenderKRXColourCube()[7 * 64];
  ASSERT_NE(red, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(front(x, y), (y >= 2 && y < 5) ? red : 0) << x << "," << y;
}

TEST_F(Krx, TextureCoordinatesBeyondTheTextureRepeatIt) {
  serveCountingTexture(0x100);
  startWindow(32, 24);
  frame([] {
    GLrenderFunc.StateTexture(0x100, 0);
    quad(0, 0, 32, 24, 0xFFFFFFFF, 3.0f, -2.0f);
  });
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) {
      const int v = front(x, y);
      ASSERT_GE(v, 10) << x << "," << y;
      ASSERT_LT(v, 42) << x << "," << y;
    }
}

// The texel walk runs in 16.16: a texture repeated many times across a triangle, a sub-pixel triangle spanning a
// repeat, or coordinates far from zero pass the 32-bit range unless the walk is moved to the first repeat and kept
// in 64 bits. The picture is the same whatever whole number of repeats the coordinates start at.
TEST_F(Krx, ManyRepeatsAndFarCoordinatesWalkTheSameTexels) {
  Bytes texels(1024 * 2);
  for (unsigned i = 0; i < texels.size(); ++i) texels[i] = uint8_t(10 + (i * 7) % 200);
  serveTexture(0x100, 1024, 2, texels);
  startWindow(64, 48);
  // u = 1023 tu + 0.5: tu moved by a multiple of 1024 moves u by whole repeats.
  const auto picture = [&](float u0, float u1, float v0, float v1, float x0, float w) {
    frame([&] {
      GLrenderFunc.StateTexture(0x100, 0);
      D3DTLVERTEX v[4] = {krxTl(x0, 0, u0, v0), krxTl(x0 + w, 0, u1, v0), krxTl(x0 + w, 40, u1, v1),
                          krxTl(x0, 40, u0, v1)};
      GLrenderFunc.Draw(kPrimTriangleFan, v, 4);
    });
    std::vector<int> px;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) px.push_back(front(x, y));
    return px;
  };
  const struct {
    const char* what;
    float u0, u1, x0, w;
  } cases[] = {
      {"a 1,024-wide texture 40 times across", 0, 40, 0, 60},
      {"a sub-pixel quad spanning two repeats", 0.5f, 2.5f, 10.2f, 0.05f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<int> near = picture(c.u0, c.u1, 0, 1, c.x0, c.w);
    EXPECT_EQ(picture(c.u0 + 1024 * 40, c.u1 + 1024 * 40, 2048, 2049, c.x0, c.w), near);
    EXPECT_EQ(picture(c.u0 - 1024 * 40, c.u1 - 1024 * 40, -2048, -2047, c.x0, c.w), near);
  }
  EXPECT_NE(picture(0, 40, 0, 1, 0, 60)[size_t(5 * 64 + 5)], 0) << "drawn";
  // Coordinates no walk can hold draw something or nothing, but stay within the texture.
  for (const float huge : {1e30f, -1e30f, 3e9f}) {
    SCOPED_TRACE(huge);
    for (const int v : picture(0, huge, 0, 1, 0, 60)) ASSERT_TRUE(v == 0 || (v >= 10 && v < 210)) << v;
  }
}

// The texel walk of a line masks power-of-two textures and takes the coordinates of others into the texture once,
// stepping with a conditional subtract; on random lines (inside, crossing and far outside the texture, steps up to
// many repeats a pixel, odd and power-of-two sizes, texel strides, with and without header bytes before the
// texels that a walk reading four bytes at a time needs) it reads what a floor modulo of each pixel's texel reads.
TEST(KrxTexelRow, RepeatingWalksReadTheTexelsOfAFloorModuloPerPixel) {
  std::mt19937_64 rng(40);
  const auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
  const auto floorMod = [](int64_t a, int64_t b) { return ((a % b) + b) % b; };
  for (int round = 0; round < 4000; ++round) {
    const bool powers = round % 4 == 3;
    const int w = powers ? 1 << pick(0, 7) : int(pick(1, 70)), h = powers ? 1 << pick(0, 7) : int(pick(1, 70));
    const unsigned stride = powers ? 1u << pick(0, 2) : unsigned(pick(1, 2));
    const unsigned headroom = powers && round % 8 == 7 ? 3 : 0;
    std::vector<uint8_t> entry(headroom + size_t(w) * size_t(h) * stride);
    for (auto& b : entry) b = uint8_t(pick(0, 255));
    const uint8_t* texels = entry.data() + headroom;
    const int64_t reach = round % 3 == 0 ? int64_t(w) << 16 : round % 3 == 1 ? int64_t(8 * w) << 16 : int64_t{1} << 40;
    const int64_t u = pick(-reach, reach), v = pick(-reach, reach);
    const int64_t stepReach = round % 2 ? int64_t{1} << 17 : int64_t(3 * std::max(w, h)) << 16;
    const int64_t du = pick(-stepReach, stepReach), dv = pick(-stepReach, stepReach);
    const int n = int(pick(1, 300));
    std::vector<uint8_t> got(size_t(n), 0);
    GLrenderKRXTexelRow({texels, w, h, stride, headroom}, u, v, du, dv, got.data(), n);
    for (int x = 0; x < n; ++x) {
      const int64_t tu = floorMod((u + x * du) >> 16, w), tv = floorMod((v + x * dv) >> 16, h);
      ASSERT_EQ(got[size_t(x)], texels[size_t(tv) * size_t(w) * stride + size_t(tu) * stride])
          << "round " << round << " pixel " << x << " of " << n << ", " << w << "x" << h;
    }
  }
}

TEST_F(Krx, TrianglesWithTextureCoordinatesThatAreNotNumbersAreDropped) {
  serveCountingTexture(0x100);
  startWindow(32, 24);
  const float bad[] = {NAN, INFINITY, -INFINITY};
  for (const float b : bad) {
    SCOPED_TRACE(b);
    frame([&] {
      GLrenderFunc.StateTexture(0x100, 0);
      D3DTLVERTEX v[3] = {krxTl(0, 0, 0, 0), krxTl(30, 0, b, 0), krxTl(0, 20, 0, 1)};
      GLrenderFunc.Draw(kPrimTriangleList, v, 3);
      D3DTLVERTEX w[3] = {krxTl(31, 23, 1, 1), krxTl(31, 10, 1, b), krxTl(20, 23, 0, 1)};
      GLrenderFunc.Draw(kPrimTriangleList, w, 3);
    });
    EXPECT_EQ(front(3, 3), 0);
    EXPECT_EQ(front(29, 21), 0);
  }
}

TEST_F(Krx, InvalidatedTextureIsReadAgain) {
  serveCountingTexture(0x100);
  startWindow(16, 16);
  frame([] {
    GLrenderFunc.StateTexture(0x100, 0);
    quad(0, 0, 16, 16);
  });
  EXPECT_EQ(front(0, 0), 10);
  GLrenderFunc.TexInvalidate(0x100, 0);
  EXPECT_EQ(locks(0x100, 0), -1) << "the entry is freed, not held";
  serveTexture(0x100, 1, 1, {77});
  frame([] {
    GLrenderFunc.StateTexture(0x100, 0);
    quad(0, 0, 16, 16);
  });
  EXPECT_EQ(front(0, 0), 77);
}

// A new colour table converts textures afresh: the current texture is let go (its entry may be gone), so the next
// triangle is flat until a texture is set again, and setting the same id reads it anew.
TEST_F(Krx, ClutLetsTheCurrentTextureGo) {
  serveCountingTexture(0x100);
  entries.serve(kLookup + 1,
                tools::buildColourLookup(distinctPalette(), std::vector<Bytes>(kPal + 1, distinctPalette())));
  startWindow(16, 16);
  frame([] {
    GLrenderFunc.StateTexture(0x100, 0);
    quad(0, 0, 16, 16);
  });
  EXPECT_EQ(front(0, 0), 10);
  EXPECT_GT(locks(0x100, 0), 0) << "held while current";
  GLrenderFunc.Clut(kLookup + 1);
  EXPECT_LE(locks(0x100, 0), 0) << "let go";
  frame([] { quad(0, 0, 16, 16, 0xFFFF0000); });
  EXPECT_EQ(front(0, 0), GLrenderKRXColourCube()[7 * 64]);
  frame([] {
    GLrenderFunc.StateTexture(0x100, 0);
    quad(0, 0, 16, 16);
  });
  EXPECT_EQ(front(0, 0), 10);
}

TEST_F(Krx, LostSurfacesThatStayLostSkipTheFrame) {
  startWindow(16, 16);
  frame([] { quad(0, 0, 16, 16, 0xFFFF0000); });
  const int red = front(2, 2);
  platform::displayModeChanged();
  GLrenderKRXStats().back->holdLost(true);
  frame([] { quad(0, 0, 16, 16, 0xFF00FF00); });
  EXPECT_GE(GLrenderKRXStats().skippedFrames, 1);
  EXPECT_EQ(front(2, 2), red) << "the skipped frame is not shown";
  GLrenderKRXStats().back->holdLost(false);
  frame([] { quad(0, 0, 16, 16, 0xFF00FF00); });
  EXPECT_EQ(front(2, 2), GLrenderKRXColourCube()[7 * 8]);
}

// Clear, Clut and GetBackBuffer give up on surfaces that stay lost, as Begin and Swap do: each call returns, Clear
// leaves the frame out, Clut takes the new table without clearing the screen, the back buffer still comes.
TEST_F(Krx, ClearClutAndBackBufferGiveUpOnSurfacesThatStayLost) {
  entries.serve(kLookup + 1,
                tools::buildColourLookup(distinctPalette(), std::vector<Bytes>(kPal + 1, distinctPalette())));
  startWindow(16, 16);
  struct Case {
    const char* name;
    void (*call)();
    int skipped;
  };
  const Case cases[] = {
      {"Clear", [] { GLrenderFunc.Clear(false); }, 1},
      {"Clut", [] { GLrenderFunc.Clut(kLookup + 1); }, 0},
      {"GetBackBuffer", [] { EXPECT_NE(GLrenderFunc.GetBackBuffer(), nullptr); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::displayModeChanged();
    GLrenderKRXStats().front->holdLost(true);
    GLrenderKRXStats().back->holdLost(true);
    const int before = GLrenderKRXStats().skippedFrames;
    c.call();
    EXPECT_EQ(GLrenderKRXStats().skippedFrames - before, c.skipped);
    GLrenderKRXStats().front->holdLost(false);
    GLrenderKRXStats().back->holdLost(false);
  }
  EXPECT_EQ(GLrenderKRXStats().clut, kLookup + 1);
  frame([] { quad(0, 0, 16, 16, 0xFFFF0000); });
  EXPECT_EQ(front(2, 2), GLrenderKRXColourCube()[7 * 64]);
}

TEST_F(Krx, ReInitKeepsTheColourTableInForce) {
  startWindow(16, 16);
  GLrenderFunc.ReInit();
  EXPECT_EQ(GLrenderKRXStats().clut, kLookup);
  EXPECT_EQ(GLrenderKRXStats().front->palette()[7], (7u << 16) | (248u << 8) | 49u);
}

TEST_F(Krx, EverySlotOfAStartedDriverAnswers) {
  serveTexture(0x900 + 1, 2, 2, {1, 2, 3, 4});
  startWindow(32, 24);
  TXrenderFunc& f = GLrenderFunc;
  D3DTLVERTEX v[3] = {krxTl(0, 0), krxTl(10, 0), krxTl(0, 10)};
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
  f.StateTexture(0x901, 0), f.StateShading(true), f.StateVertexAlpha(true), f.StateAlphaBlend(5, 6);
  f.StateFog(1), f.StateFogColor(1, 2, 3), f.StateCulling(true), f.StateSpecular(1), f.StateFilter(1);
  f.StateMipmap(0, 99), f.StateZRead(kCmpLess), f.StateZWrite(true), f.StateShader(1), f.StateTexAddress(1);
  f.StateAlphaTest(kCmpGreater, 8), f.ShaderTable(4, table), f.ShaderTableCol(0, 1, 2, 3), f.FogTableExp(0.5f);
  f.FogTableExp2(0.5f), f.FogTableLinear(1, 2), f.Draw(kPrimTriangleList, v, 3), f.Draw(kPrimTriangleList, v, 2);
  f.DrawIndex(kPrimTriangleList, v, 3, idx, 3),
      f.Draw2(kPrimTriangleList, kFvfXyzRhw | kFvfDiffuse | kFvfSpecular | (1u << kFvfTexCountShift), flex, 3);
  f.DrawIndex2(kPrimTriangleList, kFvfXyzRhw | (1u << kFvfTexCountShift), flex, 3, idx, 3);
  f.StateTexture2(0, 0x901, 0), f.StateTexture2(1, 0x901, 0), f.StateTexAddress2(1, 1), f.StateSet(1);
  EXPECT_FALSE(f.StateValid(0));
  EXPECT_EQ(f.hasGammaControl(), 0u);
  f.getGamma(b, g);
  EXPECT_EQ(b, 11);
  EXPECT_EQ(g, 12);
  f.setGamma(1, 2), f.globalFilter(1), f.preload(0x901, 0), f.alphaSort(1);
  EXPECT_TRUE(f.GetBackBuffer());
  f.ViewMode(0);
  EXPECT_EQ(f.GetViewMode(), 0);
  f.End();
  f.Swap(0, 0);
  EXPECT_NE(f.GetFrontBuffer(), nullptr);
  f.FreezeStore(), f.FreezeShow(), f.TexInvalidate(0x901, 0), f.Flush();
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
