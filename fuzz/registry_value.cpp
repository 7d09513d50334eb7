// Fuzz target: the reader of one settings-store value file, with buffers of several sizes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/xregistry.h"
#include "debug/lib/libmain.h"

namespace {
void quietLog(const char*, ...) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  D_safelog = quietLog;
  for (const unsigned room : {0u, 4u, 64u, 4096u}) {
    std::vector<unsigned char> buffer(room + 1, 0xA5);
    unsigned got = room;
    unsigned type = 0;
    const bool ok = GLregistryDecode(data, size, "fuzz", buffer.data(), &got, &type);
    // A success fits the buffer and matches the file's length; nothing is written past the room given.
    if (ok && (got > room || size != 8 + size_t(got) || (got && std::memcmp(buffer.data(), data + 8, got)))) {
      __builtin_trap();
    }
    if (buffer[room] != 0xA5) __builtin_trap();
  }
  return 0;
}
