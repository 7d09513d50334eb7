// Tools: bitmake's cutscene maker: a cut-scene description built into one cut-scene entry (kind 11, class 19).
#include <stdexcept>
#include <string>

#include "tools/lib/bitmake/bitmake_makers.h"
#include "tools/lib/bitmake/bitmake_sources.h"
#include "tools/lib/cutscene/cut1_text.h"

namespace tools {
namespace bitmake_cutscene {
namespace {

// Reads a single text source, has the cutscene library parse and build it, and returns the bytes
// under the cut-scene kind and class; a one-row table offers this to bitmake.
MadePayload makeCutscene(const MakerInput& in) {
  if (in.sources.size() != 1) throw std::runtime_error("one source expected");
  const std::string& path = in.path(0);
  const Bytes file = readSource(path);
  MadePayload out;
  out.kind = kCut1Kind;
  out.cls = kCut1Class;
  try {
    out.data = cut1ParseDescription(std::string_view(reinterpret_cast<const char*>(file.data()), file.size())).build();
  } catch (const std::exception& e) {
    // Puts the source path in front of parse and build errors. Reading happens outside the try, so
    // its errors pass through unchanged.
    throw std::runtime_error(path + ": " + e.what());
  }
  return out;
}

constexpr MakerEntry kCutsceneMakers[] = {
    {"cutscene", makeCutscene,
     "cutscene TXT: a cut-scene description (objects, keys over time, sounds, the level id) as a cut scene "
     "(kind 11 class 19)"},
};

}  // namespace
}  // namespace bitmake_cutscene

// The span points at a constant table with static lifetime, so callers may keep it.
std::span<const MakerEntry> cutsceneMakers() {
  using namespace bitmake_cutscene;
  return kCutsceneMakers;
}

}  // namespace tools
