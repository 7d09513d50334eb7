// Benchmarks of camera view drawing into the counting recording driver (which discards what it is given) at
// 640 x 480: drawCamView of a row of four rooms holding 1,000 boxes (`base` objects), per object and as a ratio to
// the bare walk over the same objects; findLight per call with 50 script lights and 8 level lights in the leaf.
#include <benchmark/benchmark.h>

#include <chrono>
#include <limits>
#include <memory>
#include <vector>

#include "core/xmem.h"
#include "debug/lib/libmain.h"
#include "game/host/Display.h"
#include "game/host/Display_view.h"
#include "game/scripts/root/sl_root.h"
#include "game_bench_world.h"
#include "level/xlev1_load.h"
#include "model/xspr3_format.h"
#include "natives/xsl_nat_hooks.h"
#include "natives/xsl_nat_lev1load.h"
#include "platform/clock.h"
#include "render/xrender.h"
#include "render/xrender_rec.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"

namespace bench_host_view {
namespace {

constexpr uint32_t kLevel = 0x00008100;
constexpr uint32_t kModel = 0x00308101;
constexpr int kObjects = 1000;
constexpr int kRooms = 4;  // along x, 256 units each, joined by portals

using Clock = std::chrono::steady_clock;
double nanos(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::nano>(b - a).count();
}

// The script world, the discarding driver, the model and the level, set up once.
struct World : gamebench::ScriptWorld {
  std::unique_ptr<tools::Spr3TestEntries> models;
  std::unique_ptr<tools::Lev1TestEntries> level;
  o_camera* camera = nullptr;

  World() {
    GLrenderRecReset();
    GLrenderRecRegister();
    GLrenderInit(0u);
    GLrenderInit(nullptr, GLrenderFind("REC"), 0, 0);
    GLrenderRec().counting = true;
    GLdisplayCamBase() = TXcamBase{320, 240, 320, 240, 640.0f / 480.0f};

    models = std::make_unique<tools::Spr3TestEntries>();
    tools::Obj3Builder box;
    box.material(tools::obj3Material("box", 0x00710001));
    box.textureSet({.key = 0, .packed = false});
    box.lod(std::numeric_limits<float>::infinity(), {tools::obj3Box({-1, -2, -1}, {1, 0, 1})});
    models->obj3(kModel, box.build());

    tools::Lev1Builder b = tools::lev1Grid(kRooms, 1);
    // Eight level lights in the first room, all reaching the lit point of BM_findLight.
    for (int i = 0; i < 8; ++i)
      b.addLight({.pos = {64 + 4 * float(i), -64, 136}, .range = 200, .colour = {1, 1, 1}, .colour2 = {0, 0, 0}});
    level = std::make_unique<tools::Lev1TestEntries>(kLevel, b.build());
    fC_lev1load(kLevel, kLevel + kLev1EntityIdOffset);
  }

  // The camera in the first room looking along +x down the row, and the boxes spread over the rooms.
  void populate() {
    camera = SL_new<o_camera>();
    float* w = reinterpret_cast<float*>(camera);
    w[8] = -90;  // yaw: look along +x
    w[10] = 16, w[11] = -56, w[12] = 128;
    camera->w21 = 0.5f, camera->w22 = 2000;
    for (int i = 0; i < kObjects; ++i) {
      const float x = 20 + float(i % 100) * (256.0f * kRooms - 40) / 100;
      const float z = 40 + float(i / 100) * 18;
      auto* o = SL_new<o_base>(int(kModel), r_vector{x, -40, z}, 0);
      o->flags |= 0x40;
    }
  }
};

World& world() {
  static World w;
  return w;
}

// The walk every view makes over the objects, without drawing: class, kind and position of each.
double bareWalkNanos() {
  const auto start = Clock::now();
  float sum = 0;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) {
    const TXslClass* c = GLslcppObjectClass(o);
    if (c && c->priority != 8 && GLslcppObjectIsA(o, "base")) sum += static_cast<o_base*>(o)->position.x;
  }
  benchmark::DoNotOptimize(sum);
  return nanos(start, Clock::now());
}

void BM_drawCamView(benchmark::State& state) {
  World& w = world();
  if (!w.camera) w.populate();
  const uint32_t camera = SL_handle(w.camera);
  double view = 0, walk = 0;
  GLrenderRec().counts = {};
  for (auto _ : state) {
    const auto start = Clock::now();
    drawCamView(camera, true, 0);
    view += nanos(start, Clock::now());
    walk += bareWalkNanos();
  }
  state.counters["ns_per_object"] = view / (double(state.iterations()) * kObjects);
  state.counters["view_to_bare_walk"] = view / walk;
  state.counters["rooms_drawn"] = double(GLviewRooms().size());
  state.counters["triangles_per_view"] = double(GLrenderRec().counts.primitives) / double(state.iterations());
}
BENCHMARK(BM_drawCamView)->Unit(benchmark::kMicrosecond);

void BM_findLight(benchmark::State& state) {
  world();
  std::vector<TXlightSource> lights(50);
  std::vector<TXlightSource*>& list = GLviewLights();
  list.clear();
  for (size_t i = 0; i < lights.size(); ++i) {
    lights[i].type = kLightPoint;
    lights[i].position = {float(i % 10) * 20, -64, float(i / 10) * 40};
    lights[i].range = 100;
    list.push_back(&lights[i]);
  }
  CXmatTransform3 t;
  t.init(CXmat4::_I, nullptr);
  int chosen = 0;
  for (auto _ : state) chosen += findLight({80, -60, 140}, t);
  benchmark::DoNotOptimize(chosen);
  state.counters["lights_chosen"] = double(GLviewChosenLights().size());
  list.clear();
}
BENCHMARK(BM_findLight);

}  // namespace
}  // namespace bench_host_view
