// Tools: pack files of the loose-data list ("g" + 8 characters + ".raw"): u32 256, u32 count, the parts,
// then one {id, offset, length} record per part at the end.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/bit/bit_writer.h"

namespace tools {

struct PackPart {
  uint32_t id;
  Bytes data;  // usually a 12-byte entry header and the payload
};

Bytes makeDataPack(const std::vector<PackPart>& parts, uint32_t magic = 256);

// A part with its own entry header {12, kind, class, 255, 0, 1} in front of the payload.
Bytes withEntryHeader(uint8_t kind, uint8_t cls, const Bytes& payload);

}  // namespace tools
