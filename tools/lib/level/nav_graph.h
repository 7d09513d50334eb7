// Navigation graphs for tools and tests: the graph a level's navigation records describe, seeded random graphs
// (lattices and free graphs), and loading either into the engine's navigation tables.
#pragma once

#include <cstdint>
#include <vector>

#include "level/xlev1_format.h"
#include "math/xvector.h"

namespace tools {

struct NavGraphEdge {
  int32_t target;
  uint32_t flags;
  float width;
};

struct NavGraphPoint {
  CXvec3 pos;
  uint32_t key;
  uint32_t flags;
  std::vector<NavGraphEdge> edges{};
};

struct NavGraph {
  CXvec3 min{0, 0, 0}, max{0, 0, 0};  // a box that holds every point strictly inside
  std::vector<NavGraphPoint> points{};
};

struct NavGraphOptions {
  // Lattice: sizeX x sizeY x sizeZ points `spacing` apart (an integer), each joined to its axis neighbours, so every
  // edge has the same integer length. Free: `pointCount` points at random positions, each with up to
  // `linksPerPoint` edges to random other points.
  bool lattice = true;
  int sizeX = 8, sizeY = 1, sizeZ = 8;
  int spacing = 2;
  int pointCount = 40;
  int linksPerPoint = 3;
  double removeFraction = 0.1;  // edges dropped at random
  double oneWayFraction = 0.1;  // of the joined pairs, the share that keeps only one direction
  bool randomWidths = true;     // widths from {0.5, 1, 2}; else 1
  uint32_t flagBits = 0x3;      // edge and point flags drawn from these bits
};

NavGraph randomNavGraph(uint32_t seed, const NavGraphOptions& options);

// Replaces the engine's graph: GLnavInit over the graph's box, then the points and their edges, each edge into the
// point's first free edge. Returns false when the engine refused a point or an edge found no free slot.
bool loadNavGraph(const NavGraph& graph);

// Adds the level's navigation records to the engine's graph as level loading does: first every point in record order
// (key = word 0, flags = word 8) with as many free edges as it has links, then each link {target, flags, width as a
// float} into the first free edge of its point. Returns false when the engine refused a point.
bool addNavRecords(const CXlev1View& level);

}  // namespace tools
