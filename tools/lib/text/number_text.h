// Tools: unsigned numbers as command lines and manifests write them: decimal, "0x" hex, and "$" hex where
// the text format allows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tools {

// The whole text as an unsigned 32-bit number; nothing when any character is left over or it overflows.
std::optional<uint32_t> parseUnsigned(std::string_view text, bool dollarHex = false);

}  // namespace tools
