// The drone's look-around and path search: a search-field build with 40 objects in range (20 enemies, 20 goodies;
// the radius query's 40 places include the drone itself, so 39 are listed) as a ratio to the bare object-and-level
// traces of the same 40 sight lines; and a path over a lattice of 1,000 navigation points from one corner to the other
// as a ratio to one bare path search between the same two points, each timed in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "drone_bench_level.h"
#include "game/physics/physics.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/enemies/sl_enemies.h"
#include "game/scripts/player/sl_items.h"
#include "game/scripts/root/gamelib/gamelib_trace.h"
#include "game/scripts/world/sl_initexit.h"
#include "game_bench_world.h"
#include "inloop_baseline.h"
#include "level/xlev1_load.h"
#include "level/xnav.h"
#include "natives/xsl_nat_lev1load.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"

namespace bench_drone_search {

// Both benchmarks build the same world: one drone in a 170 by 110 hall with a ring of enemies and
// a ring of balls around it. The first calls the drone's own search-field slot, then traces from
// its eye to every object in the list the world kept. The second adds a navigation lattice to that
// world, asks the drone for a path across it, then runs the bare search between the same end
// points. Nothing is stepped in either, so each iteration works on the same scene.
constexpr uint32_t kLevel = 0x00008520;
constexpr uint32_t kFoeModel = 0x00308521;
constexpr float kFloor = -0.5f;
constexpr int kLatticeX = 40, kLatticeZ = 25;  // 1,000 points, 4 units apart
constexpr float kSpacing = 4;

using dronebench::timelineBox;

struct SearchBenchWorld : gamebench::ScriptWorld {
  tools::Spr3TestEntries models;
  std::unique_ptr<tools::Lev1TestEntries> served;
  o_drohne* drone = nullptr;
  std::vector<o_base*> found;

  SearchBenchWorld() {
    GLgameAddHostClasses();
    GLslcppInit();
    SLregisterDrone();
    SLregisterEnemies();
    // One item class stands for the whole group: if it is found, the item classes were registered
    // by an earlier world.
    if (!GLslcppClassFind(GLcrc32("a_plasma_ball_200"))) SLregisterItemClasses();
    models.spr3(kFoeModel, timelineBox({-0.4f, -1.8f, -0.4f}, {0.4f, 0, 0.4f}));
    models.spr3(uint32_t(kDroneModel), timelineBox({-0.3f, -1.0f, -0.3f}, {0.3f, 0, 0.3f}));
    models.spr3(uint32_t(kDroneHeadModel), timelineBox({-0.1f, -0.2f, -0.1f}, {0.1f, 0, 0.1f}));
    models.spr3(0xA000FCA2u, timelineBox({-0.2f, -0.4f, -0.2f}, {0.2f, 0, 0.2f}));
    served = std::make_unique<tools::Lev1TestEntries>(kLevel, dronebench::hall(170, 110).build());
    fC_lev1load(kLevel, kLevel + kLev1EntityIdOffset);
    GLrandomSeed(52);
    r_vector at{20, kFloor, 20}, turn{0, 0, 0};
    drone = SL_new<o_drohne, int, r_vector&, r_vector&, int>(kDroneModel, at, turn, 0);
    drone->scale = {1, 1, 1};
    drone->TXslObject::flags |= 1;
    // Twenty enemies on a ring of 10 units and twenty health balls on one of 18, all within the radius of 25.
    for (int i = 0; i < 20; ++i) {
      // The objects of a ring stand 18 degrees apart. Each ball is turned a further 0.1 radians
      // from its enemy, so the line from the drone to the ball passes about 1 unit beside the
      // enemy's middle, while the enemy's box reaches 0.4 to each side.
      const float a = float(i) * 6.2831853f / 20;
      r_vector e{20 + 10 * std::cos(a), kFloor, 20 + 10 * std::sin(a)};
      auto* foe = SL_new<o_enemy, int, r_vector&, r_vector&>(int(kFoeModel), e, turn);
      foe->TXslObject::flags |= 1;
      found.push_back(foe);
      r_vector g{20 + 18 * std::cos(a + 0.1f), kFloor, 20 + 18 * std::sin(a + 0.1f)};
      auto* ball = static_cast<o_base*>(SL_newByName<r_vector&, r_vector&>("a_plasma_ball_200", g, turn));
      ball->TXslObject::flags |= 1;
      found.push_back(ball);
    }
  }
  ~SearchBenchWorld() {
    GLslcppDestroyAllObjects();
    SL_collect();
    GLslLevelExit();
  }
};

void BM_SearchFieldOfFortyToItsBareSightTraces(benchmark::State& state) {
  SearchBenchWorld world;
  o_drohne* d = world.drone;
  // The eye is worked out once, which holds only because the drone stays where it was placed.
  const CXvec3 eye = d->position + d->augen;
  bench::InLoopRatio ratio;
  float sum = 0;
  for (auto _ : state) {
    ratio.work(state, [&] { SL_call(d, SLslot<void()>{kDrSuchfeldAufbauen}); });
    ratio.base([&] {
      for (const o_base* o : world.found) {
        r_vector from{eye.x, eye.y, eye.z};
        // This is the offset from the eye, not an end point. Up is negative y here, so subtracting
        // 1.25 aims above the object's feet: for an object at y -0.5 the aim is at -1.75.
        r_vector delta{o->position.x - eye.x, o->position.y - 1.25f - eye.y, o->position.z - eye.z};
        uint32_t object = 0, part = 0, entity = 0;
        sum += fG_traceline(from, delta, SL_handle(d), object, part, entity);
      }
    });
  }
  // Using the sum keeps the compiler from dropping the traces as dead work.
  benchmark::DoNotOptimize(sum);
  state.counters["enemies"] = d->anzahl_gegner;
  state.counters["goodies"] = d->anzahl_goodies;
  state.counters["us_per_build"] = ratio.workNanos(double(state.iterations())) / 1000;
  state.counters["x_bare_traces"] = ratio.ratio();
}
BENCHMARK(BM_SearchFieldOfFortyToItsBareSightTraces)->UseManualTime();

void BM_PathOverAThousandPointLatticeToOneBarePathSearch(benchmark::State& state) {
  SearchBenchWorld world;
  GLnavInit({0, -16, 0}, {170, 0, 110});
  // All points are added before any link, because links name their targets by index and half of
  // them point forward. With x as the inner loop, the index is z * 40 + x. Each point reserves
  // four edges.
  for (int z = 0; z < kLatticeZ; ++z)
    for (int x = 0; x < kLatticeX; ++x)
      GLnavAdd({5 + kSpacing * float(x), kFloor - 1, 5 + kSpacing * float(z)}, 0, 4, 0);
  for (int z = 0; z < kLatticeZ; ++z)
    for (int x = 0; x < kLatticeX; ++x) {
      const int p = z * kLatticeX + x;
      // Each direction has its own slot. Point x 3, z 2 is number 83 and links to 82, 84, 43 and
      // 123. Points on the border leave the slots without a neighbour as GLnavAdd made them.
      TXnavEdge* e = &GLnavEdge[GLnavPoint[p].firstEdge];
      if (x > 0) e[0].target = p - 1;
      if (x + 1 < kLatticeX) e[1].target = p + 1;
      if (z > 0) e[2].target = p - kLatticeX;
      if (z + 1 < kLatticeZ) e[3].target = p + kLatticeX;
    }
  o_drohne* d = world.drone;
  d->position = {5, kFloor - 1, 5};  // its centre, a unit above the floor
  d->angles = {0, 45, 0};
  // The goal is x 161, z 101, exactly where point 999 stands, and the drone starts on point 0, so
  // both searches cover the same span.
  r_vector goal{5 + kSpacing * (kLatticeX - 1), kFloor - 1, 5 + kSpacing * (kLatticeZ - 1)};
  const int start = 0, goals[1] = {kLatticeX * kLatticeZ - 1};
  // The shortest way takes 39 + 24 = 63 links, well within the 100 entries.
  TXnavPath path[100];
  bench::InLoopRatio ratio;
  int pairs = 0, found = 0;
  for (auto _ : state) {
    ratio.work(state, [&] { found += SL_call(d, SLslot<int(r_vector&, int)>{kDrNavFindPath}, goal, 1); });
    ratio.base([&] { pairs = GLnavPath(start, 1, goals, 0, 30, 0, 100, 100, path, true); });
  }
  state.counters["path_pairs"] = double(d->nav_pfad.size());
  state.counters["bare_pairs"] = pairs;
  // The mean of the slot's return values over all iterations.
  state.counters["found"] = double(found) / double(state.iterations());
  state.counters["us_per_search"] = ratio.workNanos(double(state.iterations())) / 1000;
  state.counters["x_bare_path"] = ratio.ratio();
  // The world's destructor does not release the navigation data, so the benchmark that set it up
  // does.
  GLnavExit();
}
BENCHMARK(BM_PathOverAThousandPointLatticeToOneBarePathSearch)->UseManualTime();

}  // namespace bench_drone_search
