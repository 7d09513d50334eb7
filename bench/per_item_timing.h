// Wall-clock nanoseconds per item of a loop over a benchmark's fixed inputs, and the counters of a pair of such
// figures: a query and the plain scan (or loop) it is measured against, both timed in the same iteration.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace bench {

// Runs step(i) for i in [0, count) and gives the nanoseconds per call; the steps' sum is kept from the optimizer.
template <class Step>
double nanosPerItem(size_t count, Step step) {
  const auto start = std::chrono::steady_clock::now();
  double sum = 0;
  for (size_t i = 0; i < count; ++i) sum += double(step(i));
  benchmark::DoNotOptimize(sum);
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / double(count);
}

// Counters "<name>_ns", "<base>_ns" and "<name>_to_<base>" from the sums of all iterations' figures.
inline void pairCounters(benchmark::State& state, const std::string& name, double nanos, const std::string& base,
                         double baseNanos) {
  state.counters[name + "_ns"] = nanos / double(state.iterations());
  state.counters[base + "_ns"] = baseNanos / double(state.iterations());
  state.counters[name + "_to_" + base] = nanos / baseNanos;
}

}  // namespace bench
