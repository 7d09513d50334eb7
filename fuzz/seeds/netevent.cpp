// Seed corpus of the network-event fuzz target: messages of numbers, texts with and without their end, and a
// reply request, each after its type byte.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::vector<std::vector<uint8_t>> seeds = {
      {20, 0, 1, 2, 3, 4},                            // a number (reader 0 after the first flag)
      {20, 1, 2, 0, 0, 128, 63},                      // a float
      {30, 1, 2, 'h', 'e', 'l', 'l', 'o', 0, 1, 0},   // a text with its end
      {30, 1, 2, 'u', 'n', 'e', 'n', 'd', 'e', 'd'},  // a text running to the end of the message
      {255, 1, 3, 1, 0, 9, 9, 9, 9},                  // a reply built halfway
      {7},                                            // empty
  };
  int n = 0;
  for (const auto& s : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
        .write(reinterpret_cast<const char*>(s.data()), std::streamsize(s.size()));
  return 0;
}
