// Benchmark: clipping a triangle that crosses one side plane of the view, against copying its three vertices.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>

#include "model/xclip.h"

namespace bench_clip {
namespace {

struct Triangle {
  std::array<TXclipVec, 3> vertices{};
  TXclipPoly poly{};
  Triangle() {
    const CXvec3 points[3] = {{0, 0, 10}, {15, 1, 10}, {0, 3, 12}};  // the second vertex right of x = z
    for (int i = 0; i < 3; ++i) {
      vertices[i].p = points[i];
      vertices[i].u = 0.1f * i;
      vertices[i].color[0] = 0.5f;
      poly.v[i] = &vertices[i];
    }
    poly.n = 3;
  }
};

void BM_ClipTriangleCrossingOneSide(benchmark::State& state) {
  GLclipNear = 1, GLclipFar = 1000, GLclipUserOn = 0;
  Triangle t;
  for (auto _ : state) {
    TXclipPoly* out = GLclipPoly(&t.poly, kClipLerpUV | kClipLerpColor);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_ClipTriangleCrossingOneSide);

void BM_CopyTriangle(benchmark::State& state) {
  Triangle t;
  std::array<TXclipVec, 3> copy;
  for (auto _ : state) {
    std::memcpy(copy.data(), t.vertices.data(), sizeof copy);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyTriangle);

}  // namespace
}  // namespace bench_clip
