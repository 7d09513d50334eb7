// Seed corpus of the config-record fuzz target: read plans followed by records as the writer lays them out.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

std::string fixed(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string text(const std::string& s) { return std::string(1, char(s.size())) + s; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  // Plan bytes: 2 bits per read, 0 fixed, 1 float, 2 wide string, 3 narrow string.
  const std::string plan(8, char(0x24));  // fixed, float, wide string, fixed ...
  const std::string seeds[] = {
      plan + fixed(7) + fixed(0x40200000) + text("a saved slot name") + fixed(-1),
      std::string(8, char(0xFF)) + text("forty characters of text for the record!") + text("") + fixed(3),
      plan + text(std::string(200, 'x')).substr(0, 50),
      plan,
  };
  int n = 0;
  for (const std::string& seed : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary) << seed;
  return 0;
}
