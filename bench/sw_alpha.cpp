// Speed of the software rasterizer's source-alpha blend (see-through glass and dimming plates) on the 480 spans of
// 640 pixels of a 640 x 480 frame, as a ratio to a memset of the same spans ("x_memset"): the perspective glass
// span through its scan converter, and the blend's runs alone on each path (channel by channel, spread over one
// word), texels and one colour.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "inloop_baseline.h"
#include "render/soft/xrender_soft.h"

namespace bench_sw_alpha {
namespace {

using namespace XSoft;

constexpr long kSpan = 640;
constexpr long kLines = 480;

// A 256 x 256 texture and gradients that walk it diagonally with a gentle perspective, blended at 14 of 32.
struct Scene {
  std::vector<uint16_t> texels;
  sw_span_state state;
  Scene() {
    fmt = sw_format_from_masks(0xF800, 0x07E0, 0x001F);
    init_color_tints();
    inverse_leftover_lookup_init();
    for (int i = 0; i < 256 * 256; ++i) texels.push_back(static_cast<uint16_t>(i * 7 + 2));
    sw_texture_ptr = texels.data();
    sw_twidth_log2 = 8;
    sw_texture_width = sw_texture_height = 256;
    s_mask = t_mask = 256 * 65536 - 1;
    sw_holy_color = 1;
    cur_grads = sw_grads{};
    cur_grads.dooz_dx = 0.0001f;
    cur_grads.dsoz_dx = 0.37f * 65536.0f * 0.5f;
    cur_grads.dtoz_dx = 0.11f * 65536.0f * 0.5f;
    cur_grads.dooz_dx16 = 16.0f * cur_grads.dooz_dx;
    cur_grads.dsoz_dx16 = 16.0f * cur_grads.dsoz_dx;
    cur_grads.dtoz_dx16 = 16.0f * cur_grads.dtoz_dx;
    state.soz = state.toz = 3.0f * 65536.0f * 0.5f;
    state.ooz = 0.5f;
    state.color = 0x12341234;
    sw_span_alpha_blend = true;
    sw_span_blend_alpha = 14;
    sw_span_modulate_keyed = false;
    sw_span_add_tinted = false;
  }
  ~Scene() { sw_span_alpha_blend = false; }
};

template <class Draw>
void run(benchmark::State& state, Draw&& draw) {
  Scene scene;
  std::vector<uint16_t> frame(size_t(kSpan) * kLines, 0x4321), other(frame.size());
  bench::InLoopRatio ratio;
  for (auto _ : state) {
    ratio.work(state, [&] {
      for (long y = 0; y < kLines; ++y) draw(scene, frame.data() + y * kSpan);
      benchmark::DoNotOptimize(frame.data());
      benchmark::ClobberMemory();
    });
    ratio.base([&] {
      for (long y = 0; y < kLines; ++y) std::memset(other.data() + y * kSpan, int(y & 0xFF), kSpan * 2);
      benchmark::DoNotOptimize(other.data());
      benchmark::ClobberMemory();
    });
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kSpan * kLines);
  state.counters["ns_per_span"] = ratio.workNanos(double(state.iterations())) / double(kLines);
  state.counters["x_memset"] = ratio.ratio();
}

void BM_AlphaGlassPerspectiveSpan(benchmark::State& s) {
  run(s, [](Scene& sc, uint16_t* line) { texture_scanline_perspective_modulate(line, 0, &sc.state, kSpan); });
}
void BM_AlphaPlateSpan(benchmark::State& s) {
  run(s, [](Scene& sc, uint16_t* line) { texture_scanline_solid_blend_half(line, 0, &sc.state, kSpan); });
}
void alphaTexels(benchmark::State& s, sw_alpha_path path) {
  run(s, [path](Scene& sc, uint16_t* line) { sw_alpha_texels(line, sc.texels.data(), kSpan, 14, false, 1, path); });
}
void alphaColour(benchmark::State& s, sw_alpha_path path) {
  run(s, [path](Scene&, uint16_t* line) { sw_alpha_colour(line, 0x1234, kSpan, 14, path); });
}
void BM_AlphaTexelsByChannels(benchmark::State& s) { alphaTexels(s, sw_alpha_path::channels); }
void BM_AlphaTexelsSpread(benchmark::State& s) { alphaTexels(s, sw_alpha_path::spread); }
void BM_AlphaColourByChannels(benchmark::State& s) { alphaColour(s, sw_alpha_path::channels); }
void BM_AlphaColourSpread(benchmark::State& s) { alphaColour(s, sw_alpha_path::spread); }

BENCHMARK(BM_AlphaGlassPerspectiveSpan)->UseManualTime();
BENCHMARK(BM_AlphaPlateSpan)->UseManualTime();
BENCHMARK(BM_AlphaTexelsByChannels)->UseManualTime();
BENCHMARK(BM_AlphaTexelsSpread)->UseManualTime();
BENCHMARK(BM_AlphaColourByChannels)->UseManualTime();
BENCHMARK(BM_AlphaColourSpread)->UseManualTime();

}  // namespace
}  // namespace bench_sw_alpha
