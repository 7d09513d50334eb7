// Seed corpus of the BIT container fuzz target: release and development containers made by the tools.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/bit/bit_writer.h"

// One list of seven entries, five texts, an image and a texture, is packed into containers held in
// memory. Each container is then written out once per format byte, with that byte in front, so
// three containers become nine numbered seeds in the folder given as the only argument.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  using tools::Bytes;
  std::vector<tools::BitEntry> entries;
  const Bytes text = {'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c'};
  // The same nine bytes are stored once for each m, giving ids 0x100 to 0x104 and names ending in
  // a0.txt to a4.txt.
  for (uint8_t m = 0; m <= 4; ++m)
    entries.push_back({0x100u + m, tools::bitStamp(1999, 1, 1, 0, 0, 0), tools::storeEntry(m, 1, 11, 255, {}, text),
                       "data\\a" + std::to_string(m) + ".txt"});
  // Sixteen equal texels fill the 4 x 4 image and are shared with the 4 x 4 texture below.
  Bytes texels(16, 3);
  entries.push_back(
      {0x200, 0,
       tools::buildImage({.cls = 3, .width = 4, .height = 4, .texels = texels, .colourIndex = 0, .method = 1}),
       "img.tga"});
  entries.push_back(
      {0x201,
       0,
       tools::buildTexture(
           {.width = 4, .height = 4, .levels = 3, .texels = texels, .given = {}, .colourIndex = 1, .method = 2}),
       {}});
  // The last container holds just the entry made with m = 0.
  const std::vector<Bytes> files = {
      tools::writeReleaseBit(entries),
      tools::writeDevBitFixture(entries, {.slots = 12, .pageSize = 32, .pages = 0}),
      tools::writeReleaseBit({entries[0]}),
  };
  int n = 0;
  for (const Bytes& f : files)
    for (char format = 0; format < 3; ++format) {
      std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary);
      // The format byte has to come before the container; the three copies of a container differ
      // in nothing else.
      out.put(format);
      out.write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
    }
  return 0;
}
