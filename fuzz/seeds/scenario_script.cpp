// Seed corpus of the scenario reader fuzz target: the project's scenario scripts and a small script with every
// command.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "quelm_paths.h"

// Writes numbered starting inputs for a fuzzer into the existing folder given as the only
// argument. Two scripts held as literals and a copy of each .scn file from the scenario tests go
// into one list, which a single loop then writes out.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  std::vector<std::string> seeds = {
      "level hall.txt\nstep 20\nseed 7\nframes 100\npawn p 1 -0.5 2 keys 0x10\npawn q 3 -0.5 4\n"
      "camera 1 -2 3 90 -10\nat 0 walk p 5 -0.5 6 2.5\nat 1 trigger gate open\nat 2 trigger gate lock by q\n"
      "at 3 use p gate\nat 4 fire q 0 0 1 30\nat 5 key up down\nat 6 key space up\nat 7 save\nat 9 load\n"
      "print 3 gate state\nprint every 10 p position\nprint 4 gate word 22\nprint 5 gate float 13\n",
      "level hall.txt\nframes 20\nat 1 mouse -40 12\nat 2 button 0 down\nat 3 button 0 up\nat 4 key f10 down\n"
      "at 5 key f10 up\nat 6 mouse 100000 -100000\nat 7 button 3 down\n"};
  const std::filesystem::path dir = std::filesystem::path(QUELM_SOURCE_DIR) / "tests/scenario";
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".scn") continue;
    // Binary mode on reading and writing keeps each script's line ends byte for byte.
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    seeds.push_back(text.str());
  }
  int n = 0;
  // The literals become script0 and script1; the copies follow in directory iteration order, which
  // is unspecified, so their numbers can differ between machines.
  for (const std::string& s : seeds)
    std::ofstream(std::string(argv[1]) + "/script" + std::to_string(n++), std::ios::binary) << s;
  return 0;
}
