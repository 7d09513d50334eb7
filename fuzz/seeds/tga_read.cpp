// Seed corpus of the TGA reader fuzz target: dumps of every kind written by the engine's dump writer.
#include <cstdio>
#include <string>
#include <vector>

#include "render/xscrdump.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  std::vector<unsigned char> px(8 * 6 * 4);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>((i / 5) * 17);
  std::vector<unsigned char> rgb(768);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<unsigned char>(i);
  GLscrdumpDumpTGA(px.data(), 8, 6, 16, GLdxhelpColor565(), (dir + "/seed16.tga").c_str());
  GLscrdumpDumpTGA(px.data(), 8, 6, 32, GLdxhelpColor8888(), (dir + "/seed32.tga").c_str());
  GLscrdumpDumpTGA(px.data(), 8, 6, 8, rgb.data(), (dir + "/seed8.tga").c_str());
  return 0;
}
