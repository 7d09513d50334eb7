// Tools: loose-data pack files.
#include "tools/lib/bit/data_pack.h"

namespace tools {
namespace {

void putU32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

Bytes makeDataPack(const std::vector<PackPart>& parts, uint32_t magic) {
  Bytes out;
  putU32(out, magic);
  putU32(out, static_cast<uint32_t>(parts.size()));
  Bytes records;
  for (const PackPart& p : parts) {
    putU32(records, p.id);
    putU32(records, static_cast<uint32_t>(out.size()));
    putU32(records, static_cast<uint32_t>(p.data.size()));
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
