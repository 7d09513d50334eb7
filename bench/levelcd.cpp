// Benchmarks of the level collision queries on an 8x8-room level with 8 entities: per-query time of the body
// sweep, a 20-unit segment and the solid list of a body box, each with its ratio to testing every solid.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "level/xlev1_cd.h"
#include "level/xlev1_cd_internal.h"
#include "per_item_timing.h"
#include "tools/lib/level/lev1_cd_fixtures.h"
#include "tools/lib/level/lev1_fixtures.h"

namespace bench_levelcd {
namespace {

// Sends the same 1,024 seeded points and directions through a level query and through a plain pass
// over the static solids, and reports the two times as a pair. World builds the level, its entity
// infos and the points once, shared by the three benchmarks. Each benchmark hands two lambdas to
// ratio, which times them in turn through nanosPerQuery.
constexpr unsigned kAll = ~0u;
const CXvec3 kRadii{0.5f, 1, 0.5f};

struct World {
  tools::Lev1Output out;
  // Words, so that the level's bytes start at a four-byte boundary. The view in loaded points into
  // this buffer, which must not be resized afterwards.
  std::vector<uint32_t> words;
  TXlev1Loaded loaded;
  std::vector<std::unique_ptr<tools::Lev1EntityFixture>> infos;
  std::vector<CXvec3> points, dirs;

  static tools::Lev1Builder builder() {
    tools::Lev1Builder b = tools::lev1Grid(8, 8);
    for (int e = 0; e < 8; ++e) {
      const CXvec3 lo{256.0f * float(e) + 100, -40, 100};
      b.addEntity({.className = "func_plat",
                   .geometry = tools::lev1BoxPlanes(lo, lo + CXvec3{40, 32, 40}),
                   .material = "metal"});
    }
    return b;
  }
  // The size of words is taken from out, so out has to stay declared before it. It is rounded up:
  // 10 bytes take 3 words.
  World() : out(builder().build()), words((out.level.size() + 3) / 4) {
    std::memcpy(words.data(), out.level.data(), out.level.size());
    loaded.level = CXlev1View(std::span<uint8_t>(reinterpret_cast<uint8_t*>(words.data()), out.level.size()));
    loaded.infos.assign(size_t(loaded.level.header().entitySlots), nullptr);
    for (int e = 0; e < 8; ++e) {
      infos.push_back(tools::makeEntityInfo(loaded, e));
      // The pointer stays valid while infos grows, since the vector moves the unique_ptrs and not
      // the fixtures.
      loaded.infos[size_t(e)] = &infos.back()->info;
    }
    // The fixed seed repeats the same queries in each run. Offsets of 9 to 247 keep points off the
    // room's edges: room 3 along x gives 777 to 1015.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> room(0, 8), in(9, 247), y(-119, -9), u(-1, 1);
    for (int i = 0; i < 1024; ++i) {
      const float rx = std::floor(room(rng)) * 256, rz = std::floor(room(rng)) * 256;
      points.push_back({rx + in(rng), y(rng), rz + in(rng)});
      dirs.push_back(CXvec3{u(rng), u(rng), u(rng)}.normalized());
    }
  }
};

World& world() {
  static World w;
  return w;
}

template <class Query>
double nanosPerQuery(Query query) {
  const World& w = world();
  return bench::nanosPerItem(w.points.size(), [&](size_t i) { return query(w.points[i], w.dirs[i]); });
}

template <class Level, class Scan>
void ratio(benchmark::State& state, Level level, Scan scan) {
  double l = 0, s = 0;
  for (auto _ : state) {
    // Both passes run in each iteration, so a change in the machine's speed falls on both sides of
    // the ratio.
    l += nanosPerQuery(level);
    s += nanosPerQuery(scan);
  }
  bench::pairCounters(state, "query", l, "scan", s);
  state.counters["solids"] = double(world().loaded.level.solids().size());
}

// Every colliding static solid, as the scans see them.
template <class Fn>
float eachSolid(const World& w, Fn fn) {
  // The smallest result wins, with 1 as the ceiling: 0.6 and 0.25 give 0.25, and no colliding
  // solid gives 1.
  float best = 1;
  for (const TXlev1Solid& s : w.loaded.level.solids()) {
    if (!GLlev1SolidCollides(w.loaded.level, s, kAll)) continue;
    const auto planes = w.loaded.level.planes().range(s.firstPlane, s.planeCount);
    best = std::min(best, fn(planes.begin(), int(planes.size())));
  }
  return best;
}

void BM_ellipseMove(benchmark::State& state) {
  World& w = world();
  ratio(
      state,
      [&](const CXvec3& p, const CXvec3& d) {
        return GLlev1CDellipseMove(w.loaded, p, kRadii, d * 0.5f, kAll, nullptr, nullptr, nullptr);
      },
      [&](const CXvec3& p, const CXvec3& d) {
        CXvec3 c[kLev1MaxSpheres];
        float r[kLev1MaxSpheres];
        // The spheres depend on the body alone, so they are worked out once per query and not per
        // solid.
        const int k = GLlev1EllipseSpheres(p, kRadii, c, r);
        return eachSolid(w, [&](const TXlev1Border* planes, int n) {
          return checkCollide(planes, n, p, c, r, k, d * 0.5f, nullptr);
        });
      });
}
BENCHMARK(BM_ellipseMove)->Iterations(10);

void BM_lineThroughLevel20(benchmark::State& state) {
  World& w = world();
  ratio(
      state,
      [&](const CXvec3& p, const CXvec3& d) {
        return GLlev1CDlineThroughLevel(w.loaded, p, d * 20, kAll, nullptr, nullptr, nullptr);
      },
      [&](const CXvec3& p, const CXvec3& d) {
        return eachSolid(w, [&](const TXlev1Border* planes, int n) {
          return GLlev1CDlineThroughSolid(planes, n, p, d * 20, nullptr, nullptr);
        });
      });
}
BENCHMARK(BM_lineThroughLevel20)->Iterations(10);

void BM_solidListBodyBox(benchmark::State& state) {
  World& w = world();
  ratio(
      state,
      [&](const CXvec3& p, const CXvec3&) {
        int list[256];
        return float(GLlev1GetSolidList(w.loaded.level, p - kRadii, p + kRadii, list, 256));
      },
      [&](const CXvec3& p, const CXvec3&) {
        // The scan: every solid that a sphere around the box reaches.
        const float r = kRadii.length();
        float n = 0;
        eachSolid(w, [&](const TXlev1Border* planes, int count) {
          bool reaches = true;
          // One plane with p farther than r in front of it rules the solid out, and the remaining
          // planes are skipped.
          for (int i = 0; i < count && reaches; ++i)
            reaches =
                planes[i].normal[0] * p.x + planes[i].normal[1] * p.y + planes[i].normal[2] * p.z + planes[i].d <= r;
          n += reaches;
          // Leaves the minimum in eachSolid at 1; the count travels through the captured n.
          return 1.0f;
        });
        return n;
      });
}
BENCHMARK(BM_solidListBodyBox)->Iterations(10);

}  // namespace
}  // namespace bench_levelcd
