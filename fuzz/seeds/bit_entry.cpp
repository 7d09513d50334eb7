// Seed corpus of the BIT entry fuzz target: entries of every method and kind made by the tools, each under
// each display format (first byte).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/lib/bit/bit_entries.h"

// Image and texture entries are built from one 8 x 8 texel pattern for each method, then a sample
// and two entries around a hand-made packed stream are added. The closing loop writes each of
// these 18 entries three times behind a different format byte, which makes 54 seeds.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  using tools::Bytes;
  Bytes texels(64);
  // Twenty zeros come first, then a value that climbs every third texel: 6 at index 20, 7 at 21 to
  // 23, up to 21 at index 63.
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(i < 20 ? 0 : i / 3);
  std::vector<Bytes> entries;
  for (uint8_t m = 0; m <= 4; ++m) {
    entries.push_back(
        tools::buildImage({.cls = 2, .width = 8, .height = 8, .texels = texels, .colourIndex = 0, .method = m}));
    entries.push_back(
        tools::buildImage({.cls = 3, .width = 8, .height = 8, .texels = texels, .colourIndex = 1, .method = m}));
    entries.push_back(tools::buildTexture(
        {.width = 8, .height = 8, .levels = 4, .texels = texels, .given = {}, .colourIndex = 1, .method = m}));
  }
  entries.push_back(tools::buildSample({.rate = 22050, .pcm8 = {}, .pcm16 = {1, -1, 300, 300, 300}, .method = 1}));
  tools::BackRefStream s;
  // The literals must come first, because the copies repeat bytes that the stream has already
  // produced.
  s.literal({1, 2, 3, 4, 5, 6}).copy(6, 6).copy(4, 4).run(9, 30);
  // The same stream is stored twice, here under 2 with the extra bytes 7, 7 and below under 3 with
  // none.
  entries.push_back(tools::makeStoredEntry(2, 1, 11, 255, {7, 7}, s.bytes(), s.unpackedSize()));
  entries.push_back(tools::makeStoredEntry(3, 1, 11, 255, {}, s.bytes(), s.unpackedSize()));
  int n = 0;
  for (const Bytes& e : entries)
    for (char format = 0; format < 3; ++format) {
      std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary);
      out.put(format);
      out.write(reinterpret_cast<const char*>(e.data()), static_cast<std::streamsize>(e.size()));
    }
  return 0;
}
