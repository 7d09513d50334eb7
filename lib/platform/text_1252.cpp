// UTF-8 to Windows-1252.
#include "platform/text_1252.h"

#include <cstdint>

namespace platform {
namespace {

// Code points of the bytes 0x80-0x9F in Windows-1252 (0 where the byte is unused).
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::optional<unsigned char> windows1252Of(uint32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<unsigned char>(codePoint);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] && kHighControls[i] == codePoint) return static_cast<unsigned char>(0x80 + i);
  return std::nullopt;
}

// Walks the text; each character becomes its byte or, when it has none (or the sequence is broken), calls
// onMissing, which says whether to go on. Returns false when stopped.
template <class OnMissing>
bool convert(std::string_view utf8, std::string& out, OnMissing onMissing) {
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    bool broken = length == 0 || i + size_t(length) > utf8.size();
    uint32_t codePoint = broken ? 0 : length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; !broken && k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(utf8[i + size_t(k)]);
      broken = (next >> 6) != 2;
      codePoint = codePoint << 6 | (next & 0x3F);
    }
    const auto byte = broken ? std::nullopt : windows1252Of(codePoint);
    if (byte)
      out.push_back(static_cast<char>(*byte));
    else if (!onMissing())
      return false;
    i += broken ? 1 : size_t(length);
  }
  return true;
}

}  // namespace

std::optional<std::string> utf8ToWindows1252Strict(std::string_view utf8) {
  std::string out;
  if (!convert(utf8, out, [] { return false; })) return std::nullopt;
  return out;
}

std::string utf8ToWindows1252(std::string_view utf8) {
  std::string out;
  convert(utf8, out, [] { return true; });
  return out;
}

}  // namespace platform
