// Seed corpus of the marker file fuzz target: files the marker writer makes (none, one and three records), one
// with a partial record at its end and one whose length byte runs past the text.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "game/natives/sl_marker.h"

namespace {

r_marker marker(float x, const char* text) {
  r_marker m{};
  m.position = {x, -2.5f, 3};
  m.angles = {10, 20, -30};
  m.capacity = kMarkerTextCapacity;
  m.length = uint8_t(std::strlen(text));
  std::memcpy(m.text, text, m.length);
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::vector<r_marker> three{marker(1, "start"), marker(2, ""), marker(3, "Tür zum Lager")};
  std::vector<uint8_t> partial = GLmarkerWrite(three);
  partial.resize(partial.size() + 100, 0x41);
  std::vector<uint8_t> longLength = GLmarkerWrite(std::vector<r_marker>{marker(4, "x")});
  longLength[25] = 255;
  const std::vector<std::vector<uint8_t>> seeds{
      {}, GLmarkerWrite(std::vector<r_marker>{marker(0, "eins")}), GLmarkerWrite(three), partial, longLength};
  int n = 0;
  for (const std::vector<uint8_t>& seed : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
        .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
  return 0;
}
