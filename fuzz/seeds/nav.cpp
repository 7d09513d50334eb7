// Seed corpus of the navigation fuzz target: operation streams that set up a box, add linked points, flag edges,
// look points up and search paths.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Builds byte streams of navigation operations and writes each to an ops file of its own. Stream
// appends to its byte vector, and its methods return the stream itself, so an operation and its
// operands read as one chain. graph makes the common start, a box with points and edges, and main
// appends different operations to a fresh graph for each seed.
class Stream {
 public:
  Stream& op(uint8_t code) { return byte(code); }
  Stream& byte(uint8_t b) {
    bytes.push_back(b);
    return *this;
  }
  Stream& word(uint32_t v) {
    for (int i = 3; i >= 0; --i) byte(uint8_t(v >> (8 * i)));
    return *this;
  }
  // A number of the reader's small form: (word % 8192 - 1024) / 16.
  Stream& number(float v) { return byte(200).word(uint32_t(int(v * 16) + 1024)); }
  Stream& vec(float x, float y, float z) { return number(x).number(y).number(z); }
  std::vector<uint8_t> bytes;
};

Stream graph() {
  Stream s;
  s.op(0).vec(0, 0, 0).vec(32, 8, 32);
  for (int i = 0; i < 6; ++i) s.op(1).vec(float(i * 4 + 2), 2, float(i % 3 * 4 + 2)).word(uint32_t(i)).byte(2).word(0);
  // The second word stays within 2 to 7 and takes each value twice: e = 0 gives 3, e = 1 gives 4,
  // and e = 11 wraps round to 3.
  for (uint32_t e = 0; e < 12; ++e) s.op(2).word(e).word(uint32_t((e / 2 + 1 + e % 2) % 6 + 2)).number(1).byte(0);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  std::vector<Stream> seeds;
  seeds.push_back(graph());
  seeds.back().op(8).word(2).byte(1).word(7).number(0.5f).byte(0).byte(0).byte(20).byte(1);
  seeds.push_back(graph());
  seeds.back().op(3).vec(12, 2, 4).vec(0, 8, 8).vec(1, 0, 0).word(0).byte(1);
  seeds.back().op(8).word(2).byte(1).word(7).number(0).byte(1).byte(0).byte(20).byte(0);
  seeds.push_back(graph());
  seeds.back().op(6).vec(6, 2, 6).byte(0).byte(0).op(7).vec(10, 2, 6).number(8).byte(20).byte(0).byte(0);
  // Repeats the op 7 just written, with the same operands, on the far side of an op 9.
  seeds.back().op(9).op(7).vec(10, 2, 6).number(8).byte(20).byte(0).byte(0).op(5).word(3);
  int n = 0;
  for (const Stream& s : seeds) {
    std::ofstream file(std::string(argv[1]) + "/ops" + std::to_string(n++), std::ios::binary);
    file.write(reinterpret_cast<const char*>(s.bytes.data()), std::streamsize(s.bytes.size()));
  }
  return 0;
}
