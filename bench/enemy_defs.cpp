// Making an enemy from a definition three groups deep (leaf, mid, base) with a level entity's overrides on it, per
// enemy, and as a ratio to making an object of the same class with `SL_new` alone, timed in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "core/xcrc32.h"
#include "data/xconfig.h"
#include "game/scripts/enemies/sl_enemy_factory.h"
#include "game/scripts/world/sl_initexit.h"
#include "game_bench_world.h"
#include "inloop_baseline.h"
#include "natives/xsl_nat_lev1load.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"

namespace bench_enemy_defs {
namespace {

// The benchmark writes the definitions to a temporary file, reads them into the enemy bank, and
// loads a one-room level with an entity that carries overrides. Each iteration then makes an enemy
// from the leaf group, applies the level entity's values and removes it, against making and
// removing a plain object. The bank, the figure and the level must all be in place before the
// first enemy is made.
constexpr uint32_t kBenchLevel = 0x00007E55;

// Each baseType names the next group up. Health appears at three depths, 100 in base, 40 in leaf
// and 60 on the level entity, while viewHor is found only two groups above leaf and on the entity.
constexpr const char* kDefinitions = R"(leaf:
 baseType = mid
 health = 40.0
 mood = -1.0
mid:
 baseType = base
 farDist = 640.0
 nearDist = 96.0
 hearDist = 20.0
base:
 class = "bishop"
 viewHor = 60.0
 viewVert = 45.0
 health = 100.0
 activateDist = 320.0
 callDist = 256.0
 shootnear = 5
 shootfar = 3
)";

void BM_EnemyFromAThreeDeepDefinitionWithLevelOverrides(benchmark::State& state) {
  GLgameAddHostClasses();
  gamebench::ScriptWorld world;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bench_enemy_defs";
  std::filesystem::create_directories(dir);
  // The unnamed stream closes at the end of this statement, so the text is on file before the next
  // line reads it.
  std::ofstream(dir / "bench.enemy") << kDefinitions;
  GLconfigExtRead(kEnemyBank, (dir.string() + "/*.enemy").c_str());
  tools::Spr3Builder figure;
  figure.box({-0.5f, -1.8f, -0.5f}, {0.5f, 0, 0.5f});
  figure.frame({0.0f, {}});
  tools::Spr3TestEntries models;
  models.spr3(kEnemyClasses[0].model, figure.build());
  tools::Lev1Builder b = tools::lev1OneRoom();
  b.addEntity({.className = "e_bishop",
               .props = {{"name", "placed"},
                         {"angle", "90"},
                         {"farDist", "-666"},
                         {"hitPercent", "80"},
                         {"health", "60"},
                         {"spawnflags", "1"},
                         {"viewHor", "45"}}});
  const tools::Lev1TestEntries served(kBenchLevel, b.build());
  fC_lev1load(kBenchLevel, kBenchLevel + kLev1EntityIdOffset);
  auto* loader = SL_new<o_level>();
  loader->entity = 0;
  const uint32_t leaf = GLcrc32("leaf");
  // A named variable is needed, since the baseline passes it as a non-const reference.
  r_vector at{10, -1, 10};
  bench::InLoopRatio ratio;
  for (auto _ : state) {
    ratio.work(state, [&] {
      TXslObject* e = fD_createEnemy(at, 0, leaf);
      fC_modifyEnemy(e, loader);
      // Removal is timed on both sides, so ns_per_enemy covers it too.
      SL_die(e);
    });
    ratio.base([&] { SL_die(SL_newByName<r_vector&, int, int>("e_bishop", at, int(kEnemyClasses[0].model), 1)); });
  }
  state.counters["ns_per_enemy"] = ratio.workNanos(double(state.iterations()));
  state.counters["x_sl_new"] = ratio.ratio();
  GLslcppDestroyAllObjects();
  configReadExit();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_EnemyFromAThreeDeepDefinitionWithLevelOverrides)->UseManualTime();

}  // namespace
}  // namespace bench_enemy_defs
