// Speed of the span-buffer rasterizer on a whole frame: a fixed random scene of overlapping solid, textured,
// perspective and keyed triangles registered and flushed at 640 x 480 and 1920 x 1080, as a ratio to a memset
// of a frame-sized buffer timed in the same loop on the thread's CPU clock ("x_memset"), with the frame's
// triangle, edge and span counts.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "inloop_baseline.h"
#include "render/soft/xrender_soft.h"

namespace bench_sw_frame {
namespace {

using namespace XSoft;

struct Tri {
  sw_vert v[3];
  unsigned char type;
};

// Triangles of 20 to 200 pixels a side over the whole frame, in depth bands.
std::vector<Tri> scene(int w, int h, int count) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const unsigned char types[] = {3, 4, 5, 8, 12};
  std::vector<Tri> out;
  const float scale = float(h) / 480.0f;
  for (int i = 0; i < count; ++i) {
    Tri t;
    const float cx = unit(rng) * float(w), cy = unit(rng) * float(h), size = (20.0f + 180.0f * unit(rng)) * scale;
    for (auto& v : t.v) {
      v.px = cx + (unit(rng) - 0.5f) * size;
      v.py = cy + (unit(rng) - 0.5f) * size;
      v.w = 0.05f + unit(rng);
      v.s = unit(rng), v.t = unit(rng);
      v.r = unit(rng), v.g = unit(rng), v.b = unit(rng);
    }
    t.type = types[rng() % 5];
    out.push_back(t);
  }
  return out;
}

void BM_SpanFrame(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  std::vector<uint16_t> frame(size_t(w) * size_t(h));
  std::vector<uint16_t> texels(256 * 256);
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = i % 5 == 0 ? 1 : static_cast<uint16_t>(i * 7 + 2);
  fmt = sw_format_from_masks(0xF800, 0x07E0, 0x001F);
  init_color_tints();
  inverse_leftover_lookup_init();
  initialize_function_pointers(0);
  init_span_buffer();
  sw_render_buffer_ptr = frame.data();
  sw_render_buffer_wpl = w;
  sw_render_buffer_height = h;
  width_compare = w;
  height_compare = h;
  shade_mode = 3;
  do_perspective = 1;
  sw_texture_ptr = texels.data();
  sw_twidth_log2 = 8;
  sw_texture_width = sw_texture_height = 256;
  cur_s_width = cur_t_height = 256.0f;
  sw_holy_color = 1;
  const std::vector<Tri> tris = scene(w, h, 300);
  bench::InLoopRatio ratio;
  bench::FrameMemset baseline(frame.size() * 2);
  for (auto _ : state) {
    ratio.work(state, [&] {
      use_spans = true;
      clear_spans();
      for (const Tri& t : tris) {
        texture_mode = t.type == 5 ? 0 : 1;
        small_poly_type = t.type == 4 ? 3 : t.type == 12 ? 8 : t.type;
        big_poly_type = t.type;
        sw_vert v[3] = {t.v[0], t.v[1], t.v[2]};
        render_poly(3, v);
      }
      flush_spans();
      benchmark::DoNotOptimize(frame.data());
      benchmark::ClobberMemory();
    });
    ratio.base(baseline);
  }
  state.counters["ms_per_frame"] = ratio.workNanos(double(state.iterations())) / 1e6;
  state.counters["x_memset"] = ratio.ratio();
  state.counters["triangles"] = double(num_tris);
  state.counters["edges"] = double(num_edges);
  state.counters["spans"] = double(num_spans - 1);
  state.counters["span_limit"] = double(span_limit());
}

BENCHMARK(BM_SpanFrame)->Args({640, 480})->Args({1920, 1080})->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench_sw_frame
