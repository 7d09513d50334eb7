// Seed corpus of the save-slot fuzz target: a sound slot (info {9, 16} and the image of an empty world with its
// checksum), and the damaged ones of the load page's tests: no info, info of 4 and 12 bytes, another check value,
// a level no container has, no image, a damaged image word.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "script/xsl_cpp.h"

namespace {

std::vector<uint8_t> slot(const std::vector<int32_t>& info, const std::vector<uint32_t>& image) {
  std::vector<uint8_t> out{uint8_t(info.size() * 4)};
  for (int32_t w : info)
    for (int k = 0; k < 4; ++k) out.push_back(uint8_t(uint32_t(w) >> (8 * k)));
  for (uint32_t w : image)
    for (int k = 0; k < 4; ++k) out.push_back(uint8_t(w >> (8 * k)));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  GLslcppInit();
  std::vector<uint32_t> image;
  GLslcppSave(image);
  image.push_back(GLslcppImageCrc(image.data(), image.size()));  // a stored save ends with its checksum
  std::vector<uint32_t> damaged = image;
  if (damaged.size() > 1) damaged[1] ^= 0x00FF00FFu;
  const std::vector<std::vector<uint8_t>> seeds{
      slot({9, 16}, image), slot({}, image),       slot({9}, image),  slot({9, 16, 0}, image),
      slot({8, 16}, image), slot({9, 999}, image), slot({9, 16}, {}), slot({9, 16}, damaged),
  };
  int n = 0;
  for (const auto& seed : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
        .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
  return 0;
}
