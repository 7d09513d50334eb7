// Text conversion for the event pump and the host: UTF-8 to Windows-1252, the game's character set.
#include "platform/events.h"

namespace platform {
namespace {

// The characters of 0x80..0x9F in Windows-1252, by code point.
struct Special {
  char32_t codePoint;
  unsigned char byte;
};
// Bytes without an entry, such as 0x81, are never produced by the search.
constexpr Special kSpecials[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86}, {0x2021, 0x87},
    {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91},
    {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98},
    {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
};

char toWindows1252(char32_t c) {
  // These ranges have equal values in both sets; 0x80 to 0x9F does not and goes through the table.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (const Special& s : kSpecials)
    if (s.codePoint == c) return static_cast<char>(s.byte);
  return '?';
}

}  // namespace

std::string utf8ToWindows1252(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start one.
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > utf8.size()) {
      out += '?';
      ++i;
      continue;
    }
    // Keeps the lead's payload bits: 0xE2 0x82 0xAC starts with 2, grows to 0x82, then 0x20AC, and
    // comes out as byte 0x80.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    bool broken = false;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) broken = true;
      c = (c << 6) | (next & 0x3F);
    }
    if (broken) {
      out += '?';
      // Skips the lead alone, so 0xC3 followed by 'A' gives "?A" and the letter survives.
      ++i;
      continue;
    }
    out += toWindows1252(c);
    i += length;
  }
  return out;
}

}  // namespace platform
