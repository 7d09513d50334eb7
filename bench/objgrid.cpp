// Benchmarks of the object grid: per-query time of find, CDbox, CDline and CDboxMove over 1,000 body-sized
// entries, each with its ratio to a linear scan of the same entries timed in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "level/xobjlist.h"
#include "level/xobjlist_reach.h"
#include "per_item_timing.h"

namespace bench_objgrid {
namespace {

// Times four queries of the object grid against linear scans that stand in for them. A single set
// of 1,000 random boxes and 1,024 point and direction pairs is built on first use and shared by
// the benchmarks. Each benchmark hands a grid lambda and a scan lambda to ratio, which runs both
// over the same pairs in every iteration and reports the two times and their quotient. The results
// of grid and scan are not compared, so a wrong answer would not show here.
struct World {
  CXobjlist grid;
  std::vector<TXobjlistEntry> entries = std::vector<TXobjlistEntry>(1000);
  std::vector<CXvec3> points;
  std::vector<CXvec3> dirs;
  World() {
    const int cells[3] = {40, 10, 10};
    grid.init({0, 0, 0}, {256, 64, 256}, cells);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> x(1, 255), y(1, 63), u(-1, 1);
    for (size_t i = 0; i < entries.size(); ++i) {
      const CXvec3 c{x(rng), y(rng), x(rng)};
      // Half extents of 0.5, 1 and 0.5 keep every box inside the grid: x and z span at most 0.5 to
      // 255.5, y 0 to 64.
      entries[i] = {c - CXvec3{0.5f, 1, 0.5f}, c + CXvec3{0.5f, 1, 0.5f}, 0, 0, 0};
      grid.insert(&entries[i], i % 5 != 0);
    }
    for (int i = 0; i < 1024; ++i) {
      points.push_back({x(rng), y(rng), x(rng)});
      // The y part is scaled before normalizing, so the directions lean towards the horizontal but
      // still have length 1.
      dirs.push_back(CXvec3{u(rng), u(rng) * 0.2f, u(rng)}.normalized());
    }
  }
};

World& world() {
  static World w;
  return w;
}

bool overlaps(const TXobjlistEntry& e, const CXvec3& lo, const CXvec3& hi) {
  return e.min.x <= hi.x && e.max.x >= lo.x && e.min.y <= hi.y && e.max.y >= lo.y && e.min.z <= hi.z && e.max.z >= lo.z;
}

// Both lambdas return a float because the timing loop sums the results, which keeps the queries
// from being optimized away.
template <class Query>
double nanosPerQuery(Query query) {
  const World& w = world();
  return bench::nanosPerItem(w.points.size(), [&](size_t i) { return query(w.points[i], w.dirs[i]); });
}

template <class Grid, class Scan>
void ratio(benchmark::State& state, Grid grid, Scan scan) {
  double g = 0, s = 0;
  for (auto _ : state) {
    g += nanosPerQuery(grid);
    s += nanosPerQuery(scan);
  }
  bench::pairCounters(state, "grid", g, "scan", s);
}

const CXvec3 kBody{0.5f, 1, 0.5f};

void BM_find(benchmark::State& state) {
  World& w = world();
  ratio(
      state,
      [&](const CXvec3& p, const CXvec3&) {
        TXobjlistEntry* out[64];
        return float(w.grid.find(p - kBody, p + kBody, out, 64));
      },
      [&](const CXvec3& p, const CXvec3&) {
        int n = 0;
        for (const auto& e : w.entries) n += overlaps(e, p - kBody, p + kBody);
        return float(n);
      });
}
BENCHMARK(BM_find)->Iterations(20);

void BM_CDbox(benchmark::State& state) {
  World& w = world();
  ratio(
      state, [&](const CXvec3& p, const CXvec3&) { return w.grid.CDbox(p - kBody, p + kBody) ? 1.0f : 0.0f; },
      [&](const CXvec3& p, const CXvec3&) {
        // With 1,000 boxes spread over the level a hit is rare (about 0.004 expected per query),
        // so the early return seldom shortens the scan.
        for (const auto& e : w.entries)
          if (overlaps(e, p - kBody, p + kBody)) return 1.0f;
        return 0.0f;
      });
}
BENCHMARK(BM_CDbox)->Iterations(20);

// The scan's segment test: the slab method over every entry.
float slab(const TXobjlistEntry& e, const CXvec3& s, const CXvec3& d) {
  // The result is the fraction of d at which the segment enters the box, 0 when it starts inside
  // and 1 for a miss. Along x, from 0 with d = 30, a box from 15 to 16 gives ta = 0.5 and tb =
  // 0.53.
  float t0 = 0, t1 = 1;
  for (int a = 0; a < 3; ++a) {
    // Nearly parallel to this axis the division would blow up, so the start must already lie
    // between the two faces.
    if (std::fabs(d[a]) < 1e-5f) {
      if (s[a] < e.min[a] || s[a] > e.max[a]) return 1;
      continue;
    }
    float ta = (e.min[a] - s[a]) / d[a], tb = (e.max[a] - s[a]) / d[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta), t1 = std::min(t1, tb);
    if (t1 < t0) return 1;
  }
  return t0;
}

// Lines 30 units long through the grid against the plain loop over every entry's box.
void lineRatio(benchmark::State& state) {
  World& w = world();
  ratio(
      state, [&](const CXvec3& p, const CXvec3& d) { return w.grid.CDline(p, d * 30, nullptr); },
      [&](const CXvec3& p, const CXvec3& d) {
        float best = 1;
        for (const auto& e : w.entries) best = std::min(best, slab(e, p, d * 30));
        return best;
      });
}

void BM_CDline30(benchmark::State& state) { lineRatio(state); }
BENCHMARK(BM_CDline30)->Iterations(20);

// The same lines searched with the traces' reach of one unit around each box (a figure's check spheres stand out of
// its box), against the same plain loop.
void BM_CDline30Reach1(benchmark::State& state) {
  // The reach is not passed on; it is a named local so that it lives until lineRatio returns.
  const GLobjlistLineReach reach(1.0f);
  lineRatio(state);
}
BENCHMARK(BM_CDline30Reach1)->Iterations(20);

void BM_CDboxMove1(benchmark::State& state) {
  World& w = world();
  ratio(
      state,
      [&](const CXvec3& p, const CXvec3& d) {
        return w.grid.CDboxMove(p - kBody, p + kBody, d, false, nullptr, nullptr);
      },
      [&](const CXvec3& p, const CXvec3& d) {
        float best = 1;
        const CXvec3 lo = p - kBody, hi = p + kBody;
        for (const auto& e : w.entries) {
          float t0 = 0, t1 = 1;
          for (int a = 0; a < 3 && t0 <= t1; ++a) {
            if (std::fabs(d[a]) < 1e-8f) {
              // An end of -1 lies below any t0, so the loop condition stops and the entry counts
              // as a miss.
              if (e.min[a] > hi[a] || e.max[a] < lo[a]) t1 = -1;
              continue;
            }
            // Entry is when the leading face meets the box, exit when the trailing face leaves it.
            // With d = 1, a mover from 9.5 to 10.5 and a box from 11 to 12 give 0.5 and 2.5.
            float ta = (e.min[a] - hi[a]) / d[a], tb = (e.max[a] - lo[a]) / d[a];
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta), t1 = std::min(t1, tb);
          }
          if (t0 <= t1) best = std::min(best, t0);
        }
        return best;
      });
}
BENCHMARK(BM_CDboxMove1)->Iterations(20);

}  // namespace
}  // namespace bench_objgrid
