// Linking a level's entities: fixup of 1,000 global entities each naming two targets, per entity, and as a ratio
// to one linear scan of the entity table for a name (the lookup every target name costs at least once). Animating
// lights: 256 flickering light animators stepped a frame, per object, as a ratio to stepping as many objects that
// do nothing.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstring>
#include <string>

#include "core/xcrc32.h"
#include "core/xmem.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "game/scripts/world/sl_global_entity.h"
#include "game/scripts/world/sl_initexit.h"
#include "game/scripts/world/sl_light_sl.h"
#include "level/xlev1_load.h"
#include "natives/xsl_nat_entity.h"
#include "natives/xsl_nat_hooks.h"
#include "natives/xsl_nat_lev1load.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "tools/lib/level/lev1_testgen.h"

namespace bench_entities {
namespace {

constexpr uint32_t kLevel = 0x00007300;
constexpr int kEntities = 1000;

void quiet(const char*, ...) {}

// Seconds of this thread's processor time: the machine is shared, so wall time would count the others' work.
double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::string nameOf(int i) { return "e" + std::to_string(i % kEntities); }

// Entity i names entities i + 1 and i + 500 (mode open) in its first list.
tools::Lev1Builder level() {
  tools::Lev1Builder b = tools::lev1OneRoom();
  for (int i = 0; i < kEntities; ++i)
    b.addEntity({.className = "global_entity",
                 .props = {{"name", nameOf(i)}, {"#17208748", nameOf(i + 1) + "/" + nameOf(i + 500) + ".open"}}});
  return b;
}

// The entity whose name is the text, by one walk over the table.
int scan(const char* name) {
  for (int i = 0; i < fA_lev1entities(); ++i)
    if (const char* n = GLslEntityProperty(i, GLcrc32("name")); n && std::strcmp(n, name) == 0) return i;
  return -1;
}

void BM_FixupOfThousandEntities(benchmark::State& state) {
  D_safelog = quiet;
  GLgameAddHostClasses();
  GLslcppInit();
  GLmemInit(64 * 1024 * 1024);
  GLlev1Init();
  GLslHooks() = GLslHooksEmpty();
  double fixupSeconds = 0, scanSeconds = 0;
  int64_t scans = 0;
  {
    const tools::Lev1TestEntries served(kLevel, level().build());
    fC_lev1load(kLevel, kLevel + kLev1EntityIdOffset);
    const std::string last = nameOf(kEntities - 1);
    for (auto _ : state) {
      state.PauseTiming();
      auto* loader = SL_new<o_level>();
      std::vector<o_global_entity*> made;
      for (int i = 0; i < fA_lev1entities(); ++i) {
        if (fB_lev1entityclass(i) != GLcrc32("global_entity")) continue;
        loader->entity = i;
        made.push_back(static_cast<o_global_entity*>(SL_newByName("global_entity", static_cast<TXslObject*>(loader))));
      }
      const double s0 = cpuSeconds();
      for (int k = 0; k < 100; ++k, ++scans) benchmark::DoNotOptimize(scan(last.c_str()));
      scanSeconds += cpuSeconds() - s0;
      state.ResumeTiming();
      const double f0 = cpuSeconds();
      for (o_global_entity* e : made) SL_call(e, slot_global_fixup);
      fixupSeconds += cpuSeconds() - f0;
      state.PauseTiming();
      if (made.back()->targets.size() != 2) state.SkipWithError("fixup did not fill the list");
      GLslcppDestroyAllObjects();
      SL_collect();
      state.ResumeTiming();
    }
    GLslLevelExit();
  }
  GLbitExit();
  GLmemExit();
  const double perEntity = fixupSeconds / double(state.iterations() * kEntities);
  const double perScan = scans ? scanSeconds / double(scans) : 0;
  state.SetItemsProcessed(state.iterations() * kEntities);
  state.counters["us_per_entity"] = perEntity * 1e6;
  state.counters["us_per_scan"] = perScan * 1e6;
  state.counters["ratio_to_scan"] = perScan > 0 ? perEntity / perScan : 0;
}
BENCHMARK(BM_FixupOfThousandEntities)->Unit(benchmark::kMillisecond);

struct o_bench_idle : TXslObject {};
void s1_bench_idle_start(o_bench_idle*) {}
void registerIdle() {
  if (GLslcppClassFind(GLcrc32("bench_idle"))) return;
  SLclass<o_bench_idle, void>("bench_idle", kLightSlPriority).state<nullptr, &s1_bench_idle_start>("start").add();
}

constexpr int kLights = 256;
constexpr int kFramesARound = 50;

// Steps every object of the animators' priority for a round of frames of 16 ms; the seconds it took.
double stepRound(unsigned& time) {
  const double t0 = cpuSeconds();
  for (int f = 0; f < kFramesARound; ++f) {
    time += 16;
    GLslcppStepObjects(time, kLightSlPriority, kLightSlPriority);
  }
  return cpuSeconds() - t0;
}

void BM_FlickeringLightsAgainstIdleObjects(benchmark::State& state) {
  D_safelog = quiet;
  GLgameAddHostClasses();
  static const bool added = (GLslcppAddClassRegistrar(&registerIdle), true);
  (void)added;
  GLslcppInit();
  GLmemInit(64 * 1024 * 1024);
  GLlev1Init();
  GLslHooks() = GLslHooksEmpty();
  double lightSeconds = 0, idleSeconds = 0;
  {
    const tools::Lev1TestEntries served(kLevel, tools::lev1OneRoom().build());
    fC_lev1load(kLevel, kLevel + kLev1EntityIdOffset);
    unsigned time = 1000;
    for (auto _ : state) {
      state.PauseTiming();
      for (int i = 0; i < kLights; ++i) {
        auto* light = SL_new<o_light_sl>(static_cast<TXslObject*>(nullptr));
        light->style = 20 + i % 4;
      }
      stepRound(time);  // into their flicker states
      state.ResumeTiming();
      lightSeconds += stepRound(time);
      state.PauseTiming();
      GLslcppDestroyAllObjects();
      SL_collect();
      for (int i = 0; i < kLights; ++i) SL_newByName("bench_idle");
      stepRound(time);
      idleSeconds += stepRound(time);
      GLslcppDestroyAllObjects();
      SL_collect();
      state.ResumeTiming();
    }
    GLslLevelExit();
  }
  GLbitExit();
  GLmemExit();
  const double steps = double(state.iterations()) * kFramesARound * kLights;
  state.SetItemsProcessed(int64_t(steps));
  state.counters["ns_per_light"] = lightSeconds / steps * 1e9;
  state.counters["ns_per_idle"] = idleSeconds / steps * 1e9;
  state.counters["ratio_to_idle"] = idleSeconds > 0 ? lightSeconds / idleSeconds : 0;
}
BENCHMARK(BM_FlickeringLightsAgainstIdleObjects)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench_entities
