// Seed corpus of the installer answers fuzz target: answers of every form.
#include <cstdio>
#include <fstream>
#include <string>

// Writes five fixed answer texts as seed0 to seed4 into the existing folder given as the only
// argument.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  // The path in the last text is the network mount in the disk table that the fuzz target sets up.
  const std::string seeds[] = {
      "150 5\n150 pick=1 1007=\"\\My Games\" 5\n150 pick=0 2\n150 4\n114 1\nask yes\n990 1 \n",
      "# comment\n\n* default\n",
      "150 1007=x\r\n150 pick=7 5\n114 2\nask no\n990 1009=1 pick=0 1007=/tmp 2\n",
      "150 5\n150 5\n150 5\n150 5\n114 2\nask maybe\n",
      "150 \"quoted 5\n990 1009=/nonexistent-quelm-fuzz/net 1\n",
  };
  int n = 0;
  for (const std::string& seed : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary) << seed;
  return 0;
}
