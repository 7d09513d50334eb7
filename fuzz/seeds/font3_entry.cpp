// Seed corpus of the 3D font fuzz target: a bitmap font of each image kind and mesh fonts, made by the tools.
#include <cstdio>
#include <fstream>
#include <string>

#include "render/xdxhelp.h"
#include "tools/lib/model/mesh_font.h"
#include "tools/lib/render/font_entries.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const tools::Bytes seeds[] = {
      tools::makeFontKind8(tools::glyphsFrom4x8(1, 5), 8, 0, 255, kTexFlagKey0),
      tools::makeFontKind8(tools::glyphsFrom4x8(2, 5), 16, 4, 255, 0),
      tools::meshFontBuilder().stored(),
      tools::meshFontBuilder(0.5f, 2).stored(),
  };
  int n = 0;
  for (const auto& s : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
        .write(reinterpret_cast<const char*>(s.data()), std::streamsize(s.size()));
  return 0;
}
