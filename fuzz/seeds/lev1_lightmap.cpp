// Seed corpus of the lightmap fuzz target: the raw lightmaps a baked builder level carries.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/lib/level/lev1_fixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  tools::Lev1Builder builder = tools::lev1ThreeInARow();
  builder.bakeLightmaps(0xC0000000u, false, 48.0f);
  const tools::Lev1Output out = builder.build();
  int n = 0;
  for (const tools::Lev1Lightmap& lm : out.lightmaps) {
    if (n == 12) break;
    std::ofstream(std::string(argv[1]) + "/lightmap" + std::to_string(n++), std::ios::binary)
        .write(reinterpret_cast<const char*>(lm.raw.data()), std::streamsize(lm.raw.size()));
  }
  return 0;
}
