// The player's body: the water depth probe of a person standing in 3 units of water, as a ratio to one block
// lookup of the level; and a walking player's frame (its logic step with forward and turn held, and its motion
// pass) as a ratio to the motion pass of a bare body of the same box walking in the same level, timed in the same
// run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "core/xcrc32.h"
#include "data/xbit.h"
#include "game/physics/moves.h"
#include "game/physics/physics.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/world/sl_initexit.h"
#include "game_bench_world.h"
#include "inloop_baseline.h"
#include "input/xinput.h"
#include "level/xlev1_load.h"
#include "natives/xsl_nat_lev1load.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"

namespace bench_player {
namespace {

constexpr uint32_t kLevel = 0x00008400;
constexpr uint32_t kModel = 0x00308401;
constexpr float kFloor = -0.5f;
constexpr float kPoolBottom = 3.0f;  // the pool's water surface lies at y = 0

// A hall 32 x 16 x 32 with gravity; a pool 3 units deep under a floor opening in its far half.
tools::Lev1Builder level() {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001, .friction = 1.0f, .sound = 1});
  b.addMedium({.name = "air", .content = 0, .force = {0, 10, 0}});
  b.addMedium({.name = "water", .content = 1, .force = {0, 10, 0}});
  b.addRoom({.name = "hall",
             .planes = tools::lev1BoxPlanes({0, -16, 0}, {32, 0, 32}),
             .wall = 0.5f,
             .material = "stone",
             .medium = "air"});
  b.addRoom({.name = "pool",
             .planes = tools::lev1BoxPlanes({19.5f, 0, 3.5f}, {28.5f, kPoolBottom + 0.5f, 12.5f}),
             .wall = 0.5f,
             .material = "stone",
             .medium = "water"});
  b.addPortal({.roomA = "hall", .roomB = "pool", .width = 8, .height = 8});
  return b;
}

struct PlayerWorld : gamebench::ScriptWorld {
  tools::Spr3TestEntries models;
  std::unique_ptr<tools::Lev1TestEntries> served;

  PlayerWorld() {
    GLgameAddHostClasses();
    GLslcppInit();
    tools::Spr3Builder m;
    m.box({-0.4f, -1.8f, -0.4f}, {0.4f, 0, 0.4f});
    m.frame({0, {}});
    models.spr3(kModel, m.build());
    served = std::make_unique<tools::Lev1TestEntries>(kLevel, level().build());
    fC_lev1load(kLevel, kLevel + kLev1EntityIdOffset);
  }
  ~PlayerWorld() {
    GLslcppDestroyAllObjects();
    SL_collect();
    GLslLevelExit();
  }
  o_player_beine* player(const CXvec3& feet) {
    return SL_new<o_player_beine>(int(kModel), r_vector{feet.x, feet.y, feet.z}, r_vector{0, 0, 0}, 0,
                                  static_cast<TXslObject*>(nullptr));
  }
};

void BM_WaterDepthInThreeUnitsToOneBlockLookup(benchmark::State& state) {
  PlayerWorld world;
  o_player_beine* p = world.player({24, kPoolBottom, 8});
  SL_call(p, slot_person_getWaterLevel);
  bench::InLoopRatio ratio;
  int block = 0;
  for (auto _ : state) {
    ratio.work(state, [&] {
      for (int i = 0; i < 100; ++i) SL_call(p, slot_person_getWaterLevel);
    });
    ratio.base([&] {
      for (int i = 0; i < 100; ++i) block += GLlev1FindBlock(*pLoaded, p->position);
    });
  }
  benchmark::DoNotOptimize(block);
  state.counters["depth"] = p->wassertiefe;
  state.counters["ns_per_probe"] = ratio.workNanos(double(state.iterations()) * 100);
  state.counters["x_block_lookup"] = ratio.ratio();
}
BENCHMARK(BM_WaterDepthInThreeUnitsToOneBlockLookup)->UseManualTime();

void BM_WalkingPlayerFrameToABareBodysMotionPass(benchmark::State& state) {
  PlayerWorld world;
  // Walking in a circle of about 5.6 units round (7 units a second, turning 72 degrees a second) in the dry half.
  o_player_beine* p = world.player({8, kFloor, 16});
  auto* bare = SL_new<o_base>(int(kModel), r_vector{8, kFloor, 24}, 0);
  bare->flags |= 0x100;
  float* in = GLinputGet();
  in[1] = 1;  // turn
  in[3] = 1;  // forward
  for (int i = 0; i < 10; ++i) {
    world.clock.advance(33);
    calcMoves(0);
  }
  // One pass at a time runs only one of the two: the other is held (an object flagged 1 is neither stepped nor
  // moved). Both passes of an iteration run at the same game time, 33 ms after the previous ones.
  TXslObject* player = p;
  TXslObject* body = bare;
  bench::InLoopRatio ratio;
  int64_t frames = 0;
  double path = 0;
  for (auto _ : state) {
    const CXvec3 before = p->position;
    const float a = float(frames++) * 0.05f;
    GLwordVec(bare, 42) = {std::cos(a) * 7, 0, std::sin(a) * 7};
    world.clock.advance(33);
    body->flags |= 1;
    ratio.work(state, [&] { calcMoves(0); });
    body->flags &= ~1u;
    player->flags |= 1;
    ratio.base([&] { calcMoves(0); });
    player->flags &= ~1u;
    path += std::hypot(p->position.x - before.x, p->position.z - before.z);
  }
  in[1] = 0;
  in[3] = 0;
  state.counters["units_per_frame"] = path / double(frames);
  state.counters["us_per_frame"] = ratio.workNanos(double(state.iterations())) / 1000;
  state.counters["x_bare_motion_pass"] = ratio.ratio();
}
BENCHMARK(BM_WalkingPlayerFrameToABareBodysMotionPass)->UseManualTime()->Iterations(3000);

}  // namespace
}  // namespace bench_player
