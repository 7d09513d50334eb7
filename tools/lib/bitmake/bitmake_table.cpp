// Tools: the list of maker groups bitmake offers. A new group (levels, models, fonts, scenes) declares its
// table in its own header and adds one line here.
#include <stdexcept>

#include "tools/lib/bitmake/bitmake_makers.h"

namespace tools {

const std::vector<MakerEntry>& allMakers() {
  static const std::vector<MakerEntry> all = [] {
    std::vector<MakerEntry> out;
    for (const std::span<const MakerEntry> group :
         {baseMakers(), textMakers(), levelMakers(), modelMakers(), fontMakers(), cutsceneMakers()})
      out.insert(out.end(), group.begin(), group.end());
    return out;
  }();
  return all;
}

const MakerEntry* findMaker(std::string_view name) {
  for (const MakerEntry& m : allMakers())
    if (name == m.name) return &m;
  return nullptr;
}

}  // namespace tools
