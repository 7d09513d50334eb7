// OpenGL render driver on the recording GPU: listing, start, gamma, filter levels, state sending, batching,
// transparent polygons, the texture cache and every slot of the started driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/xoptions.h"
#include "platform/gpu.h"
#include "platform/window.h"
#include "render/opengl/xrender_ogl.h"
#include "render_fixture.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/render/font_entries.h"

namespace {

using platform::RecordingGpu;
using tools::Bytes;

// The OpenGL driver alone in the registry, started in a 64 x 64 window with a depth buffer on the recording GPU.
class OglDriver : public ::testing::Test, public rendertest::EntryFixture {
 protected:
  // Registering makes the driver known and GLrenderInit(0u) builds the list, so GLrenderFind can
  // work only after both. The palette is served before the start so that textures can find it.
  void SetUp() override {
    GLoptionsReset();
    GLrenderOGLRegister();
    GLrenderInit(0u);
    driver = GLrenderFind("display/OpenGL");
    ASSERT_GE(driver, 0);
    entries.serve(GLdxhelpPaletteId(3), tools::buildColourTable(tools::testPalette()));
    start(kRenderZBuffer);
  }
  // The driver is stopped before it is unregistered. Sort mode, gamma and view mode are kept
  // outside the running driver and would carry over into the next test, so they are set back here.
  void TearDown() override {
    GLrenderExit();
    GLrenderOGLUnregister();
    GLrenderFunc.alphaSort(2);
    GLrenderFunc.setGamma(0, 1);
    XRender::viewMode = 0;
  }
  // Each start makes a new recording GPU, so the pointer has to be fetched again after every
  // restart. The calls made by the start itself are then dropped; a test that needs them has to
  // call GLrenderInitWindow directly.
  void start(int flags) {
    ASSERT_TRUE(GLrenderInitWindow(nullptr, driver, 64, 64, flags));
    gpu = platform::headlessGpuProvider().last;
    ASSERT_NE(gpu, nullptr);
    gpu->forget();
  }
  // A frame: Begin, the body, then the calls made from there on (Begin's own sends dropped).
  template <class F>
  std::vector<std::string> frame(F&& body) {
    GLrenderFunc.Begin();
    gpu->forget();
    body();
    GLrenderFunc.End();
    return gpu->calls;
  }
  // All vertices share one depth unless a test changes it, so sorted triangles keep their call
  // order by default.
  static std::vector<D3DTLVERTEX> tris(unsigned n, float z = 0.5f) {
    std::vector<D3DTLVERTEX> v(n);
    for (unsigned i = 0; i < n; ++i) v[i] = {float(i % 7), float(i % 5), z, 1.0f, 0xFFFFFFFFu, 0, 0, 0};
    return v;
  }
  Bytes texture(uint16_t w, uint16_t h, uint32_t flags = 0, uint16_t levels = 1) {
    const Bytes texels(size_t(w) * h * tools::textureTexelBytes(flags), 7);
    return tools::buildTexture({.width = w,
                                .height = h,
                                .levels = levels,
                                .flags = flags,
                                .texels = texels,
                                .given = {},
                                .colourIndex = 3,
                                .method = 0});
  }
  // Matching is by prefix, so "draw " with its trailing space counts the plain draws and leaves
  // out "drawIndexed".
  int count(const std::string& prefix) const { return int(gpu->callsNamed(prefix).size()); }

  int driver = -1;
  RecordingGpu* gpu = nullptr;
};

TEST(OglListing, TheDeviceIsListedOnlyWithAContextAndAMode) {
  struct Case {
    const char* what;
    bool usable;
    std::vector<platform::DisplayMode> modes;
    int maxTexture;
    bool listed;
    int expectedMax;
  };
  // A device needs both a usable context and at least one mode. Its texture limit is then held
  // between 256 and 4096: 16384 becomes 4096 and 128 becomes 256.
  const Case cases[] = {
      {"no 3.3 context", false, {{640, 480}}, 4096, false, 0},
      {"no display mode", true, {}, 4096, false, 0},
      {"large maximum capped", true, {{640, 480}}, 16384, true, 4096},
      {"small maximum raised", true, {{640, 480}}, 128, true, 256},
  };
  for (const Case& c : cases) {
    TXoglDevice d;
    d.usable = c.usable, d.modes = c.modes, d.maxTextureSize = c.maxTexture, d.renderer = "llvmpipe";
    XRender::tRenderer r;
    EXPECT_EQ(GLrenderOGLList(d, 0, r), c.listed) << c.what;
    // A refused device fills in nothing worth checking.
    if (!c.listed) continue;
    EXPECT_EQ(r.info.maxTexture, c.expectedMax) << c.what;
    EXPECT_STREQ(r.name, "display/OpenGL");
    EXPECT_TRUE(r.info.hardware && r.info.zBuffer && r.info.z32 && r.info.truecolor);
    EXPECT_EQ(r.texCaps, kTexCapsAlpha | kTexCapsTransparency);
  }
}

TEST(OglListing, EverySizeIsOneModeAtSixteenAndThirtyTwoBits) {
  TXoglDevice d;
  d.usable = true, d.maxTextureSize = 4096;
  // The repeated 800 x 600 must merge into one mode, which leaves two.
  d.modes = {{800, 600}, {800, 600}, {640, 480}};
  XRender::tRenderer r;
  ASSERT_TRUE(GLrenderOGLList(d, 0, r));
  ASSERT_EQ(r.modes.size(), 2u);
  for (const auto& m : r.modes) EXPECT_EQ(m.depths, 0x500u);
  int filled = 0;
  GLrenderForEachSlot(r.info.functions, [&](auto slot) { filled += slot != nullptr; });
  // Four slots stay null in a driver that is only listed. They are filled by the start, and the
  // test of every slot expects none to be null by then.
  EXPECT_EQ(filled, kRenderSlots - 4);
}

TEST(OglListing, DepthRuleTakesTheFirstThenDeeperOrShallowerByTheDeepFlag) {
  struct Case {
    std::vector<int> offered;
    int flags, bits;
  };
  // The first offered depth is taken, then replaced by a deeper one with kRenderZ32 or by a
  // shallower one without it. So {24, 16} ends at 16 without the flag and at 24 with it. An empty
  // offer gives 0.
  const Case cases[] = {
      {{16, 24}, 0, 16},   {{16, 24}, kRenderZ32, 24},    {{24, 16}, 0, 16}, {{24, 16}, kRenderZ32, 24}, {{24}, 0, 24},
      {{}, kRenderZ32, 0}, {{16, 24, 32}, kRenderZ32, 32}};
  for (const Case& c : cases) EXPECT_EQ(GLrenderOGLDepthBits(c.offered, c.flags), c.bits);
}

TEST(OglListing, TextureOptionsFollowTheTextureMemory) {
  constexpr uint64_t MiB = 1 << 20;
  struct Case {
    uint64_t bytes;
    int size, bits;
  };
  // Each limit is tried one byte below and exactly on it, as the limits are inclusive. Size steps
  // up at 2 and 5 MiB, bits at 3 and 9 MiB.
  const Case cases[] = {{2 * MiB - 1, 0, 0}, {2 * MiB, 1, 0},  {3 * MiB - 1, 1, 0}, {3 * MiB, 1, 1},
                        {5 * MiB - 1, 1, 1}, {5 * MiB, 2, 1},  {9 * MiB - 1, 2, 1}, {9 * MiB, 2, 2},
                        {9 * MiB + 1, 2, 2}, {256 * MiB, 2, 2}};
  for (const Case& c : cases) {
    int size = -1, bits = -1;
    GLrenderOGLTexOptions(c.bytes, size, bits);
    EXPECT_EQ(size, c.size) << c.bytes;
    EXPECT_EQ(bits, c.bits) << c.bytes;
  }
}

TEST(OglGamma, RampIsIdentityAtGammaOneAndClampsAtTheEnds) {
  const auto id = GLrenderOGLGammaRamp(0, 1);
  // Multiplying by 257 spreads 8 bits over 16 exactly: 255 * 257 = 65535, so the identity ramp
  // reaches full white.
  for (size_t i = 0; i < 256; ++i) ASSERT_EQ(id[0][i], i * 257) << i;
  // A large first argument lifts even entry 0 to the maximum instead of wrapping round.
  const auto bright = GLrenderOGLGammaRamp(20000, 1);
  EXPECT_EQ(bright[1][0], 65535);
  const auto dark = GLrenderOGLGammaRamp(-20000, 1);
  EXPECT_EQ(dark[2][0], 0);
  // Darkening holds the low end at 0 but still leaves entry 255 at full white.
  EXPECT_EQ(dark[2][255], 65535);
  const auto high = GLrenderOGLGammaRamp(0, 301);
  // A gamma above 1 raises the middle of the ramp.
  EXPECT_GT(high[0][128], id[0][128]);
}

TEST_F(OglDriver, GammaKeepsItsValueOnMinus666AndReachesThePresentAfterARestart) {
  EXPECT_EQ(GLrenderFunc.hasGammaControl(), 3u);
  GLrenderFunc.setGamma(1000, 61);
  // -666 as the second argument means "leave gamma alone": the first value becomes 2000 and gamma
  // stays 61.
  GLrenderFunc.setGamma(2000, -666);
  int b = 0, g = 0;
  GLrenderFunc.getGamma(b, g);
  EXPECT_EQ(b, 2000);
  EXPECT_EQ(g, 61);
  GLrenderExit();
  // The restart brings a new GPU, so the ramp found below must have been sent by the new device's
  // Swap from the values kept across the stop.
  start(kRenderZBuffer);
  GLrenderFunc.Swap(0, 0);
  EXPECT_EQ(gpu->lastRamp, GLrenderOGLGammaRamp(2000, 61));
}

TEST_F(OglDriver, FilterLevelsApplyEveryRowUpToTheLevel) {
  struct Case {
    int level;
    std::vector<std::string> last;  // the last value each of these got
  };
  // The rows of settings are applied from 0 up to the chosen level and later ones override earlier
  // ones. That is why each case lists just the last value sent.
  const Case cases[] = {
      {0, {"stage0 MINFILTER 1", "stage0 MIPFILTER 2", "stage1 MINFILTER 1"}},
      {3, {"stage0 MINFILTER 2", "stage0 MIPFILTER 3", "stage1 MINFILTER 2", "stage1 MIPFILTER 2"}},
      {7, {"stage0 MINFILTER 5", "stage0 MAXANISOTROPY 4", "stage1 MINFILTER 2", "stage1 MIPFILTER 3"}},
      {9, {"stage0 MAXANISOTROPY 8", "stage1 MINFILTER 5", "stage1 MIPFILTER 3", "stage1 MAXANISOTROPY 8"}},
  };
  for (const Case& c : cases) {
    // The level is set outside a frame, and Begin is what sends the resulting sampler states.
    GLrenderFunc.globalFilter(c.level);
    gpu->forget();
    GLrenderFunc.Begin();
    for (const std::string& want : c.last) {
      // The value is cut off but the space is kept, so "stage0 MINFILTER 1" is looked up as
      // "stage0 MINFILTER ".
      const std::string name = want.substr(0, want.rfind(' ') + 1);
      const auto sent = gpu->callsNamed(name);
      ASSERT_FALSE(sent.empty()) << want;
      EXPECT_EQ(sent.back(), want) << "level " << c.level;
    }
    // Stage 1 reads the second set of texture coordinates at every level.
    EXPECT_EQ(gpu->callsNamed("stage1 TEXCOORDINDEX").back(), "stage1 TEXCOORDINDEX 1");
    GLrenderFunc.End();
  }
}

TEST_F(OglDriver, SameStateTwiceIsSentOnceAndLargeDrawsSplitBatches) {
  // Two calls of 600 vertices do not fit into one batch together, so the second call sends the
  // first batch and starts a new one.
  auto v = tris(600);
  const auto calls = frame([&] {
    GLrenderFunc.StateCulling(true);
    GLrenderFunc.StateCulling(true);
    GLrenderFunc.Draw(kPrimTriangleList, v.data(), 600);
    GLrenderFunc.Draw(kPrimTriangleList, v.data(), 600);
  });
  // The second StateCulling(true) changes nothing and must not reach the device.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "CULLMODE 2"), 1);
  EXPECT_EQ(count("drawIndexed"), 2);
  for (const auto& d : gpu->draws) EXPECT_EQ(d.indices.size(), 600u);
}

TEST_F(OglDriver, OversizedCallsAreDrawnUnbatched) {
  struct Case {
    int type;
    unsigned n;
    size_t indices;
  };
  // Both calls are too large for a batch and go out alone in one draw. A strip of 1100 vertices
  // has 1098 triangles, which take three indices each once it is turned into a list.
  const Case cases[] = {{kPrimTriangleList, 1026, 1026}, {kPrimTriangleStrip, 1100, 3 * 1098}};
  for (const Case& c : cases) {
    auto v = tris(c.n);
    frame([&] { GLrenderFunc.Draw(c.type, v.data(), c.n); });
    ASSERT_EQ(gpu->draws.size(), 1u);
    EXPECT_EQ(gpu->draws[0].nVertices, c.n);
    EXPECT_EQ(gpu->draws[0].indices.size(), c.indices);
  }
}

TEST_F(OglDriver, StripsKeepTheirWindingAndFansShareTheirFirstVertex) {
  struct Case {
    int type;
    std::vector<uint16_t> indices;
  };
  // Strips and fans become lists so that they can share a batch. Every second strip triangle swaps
  // its last two vertices, as in 1, 3, 2, because a strip reverses its winding at each step and
  // culling would otherwise drop half of it.
  const Case cases[] = {
      {kPrimTriangleList, {0, 1, 2, 3, 4, 5}},
      {kPrimTriangleStrip, {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4}},
      {kPrimTriangleFan, {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}},
  };
  for (const Case& c : cases) {
    auto v = tris(6);
    const unsigned n = c.type == kPrimTriangleList ? 6 : 6;
    frame([&] { GLrenderFunc.Draw(c.type, v.data(), n); });
    ASSERT_EQ(gpu->draws.size(), 1u);
    EXPECT_EQ(gpu->draws[0].indices, c.indices) << c.type;
  }
  // Indexed strips are rebased on the batch and take the same order.
  auto v = tris(4);
  // The list before it takes vertices 0 to 2, so the strip's indices move up by 3: 3, 2, 1 becomes
  // 6, 5, 4. The second triangle is 2, 1, 0 with its last two swapped, giving 5, 3, 4.
  unsigned short idx[] = {3, 2, 1, 0};
  frame([&] {
    GLrenderFunc.Draw(kPrimTriangleList, v.data(), 3);
    GLrenderFunc.DrawIndex(kPrimTriangleStrip, v.data(), 4, idx, 4);
  });
  ASSERT_EQ(gpu->draws.size(), 1u);
  EXPECT_EQ(gpu->draws[0].indices, (std::vector<uint16_t>{0, 1, 2, 6, 5, 4, 5, 3, 4}));
}

TEST_F(OglDriver, AdditivePolygonsFogTowardsBlackAndTheNextOneGetsTheFogColourBack) {
  // Without sorting, blended polygons are drawn in call order, so the fog colours can be checked
  // as one sequence.
  GLrenderFunc.alphaSort(0);
  auto v = tris(3);
  const auto calls = frame([&] {
    GLrenderFunc.StateFogColor(10, 20, 30);
    GLrenderFunc.Draw(kPrimTriangleList, v.data(), 3);
    GLrenderFunc.StateAlphaBlend(kBlendOne, kBlendOne);
    GLrenderFunc.Draw(kPrimTriangleList, v.data(), 3);
    GLrenderFunc.StateAlphaBlend(kBlendSrcAlpha, kBlendInvSrcAlpha);
    GLrenderFunc.Draw(kPrimTriangleList, v.data(), 3);
  });
  std::vector<std::string> fog;
  for (const auto& c : calls)
    if (c.rfind("FOGCOLOR", 0) == 0) fog.push_back(c);
  // Adding a fogged polygon to the picture would add the fog colour a second time, so one/one
  // blending fogs towards black. The set colour 10, 20, 30 is 0a141e in hex and must return for
  // the next ordinary polygon.
  EXPECT_EQ(fog, (std::vector<std::string>{"FOGCOLOR ff0a141e", "FOGCOLOR ff000000", "FOGCOLOR ff0a141e"}));
}

TEST_F(OglDriver, BlendedTrianglesAreSortedFarFirstAndOpaqueOnesBatched) {
  struct Case {
    int sortMode;
    int src, dst;
    int draws, indexedDraws;
  };
  const Case cases[] = {
      {2, kBlendSrcAlpha, kBlendInvSrcAlpha, 4, 0},
      {2, kBlendOne, kBlendZero, 0, 1},
      {3, kBlendSrcAlpha, kBlendInvSrcAlpha, 4, 0},  // drawn like mode 2
      {1, kBlendOne, kBlendOne, 4, 0},
      {0, kBlendSrcAlpha, kBlendInvSrcAlpha, 0, 1},
  };
  for (const Case& c : cases) {
    GLrenderFunc.alphaSort(c.sortMode);
    std::vector<D3DTLVERTEX> v = tris(12);
    // The four triangles get the depths 0.25, 0.51, 0.27 and 0.53, so call order is not sorted
    // order. Far first they are 0.53, 0.51, 0.27, 0.25.
    for (unsigned i = 0; i < 12; ++i) v[i].sz = float(1 + (i / 3) % 2) * 0.25f + float(i / 3) * 0.01f;
    frame([&] {
      GLrenderFunc.StateAlphaBlend(c.src, c.dst);
      GLrenderFunc.Draw(kPrimTriangleList, v.data(), 12);
    });
    // Sorted triangles are drawn singly with plain draws. Opaque ones, or all of them in mode 0,
    // go through one indexed batch.
    EXPECT_EQ(count("draw "), c.draws) << c.sortMode;
    EXPECT_EQ(count("drawIndexed"), c.indexedDraws) << c.sortMode;
    if (c.draws != 4) continue;
    std::vector<float> keys;
    for (const auto& d : gpu->draws) {
      float z = 0;
      // Word 2 of a vertex is its depth, stored as the bits of a float, so it is copied out and
      // not converted.
      std::memcpy(&z, &d.words[2], 4);
      keys.push_back(z);
    }
    // The range runs backwards, so ascending order here means the draws went from far to near.
    EXPECT_TRUE(std::is_sorted(keys.rbegin(), keys.rend())) << c.sortMode;
  }
}

TEST_F(OglDriver, EqualDepthsDrawInCallOrder) {
  std::vector<D3DTLVERTEX> v = tris(30);
  // All depths are equal, so the colour carries the triangle's number to show the order of
  // drawing. The sort must keep equal depths in call order.
  for (unsigned i = 0; i < 30; ++i) v[i].color = 0xFF000000u | (i / 3);
  frame([&] {
    GLrenderFunc.StateAlphaBlend(kBlendSrcAlpha, kBlendInvSrcAlpha);
    GLrenderFunc.Draw(kPrimTriangleList, v.data(), 30);
  });
  ASSERT_EQ(gpu->draws.size(), 10u);
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(gpu->draws[i].words[4], 0xFF000000u | i);
}

TEST_F(OglDriver, ManyTransparentPolygonsGrowTheListsAndAllAreDrawn) {
  std::vector<D3DTLVERTEX> v = tris(3 * 9000);
  // Recording is off while the polygons are collected and back on before End. The 9000 draws
  // counted below are therefore made in End.
  gpu->silent = true;
  GLrenderFunc.Begin();
  GLrenderFunc.StateAlphaBlend(kBlendSrcAlpha, kBlendInvSrcAlpha);
  GLrenderFunc.Draw(kPrimTriangleList, v.data(), 3 * 9000);
  gpu->silent = false;
  GLrenderFunc.End();
  EXPECT_EQ(count("draw "), 9000);
}

TEST_F(OglDriver, ViewModesOneAndTwoIgnoreTextureBlendAndDepth) {
  entries.serve(0x500, texture(8, 8));
  for (int mode : {1, 2}) {
    // The view mode is set before Begin, since the frame setup sends the states that belong to it.
    GLrenderFunc.ViewMode(mode);
    auto v = tris(3);
    const auto calls = frame([&] {
      GLrenderFunc.StateTexture(0x500, 0);
      GLrenderFunc.StateAlphaBlend(kBlendSrcAlpha, kBlendInvSrcAlpha);
      GLrenderFunc.StateZRead(kCmpGreater);
      GLrenderFunc.StateZWrite(false);
      GLrenderFunc.Draw(kPrimTriangleList, v.data(), 3);
    });
    // The texture is not even created. The blended triangle also goes into an ordinary batch, as
    // its blend state is ignored and there is nothing to sort.
    EXPECT_EQ(count("createTexture"), 0) << mode;
    EXPECT_EQ(count("DESTBLEND 6"), 0) << mode;
    EXPECT_EQ(count("ZFUNC 5"), 0) << mode;
    EXPECT_EQ(count("drawIndexed"), 1) << mode;
    if (mode == 1) {
      ASSERT_FALSE(gpu->callsNamed("ZENABLE").empty());
      EXPECT_EQ(gpu->callsNamed("ZENABLE").back(), "ZENABLE 0");
    } else {
      ASSERT_FALSE(gpu->callsNamed("DESTBLEND").empty());
      EXPECT_EQ(gpu->callsNamed("DESTBLEND").back(), "DESTBLEND 2");
      // Mode 2 relies on blending throughout the frame, so nothing may switch it off.
      EXPECT_EQ(count("ALPHABLENDENABLE 0"), 0);
    }
  }
  // Going back to mode 0 has to restore solid filling at the next Begin.
  GLrenderFunc.ViewMode(0);
  GLrenderFunc.Begin();
  EXPECT_EQ(gpu->callsNamed("FILLMODE").back(), "FILLMODE 3");
  GLrenderFunc.End();
}

TEST_F(OglDriver, TextureCacheMovesHitsToTheFrontAndEvictsTheLast) {
  for (unsigned i = 0; i < 1025; ++i) entries.serve(0x1000 + i, texture(8, 8));
  auto v = tris(3);
  const auto use = [&](unsigned id) {
    GLrenderFunc.StateTexture(id, 0);
    GLrenderFunc.Draw(kPrimTriangleList, v.data(), 3);
  };
  gpu->silent = true;
  GLrenderFunc.Begin();
  // This fills the cache with all 1024 textures it can hold. They are numbered from 1 in the order
  // they are made.
  for (unsigned i = 0; i < 1024; ++i) use(0x1000 + i);
  use(0x1000);  // a hit: to the front
  gpu->silent = false;
  gpu->forget();
  // A new texture is added at the end and a hit moves to the front. The last one is therefore
  // number 1024, the newest, and not the one unused for longest.
  use(0x1000 + 1024);  // the 1025th evicts the last, the texture made just before
  GLrenderFunc.End();
  EXPECT_EQ(gpu->callsNamed("releaseTexture"), (std::vector<std::string>{"releaseTexture 1024"}));
  gpu->forget();
  GLrenderFunc.Begin();
  // The texture that was hit is still cached, so using it again creates nothing.
  use(0x1000);
  GLrenderFunc.End();
  EXPECT_EQ(count("createTexture"), 0);
}

TEST_F(OglDriver, FailedCreationReleasesFromTheEndAndGivesUpOnAnEmptyCache) {
  for (unsigned i = 0; i < 3; ++i) entries.serve(0x2000 + i, texture(8, 8));
  auto v = tris(3);
  GLrenderFunc.Begin();
  for (unsigned i = 0; i < 2; ++i) {
    GLrenderFunc.StateTexture(0x2000 + i, 0);
    GLrenderFunc.Draw(kPrimTriangleList, v.data(), 3);
  }
  int failures = 1;
  gpu->textureAnswer = [&](const platform::GpuTextureDesc&) {
    // The counter makes the first attempt fail and the next succeed, so one release must be
    // enough.
    return failures-- > 0 ? platform::GpuResult::outOfMemory : platform::GpuResult::ok;
  };
  gpu->forget();
  GLrenderFunc.StateTexture(0x2002, 0);
  GLrenderFunc.Draw(kPrimTriangleList, v.data(), 3);
  // Textures 1 and 2 are cached, and the one at the end goes first. The retry then makes number 3,
  // which is bound to stage 0; the failed attempt used up no number.
  EXPECT_EQ(gpu->callsNamed("releaseTexture"), (std::vector<std::string>{"releaseTexture 2"}));
  EXPECT_EQ(count("setTexture 0 3"), 1);
  GLrenderFunc.End();

  // Flush empties the cache, so when every creation fails there is nothing left to release and the
  // retries must end. The polygon is still drawn, with no texture bound and a line in the log.
  GLrenderFunc.Flush();
  rendertest::CapturedLog log;
  gpu->textureAnswer = [](const platform::GpuTextureDesc&) { return platform::GpuResult::outOfMemory; };
  gpu->forget();
  GLrenderFunc.Begin();
  GLrenderFunc.StateTexture(0x2001, 0);
  GLrenderFunc.Draw(kPrimTriangleList, v.data(), 3);
  GLrenderFunc.End();
  EXPECT_EQ(count("setTexture 0 0"), 1);
  EXPECT_TRUE(log.contains("nicht angelegt"));
}

// A texture the device cannot hold for a reason other than memory (too big for it at every level) must not empty
// the cache, and is not tried again each frame until an invalidate or flush.
TEST_F(OglDriver, TextureFailureOtherThanMemoryKeepsTheCacheAndIsNotRetriedEachFrame) {
  for (unsigned i = 0; i < 50; ++i) entries.serve(0x2000 + i, texture(8, 8));
  entries.serve(0x2100, texture(8192, 4));
  auto v = tris(3);
  const auto drawAll = [&](unsigned failing) {
    // All 50 good textures are used in each frame, so any that had been released would show up as
    // a new creation.
    for (unsigned i = 0; i < 50; ++i) {
      GLrenderFunc.StateTexture(0x2000 + i, 0);
      GLrenderFunc.Draw(kPrimTriangleList, v.data(), 3);
    }
    GLrenderFunc.StateTexture(failing, 0);
    GLrenderFunc.Draw(kPrimTriangleList, v.data(), 3);
  };
  gpu->textureAnswer = [](const platform::GpuTextureDesc& d) {
    return d.width > 4096 ? platform::GpuResult::tooBig : platform::GpuResult::ok;
  };
  for (const unsigned failing : {0x2100u}) {  // too big
    SCOPED_TRACE(failing);
    // The flush gives a known start: the first frame makes the 50 textures and fails once on the
    // wide one.
    GLrenderFunc.Flush();
    frame([&] { drawAll(failing); });
    EXPECT_EQ(count("releaseTexture"), 0) << "a failure that is not memory frees nothing";
    for (int f = 0; f < 3; ++f) {
      frame([&] { drawAll(failing); });
      EXPECT_EQ(count("releaseTexture"), 0);
      EXPECT_EQ(count("createTexture"), 0) << "neither the cached ones nor the failed one made again";
    }
    // After an invalidate of that texture it is tried once more.
    GLrenderFunc.TexInvalidate(failing, 0);
    frame([&] { drawAll(failing); });
    EXPECT_EQ(count("releaseTexture"), 0);
  }
  // Out of memory still frees from the end of the cache and tries again.
  int failures = 1;
  gpu->textureAnswer = [&](const platform::GpuTextureDesc&) {
    return failures-- > 0 ? platform::GpuResult::outOfMemory : platform::GpuResult::ok;
  };
  entries.serve(0x2200, texture(8, 8));
  frame([&] { drawAll(0x2200); });
  // One failure frees one texture, the last in the cache, and the second attempt succeeds.
  EXPECT_EQ(count("releaseTexture"), 1);
}

TEST_F(OglDriver, HigherResolutionVariantsFollowTheTextureBitsOption) {
  entries.serve(0x3000, texture(8, 8));
  // The variants lie at fixed steps of 0x2000000 above the base id: setting 1 adds one step,
  // setting 2 adds two.
  entries.serve(0x3000 + 0x2000000, texture(16, 16));
  entries.serve(0x3000 + 0x4000000, texture(32, 32));
  struct Case {
    int bits;
    const char* made;
  };
  const Case cases[] = {{0, "createTexture 8x8"}, {1, "createTexture 16x16"}, {2, "createTexture 32x32"}};
  for (const Case& c : cases) {
    GLoptionsSet("render_tex_bits", c.bits);
    // The texture cached under the previous setting would be found again, so the cache is emptied
    // for the new setting to take effect.
    GLrenderFunc.Flush();
    auto v = tris(3);
    frame([&] {
      GLrenderFunc.StateTexture(0x3000, 0);
      GLrenderFunc.Draw(kPrimTriangleList, v.data(), 3);
    });
    ASSERT_EQ(count("createTexture"), 1) << c.bits;
    // rfind from position 0 is a prefix test, so whatever follows the size in the recorded call
    // does not matter.
    EXPECT_EQ(gpu->callsNamed("createTexture")[0].rfind(c.made, 0), 0u) << gpu->callsNamed("createTexture")[0];
  }
}

TEST_F(OglDriver, StateValidAsksTheDeviceOnceAndNomultitexNeverDoes) {
  gpu->validAnswer = false;
  rendertest::CapturedLog log;
  EXPECT_FALSE(GLrenderFunc.StateValid(1));
  EXPECT_FALSE(GLrenderFunc.StateValid(1));
  // The answer is kept for each state, so the second question does not reach the device.
  EXPECT_EQ(count("validate"), 1);
  EXPECT_TRUE(log.contains("state 1: invalid [1/88760818]"));
  EXPECT_EQ(gpu->callsNamed("stage1 COLOROP").back(), "stage1 COLOROP 5");

  GLrenderExit();
  // The variable is set while the driver is stopped, so that the next start runs with it. It is
  // removed again before the last check to keep it out of later tests.
  setenv("GLOPTIONS", "x nomultitex", 1);
  start(kRenderZBuffer);
  EXPECT_FALSE(GLrenderFunc.StateValid(0));
  EXPECT_FALSE(GLrenderFunc.StateValid(1));
  unsetenv("GLOPTIONS");
  // With this option the answer is no without setting up or asking the device at all.
  EXPECT_TRUE(gpu->calls.empty());
}

TEST_F(OglDriver, MidFrameBackBufferLockKeepsTheDepthAndDrawsTheColourBack) {
  GLrenderFunc.Begin();
  // The target is filled after Begin so that the lock has known pixels to read back.
  gpu->target.assign(64 * 64, 0xFF112233u);
  gpu->forget();
  {
    std::unique_ptr<CXbuf> back = GLrenderFunc.GetBackBuffer();
    back->lock();
    ASSERT_NE(back->data, nullptr);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(back->data)[0] & 0xFFFFFF, 0x112233u);
    // The pixel is written with a zero top byte but must come back as ff445566, since writing the
    // buffer back makes it opaque.
    reinterpret_cast<uint32_t*>(back->data)[1] = 0x00445566u;
    back->unlock();
  }
  auto v = tris(3);
  GLrenderFunc.Draw(kPrimTriangleList, v.data(), 3);
  GLrenderFunc.End();
  // Locking reads the target and unlocking writes it once. No clear may come between them, as the
  // frame's depth has to survive for the polygons drawn afterwards.
  EXPECT_EQ(gpu->calls[0], "readTarget");
  EXPECT_EQ(count("writeTarget"), 1);
  EXPECT_EQ(count("clear"), 0);
  EXPECT_EQ(gpu->target[1], 0xFF445566u);
}

TEST_F(OglDriver, RegionLockOfTheBackBufferMovesOnlyItsPixels) {
  GLrenderFunc.Begin();
  gpu->target.assign(64 * 64, 0xFF112233u);
  gpu->target[size_t(4 * 64 + 3)] = 0xFF0000FFu;
  gpu->forget();
  {
    std::unique_ptr<CXbuf> back = GLrenderFunc.GetBackBuffer();
    // Right and bottom are exclusive, so this locks the 2 x 2 pixels from (3, 4) to (4, 5).
    back->lock(CXrect{3, 4, 5, 6});
    ASSERT_NE(back->data, nullptr);
    // Even with a partial lock, data and pitch address the whole buffer, so pixels are reached by
    // their full coordinates.
    const auto at = [&](int x, int y) { return reinterpret_cast<uint32_t*>(back->data + size_t(y) * back->pitch) + x; };
    EXPECT_EQ(*at(3, 4) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(*at(4, 5) & 0xFFFFFF, 0x112233u);
    *at(4, 5) = 0x00445566u;
    back->unlock();
  }
  // Just the locked rectangle travels in each direction; the rest of the target is not touched.
  EXPECT_EQ(gpu->calls, (std::vector<std::string>{"readTargetRect 3 4 2 2", "writeTargetRect 3 4 2 2"}));
  EXPECT_EQ(gpu->target[size_t(5 * 64 + 4)], 0xFF445566u);
  // A pixel that was locked but not changed comes back with its old value.
  EXPECT_EQ(gpu->target[size_t(4 * 64 + 3)], 0xFF0000FFu);
  EXPECT_EQ(gpu->target[0], 0xFF112233u);
  GLrenderFunc.End();
}

TEST_F(OglDriver, FrontBufferIsThePresentedFrameAndDumpsShowItWithoutGamma) {
  GLrenderFunc.setGamma(3000, 1);
  gpu->target.assign(64 * 64, 0xFF808080u);
  GLrenderFunc.Swap(0, 0);
  // The target is blackened after the Swap, so the grey read below can come only from the
  // presented frame.
  gpu->target.assign(64 * 64, 0xFF000000u);
  const auto front = GLrenderFunc.GetFrontBuffer();
  unsigned char* p = nullptr;
  unsigned pitch = 0;
  ASSERT_EQ(front->lock(p, pitch), platform::SurfaceResult::ok);
  EXPECT_EQ(reinterpret_cast<uint32_t*>(p)[0] & 0xFFFFFF, 0x808080u);
  front->unlock();
  // The ramp goes to the present separately, and the front buffer keeps the plain 0x808080.
  EXPECT_EQ(gpu->lastRamp, GLrenderOGLGammaRamp(3000, 1));
}

TEST_F(OglDriver, EverySlotOfTheStartedDriverIsImplemented) {
  entries.serve(0x600, texture(8, 8));
  auto v = tris(3);
  unsigned short idx[] = {0, 1, 2};
  unsigned long table[1] = {0};
  unsigned w = 0, h = 0;
  int b = 0, g = 0;
  TXrenderFunc& f = GLrenderFunc;
  f.Size(w, h);
  // Size, Clear and ZIsNormal are called before Begin, so they have to work outside a frame.
  f.Clear(false);
  f.Clear(true);
  EXPECT_TRUE(f.ZIsNormal());
  f.Begin();
  f.Draw(kPrimTriangleList, v.data(), 3);
  f.Clut(0);
  f.DrawIndex(kPrimTriangleList, v.data(), 3, idx, 3);
  f.StateTexture(0x600, 0), f.StateShading(false), f.StateVertexAlpha(true), f.StateAlphaBlend(2, 1);
  f.StateFog(2), f.StateFogColor(1, 2, 3), f.StateCulling(true), f.StateSpecular(0), f.StateFilter(1);
  f.StateMipmap(0, 3), f.StateZRead(kCmpLess), f.StateZWrite(true), f.StateShader(0), f.StateTexAddress(1);
  f.StateAlphaTest(kCmpGreater, 10), f.ShaderTable(0, table), f.ShaderTableCol(0, 1, 2, 3);
  f.FogTableExp(0.5f), f.FogTableExp2(0.5f), f.FogTableLinear(0, 1);
  f.Draw2(kPrimTriangleList, 0x1C4, v.data(), 3);
  f.DrawIndex2(kPrimTriangleFan, 0x1C4, v.data(), 3, idx, 3);
  f.StateTexture2(1, 0x600, 0), f.StateTexAddress2(1, 0), f.StateSet(1);
  f.End();
  f.TexInvalidate(0x600, 0);
  EXPECT_NE(f.GetBackBuffer(), nullptr);
  f.ViewMode(0);
  EXPECT_EQ(f.GetViewMode(), 0);
  EXPECT_NE(f.GetFrontBuffer(), nullptr);
  f.FreezeStore(), f.FreezeShow(), f.Flush(), f.alphaSort(2);
  f.StateValid(0);
  EXPECT_EQ(f.hasGammaControl(), 3u);
  f.getGamma(b, g), f.setGamma(b, g), f.globalFilter(5), f.preload(0x600, 0);
  f.Swap(0, 0);
  // ReInit comes last because it may replace the GPU, which would leave the fixture's pointer
  // stale.
  f.ReInit();
  EXPECT_NE(platform::headlessGpuProvider().last, nullptr);
  int empty = 0;
  GLrenderForEachSlot(f, [&](auto slot) { empty += slot == nullptr; });
  // The four slots that were null in the listing have been filled by the start.
  EXPECT_EQ(empty, 0);
}

TEST_F(OglDriver, FullScreenStartCoversTheDesktopWithThirtyTwoBitSurfacesWhateverTheOptions) {
  GLrenderExit();
  platform::NativeWindow* w = platform::windowSystem().create("t", 320, 200, true);
  const int mode = GLrenderFind(driver, 800, 600);
  ASSERT_GE(mode, 0);
  // No depth buffer is asked for, which the target shows as z0. Triple buffering and true colour
  // do not change the 32-bit surface.
  ASSERT_TRUE(GLrenderInit(w, driver, mode, kRenderTriple | kRenderTrueColor));
  gpu = platform::headlessGpuProvider().last;
  EXPECT_TRUE(w->fullscreen);
  // The window is held in GLassertDD while full screen is on and must be cleared by the exit,
  // before the window is destroyed.
  EXPECT_EQ(GLassertDD, w);
  unsigned width = 0, height = 0;
  GLrenderFunc.Size(width, height);
  EXPECT_EQ(width, 800u);
  EXPECT_EQ(height, 600u);
  EXPECT_EQ(gpu->callsNamed("createTarget"), (std::vector<std::string>{"createTarget 800x600 z0"}));
  EXPECT_FALSE(GLrenderInfo()->zBuffer);
  const auto back = GLrenderFunc.GetBackBuffer();
  EXPECT_EQ(back->color.bpp, 4);
  EXPECT_EQ(back->color.greenMask(), 0xFF00u);
  GLrenderExit();
  EXPECT_EQ(GLassertDD, nullptr);
  platform::windowSystem().destroy(w);
  // The driver is started again in a window so that TearDown finds a running one to stop.
  start(kRenderZBuffer);
}

TEST_F(OglDriver, SwapIntervalIsOneUnlessZeroIsAskedForAndSurvivesARestart) {
  GLrenderExit();
  // Set while no driver runs, the interval must be remembered and sent during the next start. That
  // start is made directly because start() would drop the recorded call.
  GLrenderOGLSwapInterval(0);
  ASSERT_TRUE(GLrenderInitWindow(nullptr, driver, 64, 64, kRenderZBuffer));
  gpu = platform::headlessGpuProvider().last;
  EXPECT_EQ(gpu->callsNamed("swapInterval"), (std::vector<std::string>{"swapInterval 0"}));
  // With the driver running the change goes out at once. It also leaves the interval at 1 for the
  // tests that follow.
  GLrenderOGLSwapInterval(1);
  EXPECT_EQ(gpu->callsNamed("swapInterval").back(), "swapInterval 1");
}

TEST_F(OglDriver, TraceLogsDeviceCallsOnlyWhileSet) {
  rendertest::CapturedLog log;
  GLrenderFunc.Begin();
  GLrenderFunc.End();
  EXPECT_FALSE(log.contains("SetRenderState"));
  GLrenderTraceDX6(true);
  GLrenderFunc.Begin();
  GLrenderFunc.End();
  // Tracing is a global switch, so it is turned off before the check.
  GLrenderTraceDX6(false);
  EXPECT_TRUE(log.contains("SetRenderState 4 1"));
}

TEST(OglEnumeration, ADeviceWithoutAContextIsNotListedAndSaysWhy) {
  rendertest::CapturedLog log;
  // The provider is shared by all tests, so the context is made usable again further down, which
  // also lets the second listing succeed.
  auto& provider = platform::headlessGpuProvider();
  provider.info.usable = false;
  provider.info.failure = "OpenGL 21 below 3.3";
  GLrenderOGLRegister();
  GLrenderInit(0u);
  EXPECT_EQ(GLrenderFind("display/OpenGL"), -1);
  provider.info.usable = true;
  // Calling GLrenderInit(0u) again rebuilds the list. The driver now appears at index 0, being the
  // only one registered.
  GLrenderInit(0u);
  EXPECT_EQ(GLrenderFind("display/OpenGL"), 0);
  GLrenderOGLUnregister();
  EXPECT_TRUE(log.contains("OpenGL 21 below 3.3"));
}

}  // namespace
