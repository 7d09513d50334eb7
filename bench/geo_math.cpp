// Benchmark: the per-vertex and per-object math of drawing: point transforms, the affine inverse, a full
// transform-chain update, decomposition, and the pseudo-angle against atan2.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "math/xgeo.h"
#include "math/xvector.h"

namespace bench_geo_math {
namespace {

CXmat4 someAffine() {
  CXmat4 m = CXmat4::T(CXvec3(3, -4, 12));
  m.mulR(CXmat4::Ry(0.6f));
  m.mulR(CXmat4::Rx(-0.2f));
  m.mulR(CXmat4::S(CXvec3(1.5f, 1.5f, 0.75f)));
  return m;
}

std::vector<CXvec3> somePoints(size_t n) {
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> u(-50, 50);
  std::vector<CXvec3> pts(n);
  for (auto& p : pts) p = CXvec3(u(rng), u(rng), u(rng));
  return pts;
}

CXmatCamera someCamera() {
  CXmatCamera cam{};
  cam.f[CXmatCamera::kZOffset] = 0.1f;
  cam.f[CXmatCamera::kYSize] = 1.333f;
  CXmat4 w2c = CXmat4::Rx(0.1f);
  w2c.setTranslation(CXvec3(0, 2, 30));
  cam.setW2c(w2c);
  return cam;
}

// Points per second through an affine matrix (the vertex loop of model and level drawing).
void BM_transformPoints(benchmark::State& state) {
  const CXmat4 m = someAffine();
  const std::vector<CXvec3> in = somePoints(static_cast<size_t>(state.range(0)));
  std::vector<CXvec3> out(in.size());
  for (auto _ : state) {
    for (size_t i = 0; i < in.size(); ++i) m.mulL(out[i], in[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_transformPoints)->Arg(1024)->Arg(65536);

void BM_affineInverse(benchmark::State& state) {
  CXmat4 m = someAffine(), inv;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m);
    GLvectorMatInv(inv, m);
    benchmark::DoNotOptimize(inv);
  }
}
BENCHMARK(BM_affineInverse);

// A fresh placement each time: O2C, O2V and V2O from scratch, as for every drawn object.
void BM_chainUpdateFromScratch(benchmark::State& state) {
  const CXmatCamera cam = someCamera();
  CXmatTransform3 t;
  t.init(someAffine(), &cam);
  for (auto _ : state) {
    t.rRy(0.01f);
    t.update(CXmatTransform3::kV2O);
    benchmark::DoNotOptimize(t.V2O);
  }
}
BENCHMARK(BM_chainUpdateFromScratch);

// The cached case: repeated queries in one frame.
void BM_chainUpdateCached(benchmark::State& state) {
  const CXmatCamera cam = someCamera();
  CXmatTransform3 t;
  t.init(someAffine(), &cam);
  t.update(CXmatTransform3::kV2O);
  for (auto _ : state) {
    t.update(CXmatTransform3::kV2O);
    benchmark::DoNotOptimize(t.flags);
  }
}
BENCHMARK(BM_chainUpdateCached);

void BM_decompose(benchmark::State& state) {
  const CXmat4 m = someAffine();
  CXvec3 t, a, s;
  for (auto _ : state) {
    a = CXvec3(0, 0, 0);
    m.decompose(t, a, s, kOrderYXZ);
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_decompose);

// The pseudo-angle exists to be cheaper than atan2: compare the two on the same inputs.
void BM_pseudoAngle(benchmark::State& state) {
  const std::vector<CXvec3> pts = somePoints(4096);
  for (auto _ : state) {
    float sum = 0;
    for (const CXvec3& p : pts) sum += CXvec2(p.x, p.z).angle();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_pseudoAngle);

void BM_atan2(benchmark::State& state) {
  const std::vector<CXvec3> pts = somePoints(4096);
  for (auto _ : state) {
    float sum = 0;
    for (const CXvec3& p : pts) sum += std::atan2(p.z, p.x);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_atan2);

void BM_planeCalcTri(benchmark::State& state) {
  const CXgeoPlane planes[2] = {CXgeoPlane(CXvec3(0.3f, -0.8f, 0.52f), -7, 1),
                                CXgeoPlane(CXvec3(0.3f, -0.8f, 0.52f), 0, 1)};
  CXvec3 a, b, c;
  int i = 0;
  for (auto _ : state) {
    planes[i & 1].calcTri(a, b, c);
    ++i;
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_planeCalcTri);

}  // namespace
}  // namespace bench_geo_math
