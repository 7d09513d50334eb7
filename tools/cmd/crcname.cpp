// crcname HEX [PREFIX]: prints a word whose CRC-32 is HEX (the prefix, then letters '@'..'_'), for configuration
// and level keys known only by their number.
#include <cstdio>
#include <string_view>

#include "tools/lib/text/crc_name.h"
#include "tools/lib/text/number_text.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr,
                 "usage: crcname HEX [PREFIX]\n"
                 "  see docs/modding.md\n");
    return 2;
  }
  const auto crc = tools::parseHex(argv[1]);
  if (!crc) {
    std::fprintf(stderr, "crcname: %s is no hexadecimal number\n", argv[1]);
    return 2;
  }
  const std::string_view prefix = argc == 3 ? argv[2] : "";
  const auto word = tools::crcName(*crc, prefix);
  if (!word) {
    std::fprintf(stderr, "crcname: no word for 0x%08X\n", unsigned(*crc));
    return 1;
  }
  std::printf("%s\n", word->c_str());
  return 0;
}
