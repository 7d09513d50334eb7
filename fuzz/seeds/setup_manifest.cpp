// Seed corpus of the installer-manifest fuzz target: a manifest as the copy writes it, and hostile ones.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::string seeds[] = {
      "quelm setup manifest 1\n/home/player/.local/share/Quelm\nbit/demo.bit\nquelm\nsetup\nsetup.inf\n",
      "quelm setup manifest 1\n/opt/Quelm/\n/etc/passwd\n../x\nbit/../../y\n..\n\nok\n",
      "quelm setup manifest 1\nrelative\nquelm\n",
      "quelm setup manifest 1\r\n/games\r\nquelm\r\n",
  };
  int n = 0;
  for (const std::string& seed : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary) << seed;
  return 0;
}
