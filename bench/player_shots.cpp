// Benchmarks of the player's gun shots in flight on the 8x8-room level of the motion benchmarks: 200 live shots
// (blasters and photon lasers, half and half, replaced when one ends) whose trails keep a few thousand particles
// alive. One frame is the motion pass with its logic step and the camera view's pass into the counting recording
// driver; reported per shot and per live particle, and as a ratio to a baseline in the same run: 200 bare
// `baseshot` moves plus a plain loop over 5,000 records of 9 floats.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/host/Display.h"
#include "game/host/Display_view.h"
#include "game/physics/moves.h"
#include "game/physics/physics.h"
#include "game/scripts/shots/sl_shots_player.h"
#include "game/scripts/world/sl_initexit.h"
#include "game_bench_world.h"
#include "inloop_baseline.h"
#include "natives/xsl_nat_lev1load.h"
#include "render/xrender.h"
#include "render/xrender_rec.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_testgen.h"
#include "tools/lib/model/spr3_text.h"

namespace bench_player_shots {
namespace {

constexpr uint32_t kLevel = 0x00008300;
constexpr unsigned kStepMs = 33;
constexpr int kShots = 200;
constexpr int kPlainRecords = 5000;

// The two projectiles as small meshes (their figures' looks do not matter to the frame's cost).
constexpr const char* kShotModels = R"(
mesh 0xA000FC1F blaster_shot
  material m colour=1.0,0.85,0.2
  lod inf
    box -0.03 -0.03 -0.15 0.03 0.03 0.15 material=m format=32
  collide 1 0 0 0 0.05

mesh 0x00050343 fx_laser_bolt
  material m colour=0.6,0.9,1.0
  lod inf
    box -0.02 -0.02 -0.2 0.02 0.02 0.2 material=m format=32
  collide 1 0 0 0 0.05

figure 0xA000FE42 pLaser_shot
  rate 30
  uses fx_laser_bolt
  root bolt - t=0,0,0
  part body bolt mesh=fx_laser_bolt
  sequence fly length=5.3333
    key body s 0.0 1.0
    key body s 5.3333 1.0
)";

struct World : gamebench::ScriptWorld {
  std::unique_ptr<tools::Spr3TestEntries> models;
  std::unique_ptr<tools::Lev1TestEntries> level;
  o_camera* camera = nullptr;
  std::vector<uint32_t> shots;
  std::vector<o_baseshot*> bare;
  int made = 0;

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
    models = std::make_unique<tools::Spr3TestEntries>();
    for (const tools::ModelEntry& m : tools::spr3ParseDescription(kShotModels))
      m.figure ? models->spr3(m.id, m.data) : models->obj3(m.id, m.data);
    level = std::make_unique<tools::Lev1TestEntries>(kLevel, tools::lev1Grid(8, 8).build());
    fC_lev1load(kLevel, kLevel + kLev1EntityIdOffset);
    camera = SL_new<o_camera>();
    float* w = reinterpret_cast<float*>(camera);
    w[7] = 0, w[8] = 0, w[9] = 0;
    w[10] = 128, w[11] = -64, w[12] = 16;
    camera->w21 = 0.5f, camera->w22 = 2000;
    shots.assign(kShots, 0);
    refill();
    // The baseline's shots: bare ones the motion pass leaves alone (moved by hand in the baseline).
    for (int i = 0; i < kShots; ++i) {
      auto* s = SL_new<o_baseshot>(0, r_vector{128, -60, 128});
      s->flags |= 4;
      bare.push_back(s);
    }
    for (int i = 0; i < 60; ++i) frame();  // the trails reach their steady size
  }
  // Every ended shot is replaced: blasters in the even places, lasers in the odd, in the rooms of the first rows.
  void refill() {
    for (int i = 0; i < kShots; ++i) {
      if (shots[size_t(i)] && SL_resolve(shots[size_t(i)])) continue;
      const float x = 256.0f * float(i % 8) + 64 + float(made % 5) * 20, z = 256.0f * float((i / 8) % 8) + 128;
      const float a = float(made++ % 36) * 10.0f / 57.29578f;
      r_vector at{x, -60, z}, dir{std::sin(a), 0, std::cos(a)}, angles{0, 0, 0};
      TXslObject* s = nullptr;
      if (i % 2 == 0)
        s = SL_new<o_blaster_shot, r_vector&, r_vector&, r_vector&, TXslObject*, float, float, float>(
            at, dir, angles, nullptr, 5.0f, 30.0f, 1000.0f);
      else
        s = SL_new<o_pLaser_shot, r_vector&, r_vector&, r_vector&, TXslObject*, float, float, float>(
            at, angles, dir, nullptr, 5.0f, 30.0f, 1000.0f);
      shots[size_t(i)] = SL_handle(s);
    }
  }
  void frame() {
    clock.advance(kStepMs);
    calcMoves(0);
    drawCamView(SL_handle(camera), true, 0);
  }
  void bareMoves() {
    for (o_baseshot* s : bare) {
      s->position = {128, -60, 128};
      GLshotVelocity(s) = {20, 0, 10};
      physicsMove(s, {0, 0, 0}, 0.033f);
    }
  }
};

World& world() {
  static World w;
  return w;
}

int liveShots(const World& w) {
  int n = 0;
  for (uint32_t h : w.shots) n += SL_resolve(h) != nullptr;
  return n;
}

int liveParticles(const char* kind = "particle") {
  int n = 0;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, kind))
      n += SL_vector_size(reinterpret_cast<const SLvec<float>*>(reinterpret_cast<const int32_t*>(o) + 27)->off);
  return n;
}

struct Plain {
  float pos[3], colour, size, v[3], age;
};
void plainStep(std::vector<Plain>& records, float dt) {
  for (Plain& p : records) {
    p.age += dt;
    if (p.age >= 3) p.age -= 3;
    p.size = 0.05f * p.age + 0.02f;
    p.colour = std::min(std::max(2 - 0.65f * p.age, 0.0f), 1.0f);
    p.v[1] += 9.81f * dt;
    for (int i = 0; i < 3; ++i) p.pos[i] += p.v[i] * dt;
  }
  benchmark::DoNotOptimize(records.data());
  benchmark::ClobberMemory();
}

void BM_playerShotsFrame(benchmark::State& state) {
  World& w = world();
  std::vector<Plain> plain(kPlainRecords, Plain{{0, 0, 0}, 0, 0, {1, -2, 0.5f}, 0});
  bench::InLoopRatio r;
  double particles = 0;
  for (auto _ : state) {
    w.refill();
    particles += double(liveParticles());
    r.work(state, [&] { w.frame(); });
    r.base([&] {
      w.bareMoves();
      plainStep(plain, 0.033f);
    });
  }
  const double iterations = double(state.iterations());
  state.counters["live_shots"] = double(liveShots(w));
  state.counters["live_particles"] = particles / iterations;
  state.counters["blaster_trail"] = double(liveParticles("particle_gelb_klein"));
  state.counters["laser_trail"] = double(liveParticles("pLaserPartikelWeissBlau3"));
  state.counters["ns_per_shot"] = r.workNanos(iterations) / kShots;
  state.counters["ns_per_particle"] = r.workNanos(iterations) / std::max(1.0, particles / iterations);
  state.counters["ratio_to_baseline"] = r.ratio();
}
BENCHMARK(BM_playerShotsFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(100);

}  // namespace
}  // namespace bench_player_shots
