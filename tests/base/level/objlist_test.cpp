// Object grid: cell counts, edge cases, callbacks that change the grid, and seeded random runs whose every query
// is compared with a linear scan of the same entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "level/xobjlist.h"
#include "level/xobjlist_reach.h"

namespace {

const int kTen[3] = {10, 10, 10};

struct Grid {
  CXobjlist g;
  explicit Grid(const int* cells = kTen, CXvec3 lo = {0, 0, 0}, CXvec3 hi = {10, 10, 10}) { g.init(lo, hi, cells); }
  ~Grid() { g.exit(); }
};

TXobjlistEntry box(CXvec3 lo, CXvec3 hi) { return {lo, hi, 0, 0, 0}; }

std::vector<TXobjlistEntry*> findAll(CXobjlist& g, CXvec3 lo, CXvec3 hi, int n = 1000) {
  std::vector<TXobjlistEntry*> out(size_t(std::abs(n)));
  out.resize(size_t(g.find(lo, hi, out.data(), n)));
  return out;
}

TEST(ObjlistInit, CellCountsFollowTheExtentAndTheCaps) {
  const struct {
    CXvec3 extent;
    int cells[3];
    int want[3];
  } cases[] = {
      {{200, 60, 200}, {50, 50, 10}, {40, 10, 10}},
      {{200, 60, 200}, {25, 12, 25}, {25, 10, 25}},
      {{5, 60, 200}, {50, 50, 10}, {5, 10, 10}},
      {{0.5f, 0, 200}, {50, 50, 10}, {1, 1, 10}},  // less than a unit still gets one cell
      {{200, 60, 200}, {0, -3, 10}, {1, 1, 10}},
  };
  for (const auto& c : cases) {
    Grid grid(c.cells, {0, 0, 0}, c.extent);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(grid.g.dims[a], c.want[a]) << "axis " << a;
  }
}

TEST(ObjlistEdgeCases, Table) {
  Grid grid;
  CXobjlist& g = grid.g;
  // A query box larger than the grid reports every entry once.
  std::vector<TXobjlistEntry> e = {box({1, 1, 1}, {3, 3, 3}), box({5, 5, 5}, {5.5f, 5.5f, 5.5f}),
                                   box({-5, 2, 2}, {15, 3, 3})};
  g.insert(&e[0], false);
  g.insert(&e[1], true);
  g.insert(&e[2], false);
  auto all = findAll(g, {-100, -100, -100}, {100, 100, 100});
  EXPECT_EQ(all.size(), 3u);
  EXPECT_EQ(std::set<TXobjlistEntry*>(all.begin(), all.end()).size(), 3u);

  // A negative limit continues the report: nothing reported before comes again.
  auto first = findAll(g, {0, 0, 0}, {10, 10, 10}, 2);
  auto rest = findAll(g, {0, 0, 0}, {10, 10, 10}, -10);
  EXPECT_EQ(first.size(), 2u);
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(std::count(first.begin(), first.end(), rest[0]), 0);

  // A zero-length segment tests nothing.
  TXobjlistEntry* hit = nullptr;
  EXPECT_EQ(g.CDline({2, 2, 2}, {0, 0, 0}, &hit), 1.0f);
  EXPECT_EQ(hit, nullptr);

  // Along -x, the box in the middle cell.
  TXobjlistEntry mid = box({4.2f, 7.2f, 7.2f}, {4.8f, 7.8f, 7.8f});
  g.insert(&mid, false);
  EXPECT_NEAR(g.CDline({9.5f, 7.5f, 7.5f}, {-9, 0, 0}, &hit), (9.5f - 4.8f) / 9, 1e-5);
  EXPECT_EQ(hit, &mid);

  // Ahead: an overlapping box behind the mover is ignored, one in front stops it at 0.
  TXobjlistEntry behind = box({7, 0.5f, 0.5f}, {7.6f, 1.5f, 1.5f}), front = box({8.4f, 0.5f, 0.5f}, {9, 1.5f, 1.5f});
  g.insert(&behind, false);
  EXPECT_EQ(g.CDboxMove({7.5f, 0.5f, 0.5f}, {8.5f, 1.5f, 1.5f}, {1, 0, 0}, true, &hit, nullptr), 1.0f);
  g.insert(&front, false);
  hit = nullptr;
  EXPECT_EQ(g.CDboxMove({7.5f, 0.5f, 0.5f}, {8.5f, 1.5f, 1.5f}, {1, 0, 0}, true, &hit, nullptr), 0.0f);
  EXPECT_EQ(hit, &front);

  // A single-cell entry whose centre is outside is found by nothing until it moves inside.
  TXobjlistEntry out = box({11, 4, 4}, {12, 5, 5});
  g.insert(&out, true);
  EXPECT_EQ(g.CDbox({9, 3.5f, 3.5f}, {12, 5.5f, 5.5f}), nullptr);
  g.move(&out, {-2, 0, 0});
  EXPECT_EQ(g.CDbox({9, 3.5f, 3.5f}, {12, 5.5f, 5.5f}), &out);

  // Resize of a single-cell entry: new box, linked at its new centre.
  g.resize(&out, {1, 8, 1}, {2, 9, 2});
  EXPECT_EQ(out.min, (CXvec3{1, 8, 1}));
  EXPECT_EQ(out.max, (CXvec3{2, 9, 2}));
  EXPECT_TRUE(g.isSingle(&out));
  EXPECT_EQ(g.entryOf(g.find(CXvec3{1.5f, 8.5f, 1.5f})), &out);
  EXPECT_EQ(g.find(CXvec3{9.5f, 4.5f, 4.5f}), 0u);

  // Truncation toward zero: less than a cell below min is cell 0; more is outside.
  TXobjlistEntry low = box({-0.8f, 0.2f, 0.2f}, {-0.2f, 0.4f, 0.4f});
  g.insert(&low, true);
  EXPECT_EQ(g.entryOf(g.find(CXvec3{-0.5f, 0.3f, 0.3f})), &low);
  EXPECT_EQ(g.find(CXvec3{-1.5f, 0.3f, 0.3f}), 0u);
}

TEST(ObjlistEntries, StaleAndRepeatedEntriesAreHandled) {
  Grid grid;
  CXobjlist& g = grid.g;
  TXobjlistEntry a = box({1, 1, 1}, {2, 2, 2}), b = box({1, 1, 1}, {2, 2, 2});
  g.remove(&a);  // in no list: nothing happens
  g.insert(&a, false);
  g.insert(&a, false);  // inserting again relinks it, once
  EXPECT_EQ(findAll(g, {0, 0, 0}, {10, 10, 10}).size(), 1u);
  // An entry holding a copy of a's id (a loaded world, a copied object) is in no list.
  b.link = a.link;
  EXPECT_FALSE(g.contains(&b));
  g.remove(&b);
  EXPECT_TRUE(g.contains(&a));
  EXPECT_EQ(findAll(g, {0, 0, 0}, {10, 10, 10}).size(), 1u);
  // After clear the entry's old id names nothing; removing it is harmless, inserting works.
  g.clear();
  EXPECT_FALSE(g.contains(&a));
  g.remove(&a);
  g.insert(&b, true);
  EXPECT_FALSE(g.contains(&a));
  EXPECT_EQ(findAll(g, {0, 0, 0}, {10, 10, 10}), std::vector<TXobjlistEntry*>{&b});
  // Boxes that are NaN, huge or inverted are linked (or not) without harm.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  TXobjlistEntry odd[] = {box({nan, 1, 1}, {nan, 2, 2}), box({-1e30f, -1e30f, -1e30f}, {1e30f, 1e30f, 1e30f}),
                          box({5, 5, 5}, {4, 4, 4})};
  for (TXobjlistEntry& o : odd) {
    g.insert(&o, false);
    g.insert(&o, true);
    g.move(&o, {0.5f, 0, 0});
    g.remove(&o);
  }
  EXPECT_EQ(findAll(g, {0, 0, 0}, {10, 10, 10}), std::vector<TXobjlistEntry*>{&b});
}

TEST(ObjlistLine, TheNearerOfTwoBoxesInOneCellWins) {
  Grid grid;
  TXobjlistEntry nearBox = box({3.2f, 3.4f, 3.4f}, {3.3f, 3.6f, 3.6f}),
                 farBox = box({3.7f, 3.4f, 3.4f}, {3.8f, 3.6f, 3.6f});
  grid.g.insert(&nearBox, false);
  grid.g.insert(&farBox, false);  // listed first in the cell
  TXobjlistEntry* hit = nullptr;
  EXPECT_NEAR(grid.g.CDline({3.0f, 3.5f, 3.5f}, {1, 0, 0}, &hit), 0.2f, 1e-5);
  EXPECT_EQ(hit, &nearBox);
}

// A line passing 0.5 beside a box in the next cell row: offered to the check only while a reach of more than 0.5
// is in force (what the check tests may stand out of the box), at the fraction where it meets the grown box; the
// reach ends with its holder.
TEST(ObjlistLine, AReachOffersBoxesTheLinePassesWithinIt) {
  Grid grid;
  TXobjlistEntry beside = box({5.2f, 4.0f, 4.0f}, {5.8f, 5.0f, 5.0f});
  grid.g.insert(&beside, false);
  const struct {
    float reach;
    bool offered;
    float fraction;
  } cases[] = {{0.0f, false, 1.0f}, {0.4f, false, 1.0f}, {0.6f, true, (5.2f - 0.6f - 1.0f) / 8}, {1.0f, true, 0.4f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reach);
    TXobjlistEntry* hit = nullptr;
    {
      const GLobjlistLineReach reach(c.reach);
      EXPECT_NEAR(grid.g.CDline({1, 3.5f, 4.5f}, {8, 0, 0}, &hit), c.fraction, 1e-5);
    }
    EXPECT_EQ(hit, c.offered ? &beside : nullptr);
    EXPECT_EQ(GLobjlistLineReach::current(), 0.0f);
  }
}

// The check reports a part of the object behind the box entry; it keeps the part id only for a better result.
struct PartCheck {
  std::vector<std::pair<TXobjlistEntry*, float>> result;  // check result per entry
  int part = -1;
  std::vector<TXobjlistEntry*> offered;
  static float check(const CXvec3&, const CXvec3&, TXobjlistEntry* e, void* user) {
    auto* self = static_cast<PartCheck*>(user);
    self->offered.push_back(e);
    for (size_t i = 0; i < self->result.size(); ++i)
      if (self->result[i].first == e) {
        const float r = self->result[i].second;
        if (r < CXobjlist::lineBest()) self->part = int(i);
        return r;
      }
    return 1.0f;
  }
};

TEST(ObjlistLine, ReturnsTheSmallestCheckResultAndItsPart) {
  Grid grid;
  // a is entered first but its part lies far; b is entered later with a nearer part; c comes after b's result.
  TXobjlistEntry a = box({2, 1, 1}, {9, 2, 2}), b = box({3, 1, 1}, {4, 2, 2}), c = box({4.5f, 1, 1}, {5, 2, 2}),
                 d = box({7, 1, 1}, {8, 2, 2});
  for (TXobjlistEntry* e : {&d, &c, &b, &a}) grid.g.insert(e, false);
  PartCheck pc;
  pc.result = {{&a, 0.8f}, {&b, 0.5f}, {&c, 0.9f}, {&d, 0.7f}};
  TXobjlistEntry* hit = nullptr;
  EXPECT_FLOAT_EQ(grid.g.CDline({1, 1.5f, 1.5f}, {10, 0, 0}, PartCheck::check, &hit, &pc), 0.5f);
  EXPECT_EQ(hit, &b);
  EXPECT_EQ(pc.part, 1);
  // d is entered at 0.6, beyond the best result 0.5: never offered.
  EXPECT_EQ(pc.offered, (std::vector<TXobjlistEntry*>{&a, &b, &c}));
}

// Checks that change the grid while CDline offers candidates.
struct Meddler {
  CXobjlist* g = nullptr;
  std::vector<TXobjlistEntry*> offered;
  TXobjlistEntry* victim = nullptr;
  bool removeOffered = false, nestedFind = false;
  static float check(const CXvec3&, const CXvec3&, TXobjlistEntry* e, void* user) {
    auto* m = static_cast<Meddler*>(user);
    m->offered.push_back(e);
    if (m->removeOffered) m->g->remove(e);
    if (m->victim) m->g->remove(std::exchange(m->victim, nullptr));
    if (m->nestedFind) {
      TXobjlistEntry* out[16];
      m->g->find(CXvec3{0, 0, 0}, CXvec3{10, 10, 10}, out, 16);
    }
    return 1.0f;  // accept nothing, so every candidate is offered
  }
};

TEST(ObjlistLine, ChecksThatChangeTheGridMissNothingAndSeeNothingTwice) {
  const struct {
    const char* name;
    bool removeOffered, removeOther, nestedFind;
  } cases[] = {
      {"removes the offered entry", true, false, false},
      {"removes another entry", false, true, false},
      {"runs a nested find", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Grid grid;
    std::vector<TXobjlistEntry> e;
    for (int i = 0; i < 6; ++i) e.push_back(box({1.5f + i, 1, 1}, {2.5f + i, 3, 3}));  // each spans two cells
    for (auto& x : e) grid.g.insert(&x, false);
    Meddler m;
    m.g = &grid.g;
    m.removeOffered = c.removeOffered;
    m.nestedFind = c.nestedFind;
    if (c.removeOther) m.victim = &e[4];
    EXPECT_EQ(grid.g.CDline({1, 2, 2}, {8.5f, 0, 0}, Meddler::check, nullptr, &m), 1.0f);
    std::vector<TXobjlistEntry*> want;
    for (auto& x : e)
      if (!c.removeOther || &x != &e[4]) want.push_back(&x);
    EXPECT_EQ(m.offered, want);
  }
}

// ---------------------------------------------------------------- oracle

struct Oracle {
  std::vector<TXobjlistEntry> e;
  std::vector<int> mode;  // 0 out, 1 single, 2 multi
  std::mt19937 rng;
  explicit Oracle(unsigned seed, size_t n) : e(n), mode(n, 0), rng(seed) {}

  float uni(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  CXvec3 point(float lo, float hi) { return {uni(lo, hi), uni(lo, hi), uni(lo, hi)}; }

  // Cells over [0, 10]^3 are one unit: quantizing is truncation, clamped to 0..9 (outside for a single entry).
  static int cellOf(float v) { return std::clamp(int(v), 0, 9); }
  static bool insideGrid(const CXvec3& p) {
    for (int a = 0; a < 3; ++a)
      if (!(p[a] > -1.0f && p[a] < 10.0f)) return false;
    return true;
  }
  // Whether entry i is listed in some cell of the cell range of the box.
  bool listedIn(size_t i, const CXvec3& lo, const CXvec3& hi) const {
    const TXobjlistEntry& x = e[i];
    if (mode[i] == 0) return false;
    for (int a = 0; a < 3; ++a) {
      const int q0 = cellOf(lo[a]), q1 = cellOf(hi[a]);
      int c0, c1;
      if (mode[i] == 1) {
        const float c = (x.min[a] + x.max[a]) * 0.5f;
        if (!insideGrid((x.min + x.max) * 0.5f)) return false;
        c0 = c1 = cellOf(c);
      } else {
        c0 = cellOf(x.min[a]), c1 = cellOf(x.max[a]);
      }
      if (c1 < q0 || c0 > q1) return false;
    }
    return true;
  }
  void randomBox(TXobjlistEntry& x) {
    const CXvec3 c = point(-2, 12);
    const CXvec3 h{uni(0.05f, 1.5f), uni(0.05f, 1.5f), uni(0.05f, 1.5f)};
    x.min = c - h;
    x.max = c + h;
  }
};

// Nearest entry of a segment by the slab method in double precision.
double slabEnter(const TXobjlistEntry& x, const CXvec3& s, const CXvec3& d) {
  double t0 = 0, t1 = 1;
  for (int a = 0; a < 3; ++a) {
    if (std::fabs(d[a]) < 1e-5) {
      if (s[a] < x.min[a] || s[a] > x.max[a]) return 1;
      continue;
    }
    double ta = (double(x.min[a]) - s[a]) / d[a], tb = (double(x.max[a]) - s[a]) / d[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta), t1 = std::min(t1, tb);
    if (t1 < t0) return 1;
  }
  return t0;
}

// Time at which a box swept by d first touches x (the moving box overlapping at the start: 0).
double sweepEnter(const TXobjlistEntry& x, const CXvec3& lo, const CXvec3& hi, const CXvec3& d) {
  double t0 = 0, t1 = 1;
  for (int a = 0; a < 3; ++a) {
    if (std::fabs(d[a]) < 1e-8) {
      if (x.min[a] > hi[a] || x.max[a] < lo[a]) return 1;
      continue;
    }
    double ta = (double(x.min[a]) - hi[a]) / d[a], tb = (double(x.max[a]) - lo[a]) / d[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta), t1 = std::min(t1, tb);
    if (t1 < t0) return 1;
  }
  return t0;
}

const TXobjlistEntry* gBase = nullptr;
bool oddIndex(TXobjlistEntry* e) { return ((e - gBase) & 1) != 0; }

void checkQueries(Oracle& o, CXobjlist& g, bool multiOnly) {
  const CXvec3 a = o.point(-1, 11), b = o.point(-1, 11);
  const CXvec3 lo{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
  const CXvec3 hi{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
  std::set<TXobjlistEntry*> listed, overlapping;
  for (size_t i = 0; i < o.e.size(); ++i)
    if (o.listedIn(i, lo, hi)) {
      listed.insert(&o.e[i]);
      const TXobjlistEntry& x = o.e[i];
      if (x.min.x <= hi.x && x.max.x >= lo.x && x.min.y <= hi.y && x.max.y >= lo.y && x.min.z <= hi.z &&
          x.max.z >= lo.z)
        overlapping.insert(&o.e[i]);
    }
  // find: limited, unbounded, and a continued report.
  for (const int limit : {1, 2, 3}) {
    auto got = findAll(g, lo, hi, limit);
    EXPECT_EQ(got.size(), std::min<size_t>(size_t(limit), listed.size()));
    for (auto* x : got) EXPECT_TRUE(listed.count(x));
    auto more = findAll(g, lo, hi, -1000);
    std::set<TXobjlistEntry*> all(got.begin(), got.end());
    for (auto* x : more) EXPECT_TRUE(all.insert(x).second) << "reported twice";
    EXPECT_EQ(all, listed);
  }
  auto got = findAll(g, lo, hi, 1000);
  EXPECT_EQ(std::set<TXobjlistEntry*>(got.begin(), got.end()), listed);
  EXPECT_EQ(got.size(), listed.size());
  // CDbox
  TXobjlistEntry* box = g.CDbox(lo, hi);
  if (overlapping.empty())
    EXPECT_EQ(box, nullptr);
  else
    EXPECT_TRUE(overlapping.count(box));
  if (!multiOnly) return;
  // CDline from a start inside the grid to an end inside the grid.
  const CXvec3 s = o.point(0.01f, 9.99f), t = o.point(0.01f, 9.99f), d = t - s;
  double best = 1;
  for (const TXobjlistEntry& x : o.e)
    if (o.mode[size_t(&x - o.e.data())] == 2) best = std::min(best, slabEnter(x, s, d));
  TXobjlistEntry* hit = nullptr;
  const float r = g.CDline(s, d, &hit);
  EXPECT_NEAR(r, best, 1e-4);
  if (best < 1) {
    ASSERT_NE(hit, nullptr);
    EXPECT_NEAR(slabEnter(*hit, s, d), best, 1e-4);
  }
  // CDboxMove by up to 3 units, with and without `ahead`, with a filter accepting odd indices.
  const CXvec3 c = o.point(0, 10), h{o.uni(0.1f, 1), o.uni(0.1f, 1), o.uni(0.1f, 1)}, m = o.point(-2, 2);
  for (const bool ahead : {false, true})
    for (const bool filtered : {false, true}) {
      double want = 1;
      for (size_t i = 0; i < o.e.size(); ++i) {
        const TXobjlistEntry& x = o.e[i];
        if (o.mode[i] != 2 || (filtered && !(i & 1))) continue;
        if (ahead && ((x.min + x.max) * 0.5f - c) * m < 0) continue;
        want = std::min(want, sweepEnter(x, c - h, c + h, m));
      }
      hit = nullptr;
      const float got2 = g.CDboxMove(c - h, c + h, m, ahead, &hit, filtered ? oddIndex : nullptr);
      EXPECT_NEAR(got2, want, 1e-4) << "ahead " << ahead << " filtered " << filtered;
      if (want < 1) {
        ASSERT_NE(hit, nullptr);
        EXPECT_NEAR(sweepEnter(*hit, c - h, c + h, m), want, 1e-4);
      }
    }
}

TEST(ObjlistOracle, QueriesEqualALinearScan) {
  for (const bool multiOnly : {false, true})
    for (unsigned seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << (multiOnly ? " multi-cell only" : " mixed"));
      Grid grid;
      Oracle o(seed, 300);
      gBase = o.e.data();
      for (int step = 0; step < 400; ++step) {
        const size_t i = size_t(o.pick(int(o.e.size())));
        const int op = o.pick(100);
        if (op < 40) {
          o.randomBox(o.e[i]);
          const bool single = !multiOnly && o.pick(2) == 0;
          grid.g.insert(&o.e[i], single);
          o.mode[i] = single ? 1 : 2;
        } else if (op < 60) {
          grid.g.move(&o.e[i], o.point(-1.5f, 1.5f));
        } else if (op < 75) {
          const CXvec3 c = o.point(-1, 11), h{o.uni(0.05f, 2), o.uni(0.05f, 2), o.uni(0.05f, 2)};
          grid.g.resize(&o.e[i], c - h, c + h);
        } else if (op < 99) {
          grid.g.remove(&o.e[i]);
          o.mode[i] = 0;
        } else {
          grid.g.clear();
          std::fill(o.mode.begin(), o.mode.end(), 0);
        }
        checkQueries(o, grid.g, multiOnly);
        if (HasFailure()) return;
      }
    }
}

}  // namespace

namespace {

// A filter that removes entries while CDboxMove asks it: removed ones are never asked about or returned.
CXobjlist* filterGrid = nullptr;
std::vector<TXobjlistEntry*> asked;
TXobjlistEntry* removeOnAsk = nullptr;
TXobjlistEntry* accept = nullptr;
bool removingFilter(TXobjlistEntry* e) {
  asked.push_back(e);
  if (removeOnAsk) filterGrid->remove(std::exchange(removeOnAsk, nullptr));
  return e == accept;
}

TEST(ObjlistBoxMove, FiltersThatRemoveEntriesAreSafe) {
  Grid grid;
  filterGrid = &grid.g;
  // Three boxes ahead of the mover along +x, walked in cell order: a, b, c.
  TXobjlistEntry a = box({3, 1, 1}, {3.5f, 2, 2}), b = box({4, 1, 1}, {4.5f, 2, 2}), c = box({5, 1, 1}, {5.5f, 2, 2});
  for (TXobjlistEntry* e : {&a, &b, &c}) grid.g.insert(e, false);
  asked.clear();
  removeOnAsk = &b;  // asked about a, it removes b
  accept = &c;
  TXobjlistEntry* hit = nullptr;
  const float t = grid.g.CDboxMove({1, 1, 1}, {2, 2, 2}, {4, 0, 0}, false, &hit, removingFilter);
  EXPECT_FLOAT_EQ(t, 0.75f);
  EXPECT_EQ(hit, &c);
  EXPECT_EQ(asked, (std::vector<TXobjlistEntry*>{&a, &c}));
  EXPECT_FALSE(grid.g.contains(&b));
}

}  // namespace
