// BIT entries: the packing methods. Every decoder is bounded: it writes exactly the unpacked size, never
// reads past its input and never copies from before the start of its output.
#include <array>
#include <cstdint>
#include <cstring>

#include "data/xbit.h"

namespace xbit_unpack {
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

// Output lengths of the method-2 codes, by code byte.
constexpr auto kTokenLength = [] {
  std::array<unsigned char, 256> t{};
  for (unsigned c = 0; c < t.size(); ++c)
    t[c] = static_cast<unsigned char>(c < 0x80 ? c + 1 : (c & 0x3F) + 3 + (c < 0xC0));
  return t;
}();

// 64 copies of every byte value: the source a run is copied from.
alignas(64) constexpr auto kRunBytes = [] {
  std::array<unsigned char, 256 * 64> t{};
  for (size_t k = 0; k < t.size(); ++k) t[k] = static_cast<unsigned char>(k / 64);
  return t;
}();

// Selects written as conditional moves: the kind of a token is unpredictable, and the compiler turns a plain
// select on it back into a branch. pickIfBelow gives ifBelow when value < limit; pickIfEqual ifEqual when
// value == match; otherwise `otherwise`.
template <class T>
[[gnu::always_inline]] inline T pickIfBelow(size_t value, size_t limit, T ifBelow, T otherwise) {
  asm("cmp %[limit], %[value]\n\tcmovb %[ifBelow], %[result]"
      : [result] "+r"(otherwise)
      : [value] "r"(value), [limit] "r"(limit), [ifBelow] "r"(ifBelow)
      : "cc");
  return otherwise;
}
template <class T>
[[gnu::always_inline]] inline T pickIfEqual(size_t value, size_t match, T ifEqual, T otherwise) {
  asm("cmp %[match], %[value]\n\tcmove %[ifEqual], %[result]"
      : [result] "+r"(otherwise)
      : [value] "r"(value), [match] "r"(match), [ifEqual] "r"(ifEqual)
      : "cc");
  return otherwise;
}

// Copies 64 bytes, all loads before all stores, so a source that ends inside the destination still reads the
// bytes as they were. The moves are as wide as the function it is inlined into allows.
[[gnu::always_inline]] inline void move64(unsigned char* to, const unsigned char* from) {
  typedef unsigned char Half __attribute__((vector_size(32)));
  Half a, b;
  std::memcpy(&a, from, 32);
  std::memcpy(&b, from + 32, 32);
  std::memcpy(to, &a, 32);
  std::memcpy(to + 32, &b, 32);
}

// While 64 output bytes and a whole literal of input remain, a token of at most 64 bytes is decoded without
// branching on its kind: its lengths come from the code byte by table and conditional move, its source is
// picked by conditional moves (the literal bytes, the earlier output, or the run byte's row of kRunBytes) and
// 64 bytes are always copied; the bytes past the token's length are written again by the tokens after it.
// Long tokens, copies that overlap their own output, damage and the tail take the exact path.
[[gnu::always_inline]] inline bool unpackBackReferenceWide(const unsigned char* in, size_t inSize, unsigned char* out,
                                                           size_t outSize) {
  size_t i = 0, o = 0;
  while (i < inSize) {
    if (outSize - o >= 64 && inSize - i >= 65) {
      const size_t c = in[i], b = in[i + 1];
      const size_t d = b | size_t(in[i + 2]) << 8;
      const size_t kind = c >> 6;  // 0 and 1 literal, 2 copy, 3 run
      const size_t n = kTokenLength[c];
      const size_t inStep = pickIfBelow<size_t>(c, 0x80, c + 2, 5 - kind);
      const bool fits = (n <= 64) & ((kind != 2) | ((d >= n) & (d <= o)));
      if (fits) {
        // As an integer: a literal's or run's d is no distance, and out + o - d may point before the output.
        uintptr_t from =
            pickIfEqual(kind, 2, reinterpret_cast<uintptr_t>(out) + o - d, reinterpret_cast<uintptr_t>(in + i + 1));
        from = pickIfEqual(kind, 3, reinterpret_cast<uintptr_t>(kRunBytes.data() + 64 * b), from);
        move64(out + o, reinterpret_cast<const unsigned char*>(from));
        i += inStep;
        o += n;
        continue;
      }
    }
    if (!backReferenceToken(in, inSize, i, out, outSize, o)) return false;
  }
  return o == outSize;
}

[[gnu::target("avx2")]] bool unpackBackReferenceAvx2(const unsigned char* in, size_t inSize, unsigned char* out,
                                                     size_t outSize) {
  return unpackBackReferenceWide(in, inSize, out, outSize);
}

bool unpackBackReference(const unsigned char* in, size_t inSize, unsigned char* out, size_t outSize) {
  return GLbitHasAvx2() ? unpackBackReferenceAvx2(in, inSize, out, outSize)
                        : GLbitUnpackBackReferenceSse2(in, inSize, out, outSize);
}

}  // namespace
}  // namespace xbit_unpack

bool GLbitHasAvx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

bool GLbitUnpackBackReferenceSse2(const unsigned char* in, size_t inSize, unsigned char* out, size_t outSize) {
  using namespace xbit_unpack;
  return unpackBackReferenceWide(in, inSize, out, outSize);
}

bool GLbitUnpackBackReferenceAvx2(const unsigned char* in, size_t inSize, unsigned char* out, size_t outSize) {
  using namespace xbit_unpack;
  return GLbitHasAvx2() && unpackBackReferenceAvx2(in, inSize, out, outSize);
}

bool GLbitUnpackBackReferenceExact(const unsigned char* in, size_t inSize, unsigned char* out, size_t outSize) {
  using namespace xbit_unpack;
  size_t i = 0, o = 0;
  while (i < inSize)
    if (!backReferenceToken(in, inSize, i, out, outSize, o)) return false;
  return o == outSize;
}

// The scrambling step of method 3: each byte XORed with a key that depends on its position only, so the
// same step scrambles and unscrambles.
void GLbitScramble(unsigned char* data, size_t size) {
  for (size_t i = 0; i < size; ++i) data[i] ^= static_cast<unsigned char>(0xA5 ^ (i * 29) ^ (i >> 8));
}

bool GLbitUnpack(unsigned method, unsigned char* in, size_t inSize, unsigned char* out, size_t outSize) {
  using namespace xbit_unpack;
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
