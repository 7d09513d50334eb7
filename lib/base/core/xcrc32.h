// CRC-32 ids: the reflected CRC-32 (polynomial 0xEDB88320) that names classes, states, keys and functions.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr std::array<uint32_t, 256> crc32_table = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}();

// CRC-32 of the bytes, without a terminator.
constexpr uint32_t GLcrc32(std::string_view bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (const char ch : bytes) c = crc32_table[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
  return ~c;
}

inline uint32_t GLslIdGetCRC32Fast(const char* name) { return GLcrc32(name ? std::string_view(name) : ""); }

inline uint32_t GLslIdGetCRC32Fast(const unsigned char* bytes, int length) {
  return GLcrc32(std::string_view(reinterpret_cast<const char*>(bytes), length > 0 ? size_t(length) : 0));
}

static_assert(GLcrc32("start") == 0x9F79558Fu);
static_assert(GLcrc32("base") == 0xC0B4FE61u);
