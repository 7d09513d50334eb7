// Fuzz target: the level marker file reader on arbitrary bytes. Every complete record is read, the rest is
// reported as left over, each text stays within its record, and the records written back read the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "game/natives/sl_marker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t dropped = 0;
  const std::vector<r_marker> markers = GLmarkerRead(std::span(data, size), &dropped);
  if (markers.size() != size / kMarkerBytes || dropped != size % kMarkerBytes) __builtin_trap();
  for (const r_marker& m : markers)
    if (m.capacity != kMarkerTextCapacity || m.length > kMarkerTextCapacity) __builtin_trap();
  const std::vector<uint8_t> again = GLmarkerWrite(markers);
  const std::vector<r_marker> reread = GLmarkerRead(again);
  if (reread.size() != markers.size() ||
      (!markers.empty() && std::memcmp(reread.data(), markers.data(), markers.size() * sizeof(r_marker)) != 0))
    __builtin_trap();
  return 0;
}
