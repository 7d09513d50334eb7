// Benchmark: unpacking a 1 MB texture-like entry with methods 1 and 2 (a hand-built stream, also with 16-byte
// moves only, and the packer's own output), against a memcpy of the output size in the same iterations.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "data/xbit.h"
#include "inloop_baseline.h"
#include "tools/lib/bit/bit_entries.h"

namespace bench_bit_decode {
namespace {

constexpr size_t kSize = 1 << 20;

// Texture-like texels: flat areas, noisy stretches and rows that repeat the row above.
tools::Bytes texels() {
  std::mt19937 random(3);
  tools::Bytes out;
  out.reserve(kSize);
  while (out.size() < kSize) {
    const unsigned pick = random() % 3;
    const size_t n = std::min<size_t>(kSize - out.size(), 16 + random() % 48);
    if (pick == 0) {
      out.insert(out.end(), n, static_cast<uint8_t>(random()));
    } else {
      for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(random()));
    }
  }
  return out;
}

// The method-2 stream: runs, literals and copies from a fixed distance (one 256-texel row back).
tools::BackRefStream backRefStream() {
  std::mt19937 random(5);
  tools::BackRefStream s;
  tools::Bytes row(256);
  for (auto& b : row) b = static_cast<uint8_t>(random());
  s.literal(row);
  while (s.unpackedSize() + 67 <= kSize) {
    switch (random() % 3) {
      case 0:
        s.run(static_cast<uint8_t>(random()), 3 + random() % 64);
        break;
      case 1: {
        tools::Bytes lit(1 + random() % 64);
        for (auto& b : lit) b = static_cast<uint8_t>(random());
        s.literal(lit);
        break;
      }
      default:
        s.copy(256, 4 + random() % 64);
    }
  }
  s.literal(tools::Bytes(kSize - s.unpackedSize(), 1));
  return s;
}

// Method 0 here stands for method 2 with 16-byte moves only (the decoder of processors without AVX2).
void decode(benchmark::State& state, unsigned method, tools::Bytes packed, size_t outSize) {
  tools::Bytes out(outSize);
  bench::InLoopRatio ratio;
  bench::FrameMemcpy baseline(outSize);
  for (auto _ : state) {
    bool ok = false;
    ratio.work(state, [&] {
      ok = method ? GLbitUnpack(method, packed.data(), packed.size(), out.data(), out.size())
                  : GLbitUnpackBackReferenceSse2(packed.data(), packed.size(), out.data(), out.size());
      benchmark::ClobberMemory();
    });
    if (!ok) state.SkipWithError("damaged");
    ratio.base(baseline);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(outSize));
  state.counters["x_memcpy"] = ratio.ratio();
}

void BM_DecodeRunLength(benchmark::State& state) {
  static const tools::Bytes packed = tools::runLengthEncode(texels());
  decode(state, 1, packed, kSize);
}
BENCHMARK(BM_DecodeRunLength)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DecodeBackReference(benchmark::State& state) {
  static const tools::BackRefStream stream = backRefStream();
  decode(state, 2, stream.bytes(), stream.unpackedSize());
}
BENCHMARK(BM_DecodeBackReference)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DecodeBackReferenceSse2(benchmark::State& state) {
  static const tools::BackRefStream stream = backRefStream();
  decode(state, 0, stream.bytes(), stream.unpackedSize());
}
BENCHMARK(BM_DecodeBackReferenceSse2)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DecodeBackReferencePackerOutput(benchmark::State& state) {
  static const tools::Bytes packed = tools::backPack(texels());
  decode(state, 2, packed, kSize);
}
BENCHMARK(BM_DecodeBackReferencePackerOutput)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Memcpy(benchmark::State& state) {
  tools::Bytes a(kSize, 1), b(kSize);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), kSize);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kSize));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench_bit_decode
