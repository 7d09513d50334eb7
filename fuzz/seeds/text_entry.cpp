// Seed corpus of the text-entry fuzz target: entries made by the tools' packer.
#include "tools/lib/text/text_entry.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// Packs four record lists, the first of them empty, and writes each payload as a numbered seed
// file into the folder given as the only argument.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::vector<std::vector<tools::TextRecord>> entries = {
      {},
      {{1, 9, "Start"}},
      {{1, 7, "Spiel starten"}, {1, 9, "Start game"}, {2, 12, "Quitter"}},
      {{0, 19, ""}, {0xFFFF, 0, "x"}},
  };
  int n = 0;
  for (const auto& records : entries) {
    const auto payload = tools::buildTextEntry(records);
    // A list the packer refuses ends the run with exit code 1; seeds written before it stay in the
    // folder.
    if (!payload) return 1;
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
        .write(reinterpret_cast<const char*>(payload->data()), std::streamsize(payload->size()));
  }
  return 0;
}
