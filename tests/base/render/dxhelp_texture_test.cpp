// Texture support of the hardware driver: format scoring and choice, surface sizes, creation with its
// too-big retry, the direct-colour conversions and the palette walks.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gpu.h"
#include "platform/window.h"
#include "render/xdxhelp.h"
#include "support/crash_hook.h"
#include "support/log_capture.h"
#include "tools/lib/bit/bit_entries.h"

namespace {

using platform::GpuTextureFormat;
using platform::RecordingGpu;

GpuTextureFormat textureFormat(unsigned flags, int bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return {flags, bits, r, g, b, a};
}
const GpuTextureFormat k565 = GpuTextureFormat::rgb565(), k1555 = GpuTextureFormat::argb1555(),
                       k4444 = GpuTextureFormat::argb4444(), k8888 = GpuTextureFormat::argb8888();
const GpuTextureFormat kPal8 = textureFormat(platform::kPfPalette8, 8, 0, 0, 0, 0);
const GpuTextureFormat kX888 = textureFormat(platform::kPfRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0);

// A score of -1 means the format does not fit; among the others the lower one wins, as the choice
// test shows. Uncompressed formats start at 0x10000, so the same 565 layout scores 0x10001 plain
// and 1 when compressed, which puts the compressed one ahead. Without keys, kind 0 takes neither
// the palette format nor 565.
TEST(DxhelpFormats, ScoresFollowKindBytesAndAlpha) {
  struct Case {
    int kind;
    GpuTextureFormat f;
    bool keys, alpha;
    int score;
  };
  const int base = 0x10000;
  const Case cases[] = {
      {0, kPal8, true, true, base},
      {0, kPal8, false, true, -1},
      {1, kPal8, true, true, -1},
      {0, k565, true, true, base + 1},
      {0, k565, false, true, -1},
      {2, k1555, true, true, base + 2},
      {2, k1555, true, false, base + 1},
      {1, k565, true, true, -1},
      {3, k1555, true, true, base},
      {3, k4444, true, true, base + 2},
      {3, k8888, true, true, base + 1},
      {4, k4444, true, true, base},
      {4, k1555, true, true, base + 6},
      {4, k8888, true, true, base + 9},
      {5, k1555, true, true, base + 9},
      {5, k8888, true, true, base + 8},
      {6, k565, true, true, base + 16},
      {6, k4444, true, true, base + 12},
      {6, k8888, true, true, base + 9},
      {0, kX888, true, true, -1},
      {7, k565, true, true, -1},
      {0, textureFormat(platform::kPfRgb | platform::kPfCompressed, 16, 0xF800, 0x7E0, 0x1F, 0), true, true, 1},
      {0, textureFormat(platform::kPfRgb | platform::kPfFourCC, 16, 0xF800, 0x7E0, 0x1F, 0), true, true, -1},
      {0, textureFormat(platform::kPfRgb, 16, 0xF, 0xF0, 0xF00, 0xFF00), true, true, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GLdxhelpScoreFormat(c.kind, c.f, c.keys, c.alpha), c.score)
        << "kind " << c.kind << " bits " << c.f.bits << " alpha " << c.f.alpha;
}

TEST(DxhelpFormats, ChoiceKeepsTheEarlierOnTiesRetriesWithAlphaAndMayFindNothing) {
  GpuTextureFormat out;
  const std::vector<GpuTextureFormat> gl = {k565, k1555, k4444, k8888};
  // For kind 3 the scores are base for 1555, base + 1 for 8888 and base + 2 for 4444, so 1555 wins
  // by the lowest score.
  ASSERT_TRUE(GLdxhelpFindTextureFormat(3, gl, kTexCapsAlpha | kTexCapsTransparency, out));
  EXPECT_EQ(out, k1555);
  // 8888 stands last in the list but beats 1555 for kind 5, with base + 8 against base + 9.
  ASSERT_TRUE(GLdxhelpFindTextureFormat(5, gl, kTexCapsAlpha, out));
  EXPECT_EQ(out, k8888);
  // Without alpha counted kind 1 fits nothing; the second pass counts it.
  ASSERT_TRUE(GLdxhelpFindTextureFormat(1, gl, 0, out));
  EXPECT_EQ(out, k1555);
  const std::vector<GpuTextureFormat> twins = {k4444, k4444};
  ASSERT_TRUE(GLdxhelpFindTextureFormat(4, twins, kTexCapsAlpha, out));
  // Neither format has alpha bits, so the second pass does not help and the answer is false.
  EXPECT_FALSE(GLdxhelpFindTextureFormat(5, std::vector<GpuTextureFormat>{k565, kX888}, kTexCapsAlpha, out));
}

// Sizes below 8 rise to 8 and those above 4096 drop to 4096. Powers of two are forced by the flag
// or by a range of more than one level, so 12 x 20 becomes 16 x 32. Starting at level 1 halves 64
// x 32 to 32 x 16.
TEST(DxhelpTextures, SurfaceSizesFollowTheDeviceRules) {
  struct Case {
    unsigned w, h;
    int from, to;
    unsigned caps, ew, eh;
  };
  const Case cases[] = {
      {256, 64, 0, 0, kTexCapsSquareOnly, 256, 256},
      {4, 4, 0, 0, 0, 8, 8},
      {12, 20, 0, 0, 0, 12, 20},
      {12, 20, 0, 0, kTexCapsPow2, 16, 32},
      {12, 20, 0, 1, 0, 16, 32},
      {64, 32, 1, 1, 0, 32, 16},
      {8192, 8192, 0, 1, 0, 4096, 4096},
  };
  for (const Case& c : cases) {
    unsigned w = 0, h = 0;
    GLdxhelpTextureSize(c.w, c.h, c.from, c.to, c.caps, w, h);
    EXPECT_EQ(w, c.ew) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.eh) << c.w << "x" << c.h;
  }
}

// The whole entry as the cache holds it: the 12-byte header, then the image.
std::vector<unsigned char> entry(uint16_t w, uint16_t h, uint32_t flags, const tools::Bytes& texels,
                                 uint16_t levels = 1) {
  const tools::Bytes stored = tools::buildTexture({.width = w,
                                                   .height = h,
                                                   .levels = levels,
                                                   .flags = flags,
                                                   .texels = texels,
                                                   .given = {},
                                                   .colourIndex = 0,
                                                   .method = 0});
  // Stored form: a 10-byte header, then prefix and data unpacked (method 0).
  std::vector<unsigned char> e(12 + stored.size() - 10, 0);
  e[0] = 12, e[1] = 4, e[2] = 12, e[3] = 0;
  // Stored byte 10 lands at entry byte 12, so the entry is two bytes longer than the stored form.
  std::copy(stored.begin() + 10, stored.end(), e.begin() + 12);
  return e;
}

TEST(DxhelpTextures, TooBigRetriesOneLevelSmallerAndGivesUpPastTheLast) {
  RecordingGpu gpu;
  // Each request lowers the counter, so the first is answered too big and the next ok.
  int tooBig = 1;
  gpu.textureAnswer = [&](const platform::GpuTextureDesc&) {
    return tooBig-- > 0 ? platform::GpuResult::tooBig : platform::GpuResult::ok;
  };
  const auto e = entry(64, 64, kTexFlag565, tools::Bytes(64 * 64 * 2, 1), 2);
  int first = -1;
  EXPECT_NE(GLdxhelpCreateTexture(gpu, 4096, 0, k565, e, first, 0, 0), 0u);
  // This is the level the surface was finally made from: 64 x 64 was refused and 32 x 32 accepted.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(gpu.callsNamed("createTexture"),
            (std::vector<std::string>{"createTexture 64x64 levels 1 bits 16 green 7e0",
                                      "createTexture 32x32 levels 1 bits 16 green 7e0"}));

  testsupport::LogCapture log;
  // With each size refused the entry's two levels run out, which gives 0 and a log line instead of
  // a crash.
  gpu.textureAnswer = [](const platform::GpuTextureDesc&) { return platform::GpuResult::tooBig; };
  EXPECT_EQ(GLdxhelpCreateTexture(gpu, 4096, 0, k565, e, first, 0, 1), 0u);
  EXPECT_TRUE(log.contains("too big"));

  testsupport::ThrowingCrashHook crash;
  // A plain failure is fatal, unlike too big. The hook turns the crash into an exception that the
  // test can catch.
  gpu.textureAnswer = [](const platform::GpuTextureDesc&) { return platform::GpuResult::failed; };
  EXPECT_THROW(GLdxhelpCreateTexture(gpu, 4096, 0, k565, e, first, 0, 0), testsupport::CrashError);
  EXPECT_TRUE(log.contains("surface descriptor"));
}

TEST(DxhelpTextures, LevelsAboveTheDeviceMaximumAreSkipped) {
  RecordingGpu gpu;
  const auto e = entry(64, 64, kTexFlag565, tools::Bytes(64 * 64 * 2, 1), 3);
  int first = -1;
  // The device maximum is 16, so the levels 64 and 32 wide are passed over and level 2 is the
  // first that fits.
  ASSERT_NE(GLdxhelpCreateTexture(gpu, 16, 0, k565, e, first, 0, 2), 0u);
  EXPECT_EQ(first, 2);
}

// Converts a 1 x 1 image. Both copies rely on the low byte being stored first, so a 16-bit texel
// sits in the first two bytes; the result is read back at the width of the target format.
uint32_t convertOne(uint32_t flags, uint32_t texel, const GpuTextureFormat& f) {
  unsigned char src[4], dst[4] = {};
  std::memcpy(src, &texel, 4);
  GLdxhelpConvertDirect(flags, src, 1, 1, f, dst, 1, 1);
  uint32_t v = 0;
  std::memcpy(&v, dst, f.bits == 32 ? 4 : 2);
  return v;
}

// 0x80FF4020 becomes alpha 1, red 31, green 8, blue 4 in 1555, which is 0xFD04; alpha 0x7F has its
// top bit clear and gives 0x7D04. Towards wider channels a full value stays full: alpha 1 becomes
// 0xF, and 0xF becomes 0xFF. 565 has no alpha and comes out opaque.
TEST(DxhelpTextures, DirectColourConversionsTakeTheTopBits) {
  struct Case {
    uint32_t flags, texel;
    GpuTextureFormat f;
    uint32_t out;
  };
  const Case cases[] = {
      {kTexFlag8888, 0x80FF4020u, k8888, 0x80FF4020u},
      {kTexFlag8888, 0x80FF4020u, k4444, 0x8F42},
      {kTexFlag8888, 0x80FF4020u, k1555, 0xFD04},
      {kTexFlag8888, 0x7FFF4020u, k1555, 0x7D04},
      {kTexFlag4444, 0x8F42, k4444, 0x8F42},
      {kTexFlag1555, 0xFD04, k1555, 0xFD04},
      {kTexFlag1555, 0xFD04, k4444, 0xFF42},
      {kTexFlag1555, 0x7D04, k4444, 0x0F42},
      {kTexFlag565, 0xFA04, k565, 0xFA04},
      {kTexFlag565, 0xF81F, k1555, 0xFC1F},
      {kTexFlag565, 0x07E0, k1555, 0x83E0},
      {kTexFlag4444, 0xF00F, k8888, 0xFF0000FFu},
  };
  for (const Case& c : cases) EXPECT_EQ(convertOne(c.flags, c.texel, c.f), c.out) << std::hex << c.texel;
}

TEST(DxhelpTextures, NearestNeighbourWalkScalesWithoutReadingPastTheImage) {
  // 4 x 2 source into 2 x 4 and 8 x 1: every pixel comes from inside the source.
  std::vector<uint16_t> src = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    unsigned w, h;
    std::vector<uint16_t> out;
  };
  // Target column x reads source column x * 4 / w, and rows work likewise: width 2 reads columns 0
  // and 2, width 8 reads each column twice. Height 1 uses the first row only.
  const Case cases[] = {{2, 4, {1, 3, 1, 3, 5, 7, 5, 7}}, {8, 1, {1, 1, 2, 2, 3, 3, 4, 4}}, {4, 2, src}};
  for (const Case& c : cases) {
    std::vector<uint16_t> out(c.w * c.h, 0);
    GLdxhelpConvertDirect(kTexFlag565, reinterpret_cast<const unsigned char*>(src.data()), 4, 2, k565,
                          reinterpret_cast<unsigned char*>(out.data()), c.w, c.h);
    EXPECT_EQ(out, c.out) << c.w << "x" << c.h;
  }
}

TEST(DxhelpPalettes, UploadConvertsAndAlphaTexelsMakeIndexZeroTakeTheirAlpha) {
  TXdxhelpPalette pal;
  pal.color = TXdxhelpColor::fromMasks(0xF00, 0xF0, 0xF, 0xF000, 16);
  std::vector<unsigned char> rgb(768, 0);
  // Entry 1 keeps the top four bits of each byte, F, 8 and 1, and gets full alpha, so it uploads
  // as 0xFF81. Index 0 uploads as 0, alpha included.
  rgb[3] = 0xFF, rgb[4] = 0x80, rgb[5] = 0x10;
  pal.loadPal(rgb);
  const unsigned char idx[2] = {1, 0};
  uint16_t out[2] = {};
  pal.upload(4, out, 2, 1, 2, 1, 2, idx);
  EXPECT_EQ(out[0], 0xFF81);
  EXPECT_EQ(out[1], 0x0000);
  // These are pairs of index and alpha. 0x40 replaces the full alpha of entry 1 and gives 0x4F81;
  // index 0 takes 0xFF with its black and gives 0xF000.
  const unsigned char pairs[4] = {1, 0x40, 0, 0xFF};
  pal.uploadATXR(4, out, 2, 1, 2, 1, 4, pairs);
  EXPECT_EQ(out[0], 0x4F81);
  EXPECT_EQ(out[1], 0xF000);
}

TEST(DxhelpDisplay, VersionHookAndTheWindowTheCrashHookHolds) {
  EXPECT_EQ(GLdxhelpGetVersion(), 0x600u);
  GLdxhelpSetVersion(0x500);
  EXPECT_EQ(GLdxhelpGetVersion(), 0x500u);
  GLdxhelpSetVersion(0);
  platform::NativeWindow w;
  GLdxhelpInitDD(&w, false, 0, 0);
  EXPECT_EQ(GLassertDD, &w);
  EXPECT_TRUE(w.fullscreen);
  // GLassertDD is a plain pointer to the local w, so it has to be cleared before w goes out of
  // scope.
  GLxassertDD(nullptr);
  EXPECT_EQ(GLassertDD, nullptr);
}

}  // namespace
