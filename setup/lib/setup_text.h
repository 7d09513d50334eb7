// Installer texts: setup.inf is Windows-1252; the installer keeps its texts in UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace setup {

// Windows-1252 bytes to UTF-8; the five bytes without a character keep their C1 code points.
std::string Utf8FromWindows1252(std::string_view bytes);

// UTF-8 to Windows-1252; nothing when a character has no Windows-1252 byte or the text is not UTF-8.
std::optional<std::string> Windows1252FromUtf8(std::string_view text);

// The longest prefix of text of at most limit bytes that ends on a character boundary.
size_t Utf8CutLength(std::string_view text, size_t limit);

}  // namespace setup
