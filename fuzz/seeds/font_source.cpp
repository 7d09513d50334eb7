// Seed corpus of the glyph source fuzz target: small glyph sources in the builder's text form.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::string seeds[] = {
      std::string(1, char(3)) + "glyph 33 3\n.1.\n1.1\n111\n",
      std::string(1, char(2)) + "# comment\nglyph 0 2\n..\n..\nglyph 137 4\n1221\n9..9\n",
      std::string(1, char(1)) + "glyph 5 0\n\nglyph 6 1\n1\n",
  };
  int n = 0;
  for (const auto& s : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary) << s;
  return 0;
}
