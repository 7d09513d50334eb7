// tgacut: cuts a rectangle out of a TGA image and greys out parts of it that vary from run to run (paths,
// free space), so the rest can be compared with a golden image; writes a run-length TGA.
//   tgacut [-m x,y,w,h]... <in.tga> <x,y,w,h> <out.tga>
// Mask rectangles are in the cut's coordinates and are clipped to it. Exit code 0 on success, 1 for an image that
// cannot be read, 2 on a usage or write error, or a cut rectangle that leaves the image.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tools/lib/render/tga.h"
#include "tools/lib/text/command_line.h"

namespace {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

constexpr uint32_t kMaskGrey = 0xFF808080u;

int usage() {
  std::fprintf(stderr,
               "usage: tgacut [-m x,y,w,h]... <in.tga> <x,y,w,h> <out.tga>\n"
               "  see docs/modding.md\n");
  return 2;
}

std::optional<Rect> parseRect(const std::string& text) {
  Rect r;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%d,%d,%d,%d%c", &r.x, &r.y, &r.w, &r.h, &tail) != 4 || r.w < 0 || r.h < 0)
    return std::nullopt;
  return r;
}

}  // namespace

int run(int argc, char** argv) {
  std::vector<Rect> masks;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-m" && i + 1 < argc) {
      const auto mask = parseRect(argv[++i]);
      if (!mask) return usage();
      masks.push_back(*mask);
    } else {
      args.push_back(arg);
    }
  }
  if (args.size() != 3) return usage();
  const auto cut = parseRect(args[1]);
  if (!cut) return usage();
  tools::TgaImage in;
  std::string error;
  if (!tools::readTgaFile(args[0], in, error)) {
    std::fprintf(stderr, "tgacut: %s: %s\n", args[0].c_str(), error.c_str());
    return 1;
  }
  if (cut->x < 0 || cut->y < 0 || cut->x + cut->w > int(in.width) || cut->y + cut->h > int(in.height)) {
    std::fprintf(stderr, "tgacut: %d,%d,%d,%d leaves the %ux%u image\n", cut->x, cut->y, cut->w, cut->h, in.width,
                 in.height);
    return 2;
  }
  std::vector<uint32_t> out(size_t(cut->w) * size_t(cut->h));
  for (int y = 0; y < cut->h; ++y)
    for (int x = 0; x < cut->w; ++x)
      out[size_t(y) * size_t(cut->w) + size_t(x)] = in.pixels[size_t(cut->y + y) * in.width + size_t(cut->x + x)];
  for (const Rect& m : masks)
    for (int y = std::max(m.y, 0); y < std::min(m.y + m.h, cut->h); ++y)
      for (int x = std::max(m.x, 0); x < std::min(m.x + m.w, cut->w); ++x)
        out[size_t(y) * size_t(cut->w) + size_t(x)] = kMaskGrey;
  if (!tools::writeTgaRunLengthFile(args[2], unsigned(cut->w), unsigned(cut->h), out)) {
    std::fprintf(stderr, "tgacut: cannot write %s\n", args[2].c_str());
    return 2;
  }
  return 0;
}

int main(int argc, char** argv) {
  return tools::guardReads("tgacut", {argv + 1, argv + argc}, std::cerr, [&] { return run(argc, argv); });
}
