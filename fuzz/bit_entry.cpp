// Fuzz target: one stored BIT entry unpacked and converted; the first byte picks the display format.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bit_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (bitfuzz::setUp(), true);
  (void)ready;
  if (size == 0) return 0;
  try {
    bitfuzz::useFormat(data[0] % 3);
    const std::vector<unsigned char> stored(data + 1, data + size);
    GLmemFree(0x77, 0);
    if (void* p = GLbitMakeEntry(0x77, 0, stored.data(), stored.size())) {
      // Touch the whole result so an undersized item shows.
      volatile unsigned char sum = 0;
      const auto* b = static_cast<const unsigned char*>(p);
      for (unsigned i = 0, n = GLmemLength(p); i < n; ++i) sum = static_cast<unsigned char>(sum + b[i]);
    }
  } catch (const bitfuzz::Fatal&) {
  }
  return 0;
}
