// Tools: unsigned numbers in decimal or hex.
#include "tools/lib/text/number_text.h"

#include <charconv>

namespace tools {

std::optional<uint32_t> parseUnsigned(std::string_view text, bool dollarHex) {
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  } else if (dollarHex && text.starts_with('$')) {
    text.remove_prefix(1);
    base = 16;
  }
  uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace tools
