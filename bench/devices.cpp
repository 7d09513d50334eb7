// A frame of the level's moving devices: 100 doors opening and closing and 20 lifts riding up and down (their
// logic and the engine's entity moves), per entity, and as a ratio to as many bare entity moves in the same run.
#include <benchmark/benchmark.h>
#include <time.h>

#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xmem.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "game/physics/moveentity.h"
#include "game/scripts/world/sl_func_door.h"
#include "game/scripts/world/sl_func_plat.h"
#include "game/scripts/world/sl_initexit.h"
#include "level/xlev1_load.h"
#include "natives/xsl_nat_hooks.h"
#include "natives/xsl_nat_lev1load.h"
#include "natives/xsl_natives.h"
#include "tools/lib/level/lev1_motion_fixtures.h"
#include "tools/lib/level/lev1_testgen.h"

namespace bench_devices {
namespace {

constexpr uint32_t kLevel = 0x00007400;
constexpr int kDoors = 100;
constexpr int kLifts = 20;

void quiet(const char*, ...) {}

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::string text(float editor) { return std::to_string(int(editor)); }

// Doors: a 10 x 10 grid of small slabs rising by their height and falling again at once; lifts: a row of slabs
// riding two units up and down without end.
tools::Lev1Builder level() {
  tools::Lev1Builder b = tools::lev1MotionRoom();
  for (int i = 0; i < kDoors; ++i) {
    const float x = 1 + float(i % 10) * 1.4f, z = 1 + float(i / 10) * 1.0f;
    b.addEntity({.className = "func_door",
                 .props = {{"name", "d" + std::to_string(i)}, {"angle", "-1"}, {"wait", "0"}, {"speed", "64"}},
                 .geometry = tools::lev1BoxPlanes({x, -2, z}, {x + 0.5f, -1, z + 0.5f}),
                 .material = "metal"});
  }
  for (int i = 0; i < kLifts; ++i) {
    const float x = 1 + float(i % 10) * 1.4f, z = 12 + float(i / 10) * 1.5f;
    const std::string top = "t" + std::to_string(i);
    b.addEntity({.className = "func_plat",
                 .props = {{"name", "l" + std::to_string(i)},
                           {"target_position", top},
                           {"spawnflags", "20"},
                           {"wait", "0"},
                           {"speed", "64"}},
                 .geometry = tools::lev1BoxPlanes({x, -1, z}, {x + 1, -0.5f, z + 1}),
                 .material = "metal"});
    // The top position two units up ("origin" in editor units: x, z, -y).
    b.addEntity({.className = "func_plat_pos",
                 .props = {{"name", top},
                           {"origin", text((x + 0.5f) * 32) + " " + text((z + 0.5f) * 32) + " " + text(2.75f * 32)}}});
  }
  return b;
}

void BM_FrameOfDoorsAndLifts(benchmark::State& state) {
  D_safelog = quiet;
  GLgameAddHostClasses();
  GLslcppInit();
  GLmemInit(64 * 1024 * 1024);
  GLlev1Init();
  GLslHooks() = GLslHooksEmpty();
  double frameSeconds = 0, moveSeconds = 0;
  int64_t frames = 0, moves = 0;
  {
    const tools::Lev1TestEntries served(kLevel, level().build());
    fC_lev1load(kLevel, kLevel + kLev1EntityIdOffset);
    auto* loader = SL_new<o_level>();
    std::vector<TXslObject*> devices;
    for (int i = 0; i < fA_lev1entities(); ++i) {
      const uint32_t key = fB_lev1entityclass(i);
      const char* cls = key == GLcrc32("func_door")       ? "func_door"
                        : key == GLcrc32("func_plat")     ? "func_plat"
                        : key == GLcrc32("func_plat_pos") ? "func_plat_pos"
                                                          : nullptr;
      if (!cls) continue;
      loader->entity = i;
      devices.push_back(SL_newByName(cls, static_cast<TXslObject*>(loader)));
    }
    for (TXslObject* o : devices) SL_call(o, slot_global_fixup);
    std::vector<TXslObject*> moving;
    for (TXslObject* o : devices)
      if (!GLslcppObjectIsA(o, "func_plat_pos") || GLslcppObjectIsA(o, "func_plat")) moving.push_back(o);
    unsigned time = 1000;
    for (auto _ : state) {
      const double f0 = cpuSeconds();
      time += 20;
      for (TXslObject* o : moving) {
        if (GLslcppObjectIsA(o, "func_door") && o->stateCrc == GLcrc32("start"))
          SL_call(o, slot_baseentity_trigger, static_cast<TXslObject*>(nullptr), 4);
        GLslcppStepObject(o, time);
      }
      frameSeconds += cpuSeconds() - f0;
      ++frames;
      state.PauseTiming();
      // As many bare moves: each entity a hundredth of a unit up and back.
      const double m0 = cpuSeconds();
      for (TXslObject* o : moving) {
        auto* e = static_cast<o_baseentity*>(o);
        const float dy = (frames & 1) ? 0.01f : -0.01f;
        benchmark::DoNotOptimize(f_baseentity_moveEntity(e, e->pivot, e->angle, e->position + CXvec3{0, dy, 0}));
        ++moves;
      }
      moveSeconds += cpuSeconds() - m0;
      state.ResumeTiming();
    }
    int away = 0;  // devices off their start (the doors move in step: all of them or none)
    for (TXslObject* o : moving)
      if (GLslcppObjectIsA(o, "func_door")
              ? static_cast<o_func_door*>(o)->position > 0
              : static_cast<o_func_plat*>(o)->current.get() != o || static_cast<o_func_plat*>(o)->fraction > 0)
        ++away;
    state.counters["moved"] = away;
    GLslcppDestroyAllObjects();
    SL_collect();
    GLslLevelExit();
  }
  GLbitExit();
  GLmemExit();
  const double perEntity = frameSeconds / double(frames * (kDoors + kLifts));
  const double perMove = moves ? moveSeconds / double(moves) : 0;
  state.SetItemsProcessed(frames * (kDoors + kLifts));
  state.counters["us_per_entity"] = perEntity * 1e6;
  state.counters["us_per_bare_move"] = perMove * 1e6;
  state.counters["ratio_to_move"] = perMove > 0 ? perEntity / perMove : 0;
}
BENCHMARK(BM_FrameOfDoorsAndLifts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench_devices
