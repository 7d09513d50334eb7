// Fuzz target: the navigation graph driven by a byte stream read as operations (init, add, edge set, edge flag,
// the three finds, path, clear) with arbitrary arguments; nothing may be read or written outside the tables.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "debug/lib/libmain.h"
#include "level/xnav.h"

namespace {

void quiet(const char*, ...) {}

// Reads past the end give zeros, so an operation cut short by the input still runs with complete
// arguments.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool more() const { return pos_ < size_; }
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint32_t word() {
    uint32_t v = 0;
    // First byte ends up highest: a lone last byte 0x12 gives 0x12000000.
    for (int i = 0; i < 4; ++i) v = v << 8 | byte();
    return v;
  }
  // Small values mostly, raw bit patterns (NaN, infinities, huge) sometimes.
  float number() {
    const uint8_t kind = byte();
    // One kind byte in eight (32 of 256) takes the raw bits.
    if (kind < 32) {
      float f;
      const uint32_t bits = word();
      std::memcpy(&f, &bits, 4);
      return f;
    }
    // The remainder 0 to 8191 becomes -64 to 447.9375 in steps of 1/16.
    return float(int(word() % 8192) - 1024) / 16.0f;
  }
  CXvec3 vec() {
    const float x = number(), y = number();
    return {x, y, number()};
  }
  // Reaches two past either end: n = 10 gives -2 to 11. The added 4 also keeps the divisor above
  // zero when n is 0.
  int index(int n) { return int(word() % uint32_t(n + 4)) - 2; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  D_safelog = quiet;
  Reader in(data, size);
  // The graph is global, so what the previous input built is dropped first.
  GLnavExit();
  std::vector<int> out(64);
  std::vector<TXnavPath> path(64);
  for (int op = 0; op < 256 && in.more(); ++op) {
    switch (in.byte() % 10) {
      case 0: {
        // Read in its own statement, because the order in which call arguments are evaluated is
        // not fixed.
        const CXvec3 lo = in.vec();
        GLnavInit(lo, in.vec());
        break;
      }
      case 1: {
        const CXvec3 p = in.vec();
        const uint32_t key = in.word();
        GLnavAdd(p, key, int(int8_t(in.byte())), in.word());
        break;
      }
      case 2: {
        // With no edges the remainder below would divide by zero.
        if (GLnavEdgeCount() == 0) break;
        TXnavEdge& e = GLnavEdge[in.word() % uint32_t(GLnavEdgeCount())];
        // The target may name no point, so later operations meet broken links too.
        e.target = in.index(GLnavPointCount());
        e.width = in.number();
        e.flags = in.byte() % 4;
        break;
      }
      case 3: {
        const CXvec3 c = in.vec(), h = in.vec(), n = in.vec();
        const uint32_t keep = in.word();
        GLnavEdgeFlag(c, h, n, keep, in.byte() % 4);
        break;
      }
      case 4: {
        const uint32_t keep = in.word();
        GLnavEdgeFlag(keep, in.byte() % 4);
        break;
      }
      case 5:
        GLnavFind(in.word() % 8);
        break;
      case 6: {
        const CXvec3 p = in.vec();
        const unsigned mask = in.byte() % 4;
        // The value keeps only bits of the mask: mask 2 and byte 7 give 2.
        GLnavFind(p, mask, in.byte() & mask);
        break;
      }
      case 7: {
        const CXvec3 p = in.vec();
        const float r = in.number();
        // Runs from -8 to 71; the call caps it at the 64 entries of out, while zero and negative
        // limits go through.
        const int max = int(in.byte() % 80) - 8;
        const unsigned mask = in.byte() % 4;
        GLnavFind(p, r, max > 64 ? 64 : max, out.data(), mask, in.byte() & mask);
        break;
      }
      case 8: {
        const int start = in.index(GLnavPointCount());
        int goals[4];
        // Zero to four goals; only the first goalCount entries are set.
        const int goalCount = in.byte() % 5;
        for (int g = 0; g < goalCount; ++g) goals[g] = in.index(GLnavPointCount());
        const float width = in.number();
        const unsigned mask = in.byte() % 4, value = in.byte() & mask;
        const int maxPoints = int(in.byte() % 72) - 4;
        const int n = GLnavPath(start, goalCount, goals, width, mask, value, 0, maxPoints > 64 ? 64 : maxPoints,
                                path.data(), in.byte() & 1);
        // Checked against the size of path, not the smaller limit that may have been passed.
        if (n < 0 || n > 64) __builtin_trap();
        break;
      }
      default:
        GLnavClear();
        break;
    }
  }
  return 0;
}
