// Tools: loose-data pack files.
#include "tools/lib/bit/data_pack.h"

#include "platform/little_endian.h"

namespace tools {

// Places the parts back to back behind an 8-byte header while gathering their records separately,
// then appends the records, so the table occupies the last 12 bytes per part.
Bytes makeDataPack(const std::vector<PackPart>& parts, uint32_t magic) {
  Bytes out;
  platform::appendLe32(out, magic);
  platform::appendLe32(out, static_cast<uint32_t>(parts.size()));
  Bytes records;
  for (const PackPart& p : parts) {
    platform::appendLe32(records, p.id);
    // Taken before the part is appended, so it is the part's offset from the file start; the first
    // is 8.
    platform::appendLe32(records, static_cast<uint32_t>(out.size()));
    platform::appendLe32(records, static_cast<uint32_t>(p.data.size()));
    out.insert(out.end(), p.data.begin(), p.data.end());
  }
  out.insert(out.end(), records.begin(), records.end());
  return out;
}

Bytes withEntryHeader(uint8_t kind, uint8_t cls, const Bytes& payload) {
  Bytes out = {12, kind, cls, 255, 0, 0, 0, 0, 1, 0, 0, 0};
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

}  // namespace tools
