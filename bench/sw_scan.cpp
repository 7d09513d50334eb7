// Speed of the software rasterizer's scan converters on 640-pixel spans (affine, perspective, solid, key colour
// affine and perspective, and the repeating-texture walks), each as a ratio to a memset of the same spans
// ("x_memset"): every iteration draws the 480 spans of a 640 x 480 frame and then memsets the 480 rows of another
// frame, both timed on the thread's CPU clock, so the baseline is a frame of spans and not one call's overhead.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "inloop_baseline.h"
#include "render/soft/xrender_soft.h"

namespace bench_sw_scan {
namespace {

using namespace XSoft;

constexpr long kSpan = 640;

constexpr long kLines = 480;

// A 256 x 256 texture, a third of its texels the key colour, and gradients that walk it diagonally with a
// gentle perspective.
struct Scene {
  std::vector<uint16_t> texels;
  sw_span_state state;
  Scene() {
    fmt = sw_format_from_masks(0xF800, 0x07E0, 0x001F);
    init_color_tints();
    inverse_leftover_lookup_init();
    for (int i = 0; i < 256 * 256; ++i) texels.push_back(i % 3 == 0 ? 1 : static_cast<uint16_t>(i * 7 + 2));
    sw_texture_ptr = texels.data();
    sw_twidth_log2 = 8;
    sw_texture_width = sw_texture_height = 256;
    s_mask = t_mask = 256 * 65536 - 1;
    sw_holy_color = 1;
    sw_set_steps(int32_t(0.37 * 65536), int32_t(0.11 * 65536));
    cur_grads = sw_grads{};
    cur_grads.dooz_dx = 0.0001f;
    cur_grads.dsoz_dx = 0.37f * 65536.0f * 0.5f;
    cur_grads.dtoz_dx = 0.11f * 65536.0f * 0.5f;
    cur_grads.dooz_dx16 = 16.0f * cur_grads.dooz_dx;
    cur_grads.dsoz_dx16 = 16.0f * cur_grads.dsoz_dx;
    cur_grads.dtoz_dx16 = 16.0f * cur_grads.dtoz_dx;
    state.s = state.t = 3 << 16;
    state.soz = state.toz = 3.0f * 65536.0f * 0.5f;
    state.ooz = 0.5f;
    state.color = 0x12341234;
  }
};

void runScan(benchmark::State& state, sw_scanline_fn fn, bool affine, bool wrap = false) {
  Scene scene;
  std::vector<uint16_t> frame(size_t(kSpan) * kLines), other(frame.size());
  bench::InLoopRatio ratio;
  sw_span_wrap = wrap;
  sw_wrap_ds = int32_t(0.37 * 65536), sw_wrap_dt = int32_t(0.11 * 65536);
  for (auto _ : state) {
    ratio.work(state, [&] {
      for (long y = 0; y < kLines; ++y) {
        if (affine) sw_set_steps(int32_t(0.37 * 65536), int32_t(0.11 * 65536));
        fn(frame.data() + y * kSpan, 0, &scene.state, kSpan);
      }
      benchmark::DoNotOptimize(frame.data());
      benchmark::ClobberMemory();
    });
    ratio.base([&] {
      for (long y = 0; y < kLines; ++y) std::memset(other.data() + y * kSpan, int(y & 0xFF), kSpan * 2);
      benchmark::DoNotOptimize(other.data());
      benchmark::ClobberMemory();
    });
  }
  sw_span_wrap = false;
  state.SetItemsProcessed(int64_t(state.iterations()) * kSpan * kLines);
  state.counters["ns_per_span"] = ratio.workNanos(double(state.iterations())) / double(kLines);
  state.counters["x_memset"] = ratio.ratio();
}

void BM_Scan3AffineUnlit(benchmark::State& s) { runScan(s, texture_scanline_affine_unlit, true); }
void BM_Scan4PerspectiveUnlit(benchmark::State& s) { runScan(s, texture_scanline_perspective_unlit, false); }
void BM_Scan5SolidFill(benchmark::State& s) { runScan(s, texture_scanline_solid_fill, false); }
void BM_Scan8AffineKey(benchmark::State& s) { runScan(s, texture_scanline_affine_unlit_holy, true); }
void BM_Scan12PerspectiveKey(benchmark::State& s) { runScan(s, texture_scanline_perspective_unlit_holy, false); }
void BM_Scan3AffineWrap(benchmark::State& s) { runScan(s, texture_scanline_affine_unlit, true, true); }
void BM_Scan4PerspectiveWrap(benchmark::State& s) { runScan(s, texture_scanline_perspective_unlit, false, true); }

BENCHMARK(BM_Scan3AffineUnlit)->UseManualTime();
BENCHMARK(BM_Scan4PerspectiveUnlit)->UseManualTime();
BENCHMARK(BM_Scan5SolidFill)->UseManualTime();
BENCHMARK(BM_Scan8AffineKey)->UseManualTime();
BENCHMARK(BM_Scan12PerspectiveKey)->UseManualTime();
BENCHMARK(BM_Scan3AffineWrap)->UseManualTime();
BENCHMARK(BM_Scan4PerspectiveWrap)->UseManualTime();

}  // namespace
}  // namespace bench_sw_scan
