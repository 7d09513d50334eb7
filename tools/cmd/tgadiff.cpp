// tgadiff: compares two TGA images pixel by pixel and optionally writes an image of the differences.
// Exit code 0 when they are equal, 1 when they differ, 2 on a usage or read error.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/lib/render/tga.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: tgadiff <a.tga> <b.tga> [diff.tga]\n");
    return 2;
  }
  tools::TgaImage a, b;
  std::string error;
  for (auto [path, img] : {std::pair{argv[1], &a}, std::pair{argv[2], &b}})
    if (!tools::readTgaFile(path, *img, error)) {
      std::fprintf(stderr, "tgadiff: %s: %s\n", path, error.c_str());
      return 2;
    }
  std::vector<uint32_t> diff;
  const size_t bad = tools::compareImages(a, b, diff);
  if (argc == 4 && !tools::writeTgaFile(argv[3], a.width, a.height, diff)) {
    std::fprintf(stderr, "tgadiff: cannot write %s\n", argv[3]);
    return 2;
  }
  if (a.width != b.width || a.height != b.height) {
    std::printf("sizes differ: %ux%u and %ux%u\n", a.width, a.height, b.width, b.height);
    return 1;
  }
  std::printf("%zu of %zu pixels differ\n", bad, a.pixels.size());
  return bad ? 1 : 0;
}
