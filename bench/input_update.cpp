// Benchmark: one input update with every signal bound and full event buffers, and the dispatch-order rebuild.
#include <benchmark/benchmark.h>

#include <string>

#include "core/xtime.h"
#include "input/xinput.h"
#include "platform/clock.h"
#include "platform/input_keys.h"
#include "platform/input_scripted.h"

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
  // Fills both buffers with 50 events for the next update.
  void queueFrame() {
    const uint32_t now = clock.milliseconds();
    for (int e = 0; e < 50; ++e) {
      keyboard->queue(platform::kKeyA + (e % 10), e % 2 ? 0 : 0x80, now + 1);
      mouse->queue(platform::kMouseX, uint32_t(e % 3 - 1), now + 1);
    }
    clock.advance(16);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_inputUpdateAllSignalsBound(benchmark::State& state) {
  Setup& s = setup();
  for (auto _ : state) {
    state.PauseTiming();
    s.queueFrame();
    state.ResumeTiming();
    GLinputUpdate();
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
