// Seed corpus of the image blit fuzz target: stored images (plain, run-coded, packed) and textures from the tools
// library, each after the byte the target reads first (colour table number, bit 7 the true-colour format).
#include <cstdio>
#include <fstream>
#include <string>

#include "render/xdxhelp.h"
#include "tools/lib/bit/bit_entries.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  tools::Bytes px(12 * 9);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(i % 7 == 0 ? 0 : i);
  const auto image = [&](uint16_t w, uint8_t cls, uint8_t method) {
    return tools::buildImage({.cls = cls,
                              .width = w,
                              .height = 9,
                              .texels = tools::Bytes(px.begin(), px.begin() + w * 9),
                              .colourIndex = 3,
                              .method = method});
  };
  const struct {
    unsigned char first;
    tools::Bytes stored;
  } seeds[] = {
      {3, image(12, 2, 0)},
      {0x83, image(6, 2, 2)},
      {0x83, image(3, 4, 1)},
      {3, image(12, 3, 0)},
      {3, tools::buildTexture(
              {.width = 12, .height = 9, .flags = kTexFlagKey0, .texels = px, .given = {}, .colourIndex = 3})},
      {3, tools::buildTexture({.width = 12, .height = 9, .levels = 2, .texels = px, .given = {}, .colourIndex = 255})},
  };
  int n = 0;
  for (const auto& s : seeds) {
    std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary);
    out.put(static_cast<char>(s.first));
    out.write(reinterpret_cast<const char*>(s.stored.data()), std::streamsize(s.stored.size()));
  }
  return 0;
}
