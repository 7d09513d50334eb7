// lvlprobe's navigation commands: the graph of a level's navigation records, a path between two named points and
// the lookups by position.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "level/xlev1_format.h"

namespace tools {

// args after "nav": none (list points and edges) | path A B [--width W --mask M --value V --max N --nearest] |
// near x y z [R]. Points are named by their record name or index. Returns 0, or 2 for a bad command line.
int navProbe(const CXlev1View& level, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tools
