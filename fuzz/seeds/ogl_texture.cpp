// Seed corpus of the OpenGL texture fuzz target: textures of every texel kind from the tools library, each after
// the byte the target reads first (mip range).
#include <cstdio>
#include <fstream>
#include <string>

#include "render/xdxhelp.h"
#include "tools/lib/bit/bit_entries.h"

// Builds a set of textures that differ in size, level count and texel flags, and writes each to a
// seed file behind one leading byte. The texture lambda makes the texels and passes them to the
// tools library, and the table pairs each result with its leading byte.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const auto texture = [](uint16_t w, uint16_t h, uint16_t levels, uint32_t flags) {
    // The buffer holds width times height texels, whatever the level count, at the texel size the
    // flags call for. Widening w first keeps the product from overflowing int at large sizes.
    tools::Bytes px(size_t(w) * h * tools::textureTexelBytes(flags));
    // The values wrap at 256, so byte 37 is 259 - 256 = 3; as 7 is odd, all 256 values occur
    // before the pattern repeats.
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(i * 7);
    return tools::buildTexture({.kind = 4,
                                .width = w,
                                .height = h,
                                .levels = levels,
                                .flags = flags,
                                .texels = px,
                                .given = {},
                                .colourIndex = 85,
                                .method = 0});
  };
  const struct {
    unsigned char first;
    tools::Bytes stored;
  } seeds[] = {
      {0x00, texture(16, 8, 1, 0)},
      {0x08, texture(16, 16, 2, kTexFlagKey0)},
      {0x10, texture(8, 8, 3, kTexFlagTwoByte)},
      {0x00, texture(12, 4, 1, kTexFlag565)},
      {0x09, texture(16, 16, 2, kTexFlag1555)},
      {0x00, texture(4, 4, 1, kTexFlag4444)},
      {0x19, texture(32, 8, 3, kTexFlag8888)},
  };
  int n = 0;
  for (const auto& s : seeds) {
    std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary);
    out.put(static_cast<char>(s.first));
    out.write(reinterpret_cast<const char*>(s.stored.data()), std::streamsize(s.stored.size()));
  }
  return 0;
}
