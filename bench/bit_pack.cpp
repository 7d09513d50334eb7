// Benchmark: the back-reference packer on 1 MB of texture-like data with the full window, its speed and the
// ratio of its time to unpacking the result.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include "data/xbit.h"
#include "data/xbitfile.h"
#include "tools/lib/bit/bit_entries.h"

namespace bench_bit_pack {
namespace {

constexpr size_t kSize = 1 << 20;

// Texture-like texels: 256-texel rows of flat areas and noise from a small palette, some rows repeating an
// earlier one with small changes.
tools::Bytes texels() {
  std::mt19937 random(7);
  tools::Bytes out;
  out.reserve(kSize);
  while (out.size() < kSize) {
    if (out.size() >= 256 * 8 && random() % 3 == 0) {
      const size_t from = out.size() - 256 * (1 + random() % 8);
      for (size_t i = 0; i < 256; ++i) out.push_back(random() % 16 == 0 ? uint8_t(random()) : out[from + i]);
      continue;
    }
    for (size_t x = 0; x < 256;) {
      const size_t n = std::min<size_t>(256 - x, 4 + random() % 40);
      if (random() % 2)
        out.insert(out.end(), n, uint8_t(random() % 32));
      else
        for (size_t i = 0; i < n; ++i) out.push_back(uint8_t(random() % 32));
      x += n;
    }
  }
  out.resize(kSize);
  return out;
}

double unpackNs(const tools::Bytes& packed) {
  tools::Bytes in = packed, out(kSize);
  constexpr int kRounds = 20;
  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < kRounds; ++r) {
    GLbitUnpack(2, in.data(), in.size(), out.data(), out.size());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

void BM_BackPack(benchmark::State& state) {
  static const tools::Bytes data = texels();
  const int window = int(state.range(0));
  tools::Bytes out(GLcompressBackPackBound(kSize));
  int packed = 0;
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    packed = GLcompressBackPack(0, out.data(), out.size(), int(kSize), data.data(), window, nullptr);
    benchmark::ClobberMemory();
    total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    ++runs;
  }
  state.SetBytesProcessed(runs * int64_t(kSize));
  out.resize(size_t(packed));
  state.counters["packed_%"] = 100.0 * packed / kSize;
  if (runs) state.counters["x_unpack"] = total / runs / unpackNs(out);
}
BENCHMARK(BM_BackPack)->Arg(65535)->Arg(tools::kDefaultPackWindow)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench_bit_pack
