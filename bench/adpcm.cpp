// Benchmark: decoding ADPCM sample data to 16 bits, against a plain copy of the decoded size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "sound/xcompress_adpcm.h"

namespace bench_adpcm {
namespace {

constexpr int kCodeBytes = 1 << 20;  // 1 MiB of codes: 2 Mi samples, 4 MiB decoded

const std::vector<unsigned char>& noisyToneCodes() {
  static const std::vector<unsigned char> codes = [] {
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0, 1500);
    std::vector<short> tone(size_t(kCodeBytes) * 2);
    for (size_t i = 0; i < tone.size(); ++i)
      tone[i] =
          short(std::clamp(12000 * std::sin(2 * M_PI * 1000 * double(i) / 22050) + noise(random), -32768.0, 32767.0));
    std::vector<unsigned char> out(kCodeBytes);
    GLcompressADPCM16to4bitMono(tone.data(), int(tone.size()), out.data());
    return out;
  }();
  return codes;
}

// Random codes: no pattern for the branch predictor, and the index chain jumps all over its table.
const std::vector<unsigned char>& randomCodes() {
  static const std::vector<unsigned char> codes = [] {
    std::mt19937 random(11);
    std::vector<unsigned char> out(kCodeBytes);
    for (auto& c : out) c = static_cast<unsigned char>(random());
    return out;
  }();
  return codes;
}

// Each iteration decodes 1 MiB of codes and also copies the 4 MiB output size with memcpy; the decode time is the
// measured time, and "x_memcpy" the ratio of the two in this run.
void decode16(benchmark::State& state, const std::vector<unsigned char>& codes) {
  using clock = std::chrono::steady_clock;
  std::vector<short> out(size_t(kCodeBytes) * 2);
  std::vector<short> copy(out.size());
  double decodeSeconds = 0, copySeconds = 0;
  for (auto _ : state) {
    const auto t0 = clock::now();
    GLcompressADPCM4to16bitMono(codes.data(), kCodeBytes, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    const auto t1 = clock::now();
    std::memcpy(copy.data(), out.data(), out.size() * sizeof(short));
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
    const auto t2 = clock::now();
    const double decode = std::chrono::duration<double>(t1 - t0).count();
    decodeSeconds += decode;
    copySeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(decode);
  }
  const double samples = double(kCodeBytes) * 2 * double(state.iterations());
  state.counters["ns_per_sample"] = decodeSeconds * 1e9 / samples;
  state.counters["x_memcpy"] = copySeconds > 0 ? decodeSeconds / copySeconds : 0;
}

void BM_adpcmDecode16(benchmark::State& state) { decode16(state, noisyToneCodes()); }
BENCHMARK(BM_adpcmDecode16)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_adpcmDecode16RandomCodes(benchmark::State& state) { decode16(state, randomCodes()); }
BENCHMARK(BM_adpcmDecode16RandomCodes)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench_adpcm
