// Seed corpus of the GLOPTIONS fuzz target: typical variable values with the words the engine reads.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const char* values[] = {"nosound", "nosound nonet", "stat", "nomultitex,nopreload", ""};
  const char* words[] = {"nosound", "nonet", "stat", "nomultitex", "nopreload"};
  int n = 0;
  for (const char* value : values)
    for (const char* word : words) {
      const std::string v(value), w(word);
      std::string input(1, char(v.size() + 1));
      input += v + w;
      std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary) << input;
    }
  return 0;
}
