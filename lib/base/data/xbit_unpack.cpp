// BIT entries: the packing methods. Every decoder is bounded: it writes exactly the unpacked size, never
// reads past its input and never copies from before the start of its output.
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

bool unpackBackReference(const unsigned char* in, size_t inSize, unsigned char* out, size_t outSize) {
  size_t i = 0, o = 0;
  while (i < inSize) {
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
