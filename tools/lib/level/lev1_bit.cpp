// Compiled levels as stored BIT entries.
#include "tools/lib/level/lev1_bit.h"

#include "level/xlev1_format.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/level/lev1_text.h"

namespace tools {
namespace lev1_bit {
namespace {

// Run-length packed where that is smaller (noisy lightmaps are not), else stored.
Bytes stored(uint8_t kind, uint8_t cls, const Bytes& data) {
  Bytes packed = makeStoredEntry(1, kind, cls, 255, {}, data);
  Bytes plain = makeStoredEntry(0, kind, cls, 255, {}, data);
  return packed.size() < plain.size() ? packed : plain;
}

}  // namespace
}  // namespace lev1_bit

std::vector<BitEntry> lev1BitEntries(const Lev1Output& level, uint32_t levelId, uint32_t stamp,
                                     const std::string& source) {
  using namespace lev1_bit;
  std::vector<BitEntry> entries;
  entries.push_back({levelId, stamp, stored(10, 18, level.level), source});
  entries.push_back({levelId + kLev1EntityIdOffset, stamp, stored(1, 18, level.entities), source});
  for (const Lev1Lightmap& lm : level.lightmaps)
    entries.push_back({lm.id + kLev1LightmapRawOffset, stamp, stored(1, 11, lm.raw), source});
  return entries;
}

std::vector<BitEntry> lev1CompileDescription(std::string_view text, uint32_t stamp, const std::string& source) {
  const Lev1Builder builder = lev1ParseDescription(text);
  if (builder.levelId() == 0) throw Lev1Error("the description names no level id (a line 'level <hex id>')");
  return lev1BitEntries(builder.build(), builder.levelId(), stamp, source);
}

}  // namespace tools
