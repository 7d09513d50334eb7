// The shared test generator: serves compiled levels from memory as BIT entries, so tests load levels through
// GLbitGet and GLlev1Load exactly as from a container file (the validation pass included).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/level/lev1_builder.h"

namespace tools {

// Priority of the test generator: after the lightmap generator (9992), so its lookups of raw lightmaps
// reach it, and before the loose-file generator.
inline constexpr int kLev1TestGeneratorPriority = 9993;

// Serves a compiled level under level id L (kind 10/18), its entities under L + 256 (kind 1/18) and its raw
// lightmaps at texture id + 0x08000000 (kind 1/11) while it lives. Several may live at once; the generator is
// registered while any does. Entries already made stay in the cache under their ids.
class Lev1TestEntries {
 public:
  Lev1TestEntries(uint32_t levelId, const Lev1Output& level);
  // Serves one more entry (a hand-made or damaged one) with the entry header {12, kind, cls, 255, 0, 1}.
  Lev1TestEntries& add(uint32_t id, uint8_t kind, uint8_t cls, std::vector<uint8_t> payload);
  ~Lev1TestEntries();
  Lev1TestEntries(const Lev1TestEntries&) = delete;
  Lev1TestEntries& operator=(const Lev1TestEntries&) = delete;

 private:
  std::vector<uint32_t> ids_;
};

}  // namespace tools
