// Palettised blit rows with the palette held in AVX-512 registers (byte-wise lookups of AVX512-VBMI), chosen at
// run time where the processor has them; xbuf.cpp keeps the SSE2 rows for every other processor.
#include "render/xbuf_palrows.h"

#include <immintrin.h>

#include <array>
#include <cstring>

#include "render/xbuf.h"

namespace xbuf_palrows {
namespace {

// The palette's colours as byte planes, each four registers of 64 bytes: plane b holds byte b of every colour.
struct Planes {
  __m512i t[4][4];
};

// Where each of 64 indices must stand so that, after the colour bytes are interleaved within 128-bit lanes
// (bytes into words for 16-bit pixels, then words into double words for 32-bit ones), the pixels come out in
// order. 16-bit: lane l of the low words holds pixels 8l..8l+7, of the high words 32+8l..; 32-bit: quarter q of
// lane l holds pixels 16q+4l..16q+4l+3.
constexpr std::array<uint8_t, 64> lookupOrder(int bytes) {
  std::array<uint8_t, 64> order{};
  for (int lane = 0; lane < 4; ++lane)
    for (int k = 0; k < 16; ++k)
      order[size_t(16 * lane + k)] =
          uint8_t(bytes == 2 ? (k < 8 ? 8 * lane + k : 32 + 8 * lane + k - 8) : 16 * (k / 4) + 4 * lane + k % 4);
  return order;
}
alignas(64) constexpr std::array<uint8_t, 64> kOrder16 = lookupOrder(2);
alignas(64) constexpr std::array<uint8_t, 64> kOrder32 = lookupOrder(4);

[[gnu::target("avx512f,avx512bw,avx512vbmi"), gnu::always_inline]] inline Planes loadPlanes(const TXblitPalPlanes& p,
                                                                                            int bytes) {
  Planes r;
  for (int b = 0; b < bytes; ++b)
    for (int q = 0; q < 4; ++q) r.t[b][q] = _mm512_load_si512(p.bytes[b] + 64 * q);
  return r;
}

// Byte b of the colours of 64 indices: the low 7 bits pick among 128 entries of two registers, bit 7 picks the
// half of the palette.
[[gnu::target("avx512f,avx512bw,avx512vbmi"), gnu::always_inline]] inline __m512i lookup(const __m512i t[4],
                                                                                         __m512i idx, __mmask64 upper) {
  const __m512i low = _mm512_permutex2var_epi8(t[0], idx, t[1]);
  const __m512i high = _mm512_permutex2var_epi8(t[2], idx, t[3]);
  return _mm512_mask_blend_epi8(upper, low, high);
}

// One row: 64 pixels a step, the last step with masked loads and stores. `keep` is the set of pixels written
// (index 0 left out with key0), so the destination is never read.
template <int Bytes, bool Key0>
[[gnu::target("avx512f,avx512bw,avx512vbmi"), gnu::always_inline]] inline void row(unsigned char* d,
                                                                                   const unsigned char* s, int n,
                                                                                   const Planes& p, __m512i order) {
  for (int i = 0; i < n; i += 64) {
    const int left = n - i;
    const __mmask64 valid = left >= 64 ? ~__mmask64(0) : (__mmask64(1) << left) - 1;
    const __m512i idx = _mm512_maskz_loadu_epi8(valid, s + i);
    const __mmask64 keep = Key0 ? _mm512_mask_test_epi8_mask(valid, idx, idx) : valid;
    const __m512i ordered = _mm512_permutex2var_epi8(idx, order, idx);  // (GCC 12 warns on the one-source form)
    const __mmask64 upper = _mm512_movepi8_mask(ordered);
    const __m512i b0 = lookup(p.t[0], ordered, upper), b1 = lookup(p.t[1], ordered, upper);
    unsigned char* out = d + size_t(i) * Bytes;
    if constexpr (Bytes == 2) {
      _mm512_mask_storeu_epi16(out, __mmask32(keep), _mm512_unpacklo_epi8(b0, b1));
      _mm512_mask_storeu_epi16(out + 64, __mmask32(keep >> 32), _mm512_unpackhi_epi8(b0, b1));
    } else {
      const __m512i b2 = lookup(p.t[2], ordered, upper), b3 = lookup(p.t[3], ordered, upper);
      const __m512i w01lo = _mm512_unpacklo_epi8(b0, b1), w01hi = _mm512_unpackhi_epi8(b0, b1);
      const __m512i w23lo = _mm512_unpacklo_epi8(b2, b3), w23hi = _mm512_unpackhi_epi8(b2, b3);
      _mm512_mask_storeu_epi32(out, __mmask16(keep), _mm512_unpacklo_epi16(w01lo, w23lo));
      _mm512_mask_storeu_epi32(out + 64, __mmask16(keep >> 16), _mm512_unpackhi_epi16(w01lo, w23lo));
      _mm512_mask_storeu_epi32(out + 128, __mmask16(keep >> 32), _mm512_unpacklo_epi16(w01hi, w23hi));
      _mm512_mask_storeu_epi32(out + 192, __mmask16(keep >> 48), _mm512_unpackhi_epi16(w01hi, w23hi));
    }
  }
}

template <int Bytes, bool Key0>
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] void rows(unsigned char* d, size_t pitch, const unsigned char* s,
                                                         size_t step, int n, int count, const TXblitPalPlanes& planes) {
  const Planes p = loadPlanes(planes, Bytes);
  const __m512i order = _mm512_load_si512(Bytes == 2 ? kOrder16.data() : kOrder32.data());
  for (int r = 0; r < count; ++r) row<Bytes, Key0>(d + size_t(r) * pitch, s + size_t(r) * step, n, p, order);
}

}  // namespace
}  // namespace xbuf_palrows

bool GLblitHasAvx512() {
  static const bool has =
      __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
  return has;
}

TXblitPalPlanes GLblitPalPlanes(const std::array<uint32_t, 256>& pal) {
  TXblitPalPlanes p;
  for (int b = 0; b < 4; ++b)
    for (size_t i = 0; i < 256; ++i) p.bytes[b][i] = uint8_t(pal[i] >> (8 * b));
  return p;
}

void GLblitPalRowsAvx512(unsigned char* d, size_t pitch, const unsigned char* s, size_t step, int n, int count,
                         int bytes, const TXblitPalPlanes& planes, bool key0) {
  using namespace xbuf_palrows;
  if (n <= 0 || count <= 0) return;
  if (bytes == 2)
    return key0 ? rows<2, true>(d, pitch, s, step, n, count, planes)
                : rows<2, false>(d, pitch, s, step, n, count, planes);
  if (bytes == 4)
    return key0 ? rows<4, true>(d, pitch, s, step, n, count, planes)
                : rows<4, false>(d, pitch, s, step, n, count, planes);
}

void GLblitPalRowAvx512(unsigned char* d, const unsigned char* s, int n, int bytes,
                        const std::array<uint32_t, 256>& pal, bool key0) {
  if (!GLblitHasAvx512()) return;
  GLblitPalRowsAvx512(d, 0, s, 0, n, 1, bytes, GLblitPalPlanes(pal), key0);
}
