// Seed corpus of the method-2 unpacking fuzz target: packer output of texture-like data, a hand-built stream
// with near and far copies, runs and literals, and a cut-off one; each after its two-byte unpacked size.
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tools/lib/bit/bit_entries.h"

namespace {

tools::Bytes withSize(size_t size, const tools::Bytes& stream) {
  tools::Bytes out = {uint8_t(size), uint8_t(size >> 8)};
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

tools::Bytes textureLike(unsigned seed, size_t size) {
  std::mt19937 random(seed);
  tools::Bytes out;
  while (out.size() < size) {
    const size_t n = std::min<size_t>(size - out.size(), 1 + random() % 40);
    const bool flat = random() % 2;
    const uint8_t value = uint8_t(random());
    for (size_t k = 0; k < n; ++k) out.push_back(flat ? value : uint8_t(random() % 8));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  std::vector<tools::Bytes> seeds;
  for (const unsigned seed : {1u, 2u}) {
    const tools::Bytes data = textureLike(seed, 3000 * seed);
    seeds.push_back(withSize(data.size(), tools::backPack(data)));
  }
  tools::BackRefStream s;
  s.literal(textureLike(3, 100)).copy(2, 40).run(7, 66).copy(90, 67).literal(textureLike(4, 64)).copy(200, 30);
  seeds.push_back(withSize(s.unpackedSize(), s.bytes()));
  tools::Bytes cut = s.bytes();
  cut.resize(cut.size() - 2);
  seeds.push_back(withSize(s.unpackedSize(), cut));
  int n = 0;
  for (const auto& seed : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
        .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
  return 0;
}
