// ADPCM sample codec: the IMA ADPCM quantiser and reconstruction over packed 4-bit code streams.
#include "sound/xcompress_adpcm.h"

#include <algorithm>
#include <array>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xcompress_adpcm {
namespace {

constexpr std::array<int, 89> stepsizeTable = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

static_assert(stepsizeTable[0] == 7 && stepsizeTable[88] == 32767 && stepsizeTable[87] == 29794);

constexpr std::array<int, 16> indexTable = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

int clampSample(int v) { return std::clamp(v, -32768, 32767); }
int clampIndex(int i) { return std::clamp(i, 0, 88); }

}  // namespace
}  // namespace xcompress_adpcm

unsigned GLcompressADPCMEncodeStep(TXadpcmState& state, int sample) {
  using namespace xcompress_adpcm;
  const int step = stepsizeTable[state.index];
  int diff = sample - state.predicted;
  unsigned code = 0;
  if (diff < 0) {
    code = 8;
    diff = -diff;
  }
  int delta = step >> 3;
  if (diff >= step) {
    code |= 4;
    diff -= step;
    delta += step;
  }
  if (diff >= step >> 1) {
    code |= 2;
    diff -= step >> 1;
    delta += step >> 1;
  }
  if (diff >= step >> 2) {
    code |= 1;
    delta += step >> 2;
  }
  state.predicted = clampSample((code & 8) ? state.predicted - delta : state.predicted + delta);
  state.index = clampIndex(state.index + indexTable[code]);
  return code;
}

int GLcompressADPCMDecodeStep(TXadpcmState& state, unsigned code) {
  using namespace xcompress_adpcm;
  code &= 15;
  const int step = stepsizeTable[state.index];
  int delta = step >> 3;
  if (code & 4) delta += step;
  if (code & 2) delta += step >> 1;
  if (code & 1) delta += step >> 2;
  state.predicted = clampSample((code & 8) ? state.predicted - delta : state.predicted + delta);
  state.index = clampIndex(state.index + indexTable[code]);
  return state.predicted;
}

namespace xcompress_adpcm {
namespace {

// Shared by both encoders: `at(i)` gives input sample i as a 16-bit value.
template <class Sample>
int encode(int n, unsigned char* out, Sample at) {
  if (n <= 0) return 0;
  TXadpcmState state;
  int bytes = 0;
  int i = 0;
  if (n & 1) {
    const unsigned lead = GLcompressADPCMEncodeStep(state, 0);
    const unsigned first = GLcompressADPCMEncodeStep(state, at(0));
    out[bytes++] = static_cast<unsigned char>(lead | first << 4);
    i = 1;
  }
  for (; i < n; i += 2) {
    const unsigned lo = GLcompressADPCMEncodeStep(state, at(i));
    const unsigned hi = GLcompressADPCMEncodeStep(state, at(i + 1));
    out[bytes++] = static_cast<unsigned char>(lo | hi << 4);
  }
  return bytes;
}

// The decoder's step as tables: for each (index, code) the signed change of the predicted value and the next
// index, and for each (index, code byte) the index after both codes, so the index chain takes one load a byte.
// The saturating decoder adds each change as two halves of the same sign: each fits 16 bits (a change is at
// most 1.875 x 32767), and when the first half saturates the whole change would have passed the same bound, so
// two saturating adds give the clamped sum.
struct DecodeTables {
  std::array<int32_t, 89 * 16> delta{};
  std::array<int32_t, 89 * 16> half1{}, half2{};
  std::array<uint8_t, 89 * 16> next{};
  std::array<uint8_t, 89 * 256> nextTwo{};
};

DecodeTables makeDecodeTables() {
  DecodeTables t;
  for (int index = 0; index < 89; ++index) {
    const int step = stepsizeTable[size_t(index)];
    for (unsigned code = 0; code < 16; ++code) {
      int delta = step >> 3;
      if (code & 4) delta += step;
      if (code & 2) delta += step >> 1;
      if (code & 1) delta += step >> 2;
      const size_t at = size_t(index) * 16 + code;
      t.delta[at] = (code & 8) ? -delta : delta;
      t.half1[at] = t.delta[at] / 2;
      t.half2[at] = t.delta[at] - t.half1[at];
      t.next[at] = uint8_t(std::clamp(index + indexTable[code], 0, 88));
    }
  }
  for (int index = 0; index < 89; ++index)
    for (unsigned byte = 0; byte < 256; ++byte)
      t.nextTwo[size_t(index) * 256 + byte] =
          t.next[size_t(t.next[size_t(index) * 16 + (byte & 15)]) * 16 + (byte >> 4)];
  return t;
}

const DecodeTables& decodeTables() {
  static const DecodeTables tables = makeDecodeTables();
  return tables;
}

#if defined(__SSE2__)
// The running sample in the low lane of a vector register: two saturating adds instead of an add and a clamp
// on the chain every sample waits for.
void decodeSaturating(const unsigned char* in, int n, short* out) {
  const DecodeTables& t = decodeTables();
  __m128i predicted = _mm_setzero_si128();
  size_t index = 0;
  const auto add = [&](size_t at) {
    predicted = _mm_adds_epi16(predicted, _mm_cvtsi32_si128(t.half1[at]));
    predicted = _mm_adds_epi16(predicted, _mm_cvtsi32_si128(t.half2[at]));
    return static_cast<short>(_mm_cvtsi128_si32(predicted));
  };
  for (int i = 0; i < n; ++i) {
    const unsigned byte = in[i];
    const size_t lo = index * 16 + (byte & 15u);
    const size_t mid = t.next[lo];
    index = t.nextTwo[index * 256 + byte];
    out[2 * i] = add(lo);
    out[2 * i + 1] = add(mid * 16 + (byte >> 4));
  }
}
#endif

template <class Out, class Convert>
void decode(const unsigned char* in, int n, Out* out, Convert convert) {
  const DecodeTables& t = decodeTables();
  int predicted = 0;
  size_t index = 0;
  for (int i = 0; i < n; ++i) {
    const unsigned byte = in[i];
    const size_t lo = index * 16 + (byte & 15u);
    const size_t mid = t.next[lo];
    index = t.nextTwo[index * 256 + byte];
    predicted = clampSample(predicted + t.delta[lo]);
    out[2 * i] = convert(predicted);
    predicted = clampSample(predicted + t.delta[mid * 16 + (byte >> 4)]);
    out[2 * i + 1] = convert(predicted);
  }
}

}  // namespace
}  // namespace xcompress_adpcm

int GLcompressADPCM16to4bitMono(const short* in, int n, unsigned char* out) {
  using namespace xcompress_adpcm;
  return encode(n, out, [in](int i) { return int(in[i]); });
}

int GLcompressADPCM8to4bitMono(const signed char* in, int n, unsigned char* out) {
  using namespace xcompress_adpcm;
  return encode(n, out, [in](int i) { return int(in[i]) * 256; });
}

void GLcompressADPCM4to16bitMono(const unsigned char* in, int n, short* out) {
  GLcompressADPCM4to16bitMonoSaturating(in, n, out);
}

void GLcompressADPCM4to16bitMonoPlain(const unsigned char* in, int n, short* out) {
  using namespace xcompress_adpcm;
  decode(in, n, out, [](int v) { return static_cast<short>(v); });
}

void GLcompressADPCM4to16bitMonoSaturating(const unsigned char* in, int n, short* out) {
  using namespace xcompress_adpcm;
#if defined(__SSE2__)
  decodeSaturating(in, n, out);
#else
  GLcompressADPCM4to16bitMonoPlain(in, n, out);
#endif
}

void GLcompressADPCM4to8bitMono(const unsigned char* in, int n, signed char* out) {
  using namespace xcompress_adpcm;
  // Integer division truncates toward zero, as the 8-bit output must.
  decode(in, n, out, [](int v) { return static_cast<signed char>(v / 256); });
}
