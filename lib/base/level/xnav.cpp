// Navigation graph: the point and edge tables, the lookup cube rebuilt on demand, the plane-region edge flags and
// the path search (first reach fixes a point's predecessor; the open list is ordered by cost).
#include "level/xnav.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <vector>

#include "debug/lib/libmain.h"

TXnavPoint GLnavPoint[kNavMaxPoints];
TXnavEdge GLnavEdge[kNavMaxEdges];

namespace xnav {
namespace {

constexpr int kCells = kNavCubeCells;
constexpr int kCellCount = kCells * kCells * kCells;

// Search marks per point.
constexpr int kUnvisited = -1;
constexpr int kGoal = -2;
constexpr int kStart = -3;

struct Cell {
  int count;
  int first;  // into State::cubeBuf
};

struct State {
  int nPoint = 0;
  int nEdge = 0;
  bool gotInit = false;
  bool dirty = true;
  CXvec3 rangeMin{0, 0, 0}, rangeMax{0, 0, 0}, rangeDelta{0, 0, 0};
  Cell cube[kCellCount]{};
  std::vector<int> cubeBuf;
  // Search work tables.
  std::vector<int> enteredFrom;   // predecessor point, or one of the marks
  std::vector<int> enteredEdge;   // edge the point was reached by
  std::vector<float> pointHelp;   // plane distances of GLnavEdgeFlag
  std::vector<unsigned> metMark;  // radius query: stamp of the query that took the point
  unsigned metStamp = 0;
};

State s;

bool validPoint(int i) { return i >= 0 && i < s.nPoint; }

int cellIndex(int x, int y, int z) { return x * kCells * kCells + y * kCells + z; }

// Cell on one axis; sets outside for positions at or beyond the bounds. A flat axis maps everything to cell 0.
int axisCell(float p, int axis, bool& outside) {
  const float lo = s.rangeMin[axis], size = s.rangeDelta[axis];
  if (!(size > 0)) {
    outside = true;
    return 0;
  }
  if (p <= lo) {
    outside = true;
    return 0;
  }
  if (p >= s.rangeMax[axis]) {
    outside = true;
    return kCells - 1;
  }
  return std::min(int((p - lo) / size), kCells - 1);
}

// The enlarged box of cell i on one axis holds p (bounds included).
bool cellHolds(int i, float p, int axis) {
  const float lo = s.rangeMin[axis], size = s.rangeDelta[axis];
  return p >= lo + (float(i) - 0.5f) * size && p <= lo + (float(i) + 1.5f) * size;
}

// Range of cells on one axis whose enlarged boxes hold p; empty (first > last) when none.
void axisCells(float p, int axis, int& first, int& last) {
  const float size = s.rangeDelta[axis];
  if (!(size > 0)) {
    first = last = 0;
    return;
  }
  if (!std::isfinite(p)) {
    first = 1, last = 0;
    return;
  }
  // Held a few cells beyond the cube, so the conversions below cannot overflow.
  const float u = std::clamp((p - s.rangeMin[axis]) / size, -4.0f, float(kCells) + 4.0f);
  first = std::clamp(int(std::floor(u - 1.5f)) - 1, 0, kCells);
  last = std::clamp(int(std::floor(u + 0.5f)) + 1, -1, kCells - 1);
  while (first <= last && !cellHolds(first, p, axis)) ++first;
  while (last >= first && !cellHolds(last, p, axis)) --last;
}

// Lists every point in each cell whose box, enlarged by half a cell on every side, holds it; in point order.
void rebuildCube() {
  std::vector<int> range(size_t(s.nPoint) * 6);
  int counts[kCellCount] = {};
  for (int i = 0; i < s.nPoint; ++i) {
    int* r = &range[size_t(i) * 6];
    for (int a = 0; a < 3; ++a) axisCells(GLnavPoint[i].pos[a], a, r[2 * a], r[2 * a + 1]);
    for (int x = r[0]; x <= r[1]; ++x)
      for (int y = r[2]; y <= r[3]; ++y)
        for (int z = r[4]; z <= r[5]; ++z) ++counts[cellIndex(x, y, z)];
  }
  int total = 0;
  for (int c = 0; c < kCellCount; ++c) {
    s.cube[c] = {0, total};
    total += counts[c];
  }
  s.cubeBuf.assign(size_t(total), 0);
  for (int i = 0; i < s.nPoint; ++i) {
    const int* r = &range[size_t(i) * 6];
    for (int x = r[0]; x <= r[1]; ++x)
      for (int y = r[2]; y <= r[3]; ++y)
        for (int z = r[4]; z <= r[5]; ++z) {
          Cell& cell = s.cube[cellIndex(x, y, z)];
          s.cubeBuf[size_t(cell.first + cell.count++)] = i;
        }
  }
  s.dirty = false;
}

// False before GLnavInit; otherwise the cube is current.
bool cubeReady() {
  if (!s.gotInit) return false;
  if (s.dirty) rebuildCube();
  return true;
}

bool passes(uint32_t flags, unsigned mask, unsigned value) { return (flags & mask) == value; }

float distance2(const CXvec3& a, const CXvec3& b) { return (a - b).length2(); }

bool finite(const CXvec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void resetGraph() {
  s.nPoint = 0;
  s.nEdge = 0;
  s.dirty = true;
}

// Fills the pairs from the end: (reached, -1), then each predecessor with the edge the search took.
int writePath(int reached, int count, TXnavPath* path) {
  int point = reached, edge = -1;
  for (int k = count - 1; k >= 0; --k) {
    path[k] = {point, edge};
    edge = s.enteredEdge[size_t(point)];
    point = s.enteredFrom[size_t(point)];
  }
  return count;
}

int pathLength(int reached) {
  int n = 1;
  for (int p = reached; s.enteredFrom[size_t(p)] != kStart; p = s.enteredFrom[size_t(p)]) ++n;
  return n;
}

// Among the points reached (the start excluded), the one nearest to any goal; lower index on ties; -1 when none.
int nearestReached(int goalCount, const int* goals) {
  int best = -1;
  float bestD = 0;
  for (int i = 0; i < s.nPoint; ++i) {
    if (s.enteredFrom[size_t(i)] < 0) continue;
    for (int g = 0; g < goalCount; ++g) {
      if (!validPoint(goals[g])) continue;
      const float d = distance2(GLnavPoint[i].pos, GLnavPoint[goals[g]].pos);
      if (best < 0 || d < bestD) best = i, bestD = d;
    }
  }
  return best;
}

struct Open {
  float cost;
  uint64_t order;  // arrival: equal costs leave in arrival order
  int point;
  int count;
  bool operator>(const Open& b) const { return cost != b.cost ? cost > b.cost : order > b.order; }
};

}  // namespace
}  // namespace xnav

int GLnavPointCount() {
  using namespace xnav;
  return s.nPoint;
}
int GLnavEdgeCount() {
  using namespace xnav;
  return s.nEdge;
}

void GLnavInit(const CXvec3& min, const CXvec3& max) {
  using namespace xnav;
  s.rangeMin = min;
  s.rangeMax = max;
  s.rangeDelta = (max - min) / float(kCells);
  s.gotInit = true;
  s.dirty = true;
}

void GLnavExit() {
  using namespace xnav;
  resetGraph();
  s.gotInit = false;
}

void GLnavClear() {
  using namespace xnav;
  resetGraph();
}

int GLnavAdd(const CXvec3& pos, unsigned key, int edgeCount, unsigned flags) {
  using namespace xnav;
  if (edgeCount < 0 || s.nPoint >= kNavMaxPoints || edgeCount > kNavMaxEdges - s.nEdge) {
    D_safelog("nav: point refused (%i points, %i edges held, %i edges asked; at most %i points and %i edges)\n",
              s.nPoint, s.nEdge, edgeCount, kNavMaxPoints, kNavMaxEdges);
    return -1;
  }
  const int index = s.nPoint++;
  GLnavPoint[index] = {pos, flags, key, edgeCount, s.nEdge};
  for (int e = 0; e < edgeCount; ++e) GLnavEdge[s.nEdge++] = {-1, 1.0f, 0};
  s.dirty = true;
  return index;
}

int GLnavFind(unsigned key) {
  using namespace xnav;
  for (int i = 0; i < s.nPoint; ++i)
    if (GLnavPoint[i].key == key) return i;
  return -1;
}

int GLnavFind(const CXvec3& pos, unsigned mask, unsigned value) {
  using namespace xnav;
  if (!finite(pos) || !cubeReady()) return -1;
  bool outside = false;
  const int x = axisCell(pos.x, 0, outside), y = axisCell(pos.y, 1, outside), z = axisCell(pos.z, 2, outside);
  if (outside) return -1;
  const Cell& cell = s.cube[cellIndex(x, y, z)];
  int best = -1;
  float bestD = 1e38f;
  for (int k = 0; k < cell.count; ++k) {
    const int i = s.cubeBuf[size_t(cell.first + k)];
    if (!passes(GLnavPoint[i].flags, mask, value)) continue;
    const float d = distance2(GLnavPoint[i].pos, pos);
    if (d < bestD) best = i, bestD = d;  // strictly nearer: the first listed of equally near points wins
  }
  return best;
}

int GLnavFind(const CXvec3& pos, float radius, int max, int* out, unsigned mask, unsigned value) {
  using namespace xnav;
  if (max <= 0 || !out || !finite(pos) || !std::isfinite(radius) || !cubeReady()) return 0;
  bool outside = false;
  int lo[3], hi[3];
  for (int a = 0; a < 3; ++a) {
    lo[a] = axisCell(pos[a] - radius, a, outside);
    hi[a] = axisCell(pos[a] + radius, a, outside);
  }
  if (s.metMark.size() < size_t(kNavMaxPoints)) s.metMark.assign(size_t(kNavMaxPoints), 0);
  if (++s.metStamp == 0) std::fill(s.metMark.begin(), s.metMark.end(), 0u), s.metStamp = 1;
  const float r2 = radius * radius;
  std::vector<float> dist;
  int n = 0;
  for (int z = lo[2]; z <= hi[2]; ++z)
    for (int y = lo[1]; y <= hi[1]; ++y)
      for (int x = lo[0]; x <= hi[0]; ++x) {
        const Cell& cell = s.cube[cellIndex(x, y, z)];
        for (int k = 0; k < cell.count; ++k) {
          const int i = s.cubeBuf[size_t(cell.first + k)];
          if (!passes(GLnavPoint[i].flags, mask, value) || s.metMark[size_t(i)] == s.metStamp) continue;
          const float d = distance2(GLnavPoint[i].pos, pos);
          if (!(d < r2)) continue;
          s.metMark[size_t(i)] = s.metStamp;
          // Before the first entry that is not nearer; equally near points: the later met goes first.
          const int at = int(std::lower_bound(dist.begin(), dist.end(), d) - dist.begin());
          dist.insert(dist.begin() + at, d);
          std::copy_backward(out + at, out + n, out + n + 1);
          out[at] = i;
          // Kept as the game does it: stop at max with the nearest of the points met so far.
          if (++n == max) return n;
        }
      }
  return n;
}

void GLnavEdgeFlag(const CXvec3& centre, const CXvec3& halfSize, const CXvec3& normal, unsigned keep, unsigned set) {
  using namespace xnav;
  s.pointHelp.resize(size_t(kNavMaxPoints));
  const float offset = normal * centre;
  for (int i = 0; i < s.nPoint; ++i) {
    const float d = normal * GLnavPoint[i].pos - offset;
    s.pointHelp[size_t(i)] = d;
    GLnavPoint[i].flags = d > 0 ? GLnavPoint[i].flags | kNavSideFlag : GLnavPoint[i].flags & ~kNavSideFlag;
  }
  for (int i = 0; i < s.nPoint; ++i) {
    const TXnavPoint& p = GLnavPoint[i];
    for (int e = p.firstEdge; e < p.firstEdge + p.edgeCount; ++e) {
      TXnavEdge& edge = GLnavEdge[e];
      if (!validPoint(edge.target)) continue;
      const TXnavPoint& q = GLnavPoint[edge.target];
      if ((p.flags & kNavSideFlag) == (q.flags & kNavSideFlag)) continue;
      const float ds = s.pointHelp[size_t(i)], dt = s.pointHelp[size_t(edge.target)];
      const CXvec3 hit = p.pos + (q.pos - p.pos) * (ds / (ds - dt)) - centre;
      bool inside = true;
      for (int a = 0; a < 3; ++a) inside = inside && hit[a] >= -halfSize[a] && hit[a] <= halfSize[a];
      if (inside) edge.flags = (edge.flags & keep) | set;
    }
  }
}

void GLnavEdgeFlag(unsigned keep, unsigned set) {
  using namespace xnav;
  for (int e = 0; e < s.nEdge; ++e) GLnavEdge[e].flags = (GLnavEdge[e].flags & keep) | set;
}

int GLnavPath(int start, int goalCount, const int* goals, float width, unsigned mask, unsigned value, float reserved,
              int maxPoints, TXnavPath* path, bool nearestIfNone) {
  using namespace xnav;
  (void)reserved;
  if (!validPoint(start)) {
    D_safelog("nav: path from point %i refused, the graph holds %i points\n", start, s.nPoint);
    return 0;
  }
  if (maxPoints < 1 || !path) return 0;
  if (!goals) goalCount = 0;
  s.enteredFrom.assign(size_t(s.nPoint), kUnvisited);
  s.enteredEdge.assign(size_t(s.nPoint), -1);
  for (int g = 0; g < goalCount; ++g) {
    if (!validPoint(goals[g])) {
      D_safelog("nav: path goal %i ignored, the graph holds %i points\n", goals[g], s.nPoint);
      continue;
    }
    if (goals[g] == start) {
      path[0] = {start, -1};
      return 1;
    }
    s.enteredFrom[size_t(goals[g])] = kGoal;
  }
  s.enteredFrom[size_t(start)] = kStart;
  std::priority_queue<Open, std::vector<Open>, std::greater<>> open;
  uint64_t order = 0;
  open.push({0.0f, order++, start, 1});
  while (!open.empty()) {
    const Open entry = open.top();
    open.pop();
    const int n = entry.count + 1;
    if (n > maxPoints) continue;
    const TXnavPoint& p = GLnavPoint[entry.point];
    for (int e = p.firstEdge; e < p.firstEdge + p.edgeCount; ++e) {
      const TXnavEdge& edge = GLnavEdge[e];
      if (!validPoint(edge.target) || !(edge.width >= width) || !passes(edge.flags, mask, value)) continue;
      int& mark = s.enteredFrom[size_t(edge.target)];
      if (mark == kGoal) {
        // The first goal reached ends the search, even when another path would be cheaper.
        mark = entry.point;
        s.enteredEdge[size_t(edge.target)] = e - p.firstEdge;
        return writePath(edge.target, n, path);
      }
      if (mark != kUnvisited) continue;  // first reach fixes the predecessor; visited points are never reopened
      mark = entry.point;
      s.enteredEdge[size_t(edge.target)] = e - p.firstEdge;
      open.push({entry.cost + distance2(p.pos, GLnavPoint[edge.target].pos), order++, edge.target, n});
    }
  }
  if (!nearestIfNone) return 0;
  const int best = nearestReached(goalCount, goals);
  return best < 0 ? 0 : writePath(best, pathLength(best), path);
}
