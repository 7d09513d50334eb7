// Fuzz target: the flat and grouped configuration parsers on arbitrary text, then lookups of everything the
// grouped bank holds. A 0x01 byte splits the grouped input into two files.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "data/xconfig.h"
#include "debug/lib/libmain.h"
#include "tools/lib/bit/engine_session.h"

namespace {

void quietLog(const char*, ...) {}

uint32_t u32(const unsigned char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void checkFlat(std::string_view text) {
  try {
    const TXconfigBank bank = GLconfigParseFlat(text, "f.txt");
    if (bank.block.size() != kConfigFlatBlockSize || u32(bank.block.data() + 16) > kConfigFlatMax) __builtin_trap();
  } catch (const tools::FatalError&) {
  }
}

// Every group and entry of the bank is found again, and every string lies inside the block.
void checkGrouped(const TXconfigBank& bank) {
  const unsigned char* block = bank.block.data();
  const unsigned char* payload = block + kConfigHeaderSize;
  const size_t groups = u32(payload + 4);
  for (size_t g = 0; g < groups; ++g) {
    const unsigned char* table = GLconfigExtGroup(block, u32(payload + 8 + g * 8));
    if (!table) __builtin_trap();
    for (size_t i = 0; i < u32(table); ++i) {
      const unsigned char* e = table + 4 + i * sizeof(TXconfigExtEntry);
      TXconfigExtEntry entry{};
      if (!GLconfigExtEntry(table, u32(e), int(u32(e + 4)), &entry)) __builtin_trap();
      if (entry.type == kConfigString &&
          (kConfigHeaderSize + entry.value >= bank.block.size() ||
           !std::memchr(payload + entry.value, 0, bank.block.size() - kConfigHeaderSize - entry.value))) {
        __builtin_trap();
      }
    }
  }
}

void checkGroupedText(std::string_view text) {
  const size_t split = text.find('\x01');
  try {
    CXconfigExtParser parser;
    parser.addFile(text.substr(0, split), "a.enemy");
    if (split != std::string_view::npos) parser.addFile(text.substr(split + 1), "b.enemy");
    const TXconfigBank bank = parser.build();
    checkGrouped(bank);
    GLconfigExtCheckRefs(bank.block.data(), [](uint32_t) { return nullptr; });
  } catch (const tools::FatalError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tools::ThrowOnFatal throwOnFatal;  // for the whole run
  D_safelog = quietLog;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkFlat(text);
  checkGroupedText(text);
  return 0;
}
