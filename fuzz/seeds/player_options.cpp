// Seed corpus of the player options fuzz target: the texts of the player options tests (edge values, comments,
// CR LF, a key twice, a line longer than the reader's capacity, network damage keys) and the bundled file.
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
  std::vector<std::string> seeds{
      "",
      "ez 11\na_plasma 22\n",
      "ez 11\r\na_plasma 22\r\n",
      "ez 11\nez 12\n",
      "; ez 11\n;\nx\n\na_plasma 3\n",
      "; " + std::string(252, 'y') + "ez 77\n",
      "a_plasma_max 50\na_plasma_max 51\ndmg_laser 5\nnetdmg_laser 9\nez_max\n",
      "sfx_schwimmen -2147483648\nez_max 99999999999\nvol -1\n",
      "dmg_blaster 11\nnetdmg_blaster 22\nsfx_vol_blaster 10001\nsfx_vol_greifarm 10000\nsfx_vol_granate -20\n"
      "mun_vor_moerser_lr 4\na_plasma 500\n",
  };
  std::ifstream bundled(std::string(QUELM_SOURCE_DIR) + "/content/game/player_options.txt", std::ios::binary);
  std::stringstream text;
  text << bundled.rdbuf();
  seeds.push_back(text.str());
  int n = 0;
  for (const std::string& seed : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
        .write(seed.data(), std::streamsize(seed.size()));
  return 0;
}
