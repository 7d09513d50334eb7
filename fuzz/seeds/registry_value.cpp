// Seed corpus of the settings-value fuzz target: value files as the store writes them, and a damaged one.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

std::string valueFile(uint32_t type, const std::string& data) {
  std::string out;
  const uint32_t size = uint32_t(data.size());
  for (int i = 0; i < 4; ++i) out.push_back(char(size >> (8 * i)));
  for (int i = 0; i < 4; ++i) out.push_back(char(type >> (8 * i)));
  return out + data;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::string seeds[] = {
      valueFile(4, std::string("\x01\x00\x00\x00", 4)),
      valueFile(3, ""),
      valueFile(3, std::string(100, 'x')),
      valueFile(1, std::string("Quelm\0", 6)),
      valueFile(3, "cut").substr(0, 9),
  };
  int n = 0;
  for (const std::string& seed : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary) << seed;
  return 0;
}
