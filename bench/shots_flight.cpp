// Benchmarks of shots in flight on a 4x4 grid of rooms (each 256 units wide): one frame (motion pass and logic
// step) per shot for 100 and 1,000 plain shots, and for 100 launcher rockets, straight and guided (each step the
// rocket's smoke puffs, trail sparks and tail sprite come with it; `objects_after` shows how many live then).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/physics/moves.h"
#include "game/scripts/shots/sl_moerser_rakete.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/world/sl_initexit.h"
#include "game_bench_world.h"
#include "natives/xsl_nat_lev1load.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"

namespace bench_shots_flight {
namespace {

constexpr uint32_t kLevel = 0x00008400;
constexpr uint32_t kShotModel = 0x00308401;

struct World : gamebench::ScriptWorld {
  std::unique_ptr<tools::Spr3TestEntries> models;
  std::unique_ptr<tools::Lev1TestEntries> level;

  World() {
    GLgameAddHostClasses();
    GLslcppInit();
    models = std::make_unique<tools::Spr3TestEntries>();
    for (const uint32_t id : {kShotModel, kRocketModel, kRocketSmokeSprite, kMoerserBlastSprite}) {
      tools::Spr3Builder m;
      m.box({-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f});
      for (int i = 0; i < 96; ++i) m.frame({float(i) / 30.0f, {}});
      models->spr3(id, m.build());
    }
    level = std::make_unique<tools::Lev1TestEntries>(kLevel, tools::lev1Grid(4, 4).build());
    fC_lev1load(kLevel, kLevel + kLev1EntityIdOffset);
  }
  void clear() {
    GLslcppDestroyAllObjects();
    SL_collect();
    GLrandomSeed(1);
  }
  void frame() {
    clock.advance(33);
    calcMoves(0);
  }
};

World& world() {
  static World w;
  return w;
}

// Places spread over the rooms, flying slowly enough to stay inside for the frames measured.
r_vector place(int i) { return {256.0f * float(i % 4) + 64 + float(i % 61), -60, 256.0f * float((i / 4) % 4) + 64}; }
r_vector heading(int i) { return {float(i % 7) - 3, 0, 1}; }

enum class Kind { plain, rocket, guided };

void spawn(Kind kind, int i) {
  r_vector at = place(i), d = heading(i), angles{0, 0, 0};
  const float n = std::sqrt(d.x * d.x + d.z * d.z);
  d = {d.x / n, 0, d.z / n};
  switch (kind) {
    case Kind::plain: {
      auto* s = SL_new<o_quelm_shot, int, r_vector, TXslObject*>(int(kShotModel), at, nullptr);
      s->velocity = {d.x * 30, 0, d.z * 30};
      break;
    }
    case Kind::rocket:
      SL_new<o_moerser_rakete, r_vector&, r_vector&, r_vector&, TXslObject*, TXslObject*, int, float, float, float,
             float>(at, angles, d, nullptr, nullptr, int(kRocketModel), 40, 30, 30, 100);
      break;
    case Kind::guided:
      SL_new<o_moerser_lenkrakete, r_vector&, r_vector&, r_vector&, TXslObject*, TXslObject*, float, float, float,
             float>(at, angles, d, nullptr, nullptr, 40, 30, 30, 100);
      break;
  }
}

// Nanoseconds of one frame per shot, over `frames` frames after one to settle.
double framePerShot(benchmark::State& state, Kind kind, int count) {
  World& w = world();
  double total = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.clear();
    for (int i = 0; i < count; ++i) spawn(kind, i);
    w.frame();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < 10; ++f) w.frame();
    total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    frames += 10;
  }
  return total / (double(frames) * count);
}

void BM_plainShotsInFlight(benchmark::State& state) {
  state.counters["ns_per_shot_frame"] = framePerShot(state, Kind::plain, int(state.range(0)));
}
BENCHMARK(BM_plainShotsInFlight)->Arg(100)->Arg(1000)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_rocketsInFlight(benchmark::State& state) {
  const double rocket = framePerShot(state, Kind::rocket, 100);
  state.counters["ns_per_rocket_frame"] = rocket;
  state.counters["objects_after"] = double(GLslcppObjectCount());
}
BENCHMARK(BM_rocketsInFlight)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_guidedRocketsInFlight(benchmark::State& state) {
  state.counters["ns_per_rocket_frame"] = framePerShot(state, Kind::guided, 100);
}
BENCHMARK(BM_guidedRocketsInFlight)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench_shots_flight
