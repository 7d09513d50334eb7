// Seed corpus of the options file fuzz target: the files of the options tests (every key, CR LF line ends, a last
// line without an end, long numbers and names, comments and lone keys).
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
      "testVersion 1\nshow_menu 0\nload_level 16\n",
      "mouse_inverse      0\r\nmouse_sensitivity  4\r\nnet_handycap        10\r\nskill               1\r\n"
      "weapon_on           1\r\nnet_clientname      Karl-Heinz Brunowski\r\ncolor1.r            75\r\n",
      "skill\n; skill 5\nskill 12",
      "load_level 12345678901\nload_level 9999999999\nmouse_sensitivity -3\nnet_handycap 25\nnet_handycap 0\n",
      "gfx_texture_size 3\ngfx_color_depth 1\nweaponOn 0\nxstatus 1\ncolor3.b 100\nnet_servername " +
          std::string(300, 'x') + "\n",
      "\n\n\r\n \n\t\t\n",
  };
  int n = 0;
  for (const std::string& seed : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
        .write(seed.data(), std::streamsize(seed.size()));
  return 0;
}
