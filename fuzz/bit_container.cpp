// Fuzz target: a whole BIT container file: opened, merged, every entry loaded, names searched.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bit_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (bitfuzz::setUp(), true);
  static std::string dir = [] {
    char pattern[] = "/tmp/quelm-fuzz-bit-XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made ? made : "/tmp");
  }();
  static unsigned serial = 0;
  (void)ready;
  if (size == 0) return 0;
  // A new file per input: rewriting one file in place makes the file system flush on every close.
  const std::string path = dir + "/c" + std::to_string(serial++) + ".bit";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
  }
  try {
    bitfuzz::useFormat(data[0] % 3);
    GLbitFilePath(path.c_str());
    unsigned id = 0;
    for (int i = 0; i < 16 && GLbitEnum(i, id); ++i) {
      GLbitGet(id, 0, kBitAny, kBitAny);
      GLbitGetType(id, 1, nullptr, nullptr);
    }
    GLbitSeek("a", 1, id);
    GLbitSeek(id);
  } catch (const bitfuzz::Fatal&) {
  }
  while (GLbitFileEnum(0)) GLbitFileRemove(0);
  GLmemFree(0, 0, 0xFFFEFFFFu, ~0u, ~0u, ~0u);
  unlink(path.c_str());
  return 0;
}
