// Benchmarks of the model line tests: the triangle test of a 1280-triangle sphere in packed format per triangle,
// against a plain loop over the same triangles unpacked (reported as a ratio), and the figure's line queries.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "core/xmem.h"
#include "data/xbit.h"
#include "model/xspr3_line.h"
#include "model/xspr3_tess.h"
#include "tools/lib/model/spr3_fixtures.h"
#include "tools/lib/model/spr3_testgen.h"

namespace bench_spr3_line {
namespace {

constexpr uint32_t kSphere = tools::kSampleSphereId;

// Holds one sphere in two forms, packed for the engine's test and unpacked for the plain loop, so
// both sides of the ratio work on the same triangles. The member initializer builds the packed
// bytes before the constructor body sets up memory and the model code.
struct Setup {
  tools::Bytes sphere = tools::spr3SampleSphere(16).build();
  std::vector<std::array<CXvec3, 3>> triangles;  // the same triangles, unpacked
  std::vector<CXvec3> normals;
  tools::Spr3TestEntries* entries = nullptr;
  Setup() {
    GLmemInit(16 * 1024 * 1024);
    GLspr3Init();
    entries = new tools::Spr3TestEntries;  // lives for the program
    entries->obj3(kSphere, sphere);
    entries->obj3(tools::kSampleCrateId, tools::spr3SampleCrate(16).build());
    entries->spr3(tools::kSampleFigureId, tools::spr3SampleFigure().build());
    const CXobj3View v(sphere);
    std::vector<CXvec3> pos;
    GLobj3UnpackVertices(v, v.sub(0, 0), pos);
    // The face list indexes the vertices unpacked just above, so its level has to match the
    // sphere's vertex order.
    for (const auto& f : GLspr3tessFaces(3)) {
      triangles.push_back({pos[f[0]], pos[f[1]], pos[f[2]]});
      // Unit length makes the dot products in plainLoop distances from the plane, which its 0.0001
      // threshold relies on.
      normals.push_back((pos[f[1]] - pos[f[0]]).cross(pos[f[2]] - pos[f[0]]).normalized());
    }
  }
};
// Built on the first call and shared by the benchmarks here, so each one can run alone or in any
// order.
Setup& setup() {
  static Setup s;
  return s;
}

// The same plane and inside test over plain arrays; a line that misses, so every triangle is tried.
unsigned plainLoop(const Setup& s, const CXvec3& start, const CXvec3& end) {
  const CXvec3 dir = end - start;
  for (size_t i = 0; i < s.triangles.size(); ++i) {
    const auto& t = s.triangles[i];
    const CXvec3& n = s.normals[i];
    const float s0 = n * (start - t[0]), s1 = n * (end - t[0]);
    // Both ends equally far from the plane means a parallel line, and the division below would be
    // by nearly zero.
    if (std::fabs(s0 - s1) < 0.0001f) continue;
    // With s0 = 3 and s1 = -1 the crossing lies 3 / 4 of the way from start to end.
    const CXvec3 p = start + dir * (s0 / (s0 - s1));
    const float e0 = (t[1] - t[0]).cross(p - t[0]) * n, e1 = (t[2] - t[1]).cross(p - t[1]) * n,
                e2 = (t[0] - t[2]).cross(p - t[2]) * n;
    // Equal signs on all three edges mean inside for either winding; a zero, a point on an edge,
    // counts as inside.
    if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) return 1;
  }
  return 0;
}

const CXvec3 kMissStart(200, 200, 200), kMissEnd(300, 200, 200);

void BM_ObjectMaterialPerTriangle(benchmark::State& state) {
  Setup& s = setup();
  const double n = double(s.triangles.size());
  double engine = 0, plain = 0;
  int rounds = 0;
  // Both loops run in every iteration, so the benchmark's own time covers their sum and only the
  // counters separate them.
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(GLspr3CDlineObjectMaterial(kSphere, kMissStart, kMissEnd));
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(plainLoop(s, kMissStart, kMissEnd));
    const auto t2 = std::chrono::steady_clock::now();
    engine += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t2 - t1).count();
    ++rounds;
  }
  // Seconds per round per triangle, in nanoseconds: 12.8 microseconds a round over 1280 triangles
  // gives 10.
  state.counters["engine_ns_per_tri"] = engine / rounds / n * 1e9;
  state.counters["plain_ns_per_tri"] = plain / rounds / n * 1e9;
  state.counters["ratio"] = plain > 0 ? engine / plain : 0;
}
BENCHMARK(BM_ObjectMaterialPerTriangle);

void BM_SpriteLine(benchmark::State& state) {
  // Called for its side effect: it registers the figure that the query looks up by id.
  setup();
  CXmatTransform3 at;
  at.init(CXmat4::_I, nullptr);
  float d;
  for (auto _ : state)
    benchmark::DoNotOptimize(GLspr3CDlineSprite(tools::kSampleFigureId, 0.3f, at, CXvec3(0, -200, 5), CXvec3(0, 100, 5),
                                                0, nullptr, nullptr, &d));
}
BENCHMARK(BM_SpriteLine);

void BM_SpriteCheck(benchmark::State& state) {
  setup();
  CXmatTransform3 at;
  at.init(CXmat4::_I, nullptr);
  float f;
  for (auto _ : state)
    benchmark::DoNotOptimize(GLspr3CDlineSpriteCheck(tools::kSampleFigureId, 0.3f, at, CXvec3(-100, -80, 10),
                                                     CXvec3(100, -80, 10), 0, nullptr, nullptr, &f, 0));
}
BENCHMARK(BM_SpriteCheck);

}  // namespace
}  // namespace bench_spr3_line
