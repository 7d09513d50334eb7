// Compiled levels as stored BIT entries.
#include "tools/lib/lev1_bit.h"

#include "base/xlev1_format.h"
#include "tools/lib/bit_entries.h"
#include "tools/lib/lev1_text.h"

namespace tools {

std::vector<BitEntry> lev1BitEntries(const Lev1Output& level, uint32_t levelId, uint32_t stamp,
                                     const std::string& source) {
  std::vector<BitEntry> entries;
  entries.push_back({levelId, stamp, makeStoredEntry(1, 10, 18, 255, {}, level.level), source});
  entries.push_back({levelId + kLev1EntityIdOffset, stamp, makeStoredEntry(1, 1, 18, 255, {}, level.entities), source});
  for (const Lev1Lightmap& lm : level.lightmaps)
    entries.push_back({lm.id + kLev1LightmapRawOffset, stamp, makeStoredEntry(1, 1, 11, 255, {}, lm.raw), source});
  return entries;
}

std::vector<BitEntry> lev1CompileDescription(std::string_view text, uint32_t stamp, const std::string& source) {
  const Lev1Builder builder = lev1ParseDescription(text);
  if (builder.levelId() == 0) throw Lev1Error("the description names no level id (a line 'level <hex id>')");
  return lev1BitEntries(builder.build(), builder.levelId(), stamp, source);
}

}  // namespace tools
