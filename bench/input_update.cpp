// Benchmark: one input update with every signal bound and full event buffers, and the dispatch-order rebuild.
#include <benchmark/benchmark.h>

#include <string>

#include "core/xtime.h"
#include "input/xinput.h"
#include "platform/clock.h"
#include "platform/input_keys.h"
#include "platform/input_scripted.h"

namespace bench_input_update {
namespace {

struct Setup {
  platform::ManualClock clock{1000};
  platform::ScriptedInput input;
  platform::ScriptedInputDevice* keyboard;
  platform::ScriptedInputDevice* mouse;

  Setup() {
    platform::clockSeam().install(&clock);
    platform::inputSeam().install(&input);
    keyboard = &input.addKeyboard();
    mouse = &input.addMouse();
    GLtimeDelta(0);
    GLinputInit(nullptr, nullptr);
    const auto keys = platform::keyboardObjects();
    // 1024 signals spread over the keys, every 32nd also on the mouse, every 7th with a modifier.
    for (int i = 0; i < kInputSignals; ++i) {
      GLinputSigDef(i, ("s" + std::to_string(i)).c_str(), i % 5);
      const unsigned a = 0x1000000u | keys[i % keys.size()].offset;
      const unsigned b = i % 32 ? kInputNone : 0x2000000u | (i % 64 ? 2u : 0u);
      const unsigned m = i % 7 ? kInputNone : 0x1000000u | platform::kKeyLeftShift;
      GLinputSigDef(i, a, b, m);
    }
    GLinputUpdate();
  }
  // Queues 50 events on both devices for each of the next frames, due one by one as the clock advances.
  void queueFrames(int frames) {
    const uint32_t now = clock.milliseconds();
    for (int f = 0; f < frames; ++f)
      for (int e = 0; e < 50; ++e) {
        keyboard->queue(platform::kKeyA + (e % 10), e % 2 ? 0 : 0x80, now + 1 + 16 * uint32_t(f));
        mouse->queue(platform::kMouseX, uint32_t(e % 3 - 1), now + 1 + 16 * uint32_t(f));
      }
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_inputUpdateAllSignalsBound(benchmark::State& state) {
  Setup& s = setup();
  // The events are queued a batch of frames ahead, outside the timing; each update reads one frame's worth.
  constexpr int kBatch = 512;
  int left = 0;
  for (auto _ : state) {
    if (left == 0) {
      state.PauseTiming();
      s.queueFrames(kBatch);
      state.ResumeTiming();
      left = kBatch;
    }
    s.clock.advance(16);
    GLinputUpdate();
    --left;
  }
}
BENCHMARK(BM_inputUpdateAllSignalsBound);

void BM_inputDispatchRebuild(benchmark::State& state) {
  Setup& s = setup();
  for (auto _ : state) {
    GLinputSigActive(0, false);  // marks the order stale
    GLinputSigActive(0, true);
    s.clock.advance(16);
    GLinputUpdate();
  }
}
BENCHMARK(BM_inputDispatchRebuild);

}  // namespace
}  // namespace bench_input_update
