// One logic step of 1,000 resting items (turning, grown in), per item, and as a ratio to the stepper's walk over
// 1,000 objects whose state does nothing, timed in the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/player/sl_items.h"
#include "game/scripts/world/sl_initexit.h"
#include "game_bench_world.h"
#include "inloop_baseline.h"

namespace bench_items {
namespace {

constexpr int kItems = 1000;
constexpr int kItemPriority = 3;
constexpr int kEmptyPriority = 2;

struct o_itembench_empty : o_loadsaveobject {};
void s1_itembench_empty_idle(o_itembench_empty*) {}

void registerEmptyClass() {
  if (GLslcppClassFind(GLcrc32("itembench_empty"))) return;
  SLclass<o_itembench_empty>("itembench_empty", kEmptyPriority).state<nullptr, &s1_itembench_empty_idle>("idle").add();
}

void BM_StepOfRestingItems(benchmark::State& state) {
  GLgameAddHostClasses();
  gamebench::ScriptWorld world;
  registerEmptyClass();
  unsigned time = 1000;
  r_vector at{0, 0, 0}, turn{0, 0, 0};
  for (int i = 0; i < kItems; ++i) {
    auto* item = static_cast<o_item*>(SL_newByName<r_vector&, r_vector&>("ammo_energie_zellen_50", at, turn));
    item->rotieren = 1;
    SL_stateset(item, GLcrc32("physics_aus"));
    auto* empty = SL_new<o_itembench_empty>();
    SL_stateset(empty, GLcrc32("idle"));
  }
  for (int i = 0; i < 3; ++i) GLslcppStepObjects(time += 20, kItemPriority, kItemPriority);  // all at rest now
  bench::InLoopRatio ratio;
  for (auto _ : state) {
    ratio.work(state, [&] { GLslcppStepObjects(time += 20, kItemPriority, kItemPriority); });
    ratio.base([&] { GLslcppStepObjects(time, kEmptyPriority, kEmptyPriority); });
  }
  state.SetItemsProcessed(state.iterations() * kItems);
  state.counters["ns_per_item"] = ratio.workNanos(double(state.iterations())) / kItems;
  state.counters["x_empty_walk"] = ratio.ratio();
  GLslcppDestroyAllObjects();
}
BENCHMARK(BM_StepOfRestingItems)->UseManualTime();

}  // namespace
}  // namespace bench_items
