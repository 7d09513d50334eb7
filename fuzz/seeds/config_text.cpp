// Seed corpus of the configuration-text fuzz target: flat and grouped files in every accepted form.
#include <cstdio>
#include <fstream>
#include <string>

// Writes each literal to its own numbered file, seed0 upward, in the folder named by the sole
// argument; binary mode keeps the CR LF and control bytes as written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  // The literal is split after \x01 because a hex escape takes every hex digit that follows:
  // joined to "boss" it would read \x1b and leave "oss".
  const std::string seeds[] = {
      "; sound table\nvolume 80\nname=5\nname(3) 0x10\nstart 010\ngain = 7\n\tpan(2) = -1 ; left\n",
      "grunt:\n  hp = 100\n  speed = 2.75\n  name = \"Grunt\"\n  next = boss\n  arr(2) = 0xFFFF0000\n"
      "\x01"
      "boss:\n  hp = -1\n  minion = grunt\n  motto = 'a;b'\n",
      "g:\n x(1) = 1\n x(1) = 2\n",
      "x = 1\n",
      "g:\r\n f = +1.5e3\r\n i = -0x10\r\n",
  };
  int n = 0;
  for (const std::string& seed : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary) << seed;
  return 0;
}
