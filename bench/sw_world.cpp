// The headline figure: whole world frames through the software drivers. The door-grid level of bench/lev1_draw
// (16 x 16 rooms, lightmaps, mist and water, mirrors, two lights) with crates and walking figures in its rooms,
// decals, flares and particles, along its 64-position camera path; per frame Begin, Clear, the level, the models in
// the reached blocks, End and Swap to the headless presenter. KRZ at 640 x 480 and 1920 x 1080, KRX at 640 x 480; ms
// per frame and the ratio to a memset of a frame-sized buffer ("x_memset", 2 bytes a pixel for KRZ, 1 for KRX)
// timed in the same loop on the thread's CPU clock, the pixels the scan converters wrote per frame (overdraw: per
// screen pixel) and the time per written pixel, with the largest triangle, edge and span counts of a frame beside
// their limits.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/xmem.h"
#include "inloop_baseline.h"
#include "render/soft/xrender_krx.h"
#include "render/soft/xrender_krz.h"
#include "render/soft/xrender_soft.h"
#include "render/xrender.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/level/sw_world_scene.h"

namespace bench_sw_world {
namespace {

constexpr int kPositions = 64;

struct World {
  tools::EngineSession session{96u << 20};
  tools::SwWorldEntries entries;
  tools::SwWorldScene scene{16, 16, true};
};

World& world() {
  static World w;
  return w;
}

// driver 0 KRZ, 1 KRX; state ranges: driver, width, height.
void BM_WorldFrame(benchmark::State& state) {
  const bool krx = state.range(0) == 1;
  const int w = int(state.range(1)), h = int(state.range(2));
  World& wd = world();
  if (krx)
    GLrenderKRXRegister();
  else
    GLrenderKRZRegister();
  GLrenderInit(krx ? 0x200u : 0x400u);
  if (!GLrenderInitWindow(nullptr, GLrenderFind(krx ? "KRX" : "KRZ"), unsigned(w), unsigned(h), 0)) {
    state.SkipWithError("the software driver did not start");
    return;
  }
  if (krx) GLrenderFunc.Clut(tools::kSwWorldLookup);
  long tris = 0, edges = 0, spans = 0, frames = 0;
  double models = 0;
  bench::InLoopRatio ratio;
  bench::FrameMemset baseline(size_t(w) * size_t(h) * (krx ? 1 : 2));
  // The game makes a level's lightmaps and loads its textures while the level loads (the preload list holds
  // them); starting the driver flushed the cache. One untimed walk along the path makes them, as the game does.
  for (int k = 0; k < kPositions; ++k) wd.scene.drawPathFrame(k, kPositions, float(w), float(h));
  const uint64_t pixels0 = XSoft::sw_pixels_drawn;
  for (auto _ : state) {
    ratio.work(state, [&] {
      for (int k = 0; k < kPositions; ++k) {
        models += wd.scene.drawPathFrame(k, kPositions, float(w), float(h)).models;
        tris = std::max(tris, XSoft::num_tris), edges = std::max(edges, XSoft::num_edges);
        spans = std::max(spans, XSoft::num_spans - 1);
        ++frames;
      }
    });
    ratio.base([&] {
      for (int k = 0; k < kPositions; ++k) baseline();
    });
  }
  const double ns = ratio.workNanos(double(frames));
  const double drawn = double(XSoft::sw_pixels_drawn - pixels0) / double(frames);
  state.counters["ms_per_frame"] = ns / 1e6;
  state.counters["x_memset"] = ratio.ratio();
  state.counters["drawn_pixels_per_frame"] = drawn;
  state.counters["overdraw"] = drawn / (double(w) * double(h));
  state.counters["ns_per_drawn_pixel"] = drawn > 0 ? ns / drawn : 0.0;
  state.counters["models_per_frame"] = models / double(frames);
  if (!krx) {  // KRX draws each triangle at once: it has no span buffer to count
    state.counters["max_triangles"] = double(tris);
    state.counters["max_edges"] = double(edges);
    state.counters["max_spans"] = double(spans);
    state.counters["span_limit"] = double(XSoft::span_limit());
    state.counters["triangle_limit"] = double(XSoft::kMaxSpanTris);
    state.counters["edge_limit"] = double(XSoft::kMaxSpanEdges);
  }
  GLrenderExit();
  if (krx)
    GLrenderKRXUnregister();
  else
    GLrenderKRZUnregister();
}

BENCHMARK(BM_WorldFrame)
    ->ArgNames({"krx", "w", "h"})
    ->Args({0, 640, 480})
    ->Args({0, 1920, 1080})
    ->Args({1, 640, 480})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
}  // namespace bench_sw_world
