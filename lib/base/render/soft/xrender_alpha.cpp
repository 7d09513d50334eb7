// The source-alpha blend of the software rasterizer over runs of pixels: a texel or one colour mixed over the
// frame's pixel at alpha / 32, channel by channel, rounded. Where the screen format leaves room, the three channels
// of a pixel are spread over one 32-bit word and mixed together with two multiplies (one for a single colour);
// other formats take the channels one by one. Both give the same pixels.
#include <algorithm>
#include <array>
#include <cmath>

#include "render/soft/xrender_soft.h"

namespace XSoft {

bool sw_alpha_blend = false, sw_span_alpha_blend = false;
uint32_t sw_blend_alpha = 32, sw_span_blend_alpha = 32;
sw_alpha_path sw_alpha_chosen = sw_alpha_path::channels;

namespace {

constexpr uint32_t kAlphaBits = 5, kAlphaOne = 1u << kAlphaBits;

struct AlphaChannel {
  uint32_t shift = 0, max = 0;
};

// The format's channels, and its spread layout: a pixel p spread is (p | p << 16) & mask, the middle channel moved
// into the upper half; round holds half a unit (16) below each channel's bits after the multiply.
struct AlphaFormat {
  std::array<AlphaChannel, 3> channels{};
  uint32_t spread_mask = 0, spread_round = 0;
  bool spread = false;
};
AlphaFormat alpha_format;

// Whether the channels, placed at the given positions, each keep the five bits above them free of the others and
// inside the word: the sum of two products of a channel (at most max x 32 + 16) then stays in its own bits.
bool spread_fits(const std::array<uint32_t, 3>& at, const std::array<uint32_t, 3>& bits) {
  for (size_t c = 0; c < 3; ++c) {
    if (bits[c] == 0 || at[c] + bits[c] + kAlphaBits > 32) return false;
    for (size_t o = 0; o < 3; ++o)
      if (o != c && at[o] + bits[o] > at[c] && at[o] < at[c] + bits[c] + kAlphaBits) return false;
  }
  return true;
}

AlphaFormat make_alpha_format(const sw_pixel_format& f) {
  AlphaFormat a;
  const std::array<uint32_t, 3> shifts{f.red_shift, f.green_shift, f.blue_shift};
  const std::array<uint32_t, 3> bits{f.red_bits, f.green_bits, f.blue_bits};
  for (size_t c = 0; c < 3; ++c) a.channels[c] = {shifts[c], bits[c] > 0 && bits[c] < 16 ? (1u << bits[c]) - 1 : 0};
  // The middle channel by position goes up by 16.
  std::array<size_t, 3> order{0, 1, 2};
  std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return shifts[x] < shifts[y]; });
  std::array<uint32_t, 3> at = shifts;
  at[order[1]] += 16;
  a.spread = spread_fits(at, bits);
  if (!a.spread) return a;
  for (size_t c = 0; c < 3; ++c) {
    a.spread_mask |= a.channels[c].max << at[c];
    a.spread_round |= (kAlphaOne / 2) << at[c];
  }
  return a;
}

uint32_t mix_channels(uint32_t source, uint32_t pixel, uint32_t alpha) {
  uint32_t out = 0;
  for (const AlphaChannel& c : alpha_format.channels) {
    const uint32_t s = (source >> c.shift) & c.max, d = (pixel >> c.shift) & c.max;
    out |= ((s * alpha + d * (kAlphaOne - alpha) + kAlphaOne / 2) >> kAlphaBits) << c.shift;
  }
  return out;
}

uint32_t spread(uint32_t p, uint32_t mask) { return (p | p << 16) & mask; }
uint16_t gather(uint32_t w) { return static_cast<uint16_t>(w | w >> 16); }

void texels_by_channels(uint16_t* dst, const uint16_t* texels, long count, uint32_t alpha, bool keyed, uint16_t key) {
  for (long i = 0; i < count; ++i)
    if (!keyed || texels[i] != key) dst[i] = static_cast<uint16_t>(mix_channels(texels[i], dst[i], alpha));
}

void texels_spread(uint16_t* dst, const uint16_t* texels, long count, uint32_t alpha, bool keyed, uint16_t key) {
  const uint32_t mask = alpha_format.spread_mask, round = alpha_format.spread_round, rest = kAlphaOne - alpha;
  for (long i = 0; i < count; ++i) {
    const uint16_t t = texels[i];
    const uint32_t mixed = ((spread(t, mask) * alpha + spread(dst[i], mask) * rest + round) >> kAlphaBits) & mask;
    dst[i] = keyed && t == key ? dst[i] : gather(mixed);
  }
}

void colour_by_channels(uint16_t* dst, uint16_t colour, long count, uint32_t alpha) {
  for (long i = 0; i < count; ++i) dst[i] = static_cast<uint16_t>(mix_channels(colour, dst[i], alpha));
}

void colour_spread(uint16_t* dst, uint16_t colour, long count, uint32_t alpha) {
  const uint32_t mask = alpha_format.spread_mask, rest = kAlphaOne - alpha;
  const uint32_t source = spread(colour, mask) * alpha + alpha_format.spread_round;
  for (long i = 0; i < count; ++i) dst[i] = gather(((spread(dst[i], mask) * rest + source) >> kAlphaBits) & mask);
}

}  // namespace

void sw_alpha_init(const sw_pixel_format& f) {
  alpha_format = make_alpha_format(f);
  sw_alpha_chosen = alpha_format.spread ? sw_alpha_path::spread : sw_alpha_path::channels;
}

bool sw_alpha_path_serves(sw_alpha_path path) { return path == sw_alpha_path::channels || alpha_format.spread; }

void sw_alpha_texels(uint16_t* dst, const uint16_t* texels, long count, uint32_t alpha, bool keyed, uint16_t key,
                     sw_alpha_path path) {
  alpha = std::min(alpha, kAlphaOne);
  if (path == sw_alpha_path::spread && alpha_format.spread)
    texels_spread(dst, texels, count, alpha, keyed, key);
  else
    texels_by_channels(dst, texels, count, alpha, keyed, key);
}

void sw_alpha_colour(uint16_t* dst, uint16_t colour, long count, uint32_t alpha, sw_alpha_path path) {
  alpha = std::min(alpha, kAlphaOne);
  if (path == sw_alpha_path::spread && alpha_format.spread)
    colour_spread(dst, colour, count, alpha);
  else
    colour_by_channels(dst, colour, count, alpha);
}

uint32_t sw_alpha_of(float a) {
  if (!(a > 0.0f)) return 0;
  if (a >= 1.0f) return kAlphaOne;
  return static_cast<uint32_t>(std::lround(a * float(kAlphaOne)));
}

}  // namespace XSoft
