// Speed of the software rasterizer's scan converters on 640-pixel spans (affine, perspective, solid, key colour
// affine and perspective), each also as a ratio to a memset of the span's bytes ("x_memset").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "render/soft/xrender_soft.h"

namespace {

using namespace XSoft;

constexpr long kSpan = 640;

double memsetNanos(size_t bytes) {
  std::vector<unsigned char> a(bytes);
  const int reps = 20000;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) {
    std::memset(a.data(), i & 0xFF, bytes);
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / reps;
}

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

void runScan(benchmark::State& state, sw_scanline_fn fn, bool affine) {
  Scene scene;
  std::vector<uint16_t> line(kSpan);
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (affine) sw_set_steps(int32_t(0.37 * 65536), int32_t(0.11 * 65536));
    fn(line.data(), 0, &scene.state, kSpan);
    benchmark::DoNotOptimize(line.data());
    benchmark::ClobberMemory();
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                    double(state.iterations());
  state.SetItemsProcessed(int64_t(state.iterations()) * kSpan);
  state.counters["x_memset"] = ns / memsetNanos(kSpan * 2);
}

void BM_Scan3AffineUnlit(benchmark::State& s) { runScan(s, texture_scanline_affine_unlit, true); }
void BM_Scan4PerspectiveUnlit(benchmark::State& s) { runScan(s, texture_scanline_perspective_unlit, false); }
void BM_Scan5SolidFill(benchmark::State& s) { runScan(s, texture_scanline_solid_fill, false); }
void BM_Scan8AffineKey(benchmark::State& s) { runScan(s, texture_scanline_affine_unlit_holy, true); }
void BM_Scan12PerspectiveKey(benchmark::State& s) { runScan(s, texture_scanline_perspective_unlit_holy, false); }

BENCHMARK(BM_Scan3AffineUnlit);
BENCHMARK(BM_Scan4PerspectiveUnlit);
BENCHMARK(BM_Scan5SolidFill);
BENCHMARK(BM_Scan8AffineKey);
BENCHMARK(BM_Scan12PerspectiveKey);

}  // namespace
