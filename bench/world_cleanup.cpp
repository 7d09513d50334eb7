// The world's cleanup between games: 10,000 objects of which a tenth are kept (options, speech channels) and the rest
// destroyed, per object, and as a ratio to one is-a enumeration of the same objects against the kept classes.
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/xcrc32.h"
#include "debug/lib/libmain.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/menu/sl_speech2.h"
#include "game/scripts/world/sl_initexit.h"
#include "game/scripts/world/sl_world.h"

namespace bench_world_cleanup {
namespace {

void quiet(const char*, ...) {}

struct o_cleanupbench : o_loadsaveobject {
  int32_t value;
};

void registerBenchClass() { SLclass<o_cleanupbench>("cleanupbench", 1).add(); }

constexpr int kObjects = 10000;

// The world (without its init: no options file, no intro) and the objects in list order, every tenth kept: the
// first of them the options, as the game has one, the others speech channels (the options write their file at
// their exit, which would otherwise be a thousand writes an iteration outside the timed part).
TXslObject* makeObjects() {
  TXslObject* world = SL_create(SLclassIndex<o_world>);
  for (int i = 0; i < kObjects; ++i)
    SL_create(i % 10 != 0 ? SLclassIndex<o_cleanupbench> : i == 0 ? SLclassIndex<o_options> : SLclassIndex<o_speech2>);
  return world;
}

// What one pass over the objects costs when it asks each whether it is one of the kept classes.
int enumerateKept() {
  static const uint32_t kKept[] = {GLcrc32("world"),      GLcrc32("initexit"),       GLcrc32("debugger"),
                                   GLcrc32("options"),    GLcrc32("profile_viewer"), GLcrc32("speech2"),
                                   GLcrc32("func_dialog")};
  int kept = 0;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    for (const uint32_t id : kKept)
      if (GLslcppObjectIsA(o, id)) {
        ++kept;
        break;
      }
  return kept;
}

void BM_WorldCleanup(benchmark::State& state) {
  D_safelog = quiet;
  GLgameAddHostClasses();
  static const bool added = (GLslcppAddClassRegistrar(&registerBenchClass), true);
  (void)added;
  GLslcppInit();
  double cleanupSeconds = 0, enumerationSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TXslObject* world = makeObjects();
    const auto e0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(enumerateKept());
    const auto e1 = std::chrono::steady_clock::now();
    enumerationSeconds += std::chrono::duration<double>(e1 - e0).count();
    state.ResumeTiming();
    const auto c0 = std::chrono::steady_clock::now();
    SL_call(world, slot_world_cleanup);
    cleanupSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count();
    state.PauseTiming();
    if (GLslcppObjectCount() != 1 + kObjects / 10) state.SkipWithError("cleanup kept the wrong objects");
    GLslcppDestroyAllObjects();
    SL_collect();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
  state.counters["ns_per_object"] = cleanupSeconds * 1e9 / double(state.iterations() * kObjects);
  state.counters["ratio_to_enumeration"] = enumerationSeconds > 0 ? cleanupSeconds / enumerationSeconds : 0;
}
BENCHMARK(BM_WorldCleanup)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench_world_cleanup
