// The companion drone's logic: one step of 16 drones following a player who walks a circle in a hall, per drone,
// as a ratio to the stepper's walk over 16 objects whose state does nothing, timed in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "drone_bench_level.h"
#include "game/physics/physics.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/world/sl_initexit.h"
#include "game_bench_world.h"
#include "inloop_baseline.h"
#include "level/xlev1_load.h"
#include "level/xobjlist.h"
#include "natives/xsl_nat_lev1load.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"

namespace bench_drone {

// Each iteration moves the player by hand, advances the clock 33 ms, then steps 16 drones and 16
// idle objects directly, one by one, with the same time value. The world built by the constructor
// holds both groups, so the two timings share one level, one clock and one run. The drones are put
// into ai_follow at the start, and the benchmark counts at the end how many are still in it.
constexpr uint32_t kLevel = 0x00008510;
constexpr uint32_t kPlayerModel = 0x00308511;
constexpr float kFloor = -0.5f;
constexpr int kDrones = 16;

struct o_benchdrone_idle : o_base {};
void s1_benchdrone_idle_start(o_benchdrone_idle*) {}

using dronebench::timelineBox;

struct DroneBenchWorld : gamebench::ScriptWorld {
  tools::Spr3TestEntries models;
  std::unique_ptr<tools::Lev1TestEntries> served;
  o_player_beine* player = nullptr;
  std::vector<TXslObject*> drones, idle;

  DroneBenchWorld() {
    GLgameAddHostClasses();
    GLslcppInit();
    SLregisterDrone();
    // The world is built anew on each call of the benchmark function, which the library may make
    // several times, so the class is added only if it is not already there.
    if (!GLslcppClassFind(GLcrc32("benchdrone_idle")))
      SLclass<o_benchdrone_idle, o_base>("benchdrone_idle", 3).state<nullptr, &s1_benchdrone_idle_start>("start").add();
    models.spr3(kPlayerModel, timelineBox({-0.4f, -1.8f, -0.4f}, {0.4f, 0, 0.4f}));
    models.spr3(uint32_t(kDroneModel), timelineBox({-0.3f, -1.0f, -0.3f}, {0.3f, 0, 0.3f}));
    models.spr3(uint32_t(kDroneHeadModel), timelineBox({-0.1f, -0.2f, -0.1f}, {0.1f, 0, 0.1f}));
    served = std::make_unique<tools::Lev1TestEntries>(kLevel, dronebench::hall(64, 64).build());
    fC_lev1load(kLevel, kLevel + kLev1EntityIdOffset);
    GLrandomSeed(51);
    player = SL_new<o_player_beine>(int(kPlayerModel), r_vector{32, kFloor, 32}, r_vector{0, 0, 0}, 0,
                                    static_cast<TXslObject*>(nullptr));
    player->TXslObject::flags |= 1;  // moved by the benchmark, not stepped
    for (int i = 0; i < kDrones; ++i) {
      // The drones start evenly spaced on a ring of 12 units around the hall's centre: for i = 4
      // the angle is a quarter turn, which gives x 32, z 44.
      const float a = float(i) * 6.2831853f / kDrones;
      r_vector at{32 + 12 * std::cos(a), kFloor, 32 + 12 * std::sin(a)}, turn{0, 0, 0};
      auto* d = SL_new<o_drohne, int, r_vector&, r_vector&, int>(kDroneModel, at, turn, 0);
      d->spieler = player;
      d->scale = {1, 1, 1};
      d->befehl = 0;
      SL_stateset(d, GLcrc32("ai_follow"));
      drones.push_back(d);
      r_vector still{4 + float(i), kFloor, 4};
      idle.push_back(SL_new<o_benchdrone_idle>(int(kPlayerModel), still, 0));
    }
  }
  // The level is left while its served entries still exist, since members are destroyed only after
  // this body has run.
  ~DroneBenchWorld() {
    GLslcppDestroyAllObjects();
    SL_collect();
    GLslLevelExit();
  }
};

void BM_FollowingDroneStepToAnEmptyStep(benchmark::State& state) {
  DroneBenchWorld world;
  bench::InLoopRatio ratio;
  float t = 0;
  for (auto _ : state) {
    t += 0.033f;
    // The player circles at 20 units, so he stays between 12 and 52 in a hall 64 wide and moves
    // about 0.13 units a step.
    world.player->position = {32 + 20 * std::cos(t * 0.2f), kFloor, 32 + 20 * std::sin(t * 0.2f)};
    world.clock.advance(33);
    const unsigned now = unsigned(world.clock.milliseconds());
    SL_curdeltatime = 0.033f;
    ratio.work(state, [&] {
      for (TXslObject* d : world.drones) GLslcppStepObject(d, now);
    });
    ratio.base([&] {
      for (TXslObject* o : world.idle) GLslcppStepObject(o, now);
    });
  }
  int following = 0;
  // A count below 16 means that some drones left ai_follow, and ns_per_drone then includes the
  // work of other states.
  for (TXslObject* d : world.drones) following += d->stateCrc == GLcrc32("ai_follow") ? 1 : 0;
  state.counters["following_at_end"] = following;
  state.counters["ns_per_drone"] = ratio.workNanos(double(state.iterations()) * kDrones);
  state.counters["x_empty_step"] = ratio.ratio();
}
BENCHMARK(BM_FollowingDroneStepToAnEmptyStep)->UseManualTime();

}  // namespace bench_drone
