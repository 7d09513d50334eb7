// Benchmark: cached GLbitGet over 10,000 entries, per call and against std::unordered_map::find on the
// same keys.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/xmem.h"
#include "data/xbit.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/bit/bit_writer.h"

namespace {

constexpr int kEntries = 10000;

struct Fixture {
  std::vector<unsigned> keys;
  std::unordered_map<unsigned, void*> map;
  std::filesystem::path dir;

  Fixture() {
    dir = std::filesystem::temp_directory_path() / ("quelm-bench-bit-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<tools::BitEntry> entries;
    for (int i = 0; i < kEntries; ++i) {
      const unsigned id = 0x10000u + unsigned(i) * 7;
      entries.push_back({id, 0, tools::makeStoredEntry(0, 1, 11, 255, {}, tools::Bytes(64, uint8_t(i))), {}});
      keys.push_back(id);
    }
    const std::string path = (dir / "bench.bit").string();
    tools::writeFile(path, tools::writeReleaseBit(entries));
    GLmemInit(32 * 1024 * 1024);
    GLbitFilePath(path.c_str());
    for (const unsigned id : keys) map[id] = GLbitGet(id, 0, 1, 11);
    std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
  }
  ~Fixture() {
    GLbitExit();
    GLmemExit();
    std::filesystem::remove_all(dir);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

double mapNsPerFind() {
  Fixture& f = fixture();
  const auto start = std::chrono::steady_clock::now();
  constexpr int kRounds = 200;
  for (int r = 0; r < kRounds; ++r)
    for (const unsigned id : f.keys) benchmark::DoNotOptimize(f.map.find(id));
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  return took.count() / (double(kRounds) * f.keys.size());
}

void BM_BitGetCached(benchmark::State& state) {
  Fixture& f = fixture();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GLbitGet(f.keys[i], 0, 1, 11));
    if (++i == f.keys.size()) i = 0;
  }
  const auto start = std::chrono::steady_clock::now();
  for (const unsigned id : f.keys) benchmark::DoNotOptimize(GLbitGet(id, 0, 1, 11));
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  state.counters["x_unordered_map"] = took.count() / f.keys.size() / mapNsPerFind();
}
BENCHMARK(BM_BitGetCached);

void BM_UnorderedMapFind(benchmark::State& state) {
  Fixture& f = fixture();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.map.find(f.keys[i]));
    if (++i == f.keys.size()) i = 0;
  }
}
BENCHMARK(BM_UnorderedMapFind);

}  // namespace
