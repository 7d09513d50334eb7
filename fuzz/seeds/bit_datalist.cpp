// Seed corpus of the loose-data list fuzz target: lists with every placeholder, packs made by the tools.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/lib/bit/data_pack.h"

// Four list texts are each joined with the same pack and the same loose entry, giving four seeds.
// A seed is laid out as two 16-bit lengths, the list, the pack and then the loose entry, and the
// writes below must keep that order.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  using tools::Bytes;
  const Bytes text = {'h', 'e', 'l', 'l', 'o'};
  const Bytes pack = tools::makeDataPack(
      {{0x50, tools::withEntryHeader(1, 5, text)}, {0x51, tools::withEntryHeader(2, 9, Bytes(40, 3))}});
  const Bytes own = tools::withEntryHeader(4, 12, Bytes(16, 1));
  const std::vector<std::string> lists = {
      "g########.raw 0 1\n",
      "; comment\n$.dat $100 1\ng%%%%%%%%.raw 0 $10\n",
      "a.dat 7\n&.dat 0 1\n*.raw 0\n",
      "g0000000#.raw $80 2\n#.dat 5 3 4\n",
  };
  int n = 0;
  for (const std::string& list : lists) {
    std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary);
    // Low byte first, so the 18-byte first list gives 18, 0. Two bytes per length means list and
    // pack must each stay below 65536 bytes.
    const char lengths[4] = {char(list.size()), char(list.size() >> 8), char(pack.size()), char(pack.size() >> 8)};
    out.write(lengths, 4);
    out.write(list.data(), std::streamsize(list.size()));
    out.write(reinterpret_cast<const char*>(pack.data()), std::streamsize(pack.size()));
    // This part has no length of its own and simply runs to the end of the seed, so it must be
    // written last.
    out.write(reinterpret_cast<const char*>(own.data()), std::streamsize(own.size()));
  }
  return 0;
}
