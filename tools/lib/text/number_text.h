// Tools: numbers as command lines and manifests write them: unsigned decimal, "0x" hex, and "$" hex where
// the text format allows it; plain hex; floats.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tools {

// The whole text as an unsigned 32-bit number; nothing when any character is left over or it overflows.
std::optional<uint32_t> parseUnsigned(std::string_view text, bool dollarHex = false);
// The whole text as a hexadecimal 32-bit number, with or without "0x"; nothing when anything is left over.
std::optional<uint32_t> parseHex(std::string_view text);
// The whole text as a finite float, '.' as the decimal point whatever the locale; nothing when anything is
// left over.
std::optional<float> parseFloat(std::string_view text);

// "WxH" with both sides 1-8192 (a window or screen size).
bool parseSize(std::string_view text, unsigned& width, unsigned& height);

}  // namespace tools
