// Benchmark: cached GLbitGet over 10,000 entries, per call and against std::unordered_map::find on the
// same keys in the same iterations; once with evenly spread ids and once with seeded random ids, which collide
// in both tables.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/xmem.h"
#include "data/xbit.h"
#include "inloop_baseline.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/bit/bit_writer.h"

namespace bench_bit_get {
namespace {

constexpr int kEntries = 10000;

enum class Keys { Spread, Random };

struct Fixture {
  std::vector<unsigned> keys;
  std::unordered_map<unsigned, void*> map;
  std::filesystem::path dir;

  explicit Fixture(Keys kind) {
    dir = std::filesystem::temp_directory_path() / ("quelm-bench-bit-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<tools::BitEntry> entries;
    std::mt19937 random(11);
    for (int i = 0; i < kEntries; ++i) {
      // Random ids stay unique: the low bits carry the index.
      const unsigned id =
          kind == Keys::Spread ? 0x10000u + unsigned(i) * 7 : ((random() & 0x7FFFu) << 14 | unsigned(i)) + 0x10000u;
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

// One fixture at a time: the cache and the container path are process-wide.
Fixture& fixture(Keys kind) {
  static std::unique_ptr<Fixture> f;
  static Keys current = Keys::Spread;
  if (!f || current != kind) {
    f.reset();
    f = std::make_unique<Fixture>(kind);
    current = kind;
  }
  return *f;
}

// One pass through the shuffled keys with GLbitGet, then the same pass with the map, in every iteration: both see
// the same load and cache state.
void BM_BitGetCached(benchmark::State& state) {
  Fixture& f = fixture(Keys(state.range(0)));
  bench::InLoopRatio ratio;
  for (auto _ : state) {
    ratio.work(state, [&f] {
      for (const unsigned id : f.keys) benchmark::DoNotOptimize(GLbitGet(id, 0, 1, 11));
    });
    ratio.base([&f] {
      for (const unsigned id : f.keys) benchmark::DoNotOptimize(f.map.find(id));
    });
  }
  const double lookups = double(state.iterations()) * double(f.keys.size());
  state.SetItemsProcessed(int64_t(lookups));
  state.counters["ns_per_get"] = ratio.workNanos(lookups);
  state.counters["x_unordered_map"] = ratio.ratio();
}
BENCHMARK(BM_BitGetCached)->ArgName("random_ids")->Arg(0)->Arg(1)->UseManualTime();

void BM_UnorderedMapFind(benchmark::State& state) {
  Fixture& f = fixture(Keys(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.map.find(f.keys[i]));
    if (++i == f.keys.size()) i = 0;
  }
}
BENCHMARK(BM_UnorderedMapFind)->ArgName("random_ids")->Arg(0)->Arg(1);

}  // namespace
}  // namespace bench_bit_get
