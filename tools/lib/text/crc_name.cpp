// Tools: the CRC-32 preimage word: one column per free suffix bit (the change it makes to the CRC), then
// Gaussian elimination over GF(2).
#include "tools/lib/text/crc_name.h"

#include <vector>

#include "core/xcrc32.h"

namespace tools {

namespace {

constexpr char kLetterBase = '@';  // '@'..'_': bits 0-4 free, bit 6 set
constexpr int kFreeBits = 5;

std::optional<std::string> solve(uint32_t crc, std::string_view prefix, int letters) {
  std::string word(prefix);
  word.append(size_t(letters), kLetterBase);
  const uint32_t base = GLcrc32(word);
  struct Column {
    uint32_t effect;
    int position, bit;
  };
  std::vector<Column> columns;
  for (int i = 0; i < letters; ++i)
    for (int b = 0; b < kFreeBits; ++b) {
      std::string flipped = word;
      flipped[prefix.size() + size_t(i)] = char(kLetterBase | (1 << b));
      columns.push_back({GLcrc32(flipped) ^ base, i, b});
    }
  // Each row of the system is a bit of the CRC; elimination works on the columns' bit masks with a record of
  // which columns each reduced vector combines.
  const size_t n = columns.size();
  std::vector<uint32_t> pivotValue(32, 0);
  std::vector<std::vector<bool>> pivotMix(32);
  for (size_t c = 0; c < n; ++c) {
    uint32_t v = columns[c].effect;
    std::vector<bool> mix(n, false);
    mix[c] = true;
    for (int bit = 31; bit >= 0 && v; --bit) {
      if (!(v >> bit & 1)) continue;
      if (!pivotValue[size_t(bit)]) {
        pivotValue[size_t(bit)] = v;
        pivotMix[size_t(bit)] = mix;
        v = 0;
        break;
      }
      v ^= pivotValue[size_t(bit)];
      for (size_t k = 0; k < n; ++k) mix[k] = mix[k] != pivotMix[size_t(bit)][k];
    }
  }
  uint32_t want = crc ^ base;
  std::vector<bool> choose(n, false);
  for (int bit = 31; bit >= 0; --bit) {
    if (!(want >> bit & 1)) continue;
    if (!pivotValue[size_t(bit)]) return std::nullopt;
    want ^= pivotValue[size_t(bit)];
    for (size_t k = 0; k < n; ++k) choose[k] = choose[k] != pivotMix[size_t(bit)][k];
  }
  for (size_t k = 0; k < n; ++k)
    if (choose[k]) word[prefix.size() + size_t(columns[k].position)] ^= char(1 << columns[k].bit);
  if (GLcrc32(word) != crc) return std::nullopt;
  return word;
}

}  // namespace

std::optional<std::string> crcName(uint32_t crc, std::string_view prefix) {
  for (int letters = 7; letters <= 12; ++letters)
    if (auto word = solve(crc, prefix, letters)) return word;
  return std::nullopt;
}

}  // namespace tools
