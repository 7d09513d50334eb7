// BIT entries: the packing methods. Every decoder is bounded: it writes exactly the unpacked size, never
// reads past its input and never copies from before the start of its output.
#include <emmintrin.h>

#include <cstring>

#include "data/xbit.h"

namespace {

bool unpackRunLength(const unsigned char* in, size_t inSize, unsigned char* out, size_t outSize) {
  size_t i = 0, o = 0;
  while (i < inSize) {
    const unsigned c = in[i++];
    if (c < 0x80) {
      const size_t n = c + 1;
      if (n > inSize - i || n > outSize - o) return false;
      std::memcpy(out + o, in + i, n);
      i += n;
      o += n;
    } else {
      const size_t n = (c & 0x7F) + 3;
      if (i == inSize || n > outSize - o) return false;
      std::memset(out + o, in[i++], n);
      o += n;
    }
  }
  return o == outSize;
}

// One token of method 2 at in[i], exactly: literal bytes (0nnnnnnn), a copy from d bytes back (10nnnnnn d16)
// or a run of one byte (11nnnnnn b). False on damage: a token past the input or output, or a distance before
// the output's start.
bool backReferenceToken(const unsigned char* in, size_t inSize, size_t& i, unsigned char* out, size_t outSize,
                        size_t& o) {
  const unsigned c = in[i++];
  if (!(c & 0x80)) {
    const size_t n = c + 1;
    if (n > inSize - i || n > outSize - o) return false;
    std::memcpy(out + o, in + i, n);
    i += n;
    o += n;
  } else if ((c & 0xC0) == 0x80) {
    const size_t n = (c & 0x3F) + 4;
    if (inSize - i < 2) return false;
    const size_t d = in[i] | in[i + 1] << 8;
    i += 2;
    if (d == 0 || d > o || n > outSize - o) return false;
    if (n <= d) {
      std::memcpy(out + o, out + o - d, n);
    } else {
      for (size_t k = 0; k < n; ++k) out[o + k] = out[o + k - d];
    }
    o += n;
  } else {
    const size_t n = (c & 0x3F) + 3;
    if (i == inSize || n > outSize - o) return false;
    std::memset(out + o, in[i++], n);
    o += n;
  }
  return true;
}

// Copies 64 bytes: all loads before all stores, so a source that ends inside the destination still reads the
// bytes as they were.
void copy64(unsigned char* to, const unsigned char* from, __m128i runByte, __m128i runMask) {
  auto pick = [&](int k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * k));
    return _mm_or_si128(_mm_andnot_si128(runMask, v), _mm_and_si128(runMask, runByte));
  };
  const __m128i a = pick(0), b = pick(1), c = pick(2), d = pick(3);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), a);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), b);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 32), c);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 48), d);
}

// While 64 output bytes and a whole literal of input remain, a token of at most 64 bytes is decoded without
// branching on its kind: the source is picked by selects (the literal bytes, the earlier output, or the run
// byte by mask) and 64 bytes are always written; the bytes past the token's length are written again by the
// tokens after it. Long tokens, copies that overlap their own output, damage and the tail take the exact path.
bool unpackBackReference(const unsigned char* in, size_t inSize, unsigned char* out, size_t outSize) {
  size_t i = 0, o = 0;
  while (i < inSize) {
    if (outSize - o >= 64 && inSize - i >= 65) {
      const size_t c = in[i];
      const size_t d = in[i + 1] | size_t(in[i + 2]) << 8;
      const bool literal = c < 0x80, run = c >= 0xC0, copy = !literal && !run;
      const size_t n = literal ? c + 1 : (c & 0x3F) + 3 + copy;
      const size_t inStep = literal ? n + 1 : 2 + copy;
      const bool fits = n <= 64 && (!copy || (d >= n && d <= o));
      if (fits) {
        const unsigned char* from = copy ? out + o - d : in + i + 1;
        const __m128i runMask = _mm_set1_epi8(static_cast<char>(-int(run)));
        copy64(out + o, from, _mm_set1_epi8(static_cast<char>(in[i + 1])), runMask);
        i += inStep;
        o += n;
        continue;
      }
    }
    if (!backReferenceToken(in, inSize, i, out, outSize, o)) return false;
  }
  return o == outSize;
}

}  // namespace

// The scrambling step of method 3: each byte XORed with a key that depends on its position only, so the
// same step scrambles and unscrambles.
void GLbitScramble(unsigned char* data, size_t size) {
  for (size_t i = 0; i < size; ++i) data[i] ^= static_cast<unsigned char>(0xA5 ^ (i * 29) ^ (i >> 8));
}

bool GLbitUnpack(unsigned method, unsigned char* in, size_t inSize, unsigned char* out, size_t outSize) {
  switch (method) {
    case 0:
    case 4:
      if (inSize != outSize) return false;
      if (inSize) std::memcpy(out, in, inSize);
      return true;
    case 1:
      return unpackRunLength(in, inSize, out, outSize);
    case 3:
      GLbitScramble(in, inSize);
      return unpackBackReference(in, inSize, out, outSize);
    case 2:
      return unpackBackReference(in, inSize, out, outSize);
    default:
      return false;
  }
}
