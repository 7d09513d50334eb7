// Speed of the presenter's frame path: the conversion of a 640 x 480 and a 1920 x 1080 frame to ARGB in each
// surface pixel format and its upload into a streaming texture of SDL's software renderer, as a ratio to a
// memcpy of the converted frame ("x_memcpy") timed in the same loop. Under an X server (DISPLAY set; run it under
// Xvfb) an empty 16-bit frame also goes through a real window the ways SDL offers: the game's presenter, a
// streaming texture in ARGB or in the GL's own RGBA byte order, and the window's own surface; there the ratio is
// taken on the wall clock, since the GL's threads and the X server do part of the work.
#include "platform/present.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "inloop_baseline.h"
#include "platform/surface.h"
#include "platform/window.h"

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

// Wall-clock time of a callable, for work that other threads and processes share.
template <class F>
double wallNanos(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count());
}

// CPU time of the process (all its threads: the GL's too).
double processCpuNanos() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}

// CPU time (user and system) the X server of DISPLAY has taken so far, from /proc; -1 when it is not found here.
double xServerCpuNanos() {
  // The server xvfb_run.sh started beside this program: a child of the same shell.
  static int pid = [] {
    const auto parentOf = [](const std::string& stat) {
      const size_t close = stat.rfind(')');
      if (close == std::string::npos || close + 2 > stat.size()) return -1;
      std::istringstream fields(stat.substr(close + 2));
      std::string state;
      int parent = -1;
      fields >> state >> parent;
      return parent;
    };
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream comm(entry.path() / "comm");
      std::string command;
      std::getline(comm, command);
      if (command != "Xvfb") continue;
      std::ifstream stat(entry.path() / "stat");
      std::string line;
      std::getline(stat, line);
      if (parentOf(line) == int(getppid())) return std::stoi(name);
    }
    return -1;
  }();
  if (pid < 0) return -1;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 > line.size()) return -1;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stod(field);
  return ticks * 1e9 / double(sysconf(_SC_CLK_TCK));
}

// An empty 16-bit frame through a real window. path 0: the game's presenter; 1: ARGB streaming texture updated
// from the converted frame; 2: ABGR (bytes R, G, B, A) streaming texture converted into its locked pixels; 3: the
// window's surface, converted into and updated.
void BM_PresentWindow(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1)), path = int(state.range(2));
  const char* names[] = {"presenter", "texture ARGB", "texture ABGR locked", "window surface"};
  state.SetLabel(names[path]);
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X server (DISPLAY unset): run under Xvfb");
    return;
  }
  platform::installSdlWindowSystem();
  platform::installSdlPresenter();
  platform::setPresentVsync(false);
  platform::NativeWindow* window = platform::windowSystem().create("present bench", w, h, true);
  if (!window || !window->handle) {
    state.SkipWithError("no SDL window");
    return;
  }
  auto* sdlWindow = static_cast<SDL_Window*>(window->handle);
  Frame frame(w, h, PixelFormat::rgb565());
  {
    unsigned char* px = nullptr;
    unsigned pitch = 0;
    frame.surface.lock(px, pitch);
    std::memset(px, 0, size_t(pitch) * size_t(h));
    frame.surface.unlock();
  }
  std::unique_ptr<platform::Presenter> presenter;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  if (path == 0) presenter = platform::presenterProvider().open(window, w, h, PixelFormat::rgb565());
  if (path == 1 || path == 2) {
    renderer = SDL_CreateRenderer(sdlWindow, -1, 0);
    texture = renderer ? SDL_CreateTexture(renderer, path == 1 ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_ABGR8888,
                                           SDL_TEXTUREACCESS_STREAMING, w, h)
                       : nullptr;
    if (!texture) {
      state.SkipWithError("no SDL renderer");
      return;
    }
  }
  platform::ArgbConverter converter;
  std::vector<uint32_t> argb;
  const auto once = [&] {
    if (path == 0) return presenter->present(frame.surface);
    converter.convert(frame.surface, argb);
    if (path == 1) {
      SDL_UpdateTexture(texture, nullptr, argb.data(), w * 4);
    } else if (path == 2) {
      void* px = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(texture, nullptr, &px, &pitch) != 0) return;
      for (int y = 0; y < h; ++y) {
        const uint32_t* in = argb.data() + size_t(y) * w;
        auto* out = reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(px) + size_t(y) * pitch);
        for (int x = 0; x < w; ++x) {
          const uint32_t p = in[x];
          out[x] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFF) | ((p & 0xFF) << 16);
        }
      }
      SDL_UnlockTexture(texture);
    } else {
      // The window system's own image (shared memory under X), not a GL texture behind the surface.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
      if (!surface) return;
      for (int y = 0; y < std::min(h, surface->h); ++y)
        std::memcpy(static_cast<unsigned char*>(surface->pixels) + size_t(y) * surface->pitch,
                    argb.data() + size_t(y) * w, size_t(std::min(w, surface->w)) * 4);
      SDL_UpdateWindowSurface(sdlWindow);
      return;
    }
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  };
  for (int i = 0; i < 5; ++i) once();
  bench::FrameMemcpy baseline(size_t(w) * size_t(h) * 2);
  double work = 0, base = 0, cpu = 0, baseCpu = 0;
  const double server0 = xServerCpuNanos();
  for (auto _ : state) {
    const double cpu0 = processCpuNanos();
    const double ns = wallNanos(once);
    cpu += processCpuNanos() - cpu0;
    work += ns;
    state.SetIterationTime(ns / 1e9);
    const double cpu1 = processCpuNanos();
    base += wallNanos(baseline);
    baseCpu += processCpuNanos() - cpu1;
  }
  const double frames = double(state.iterations());
  state.counters["ms_per_frame"] = work / frames / 1e6;
  state.counters["x_memcpy"] = base > 0 ? work / base : 0.0;
  // The CPU the frame costs this process and the X server together (the server's ticks are 10 ms: a rough share).
  const double server = server0 >= 0 ? xServerCpuNanos() - server0 : 0.0;
  state.counters["cpu_ms_per_frame"] = cpu / frames / 1e6;
  state.counters["server_cpu_ms_per_frame"] = server / frames / 1e6;
  state.counters["cpu_x_memcpy"] = baseCpu > 0 ? (cpu + server) / baseCpu : 0.0;
  presenter.reset();
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  platform::windowSystem().destroy(window);
}

void sizesAndFormats(benchmark::internal::Benchmark* b) {
  for (int which = 0; which < 5; ++which) b->Args({640, 480, which})->Args({1920, 1080, which});
}

BENCHMARK(BM_PresentConvert)->Apply(sizesAndFormats)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentConvertAndUpload)->Apply(sizesAndFormats)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentWindow)
    ->ArgNames({"w", "h", "path"})
    ->ArgsProduct({{640}, {480}, {0, 1, 2, 3}})
    ->ArgsProduct({{1920}, {1080}, {0, 1, 2, 3}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench_present
