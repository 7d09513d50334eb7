// Tools: writers of BIT container files (release form, and development-form fixtures) from entries in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

using Bytes = std::vector<uint8_t>;

struct BitEntry {
  uint32_t id = 0;
  uint32_t stamp = 0;
  Bytes stored;      // the stored entry: 10-byte header, prefix, packed data
  std::string name;  // source name for the name list; empty = none
};

// The container time stamp: year, month 1-12, day, hour, minute, second.
uint32_t bitStamp(int year, int month, int day, int hour, int minute, int second);

// Release form: "BITP", 2, flags 1, count, 17-byte records sorted by id, the data, and the name list as
// entry 0xFFFFFFFF when any entry has a name. Byte-reproducible: stamps come from the entries.
Bytes writeReleaseBit(std::vector<BitEntry> entries);

// Development form: slots (>= records), page size, the entries on consecutive pages from page 0, the name
// list as the last entry. The page area is written only up to the end of the last entry.
struct DevLayout {
  uint32_t slots = 16;
  uint32_t pageSize = 64;
  uint32_t pages = 0;  // 0: just enough
};
Bytes writeDevBitFixture(std::vector<BitEntry> entries, const DevLayout& layout = {});

// Development form through the engine's editor: a new file (an old one is replaced) with these sizes
// (pages 0: just enough), each entry written with its own stamp and name. The engine's error text, or
// empty on success.
std::string writeDevBitFile(const std::string& path, const std::vector<BitEntry>& entries, const DevLayout& layout);

// The sizes the engine's one-entry writer creates containers with.
inline constexpr DevLayout kStandardDevLayout{10000, 4096, 100000};

// Writes bytes to a file; false on failure.
bool writeFile(const std::string& path, const Bytes& bytes);

}  // namespace tools
