// Navigation graphs for tools and tests: seeded random lattices and free graphs, and the engine graph of a level's
// navigation records.
#include "tools/lib/level/nav_graph.h"

#include <bit>
#include <random>

#include "level/xnav.h"

namespace tools {
namespace nav_graph {
namespace {

// Builds navigation graphs from a seed and writes graphs into the engine's global tables.
// randomNavGraph makes points first and then edges through join, with a single Dice supplying each
// random choice; the order of draws is therefore part of the result, and an added or moved draw
// changes what a seed produces. loadNavGraph replaces the engine's graph, while addNavRecords adds
// a level's records to a graph that its caller has set up. Both add the points before they fill
// edges, because GLnavAdd reserves the edge slots.
class Dice {
 public:
  explicit Dice(uint32_t seed) : gen_(seed) {}
  // 0 .. n - 1
  int below(int n) { return n <= 1 ? 0 : int(gen_() % uint32_t(n)); }
  bool chance(double p) { return double(gen_()) / 4294967296.0 < p; }
  float width(bool random) {
    static constexpr float kWidths[] = {0.5f, 1.0f, 2.0f};
    return random ? kWidths[below(3)] : 1.0f;
  }
  uint32_t flags(uint32_t bits) { return gen_() & bits; }

 private:
  std::mt19937 gen_;
};

// Joins a and b: both ways, one way only, or not at all, as the options draw.
void join(NavGraph& g, int a, int b, Dice& dice, const NavGraphOptions& o) {
  // Each direction is dropped on its own, so even a two-way pair can end up with one edge or none.
  const auto add = [&](int from, int to) {
    if (!dice.chance(o.removeFraction))
      g.points[size_t(from)].edges.push_back({to, dice.flags(o.flagBits), dice.width(o.randomWidths)});
  };
  const bool oneWay = dice.chance(o.oneWayFraction);
  // Drawn even for a two-way pair, which does not use it, so both cases consume the same number of
  // draws up to here.
  const bool forward = dice.chance(0.5);
  if (!oneWay || forward) add(a, b);
  if (!oneWay || !forward) add(b, a);
}

void lattice(NavGraph& g, Dice& dice, const NavGraphOptions& o) {
  // Must match the order of the loops below, z fastest, because join finds points by this number.
  // With sizeY 1 and sizeZ 8, (2, 0, 3) is (2 * 1 + 0) * 8 + 3 = 19.
  const auto index = [&](int x, int y, int z) { return (x * o.sizeY + y) * o.sizeZ + z; };
  const float d = float(o.spacing);
  for (int x = 0; x < o.sizeX; ++x)
    for (int y = 0; y < o.sizeY; ++y)
      for (int z = 0; z < o.sizeZ; ++z)
        g.points.push_back({{float(x) * d, float(y) * d, float(z) * d},
                            uint32_t(index(x, y, z)) * 7919u + 1u,
                            dice.flags(o.flagBits)});
  for (int x = 0; x < o.sizeX; ++x)
    for (int y = 0; y < o.sizeY; ++y)
      for (int z = 0; z < o.sizeZ; ++z) {
        // Looking only towards the higher neighbour joins each pair once.
        if (x + 1 < o.sizeX) join(g, index(x, y, z), index(x + 1, y, z), dice, o);
        if (y + 1 < o.sizeY) join(g, index(x, y, z), index(x, y + 1, z), dice, o);
        if (z + 1 < o.sizeZ) join(g, index(x, y, z), index(x, y, z + 1), dice, o);
      }
  g.min = {-d, -d, -d};
  // The last point lies at (size - 1) * d, so the box leaves one spacing free on both sides.
  g.max = {float(o.sizeX) * d, float(o.sizeY) * d, float(o.sizeZ) * d};
}

void freeGraph(NavGraph& g, Dice& dice, const NavGraphOptions& o) {
  constexpr int kExtent = 64;
  for (int i = 0; i < o.pointCount; ++i)
    g.points.push_back({{float(dice.below(kExtent * 4)) * 0.25f, float(dice.below(kExtent)) * 0.25f,
                         float(dice.below(kExtent * 4)) * 0.25f},
                        uint32_t(i) * 7919u + 1u,
                        dice.flags(o.flagBits)});
  // With a single point the formula below would link it to itself.
  if (o.pointCount > 1)
    for (int i = 0; i < o.pointCount; ++i)
      for (int k = dice.below(o.linksPerPoint + 1); k > 0; --k) {
        // The offset runs from 1 to pointCount - 1, so j is never i: with 40 points and i = 39,
        // the draws 0 to 38 give 0 to 38. The same pair may come up more than once.
        const int j = (i + 1 + dice.below(o.pointCount - 1)) % o.pointCount;
        join(g, i, j, dice, o);
      }
  g.min = {-1, -1, -1};
  // Positions go in quarter steps up to 63.75 in x and z and 15.75 in y, so the box ends at 65, 17
  // and 65.
  g.max = {float(kExtent) + 1, float(kExtent) / 4 + 1, float(kExtent) + 1};
}

}  // namespace
}  // namespace nav_graph

NavGraph randomNavGraph(uint32_t seed, const NavGraphOptions& options) {
  using namespace nav_graph;
  NavGraph g;
  Dice dice(seed);
  if (options.lattice)
    lattice(g, dice, options);
  else
    freeGraph(g, dice, options);
  return g;
}

bool loadNavGraph(const NavGraph& graph) {
  GLnavInit(graph.min, graph.max);
  GLnavClear();
  // A refused point ends the load at once; the points added before it stay in the engine's tables.
  for (const NavGraphPoint& p : graph.points)
    if (GLnavAdd(p.pos, p.key, int(p.edges.size()), p.flags) < 0) return false;
  for (size_t i = 0; i < graph.points.size(); ++i) {
    const TXnavPoint& point = GLnavPoint[i];
    for (size_t k = 0; k < graph.points[i].edges.size(); ++k) {
      const NavGraphEdge& e = graph.points[i].edges[k];
      // The engine's edge takes width before flags, the reverse of NavGraphEdge.
      GLnavEdge[point.firstEdge + int(k)] = {e.target, e.width, e.flags};
    }
  }
  return true;
}

bool addNavRecords(const CXlev1View& level) {
  const auto records = level.navPoints();
  const auto links = level.navLinks();
  std::vector<int> index(records.size(), -1);
  bool ok = true;
  for (size_t j = 0; j < records.size(); ++j) {
    const TXlev1NavPoint& r = records[j];
    // A refused point keeps its negative index, so its links are skipped below while the rest
    // still loads.
    index[j] = GLnavAdd({r.pos[0], r.pos[1], r.pos[2]}, uint32_t(r.value1), r.linkCount, uint32_t(r.value2));
    ok = ok && index[j] >= 0;
  }
  for (size_t j = 0; j < records.size(); ++j) {
    if (index[j] < 0) continue;
    const TXnavPoint& point = GLnavPoint[index[j]];
    const TXlev1NavPoint& r = records[j];
    for (int k = 0; k < r.linkCount; ++k) {
      const TXlev1NavLink& link = links[size_t(r.firstLink + k)];
      // A target of -1 marks a free slot. Each link takes the first one left, so links keep their
      // record order.
      for (int e = point.firstEdge; e < point.firstEdge + point.edgeCount; ++e)
        if (GLnavEdge[e].target == -1) {
          // link.b carries the bits of a float, so they are reinterpreted, not converted:
          // 0x3F800000 is 1.0.
          GLnavEdge[e] = {link.target, std::bit_cast<float>(link.b), uint32_t(link.a)};
          break;
        }
    }
  }
  return ok;
}

}  // namespace tools
