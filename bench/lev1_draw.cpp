// Benchmark of level drawing through the counting recording driver at 640x480 on a 16 x 16 grid of rooms with doors
// (every third shut), lightmaps, two dynamic lights and fog in a quarter of the rooms, 64 camera positions:
// GLlev1Draw per frame as a ratio to drawing every room block in the same run; GLlev1DrawBlock per vertex as a ratio
// to transforming the same vertices with the camera matrix; GLparticleDraw per particle as a ratio to copying the
// vertices it emits.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "inloop_baseline.h"
#include "level/xlev1_draw.h"
#include "level/xlev1_drawblock.h"
#include "level/xlev1_flare.h"
#include "render/xrender.h"
#include "render/xrender_rec.h"
#include "tools/lib/level/lev1_scene.h"

namespace bench_lev1_draw {
namespace {

constexpr int kPositions = 64;
constexpr float kWidth = 640, kHeight = 480;

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Driver {
  Driver() {
    GLrenderRecReset();
    GLrenderRecRegister();
    GLrenderInit(0u);
    GLrenderInit(nullptr, GLrenderFind("REC"), 0, 0);
    GLrenderRec().counting = true;
  }
};

tools::Lev1Scene& scene() {
  static Driver driver;
  static tools::Lev1Scene s(16, 16);
  return s;
}

void BM_lev1DrawFrame(benchmark::State& state) {
  tools::Lev1Scene& s = scene();
  std::vector<TXlev1BlockInfo> infos(1024);
  CXmatCamera camera;
  CXmatTransform3 t;
  CXvec3 eye;
  double portal = 0, every = 0, blocks = 0;
  int frames = 0;
  for (auto _ : state) {
    for (int k = 0; k < kPositions; ++k) {
      s.camera(k, kPositions, kWidth, kHeight, camera, t, eye);
      const auto a = Clock::now();
      blocks += GLlev1Draw(s.loaded(), t, eye, s.lights(), s.lightCount(), infos.data(), int(infos.size()), 0);
      const auto b = Clock::now();
      t.update(CXmatTransform3::kO2C | CXmatTransform3::kO2V | CXmatTransform3::kC2O);
      for (int r = 0; r < s.rooms(); ++r)
        GLlev1DrawBlock(t, s.loaded(), r, s.lights(), s.lightCount(), 0, nullptr, 0xFFFFFFFFu);
      const auto c = Clock::now();
      portal += seconds(a, b), every += seconds(b, c);
      ++frames;
    }
  }
  state.counters["ms_per_frame"] = 1000.0 * portal / frames;
  state.counters["blocks_per_frame"] = blocks / frames;
  state.counters["ratio_to_every_block"] = portal / every;
}
BENCHMARK(BM_lev1DrawFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_lev1DrawBlockPerVertex(benchmark::State& state) {
  tools::Lev1Scene& s = scene();
  CXmatCamera camera;
  CXmatTransform3 t;
  CXvec3 eye;
  s.camera(5, kPositions, kWidth, kHeight, camera, t, eye);
  t.update(CXmatTransform3::kO2C | CXmatTransform3::kO2V | CXmatTransform3::kC2O);
  const int block = GLlev1FindBlock(s.loaded(), eye);
  const TXlev1Block& b = s.loaded().level.blocks()[block];
  std::vector<CXvec3> in, out(size_t(b.vertexCount));
  for (const TXlev1Vertex& v : s.loaded().level.vertices().range(b.firstVertex, b.vertexCount))
    in.push_back({v.x, v.y, v.z});
  constexpr int kRounds = 200;
  bench::InLoopRatio ratio;
  for (auto _ : state) {
    ratio.work(state, [&] {
      for (int r = 0; r < kRounds; ++r)
        GLlev1DrawBlock(t, s.loaded(), block, s.lights(), s.lightCount(), 0, nullptr, 0xFFFFFFFFu);
    });
    // Each transformed vertex is kept by itself, so the loop is the same scalar one at -O2 and -O3 (a vectorised
    // baseline at -O3 only made the ratio depend on the build).
    ratio.base([&] {
      for (int r = 0; r < kRounds; ++r)
        for (size_t i = 0; i < in.size(); ++i) {
          out[i] = t.O2V * in[i];
          benchmark::DoNotOptimize(out[i]);
        }
    });
  }
  const double vertices = double(state.iterations()) * kRounds * double(in.size());
  state.counters["ns_per_vertex"] = ratio.workNanos(1.0) / vertices;
  state.counters["ratio_to_transform"] = ratio.ratio();
}
BENCHMARK(BM_lev1DrawBlockPerVertex)->UseManualTime();

void BM_particleDrawPerParticle(benchmark::State& state) {
  scene();
  constexpr int kParticles = 10000;
  std::vector<float> p;
  for (int i = 0; i < kParticles; ++i) p.insert(p.end(), {float(i % 100) - 50.0f, float(i / 100) - 50.0f, 200.0f});
  CXmatCamera camera;
  GLvectorCameraSetup(camera, {0, 0, 0}, {0, 0, 0}, {0, 0, kWidth, kHeight}, 1, 4000);
  CXmatTransform3 t;
  t.init(CXmat4::_I, &camera);
  std::vector<D3DTLVERTEX> src(size_t(kParticles) * 6), dst(src.size());
  double draw = 0, copy = 0;
  for (auto _ : state) {
    const auto a = Clock::now();
    GLparticleDraw(0x00040001u, 0.4f, 0xFFFFFFFFu - 1, 0, t, kParticles, p.data(), 3);
    const auto m = Clock::now();
    std::memcpy(dst.data(), src.data(), src.size() * sizeof(D3DTLVERTEX));
    benchmark::DoNotOptimize(dst.data());
    const auto e = Clock::now();
    draw += seconds(a, m), copy += seconds(m, e);
  }
  state.counters["ns_per_particle"] = 1e9 * draw / (double(state.iterations()) * kParticles);
  state.counters["ratio_to_memcpy"] = draw / copy;
}
BENCHMARK(BM_particleDrawPerParticle);

}  // namespace
}  // namespace bench_lev1_draw
