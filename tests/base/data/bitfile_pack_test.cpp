// Back-reference packer: round trips through the method-2 decoder, code ranges,
// the output bound, and the same bytes as a plain window scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "data/xbit.h"
#include "data/xbitfile.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The buffer is sized by GLcompressBackPackBound, so a negative result means failure and not lack
// of room. It is clamped to 0 before the cast, because -1 as size_t would ask resize for an
// enormous vector.
Bytes pack(const Bytes& in, int window) {
  Bytes out(GLcompressBackPackBound(in.size()));
  const int n = GLcompressBackPack(0, out.data(), out.size(), int(in.size()), in.data(), window, nullptr);
  EXPECT_GE(n, 0);
  out.resize(size_t(std::max(n, 0)));
  return out;
}

Bytes unpack(Bytes packed, size_t size) {
  Bytes out(size);
  EXPECT_TRUE(GLbitUnpack(2, packed.data(), packed.size(), out.data(), out.size()));
  return out;
}

// Walks the codes: every code within its range, no copy longer than its
// distance or reaching before the start.
void expectWellFormed(const Bytes& packed, size_t size) {
  size_t i = 0, produced = 0;
  while (i < packed.size()) {
    const unsigned c = packed[i++];
    if (c < 0x40) {
      // Code c is followed by c + 1 literal bytes, so 0x03 brings four and 0x3F the maximum of 64.
      i += c + 1;
      produced += c + 1;
    } else if (c >= 0x80 && c < 0xC0) {
      ASSERT_LE(i + 2, packed.size());
      // The distance comes low byte first, and the length runs from 4 to 67: 0x82 0x06 0x00 copies
      // 6 bytes from 6 back.
      const size_t d = packed[i] | packed[i + 1] << 8, n = (c & 0x3F) + 4;
      ASSERT_GE(d, n) << "copy overlaps itself at output " << produced;
      ASSERT_LE(d, produced);
      i += 2;
      produced += n;
    } else if (c >= 0xC0) {
      i += 1;
      produced += (c & 0x3F) + 3;
    } else {
      FAIL() << "literal code " << c << " above 0x3F";
    }
  }
  EXPECT_EQ(produced, size);
  // The worst case is nothing but literals, with one code byte per started 64: 65 bytes may take
  // 65 + 2 = 67.
  EXPECT_LE(packed.size(), size + (size + 63) / 64);
}

// The packing rule as written, scanning the whole window at every position.
Bytes windowScanPack(const Bytes& in, int window) {
  Bytes out;
  const int len = int(in.size());
  std::vector<unsigned char> pending;
  const auto flush = [&] {
    // Without this return an empty buffer would write size() - 1, cut to 0xFF, as a stray code.
    if (pending.empty()) return;
    out.push_back(static_cast<unsigned char>(pending.size() - 1));
    out.insert(out.end(), pending.begin(), pending.end());
    pending.clear();
  };
  // A distance has to fit the two bytes it is stored in.
  window = std::min(window, 65535);
  for (int here = 0; here < len;) {
    int r = 1;
    while (r < std::min(len - here, 66) && in[here + r] == in[here]) ++r;
    int match = 0, distance = 0;
    // A run of 66 is the longest a code can hold and skips the search. A copy of 67 would
    // otherwise tie with it below, 64 against 64, and win.
    if (r <= 65) {
      for (int c = std::max(0, here - window); c < here; ++c) {
        // The limit keeps a copy within its distance, the longest code and the rest of the input.
        // It cannot grow as c nears here.
        const int limit = std::min({here - c, 67, len - here});
        int n = 0;
        while (n < limit && in[c + n] == in[here + n]) ++n;
        // Strictly greater, so among equal matches the farthest stays, as the scan starts at the
        // far end of the window.
        if (n > match) {
          match = n;
          distance = here - c;
        }
        // A match that fills its limit cannot be beaten, since later candidates have the same
        // limit or a smaller one.
        if (n == limit) break;
      }
    }
    if (r > 2 || match > 3) {
      flush();
      // Compares the bytes saved: a run costs 2 bytes, a copy 3. A run of 3 and a match of 4 both
      // save 1, and the tie goes to the copy.
      if (match - 3 < r - 2) {
        out.push_back(static_cast<unsigned char>(0xC0 | (r - 3)));
        out.push_back(in[here]);
        here += r;
      } else {
        out.push_back(static_cast<unsigned char>(0x80 | (match - 4)));
        out.push_back(static_cast<unsigned char>(distance));
        out.push_back(static_cast<unsigned char>(distance >> 8));
        here += match;
      }
    } else {
      pending.push_back(in[here++]);
      if (pending.size() == 64) flush();
    }
  }
  flush();
  return out;
}

// The standard fixes the sequence of mt19937, so a seed gives the same input everywhere. A small
// alphabet makes matches frequent; it must not be 0, being the divisor.
Bytes randomBytes(unsigned seed, size_t size, unsigned alphabet) {
  std::mt19937 random(seed);
  Bytes out(size);
  for (auto& b : out) b = static_cast<unsigned char>(random() % alphabet);
  return out;
}

// Texture-like: flat stretches, noise, and rows repeating earlier rows.
Bytes textureLike(unsigned seed, size_t size, size_t row) {
  std::mt19937 random(seed);
  Bytes out;
  while (out.size() < size) {
    const size_t n = std::min<size_t>(size - out.size(), 1 + random() % 80);
    switch (random() % 4) {
      case 0:
        out.insert(out.end(), n, static_cast<unsigned char>(random() % 8));
        break;
      case 1:
        if (out.size() >= row) {
          // The source position moves with out.size(), so when n exceeds row the loop goes on to
          // read bytes it has just added. row must be at least 1.
          for (size_t i = 0; i < n; ++i) out.push_back(out[out.size() - row]);
          break;
        }
        [[fallthrough]];
      default:
        for (size_t i = 0; i < n; ++i) out.push_back(static_cast<unsigned char>(random() % 16));
    }
  }
  return out;
}

Bytes repeat(const std::string& unit, size_t times) {
  Bytes out;
  for (size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

struct PackCase {
  const char* what;
  Bytes input;
  int window;
};

std::vector<PackCase> packCases() {
  Bytes distance4 = {1, 2, 3, 4};
  // Bytes of period 4, 71 in total. By the rule above, the copies after four literals double, 4,
  // 8, 16 and 32 bytes, and a last one of 7 completes the 67.
  for (int i = 0; i < 67; ++i) distance4.push_back(distance4[size_t(i)]);
  Bytes longerThanWindow = randomBytes(4, 300, 256);
  // A separate copy, because insert must not be given a range of the vector it grows.
  const Bytes tail(longerThanWindow.begin(), longerThanWindow.begin() + 100);
  longerThanWindow.insert(longerThanWindow.end(), tail.begin(), tail.end());
  return {
      {"empty", {}, 4096},
      {"one byte", {7}, 4096},
      {"64 literals", randomBytes(1, 64, 256), 4096},
      {"65 literals", randomBytes(2, 65, 256), 4096},
      {"run of 3", {9, 9, 9}, 4096},
      {"run of 66", Bytes(66, 5), 4096},
      {"run of 67", Bytes(67, 5), 4096},
      {"repeat at distance 4 of length 67", distance4, 4096},
      {"input longer than the window", longerThanWindow, 64},
      {"window above 65535", textureLike(3, 70000, 256), 100000},
      {"period 2", repeat("ab", 500), 4096},
      {"no window", textureLike(5, 2000, 32), 0},
  };
}

TEST(BackPack, RoundTripsThroughTheDecoder) {
  for (const PackCase& c : packCases()) {
    SCOPED_TRACE(c.what);
    const Bytes packed = pack(c.input, c.window);
    expectWellFormed(packed, c.input.size());
    EXPECT_EQ(unpack(packed, c.input.size()), c.input);
  }
  EXPECT_TRUE(pack({}, 4096).empty());
}

TEST(BackPack, RoundTripsSeededRandomInputs) {
  for (unsigned seed = 0; seed < 40; ++seed) {
    SCOPED_TRACE(seed);
    const Bytes in = seed % 2 ? randomBytes(seed, 1 + seed * 97, 1 + seed % 7) : textureLike(seed, 5000, 1 + seed);
    // The remainder is taken before the 1 is added, so the window is at least 1; seed 39 gives
    // 12910.
    const Bytes packed = pack(in, int(1 + seed * 331 % 70000));
    expectWellFormed(packed, in.size());
    EXPECT_EQ(unpack(packed, in.size()), in);
  }
}

TEST(BackPack, MatchesAPlainWindowScan) {
  for (const PackCase& c : packCases()) {
    if (c.input.size() > 5000) continue;  // the 64K window is covered by the round trip only
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pack(c.input, c.window), windowScanPack(c.input, c.window));
  }
  for (unsigned seed = 0; seed < 60; ++seed) {
    SCOPED_TRACE(seed);
    const Bytes in = seed % 3 ? randomBytes(seed, 50 + seed * 37, 2 + seed % 5) : textureLike(seed, 3000, 8 + seed);
    const int window = int(1 + (seed * 53) % 700);
    EXPECT_EQ(pack(in, window), windowScanPack(in, window));
  }
}

TEST(BackPack, GoldenBytes) {
  // A copy never runs past its distance, so "abcd" three times is two copies of
  // 4, the second from the farthest match; then a run.
  EXPECT_EQ(pack(Bytes{'a', 'b', 'c', 'd', 'a', 'b', 'c', 'd', 'a', 'b', 'c', 'd', 'x', 'x', 'x', 'x'}, 4096),
            (Bytes{0x03, 'a', 'b', 'c', 'd', 0x80, 0x04, 0x00, 0x80, 0x08, 0x00, 0xC1, 'x'}));
  // Two literals, a run of four, a literal, a copy of 6.
  EXPECT_EQ(pack(Bytes{1, 1, 2, 2, 2, 2, 3, 1, 2, 2, 2, 2, 3}, 4096),
            (Bytes{0x01, 1, 1, 0xC1, 2, 0x00, 3, 0x82, 0x06, 0x00}));
}

TEST(BackPack, RefusesTooSmallAnOutput) {
  const Bytes in = randomBytes(9, 200, 256);
  // One byte short of the bound has to yield -1, not a cut-off result.
  Bytes out(GLcompressBackPackBound(in.size()) - 1);
  EXPECT_EQ(GLcompressBackPack(0, out.data(), out.size(), int(in.size()), in.data(), 4096, nullptr), -1);
}

TEST(BackPack, ReportsProgress) {
  // Static, so that the lambda needs no capture and converts to a plain function pointer. It is
  // cleared because its contents would carry over into a repeated run.
  static std::vector<int> seen;
  seen.clear();
  const Bytes in = randomBytes(11, 4000, 256);
  Bytes out(GLcompressBackPackBound(in.size()));
  GLcompressBackPack(0, out.data(), out.size(), int(in.size()), in.data(), 4096, [](int p) { seen.push_back(p); });
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_LE(seen.back(), 100);
}

}  // namespace
