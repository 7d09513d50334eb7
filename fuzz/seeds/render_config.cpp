// Seed corpus of the choice-dialog configuration fuzz target: stored mode lists as the dialog writes them, with
// "default" ids, and damaged ones (counts beyond the bytes, bad indexes, an unterminated id).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Writes stored mode lists, each followed by a name, as seed files. config turns a header and its
// Mode entries into bytes, seed puts the length of that block in front and the name behind, and
// main supplies sound and damaged combinations.
struct Mode {
  uint32_t width, height;
  uint8_t triple, truecolor, z32;
};

void u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
}

// count is written as given and never compared with modes, which lets a seed announce 1000 modes
// and hold one. A negative selected is stored in two's complement.
std::string config(int32_t count, int32_t selected, const std::vector<Mode>& modes) {
  std::string out;
  u32(out, uint32_t(count));
  u32(out, uint32_t(selected));
  for (const Mode& m : modes) {
    u32(out, m.width);
    u32(out, m.height);
    // The last zero fills the entry up to 12 bytes: two words and four single bytes.
    out += {char(m.triple), char(m.truecolor), char(m.z32), 0};
  }
  return out;
}

std::string seed(const std::string& cfg, const std::string& name) {
  std::string out;
  // The length takes two bytes, low one first, so a block must stay below 65536 bytes; two modes
  // make 8 + 2 * 12 = 32, stored as 32, 0.
  out.push_back(char(cfg.size() & 0xFF));
  out.push_back(char(cfg.size() >> 8));
  return out + cfg + name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  // Names that need a closing zero are built with an explicit length, since a plain literal would
  // stop before it.
  const std::string seeds[] = {
      seed(config(2, 1, {{640, 480, 1, 0, 0}, {1024, 768, 1, 1, 1}}), std::string("KRZ\0", 4)),
      seed(config(3, 0, {{1600, 1200, 0, 0, 0}, {320, 200, 1, 1, 1}, {800, 600, 0, 1, 0}}),
           std::string("display-device\0", 15)),
      seed(config(1000, 2, {{640, 480, 1, 1, 1}}), "krz"),
      seed(config(2, -5, {{320, 200, 1, 0, 0}, {640, 480, 0, 0, 0}}), std::string(100, 'K')),
      seed(config(-1, 7, {}), std::string(150, 'x')),
      seed("", ""),
  };
  int n = 0;
  for (const std::string& s : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary) << s;
  return 0;
}
