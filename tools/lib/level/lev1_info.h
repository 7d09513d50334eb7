// Level inspection: lists the tables of a compiled level and checks the invariants the builder guarantees
// beyond what the engine's validation pass demands.
#pragma once

#include <string>
#include <vector>

#include "level/xlev1_format.h"

namespace tools {

// A readable listing: header, table counts, blocks, portals, lights, navigation points, entities and their
// properties (values verbatim).
std::string lev1Describe(const CXlev1View& level, const CXlev1EntityView& entities);

// Builder invariants: polygons lie on their planes and wind as their plane faces, drawn polygons and block
// vertices lie in their block, portal polygons face out of their block, solid centres lie inside their
// solids, and points sampled inside each room are found by the octree lookup. One line per problem.
std::vector<std::string> lev1Check(const CXlev1View& level);

}  // namespace tools
