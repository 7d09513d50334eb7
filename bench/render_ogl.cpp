// Speed of the OpenGL driver's own work on a silent recording GPU: Draw of 10,000 triangles in triangle lists
// of 1 to 64 triangles, per triangle and as a ratio to a memcpy of the same vertices ("x_memcpy"); and End's
// back-to-front sort of 8192 transparent polygons, as a ratio to sorting their keys alone ("x_keysort"); and a 2D
// pass's lock and unlock of the whole 640 x 480 back buffer (read from the GPU, written back), as a ratio to a
// memcpy of the frame's pixels ("x_memcpy").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "platform/gpu.h"
#include "render/opengl/xrender_ogl.h"
#include "render/xbuf.h"
#include "tools/lib/bit/engine_session.h"

namespace bench_render_ogl {
namespace {

constexpr int kTriangles = 10000;

struct Driver {
  tools::EngineSession session{4u << 20};
  Driver() {
    platform::headlessGpuProvider().configure = [](platform::RecordingGpu& g) { g.silent = true; };
    GLrenderOGLRegister();
    GLrenderInit(0u);
    GLrenderInitWindow(nullptr, GLrenderFind("display/OpenGL"), 640, 480, kRenderZBuffer);
  }
  ~Driver() {
    GLrenderExit();
    GLrenderOGLUnregister();
    platform::headlessGpuProvider().configure = nullptr;
  }
};

std::vector<D3DTLVERTEX> vertices(size_t n) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(0, 640), depth(0, 1);
  std::vector<D3DTLVERTEX> v(n);
  for (auto& x : v) x = {pos(rng), pos(rng) * 0.75f, depth(rng), 1, 0xFF808080u, 0xFF000000u, 0, 0};
  return v;
}

double nanosOf(const std::function<void()>& f, int reps) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) f();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / reps;
}

// Nanoseconds to memcpy `bytes` bytes (the yardstick of the ratios below).
double memcpyNanos(const void* from, size_t bytes) {
  std::vector<unsigned char> to(bytes);
  return nanosOf(
      [&] {
        std::memcpy(to.data(), from, bytes);
        benchmark::ClobberMemory();
      },
      200);
}

void BM_DrawTriangleLists(benchmark::State& state) {
  Driver driver;
  const int perCall = int(state.range(0));
  const auto v = vertices(size_t(kTriangles) * 3);
  auto frame = [&] {
    GLrenderFunc.Begin();
    for (int t = 0; t < kTriangles; t += perCall) {
      const int n = std::min(perCall, kTriangles - t);
      GLrenderFunc.Draw(kPrimTriangleList, const_cast<D3DTLVERTEX*>(v.data()) + 3 * t, unsigned(3 * n));
    }
    GLrenderFunc.End();
  };
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) frame();
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                    double(state.iterations());
  state.counters["ns_per_triangle"] = ns / kTriangles;
  state.counters["x_memcpy"] = ns / memcpyNanos(v.data(), v.size() * sizeof(D3DTLVERTEX));
}
BENCHMARK(BM_DrawTriangleLists)->Arg(1)->Arg(4)->Arg(16)->Arg(64);

void BM_EndSortsTransparentPolygons(benchmark::State& state) {
  Driver driver;
  constexpr int kPolygons = 8192;
  const auto v = vertices(size_t(kPolygons) * 3);
  GLrenderFunc.alphaSort(2);
  double ns = 0;
  for (auto _ : state) {
    GLrenderFunc.Begin();
    GLrenderFunc.StateAlphaBlend(kBlendSrcAlpha, kBlendInvSrcAlpha);
    GLrenderFunc.Draw(kPrimTriangleList, const_cast<D3DTLVERTEX*>(v.data()), unsigned(v.size()));
    const auto t0 = std::chrono::steady_clock::now();
    GLrenderFunc.End();
    ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }
  ns /= double(state.iterations());
  std::vector<float> keys(kPolygons);
  for (int i = 0; i < kPolygons; ++i)
    keys[size_t(i)] = (v[3 * size_t(i)].sz + v[3 * size_t(i) + 1].sz + v[3 * size_t(i) + 2].sz) / 3;
  const double sortNs = nanosOf(
      [&] {
        auto k = keys;
        std::stable_sort(k.begin(), k.end(), std::greater<>());
        benchmark::DoNotOptimize(k.data());
      },
      50);
  state.counters["x_keysort"] = ns / sortNs;
}
BENCHMARK(BM_EndSortsTransparentPolygons);

void BM_BackBufferLockUnlock(benchmark::State& state) {
  Driver driver;
  const std::unique_ptr<CXbuf> back = GLrenderFunc.GetBackBuffer();
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    back->lock();
    benchmark::DoNotOptimize(back->data);
    back->unlock();
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                    double(state.iterations());
  const std::vector<uint32_t> frame(size_t(640) * 480, 1);
  state.counters["x_memcpy"] = ns / memcpyNanos(frame.data(), frame.size() * sizeof(uint32_t));
}
BENCHMARK(BM_BackBufferLockUnlock);

}  // namespace
}  // namespace bench_render_ogl
