// Installer texts: setup.inf is Windows-1252; the installer keeps its texts in UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

// Windows-1252 bytes to UTF-8; the five bytes without a character keep their C1 code points.
std::string Utf8FromWindows1252(std::string_view bytes);

// UTF-8 to Windows-1252; nothing when a character has no Windows-1252 byte or the text is not UTF-8.
std::optional<std::string> Windows1252FromUtf8(std::string_view text);

// The longest prefix of text of at most limit bytes that ends on a character boundary.
size_t Utf8CutLength(std::string_view text, size_t limit);

// The position of the first sep in text that is not inside double quotes; npos when there is none.
size_t FindOutsideQuotes(std::string_view text, char sep);

// Splits text at sep outside double quotes (the quotes stay in the parts).
std::vector<std::string_view> SplitOutsideQuotes(std::string_view text, char sep);

// A command's arguments: split at blanks and tabs, double quotes grouping (and dropped); no shell.
std::vector<std::string> SplitArguments(std::string_view text);

}  // namespace setup
