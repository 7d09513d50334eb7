// Text entries: the payload packer and the reader of their UTF-8 sources.
#include "tools/lib/text/text_entry.h"

#include <algorithm>
#include <charconv>

#include "platform/text_1252.h"

namespace tools {
namespace {

// Low byte first: 0x1234 is stored as 34 12. It overwrites and never grows out, so at + 1 must
// already exist.
void putU16(std::vector<unsigned char>& out, size_t at, uint32_t v) {
  out[at] = static_cast<unsigned char>(v & 0xFF);
  out[at + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

// A decimal u16 followed by blanks; advances text past both.
std::optional<uint16_t> takeNumber(std::string_view& text) {
  uint16_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  const size_t used = size_t(end - text.data());
  // The size test comes before text[used], which would otherwise read past the end; a number must
  // have a blank after it.
  if (ec != std::errc() || used == 0 || used == text.size() || (text[used] != ' ' && text[used] != '\t'))
    return std::nullopt;
  text.remove_prefix(used);
  // With only blanks left the search gives npos, and min turns that into an empty text.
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
    // Counted before empty lines are skipped, so errors name the line as it stands in the source.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const auto key = takeNumber(line);
    const auto language = key ? takeNumber(line) : std::nullopt;
    if (!language) {
      error = "line " + std::to_string(number) + ": expected \"key language text\"";
      return std::nullopt;
    }
    auto text = platform::utf8ToWindows1252Strict(line);
    // A NUL would end the text early in the packed payload.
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
  // Count and table are sized up front, so texts append behind them and out.size() is the next
  // text's offset: with two records, "Hi" and "Yes" start at 14 and 17.
  std::vector<unsigned char> out(2 + records.size() * 6);
  putU16(out, 0, uint32_t(records.size()));
  for (size_t i = 0; i < records.size(); ++i) {
    const TextRecord& record = records[i];
    // Tests where this text starts, not where it ends, so the last one may run past 0xFFFF.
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

}  // namespace tools
