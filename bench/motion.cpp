// Benchmarks of the motion pass on the 8x8-room level of the collision benchmarks with an empty logic step:
// calcMoves per object for 100 and 1,000 walking bodies and 1,000 shots, a walking body's share as a ratio to one
// bare ellipse sweep of it, a lift carrying 20 bodies as a ratio to the 20 bodies' bare sweeps, and the placing of a
// body after its box moved.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "core/xcrc32.h"
#include "core/xmem.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "game/physics/moveentity.h"
#include "game/physics/moves.h"
#include "game/physics/physics.h"
#include "game/scripts/root/sl_root.h"
#include "game_bench_world.h"
#include "level/xlev1_cd.h"
#include "level/xlev1_load.h"
#include "model/xspr3_format.h"
#include "natives/xsl_nat_hooks.h"
#include "natives/xsl_nat_lev1load.h"
#include "platform/clock.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"

namespace bench_motion {
namespace {

constexpr uint32_t kLevel = 0x00008000;
constexpr uint32_t kModel = 0x00308001;
constexpr CXvec3 kMin{-0.5f, -2, -0.5f}, kMax{0.5f, 0, 0.5f};
constexpr float kFloor = -8;  // room floors: rooms span y -128..0 with walls 8 thick

// The script world, the level, the grid and the body model, set up once.
struct World : gamebench::ScriptWorld {
  std::unique_ptr<tools::Spr3TestEntries> models;
  std::unique_ptr<tools::Lev1TestEntries> level;
  o_baseentity* lift = nullptr;

  World() {
    models = std::make_unique<tools::Spr3TestEntries>();
    tools::Spr3Builder m;
    m.box(kMin, kMax);
    m.frame({0, {}});
    models->spr3(kModel, m.build());
    tools::Lev1Builder b = tools::lev1Grid(8, 8);
    b.addEntity({.className = "func_plat",
                 .props = {{"targetname", "lift"}},
                 .geometry = tools::lev1BoxPlanes({20, kFloor - 2, 20}, {60, kFloor, 60}),
                 .material = "metal"});
    level = std::make_unique<tools::Lev1TestEntries>(kLevel, b.build());
    // As in the game, whose decoration class collides with a box of its own: every move asks whether its body's
    // class is one of those.
    GLphysicsOwnExtent(GLcrc32("deko_obj"));
    fC_lev1load(kLevel, kLevel + kLev1EntityIdOffset);
    const int index = GLlev1EntityFindProp(pLoaded->entities, GLcrc32("targetname"), "lift", -1);
    lift = SL_new<o_baseentity>(index);
  }
  void clear() {
    GLslcppDestroyAllObjects();
    SL_collect();
    lift = nullptr;
  }
  o_base* body(const CXvec3& feet, const CXvec3& v) {
    auto* o = SL_new<o_base>(int(kModel), r_vector{feet.x, feet.y, feet.z}, 0);
    o->flags |= 0x100;
    GLwordVec(o, 42) = v;
    return o;
  }
  void frame() {
    clock.advance(20);
    calcMoves(0);
  }
};

World& world() {
  static World w;
  return w;
}

// Bodies spread over the rooms, walking in different directions.
std::vector<o_base*> spreadBodies(int n) {
  World& w = world();
  std::vector<o_base*> out;
  for (int i = 0; i < n; ++i) {
    const float x = 256.0f * float(i % 8) + 20 + float((i / 8) % 20) * 11;
    const float z = 256.0f * float((i / 8) % 8) + 20 + float(i / 160) * 30;
    const float a = float(i) * 0.7f;
    out.push_back(w.body({x, kFloor, z}, {std::cos(a) * 3, 0, std::sin(a) * 3}));
  }
  return out;
}

double bareSweepNanos(const std::vector<o_base*>& bodies) {
  const auto start = std::chrono::steady_clock::now();
  float sum = 0;
  for (const o_base* b : bodies) {
    const CXvec3 c = (b->entry.min + b->entry.max) * 0.5f, r = (b->entry.max - b->entry.min) * 0.5f;
    int entity = -1;
    sum += GLlev1CDellipseMove(*pLoaded, c, r, GLwordVec(const_cast<o_base*>(b), 42) * 0.02f, 0, nullptr, &entity,
                               nullptr);
  }
  benchmark::DoNotOptimize(sum);
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

void BM_calcMovesWalking(benchmark::State& state) {
  World& w = world();
  w.clear();
  const std::vector<o_base*> bodies = spreadBodies(int(state.range(0)));
  w.frame();
  double pass = 0, bare = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    w.frame();
    pass += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    bare += bareSweepNanos(bodies);
  }
  const double n = double(state.iterations()) * double(bodies.size());
  state.counters["ns_per_body"] = pass / n;
  state.counters["body_to_bare_sweep"] = pass / bare;
}
BENCHMARK(BM_calcMovesWalking)->Arg(100)->Arg(1000)->Iterations(20);

void BM_calcMovesShots(benchmark::State& state) {
  World& w = world();
  w.clear();
  for (int i = 0; i < 1000; ++i) {
    const float x = 256.0f * float(i % 8) + 128, z = 256.0f * float((i / 8) % 8) + 128;
    auto* s = SL_new<o_baseshot>(0, r_vector{x, -60, z});
    GLshotVelocity(s) = {float(i % 7) * 10 - 30, 0, float(i % 5) * 10 - 20};
  }
  w.frame();
  double pass = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    w.frame();
    pass += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["ns_per_shot"] = pass / (double(state.iterations()) * 1000);
}
BENCHMARK(BM_calcMovesShots)->Iterations(20);

void BM_liftCarrying20(benchmark::State& state) {
  World& w = world();
  w.clear();
  const int index = GLlev1EntityFindProp(pLoaded->entities, GLcrc32("targetname"), "lift", -1);
  w.lift = SL_new<o_baseentity>(index);
  std::vector<o_base*> riders;
  for (int i = 0; i < 20; ++i)
    riders.push_back(w.body({22.0f + float(i % 5) * 8, kFloor - 2, 22.0f + float(i / 5) * 9}, {0, 0, 0}));
  for (int i = 0; i < 10; ++i) w.frame();
  double move = 0, bare = 0;
  float dir = -0.5f;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    f_baseentity_moveEntity(w.lift, w.lift->pivot, w.lift->angle, w.lift->position + CXvec3{0, dir, 0});
    move += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    bare += bareSweepNanos(riders);
    dir = -dir;
  }
  state.counters["move_ns"] = move / double(state.iterations());
  state.counters["move_to_20_bare_sweeps"] = move / bare;
}
BENCHMARK(BM_liftCarrying20)->Iterations(50);

// Placing 1,000 bodies after their boxes moved, the last step of each body's move: from the model's box, with the
// question whether the body's class has a box of its own on the way.
void BM_placeBody(benchmark::State& state) {
  World& w = world();
  w.clear();
  const std::vector<o_base*> bodies = spreadBodies(1000);
  double placing = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (o_base* b : bodies) GLphysicsPlaceBody(b, b->entry.max);
    placing += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["ns_per_body"] = placing / (double(state.iterations()) * double(bodies.size()));
}
BENCHMARK(BM_placeBody);

}  // namespace
}  // namespace bench_motion
