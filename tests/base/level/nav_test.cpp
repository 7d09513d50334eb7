// Navigation graph: path search against breadth-first and least-cost searches over the same filtered edges on seeded
// random graphs, lookups against linear scans, edge flags around a door, the limits and the graph of level records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <queue>
#include <random>
#include <set>
#include <vector>

#include "core/xcrc32.h"
#include "level/xlev1_format.h"
#include "level/xnav.h"
#include "tests/support/log_capture.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "tools/lib/level/nav_graph.h"

namespace {

// Fields are filled by position in the case table of EdgeCases, so their order matters there:
// start, goals, width, mask, value, maxPoints, nearest. An edge passes the flag test when the bits
// selected by mask equal value exactly.
struct Query {
  int start;
  std::vector<int> goals;
  float width;
  unsigned mask, value;
  int maxPoints;
  bool nearest;
};

// The range test on the target comes before callers index arrays with it. With mask 1 and value 0
// an edge carrying flag 1 is refused; with mask 0 and value 0 the flags do not matter.
bool usable(const TXnavEdge& e, const Query& q) {
  return e.target >= 0 && e.target < GLnavPointCount() && e.width >= q.width && (e.flags & q.mask) == q.value;
}

// Calls f with the target of each usable edge of p, in stored order. Parallel edges to one point
// give repeated calls, so callers must cope with a target they have already seen.
template <typename F>
void forEdges(int p, const Query& q, F f) {
  const TXnavPoint& point = GLnavPoint[p];
  for (int k = 0; k < point.edgeCount; ++k)
    if (usable(GLnavEdge[point.firstEdge + k], q)) f(GLnavEdge[point.firstEdge + k].target);
}

// Least number of edges from the start to every point (-1 unreachable).
std::vector<int> hops(const Query& q) {
  // The -1 also serves as the "not visited yet" mark: a point gets its distance once, on first
  // sight, and is queued once. As the queue is first in, first out, that first distance is the
  // smallest.
  std::vector<int> d(size_t(GLnavPointCount()), -1);
  std::deque<int> todo{q.start};
  d[size_t(q.start)] = 0;
  while (!todo.empty()) {
    const int p = todo.front();
    todo.pop_front();
    forEdges(p, q, [&](int t) {
      if (d[size_t(t)] < 0) d[size_t(t)] = d[size_t(p)] + 1, todo.push_back(t);
    });
  }
  return d;
}

// The cost is the squared length, so splitting a straight way makes it cheaper: one step of 2
// costs 4, two steps of 1 cost 2. Fewest edges and least cost can therefore disagree.
float edgeCost(int a, int b) { return (GLnavPoint[a].pos - GLnavPoint[b].pos).length2(); }

// Least cost (sum of squared edge lengths) from the start to every point.
std::vector<double> leastCost(const Query& q) {
  std::vector<double> d(size_t(GLnavPointCount()), std::numeric_limits<double>::infinity());
  using Item = std::pair<double, int>;
  // std::greater turns the queue into a min-heap, so the cheapest open point comes out first.
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  d[size_t(q.start)] = 0;
  open.push({0, q.start});
  while (!open.empty()) {
    const auto [c, p] = open.top();
    open.pop();
    // A point is pushed again whenever its cost drops and the older entry stays in the heap. Such
    // an outdated entry costs more than the recorded value and is skipped here.
    if (c > d[size_t(p)]) continue;
    // The copies c = c and p = p are needed because structured bindings cannot be captured by
    // reference in C++17 lambdas.
    forEdges(p, q, [&, c = c, p = p](int t) {
      const double n = c + double(edgeCost(p, t));
      if (n < d[size_t(t)]) d[size_t(t)] = n, open.push({n, t});
    });
  }
  return d;
}

std::vector<TXnavPath> search(const Query& q) {
  // The buffer has at least four entries beyond the limit, all preset to -7, which is no valid
  // point index. An entry past the returned count that no longer holds -7 shows that the search
  // wrote too far.
  std::vector<TXnavPath> path(size_t(std::max(q.maxPoints, 1)) + 4, TXnavPath{-7, -7});
  const int n = GLnavPath(q.start, int(q.goals.size()), q.goals.data(), q.width, q.mask, q.value, 100.0f, q.maxPoints,
                          path.data(), q.nearest);
  EXPECT_GE(n, 0);
  for (size_t k = size_t(std::max(n, 0)); k < path.size(); ++k) EXPECT_EQ(path[k].point, -7) << "written past";
  // A negative count has already failed the expectation above; clamping it keeps the resize valid,
  // so the caller just sees an empty path.
  path.resize(size_t(std::max(n, 0)));
  return path;
}

// Checks the pairs and returns the path's cost.
double checkPath(const std::vector<TXnavPath>& path, const Query& q) {
  // The path must not be empty, since front() and back() are read next; callers assert this first.
  // Each pair holds a point and the edge taken from it, counted from that point's firstEdge, and
  // the last pair has edge -1.
  EXPECT_LE(int(path.size()), q.maxPoints);
  EXPECT_EQ(path.front().point, q.start);
  EXPECT_EQ(path.back().edge, -1);
  double cost = 0;
  for (size_t k = 0; k + 1 < path.size(); ++k) {
    const TXnavPoint& p = GLnavPoint[path[k].point];
    EXPECT_TRUE(path[k].edge >= 0 && path[k].edge < p.edgeCount) << "pair " << k;
    // The expectation above does not stop the function, and ASSERT macros cannot be used where a
    // value is returned. This return prevents a bad edge index from reading outside the point's
    // edges.
    if (!(path[k].edge >= 0 && path[k].edge < p.edgeCount)) return cost;
    const TXnavEdge& e = GLnavEdge[p.firstEdge + path[k].edge];
    EXPECT_EQ(e.target, path[k + 1].point) << "pair " << k;
    EXPECT_TRUE(usable(e, q)) << "pair " << k;
    cost += double(edgeCost(path[k].point, path[k + 1].point));
  }
  return cost;
}

bool isGoal(const Query& q, int p) { return std::find(q.goals.begin(), q.goals.end(), p) != q.goals.end(); }

// The draws follow a fixed order, so a seed reproduces the same query; adding or moving a draw
// changes every later query of that run.
Query randomQuery(std::mt19937& gen, int points, int maxPoints) {
  static constexpr float kWidths[] = {0.0f, 0.5f, 1.0f, 2.0f};
  static constexpr unsigned kMasks[] = {0, 1, 2, 3};
  Query q{};
  q.start = int(gen() % unsigned(points));
  // One to three goals are drawn independently, so a goal may occur twice or be the start itself.
  for (int g = int(gen() % 3) + 1; g > 0; --g) q.goals.push_back(int(gen() % unsigned(points)));
  q.width = kWidths[gen() % 4];
  q.mask = kMasks[gen() % 4];
  // The value is cut down to the mask's bits. Otherwise, with mask 1 and value 2 for example, no
  // edge could match and the search would have nothing to find.
  q.value = unsigned(gen()) & q.mask;
  q.maxPoints = maxPoints;
  return q;
}

TEST(NavPathSearch, OnLatticesFindsTheFewestPairsWithinTheLimit) {
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    tools::NavGraphOptions o;
    o.sizeX = 3 + int(seed % 6), o.sizeY = 1 + int(seed % 2), o.sizeZ = 3 + int(seed % 5);
    ASSERT_TRUE(tools::loadNavGraph(tools::randomNavGraph(seed, o)));
    std::mt19937 gen(seed);
    for (int round = 0; round < 8; ++round) {
      const Query q = randomQuery(gen, GLnavPointCount(), 1 + int(gen() % 20));
      const std::vector<int> d = hops(q);
      // The oracle takes the goal with the fewest edges among those reachable; -1 remains when
      // there is none.
      int best = -1;
      for (const int g : q.goals)
        if (d[size_t(g)] >= 0 && (best < 0 || d[size_t(g)] < best)) best = d[size_t(g)];
      const std::vector<TXnavPath> path = search(q);
      // A path over n edges lists n + 1 points. With maxPoints 5 a goal 4 edges away still fits,
      // while one 5 edges away must give an empty path.
      if (best >= 0 && best <= q.maxPoints - 1) {
        // This must be fatal: it guarantees at least one pair before checkPath reads the ends of
        // the path.
        ASSERT_EQ(int(path.size()), best + 1);
        const double cost = checkPath(path, q);
        // Each lattice edge has to be one spacing long for this to hold: at a spacing of 2, three
        // edges cost 3 * 2 * 2 = 12.
        EXPECT_EQ(cost, double(best) * o.spacing * o.spacing);
        EXPECT_TRUE(isGoal(q, path.back().point));
      } else {
        EXPECT_TRUE(path.empty());
      }
    }
  }
}

TEST(NavPathSearch, OnFreeGraphsFindsAGoalExactlyWhenOneIsReachable) {
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    tools::NavGraphOptions o;
    o.lattice = false;
    o.pointCount = 5 + int(seed % 40);
    o.removeFraction = 0.2;
    o.oneWayFraction = 0.3;
    ASSERT_TRUE(tools::loadNavGraph(tools::randomNavGraph(seed, o)));
    std::mt19937 gen(seed * 31);
    for (int round = 0; round < 8; ++round) {
      // The limit is at least the number of points. A path without repeated points then fits, so
      // an empty result cannot be blamed on the limit.
      Query q = randomQuery(gen, GLnavPointCount(), GLnavPointCount() + int(gen() % 3));
      q.nearest = gen() % 2;
      const std::vector<int> d = hops(q);
      const std::vector<double> least = leastCost(q);
      const bool reachable = std::any_of(q.goals.begin(), q.goals.end(), [&](int g) { return d[size_t(g)] >= 0; });
      const std::vector<TXnavPath> path = search(q);
      if (reachable) {
        ASSERT_FALSE(path.empty());
        const double cost = checkPath(path, q);
        EXPECT_TRUE(isGoal(q, path.back().point));
        // Only a lower bound is checked, because the search may return a dearer route than the
        // cheapest one. The small factor allows for rounding in the sums.
        EXPECT_GE(cost, least[size_t(path.back().point)] * (1 - 1e-6));
        continue;
      }
      // No goal reachable: the reached point nearest to any goal, lower index on ties, or nothing.
      int want = -1;
      float wantD = 0;
      for (int p = 0; p < GLnavPointCount(); ++p) {
        // The start is left out, so when nothing else can be reached want stays -1 and an empty
        // path is expected even with nearest set.
        if (p == q.start || d[size_t(p)] < 0) continue;
        for (const int g : q.goals) {
          const float dd = edgeCost(p, g);
          // The strict comparison keeps the earlier point on equal distances, which gives the
          // lower index because p counts upward.
          if (want < 0 || dd < wantD) want = p, wantD = dd;
        }
      }
      if (!q.nearest || want < 0) {
        EXPECT_TRUE(path.empty());
      } else {
        ASSERT_FALSE(path.empty());
        checkPath(path, q);
        EXPECT_EQ(path.back().point, want);
      }
    }
  }
}

// Five points: the direct route a-b-e is found first although a-c-d-e costs less.
TEST(NavPathSearch, FirstReachFixesTheRouteEvenWhenACheaperOneExists) {
  tools::NavGraph g;
  g.min = {-10, -10, -10}, g.max = {20, 10, 10};
  g.points = {
      {{0, 0, 0}, 1, 0, {{1, 0, 1}, {2, 0, 1}}},  // a
      {{3, 0, 0}, 2, 0, {{4, 0, 1}}},             // b: a-b costs 9
      {{2, 2, 0}, 3, 0, {{3, 0, 1}}},             // c: a-c costs 8
      {{4, 2, 0}, 4, 0, {{4, 0, 1}}},             // d: c-d costs 4
      {{6, 0, 0}, 5, 0, {}},                      // e: b-e costs 9, d-e costs 8
  };
  ASSERT_TRUE(tools::loadNavGraph(g));
  const int goal = 4;
  TXnavPath path[8];
  ASSERT_EQ(GLnavPath(0, 1, &goal, 1, 0, 0, 100, 8, path, false), 3);
  // Each pair names a point and the position of the edge among that point's own edges: both steps
  // use edge 0, and the goal closes the path with -1.
  const TXnavPath want[] = {{0, 0}, {1, 0}, {4, -1}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(path[k].point, want[k].point) << k;
    EXPECT_EQ(path[k].edge, want[k].edge) << k;
  }
}

TEST(NavPathSearch, EdgeCases) {
  // 0 -> 1 (narrow), 0 -> 1 (flag 1), 0 -> 1 (wide, flag 0), 1 -> 2.
  tools::NavGraph g;
  g.min = {-1, -1, -1}, g.max = {10, 10, 10};
  // The last three numbers of a point are its key, its flags and its edges, and an edge here reads
  // target, flags, width. TXnavEdge has another order: target, width, flags.
  g.points = {
      {{0, 0, 0}, 1, 0, {{1, 0, 0.5f}, {1, 1, 2}, {1, 0, 2}}},
      {{1, 0, 0}, 2, 0, {{2, 0, 2}}},
      {{2, 0, 0}, 3, 0, {}},
  };
  struct Case {
    const char* name;
    Query q;
    std::vector<TXnavPath> want;
    bool logged;
  };
  // For "takes the edge that passes", width 1 rules out edge 0 (0.5 wide), and mask 1 with value 0
  // rules out edge 1 (flag 1), so edge 2 is expected. Goal 7 lies outside the three points: it is
  // logged, yet goal 2 is still reached.
  const Case cases[] = {
      {"start is a goal", {0, {2, 0}, 1, 1, 0, 5, false}, {{0, -1}}, false},
      {"max points 1", {0, {2}, 1, 1, 0, 1, false}, {}, false},
      {"max points 1 with nearest", {0, {2}, 1, 1, 0, 1, true}, {}, false},
      {"takes the edge that passes", {0, {2}, 1, 1, 0, 5, false}, {{0, 2}, {1, 0}, {2, -1}}, false},
      {"no edge wide enough", {0, {2}, 3, 0, 0, 5, false}, {}, false},
      // Only the second edge to point 1 matches, and 1 -> 2 does not: the nearest reached point, by the edge taken.
      {"flags never match", {0, {2}, 0, 1, 1, 5, true}, {{0, 1}, {1, -1}}, false},
      {"goal outside the points", {0, {7, 2}, 1, 1, 0, 5, false}, {{0, 2}, {1, 0}, {2, -1}}, true},
      {"start outside the points", {3, {2}, 1, 1, 0, 5, true}, {}, true},
      {"negative start", {-1, {2}, 1, 1, 0, 5, true}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The graph is loaded anew for each case because the first case overwrites all its edges.
    ASSERT_TRUE(tools::loadNavGraph(g));
    // With every target set to -1, a start that is itself a goal has to be answered without
    // following an edge.
    if (std::string(c.name) == "start is a goal")
      for (int e = 0; e < GLnavEdgeCount(); ++e) GLnavEdge[e] = {-1, 0, 0xFFFFFFFFu};  // nothing to read
    // The capture starts after loading, so messages from the load do not count towards the case's
    // expectation.
    testsupport::LogCapture log;
    const std::vector<TXnavPath> path = search(c.q);
    ASSERT_EQ(path.size(), c.want.size());
    for (size_t k = 0; k < path.size(); ++k) {
      EXPECT_EQ(path[k].point, c.want[k].point) << k;
      EXPECT_EQ(path[k].edge, c.want[k].edge) << k;
    }
    EXPECT_EQ(!log.text().empty(), c.logged) << log.text();
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Lookups

tools::NavGraph scatter(uint32_t seed, int count) {
  tools::NavGraphOptions o;
  o.lattice = false;
  o.pointCount = count;
  // Without links the graph is points only, which is all the lookups depend on.
  o.linksPerPoint = 0;
  return tools::randomNavGraph(seed, o);
}

TEST(NavLookup, RadiusQueryMatchesALinearScan) {
  for (uint32_t seed = 1; seed <= 100; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ASSERT_TRUE(tools::loadNavGraph(scatter(seed, 20 + int(seed % 200))));
    std::mt19937 gen(seed);
    for (int round = 0; round < 10; ++round) {
      const CXvec3 pos{float(gen() % 6400) / 100, float(gen() % 1600) / 100, float(gen() % 6400) / 100};
      const float radius = float(gen() % 2000) / 100;
      const unsigned mask = gen() % 4, value = unsigned(gen()) & mask;
      const int max = 1 + int(gen() % 12);
      std::vector<float> want;
      for (int p = 0; p < GLnavPointCount(); ++p) {
        const float d = (GLnavPoint[p].pos - pos).length2();
        // The comparison is strict: a point exactly at the radius is outside, and radius 0, which
        // the draw can give, finds nothing.
        if ((GLnavPoint[p].flags & mask) == value && d < radius * radius) want.push_back(d);
      }
      std::sort(want.begin(), want.end());
      std::vector<int> out(size_t(max) + 2, -9);
      const int n = GLnavFind(pos, radius, max, out.data(), mask, value);
      EXPECT_EQ(out[size_t(max)], -9) << "written past max";
      // Fatal, because the count bounds the reads from out and want in the loop below.
      ASSERT_EQ(n, std::min(max, int(want.size())));
      std::set<int> seen;
      for (int k = 0; k < n; ++k) {
        const int p = out[size_t(k)];
        EXPECT_TRUE(seen.insert(p).second) << "listed twice";
        const float d = (GLnavPoint[p].pos - pos).length2();
        EXPECT_TRUE((GLnavPoint[p].flags & mask) == value && d < radius * radius);
        // Fewer results than max means the list is complete, so each distance must equal the
        // sorted scan. When the list is full, it is checked only for valid, distinct points in
        // rising order of distance.
        if (n < max) {
          EXPECT_EQ(d, want[size_t(k)]) << k;
        }
        if (k > 0) {
          EXPECT_LE((GLnavPoint[out[size_t(k - 1)]].pos - pos).length2(), d);
        }
      }
    }
  }
}

TEST(NavLookup, RadiusQueryWithNoRoomWritesNothing) {
  ASSERT_TRUE(tools::loadNavGraph(scatter(3, 50)));
  for (const int max : {0, -1}) {
    int out = -9;
    EXPECT_EQ(GLnavFind(CXvec3{32, 8, 32}, 100.0f, max, &out, 0, 0), 0);
    EXPECT_EQ(out, -9);
  }
}

// The points listed in the cell of pos, worked out from the cell boxes enlarged by half a cell.
int nearestInCellByScan(const tools::NavGraph& g, const CXvec3& pos, unsigned mask, unsigned value) {
  // Each axis is divided into 16 cells. With a minimum of 0 and cells 2 wide, cell 3 spans 6 to 8
  // and lists points from 5 to 9, both ends included.
  const CXvec3 size = (g.max - g.min) / 16.0f;
  int best = -1;
  float bestD = 1e38f;
  for (int p = 0; p < int(g.points.size()); ++p) {
    bool listed = true;
    for (int a = 0; a < 3; ++a) {
      const int cell = int((pos[a] - g.min[a]) / size[a]);
      const float v = g.points[size_t(p)].pos[a];
      listed =
          listed && v >= g.min[a] + (float(cell) - 0.5f) * size[a] && v <= g.min[a] + (float(cell) + 1.5f) * size[a];
    }
    const float d = (g.points[size_t(p)].pos - pos).length2();
    // Points are scanned by rising index with a strict comparison, so the lowest index wins a tie;
    // -1 is returned when no listed point matches the flags.
    if (listed && (g.points[size_t(p)].flags & mask) == value && d < bestD) best = p, bestD = d;
  }
  return best;
}

TEST(NavLookup, SingleCellFindsTheNearestListedPoint) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const tools::NavGraph g = scatter(seed, 10 + int(seed * 7 % 300));
    ASSERT_TRUE(tools::loadNavGraph(g));
    std::mt19937 gen(seed);
    for (int round = 0; round < 20; ++round) {
      const CXvec3 pos{float(gen() % 6400) / 100, float(gen() % 1600) / 100, float(gen() % 6400) / 100};
      const unsigned mask = gen() % 4, value = unsigned(gen()) & mask;
      // The scan works on the source graph and not on the loaded arrays, so it stays independent
      // of what the lookup reads.
      EXPECT_EQ(GLnavFind(pos, mask, value), nearestInCellByScan(g, pos, mask, value));
    }
  }
}

TEST(NavLookup, SingleCellEdgeCases) {
  tools::NavGraph g;
  g.min = {0, 0, 0}, g.max = {32, 32, 32};  // cells 2 wide
  g.points = {{{5, 5, 5}, 1, 0}, {{7, 5, 5}, 2, 0}, {{6, 5, 5}, 3, 1}, {{31.9f, 31.9f, 31.9f}, 4, 0}};
  ASSERT_TRUE(tools::loadNavGraph(g));
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    CXvec3 pos;
    unsigned mask, value;
    int want;
  };
  // At {6, 5.5, 5.5} points 0 and 1 both have squared distance 1.5, and the nearer point 2 is
  // excluded by its flag 1. On the maximum, x = 32 gives -1 although point 3 is close by.
  const Case cases[] = {
      {"equally near: the first listed", {6, 5.5f, 5.5f}, 1, 0, 0},
      {"flags pick the other point", {6, 5.5f, 5.5f}, 1, 1, 2},
      {"inside near the maximum", {31.5f, 31.5f, 31.5f}, 0, 0, 3},
      {"on the box maximum", {32, 31.5f, 31.5f}, 0, 0, -1},
      {"on the box minimum", {0, 5, 5}, 0, 0, -1},
      {"infinite", {inf, 5, 5}, 0, 0, -1},
      {"not a number", {5, nan, 5}, 0, 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(GLnavFind(c.pos, c.mask, c.value), c.want) << c.name;
  int out[4] = {-9, -9, -9, -9};
  EXPECT_EQ(GLnavFind(CXvec3{nan, 5, 5}, 10.0f, 4, out, 0, 0), 0);
  EXPECT_EQ(out[0], -9);
}

TEST(NavLookup, NothingIsFoundBeforeInitOrOverAFlatBox) {
  // The graph is global and carries over between tests, so it is shut down first to reach the
  // state before init.
  GLnavExit();
  ASSERT_EQ(GLnavAdd({1, 1, 1}, 5, 0, 0), 0);
  int out = -9;
  EXPECT_EQ(GLnavFind(CXvec3{1, 1, 1}, 0, 0), -1);
  EXPECT_EQ(GLnavFind(CXvec3{1, 1, 1}, 5.0f, 1, &out, 0, 0), 0);
  // The lookup by key works without a grid, unlike the two position lookups above.
  EXPECT_EQ(GLnavFind(5u), 0);
  // A box flat on y: every position lies in cell 0 of that axis and is outside for the single cell.
  GLnavInit({0, 1, 0}, {16, 1, 16});
  EXPECT_EQ(GLnavFind(CXvec3{1, 1, 1}, 0, 0), -1);
  // The point added before GLnavInit is found afterwards, so initialising has to keep existing
  // points and enter them in the grid.
  EXPECT_EQ(GLnavFind(CXvec3{1, 1, 1}, 5.0f, 1, &out, 0, 0), 1);
  EXPECT_EQ(out, 0);
  GLnavExit();
}

TEST(NavLookup, CubeFollowsAddAndClear) {
  GLnavInit({0, 0, 0}, {16, 16, 16});
  GLnavClear();
  EXPECT_EQ(GLnavFind(CXvec3{3.5f, 3.5f, 3.5f}, 0, 0), -1);
  ASSERT_EQ(GLnavAdd({3.2f, 3.2f, 3.2f}, 1, 0, 0), 0);
  EXPECT_EQ(GLnavFind(CXvec3{3.5f, 3.5f, 3.5f}, 0, 0), 0);
  ASSERT_EQ(GLnavAdd({3.4f, 3.4f, 3.4f}, 2, 0, 0), 1);
  // The squared distance is about 0.03 for the new point against 0.27 for the first, so a point
  // added later must displace an earlier one.
  EXPECT_EQ(GLnavFind(CXvec3{3.5f, 3.5f, 3.5f}, 0, 0), 1);
  GLnavClear();
  // Clearing has to empty the cells as well as the point count, or an old index would be returned.
  EXPECT_EQ(GLnavFind(CXvec3{3.5f, 3.5f, 3.5f}, 0, 0), -1);
}

TEST(NavLookup, ThousandPointsOnHalfCellPositionsFillTheCube) {
  // Half-cell positions lie on the enlarged cell bounds: each point is listed in 27 cells.
  GLnavInit({0, 0, 0}, {16, 16, 16});
  GLnavClear();
  // On each axis 7.5 belongs to cell 6 (5.5 to 7.5), cell 7 and cell 8 (7.5 to 9.5), hence 3 * 3 *
  // 3 listings. Even indices sit at x = 7.5 and odd ones at 8.5.
  for (int i = 0; i < kNavMaxPoints; ++i) ASSERT_EQ(GLnavAdd({7.5f + float(i % 2), 7.5f, 7.5f}, unsigned(i), 0, 0), i);
  std::vector<int> out(kNavMaxPoints);
  EXPECT_EQ(GLnavFind(CXvec3{7.6f, 7.6f, 7.6f}, 0, 0), 0);
  EXPECT_EQ(GLnavFind(CXvec3{8.6f, 8.6f, 8.6f}, 0, 0), 1);
  EXPECT_EQ(GLnavFind(CXvec3{6.1f, 6.1f, 6.1f}, 0, 0), 0);  // a cell away: listed through the enlarged box
  // Every point is at squared distance 0.75 from the centre, well below 9, so the output is filled
  // to its last entry.
  EXPECT_EQ(GLnavFind(CXvec3{8, 8, 8}, 3.0f, kNavMaxPoints, out.data(), 0, 0), kNavMaxPoints);
}

// ---------------------------------------------------------------------------------------------------------------
// Edge flags and limits

// Two rooms along x joined through a door in the plane x = 10 (y and z within 2 of the centre), plus a crossing
// far from the door.
tools::NavGraph twoRooms() {
  tools::NavGraph g;
  g.min = {-1, -1, -20}, g.max = {21, 10, 20};
  g.points = {
      {{8, 1, 0}, 1, 0, {{1, 0, 1}}},              // 0: left of the door -> 1
      {{12, 1, 0}, 2, 0, {{0, 0, 1}, {3, 0, 1}}},  // 1: right of the door -> 0, -> 3
      {{8, 1, 10}, 3, 0, {{3, 0, 1}}},             // 2: left, far from the door -> 3
      {{12, 1, 10}, 4, 0, {{2, 0, 1}}},            // 3: right, far -> 2
  };
  return g;
}

TEST(NavEdgeFlag, DoorFlagsOnlyTheEdgesThroughIt) {
  // The edges are stored point after point in the order written, which gives the indices used
  // below: 0 and 1 join points 0 and 1, 2 is 1 -> 3, 3 is 2 -> 3 and 4 is 3 -> 2.
  ASSERT_TRUE(tools::loadNavGraph(twoRooms()));
  // Point 0 starts with the wrong side bit and one unrelated bit: the call must clear the former
  // and keep the latter.
  GLnavPoint[0].flags = kNavSideFlag | 1;
  GLnavEdgeFlag({10, 1, 0}, {0, 2, 2}, {1, 0, 0}, 0, 4);
  EXPECT_EQ(GLnavEdge[0].flags, 4u);  // 0 -> 1 through the door
  EXPECT_EQ(GLnavEdge[1].flags, 4u);  // 1 -> 0 through the door
  EXPECT_EQ(GLnavEdge[2].flags, 0u);  // 1 -> 3 does not cross
  EXPECT_EQ(GLnavEdge[3].flags, 0u);  // 2 -> 3 crosses outside the door
  EXPECT_EQ(GLnavEdge[4].flags, 0u);
  // The normal points along +x, so the points at x = 12 receive the side flag and those at x = 8
  // do not.
  const uint32_t side[] = {1, kNavSideFlag, 0, kNavSideFlag};
  for (int p = 0; p < 4; ++p) EXPECT_EQ(GLnavPoint[p].flags, side[p]) << p;

  // The next search that refuses flag 4 finds no way through; the far crossing is one way only.
  const int goal = 3, back = 0;
  TXnavPath path[8];
  EXPECT_EQ(GLnavPath(0, 1, &goal, 1, 4, 0, 100, 8, path, false), 0);
  EXPECT_EQ(GLnavPath(1, 1, &back, 1, 4, 0, 100, 8, path, false), 0);
  // Mask 0 ignores the flags, so the direct edge 1 -> 0 is usable again although it still carries
  // flag 4.
  EXPECT_EQ(GLnavPath(1, 1, &back, 1, 0, 0, 100, 8, path, false), 2);
  // Opened again (keep all but 4): the direct way is back.
  GLnavEdgeFlag({10, 1, 0}, {0, 2, 2}, {-1, 0, 0}, ~4u, 0);
  EXPECT_EQ(GLnavEdge[0].flags, 0u);
  EXPECT_EQ(GLnavPath(0, 1, &goal, 1, 4, 0, 100, 8, path, false), 3);
  EXPECT_EQ(GLnavPoint[0].flags, kNavSideFlag | 1);  // the reversed normal turns the sides
}

TEST(NavEdgeFlag, EachDirectionIsTestedByItself) {
  // A one-way edge through the door changes; the reverse of an unflagged edge has its own flags.
  tools::NavGraph g = twoRooms();
  g.points[1].edges = {{3, 0, 1}};
  ASSERT_TRUE(tools::loadNavGraph(g));
  GLnavEdgeFlag({10, 1, 0}, {0, 2, 2}, {1, 0, 0}, 0, 8);
  EXPECT_EQ(GLnavEdge[0].flags, 8u);
  // Edge 1 is now 1 -> 3, which stays at x = 12 and does not cross the door.
  EXPECT_EQ(GLnavEdge[1].flags, 0u);
}

TEST(NavEdgeFlag, AllEdgesFormChangesEveryEdge) {
  ASSERT_TRUE(tools::loadNavGraph(twoRooms()));
  GLnavEdge[2].flags = 3;
  GLnavEdgeFlag(1u, 8u);
  // The first argument says which bits to keep, the second which to set: edge 2 goes from 3 to (3
  // & 1) | 8 = 9, and the others from 0 to 8.
  const uint32_t want[] = {8, 8, 9, 8, 8};
  for (int e = 0; e < GLnavEdgeCount(); ++e) EXPECT_EQ(GLnavEdge[e].flags, want[e]) << e;
}

TEST(NavLimits, PointsAndEdgesPastTheLimitsAreRefused) {
  struct Case {
    const char* name;
    int points, edgesEach, lastEdges;
  };
  const Case cases[] = {
      {"the 1001st point", kNavMaxPoints, 0, 0},
      {"the 4001st edge", 4, kNavMaxEdges / 4, 1},
      {"a negative edge count", 1, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GLnavInit({0, 0, 0}, {16, 16, 16});
    GLnavClear();
    for (int i = 0; i < c.points; ++i) ASSERT_EQ(GLnavAdd({1, 1, 1}, unsigned(i), c.edgesEach, 0), i);
    // The counts are taken before the refused call, so a partly stored point or edge block would
    // show up as a difference.
    const int points = GLnavPointCount(), edges = GLnavEdgeCount();
    testsupport::LogCapture log;
    // Key 99999 is not used by the filling loop, so the lookup by key below fails only if nothing
    // was stored.
    EXPECT_EQ(GLnavAdd({2, 2, 2}, 99999, c.lastEdges, 0), -1);
    EXPECT_TRUE(log.contains("refused"));
    EXPECT_EQ(GLnavPointCount(), points);
    EXPECT_EQ(GLnavEdgeCount(), edges);
    EXPECT_EQ(GLnavFind(99999u), -1);
  }
  GLnavClear();
}

}  // namespace

namespace {

TEST(NavLevelRecords, LinksFillTheEdgesInLinkOrder) {
  tools::Lev1Builder b = tools::lev1OneRoom();
  b.addNavPoint({.name = "hub", .pos = {128, -16, 128}, .value2 = 5});
  b.addNavPoint({.name = "n", .pos = {128, -16, 200}, .value1 = 77});
  b.addNavPoint({.name = "e", .pos = {200, -16, 128}});
  b.addNavPoint({.name = "s", .pos = {128, -16, 60}});
  b.addNavEdge("hub", "s", 1, 0.5f);
  b.addNavEdge("hub", "n", 2, 1.5f);
  b.addNavEdge("hub", "e", 0, 3.0f);
  b.addNavEdge("e", "hub", 4, 2.0f);
  tools::Lev1Output built = b.build();
  // The view refers to the bytes inside built, which therefore has to outlive it.
  const CXlev1View view{std::span<uint8_t>(built.level)};
  GLnavInit({0, -128, 0}, {256, 0, 256});
  // The indices and the count of 4 checked below rely on starting from an empty graph.
  GLnavClear();
  ASSERT_TRUE(tools::addNavRecords(view));
  ASSERT_EQ(GLnavPointCount(), 4);
  EXPECT_EQ(GLnavPoint[0].key, GLcrc32("hub"));
  EXPECT_EQ(GLnavPoint[0].flags, 5u);
  // A nonzero value1 is used as the key; "hub" and "e" leave it unset and are found by the CRC of
  // their names.
  EXPECT_EQ(GLnavPoint[1].key, 77u);
  EXPECT_EQ(GLnavFind(GLcrc32("e")), 2);
  ASSERT_EQ(GLnavPoint[0].edgeCount, 3);
  // The hub's links were added to s, n and e, while the points were added as n, e, s. The targets
  // 3, 1, 2 therefore show that link order decides, not point order.
  const TXnavEdge want[] = {{3, 0.5f, 1}, {1, 1.5f, 2}, {2, 3.0f, 0}};
  for (int k = 0; k < 3; ++k) {
    const TXnavEdge& e = GLnavEdge[GLnavPoint[0].firstEdge + k];
    EXPECT_EQ(e.target, want[k].target) << k;
    EXPECT_EQ(e.width, want[k].width) << k;
    EXPECT_EQ(e.flags, want[k].flags) << k;
  }
  EXPECT_EQ(GLnavPoint[1].edgeCount, 0);  // one-way links leave the way back out
  ASSERT_EQ(GLnavPoint[2].edgeCount, 1);
  EXPECT_EQ(GLnavEdge[GLnavPoint[2].firstEdge].target, 0);
  int goal = 1;
  TXnavPath path[4];
  // The route is e, hub, n: its edges are 2.0 and 1.5 wide, both enough for width 1.0, and its
  // three pairs fit the limit of 4.
  EXPECT_EQ(GLnavPath(2, 1, &goal, 1.0f, 0, 0, 100, 4, path, false), 3);
  GLnavClear();
}

}  // namespace
