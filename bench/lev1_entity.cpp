// Benchmark of moving entity geometry: re-transforming a turning 200-vertex door (vertices, solid centres, planes
// through three points, box, block list), per vertex and as a ratio to a plain 3x4 transform of the same vertices.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "level/xlev1_entity.h"
#include "tools/lib/level/lev1_fixtures.h"

namespace bench_lev1_entity {
namespace {

constexpr int kSides = 50;  // a 50-sided prism with chamfered ends: 200 vertices

struct World {
  tools::Lev1Output out;
  std::vector<uint32_t> words;
  TXlev1Loaded loaded;
  TXlev1EntityInfo door{};

  static tools::Lev1Builder builder() {
    tools::Lev1Builder b = tools::lev1WithDoor();
    // A plane holds a normal n pointing out of the solid and a d with n * p + d = 0 on the
    // surface: the first cap lies at y = -104, the second at y = -8.
    std::vector<tools::Lev1Plane> prism{{{0, -1, 0}, -104}, {{0, 1, 0}, 8}};
    for (int k = 0; k < kSides; ++k) {
      const float a = 6.2831853f * float(k) / kSides, c = std::cos(a), s = std::sin(a);
      const CXvec3 rim{128 + 20 * c, 0, 128 + 20 * s};
      const CXvec3 side{c, 0, s}, top = CXvec3{c, -1, s}.normalized(), bottom = CXvec3{c, 1, s}.normalized();
      prism.push_back({side, -(side * rim)});
      // The top chamfer leaves the side at y = -100, 20 units from the axis, and slopes at 45
      // degrees to the cap at y = -104, 16 units from it. The bottom one mirrors this from y = -12
      // to -8. Four rings of 50 corners make the 200 vertices.
      prism.push_back({top, -(top * (rim + CXvec3{0, -100, 0}))});
      prism.push_back({bottom, -(bottom * (rim + CXvec3{0, -12, 0}))});
    }
    b.addEntity({.className = "func_rotating", .geometry = prism, .material = "metal"});
    return b;
  }
  World() : out(builder().build()), words((out.level.size() + 3) / 4) {
    std::memcpy(words.data(), out.level.data(), out.level.size());
    loaded.level = CXlev1View(std::span<uint8_t>(reinterpret_cast<uint8_t*>(words.data()), out.level.size()));
    loaded.entities = CXlev1EntityView(out.entities);
    door.create(loaded, &loaded.entities, 1);
  }
  // The body runs before the members are destroyed, so the door is released while `loaded` and its
  // buffers still exist.
  ~World() { door.destroy(); }
};

World& world() {
  static World w;
  return w;
}

void BM_entityUpdatePerVertex(benchmark::State& state) {
  World& w = world();
  const CXlev1View* g = GLlev1GeometryGet(w.door);
  const double vertices = double(g->vertices().size());
  // Copied before the door turns, so the baseline reads fixed input from its own array.
  std::vector<CXvec3> source;
  for (const TXlev1Vertex& v : g->vertices()) source.push_back({v.x, v.y, v.z});
  std::vector<CXvec3> moved(source.size());
  constexpr int kRounds = 200;
  double update = 0, plain = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < kRounds; ++r) {
      // This angle carries on across iterations, while the baseline below restarts at 0 each time.
      w.door.angle[1] += 1.0f;
      w.door.setDirty();
      w.door.update(w.loaded);
    }
    update += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    for (int r = 0; r < kRounds; ++r) {
      // Turns about the prism's centre, whose y is halfway between the caps: (-104 - 8) / 2 = -56.
      // The matrix is rebuilt once a round, one degree further on, and its cost is shared by the
      // round's vertices.
      const CXmat4 m = CXmat4::T({128, -56, 128}) * CXmat4::Ry(float(r) * 0.017453292f) * CXmat4::T({-128, 56, -128});
      for (size_t i = 0; i < source.size(); ++i) moved[i] = m * source[i];
      benchmark::DoNotOptimize(moved.data());
    }
    plain += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  // With 20 iterations, 200 rounds and 200 vertices this is 800,000 transforms on each side.
  const double n = double(state.iterations()) * kRounds * vertices;
  state.counters["vertices"] = vertices;
  state.counters["update_ns_per_vertex"] = update / n;
  state.counters["transform_ns_per_vertex"] = plain / n;
  state.counters["update_to_transform"] = update / plain;
}
BENCHMARK(BM_entityUpdatePerVertex)->Iterations(20);

}  // namespace
}  // namespace bench_lev1_entity
