// Keyed statistics counts: 10,000 keys a frame with the frame's flush, beside incrementing a hash map on the
// same keys.
#include <benchmark/benchmark.h>

#include <unordered_map>

#include "core/xprofile_stat.h"
#include "platform/environment.h"

namespace bench_profstat {
namespace {

constexpr int kKeys = 10000;

void BM_ProfileStatKeyedCountWithFlush(benchmark::State& state) {
  platform::FakeEnvironment env;
  env.set("GLOPTIONS", "stat");
  GLprofileStatReset();
  GLprofileStatStart(env, "/nonexistent");
  const int id = GLprofileStatGetId("Memory usage");
  for (auto _ : state) {
    // Multiples of 7919 keep the keys distinct yet spread out: k = 0, 1, 2 give 0, 7919, 15838,
    // and the last, 9999 * 7919 = 79,182,081, still fits an int.
    for (int k = 0; k < kKeys; ++k) _GLprofileStatCount(id, 64, k * 7919, int(0x80000000u));
    // Flushed inside the timed loop, so each counted item carries 1/10,000 of a flush.
    _GLprofileStatFlush();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
  GLprofileStatReset();
}
BENCHMARK(BM_ProfileStatKeyedCountWithFlush);

void BM_UnorderedMapIncrement(benchmark::State& state) {
  // Lives across iterations, so only the first pass inserts nodes; later passes time finding and
  // incrementing existing entries.
  std::unordered_map<uint64_t, int> counts;
  for (auto _ : state) {
    for (int k = 0; k < kKeys; ++k) ++counts[GLprofileStatKey(k * 7919, int(0x80000000u))];
    benchmark::DoNotOptimize(counts.size());
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_UnorderedMapIncrement);

}  // namespace
}  // namespace bench_profstat
