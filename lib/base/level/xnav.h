// Navigation graph: way points with outgoing edges, a lookup cube over the level box for queries by position,
// edge flags switched by a plane region (doors), and the path search that computer-controlled characters follow.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/xvector.h"

// Callers keep these limits; GLnavAdd refuses a point past them.
inline constexpr int kNavMaxPoints = 1000;
inline constexpr int kNavMaxEdges = 4000;
// Cells of the lookup cube per axis.
inline constexpr int kNavCubeCells = 16;
// Flag bit that the plane form of GLnavEdgeFlag sets on points in front of its plane.
inline constexpr uint32_t kNavSideFlag = 0x80000000u;

struct TXnavPoint {
  CXvec3 pos;  // first: game code reads the table as positions
  uint32_t flags;
  uint32_t key;  // name key (CRC-32 of the name)
  int32_t edgeCount;
  int32_t firstEdge;  // index of the point's first edge in GLnavEdge; its edges are contiguous
};
static_assert(offsetof(TXnavPoint, pos) == 0);

struct TXnavEdge {
  int32_t target;  // point index, -1 = not connected
  float width;     // the largest size that may use the edge
  uint32_t flags;
};

// One pair of a path: a point and the index, among that point's edges, of the edge taken to the next pair's point;
// -1 on the last pair. A path is an array of these.
struct TXnavPath {
  int32_t point;
  int32_t edge;
};

extern TXnavPoint GLnavPoint[kNavMaxPoints];
extern TXnavEdge GLnavEdge[kNavMaxEdges];
int GLnavPointCount();
int GLnavEdgeCount();

// Stores the level box; the cube is rebuilt at the next position query.
void GLnavInit(const CXvec3& min, const CXvec3& max);
// Drops all points and edges and forgets the box: position queries find nothing until the next GLnavInit.
void GLnavExit();
// Drops all points and edges.
void GLnavClear();
// Appends a point with edgeCount fresh edges (target -1, width 1, flags 0); returns its index, or -1 (logged) when
// the point or its edges would pass the limits or edgeCount is negative.
int GLnavAdd(const CXvec3& pos, unsigned key, int edgeCount, unsigned flags);

// Index of the first point with this key, -1 when none.
int GLnavFind(unsigned key);
// Nearest point with flags & mask == value among those listed in the cube cell of pos; -1 when pos lies outside the
// box (its bounds included), is not finite, no point qualifies, or before GLnavInit.
int GLnavFind(const CXvec3& pos, unsigned mask, unsigned value);
// Points with flags & mask == value strictly within radius of pos, written to out nearest first; returns how many.
// Stops as soon as max points are met: then out holds the nearest of the points met so far.
int GLnavFind(const CXvec3& pos, float radius, int max, int* out, unsigned mask, unsigned value);

// Every edge that crosses the plane through centre (normal normal) at a point inside the box centre +- halfSize
// gets flags = (flags & keep) | set; each point's kNavSideFlag is set to its side of the plane.
void GLnavEdgeFlag(const CXvec3& centre, const CXvec3& halfSize, const CXvec3& normal, unsigned keep, unsigned set);
// The same change on every edge of the pool.
void GLnavEdgeFlag(unsigned keep, unsigned set);

// Searches from start towards any of the goals over edges with target >= 0, width >= width and
// flags & mask == value; writes at most maxPoints pairs to path and returns their number, 0 when there is no path.
// With nearestIfNone and no goal reached, the path leads to the reached point nearest to any goal. reserved has no
// effect. A start outside the points gives 0 and goals outside the points are ignored (both logged).
int GLnavPath(int start, int goalCount, const int* goals, float width, unsigned mask, unsigned value, float reserved,
              int maxPoints, TXnavPath* path, bool nearestIfNone);
