// BIT containers, shared between the container reader and the entry access: the merged list and the
// generator table.
#pragma once

#include <cstdint>
#include <vector>

#include "data/xbit.h"

namespace bitx {

// Little-endian fields of stored data; callers check the bounds first.
inline uint16_t u16At(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t u32At(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

struct MergedEntry {
  uint32_t id;
  int file;
  uint64_t offset;
  uint32_t size;
  uint32_t stamp;
};

// Set when the containers change: the merged list is rebuilt on the next access.
extern bool listDue;
void rebuildList();
// Rebuilds the merged list when it is due; inline, since every cached GLbitGet asks.
inline void ensureList() {
  if (listDue) rebuildList();
}
const MergedEntry* lookup(uint32_t id);
// Reads bytes of a stored entry (at most its size); false on a short read.
bool readStored(const MergedEntry& e, std::vector<unsigned char>& out, size_t limit);
// The "master.log" line and the id tracking for an entry read from a file.
void noteRead(const MergedEntry& e);
// Records an id for "bitused.txt" while tracking is on (entries read from containers or loose files).
void trackId(uint32_t id);
// Asks the generators after the running one; the first non-null answer.
void* askGenerators(TXbitPar& par);
// Drops the generators, the display format and the flags of the entry access.
void resetAccess();

}  // namespace bitx
