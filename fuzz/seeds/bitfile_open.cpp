// Seed corpus of the development-container fuzz target: containers written by the tools and by the engine's
// editor.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/bit/bit_writer.h"
#include "tools/lib/bitmake/bitmake_sources.h"

// Two containers are built directly in memory and a third goes through a temporary file, which is
// read back and deleted. The collected containers are then written as numbered seeds, with no
// leading byte added.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  using tools::Bytes;
  const std::string dir = argv[1];
  std::vector<tools::BitEntry> entries;
  // Sizes run 30, 70, 110 and 150 bytes, and the first argument of storeEntry goes 0, 1, 2, 0. Odd
  // entries are called name1 and name3; even ones have an empty name.
  for (unsigned i = 0; i < 4; ++i)
    entries.push_back({0x100 + i, 0, tools::storeEntry(uint8_t(i % 3), 1, 11, 255, {}, Bytes(30 + 40 * i, uint8_t(i))),
                       i % 2 ? "name" + std::to_string(i) : std::string()});
  std::vector<Bytes> seeds = {
      tools::writeDevBitFixture(entries, {.slots = 8, .pageSize = 32, .pages = 0}),
      tools::writeDevBitFixture({entries[0]}, {.slots = 2, .pageSize = 16, .pages = 40}),
  };
  const std::string edited = dir + "/edited.tmp";
  // An empty result is the condition for reading the file back; otherwise two seeds are written
  // instead of three.
  if (tools::writeDevBitFile(edited, entries, {.slots = 6, .pageSize = 48, .pages = 30}).empty())
    seeds.push_back(tools::readSource(edited));
  // Removed on either outcome, since the temporary file lies in the corpus folder itself and would
  // otherwise stay among the seeds.
  std::remove(edited.c_str());
  for (size_t i = 0; i < seeds.size(); ++i) tools::writeFile(dir + "/seed" + std::to_string(i), seeds[i]);
  return 0;
}
