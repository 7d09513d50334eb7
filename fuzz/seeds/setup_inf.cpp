// Seed corpus of the setup.inf fuzz target: the test fixtures (every line ending, multi-line texts,
// scrambled), a few scripts with expressions of every kind, and parentheses nested to the bound and past it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "quelm_paths.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  int n = 0;
  for (const char* name : {"crlf", "cr", "lf", "scrambled"}) {
    const std::string from = std::string(QUELM_SETUP_FIXTURES) + "/" + name + "/setup.inf";
    std::filesystem::copy_file(from, out + "/fixture" + std::to_string(n++),
                               std::filesystem::copy_options::overwrite_existing);
  }
  const std::string seeds[] = {
      "c1:ea=(a+0x10)*-3/b\r\ncj(a?1:0):1,1,1\r\nceA=\"x\"+A+B\r\n",
      "ceb=$b(0xA0001000,\"data\\x.bit\")\r\ncec=a?\"yes\":\"no\"\r\n",
      "s1:en=\xb0\r\nmulti ~ line\\n\r\ntext\xb0 c2:J\r\ns999:*=\"\\t\\\"q\\\"\"\r\n",
  };
  for (const std::string& seed : seeds) std::ofstream(out + "/seed" + std::to_string(n++), std::ios::binary) << seed;
  // Nesting at the bound (read and evaluated) and far past it (refused with the line).
  const std::string deep(50000, '(');
  std::ofstream(out + "/nested", std::ios::binary)
      << "c1:ea=" + std::string(200, '(') + "a+1" + std::string(200, ')') + "\r\nc2:eb=" + deep + "1\r\n";
  return 0;
}
