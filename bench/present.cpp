// Speed of the presenter's frame path: the conversion of a 640 x 480 and a 1920 x 1080 frame to ARGB in each
// surface pixel format and its upload into a streaming texture of SDL's software renderer, as a ratio to a
// memcpy of the converted frame ("x_memcpy") timed in the same loop.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "inloop_baseline.h"
#include "platform/surface.h"

namespace bench_present {
namespace {

using platform::PixelFormat;

PixelFormat formatOf(int which) {
  switch (which) {
    case 0:
      return PixelFormat::indexed8();
    case 1:
      return PixelFormat::rgb565();
    case 2:
      return PixelFormat::rgb555();
    case 3:
      return PixelFormat::rgb24();
    default:
      return PixelFormat::rgb32();
  }
}

const char* nameOf(int which) {
  const char* names[] = {"indexed8", "rgb565", "rgb555", "rgb24", "rgb32"};
  return names[which];
}

struct Frame {
  platform::Surface surface;
  Frame(int w, int h, const PixelFormat& f) : surface(w, h, f) {
    unsigned char* px = nullptr;
    unsigned pitch = 0;
    surface.lock(px, pitch);
    std::mt19937 rng(7);
    for (size_t i = 0; i < size_t(pitch) * size_t(h); ++i) px[i] = static_cast<unsigned char>(rng());
    surface.unlock();
    for (auto& p : surface.palette()) p = uint32_t(rng());
  }
};

void BM_PresentConvert(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1)), which = int(state.range(2));
  state.SetLabel(nameOf(which));
  Frame frame(w, h, formatOf(which));
  platform::ArgbConverter converter;
  std::vector<uint32_t> argb;
  converter.convert(frame.surface, argb);
  bench::InLoopRatio ratio;
  bench::FrameMemcpy baseline(size_t(w) * size_t(h) * 4);
  for (auto _ : state) {
    ratio.work(state, [&] {
      converter.convert(frame.surface, argb);
      benchmark::DoNotOptimize(argb.data());
    });
    ratio.base(baseline);
  }
  state.counters["ms_per_frame"] = ratio.workNanos(double(state.iterations())) / 1e6;
  state.counters["x_memcpy"] = ratio.ratio();
}

void BM_PresentConvertAndUpload(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1)), which = int(state.range(2));
  state.SetLabel(nameOf(which));
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h) : nullptr;
  if (!texture) {
    state.SkipWithError("no SDL software renderer");
    return;
  }
  Frame frame(w, h, formatOf(which));
  platform::ArgbConverter converter;
  std::vector<uint32_t> argb;
  bench::InLoopRatio ratio;
  bench::FrameMemcpy baseline(size_t(w) * size_t(h) * 4);
  for (auto _ : state) {
    ratio.work(state, [&] {
      converter.convert(frame.surface, argb);
      SDL_UpdateTexture(texture, nullptr, argb.data(), w * 4);
    });
    ratio.base(baseline);
  }
  state.counters["ms_per_frame"] = ratio.workNanos(double(state.iterations())) / 1e6;
  state.counters["x_memcpy"] = ratio.ratio();
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}

void sizesAndFormats(benchmark::internal::Benchmark* b) {
  for (int which = 0; which < 5; ++which) b->Args({640, 480, which})->Args({1920, 1080, which});
}

BENCHMARK(BM_PresentConvert)->Apply(sizesAndFormats)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentConvertAndUpload)->Apply(sizesAndFormats)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench_present
