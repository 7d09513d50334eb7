// Tools: a word whose CRC-32 is a given number, for keys that are known only by their number. The word is the
// prefix and a suffix of letters '@'..'_' (five free bits each); CRC-32 is affine over GF(2), so the suffix is a
// linear system solved by elimination.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tools {

// The prefix followed by the shortest suffix (7 or more letters) that gives the CRC; nothing when no suffix of
// up to 12 letters does. The configuration tokenizer reads the result as one word when the prefix has no blank,
// ';', quote or "():=" and does not start with a digit, '+' or '-'.
std::optional<std::string> crcName(uint32_t crc, std::string_view prefix = {});

}  // namespace tools
