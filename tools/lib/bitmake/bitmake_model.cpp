// Tools: bitmake's model maker: a model description compiled into its meshes and figures; the manifest
// line's id is one of them, the others come with it under their own ids.
#include <stdexcept>
#include <string>

#include "tools/lib/bitmake/bitmake_makers.h"
#include "tools/lib/bitmake/bitmake_sources.h"
#include "tools/lib/model/spr3_text.h"

namespace tools {
namespace {

MadePayload makeModel(const MakerInput& in) {
  if (in.sources.size() != 1) throw std::runtime_error("one source expected");
  const std::string& path = in.path(0);
  const Bytes file = readSource(path);
  try {
    return splitMade(
        spr3Entries(spr3ParseDescription(std::string_view(reinterpret_cast<const char*>(file.data()), file.size()))),
        in.id);
  } catch (const std::exception& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
}

constexpr MakerEntry kModelMakers[] = {
    {"model", makeModel,
     "model TXT: a model description; the line's id is one of its meshes or figures, the others come with it"},
};

}  // namespace

std::span<const MakerEntry> modelMakers() { return kModelMakers; }

}  // namespace tools
