// Tools: unsigned numbers in decimal or hex, hex alone, and floats.
#include "tools/lib/text/number_text.h"

#include <charconv>
#include <cmath>

namespace tools {

// The prefix picks the base, then one from_chars call does the work; it takes no sign or leading
// blank, so "-1" and " 1" give nothing.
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
  // A bare "0x" is empty by now; ec catches 4294967296, and an end short of the text catches
  // "12a".
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<uint32_t> parseHex(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<float> parseFloat(std::string_view text) {
  float value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reads "inf" and "nan" as valid floats, so isfinite has to turn them away.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

bool parseSize(std::string_view text, unsigned& width, unsigned& height) {
  // The first 'x' splits the text; in "800x600x2" the height stops at the second one, so b.ptr is
  // short of the end and the size is refused.
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  unsigned w = 0, h = 0;
  const auto a = std::from_chars(text.data(), text.data() + x, w);
  const auto b = std::from_chars(text.data() + x + 1, text.data() + text.size(), h);
  if (a.ec != std::errc() || a.ptr != text.data() + x || b.ec != std::errc() || b.ptr != text.data() + text.size())
    return false;
  if (w == 0 || h == 0 || w > 8192 || h > 8192) return false;
  // Written only here, so a refused text leaves the caller's values alone.
  width = w, height = h;
  return true;
}

}  // namespace tools
