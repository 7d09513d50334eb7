// tgadiff: compares two TGA images pixel by pixel and optionally writes an image of the differences.
// -t N lets each colour channel differ by up to N; -f F lets a fraction F of the pixels lie beyond that.
// Exit code 0 when they match, 1 when they do not, 2 on a usage or read error.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/lib/render/tga.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: tgadiff [-t tolerance] [-f fraction] <a.tga> <b.tga> [diff.tga]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int tolerance = 0;
  double fraction = 0;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "-t" || arg == "-f") && i + 1 < argc) {
      char* end = nullptr;
      const double v = std::strtod(argv[++i], &end);
      if (!end || *end || v < 0) return usage();
      if (arg == "-t")
        tolerance = int(v);
      else
        fraction = v;
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2 && files.size() != 3) return usage();
  tools::TgaImage a, b;
  std::string error;
  for (auto [path, img] : {std::pair{files[0], &a}, std::pair{files[1], &b}})
    if (!tools::readTgaFile(path, *img, error)) {
      std::fprintf(stderr, "tgadiff: %s: %s\n", path.c_str(), error.c_str());
      return 2;
    }
  std::vector<uint32_t> diff;
  const size_t bad = tools::compareImages(a, b, diff, tolerance);
  if (files.size() == 3 && !tools::writeTgaFile(files[2], a.width, a.height, diff)) {
    std::fprintf(stderr, "tgadiff: cannot write %s\n", files[2].c_str());
    return 2;
  }
  if (a.width != b.width || a.height != b.height) {
    std::printf("sizes differ: %ux%u and %ux%u\n", a.width, a.height, b.width, b.height);
    return 1;
  }
  std::printf("%zu of %zu pixels differ\n", bad, a.pixels.size());
  return tools::imagesMatch(bad, a.pixels.size(), fraction) ? 0 : 1;
}
