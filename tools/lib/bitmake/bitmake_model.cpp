// Tools: bitmake's model maker: a model description compiled into its meshes and figures; the manifest
// line's id is one of them, the others come with it under their own ids.
#include <stdexcept>
#include <string>

#include "tools/lib/bitmake/bitmake_makers.h"
#include "tools/lib/bitmake/bitmake_sources.h"
#include "tools/lib/model/mesh_font.h"
#include "tools/lib/model/spr3_text.h"

namespace tools {
namespace bitmake_model {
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

// Source "4x8": a mesh font of the built-in glyphs, `pixel` units a pixel and `depth` units deep.
MadePayload makeMeshFontEntry(const MakerInput& in) {
  if (in.words.size() != 1 || in.words[0] != "4x8") throw std::runtime_error("meshfont: the source is 4x8");
  const unsigned pixel = in.number("pixel", 1), depth = in.number("depth", 1), per = in.number("per", 1);
  if (pixel == 0 || pixel > 64 || depth == 0 || depth > 64) throw std::runtime_error("meshfont: pixel and depth 1-64");
  if (per == 0 || per > 1000) throw std::runtime_error("meshfont: per 1-1000");
  const unsigned colour = in.number("colour", 0xFFFFFF);
  if (colour > 0xFFFFFF) throw std::runtime_error("meshfont: colour is 0xRRGGBB");
  MadePayload out;
  out.kind = kObj3Kind;
  out.cls = kObj3Class;
  out.data = makeMeshFont(float(pixel) / float(per), float(depth) / float(per), colour);
  return out;
}

constexpr MakerEntry kModelMakers[] = {
    {"model", makeModel,
     "model TXT: a model description; the line's id is one of its meshes or figures, the others come with it"},
    {"meshfont", makeMeshFontEntry,
     "meshfont 4x8 [pixel=N] [depth=N] [per=N] [colour=0xRRGGBB]: mesh font (kind 9), sub-object n a box per set "
     "pixel of 4x8 glyph n, pixel/per units wide and depth/per deep"},
};

}  // namespace
}  // namespace bitmake_model

std::span<const MakerEntry> modelMakers() {
  using namespace bitmake_model;
  return kModelMakers;
}

}  // namespace tools
