// Benchmark: the cost of reading the engine clock, real and fixed-step.
#include <benchmark/benchmark.h>

#include "core/xtime.h"

static void BM_timeGetReal(benchmark::State& state) {
  GLtimeDelta(0);
  for (auto _ : state) benchmark::DoNotOptimize(GLtimeGet());
}
BENCHMARK(BM_timeGetReal);

static void BM_timeGetStepped(benchmark::State& state) {
  GLtimeDelta(66);
  for (auto _ : state) benchmark::DoNotOptimize(GLtimeGet());
  GLtimeDelta(0);
}
BENCHMARK(BM_timeGetStepped);
