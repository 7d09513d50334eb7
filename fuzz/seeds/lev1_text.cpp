// Seed corpus of the level text fuzz target: the bundled sample level and small descriptions with properties
// given by name and by '#' key, indented and unindented comments and Windows line ends.
#include <cstdio>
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
  const std::string rooms =
      "level 0x4000\nmaterial stone texture=0x10001\nroom a box 0 0 0 8192 8192 4096 material=stone\n"
      "room b box 8192 0 0 16384 8192 4096 material=stone wall=128\n";
  std::vector<std::string> seeds = {
      rooms +
          "portal a b door=gate\nlight 4096 4096 2048 range=6000 style=5\nnav here 4096 4096 512\n"
          "nav there 12288 4096 512\nlink here there\n"
          "entity gate func_door box 8000 3000 256 8400 5000 3000 material=stone\n  targetname Gate One\n"
          "  #74928FB0 300\n  # the door's sounds\n",
      rooms +
          "portal a b\nentity e1 e_bishop\n  origin 1024 1024 32\n  #97601F83 bishop2\n  #FC3AEE7A 3\n"
          "#FC3AEE7A 3\n  #FC3AEE7A3\n  #fc3aee7a\tfarbe\nentity e2 deko_obj\n  verschiebbar 1\n  type 14\n",
      rooms + "portal a b\r\nentity s #EE159D73\r\n  #2A361BF1 1\r\n  ## not a key\r\n  angle 90\r\n",
  };
  std::ifstream sample(std::string(QUELM_SOURCE_DIR) + "/content/levels/sample.txt", std::ios::binary);
  std::ostringstream text;
  text << sample.rdbuf();
  if (!text.str().empty()) seeds.push_back(text.str());
  int n = 0;
  for (const std::string& s : seeds)
    std::ofstream(std::string(argv[1]) + "/text" + std::to_string(n++), std::ios::binary) << s;
  return 0;
}
