// Fuzz target: a level entry with its entity entry through the validation pass; a level that passes is then
// listed, checked and queried, which must never touch anything outside it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "debug/lib/libmain.h"
#include "level/xlev1_format.h"
#include "level/xlev1_load.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/level/lev1_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // u32 level length, the level entry, then the entity entry.
  if (size < 4) return 0;
  uint32_t levelSize;
  std::memcpy(&levelSize, data, 4);
  if (levelSize > size - 4) return 0;
  std::vector<uint32_t> level((levelSize + 3) / 4);
  if (levelSize) std::memcpy(level.data(), data + 4, levelSize);
  const std::span<uint8_t> levelBytes(reinterpret_cast<uint8_t*>(level.data()), levelSize);
  const std::vector<uint8_t> entities(data + 4 + levelSize, data + size);
  // A fault thrown after validation accepted the level escapes and ends the run: a hole in the validation.
  static tools::ThrowOnFatal throwOnFatal;
  try {
    GLlev1Validate(0x1000, levelBytes);
    const CXlev1View view(levelBytes);
    GLlev1CheckVersion(view.header());
    GLlev1ValidateEntities(0x1100, entities, view);
  } catch (const tools::FatalError&) {
    return 0;
  }
  const CXlev1View view(levelBytes);
  const CXlev1EntityView ents(entities);
  (void)tools::lev1Describe(view, ents);
  (void)tools::lev1Check(view);
  const TXlev1& h = view.header();
  const CXvec3 mid{(h.boxMin[0] + h.boxMax[0]) / 2, (h.boxMin[1] + h.boxMax[1]) / 2, (h.boxMin[2] + h.boxMax[2]) / 2};
  (void)GLlev1FindBlockRaw(view, mid);
  for (int e = 0; e < ents.count(); ++e) {
    CXvec3 out;
    GLlev1EntityGetMidPoint(view, e, out);
  }
  (void)GLlev1EntityFindProp(ents, 0xDC584509u, "x", -1);
  return 0;
}
