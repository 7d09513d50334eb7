// Installer texts: the Windows-1252 table and UTF-8 coding.
#include "setup/lib/setup_text.h"

#include <array>
#include <cstdint>

namespace setup {
namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Byte 0x80 becomes U+20AC through the table, while 0xE9 lies outside it and stays U+00E9.
char32_t codePointOf(unsigned char byte) { return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte; }

// Three bytes are enough here: the largest code point codePointOf returns is U+2122. U+20AC is
// coded as E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(char(c));
  } else if (c < 0x800) {
    out.push_back(char(0xC0 | (c >> 6)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else {
    out.push_back(char(0xE0 | (c >> 12)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  }
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes one UTF-8 character at text[i]; nothing when it is malformed. Advances i past it.
std::optional<char32_t> decodeUtf8(std::string_view text, size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  // The high bits of the lead byte give the length. A continuation byte or a lead of 0xF8 and
  // above gives 0, which is refused.
  size_t length = lead < 0x80             ? 1
                  : (lead & 0xE0) == 0xC0 ? 2
                  : (lead & 0xF0) == 0xE0 ? 3
                  : (lead & 0xF8) == 0xF0 ? 4
                                          : 0;
  if (length == 0 || i + length > text.size()) return std::nullopt;
  // The shifted mask strips the length bits from the lead: 0x1F for two bytes, 0x0F for three,
  // 0x07 for four.
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if (!isContinuation(next)) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  // i moves only after the whole character was read, so a failed decode leaves it at the lead
  // byte.
  i += length;
  return c;
}

std::optional<unsigned char> windows1252ByteOf(char32_t c) {
  // U+0080 to U+009F are left to the table search. U+0081 is found there and maps back to byte
  // 0x81, but U+0080 has no entry and is refused.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (size_t k = 0; k < kHighControls.size(); ++k)
    if (kHighControls[k] == c) return static_cast<unsigned char>(0x80 + k);
  return std::nullopt;
}

}  // namespace

std::string Utf8FromWindows1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char b : bytes) appendUtf8(out, codePointOf(static_cast<unsigned char>(b)));
  return out;
}

std::optional<std::string> Windows1252FromUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // One bad or unmappable character refuses the whole text; nothing is replaced or skipped.
    const auto c = decodeUtf8(text, i);
    if (!c) return std::nullopt;
    const auto byte = windows1252ByteOf(*c);
    if (!byte) return std::nullopt;
    out.push_back(char(*byte));
  }
  return out;
}

size_t Utf8CutLength(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text.size();
  // text[cut] is the first byte left out. If it continues a character, the cut moves back to that
  // character's lead: U+20AC after "a" with limit 2 gives 1.
  size_t cut = limit;
  while (cut > 0 && isContinuation(static_cast<unsigned char>(text[cut]))) --cut;
  return cut;
}

size_t FindOutsideQuotes(std::string_view text, char sep) {
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    // An unclosed quote hides the separators in the rest of the text.
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == sep && !quoted) return i;
  }
  return std::string_view::npos;
}

std::vector<std::string_view> SplitOutsideQuotes(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  for (;;) {
    // Empty parts are kept: "a,,b" split at a comma gives three, and empty text gives one. The
    // parts are views, so the caller's text must outlive them.
    const size_t at = FindOutsideQuotes(text, sep);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> arguments;
  std::string current;
  bool inArgument = false, quoted = false;
  for (const char c : text) {
    if (c == '"') {
      quoted = !quoted;
      // A quote alone starts an argument, so "" yields an empty one, and a"b c"d yields the single
      // argument ab cd.
      inArgument = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inArgument) arguments.push_back(std::move(current));
      // A moved-from string has no specified content, so it is cleared before the next argument
      // collects.
      current.clear();
      inArgument = false;
    } else {
      current += c;
      inArgument = true;
    }
  }
  if (inArgument) arguments.push_back(std::move(current));
  return arguments;
}

}  // namespace setup
