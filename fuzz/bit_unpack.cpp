// Fuzz target: method-2 streams through the engine's decoder (dispatched and with 16-byte moves) and the plain
// reference decoder; all must give the same verdict and, on success, the same bytes, and the engine's must write
// nothing past the output. The first two bytes give the unpacked size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/xbit.h"
#include "tools/lib/bit/bit_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t outSize = data[0] | size_t(data[1]) << 8;
  tools::Bytes stream(data + 2, data + size);
  tools::Bytes want(outSize);
  const bool wantOk = tools::plainBackReferenceUnpack(stream, want);
  constexpr size_t kGuard = 64;
  for (const bool dispatched : {true, false}) {
    tools::Bytes got(outSize + kGuard, 0xEE);
    const bool ok = dispatched ? GLbitUnpack(2, stream.data(), stream.size(), got.data(), outSize)
                               : GLbitUnpackBackReferenceSse2(stream.data(), stream.size(), got.data(), outSize);
    if (ok != wantOk) __builtin_trap();
    for (size_t k = outSize; k < got.size(); ++k)
      if (got[k] != 0xEE) __builtin_trap();
    if (ok && !std::equal(want.begin(), want.end(), got.begin())) __builtin_trap();
  }
  return 0;
}
