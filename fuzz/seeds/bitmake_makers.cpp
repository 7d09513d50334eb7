// Seed corpus of the maker fuzz target: a selector byte, then a small source of that maker's kind.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/lib/bitmake/bitmake_sources.h"

// Small text sources are written inline, while the WAV and TGA ones are prepared first as byte
// strings. Each is joined to its selector, 0 to 9, and written as one numbered seed, so the seed
// number equals the selector.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  tools::Sound sound{.rate = 8000, .bits = 16, .samples = {0, 3000, -3000, 12000, -32768, 32767, 5}};
  const tools::Bytes wav16 = tools::makeWav(sound);
  // The 16-bit file is already built, so the same record can be reused; its samples are replaced
  // to fit -128 to 127.
  sound.bits = 8;
  sound.samples = {0, 12, -128, 127};
  const tools::Bytes wav8 = tools::makeWav(sound);
  // A 2 x 1 true-colour TGA (type 2, 24 bits) and a colour-mapped one (type 1).
  const std::string tga24("\0\0\2\0\0\0\0\0\0\0\0\0\2\0\1\0\x18\0\xFF\0\xFF\x10\x20\x30", 24);
  // The explicit length is needed because the data begins with a zero byte, where a plain C string
  // would end. The 26 bytes are an 18-byte header, two colours of three bytes and two texels, 1
  // and 0.
  const std::string tga8("\0\1\1\0\0\2\0\x18\0\0\0\0\2\0\1\0\x08\0\0\0\0\xFF\xFF\xFF\1\0", 26);
  // The one-character string keeps selector 0 as a real byte, which a bare "\0" literal would
  // lose. The German text is split after \xBC because the c that follows would be read as another
  // hex digit.
  const std::vector<std::string> seeds = {
      std::string(1, char(0)) +
          "1 9 Press any key\n1 7 Taste dr\xC3\xBC"
          "cken\n",
      std::string(1, char(1)) + "glyph 33 3\n.1.\n1.1\n111\n",
      std::string(1, char(2)) + "glyph 0 2\n..\n12\n..\n9.\n..\n..\n..\n..\n..\n",
      std::string(1, char(3)) + "P3 2 2 255\n255 0 255 1 2 3 200 100 50 0 0 0\n",
      std::string(1, char(4)) + tga24,
      std::string(1, char(5)) + tga8,
      std::string(1, char(6)) + std::string(wav8.begin(), wav8.end()),
      std::string(1, char(7)) + std::string(wav16.begin(), wav16.end()),
      std::string(1, char(8)) + std::string(wav16.begin(), wav16.end()),
      std::string(1, char(9)) +
          "cutscene 0x3000\nobject cam camera\n set camera1 cam\n set far 500\n key x 1 20\n key ry 0.5 90 jump\n"
          "object man model parent=cam part=4\n model 0x50100\n key shown 0.2 0\n sound 0.1\n",
  };
  int n = 0;
  for (const auto& s : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary) << s;
  return 0;
}
