// Method-2 unpacking: the wide-copy decoder (with the widest moves and with 16-byte ones) gives the same verdict and
// bytes as a plain token-by-token decoder on random token streams (damaged ones included) and on the packer's own
// output, and writes nothing past the unpacked size.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "data/xbit.h"
#include "data/xbitfile.h"
#include "tools/lib/bit/bit_entries.h"

namespace {

using Bytes = tools::Bytes;

struct StreamShape {
  std::string what;
  unsigned maxDistance;  // copies reach back 1..maxDistance (some past the start)
  unsigned longShare;    // in 8: literals longer than 64 bytes
  bool damage;           // flip a byte, cut the end or name a wrong size
};

// A random token stream and the size it unpacks to (when undamaged).
std::pair<Bytes, size_t> randomStream(std::mt19937& random, const StreamShape& shape) {
  Bytes s;
  size_t size = 0;
  const unsigned tokens = 1 + random() % 400;
  for (unsigned t = 0; t < tokens; ++t) {
    const unsigned pick = random() % 3;
    if (pick == 0 || size == 0) {
      const unsigned n = random() % 8 < shape.longShare ? 65 + random() % 64 : 1 + random() % 64;
      s.push_back(static_cast<unsigned char>(n - 1));
      for (unsigned k = 0; k < n; ++k) s.push_back(static_cast<unsigned char>(random()));
      size += n;
    } else if (pick == 1) {
      const unsigned n = 4 + random() % 64;
      const unsigned d = 1 + random() % std::min<size_t>(shape.maxDistance, size + (shape.damage ? 8 : 0));
      s.insert(s.end(), {static_cast<unsigned char>(0x80 | (n - 4)), static_cast<unsigned char>(d),
                         static_cast<unsigned char>(d >> 8)});
      size += n;
    } else {
      const unsigned n = 3 + random() % 64;
      s.insert(s.end(), {static_cast<unsigned char>(0xC0 | (n - 3)), static_cast<unsigned char>(random())});
      size += n;
    }
  }
  if (shape.damage) {
    switch (random() % 3) {
      case 0:
        s[random() % s.size()] ^= static_cast<unsigned char>(1 + random() % 255);
        break;
      case 1:
        s.resize(random() % s.size());
        break;
      default:
        size += random() % 2 ? 1 : size_t(0) - 1;
    }
  }
  return {s, size};
}

// The plain decoder against each of the engine's paths, each called on its own (GLbitUnpack would pick one of them
// and hide the others), and against GLbitUnpack itself; every path must also leave the guard bytes behind its
// output untouched. The AVX2 path is checked wherever the processor has AVX2.
using UnpackPath = bool (*)(const unsigned char*, size_t, unsigned char*, size_t);
bool dispatched(const unsigned char* in, size_t inSize, unsigned char* out, size_t outSize) {
  Bytes copy(in, in + inSize);
  return GLbitUnpack(2, copy.data(), copy.size(), out, outSize);
}
struct NamedPath {
  const char* name;
  UnpackPath fn;
};
std::vector<NamedPath> unpackPaths() {
  std::vector<NamedPath> paths{{"GLbitUnpack", dispatched},
                               {"16-byte moves", GLbitUnpackBackReferenceSse2},
                               {"token by token", GLbitUnpackBackReferenceExact}};
  if (GLbitHasAvx2()) paths.push_back({"32-byte moves", GLbitUnpackBackReferenceAvx2});
  return paths;
}

void expectSameAsPlain(const Bytes& stream, size_t size) {
  Bytes want(size);
  const bool wantOk = tools::plainBackReferenceUnpack(stream, want);
  constexpr size_t kGuard = 128;
  for (const NamedPath& path : unpackPaths()) {
    SCOPED_TRACE(path.name);
    Bytes got(size + kGuard, 0xEE);
    const bool ok = path.fn(stream.data(), stream.size(), got.data(), size);
    ASSERT_EQ(ok, wantOk);
    for (size_t k = size; k < got.size(); ++k) ASSERT_EQ(got[k], 0xEE) << "wrote past the output at " << k;
    if (ok) {
      ASSERT_EQ(Bytes(got.begin(), got.begin() + std::ptrdiff_t(size)), want);
    }
  }
}

// The machine the tests run on tells which paths exist; a machine with AVX2 must check the 32-byte path (and
// GLbitUnpack must take it), else that path could be broken unseen.
TEST(BackReferenceUnpack, EveryPathOfThisMachineIsChecked) {
  const bool avx2 = __builtin_cpu_supports("avx2");
  EXPECT_EQ(GLbitHasAvx2(), avx2);
  EXPECT_EQ(unpackPaths().size(), avx2 ? 4u : 3u);
  const unsigned char literal[] = {0x02, 'a', 'b', 'c'};
  unsigned char out[3] = {};
  EXPECT_EQ(GLbitUnpackBackReferenceAvx2(literal, sizeof literal, out, sizeof out), avx2);
}

TEST(BackReferenceUnpack, MatchesAPlainDecoderOnRandomStreams) {
  const StreamShape shapes[] = {
      {"far copies", 4096, 0, false},        {"overlapping near copies", 8, 0, false},
      {"long literals", 300, 4, false},      {"damaged, far copies", 4096, 1, true},
      {"damaged, near copies", 16, 1, true}, {"copies of 64 back", 64, 0, false},
  };
  for (const StreamShape& shape : shapes) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
      SCOPED_TRACE(shape.what + " round " + std::to_string(round));
      const auto [stream, size] = randomStream(random, shape);
      expectSameAsPlain(stream, size);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(BackReferenceUnpack, MatchesAPlainDecoderOnPackerOutput) {
  for (unsigned seed = 0; seed < 30; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    // Texture-like input: flat stretches, noise and rows repeating a few bytes back.
    Bytes in;
    while (in.size() < 20000) {
      const unsigned n = 1 + random() % 90;
      switch (random() % 3) {
        case 0:
          in.insert(in.end(), n, static_cast<unsigned char>(random()));
          break;
        case 1:
          for (unsigned k = 0; k < n; ++k) in.push_back(static_cast<unsigned char>(random() % (2 + seed)));
          break;
        default:
          for (unsigned k = 0; k < n && in.size() > 40; ++k) in.push_back(in[in.size() - 1 - seed % 40]);
      }
    }
    Bytes packed(GLcompressBackPackBound(in.size()));
    const int n = GLcompressBackPack(0, packed.data(), packed.size(), int(in.size()), in.data(), 4096, nullptr);
    ASSERT_GT(n, 0);
    packed.resize(size_t(n));
    expectSameAsPlain(packed, in.size());
    Bytes out(in.size());
    ASSERT_TRUE(GLbitUnpack(2, packed.data(), packed.size(), out.data(), out.size()));
    EXPECT_EQ(out, in);
  }
}

}  // namespace
