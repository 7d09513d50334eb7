// Tools: bitmake's level maker: a level description compiled into the level entry, its entity entry and
// its raw lightmaps; the manifest line's id is the level's.
#include <stdexcept>
#include <string>

#include "tools/lib/bitmake/bitmake_makers.h"
#include "tools/lib/bitmake/bitmake_sources.h"
#include "tools/lib/level/lev1_bit.h"

namespace tools {
namespace bitmake_level {
namespace {

MadePayload makeLevel(const MakerInput& in) {
  if (in.sources.size() != 1) throw std::runtime_error("one source expected");
  const std::string& path = in.path(0);
  const Bytes file = readSource(path);
  try {
    return splitMade(
        lev1CompileDescription(std::string_view(reinterpret_cast<const char*>(file.data()), file.size()), 0, path),
        in.id);
  } catch (const std::exception& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
}

constexpr MakerEntry kLevelMakers[] = {
    {"level", makeLevel,
     "level TXT: a level description; the line's id is its level id, the entity entry (id + 256) and raw "
     "lightmaps come with it"},
};

}  // namespace
}  // namespace bitmake_level

std::span<const MakerEntry> levelMakers() {
  using namespace bitmake_level;
  return kLevelMakers;
}

}  // namespace tools
