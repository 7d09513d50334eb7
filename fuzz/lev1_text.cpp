// Fuzz target: the level text reader on any text (entities with properties by name and by '#' key, comments,
// every item). Bad text must end in a Lev1Error; a small description it reads is compiled, and a level the builder
// writes must pass the engine's level and entity checks with one record per entity.
#include "tools/lib/level/lev1_text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "lev1_fuzz_support.h"

namespace {

// Compiling is bounded: a few rooms from a short text, no lightmaps baked.
constexpr size_t kMaxCompiledText = 4096;
constexpr int kMaxCompiledRooms = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tools::Lev1Output out;
  int entities = 0;
  try {
    const tools::Lev1Builder builder = tools::lev1ParseDescription(text);
    if (size > kMaxCompiledText || builder.roomCount() > kMaxCompiledRooms ||
        text.find("lightmaps") != std::string_view::npos)
      return 0;
    entities = builder.entityCount();
    out = builder.build();
  } catch (const tools::Lev1Error&) {
    return 0;
  }
  std::vector<uint8_t> input(4);
  const uint32_t levelSize = uint32_t(out.level.size());
  std::memcpy(input.data(), &levelSize, 4);
  input.insert(input.end(), out.level.begin(), out.level.end());
  input.insert(input.end(), out.entities.begin(), out.entities.end());
  lev1fuzz::Input compiled;
  if (!compiled.split(input.data(), input.size()) || !compiled.validate()) __builtin_trap();
  if (CXlev1EntityView(compiled.entities).count() != entities) __builtin_trap();
  lev1fuzz::validated = false;
  return 0;
}
