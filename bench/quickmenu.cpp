// One frame of the open quick menu on the content's HUD models: a refresh in which every shown value changed
// (digits, bars, colours and the weapon picture) and the picking of the cursor's line over the weapon, launcher
// and game panels, as a ratio to those three bare model line tests, timed in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/xcrc32.h"
#include "data/xbit.h"
#include "game/scripts/menu/sl_qmenu_panels.h"
#include "game/scripts/menu/sl_quickmenu.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/world/sl_initexit.h"
#include "game_bench_world.h"
#include "inloop_baseline.h"
#include "model/xspr3_line.h"

namespace bench_quickmenu {
namespace {

// The HUD container the content build puts beside the program (the benchmark lives one folder below it).
std::string hudContainer() {
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  return (self.parent_path().parent_path() / "bit" / "hud.bit").string();
}

void BM_OpenQuickMenuFrameToItsBareLineTests(benchmark::State& state) {
  GLgameAddHostClasses();
  gamebench::ScriptWorld world;
  const std::string path = hudContainer();
  if (!std::filesystem::exists(path)) {
    state.SkipWithError("bit/hud.bit is not built");
    return;
  }
  GLbitFilePath(path.c_str());
  auto* player = static_cast<o_player_beine*>(SL_create(GLslcppClassFind(GLcrc32("player"))));
  auto* weapon = static_cast<o_quelmWeapon*>(SL_create(GLslcppClassFind(GLcrc32("quelmWeapon"))));
  weapon->besitzer = player;
  player->waffe = weapon;
  player->a_plasma_max = player->p_plasma_max = 100;
  for (int w = 0; w < 8; ++w) player->waffe_vorhanden[w] = 1, player->nachladen[w] = 10;
  SL_newByName("camera");
  auto* menu = static_cast<o_quickmenu*>(SL_newByName("quickmenu", static_cast<TXslObject*>(player)));
  menu->offen = 1;
  unsigned time = 1000;
  for (int i = 0; i < 5; ++i) GLslcppStepObjects(time += 60, 1, 1);  // cursor and panels open
  auto* cursor = static_cast<o_base_nocam*>(menu->cursor.get());
  if (!cursor) {
    state.SkipWithError("the quick menu opened no cursor");
    return;
  }
  cursor->position = {-0.024f, -0.0384f, cursor->position.z};  // over the weapon panel's third field
  const uint32_t panels[3] = {kQmWeaponsModel, kQmLauncherModel, kQmGamesModel};
  // The cursor's line in the panels' frame, as the picking sends it.
  const float reach = 2.0f / cursor->position.z;
  auto local = [menu](const CXvec3& v) {
    return CXvec3{(v.x - menu->position.x) / menu->scale.x, (v.y - menu->position.y) / menu->scale.y,
                  (v.z - menu->position.z) / menu->scale.z};
  };
  const CXvec3 from = local({0, 0, 0}), to = local(cursor->position * reach);
  CXmatTransform3 identity;
  identity.init(CXmat4::_I, nullptr);
  int value = 0;
  unsigned hits = 0;
  bench::InLoopRatio ratio;
  for (auto _ : state) {
    ++value;
    player->a_plasma = player->p_plasma = 40 + value % 50;
    weapon->aktuelle_waffe = 1 + value % 5;
    weapon->moerser_munition = value % 8;
    ratio.work(state, [&] {
      SL_call(menu, slot_quickmenu_alteProjektileResetten);
      SL_call(menu, slot_quickmenu_checkNewValues);
      SL_call(menu, slot_quickmenu_updateMaterials);
      for (const uint32_t p : panels) {
        int material = 0;
        SL_call(menu, slot_quickmenu_materialFuerBitErmitteln, int(p), kQmPanelOpen, material);
        hits += unsigned(material);
      }
    });
    ratio.base([&] {
      for (const uint32_t p : panels)
        hits += GLspr3CDlineSpriteMaterial(p, kQmPanelOpen, identity, from, to, 0, nullptr);
    });
  }
  benchmark::DoNotOptimize(hits);
  state.counters["ns_per_frame"] = ratio.workNanos(double(state.iterations()));
  state.counters["x_bare_line_tests"] = ratio.ratio();
  GLslcppDestroyAllObjects();
}
BENCHMARK(BM_OpenQuickMenuFrameToItsBareLineTests)->UseManualTime();

}  // namespace
}  // namespace bench_quickmenu
