// Benchmark: one ambient sound update with 500 sources and a listener walking through the level box, per call,
// with its ratio to a plain loop over the 500 squared distances timed in the same run.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/xmem.h"
#include "per_item_timing.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "sound/xsound_a3d.h"
#include "sound/xsound_ambient.h"

namespace bench_ambient {
namespace {

const CXvec3 kMin{0, 0, 0}, kMax{256, 64, 256};

float noDamp(CXvec3&, CXvec3&) { return 0.5f; }

struct Setup {
  platform::ManualClock clock{1000};
  platform::NullAudio audio;
  platform::FakeEnvironment environment;
  std::vector<CXvec3> sources;
  std::vector<CXvec3> path;

  Setup() {
    platform::clockSeam().install(&clock);
    platform::audioSeam().install(&audio);
    platform::environmentSeam().install(&environment);
    GLmemInit(32 << 20);
    GLsoundThreadEnable(false);
    GLsoundInit(nullptr, noDamp);
    GLsoundAmbientInit(kMin, kMax, 4);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> x(1, 255), y(1, 63);
    for (int i = 0; i < kSoundAmbientRecords; ++i) {
      sources.push_back({x(rng), y(rng), x(rng)});
      GLsoundAmbientAdd(0x100 + unsigned(i % 8), sources.back(), true, 5, 40, 10000 + (i & 1));
    }
    // A walk through the box, a little over a unit per frame.
    for (int i = 0; i < 1024; ++i) path.push_back({8 + 0.23f * float(i), 32, 8 + 0.2f * float(i)});
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

template <class Step>
double nanosPerCall(Step step) {
  const Setup& s = setup();
  return bench::nanosPerItem(s.path.size(), [&](size_t i) { return step(s.path[i]); });
}

void BM_ambientUpdate(benchmark::State& state) {
  Setup& s = setup();
  double update = 0, loop = 0;
  for (auto _ : state) {
    update += nanosPerCall([](const CXvec3& l) {
      GLsoundAmbientUpdate(l);
      return 0.0f;
    });
    loop += nanosPerCall([&s](const CXvec3& l) {
      float sum = 0;
      for (const CXvec3& p : s.sources) sum += (p - l).length2();
      return sum;
    });
  }
  bench::pairCounters(state, "update", update, "distances", loop);
}
BENCHMARK(BM_ambientUpdate)->Iterations(20);

}  // namespace
}  // namespace bench_ambient
