// Seed corpus of the KRX lookup fuzz target: colour lookups of the tools library (one and several colour
// tables, a short one) with textures (opaque, keyed, a width not a power of two, an unknown colour index).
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
  const auto texture = [&](uint16_t w, uint16_t h, uint32_t flags, uint8_t colourIndex) {
    return tools::buildTexture({.width = w,
                                .height = h,
                                .flags = flags,
                                .texels = tools::Bytes(px.begin(), px.begin() + w * h),
                                .given = {},
                                .colourIndex = colourIndex});
  };
  const tools::Bytes palette = tools::testPalette();
  const tools::Bytes one = tools::buildColourLookup(palette, {palette});
  const tools::Bytes four = tools::buildColourLookup(palette, {palette, palette, palette, palette});
  const struct {
    tools::Bytes lookup, stored;
  } seeds[] = {
      {four, texture(8, 8, 0, 3)},
      {four, texture(8, 8, kTexFlagKey0, 0)},
      {one, texture(6, 5, 0, 0)},
      {one, texture(8, 4, 0, 9)},
      {tools::Bytes(one.begin(), one.begin() + 300), texture(1, 1, 0, 0)},
  };
  int n = 0;
  for (const auto& s : seeds) {
    std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary);
    out.put(static_cast<char>(s.lookup.size() & 0xFF));
    out.put(static_cast<char>(s.lookup.size() >> 8));
    out.put(static_cast<char>(n * 9));
    out.write(reinterpret_cast<const char*>(s.lookup.data()), std::streamsize(s.lookup.size()));
    out.write(reinterpret_cast<const char*>(s.stored.data()), std::streamsize(s.stored.size()));
  }
  return 0;
}
