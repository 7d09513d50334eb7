// Fuzz target: CXbitFile opening a damaged development container, then reading, rewriting, deleting and
// closing it, and opening the result again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bit_fuzz_support.h"
#include "data/xbitfile.h"

// Writes the input to one file per process and runs the same edit cycle on it twice, so the second
// round parses what the first round's close left behind.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (bitfuzz::setUp(), true);
  static const std::string path = [] {
    char pattern[] = "/tmp/quelm-fuzz-bitfile-XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made ? made : "/tmp") + "/f.bit";
  }();
  (void)ready;
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  for (int round = 0; round < 2; ++round) {
    CXbitFile file(path.c_str(), 8, 64, 64);
    // A refused file ends the run as a normal outcome.
    if (file.err()) break;
    // The ids are copied first because the writes and the delete below may change the entry list.
    std::vector<unsigned> ids;
    for (const TXbitFileEntry& e : file.entries()) ids.push_back(e.id);
    for (const unsigned id : ids) file.read(id);
    const unsigned char entry[] = {0, 1, 11, 255, 3, 0, 0, 0, 0, 0, 'a', 'b', 'c'};
    file.write(0x1234, entry, sizeof entry, "fuzz.txt");
    if (!ids.empty()) file.del(ids.front());
    // With ids {5} this puts back the entry just deleted; with {5, 9} it deletes 5 and rewrites 9.
    file.write(ids.empty() ? 7 : ids.back(), entry, sizeof entry, nullptr);
    file.close();
  }
  unlink(path.c_str());
  return 0;
}
