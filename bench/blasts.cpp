// Benchmarks of the blasts: one blast going off among 40 crates (a 2-unit grid, 4 of them within its radius of 2):
// its first step (scorch mark, 5 to 10 burning bits, the query of the grid box, damage to the crates within, the
// glass look-up, the push) and its end, per blast; and a step of the 40 crates at rest, per crate.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/shots/sl_explobox.h"
#include "game/scripts/shots/sl_explosion.h"
#include "game/scripts/world/sl_initexit.h"
#include "game_bench_world.h"
#include "inloop_baseline.h"
#include "model/xspr3_format.h"
#include "natives/xsl_nat_lev1load.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"

namespace bench_blasts {
namespace {

constexpr uint32_t kLevel = 0x00008300;
constexpr uint32_t kCrate = 0xA000FCBF;
constexpr unsigned kStepMs = 33;
constexpr int kCratesX = 8, kCratesZ = 5;

struct World : gamebench::ScriptWorld {
  std::unique_ptr<tools::Lev1TestEntries> level;
  tools::Spr3TestEntries models;
  std::vector<uint32_t> crates;
  unsigned now = 1000;

  World() {
    GLgameAddHostClasses();
    GLslcppInit();
    GLrandomSeed(1);
    tools::Spr3Builder crate;
    crate.box({-0.5f, -1.0f, -0.5f}, {0.5f, 0.0f, 0.5f});
    crate.frame({0.0f, {}});
    crate.frame({1.0f, {}});
    models.spr3(kCrate, crate.build());
    tools::Spr3Builder blast;  // 30 pictures, reaching 2.0 in x: the blast radius 2
    blast.box({-2.0f, -2.0f, -2.0f}, {2.0f, 2.0f, 2.0f});
    for (int i = 0; i < 30; ++i) blast.frame({float(i) / 30.0f, {}});
    models.spr3(kExploboxSprite, blast.build());
    level = std::make_unique<tools::Lev1TestEntries>(kLevel, tools::lev1Grid(1, 1).build());
    fC_lev1load(kLevel, kLevel + kLev1EntityIdOffset);
    for (int x = 0; x < kCratesX; ++x)
      for (int z = 0; z < kCratesZ; ++z) {
        r_vector at{112 + 2.0f * float(x), 0, 112 + 2.0f * float(z)}, angles{0, 0, 0};
        auto* c = SL_new<o_explobox, int, r_vector&, r_vector&, int, float>(int(kCrate), at, angles, 0, 0.0f);
        c->health = 1 << 30;  // hurt by every blast, never blown up
        crates.push_back(SL_handle(c));
      }
    step(kStepMs);
  }
  void step(unsigned ms) {
    now += ms;
    GLslcppStepObjects(now, 1, 6);
  }
};

World& world() {
  static World w;
  return w;
}

void BM_blastAmongCrates(benchmark::State& state) {
  World& w = world();
  const CXvec3 centre{119, -0.5f, 116};                 // between four crates
  TXslObject* attacker = SL_resolve(w.crates.front());  // damage counts only with an attacker: a far crate
  int made = 0;
  bench::InLoopRatio r;
  for (auto _ : state) {
    r.work(state, [&] {
      const int before = GLslcppObjectCount();
      o_Explosion* blast = GLnewExplosion(centre, kExploboxSprite, 0, 100.0f, 45.0f, attacker);
      GLslcppStepObject(blast, w.now);  // its first step: everything a blast does at once
      made = GLslcppObjectCount() - before;
      // The blast and what it made go again (its exit takes the push back and makes its steam, which goes too).
      SL_die(blast);
      std::vector<TXslObject*> gone;
      for (int i = before; TXslObject* o = GLslcppEnumObject(i); ++i) gone.push_back(o);
      for (TXslObject* o : gone) SL_die(o);
      SL_collect();
    });
  }
  int hurt = 0;
  for (const uint32_t h : w.crates)
    if (const auto* c = static_cast<const o_explobox*>(SL_resolve(h)); c && c->health < (1 << 30)) ++hurt;
  state.counters["objects_made_per_blast"] = double(made);
  state.counters["crates_hurt"] = double(hurt);
  state.counters["ns_per_blast"] = r.workNanos(double(state.iterations()));
}
BENCHMARK(BM_blastAmongCrates)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_cratesAtRest(benchmark::State& state) {
  World& w = world();
  bench::InLoopRatio r;
  for (auto _ : state) r.work(state, [&] { w.step(kStepMs); });
  state.counters["crates"] = double(w.crates.size());
  state.counters["ns_per_crate"] = r.workNanos(double(state.iterations())) / double(w.crates.size());
}
BENCHMARK(BM_cratesAtRest)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench_blasts
