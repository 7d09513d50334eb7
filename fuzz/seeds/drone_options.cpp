// Seed corpus of the drone options fuzz target: the files of the drone options tests (the edge values, an unknown
// key, a comment, CR LF line ends, a line longer than the reader's capacity) and the bundled file.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::vector<std::string> seeds{
      "",
      "suchradius 100\nsuchradius 300\n",
      "einsatzdauer 50\neinsatzdauer 51\n",
      "dmg_laser_ox 0\ndmg_rakete 0\nvol_scan 150\n",
      "; suchradius 300\nschnelligkeit 300\na_plasma 90\n",
      "a_plasma 90\r\nsuchradius 300\r\n",
      "; " + std::string(252, 'x') + "suchradius 400\n",
      "; " + std::string(252, 'x') + "suchradius 400" + std::string(32, ' ') + "\n",
      "vol_scan -2147483648\nez_max 99999999999\na_plasma\n;\nx\n",
  };
  int n = 0;
  for (const std::string& seed : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
        .write(seed.data(), std::streamsize(seed.size()));
  return 0;
}
