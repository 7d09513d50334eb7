// Text entries: the payload packer and the UTF-8 to Windows-1252 conversion of their texts.
#include "tools/lib/text/text_entry.h"

#include <algorithm>
#include <charconv>

namespace tools {
namespace {

void putU16(std::vector<unsigned char>& out, size_t at, uint32_t v) {
  out[at] = static_cast<unsigned char>(v & 0xFF);
  out[at + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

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

// A decimal u16 followed by blanks; advances text past both.
std::optional<uint16_t> takeNumber(std::string_view& text) {
  uint16_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  const size_t used = size_t(end - text.data());
  if (ec != std::errc() || used == 0 || used == text.size() || (text[used] != ' ' && text[used] != '\t'))
    return std::nullopt;
  text.remove_prefix(used);
  text.remove_prefix(std::min(text.size(), text.find_first_not_of(" \t")));
  return value;
}

}  // namespace

std::optional<std::vector<TextRecord>> parseTextLines(std::string_view utf8, std::string& error) {
  std::vector<TextRecord> records;
  int number = 0;
  while (!utf8.empty()) {
    const size_t end = utf8.find('\n');
    std::string_view line = utf8.substr(0, end);
    utf8 = end == std::string_view::npos ? std::string_view() : utf8.substr(end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const auto key = takeNumber(line);
    const auto language = key ? takeNumber(line) : std::nullopt;
    if (!language) {
      error = "line " + std::to_string(number) + ": expected \"key language text\"";
      return std::nullopt;
    }
    auto text = utf8ToWindows1252(line);
    if (!text || text->find('\0') != std::string::npos) {
      error = "line " + std::to_string(number) + ": a character outside Windows-1252";
      return std::nullopt;
    }
    records.push_back({*key, *language, std::move(*text)});
  }
  return records;
}

std::optional<std::vector<unsigned char>> buildTextEntry(const std::vector<TextRecord>& records) {
  if (records.size() > 0xFFFF) return std::nullopt;
  std::vector<unsigned char> out(2 + records.size() * 6);
  putU16(out, 0, uint32_t(records.size()));
  for (size_t i = 0; i < records.size(); ++i) {
    const TextRecord& record = records[i];
    if (out.size() > 0xFFFF || record.text.find('\0') != std::string::npos) return std::nullopt;
    const size_t at = 2 + i * 6;
    putU16(out, at, record.key);
    putU16(out, at + 2, record.language);
    putU16(out, at + 4, uint32_t(out.size()));
    out.insert(out.end(), record.text.begin(), record.text.end());
    out.push_back(0);
  }
  return out;
}

std::optional<std::string> utf8ToWindows1252(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + size_t(length) > utf8.size()) return std::nullopt;
    uint32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(utf8[i + size_t(k)]);
      if ((next >> 6) != 2) return std::nullopt;
      codePoint = codePoint << 6 | (next & 0x3F);
    }
    const auto byte = windows1252Of(codePoint);
    if (!byte) return std::nullopt;
    out.push_back(static_cast<char>(*byte));
    i += size_t(length);
  }
  return out;
}

}  // namespace tools
