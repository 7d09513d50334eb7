// tgadiff: compares two TGA images pixel by pixel and optionally writes an image of the differences.
// -t N lets each colour channel differ by up to N; -f F lets a fraction F of the pixels lie beyond that.
// -b F asks that more than a fraction F of the first image's pixels differ from black; -s WxH that it is W x H
// pixels (with these checks the second image may be left out). -k compares only the pixels that are not black in
// the first image (what is drawn there must be the same in the second, whatever else the second shows).
// Exit code 0 when they match, 1 when they do not or an image cannot be read (bad input), 2 on a usage or write
// error.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tools/lib/render/tga.h"
#include "tools/lib/text/command_line.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: tgadiff [-t tolerance] [-f fraction] [-b fraction] [-s WxH] [-k] <a.tga> [b.tga [diff.tga]]\n"
               "  see docs/modding.md\n");
  return 2;
}

struct Options {
  int tolerance = 0;
  double fraction = 0;
  std::optional<double> notBlack;
  std::optional<std::pair<unsigned, unsigned>> size;
  bool litOnly = false;
  std::vector<std::string> files;
};

bool parseNumber(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end && end != text && !*end && out >= 0;
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-k") {
      o.litOnly = true;
      continue;
    }
    const bool valued = arg == "-t" || arg == "-f" || arg == "-b" || arg == "-s";
    if (!valued) {
      o.files.push_back(arg);
      continue;
    }
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (arg == "-s") {
      unsigned w = 0, h = 0;
      char tail = 0;
      if (std::sscanf(value, "%ux%u%c", &w, &h, &tail) != 2) return false;
      o.size = {w, h};
      continue;
    }
    double v = 0;
    if (!parseNumber(value, v)) return false;
    if (arg == "-t")
      o.tolerance = int(v);
    else if (arg == "-f")
      o.fraction = v;
    else
      o.notBlack = v;
  }
  const size_t least = o.notBlack || o.size ? 1 : 2;
  return o.files.size() >= least && o.files.size() <= 3;
}

// The checks on the first image alone; false (with a line printed) when one fails.
bool checkAlone(const Options& o, const tools::TgaImage& a) {
  bool ok = true;
  if (o.size && (a.width != o.size->first || a.height != o.size->second)) {
    std::printf("size %ux%u, not %ux%u\n", a.width, a.height, o.size->first, o.size->second);
    ok = false;
  }
  if (o.notBlack) {
    size_t lit = 0;
    for (const uint32_t p : a.pixels) lit += (p & 0xFFFFFFu) != 0;
    std::printf("%zu of %zu pixels not black\n", lit, a.pixels.size());
    if (!(double(lit) > *o.notBlack * double(a.pixels.size()))) ok = false;
  }
  return ok;
}

}  // namespace

int run(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) return usage();
  tools::TgaImage a, b;
  std::string error;
  for (size_t i = 0; i < o.files.size() && i < 2; ++i)
    if (!tools::readTgaFile(o.files[i], i == 0 ? a : b, error)) {
      std::fprintf(stderr, "tgadiff: %s: %s\n", o.files[i].c_str(), error.c_str());
      return 1;
    }
  const bool alone = checkAlone(o, a);
  if (o.files.size() == 1) return alone ? 0 : 1;
  // Black in the first image: left out of the comparison in both.
  if (o.litOnly && a.pixels.size() == b.pixels.size())
    for (size_t i = 0; i < a.pixels.size(); ++i)
      if ((a.pixels[i] & 0xFFFFFFu) == 0) b.pixels[i] = a.pixels[i];
  std::vector<uint32_t> diff;
  const size_t bad = tools::compareImages(a, b, diff, o.tolerance);
  if (o.files.size() == 3 && !tools::writeTgaFile(o.files[2], a.width, a.height, diff)) {
    std::fprintf(stderr, "tgadiff: cannot write %s\n", o.files[2].c_str());
    return 2;
  }
  if (a.width != b.width || a.height != b.height) {
    std::printf("sizes differ: %ux%u and %ux%u\n", a.width, a.height, b.width, b.height);
    return 1;
  }
  std::printf("%zu of %zu pixels differ\n", bad, a.pixels.size());
  return tools::imagesMatch(bad, a.pixels.size(), o.fraction) && alone ? 0 : 1;
}

int main(int argc, char** argv) {
  return tools::guardReads("tgadiff", {argv + 1, argv + argc}, std::cerr, [&] { return run(argc, argv); });
}
