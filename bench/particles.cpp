// Benchmarks of the particle effects: 5,000 live particles over emitter kinds and welding sparks, one logic step a
// frame, per particle and as a ratio to a plain loop over 5,000 records of 9 floats doing the same arithmetic (age,
// size, alpha, gravity, along-motion, place); the camera view's particle pass per particle drawn into the counting
// recording driver.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/host/Display.h"
#include "game/host/Display_view.h"
#include "game/scripts/shots/sl_particle_burst.h"
#include "game/scripts/shots/sl_particle_emitter.h"
#include "game/scripts/world/sl_initexit.h"
#include "game_bench_world.h"
#include "inloop_baseline.h"
#include "natives/xsl_nat_lev1load.h"
#include "render/xrender.h"
#include "render/xrender_rec.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "tools/lib/level/lev1_testgen.h"

namespace bench_particles {
namespace {

constexpr uint32_t kLevel = 0x00008200;
constexpr unsigned kStepMs = 33;

// Emitters at their steady live counts and never-ending welding sparks: 5,000 records in all.
struct Mix {
  const char* kind;
  int objects;  // live records each: the kind's cap, reached and kept
};
constexpr Mix kMix[] = {{"dummy", 15}, {"testeffekt", 5}, {"bubbles_hi", 50}, {"steam_interrupt", 50}};
constexpr int kWeldObjects = 12;
constexpr int kWeldSparks = 100;

struct World : gamebench::ScriptWorld {
  std::unique_ptr<tools::Lev1TestEntries> level;
  o_camera* camera = nullptr;
  unsigned now = 1000;

  World() {
    GLgameAddHostClasses();
    GLslcppInit();
    GLrandomSeed(1);
    GLrenderRecReset();
    GLrenderRecRegister();
    GLrenderInit(0u);
    GLrenderInit(nullptr, GLrenderFind("REC"), 0, 0);
    GLrenderRec().counting = true;
    GLdisplayCamBase() = TXcamBase{320, 240, 320, 240, 640.0f / 480.0f};
    level = std::make_unique<tools::Lev1TestEntries>(kLevel, tools::lev1Grid(1, 1).build());
    fC_lev1load(kLevel, kLevel + kLev1EntityIdOffset);

    camera = SL_new<o_camera>();
    float* w = reinterpret_cast<float*>(camera);
    w[7] = 0, w[8] = 0, w[9] = 0;
    w[10] = 128, w[11] = -64, w[12] = 16;
    camera->w21 = 0.5f, camera->w22 = 2000;
    int n = 0;
    for (const Mix& m : kMix)
      for (int i = 0; i < m.objects; ++i, ++n) {
        auto* e = static_cast<o_particle*>(fB_createParticle(int(GLcrc32(m.kind))));
        e->position = {96 + float(n % 16) * 4, -64, 96 + float(n / 16) * 4};
        e->drawFlags |= 2;  // drawn in the camera's block
      }
    for (int i = 0; i < kWeldObjects; ++i) {
      r_vector at{100 + float(i) * 5, -96, 120};
      SLstr<32> name;
      name = "weld";
      SL_newByName<r_vector&, TXslString*, int, int, int, int>("partikel_schweiss", at, name.s(), 0, kWeldSparks, 0, 0);
    }
    GLslcppStepObjects(now, 1, 6);
    step(10000);  // a long step fills every emitter to its cap
    for (int i = 0; i < 120; ++i) step(kStepMs);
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

int liveRecords() {
  int n = 0;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "particle"))
      n += SL_vector_size(reinterpret_cast<const SLvec<float>*>(reinterpret_cast<const int32_t*>(o) + 27)->off);
  return n;
}

// The plain loop: records of 9 floats (place, colour, size, velocity, age) moved as a full-layout kind moves them.
struct Plain {
  float pos[3], colour, size, v[3], age;
};
void plainStep(std::vector<Plain>& records, float dt) {
  for (Plain& p : records) {
    p.age += dt;
    if (p.age >= 3) p.age -= 3;
    const float a = p.age;
    p.size = 0.05f * a + 0.02f;
    const float alpha = std::min(std::max(std::min(2 - 0.65f * a, 1.0f), 0.0f), 1.0f);
    p.colour = float(uint32_t(alpha * 255) << 24 | 0xFFFFFF);
    p.v[1] += 9.81f * dt;
    const float len = std::sqrt(p.v[0] * p.v[0] + p.v[1] * p.v[1] + p.v[2] * p.v[2]);
    const float k = (1.4f - a) * dt / (len > 0.0001f ? len : 1.0f);
    for (int i = 0; i < 3; ++i) p.v[i] += p.v[i] * k, p.pos[i] += p.v[i] * dt;
  }
  benchmark::DoNotOptimize(records.data());
  benchmark::ClobberMemory();
}

void BM_particleLogicStep(benchmark::State& state) {
  World& w = world();
  const int live = liveRecords();
  std::vector<Plain> plain(size_t(live), Plain{{0, 0, 0}, 0, 0, {1, -2, 0.5f}, 0});
  for (size_t i = 0; i < plain.size(); ++i) plain[i].age = float(i % 300) * 0.01f;
  bench::InLoopRatio r;
  for (auto _ : state) {
    r.work(state, [&] { w.step(kStepMs); });
    r.base([&] { plainStep(plain, 0.033f); });
  }
  state.counters["live_particles"] = double(liveRecords());
  state.counters["ns_per_particle"] = r.workNanos(double(state.iterations())) / double(live);
  state.counters["ratio_to_plain_loop"] = r.ratio();
}
BENCHMARK(BM_particleLogicStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_particlePassOfTheView(benchmark::State& state) {
  World& w = world();
  const uint32_t camera = SL_handle(w.camera);
  GLrenderRec().counts = {};
  bench::InLoopRatio r;
  for (auto _ : state) r.work(state, [&] { drawCamView(camera, true, 0); });
  const double perView = double(GLrenderRec().counts.primitives) / double(state.iterations());
  state.counters["live_particles"] = double(liveRecords());
  state.counters["squares_per_view"] = perView / 2;
  state.counters["ns_per_square"] = perView > 0 ? r.workNanos(double(state.iterations())) / (perView / 2) : 0;
}
BENCHMARK(BM_particlePassOfTheView)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench_particles
