// Scan converters and colour tables of the software rasterizer, on one-line buffers: texel walks, perspective
// runs, key colours, lit levels, blends, the screen door and bounds under random gradients.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "render/soft/xrender_soft.h"

namespace {

using namespace XSoft;

// Buffers are filled with this value before a scan, so a pixel still holding it was left alone.
// That only works while no texel or blended result equals it: the ramp of Texture8 ends at 0x10BD.
constexpr uint16_t kBackground = 0xBEEF;

// An 8 x 8 texture whose texels all differ (none equals the background), installed as the current texture.
struct Texture8 {
  // Storage behind the rasterizer's global pointer, so a Texture8 has to outlive the scans that
  // read it.
  std::vector<uint16_t> texels;
  Texture8() {
    for (int i = 0; i < 64; ++i) texels.push_back(static_cast<uint16_t>(0x1000 + i * 3));
    install();
  }
  // Hands over a raw pointer and the sizes, not a copy: texels changed afterwards show through it.
  // A test that has pointed the globals elsewhere must call this again.
  void install() const {
    sw_texture_ptr = texels.data();
    sw_twidth_log2 = 3;
    sw_texture_width = sw_texture_height = 8;
    // Coordinates are 16.16 fixed point, so the limit is 0x7FFFF: three whole bits for texels 0 to
    // 7 and sixteen fraction bits.
    s_mask = t_mask = 8 * 65536 - 1;
  }
  // The texel a walk should fetch, without wrap or bounds check, so callers keep both coordinates
  // in 0 to 7. For s = 2.5 and t = 4.5 the index is 2 + 4 * 8 = 34, the value 0x1066.
  uint16_t at(int32_t s, int32_t t) const { return texels[size_t((s >> 16) + (t >> 16) * 8)]; }
};

// The rasterizer keeps its state in globals, which one test would otherwise pass to the next.
// SetUp resets the format, tables, gradients and key. It does not touch the span flags (wrap,
// tinted, keyed), so tests that turn those on clear them at their end.
class SoftScan : public ::testing::Test {
 protected:
  void SetUp() override {
    fmt = sw_format_from_masks(0xF800, 0x07E0, 0x001F);
    // Comes after fmt, because the tables it builds depend on the channel layout. Tests that
    // switch format and then read the tables call it again.
    init_color_tints();
    inverse_leftover_lookup_init();
    // Also decides s_bias and t_bias for the tests that go through flatPerspective, which leaves
    // them alone.
    cur_grads = sw_grads{};
    sw_holy_color = 0;
  }
  static std::vector<uint16_t> line(size_t n) { return std::vector<uint16_t>(n, kBackground); }
};

// Converts to 16.16, truncating toward zero: fx(0.7) is 45875 and fx(-0.7) is -45875. The value
// must lie within about 32767 either way to fit.
constexpr int32_t fx(double v) { return static_cast<int32_t>(v * 65536.0); }

// Frame pixels and texels in the format of the masks: every pair of channel values (each channel of a frame pixel
// holds a, of its texel b), then `randoms` random pairs whose every fifth texel is the key.
struct PixelPairs {
  // Parallel arrays: entry i of one is blended with entry i of the other.
  std::vector<uint16_t> frame, texels;
  uint16_t key = 0;
};
// Gives 64 * 64 = 4096 systematic pairs followed by the random ones. Masks must be non-zero, since
// counting the trailing zeros of 0 is undefined.
PixelPairs pixelPairs(uint32_t red, uint32_t green, uint32_t blue, int randoms, std::mt19937& random) {
  const uint32_t all = red | green | blue;
  const auto spread = [&](uint32_t v) {
    uint32_t pixel = 0;
    for (const uint32_t mask : {red, green, blue}) {
      const uint32_t shift = uint32_t(__builtin_ctz(mask));
      // The value is cut to the channel's width before it is placed. In 5:6:5, v = 40 gives green
      // 40 but red and blue 8, so the pixel is 0x4508.
      pixel |= ((v & (mask >> shift)) << shift);
    }
    return static_cast<uint16_t>(pixel);
  };
  PixelPairs pairs;
  // 64 values cover a six-bit channel completely; narrower channels just run through their values
  // more than once.
  for (uint32_t a = 0; a < 64; ++a)
    for (uint32_t b = 0; b < 64; ++b) {
      pairs.frame.push_back(spread(a));
      pairs.texels.push_back(spread(b));
    }
  // Limited to the format's bits, so it is a value a texel can really have. The systematic pairs
  // may contain it by chance as well.
  pairs.key = static_cast<uint16_t>(random() & all);
  for (int i = 0; i < randoms; ++i) {
    pairs.frame.push_back(static_cast<uint16_t>(random() & all));
    pairs.texels.push_back(i % 5 == 0 ? pairs.key : static_cast<uint16_t>(random() & all));
  }
  return pairs;
}

TEST_F(SoftScan, AffineWalkReadsTheTexelUnderEachPixel) {
  const Texture8 tex;
  struct Case {
    const char* name;
    int32_t s, t, ds, dt;
    long count;
  };
  // These walks all stay inside the 8 x 8 texels, as at() requires: the half steps end at s = 0.25
  // + 13 * 0.5 = 6.75 and t = 7.25, the backwards one at s of about 0.9.
  const Case cases[] = {
      {"along a row", fx(0.5), fx(2.5), fx(1.0), 0, 8},
      {"half steps down a diagonal", fx(0.25), fx(0.75), fx(0.5), fx(0.5), 14},
      {"backwards and up", fx(7.9), fx(7.9), fx(-0.7), fx(-0.45), 11},
      {"fractional carries", fx(0.1), fx(0.3), fx(0.37), fx(0.61), 12},
      {"rows only", fx(3.5), fx(0.0), 0, fx(1.0), 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Steps live in globals rather than in the span state, so they have to be set before the scan.
    sw_set_steps(c.ds, c.dt);
    // One spare pixel on either side of the span shows a write that starts early or runs on.
    auto buf = line(size_t(c.count) + 2);
    sw_span_state st;
    st.s = c.s;
    st.t = c.t;
    // The second argument is an offset in bytes: 2 skips one 16-bit pixel, so the span starts at
    // buf[1].
    texture_scanline_affine_unlit(buf.data(), 2, &st, c.count);
    EXPECT_EQ(buf[0], kBackground);
    EXPECT_EQ(buf[size_t(c.count) + 1], kBackground);
    // Multiplying the integer step by i equals adding it i times, so the expected texel is exact
    // with no rounding allowance.
    for (long i = 0; i < c.count; ++i)
      EXPECT_EQ(buf[size_t(i) + 1], tex.at(c.s + int32_t(i) * c.ds, c.t + int32_t(i) * c.dt)) << "pixel " << i;
  }
}

// Perspective with 1/z = 1 everywhere: s/z and t/z are the texel coordinates (x 65536).
void flatPerspective(float ds, float dt) {
  cur_grads.dsoz_dx = ds * 65536.0f;
  cur_grads.dtoz_dx = dt * 65536.0f;
  // The x16 gradients carry a whole run of sixteen pixels and must agree with the per-pixel ones,
  // or the ends of the runs would not meet the steps inside them.
  cur_grads.dsoz_dx16 = 16.0f * cur_grads.dsoz_dx;
  cur_grads.dtoz_dx16 = 16.0f * cur_grads.dtoz_dx;
  cur_grads.dooz_dx = cur_grads.dooz_dx16 = 0.0f;
}

TEST_F(SoftScan, PerspectiveSpansRunInSixteensAndTheLastLeftoverPixelDoesNotStep) {
  const Texture8 tex;
  flatPerspective(0.25f, 0.125f);
  sw_span_state st;
  // With 1/z = 1 this is simply texel coordinate 0.5, the middle of the first texel.
  st.soz = 0.5f * 65536.0f;
  st.toz = 0.5f * 65536.0f;
  st.ooz = 1.0f;
  {
    auto buf = line(16);
    texture_scanline_perspective_unlit(buf.data(), 0, &st, 16);
    EXPECT_EQ(num_subdivisions, 1);
    EXPECT_EQ(num_leftover, 0);
    // Steps of 1/4 and 1/8 are exact in binary, so interpolating within the run loses nothing and
    // every pixel can be compared for equality.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(buf[size_t(i)], tex.at(fx(0.5 + 0.25 * i), fx(0.5 + 0.125 * i)));
  }
  auto buf = line(18);
  // 17 = 16 + 1, one full run and one leftover pixel. The same state is passed again, so the scan
  // must not have advanced it: pixel 16 is expected at 4.5, 2.5 counted from the original start.
  texture_scanline_perspective_unlit(buf.data(), 0, &st, 17);
  EXPECT_EQ(num_subdivisions, 1);
  EXPECT_EQ(num_leftover, 1);
  // A single leftover pixel has no successor to step to, so its fractions and carry are expected
  // to be zero instead of a quotient over no steps.
  EXPECT_EQ(dsdx_frac, 0u);
  EXPECT_EQ(dtdx_frac, 0u);
  EXPECT_EQ(s_t_carry[1], 0);
  EXPECT_EQ(buf[16], tex.at(fx(0.5 + 4.0), fx(0.5 + 2.0)));
  EXPECT_EQ(buf[17], kBackground);
}

TEST_F(SoftScan, PerspectiveRunCountsFollowTheSpanLength) {
  const Texture8 tex;
  // At 0.01 texel a pixel even the 80-pixel span only moves from 1.0 to 1.8, well inside the
  // texture; the run counts are what matters here.
  flatPerspective(0.01f, 0.01f);
  sw_span_state st;
  st.soz = st.toz = 65536.0f;
  st.ooz = 1.0f;
  // Exact multiples of sixteen must end in a full run and not turn the last sixteen pixels into
  // leftovers. The buffer has five spare pixels for an overrun.
  for (long n : {2L, 3L, 5L}) {
    auto buf = line(size_t(16 * n + 5));
    texture_scanline_perspective_unlit(buf.data(), 0, &st, 16 * n);
    EXPECT_EQ(num_subdivisions, n);
    EXPECT_EQ(num_leftover, 0);
    EXPECT_EQ(buf[size_t(16 * n)], kBackground);
  }
}

TEST_F(SoftScan, KeyColourTexelsLeaveTheDestination) {
  Texture8 tex;
  // Row 1 starts at index 8, an even one, so along that row the even pixels meet the key and the
  // odd ones a normal texel.
  for (size_t i = 0; i < tex.texels.size(); i += 2) tex.texels[i] = 0x0042;
  tex.install();
  sw_holy_color = 0x0042;
  // Serves the perspective converter; the affine ones take their step from sw_set_steps below.
  // Both describe one texel a pixel along the same row.
  flatPerspective(1.0f, 0.0f);
  struct Case {
    const char* name;
    sw_scanline_fn fn;
  };
  const Case cases[] = {{"affine key", texture_scanline_affine_unlit_holy},
                        {"affine key blend", texture_scanline_affine_unlit_holy_blend},
                        {"perspective key", texture_scanline_perspective_unlit_holy}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sw_set_steps(fx(1.0), 0);
    sw_span_state st;
    // The state holds the start twice, as fixed-point s and t and as s/z and t/z, so one state
    // fits all three converters.
    st.s = fx(0.5);
    st.t = fx(1.5);
    st.soz = 0.5f * 65536.0f;
    st.toz = 1.5f * 65536.0f;
    st.ooz = 1.0f;
    auto buf = line(8);
    c.fn(buf.data(), 0, &st, 8);
    for (int i = 0; i < 8; i += 2) EXPECT_EQ(buf[size_t(i)], kBackground) << "key pixel " << i;
    // Only a change is checked, because the blending converter stores a mix with the background
    // where the other two store the texel.
    for (int i = 1; i < 8; i += 2) EXPECT_NE(buf[size_t(i)], kBackground) << "texel pixel " << i;
  }
}

TEST_F(SoftScan, LitLevelThirtyOneIsTheTexelAndLevelZeroIsBlack) {
  // A lit pixel is the sum of two lookups, one per byte. Green straddles the bytes, so its halves
  // come from different tables and must add up without disturbing red or blue: 0x1234 is rebuilt
  // from 0x12 and 0x34.
  for (uint32_t p : {0x0000u, 0xFFFFu, 0xF800u, 0x07E0u, 0x001Fu, 0x1234u, 0xA5A5u, 0x0821u}) {
    const software_color_table& t = software_color_tables[0];
    EXPECT_EQ(t.low[31][p & 0xFF] + t.high[31][p >> 8], p) << std::hex << p;
    EXPECT_EQ(t.low[0][p & 0xFF] + t.high[0][p >> 8], 0u) << std::hex << p;
  }
  // Through the lit loop: a level stepping from 31 down keeps the first texel, the last pixel at level 0 is black.
  const Texture8 tex;
  sw_set_steps(fx(1.0), 0);
  // Light levels carry eight fraction bits: 31 * 256 plus one such step is 0. Two pixels are the
  // shortest span in which the step shows.
  dldx_fixed = -31 * 256;
  sw_span_state st;
  st.s = fx(2.5);
  st.t = fx(4.5);
  st.l = 31 * 256;
  auto buf = line(2);
  texture_scanline_affine_lit(buf.data(), 0, &st, 2);
  EXPECT_EQ(buf[0], tex.at(st.s, st.t));
  EXPECT_EQ(buf[1], 0);
}

TEST_F(SoftScan, HalfLevelDarkensEachChannelByHalf) {
  const software_color_table& t = software_color_tables[0];
  // White puts every channel at its maximum, so level 15 should give 15/31 of that maximum in
  // each.
  const uint32_t white = t.low[15][0xFF] + t.high[15][0xFF];
  EXPECT_EQ((white >> 11) & 31, 15u);  // 31 * 15 / 31
  EXPECT_EQ((white >> 5) & 63, 30u);   // 63 * 15 / 31 = 30.48
  EXPECT_EQ(white & 31, 15u);
}

TEST_F(SoftScan, ColourTintsScaleTheirChannelAndStopAtTheTableLimit) {
  // Index 0 holds the untinted table that SetUp built, so the first registration gets 1. Full red
  // with no green or blue leaves white as 0xF800.
  const unsigned red = register_color_tint(1.0f, 0.0f, 0.0f);
  EXPECT_EQ(red, 1u);
  const software_color_table& t = software_color_tables[red];
  EXPECT_EQ(t.low[31][0xFF] + t.high[31][0xFF], 0xF800u);
  while (num_software_color_tables < kMaxColorTables) register_color_tint(0.5f, 0.5f, 0.5f);
  // With the table full, registering returns 0, the untinted table, and leaves the count as it
  // was, so the result is still a usable index.
  EXPECT_EQ(register_color_tint(0.2f, 0.2f, 0.2f), 0u);
  EXPECT_EQ(num_software_color_tables, unsigned(kMaxColorTables));
  set_color_tint(3);
  EXPECT_EQ(cur_color_tint, 3u);
  EXPECT_TRUE(color_tint_on);
  // One past the last valid index: the call is ignored and the earlier tint stays current.
  set_color_tint(kMaxColorTables);
  EXPECT_EQ(cur_color_tint, 3u);
}

TEST_F(SoftScan, AlphaTableWidensFourBitChannelsIntoTheScreenFormat) {
  struct Case {
    uint32_t index;
    uint16_t pixel565;
  };
  // Each nibble goes to the top of its channel and the bits below stay zero. Index 0x842 gives red
  // 8 * 2 = 16, green 4 * 4 = 16 and blue 2 * 2 = 4, together 0x8204; full nibbles give 0xF79E,
  // not 0xFFFF.
  const Case cases[] = {{0x000, 0x0000}, {0xF00, 0xF000}, {0x0F0, 0x0780},
                        {0x00F, 0x001E}, {0xFFF, 0xF79E}, {0x842, 0x8204}};
  for (const Case& c : cases) EXPECT_EQ(alpha_table[c.index], c.pixel565) << std::hex << c.index;
  fmt = sw_format_from_masks(0x7C00, 0x03E0, 0x001F);
  init_color_tints();
  EXPECT_EQ(alpha_table[0xFFF], 0x7BDE);
  // The first mask drops the lowest bit of each channel so that a right shift cannot push it into
  // the neighbour; the second is the first shifted by one. Both are repeated to work on two pixels
  // in a 32-bit word.
  EXPECT_EQ(pre_blend_and, 0x7BDE7BDEu);
  EXPECT_EQ(post_blend_and, 0x3DEF3DEFu);
}

TEST_F(SoftScan, HalfBlendsMixSourceAndDestinationEvenly) {
  EXPECT_EQ(pre_blend_and, 0xF7DEF7DEu);
  EXPECT_EQ(post_blend_and, 0x7BEF7BEFu);
  struct Case {
    uint16_t dest, src, mixed;
  };
  // Each operand loses its lowest channel bits before it is halved, so mixing equal values can
  // darken them: 0x07E0 becomes 0x07C0, while 0xF7DE, whose low bits are already clear, stays the
  // same.
  const Case cases[] = {{0x0000, 0xFFFF, 0x7BEF},
                        {0xFFFF, 0x0000, 0x7BEF},
                        {0xF800, 0x001F, 0x780F},
                        {0x07E0, 0x07E0, 0x07C0},
                        {0xF7DE, 0xF7DE, 0xF7DE}};
  Texture8 tex;
  for (const Case& c : cases) {
    tex.texels[0] = c.src;
    tex.install();
    // None of the sources has this value. The key 0 from SetUp would match the case with source
    // 0x0000 and leave it unblended.
    sw_holy_color = 0x0001;
    // With no step, all three pixels read the texel at the start, the one replaced for the case.
    sw_set_steps(0, 0);
    sw_span_state st;
    std::vector<uint16_t> texturedDest(3, c.dest);
    texture_scanline_affine_unlit_holy_blend(texturedDest.data(), 0, &st, 3);
    // Multiplying by 0x10001 puts the pixel in both halves of the word: 0xF800 becomes 0xF800F800.
    // A span of 3 then covers a pair and an odd pixel.
    st.color = uint32_t(c.src) * 0x10001u;
    std::vector<uint16_t> solidDest(3, c.dest);
    texture_scanline_solid_blend_half(solidDest.data(), 0, &st, 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(texturedDest[size_t(i)], c.mixed) << std::hex << c.dest << " " << c.src;
      EXPECT_EQ(solidDest[size_t(i)], c.mixed) << std::hex << c.dest << " " << c.src;
    }
  }
}

// The tinted add's channel quotient, against the plain division, for every texel and colour of every channel
// width up to eight bits.
TEST(SoftTint, ChannelTintIsTheRoundedQuotientForEveryValueOfEveryWidth) {
  for (uint32_t bits = 1; bits <= 8; ++bits) {
    const uint32_t max = (1u << bits) - 1;
    // Depends only on the channel's maximum, so one value serves all pairs of a width. For max 31,
    // 20 * 11 = 220 must give 7 (7.10), and 20 * 10 = 200 must give 6 (6.45).
    const uint64_t reciprocal = sw_tint_reciprocal(max);
    for (uint32_t texel = 0; texel <= max; ++texel)
      for (uint32_t colour = 0; colour <= max; ++colour)
        ASSERT_EQ(sw_tint_channel(texel, colour, max, reciprocal), (texel * colour + max / 2) / max)
            << bits << " bits, texel " << texel << ", colour " << colour;
  }
  // A missing channel has maximum 0; the reciprocal and the product must cope with that without
  // dividing by zero.
  EXPECT_EQ(sw_tint_channel(0, 0, 0, sw_tint_reciprocal(0)), 0u) << "a channel the format lacks";
}

// A tinted span over random texels, frame pixels and colours in the 5:6:5, 5:5:5 and 4:4:4 formats: each pixel the
// frame's channel plus texel x colour / max, rounded, saturating; key texels of a keyed texture leave the pixel.
TEST_F(SoftScan, TintedAddsMatchThePlainArithmeticInEachFormat) {
  struct Format {
    const char* name;
    uint32_t red, green, blue;
  };
  const Format formats[] = {
      {"5:6:5", 0xF800, 0x07E0, 0x001F}, {"5:5:5", 0x7C00, 0x03E0, 0x001F}, {"4:4:4", 0x0F00, 0x00F0, 0x000F}};
  // The reference for one channel, returned in place. An empty mask ends the search at shift 0
  // with maximum 0 and contributes nothing.
  const auto plain = [](uint32_t mask, uint32_t d, uint32_t t, uint32_t c) {
    uint32_t shift = 0;
    while (mask && !((mask >> shift) & 1)) ++shift;
    const uint32_t max = mask >> shift;
    if (!max) return 0u;
    const uint32_t dc = (d >> shift) & max, tc = (t >> shift) & max, cc = (c >> shift) & max;
    // Clamped before it is shifted back, so an overflow cannot spill into the next channel: 20 +
    // 31 * 15 / 31 = 35 becomes 31.
    return std::min(max, dc + (tc * cc + max / 2) / max) << shift;
  };
  std::mt19937 random(94);
  Texture8 tex;
  for (const Format& f : formats) {
    SCOPED_TRACE(f.name);
    fmt = sw_format_from_masks(f.red, f.green, f.blue);
    const uint32_t all = f.red | f.green | f.blue;
    for (int round = 0; round < 200; ++round) {
      // Bits outside the format are kept clear, so the whole 16-bit result can be compared with
      // one built from channels alone.
      for (uint16_t& t : tex.texels) t = static_cast<uint16_t>(random() & all);
      tex.install();
      const bool keyed = round % 2 == 1;
      // Taken from row 1, the row the span reads, so at least one pixel meets the key in every
      // round. In the unkeyed rounds the same texel must be tinted like the others.
      sw_holy_color = tex.texels[8 + random() % 8];
      sw_span_modulate_keyed = keyed;
      sw_span_add_tinted = true;
      sw_span_add_colour = static_cast<uint16_t>(random() & all);
      sw_set_steps(fx(1.0), 0);
      sw_span_state st;
      st.s = fx(0.5);
      st.t = fx(1.5);
      std::vector<uint16_t> buf(8);
      for (uint16_t& d : buf) d = static_cast<uint16_t>(random() & all);
      const std::vector<uint16_t> before = buf;
      texture_scanline_affine_modulate(buf.data(), 0, &st, 8);
      for (size_t i = 0; i < 8; ++i) {
        const uint16_t t = tex.texels[8 + i], d = before[i], c = sw_span_add_colour;
        const uint32_t want =
            keyed && t == sw_holy_color ? d : plain(f.red, d, t, c) | plain(f.green, d, t, c) | plain(f.blue, d, t, c);
        ASSERT_EQ(buf[i], want) << "pixel " << i << std::hex << " texel " << t << " frame " << d << " colour " << c;
      }
    }
  }
  // SetUp does not reset these flags, and the modulating tests share the converter they steer.
  sw_span_add_tinted = false;
  sw_span_modulate_keyed = false;
}

// The modulating blend in the 5:6:5, 5:5:5 and 4:4:4 formats on each of its paths (tables, the compile-time
// format's scalar loop, its AVX2 lanes where the processor has them), plain and doubled, with and without a key:
// every pair of channel values and random pixels over runs of every length up to a few vectors, each pixel the
// rounded product per channel (doubled ones clamped), key texels leaving the pixel.
TEST_F(SoftScan, ModulatedPixelsMatchThePlainArithmeticOnEveryPathInEachFormat) {
  struct Format {
    const char* name;
    uint32_t red, green, blue;
    bool compiled;  // has kernels of its own
  };
  const Format formats[] = {{"5:6:5", 0xF800, 0x07E0, 0x001F, true},
                            {"5:5:5", 0x7C00, 0x03E0, 0x001F, true},
                            {"4:4:4", 0x0F00, 0x00F0, 0x000F, false}};
  // The doubling happens before rounding, so it is not twice the plain result: 10 * 20 in a
  // five-bit channel gives 6 plain but 400 / 31 = 12.9, hence 13, doubled. The mask must be
  // non-zero or the search for its lowest bit would not end.
  const auto plain = [](uint32_t mask, bool twice, uint32_t d, uint32_t t) {
    uint32_t shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const uint32_t max = mask >> shift;
    const uint32_t product = ((twice ? 2 : 1) * ((d >> shift) & max) * ((t >> shift) & max) + max / 2) / max;
    return std::min(product, max) << shift;
  };
  // Asked at run time, since it decides whether a missing AVX2 kernel is correct or a failure on
  // this machine.
  const bool avx2 = __builtin_cpu_supports("avx2");
  if (!avx2) std::printf("this processor has no AVX2: its path is not checked\n");
  std::mt19937 random(1994);
  for (const Format& f : formats) {
    SCOPED_TRACE(f.name);
    fmt = sw_format_from_masks(f.red, f.green, f.blue);
    // The table path reads tables built for the current format, so they are rebuilt for each one.
    init_color_tints();
    const auto [frame, texels, key] = pixelPairs(f.red, f.green, f.blue, 4096, random);
    for (const bool twice : {false, true})
      for (const bool keyed : {false, true}) {
        SCOPED_TRACE(std::string(twice ? "doubled" : "plain") + (keyed ? ", keyed" : ""));
        // Worked out once and held against all paths, which therefore have to agree with each
        // other to the bit.
        std::vector<uint16_t> want(frame.size());
        for (size_t i = 0; i < frame.size(); ++i)
          want[i] = keyed && texels[i] == key ? frame[i]
                                              : static_cast<uint16_t>(plain(f.red, twice, frame[i], texels[i]) |
                                                                      plain(f.green, twice, frame[i], texels[i]) |
                                                                      plain(f.blue, twice, frame[i], texels[i]));
        const struct {
          const char* name;
          sw_modulate_path path;
          bool expected;
        } paths[] = {{"tables", sw_modulate_path::table, true},
                     {"scalar", sw_modulate_path::scalar, f.compiled},
                     {"AVX2", sw_modulate_path::avx2, f.compiled && avx2}};
        for (const auto& p : paths) {
          SCOPED_TRACE(p.name);
          // Looked up after fmt is set, because which kernel exists depends on the format: 4:4:4
          // has only the tables.
          const sw_modulate_fn fn = sw_modulate_function(p.path, twice, keyed);
          // Checks absence as well as presence, so the skip below cannot hide a kernel that should
          // exist.
          ASSERT_EQ(fn != nullptr, p.expected);
          if (!fn) continue;
          // The blend works in place, so each path starts from a fresh copy of the frame.
          std::vector<uint16_t> out = frame;
          // Runs of every length from 0 to 49 in turn, so vector bodies and their tails meet every pixel.
          for (size_t i = 0, n = 0; i < out.size(); i += n, n = (n + 1) % 50)
            fn(out.data() + i, texels.data() + i, long(std::min(n, out.size() - i)), key);
          for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], want[i]) << "pixel " << i << std::hex << " frame " << frame[i] << " texel " << texels[i];
        }
      }
  }
}

// Runs of texels by direct index on every path give the texels the carry walk reaches: steps forward and back,
// fractions that carry and those that do not, rows of every width, runs of every length up to a few vector widths.
TEST_F(SoftScan, TexelRunsReadTheTexelsOfTheCarryWalkOnEveryPath) {
  std::mt19937 random(41);
  const struct {
    const char* name;
    sw_texel_run_path path;
  } paths[] = {{"scalar", sw_texel_run_path::scalar}, {"AVX2", sw_texel_run_path::avx2}};
  for (const auto& p : paths) {
    SCOPED_TRACE(p.name);
    const sw_texel_run_fn fn = sw_texel_run_function(p.path);
    // A null function means the path is not available here; that is accepted for AVX2 only.
    if (!fn) {
      EXPECT_EQ(p.path, sw_texel_run_path::avx2) << "the scalar path always serves";
      continue;
    }
    for (int round = 0; round < 500; ++round) {
      // Widths are powers of two from 1 to 128, because rows are addressed by shift; heights can
      // be any number from 1 to 40.
      const uint32_t log2 = random() % 8;
      const int32_t w = int32_t(1u << log2), h = 1 + int32_t(random() % 40);
      std::vector<uint16_t> texels(size_t(w) * size_t(h));
      for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint16_t>(0x2000 + i);
      const long count = long(random() % 40);
      // A walk from a point inside the texture to another one, by steps truncated toward zero as the spans make
      // them.
      const auto inside = [&](int32_t size) { return int32_t(random() % uint32_t(size * 65536)); };
      const int32_t s0 = inside(w), t0 = inside(h), s1 = inside(w), t1 = inside(h);
      // Truncation keeps the last pixel from passing the end point, so the walk stays inside the
      // texture: from 0 to 100 over 7 pixels the step is 16 and the last pixel is at 96. Counts of
      // 0 and 1 have no step and would otherwise divide by -1 or 0.
      const int32_t ds = count > 1 ? (s1 - s0) / int32_t(count - 1) : 0,
                    dt = count > 1 ? (t1 - t0) / int32_t(count - 1) : 0;
      // The extra element is a guard: no texel reaches 0xFFFF, and the comparison covers the whole
      // vector, so a write past the run shows.
      std::vector<uint16_t> want(size_t(count) + 1, 0xFFFF), got = want;
      sw_texture_ptr = texels.data();
      sw_twidth_log2 = log2;
      sw_span_wrap = false;
      sw_set_steps(ds, dt);
      sw_span_state st;
      st.s = s0, st.t = t0;
      // The pixel-by-pixel converter serves as the reference; its own texels are checked against
      // plain indexing in the affine test above.
      texture_scanline_affine_unlit(want.data(), 0, &st, count);
      fn(texels.data(), log2, s0, t0, ds, dt, count, got.data());
      ASSERT_EQ(got, want) << "round " << round << " s " << s0 << " t " << t0 << " ds " << ds << " dt " << dt;
    }
  }
}

// A modulated span longer than the runs the texel walk gathers, through the scan converter: each pixel the frame's
// pixel times the texel under it.
TEST_F(SoftScan, LongModulatedSpansTakeEveryTexelOnce) {
  Texture8 tex;
  std::mt19937 random(7);
  for (uint16_t& t : tex.texels) t = static_cast<uint16_t>(random());
  tex.install();
  // The converter picks its blend from these globals, so all three are set for a plain product
  // instead of being trusted to hold their defaults.
  sw_span_modulate_keyed = false;
  sw_span_modulate_double = false;
  sw_span_add_tinted = false;
  const long count = 150;
  // Small enough that 150 pixels stay on the texture: s ends near 7.7 and t near 3.99.
  sw_set_steps(fx(0.05), fx(0.01));
  sw_span_state st;
  st.s = fx(0.25);
  st.t = fx(2.5);
  std::vector<uint16_t> buf(size_t(count) + 2);
  for (uint16_t& d : buf) d = static_cast<uint16_t>(random());
  const std::vector<uint16_t> before = buf;
  texture_scanline_affine_modulate(buf.data(), 2, &st, count);
  EXPECT_EQ(buf[0], before[0]);
  EXPECT_EQ(buf[size_t(count) + 1], before[size_t(count) + 1]);
  for (long i = 0; i < count; ++i) {
    uint16_t want = before[size_t(i) + 1];
    // Uses the same truncated steps as the scan (fx(0.05) is 3276), so the position is exact even
    // at pixel 149.
    const uint16_t texel = tex.at(st.s + int32_t(i) * fx(0.05), st.t + int32_t(i) * fx(0.01));
    // Blends one pixel at a time with the table function, which has its own test against the
    // arithmetic. A mismatch here therefore points to the gathering of texels, such as one lost or
    // repeated between two runs.
    sw_modulate_function(sw_modulate_path::table, false, false)(&want, &texel, 1, 0);
    ASSERT_EQ(buf[size_t(i) + 1], want) << "pixel " << i;
  }
}

// The source-alpha blend (see-through glass, a dimming plate) in the 5:6:5, 5:5:5 and 4:4:4 formats on each path
// that serves the format (channel by channel everywhere; spread over one word where five bits above each channel
// are free, not in 4:4:4): at every alpha 0..32, every pair of channel values and random pixels, texels with and
// without a key and one colour, each pixel per channel the rounded mix (source x alpha + pixel x (32 - alpha)) / 32.
TEST_F(SoftScan, AlphaMixedPixelsMatchThePlainArithmeticOnEveryPathInEachFormat) {
  struct Format {
    const char* name;
    uint32_t red, green, blue;
    bool spread;
  };
  const Format formats[] = {{"5:6:5", 0xF800, 0x07E0, 0x001F, true},
                            {"5:5:5", 0x7C00, 0x03E0, 0x001F, true},
                            {"4:4:4", 0x0F00, 0x00F0, 0x000F, false}};
  // Dividing by 32 is exact in a double, so adding 0.5 and taking the floor rounds halves up
  // without error: 31 over 0 at alpha 16 is 15.5 and gives 16. Alpha 0 returns the pixel and 32
  // the source.
  const auto mixed = [](const Format& f, uint32_t source, uint32_t pixel, uint32_t alpha) {
    uint32_t out = 0;
    for (const uint32_t mask : {f.red, f.green, f.blue}) {
      const uint32_t shift = uint32_t(__builtin_ctz(mask)), max = mask >> shift;
      const double mix = (double((source >> shift) & max) * alpha + double((pixel >> shift) & max) * (32 - alpha)) / 32;
      out |= uint32_t(std::floor(mix + 0.5)) << shift;
    }
    return static_cast<uint16_t>(out);
  };
  std::mt19937 random(112);
  for (const Format& f : formats) {
    SCOPED_TRACE(f.name);
    fmt = sw_format_from_masks(f.red, f.green, f.blue);
    init_color_tints();
    // Pins down which formats the spread path serves, so skipping it in the loop below is known to
    // be right.
    EXPECT_EQ(sw_alpha_path_serves(sw_alpha_path::spread), f.spread);
    EXPECT_EQ(sw_alpha_chosen, f.spread ? sw_alpha_path::spread : sw_alpha_path::channels);
    const uint32_t all = f.red | f.green | f.blue;
    const auto [frame, texels, key] = pixelPairs(f.red, f.green, f.blue, 1024, random);
    const uint16_t colour = static_cast<uint16_t>(random() & all);
    for (const sw_alpha_path path : {sw_alpha_path::channels, sw_alpha_path::spread}) {
      if (!sw_alpha_path_serves(path)) continue;
      SCOPED_TRACE(path == sw_alpha_path::spread ? "spread" : "channels");
      for (uint32_t alpha = 0; alpha <= 32; ++alpha)
        for (const bool keyed : {false, true}) {
          std::vector<uint16_t> out = frame, plate = frame;
          // Runs of every length from 0 to 49 in turn.
          for (size_t i = 0, n = 0; i < out.size(); i += n, n = (n + 1) % 50) {
            // The last run is cut to what is left, and the empty runs in the cycle check that a
            // count of 0 writes nothing.
            const long run = long(std::min(n, out.size() - i));
            sw_alpha_texels(out.data() + i, texels.data() + i, run, alpha, keyed, key, path);
            sw_alpha_colour(plate.data() + i, colour, run, alpha, path);
          }
          for (size_t i = 0; i < out.size(); ++i) {
            // Only the textured blend knows a key. The plate is expected to change at every pixel,
            // whatever the texel there is.
            const uint16_t want = keyed && texels[i] == key ? frame[i] : mixed(f, texels[i], frame[i], alpha);
            ASSERT_EQ(out[i], want) << "alpha " << alpha << (keyed ? " keyed" : "") << ", pixel " << i << std::hex
                                    << " frame " << frame[i] << " texel " << texels[i];
            ASSERT_EQ(plate[i], mixed(f, colour, frame[i], alpha))
                << "alpha " << alpha << ", pixel " << i << std::hex << " frame " << frame[i] << " colour " << colour;
          }
        }
    }
  }
}

TEST_F(SoftScan, ScreenDoorCoversInProportionToAlpha) {
  Texture8 tex;
  struct Case {
    uint16_t alpha;
    int written_min, written_max;  // of 32 pixels
  };
  // Alpha 8 of a possible 15 may be off by one pixel around half of the 32; the two ends are
  // strict, so nothing shows at 0 and there are no holes at 15.
  const Case cases[] = {{0, 0, 0}, {8, 15, 17}, {15, 32, 32}};
  for (const Case& c : cases) {
    // Alpha sits in the top four bits, the 4:4:4 colour in the lower twelve: alpha 8 makes 0x80A5.
    // All texels are the same, so the colour does not depend on where the walk is.
    const auto texel = static_cast<uint16_t>((c.alpha << 12) | 0x0A5);
    for (auto& t : tex.texels) t = texel;
    tex.install();
    sw_set_steps(fx(0.3), fx(0.2));
    sw_span_state st;
    auto buf = line(32);
    texture_scanline_affine_unlit_alpha(buf.data(), 0, &st, 32);
    int written = 0;
    for (uint16_t p : buf) {
      if (p == kBackground) continue;
      ++written;
      // A covered pixel must hold the colour widened to the screen format, here 0x050A, not the
      // raw texel with its alpha bits.
      EXPECT_EQ(p, alpha_table[0x0A5]);
    }
    EXPECT_GE(written, c.written_min) << "alpha " << c.alpha;
    EXPECT_LE(written, c.written_max) << "alpha " << c.alpha;
  }
}

TEST_F(SoftScan, SolidFillWritesExactlyTheSpan) {
  sw_span_state st;
  st.color = 0x12341234;
  auto buf = line(9);
  // Starts at the second pixel and covers an odd count, so a fill that writes pixels in pairs has
  // to handle single ones without touching buf[0] or buf[8].
  texture_scanline_solid_fill(buf.data(), 2, &st, 7);
  EXPECT_EQ(buf[0], kBackground);
  for (int i = 1; i < 8; ++i) EXPECT_EQ(buf[size_t(i)], 0x1234);
  EXPECT_EQ(buf[8], kBackground);
}

// Random perspective gradients over a texture held between guard texels: no pixel ever shows a guard value.
TEST_F(SoftScan, RandomPerspectiveSpansNeverReadOutsideTheTexture) {
  constexpr uint16_t kGuard = 0xDEAD;
  std::mt19937 rng(27);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (int round = 0; round < 300; ++round) {
    const uint32_t log2w = rng() % 6, w = 1u << log2w, h = 1 + rng() % 40;
    // 64 guard texels lie before and after the image, so a coordinate slightly out of range in
    // either direction picks up 0xDEAD. The image's own values stay below 0x8000 and cannot be
    // mistaken for it.
    std::vector<uint16_t> storage(w * h + 2 * 64, kGuard);
    for (uint32_t i = 0; i < w * h; ++i) storage[64 + i] = static_cast<uint16_t>(i & 0x7FFF);
    sw_texture_ptr = storage.data() + 64;
    sw_twidth_log2 = log2w;
    sw_texture_width = int32_t(w);
    sw_texture_height = int32_t(h);
    s_mask = int32_t(w) * 65536 - 1;
    // Heights need not be powers of two, so this is the largest valid coordinate rather than a run
    // of set bits: 5 rows give 0x4FFFF.
    t_mask = int32_t(h) * 65536 - 1;
    const float ooz = 0.05f + std::abs(unit(rng));
    cur_grads.dsoz_dx = unit(rng) * 65536.0f * 4.0f;
    cur_grads.dtoz_dx = unit(rng) * 65536.0f * 4.0f;
    // Over as many as 200 pixels this can add up to about 4 either way, more than the starting
    // 1/z, so some spans pass through zero and produce huge or negative quotients.
    cur_grads.dooz_dx = unit(rng) * 0.02f;
    cur_grads.dsoz_dx16 = 16.0f * cur_grads.dsoz_dx;
    cur_grads.dtoz_dx16 = 16.0f * cur_grads.dtoz_dx;
    cur_grads.dooz_dx16 = 16.0f * cur_grads.dooz_dx;
    cur_grads.s_bias = -int32_t(rng() % 2);
    cur_grads.t_bias = -int32_t(rng() % 2);
    sw_span_state st;
    // Scaled by 1/z so that the division gives a start up to one and a half texture sizes from the
    // origin on either side, which puts many spans outside from the first pixel.
    st.soz = unit(rng) * float(w) * 65536.0f * ooz * 1.5f;
    st.toz = unit(rng) * float(h) * 65536.0f * ooz * 1.5f;
    st.ooz = ooz;
    const long count = 1 + long(rng() % 200);
    auto buf = line(size_t(count));
    texture_scanline_perspective_unlit(buf.data(), 0, &st, count);
    for (long i = 0; i < count; ++i) ASSERT_NE(buf[size_t(i)], kGuard) << "round " << round << " pixel " << i;
  }
}

// The repeating-texture walk as a plain model: every pixel takes its texel by a floor modulo of both coordinates;
// perspective spans go in runs of up to 16 pixels, each starting at its own exact coordinate.
int64_t floorMod(int64_t v, int64_t size) {
  // The remainder in C++ takes the sign of the dividend: -1 % 8 is -1, which becomes 7, the last
  // texel of the previous repeat. The size must be positive.
  const int64_t r = v % size;
  return r < 0 ? r + size : r;
}

uint16_t wrappedTexel(const std::vector<uint16_t>& texels, uint32_t log2, int32_t w, int32_t h, int64_t s, int64_t t) {
  // Shifting right rounds down for negative coordinates too, so -0.5 lies in texel -1 and wraps to
  // the last one. The width must be 1 << log2 for the row shift to fit.
  return texels[size_t(floorMod(s >> 16, w) + (floorMod(t >> 16, h) << log2))];
}

int64_t freeFixed(float q, int32_t bias) {
  // Catches NaN, the only value unequal to itself, as 0 / 0 gives when 1/z reaches zero. The bias
  // is not applied in that case.
  if (!(q == q)) return 0;
  // Converting a float beyond the integer's range is undefined, so infinities and huge quotients
  // are limited first. The bias is added after truncation, in fixed-point units.
  return static_cast<int64_t>(std::clamp(q, -1e15f, 1e15f)) + bias;
}

std::vector<uint16_t> wrappedPerspectiveModel(const std::vector<uint16_t>& texels, uint32_t log2, int32_t w, int32_t h,
                                              const sw_grads& g, const sw_span_state& st, long count) {
  std::vector<uint16_t> out;
  float soz = st.soz, toz = st.toz, ooz = st.ooz;
  int64_t ls = freeFixed(soz / ooz, g.s_bias), lt = freeFixed(toz / ooz, g.t_bias);
  for (long left = count; left > 0;) {
    const long n = std::min<long>(left, 16);
    // Kept in float and in this order on purpose: the result is compared for equality, and wider
    // arithmetic could land on a neighbouring texel.
    soz += g.dsoz_dx * static_cast<float>(n);
    toz += g.dtoz_dx * static_cast<float>(n);
    ooz += g.dooz_dx * static_cast<float>(n);
    const int64_t rs = freeFixed(soz / ooz, g.s_bias), rt = freeFixed(toz / ooz, g.t_bias);
    // The step is truncated, so a run can fall a little short of its right end: a distance of 100
    // over 16 pixels steps by 6 and reaches 90 at the last one.
    const int64_t ds = static_cast<int32_t>((rs - ls) / n), dt = static_cast<int32_t>((rt - lt) / n);
    for (long i = 0; i < n; ++i) out.push_back(wrappedTexel(texels, log2, w, h, ls + i * ds, lt + i * dt));
    left -= n;
    // The next run starts from the exact quotient and not from where the steps arrived, so the
    // shortfall does not build up along the span.
    ls = rs, lt = rt;
  }
  return out;
}

TEST_F(SoftScan, RepeatingTextureWalksMatchTheFloorModuloModelOnRandomSpans) {
  std::mt19937 rng(91);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    const uint32_t log2w = rng() % 7;
    const int32_t w = int32_t(1u << log2w), h = 1 + int32_t(rng() % 70);
    std::vector<uint16_t> texels(size_t(w) * size_t(h));
    // At most 64 * 70 texels, so every value is distinct and below the background; a wrong texel
    // or an unwritten pixel cannot pass unnoticed.
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint16_t>(0x1000 + i);
    sw_texture_ptr = texels.data();
    sw_twidth_log2 = log2w;
    sw_texture_width = w;
    sw_texture_height = h;
    sw_span_wrap = true;
    const long count = 1 + long(rng() % 300);
    // Steps from a small fraction of a texel up to several whole textures a pixel, either way.
    const float reach = std::ldexp(1.0f, int(rng() % 12) - 4) * 65536.0f;
    {
      sw_span_state st;
      // 2e9 stays just inside the 32-bit range, so the walk starts many thousands of texels away
      // from the origin, on either side.
      st.s = int32_t(unit(rng) * 2e9f);
      st.t = int32_t(unit(rng) * 2e9f);
      // The repeating walk takes its steps from these globals; sw_set_steps is not called here.
      sw_wrap_ds = int32_t(unit(rng) * reach * float(w));
      sw_wrap_dt = int32_t(unit(rng) * reach * float(h));
      auto buf = line(size_t(count));
      texture_scanline_affine_unlit(buf.data(), 0, &st, count);
      // The expected position is computed in 64 bits, since a large step times 299 pixels exceeds
      // 32 bits.
      for (long i = 0; i < count; ++i)
        ASSERT_EQ(buf[size_t(i)],
                  wrappedTexel(texels, log2w, w, h, st.s + i * int64_t{sw_wrap_ds}, st.t + i * int64_t{sw_wrap_dt}))
            << "affine pixel " << i;
    }
    {
      const float ooz = 0.02f + std::abs(unit(rng));
      // Multiplied by 1/z so that the step in texels near the start is the intended one. The x16
      // gradients keep their values from SetUp, and the model too uses only the per-pixel ones.
      cur_grads.dsoz_dx = unit(rng) * reach * float(w) * ooz;
      cur_grads.dtoz_dx = unit(rng) * reach * float(h) * ooz;
      // Across 300 pixels this can add up to 1.2, enough to take a small 1/z through zero and
      // exercise the limits in freeFixed.
      cur_grads.dooz_dx = unit(rng) * 0.004f;
      cur_grads.s_bias = -int32_t(rng() % 2);
      cur_grads.t_bias = -int32_t(rng() % 2);
      sw_span_state st;
      st.soz = unit(rng) * 1e8f * ooz;
      st.toz = unit(rng) * 1e8f * ooz;
      st.ooz = ooz;
      auto buf = line(size_t(count));
      texture_scanline_perspective_unlit(buf.data(), 0, &st, count);
      const auto model = wrappedPerspectiveModel(texels, log2w, w, h, cur_grads, st, count);
      for (long i = 0; i < count; ++i) ASSERT_EQ(buf[size_t(i)], model[size_t(i)]) << "perspective pixel " << i;
    }
  }
  // Switched off again because SetUp leaves it alone, and the other walks expect coordinates that
  // do not repeat.
  sw_span_wrap = false;
}

}  // namespace
