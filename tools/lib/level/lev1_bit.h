// Compiled levels as BIT container entries: the one step between a level description and a container,
// shared by lvlc and the container maker.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lib/bit/bit_writer.h"
#include "tools/lib/level/lev1_builder.h"

namespace tools {

// The stored entries of a compiled level: level entry L (kind 10, class 18), entity entry L + 256 (kind 1,
// class 18) and each raw lightmap at its texture id + 0x08000000 (kind 1, class 11), run-length packed where
// that is smaller, stamped `stamp` and named `source` in the name list.
std::vector<BitEntry> lev1BitEntries(const Lev1Output& level, uint32_t levelId, uint32_t stamp,
                                     const std::string& source);

// A level description compiled to its stored entries; the level id comes from the description's "level"
// line. Throws Lev1Error for a description that cannot be built or names no level id.
std::vector<BitEntry> lev1CompileDescription(std::string_view text, uint32_t stamp, const std::string& source);

}  // namespace tools
