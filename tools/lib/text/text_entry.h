// Text entries for tests and content: key and language records with Windows-1252 texts, packed as the
// payload of a BIT text entry (kind 1, class 5).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct TextRecord {
  uint16_t key = 0;
  uint16_t language = 0;  // Windows primary language id
  std::string text;       // Windows-1252 bytes, without a NUL
};

// The payload: u16 count, count records {u16 key, u16 language, u16 text offset}, then the NUL-terminated
// texts. Nothing when a text would start past the reach of a u16 offset or a text holds a NUL.
std::optional<std::vector<unsigned char>> buildTextEntry(const std::vector<TextRecord>& records);

// The source of a text entry: UTF-8 lines "key language text" (decimal key and language id, one run of
// blanks, then the text to the line end); empty lines are skipped. Texts are converted to Windows-1252.
// Nothing on a bad line or a character outside Windows-1252, with error naming the line.
std::optional<std::vector<TextRecord>> parseTextLines(std::string_view utf8, std::string& error);

}  // namespace tools
