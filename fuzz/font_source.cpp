// Fuzz target: the text glyph source of the font builder, then both font kinds built from what it accepts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/lib/render/font_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int lineHeight = 1 + data[0] % 16;
  std::string error;
  const auto glyphs =
      tools::glyphsFromText(std::string(reinterpret_cast<const char*>(data + 1), size - 1), lineHeight, error);
  if (glyphs.empty()) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  for (const auto& g : glyphs)
    if (g.pixels.size() != size_t(g.width) * size_t(g.width ? lineHeight : 0) && !g.pixels.empty()) __builtin_trap();
  tools::makeFontKind1(glyphs, lineHeight);
  tools::makeFontKind8(glyphs, lineHeight, 0, 3, 1);
  return 0;
}
