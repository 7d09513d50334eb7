// Benchmarks of the navigation graph, each as a ratio to a plain pass timed in the same run: the path search on a
// 1000-point lattice with a tenth of its edges removed (corner to corner, and towards an unreachable goal with the
// nearest-point fallback) against a breadth-first search; the radius lookup against a linear scan; the cube rebuild
// against a pass that buckets the same points.
#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <random>
#include <vector>

#include "level/xnav.h"
#include "tools/lib/level/nav_graph.h"

namespace {

void loadLattice() {
  tools::NavGraphOptions o;
  o.sizeX = 10, o.sizeY = 10, o.sizeZ = 10;
  o.removeFraction = 0.1;
  o.oneWayFraction = 0;
  o.randomWidths = false;
  o.flagBits = 0;
  tools::loadNavGraph(tools::randomNavGraph(5, o));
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

void pathBench(benchmark::State& state, int goal, bool nearest) {
  loadLattice();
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

void BM_pathUnreachableNearest(benchmark::State& state) {
  loadLattice();
  // A point with no way in: its incoming edges cut.
  const int goal = 555;
  for (int e = 0; e < GLnavEdgeCount(); ++e)
    if (GLnavEdge[e].target == goal) GLnavEdge[e].target = -1;
  pathBench(state, goal, true);
}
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
  const CXvec3 min{-2, -2, -2}, size = CXvec3{20, 20, 20} / 16;
  double mine = 0, plain = 0;
  for (auto _ : state) {
    GLnavInit(min, CXvec3{18, 18, 18} + CXvec3{2, 2, 2});  // the same box, marked for rebuilding
    mine += nanos([&] { benchmark::DoNotOptimize(GLnavFind(CXvec3{1, 1, 1}, 0, 0)); });
    plain += nanos([&] {
      std::vector<std::vector<int>> cells(16 * 16 * 16);
      for (int i = 0; i < GLnavPointCount(); ++i) {
        const CXvec3 c = (GLnavPoint[i].pos - min) / size.x;
        cells[size_t(int(c.x) * 256 + int(c.y) * 16 + int(c.z))].push_back(i);
      }
      benchmark::DoNotOptimize(cells.data());
    });
  }
  report(state, mine, plain, "bucket_ns");
}
BENCHMARK(BM_cubeRebuild)->Iterations(50);

}  // namespace
