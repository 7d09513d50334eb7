// Seed corpus of the image blit fuzz target: palettised and direct-colour images and textures from the tools
// library, each after the palette-number byte the target reads first.
#include <cstdio>
#include <fstream>
#include <string>

#include "base/xdxhelp.h"
#include "tools/lib/font_entries.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  tools::Bytes px(12 * 9);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(i % 7 == 0 ? 0 : i);
  const tools::Bytes seeds[] = {
      tools::imageEntry(12, 9, px, 1, 3, 0),           tools::imageEntry(6, 9, px, 2, 255, 0x0700),
      tools::imageEntry(3, 9, px, 4, 255, 0x07060504), tools::imageEntry(12, 9, px, 1, 3, 0, 3),
      tools::textureEntry(12, 9, px, kTexFlagKey0, 3), tools::textureEntry(12, 9, px, 0, 255),
  };
  int n = 0;
  for (const auto& s : seeds) {
    std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary);
    out.put(3);
    out.write(reinterpret_cast<const char*>(s.data()), std::streamsize(s.size()));
  }
  return 0;
}
