// Seed corpus of the KRZ texture fuzz target: textures of the tools library (opaque, keyed, two levels, a width
// not a power of two, an unconvertible colour table number) after the target's four head bytes and a colour table.
#include <cstdio>
#include <fstream>
#include <string>

#include "render/xdxhelp.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/render/font_entries.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  tools::Bytes px(8 * 8);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(i % 5 == 0 ? 0 : i * 3);
  const auto texture = [&](uint16_t w, uint16_t h, uint32_t flags, uint16_t levels, uint8_t colourIndex) {
    return tools::buildTexture({.width = w,
                                .height = h,
                                .levels = levels,
                                .flags = flags,
                                .texels = tools::Bytes(px.begin(), px.begin() + w * h),
                                .given = {},
                                .colourIndex = colourIndex});
  };
  const tools::Bytes palette = tools::testPalette();
  const struct {
    unsigned char colourIndex;
    unsigned tableLength;
    tools::Bytes stored;
  } seeds[] = {
      {3, 768, texture(8, 8, 0, 1, 3)},
      {3, 768, texture(8, 8, kTexFlagKey0, 1, 3)},
      {5, 300, texture(6, 5, kTexFlagKey0, 2, 5)},
      {3, 768, texture(8, 4, 0, 1, 64)},
      {3, 0, texture(1, 1, 0, 1, 3)},
      {3 | 0x80, 768, texture(8, 8, 0, 1, 3)},             // wrapped addressing
      {5 | 0x80, 300, texture(6, 5, kTexFlagKey0, 2, 5)},  // wrapped, see-through, width not a power of two
  };
  int n = 0;
  for (const auto& s : seeds) {
    std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary);
    out.put(static_cast<char>(s.colourIndex));
    out.put(static_cast<char>(s.tableLength & 0xFF));
    out.put(static_cast<char>(s.tableLength >> 8));
    out.put(static_cast<char>(n * 9));
    out.write(reinterpret_cast<const char*>(palette.data()), std::streamsize(s.tableLength));
    out.write(reinterpret_cast<const char*>(s.stored.data()), std::streamsize(s.stored.size()));
  }
  return 0;
}
