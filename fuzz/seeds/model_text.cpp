// Seed corpus of the model text fuzz target: the bundled model descriptions and small figures whose sequences are
// placed by at=, follow each other, leave gaps, are given by '#' key, and sit among comments and Windows line ends.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "quelm_paths.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::string figure =
      "mesh 0x1 m\n  material c colour=1,0.5,0\n  lod inf\n    box 0 -1 0 1 0 1 material=c format=32\n"
      "figure 0x2 f\n  rate 30\n  uses m\n  root motion - t=0,0,0\n  part body - mesh=m\n"
      "  callback stump body key=2 t=0,-1,0\n  merge upper body key=0 arg=0 t=0,-1,0\n";
  std::vector<std::string> seeds = {
      figure +
          "  sequence stehen at=0 length=1\n    key body ry 0 0\n    key body ry 1 10\n"
          "  sequence #0D0D67B3 at=2.5 length=1 flags=1  # walking, known by its key\n"
          "    key body tx 0 0\n    key body tx 1 1\n    shot 0.333\n    sound 0.5 0x20000545 value=1\n"
          "  sequence #A79D677C length=0.5\n  sequence jump at=91 length=0.667\n",
      figure + "  sequence a at=2 length=1\r\n  sequence b at=2.5 length=1\r\n",  // an overlap
      figure +
          "  sequence walk length=1 #0D0D67B3x\n  sequence #0d0d67b3 at=0.5 length=0.25\n"
          "  sequence\t#A79D677C\tat=80 length=1\n  ## not a key\n  sequence c length=0.1 #12345678\n",
  };
  for (const char* name : {"sample.txt", "pawn.txt", "loading.txt", "teleport_sprite.txt", "player.txt"}) {
    std::ifstream in(std::filesystem::path(QUELM_SOURCE_DIR) / "content" / "models" / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!text.str().empty()) seeds.push_back(text.str());
  }
  int n = 0;
  for (const std::string& s : seeds)
    std::ofstream(std::string(argv[1]) + "/text" + std::to_string(n++), std::ios::binary) << s;
  return 0;
}
