// The modulating blend of the software rasterizer over runs of pixels: each frame pixel times its texel, channel by
// channel. Product tables serve any screen format; the 5:6:5 and 5:5:5 formats have kernels with their shifts fixed
// at compile time, a scalar one and, where the processor has it, one on sixteen 16-bit lanes of AVX2.
#include <immintrin.h>

#include <algorithm>
#include <array>

#include "render/soft/xrender_soft.h"

namespace XSoft {
namespace {

// ---- tables: any format whose channels have up to 6 bits ----

// Products of two values of one screen channel, rounded: entry (a << bits | b) = a * b / max, and the doubled ones
// clamped to max.
constexpr uint32_t kModulateBits = 6;
// Tables are sized for 6-bit channels, 4096 entries; a channel with fewer bits fills only the
// start, 1024 entries for 5 bits. A channel left all zero has mask 0, so each lookup lands on
// entry 0 and yields 0.
struct ModulateTableChannel {
  uint32_t shift = 0, bits = 0, mask = 0;
  std::array<uint8_t, 1u << (2 * kModulateBits)> once{}, twice{};
};
std::array<ModulateTableChannel, 3> modulate_table_channels;

// The reset comes before the width check, so a channel with no bits, or more than the tables can
// index, keeps nothing from an earlier format and contributes 0 to the pixels.
void build_modulate_table_channel(ModulateTableChannel& c, uint32_t shift, uint32_t bits) {
  c = ModulateTableChannel{};
  if (bits == 0 || bits > kModulateBits) return;
  c.shift = shift, c.bits = bits, c.mask = (1u << bits) - 1;
  for (uint32_t a = 0; a <= c.mask; ++a)
    for (uint32_t b = 0; b <= c.mask; ++b) {
      // Adding half the maximum before dividing rounds to nearest: in 5 bits 20 * 20 gives 415 /
      // 31 = 13, where plain division would give 12.
      const uint32_t product = (a * b + c.mask / 2) / c.mask;
      c.once[a << bits | b] = static_cast<uint8_t>(product);
      // Doubling happens before the rounding, not after: 16 and 16 in 5 bits give 527 / 31 = 17,
      // while twice the rounded product 8 would be 16. Full values give 62, clamped to 31 so that
      // the entry stays inside its channel.
      c.twice[a << bits | b] = static_cast<uint8_t>(std::min((2 * a * b + c.mask / 2) / c.mask, c.mask));
    }
}

template <bool Twice>
uint32_t modulate_table_product(const ModulateTableChannel& c, uint32_t d, uint32_t t) {
  // The frame value takes the high bits of the index and the texel value the low ones, the same
  // order in which the tables are built.
  const uint32_t at = ((d >> c.shift) & c.mask) << c.bits | ((t >> c.shift) & c.mask);
  return uint32_t{Twice ? c.twice[at] : c.once[at]} << c.shift;
}

template <bool Twice, bool Keyed>
void modulate_table(uint16_t* dst, const uint16_t* texels, long count, uint16_t key) {
  const auto& [r, g, b] = modulate_table_channels;
  for (long i = 0; i < count; ++i) {
    const uint16_t t = texels[i], d = dst[i];
    // The key is compared with the whole 16-bit texel; on a match the frame pixel is left as it
    // is.
    if (Keyed && t == key) continue;
    dst[i] = static_cast<uint16_t>(modulate_table_product<Twice>(r, d, t) | modulate_table_product<Twice>(g, d, t) |
                                   modulate_table_product<Twice>(b, d, t));
  }
}

// ---- kernels with the format fixed at compile time ----

// The quotient n / max of the products (n up to 2 max^2 + max / 2) as (n x mul) >> (16 + post) with a 16-bit
// multiplier: the high half of a 16-bit lane product shifted by post. Found by trying every n.
struct ModulateReciprocal {
  uint32_t mul = 0, post = 0;
};
// Tries ever larger shifts with the multiplier rounded up and takes the first pair that is exact
// for the whole range. For max 31 that is 2115 with post 0; for max 63 smaller shifts fail and it
// is 8323 with post 3. A mul of 0 means that no pair fits.
constexpr ModulateReciprocal modulate_reciprocal(uint32_t max) {
  const uint32_t largest = 2 * max * max + max / 2;
  for (uint32_t post = 0; post < 16; ++post) {
    const uint32_t mul = ((1u << (16 + post)) + max - 1) / max;
    // A larger shift only makes the multiplier grow, so once it exceeds 16 bits the search is
    // over.
    if (mul > 0xFFFF) break;
    bool exact = true;
    for (uint32_t n = 0; n <= largest && exact; ++n) exact = (n * mul) >> (16 + post) == n / max;
    if (exact) return {mul, post};
  }
  return {};
}

// One channel of a fixed format. Both products use the rounding and clamping of the tables, so the
// path chosen does not change the resulting pixels.
template <uint32_t Shift, uint32_t Bits>
struct ModulateChannel {
  static constexpr uint32_t kShift = Shift, kMax = (1u << Bits) - 1;
  static constexpr ModulateReciprocal kReciprocal = modulate_reciprocal(kMax);
  static_assert(kReciprocal.mul != 0, "no 16-bit reciprocal divides this channel's products exactly");

  template <bool Twice>
  static uint32_t product(uint32_t d, uint32_t t) {
    const uint32_t a = (d >> Shift) & kMax, b = (t >> Shift) & kMax;
    const uint32_t q = ((Twice ? 2 : 1) * a * b + kMax / 2) / kMax;
    return (Twice ? std::min(q, kMax) : q) << Shift;
  }

  template <bool Twice>
  [[gnu::target("avx2"), gnu::always_inline]] static inline __m256i product(__m256i d, __m256i t) {
    const __m256i max = _mm256_set1_epi16(static_cast<short>(kMax));
    const __m256i a = _mm256_and_si256(_mm256_srli_epi16(d, Shift), max);
    const __m256i b = _mm256_and_si256(_mm256_srli_epi16(t, Shift), max);
    // No lane overflows: the largest value, for a doubled 6-bit channel, is 2 * 63 * 63 + 31 =
    // 7969.
    __m256i n = _mm256_mullo_epi16(a, b);
    if constexpr (Twice) n = _mm256_add_epi16(n, n);
    n = _mm256_add_epi16(n, _mm256_set1_epi16(static_cast<short>(kMax / 2)));
    const __m256i mul = _mm256_set1_epi16(static_cast<short>(kReciprocal.mul));
    // Stands in for the division by kMax, as AVX2 has no integer divide. In 5 bits 16 * 16 gives n
    // = 271, and 271 * 2115 >> 16 = 8, as in the scalar product.
    __m256i q = _mm256_srli_epi16(_mm256_mulhi_epu16(n, mul), kReciprocal.post);
    if constexpr (Twice) q = _mm256_min_epu16(q, max);
    return _mm256_slli_epi16(q, Shift);
  }
};

template <class R, class G, class B>
struct ModulateFormat {
  template <bool Twice, bool Keyed>
  static void scalar(uint16_t* dst, const uint16_t* texels, long count, uint16_t key) {
    for (long i = 0; i < count; ++i) {
      const uint16_t t = texels[i], d = dst[i];
      if (Keyed && t == key) continue;
      dst[i] = static_cast<uint16_t>(R::template product<Twice>(d, t) | G::template product<Twice>(d, t) |
                                     B::template product<Twice>(d, t));
    }
  }

  template <bool Twice, bool Keyed>
  [[gnu::target("avx2"), gnu::always_inline]] static inline void lanes(uint16_t* dst, const uint16_t* texels,
                                                                       __m256i keys) {
    // Unaligned loads and stores, because a run may start at any pixel.
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels));
    __m256i out = _mm256_or_si256(_mm256_or_si256(R::template product<Twice>(d, t), G::template product<Twice>(d, t)),
                                  B::template product<Twice>(d, t));
    // The comparison sets all 16 bits of a matching lane, so the bytewise blend picks whole
    // pixels; keyed ones are written back with their old value.
    if constexpr (Keyed) out = _mm256_blendv_epi8(out, d, _mm256_cmpeq_epi16(t, keys));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), out);
  }

  // May run only on a processor with AVX2, which sw_modulate_function checks before handing it
  // out. The target attribute confines those instructions to the functions that carry it. A count
  // of 20 takes one full block and a tail of 4.
  template <bool Twice, bool Keyed>
  [[gnu::target("avx2")]] static void avx2(uint16_t* dst, const uint16_t* texels, long count, uint16_t key) {
    const __m256i keys = _mm256_set1_epi16(static_cast<short>(key));
    long i = 0;
    for (; i + 16 <= count; i += 16) lanes<Twice, Keyed>(dst + i, texels + i, keys);
    // The last pixels in lanes of their own (copied by plain loops: a few pixels, no library call).
    if (i < count) {
      const long n = count - i;
      // Working on copies keeps the 16-pixel load and store from touching memory beyond the run;
      // the zero padding is blended too, but its results are not copied back.
      uint16_t d16[16] = {}, t16[16] = {};
      for (long k = 0; k < n; ++k) d16[k] = dst[i + k], t16[k] = texels[i + k];
      lanes<Twice, Keyed>(d16, t16, keys);
      for (long k = 0; k < n; ++k) dst[i + k] = d16[k];
    }
  }
};

using Modulate565 = ModulateFormat<ModulateChannel<11, 5>, ModulateChannel<5, 6>, ModulateChannel<0, 5>>;
using Modulate555 = ModulateFormat<ModulateChannel<10, 5>, ModulateChannel<5, 5>, ModulateChannel<0, 5>>;

// The run functions of one path, by [twice][keyed].
using ModulateRunTable = std::array<std::array<sw_modulate_fn, 2>, 2>;

// The order of the entries must match the [twice][keyed] indexing in sw_modulate_function.
template <template <bool, bool> class Pick>
constexpr ModulateRunTable modulate_run_table() {
  return {{{Pick<false, false>::fn, Pick<false, true>::fn}, {Pick<true, false>::fn, Pick<true, true>::fn}}};
}
// Wraps the function in a class template, since a function template cannot itself be passed as a
// template argument.
template <bool Twice, bool Keyed>
struct ModulateTablePick {
  static constexpr sw_modulate_fn fn = modulate_table<Twice, Keyed>;
};
template <class F>
struct ModulateKernels {
  template <bool Twice, bool Keyed>
  struct Scalar {
    static constexpr sw_modulate_fn fn = F::template scalar<Twice, Keyed>;
  };
  template <bool Twice, bool Keyed>
  struct Avx2 {
    static constexpr sw_modulate_fn fn = F::template avx2<Twice, Keyed>;
  };
};

enum class ModulateFormatKind { other, rgb565, rgb555 };
// Set by sw_modulate_init and read by sw_modulate_function; while it is other, only the table path
// is available.
ModulateFormatKind modulate_format_kind = ModulateFormatKind::other;

bool modulate_has_avx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

}  // namespace

// The slots are null until sw_modulate_init has run.
std::array<std::array<sw_modulate_fn, 2>, 2> sw_modulate_runs{};

// Returns null when the path cannot serve the current format or processor. The table path is
// always returned, but its results depend on the tables that sw_modulate_init built last. A kernel
// keeps its own format, so functions fetched before a format change must be fetched again.
sw_modulate_fn sw_modulate_function(sw_modulate_path path, bool twice, bool keyed) {
  const size_t tw = twice ? 1 : 0, k = keyed ? 1 : 0;
  switch (path) {
    case sw_modulate_path::table:
      return modulate_run_table<ModulateTablePick>()[tw][k];
    case sw_modulate_path::scalar:
      if (modulate_format_kind == ModulateFormatKind::rgb565)
        return modulate_run_table<ModulateKernels<Modulate565>::Scalar>()[tw][k];
      if (modulate_format_kind == ModulateFormatKind::rgb555)
        return modulate_run_table<ModulateKernels<Modulate555>::Scalar>()[tw][k];
      return nullptr;
    case sw_modulate_path::avx2:
      if (!modulate_has_avx2()) return nullptr;
      if (modulate_format_kind == ModulateFormatKind::rgb565)
        return modulate_run_table<ModulateKernels<Modulate565>::Avx2>()[tw][k];
      if (modulate_format_kind == ModulateFormatKind::rgb555)
        return modulate_run_table<ModulateKernels<Modulate555>::Avx2>()[tw][k];
      return nullptr;
  }
  return nullptr;
}

void sw_modulate_init(const sw_pixel_format& f) {
  build_modulate_table_channel(modulate_table_channels[0], f.red_shift, f.red_bits);
  build_modulate_table_channel(modulate_table_channels[1], f.green_shift, f.green_bits);
  build_modulate_table_channel(modulate_table_channels[2], f.blue_shift, f.blue_bits);
  const auto is = [&f](uint32_t r, uint32_t g, uint32_t b) {
    return f.red_mask == r && f.green_mask == g && f.blue_mask == b;
  };
  // The masks must match exactly: a 5:6:5 format with red and blue swapped counts as other and
  // goes through the tables. This has to be set before the loop below, whose lookups read it.
  modulate_format_kind = is(0xF800, 0x07E0, 0x001F)   ? ModulateFormatKind::rgb565
                         : is(0x7C00, 0x03E0, 0x001F) ? ModulateFormatKind::rgb555
                                                      : ModulateFormatKind::other;
  for (const bool twice : {false, true})
    for (const bool keyed : {false, true}) {
      // Fastest path first; the table path is never null, so each slot ends up filled.
      sw_modulate_fn fn = sw_modulate_function(sw_modulate_path::avx2, twice, keyed);
      if (!fn) fn = sw_modulate_function(sw_modulate_path::scalar, twice, keyed);
      if (!fn) fn = sw_modulate_function(sw_modulate_path::table, twice, keyed);
      sw_modulate_runs[twice ? 1 : 0][keyed ? 1 : 0] = fn;
    }
}

}  // namespace XSoft
