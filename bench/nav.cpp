// Benchmarks of the navigation graph, each as a ratio to a plain pass timed in the same run: the path search on a
// 1000-point lattice with a tenth of its edges removed (corner to corner, and towards an unreachable goal with the
// nearest-point fallback) against a breadth-first search; the radius lookup against a linear scan; the cube rebuild
// against a pass that buckets the same points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <random>
#include <vector>

#include "level/xnav.h"
#include "tools/lib/level/nav_graph.h"

namespace bench_nav {
namespace {

// 40 x 25 points, about 3,500 edges: the 1000-point lattice that fits the edge limit.
const tools::NavGraph& lattice() {
  static const tools::NavGraph g = [] {
    tools::NavGraphOptions o;
    o.sizeX = 40, o.sizeY = 1, o.sizeZ = 25;
    o.removeFraction = 0.1;
    o.oneWayFraction = 0;
    o.randomWidths = false;
    o.flagBits = 0;
    return tools::randomNavGraph(5, o);
  }();
  return g;
}

void loadLattice() {
  if (!tools::loadNavGraph(lattice())) std::abort();
}

int breadthFirst(int start, int goal) {
  std::vector<int> from(size_t(GLnavPointCount()), -1);
  std::deque<int> todo{start};
  from[size_t(start)] = start;
  int seen = 0;
  while (!todo.empty()) {
    const int p = todo.front();
    todo.pop_front();
    ++seen;
    if (p == goal) return seen;
    const TXnavPoint& point = GLnavPoint[p];
    for (int k = 0; k < point.edgeCount; ++k) {
      const int t = GLnavEdge[point.firstEdge + k].target;
      if (t >= 0 && from[size_t(t)] < 0) from[size_t(t)] = p, todo.push_back(t);
    }
  }
  return seen;
}

template <class F>
double nanos(F f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

void report(benchmark::State& state, double mine, double plain, const char* name) {
  state.counters["nav_ns"] = mine / double(state.iterations());
  state.counters[name] = plain / double(state.iterations());
  state.counters["ratio"] = mine / plain;
}

// nearest: the goal is cut off (its incoming edges dropped) and the search falls back to the nearest point.
void pathBench(benchmark::State& state, int goal, bool nearest) {
  loadLattice();
  if (nearest)
    for (int e = 0; e < GLnavEdgeCount(); ++e)
      if (GLnavEdge[e].target == goal) GLnavEdge[e].target = -1;
  std::vector<TXnavPath> path(kNavMaxPoints);
  double mine = 0, plain = 0;
  for (auto _ : state) {
    mine += nanos(
        [&] { benchmark::DoNotOptimize(GLnavPath(0, 1, &goal, 0, 0, 0, 0, kNavMaxPoints, path.data(), nearest)); });
    plain += nanos([&] { benchmark::DoNotOptimize(breadthFirst(0, goal)); });
  }
  report(state, mine, plain, "bfs_ns");
}

void BM_pathCornerToCorner(benchmark::State& state) { pathBench(state, 999, false); }
BENCHMARK(BM_pathCornerToCorner)->Iterations(200);

void BM_pathUnreachableNearest(benchmark::State& state) { pathBench(state, 555, true); }
BENCHMARK(BM_pathUnreachableNearest)->Iterations(200);

void BM_findRadius(benchmark::State& state) {
  loadLattice();
  std::mt19937 gen(3);
  std::vector<CXvec3> at;
  for (int i = 0; i < 256; ++i)
    at.push_back({float(gen() % 1800) / 100, float(gen() % 1800) / 100, float(gen() % 1800) / 100});
  const float radius = 3 * (GLnavPoint[999].pos.x + 2) / 16;  // three cells
  int out[16];
  double mine = 0, plain = 0;
  for (auto _ : state) {
    mine += nanos([&] {
      for (const CXvec3& p : at) benchmark::DoNotOptimize(GLnavFind(p, radius, 16, out, 0, 0));
    });
    plain += nanos([&] {
      for (const CXvec3& p : at) {
        int n = 0;
        for (int i = 0; i < GLnavPointCount(); ++i) n += (GLnavPoint[i].pos - p).length2() < radius * radius;
        benchmark::DoNotOptimize(n);
      }
    });
  }
  report(state, mine / 256, plain / 256, "scan_ns");
}
BENCHMARK(BM_findRadius)->Iterations(50);

void BM_cubeRebuild(benchmark::State& state) {
  loadLattice();
  const CXvec3 min = lattice().min, size = (lattice().max - min) / 16;
  double mine = 0, plain = 0;
  for (auto _ : state) {
    GLnavInit(min, lattice().max);  // the same box, marked for rebuilding
    mine += nanos([&] { benchmark::DoNotOptimize(GLnavFind(CXvec3{1, 1, 1}, 0, 0)); });
    plain += nanos([&] {
      std::vector<std::vector<int>> cells(16 * 16 * 16);
      for (int i = 0; i < GLnavPointCount(); ++i) {
        const CXvec3 c = GLnavPoint[i].pos - min;
        const int x = std::min(int(c.x / size.x), 15), y = std::min(int(c.y / size.y), 15);
        cells[size_t(x * 256 + y * 16 + std::min(int(c.z / size.z), 15))].push_back(i);
      }
      benchmark::DoNotOptimize(cells.data());
    });
  }
  report(state, mine, plain, "bucket_ns");
}
BENCHMARK(BM_cubeRebuild)->Iterations(50);

}  // namespace
}  // namespace bench_nav
