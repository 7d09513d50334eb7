// Seed corpus of the font fuzz target: stored fonts of both kinds from the 4x8 glyphs, made by the tools library.
#include <cstdio>
#include <fstream>
#include <string>

#include "render/xdxhelp.h"
#include "tools/lib/render/font_entries.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const tools::Bytes seeds[] = {
      tools::makeFontKind1(tools::glyphsFrom4x8(1, 1), 8),
      tools::makeFontKind8(tools::glyphsFrom4x8(1, 5), 8, 0, 3, kTexFlagKey0),
      tools::makeFontKind8(tools::glyphsFrom4x8(1, 5), 8, 4, 255, 0),
      tools::makeFontKind1(tools::glyphsFrom4x8(2, 1), 16, 2),
  };
  int n = 0;
  for (const auto& s : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
        .write(reinterpret_cast<const char*>(s.data()), std::streamsize(s.size()));
  return 0;
}
