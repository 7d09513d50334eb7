// Fuzz target: the loose-data list and its pack files. The input is two u16 lengths (list, pack), the list
// text, the bytes of the pack "g00000001.raw", and the rest as the short-named data file "a.dat".
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/xbitdata.h"
#include "bit_fuzz_support.h"

namespace {

void writeFile(const char* name, const uint8_t* data, size_t size) {
  if (std::FILE* f = std::fopen(name, "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    bitfuzz::setUp();
    char pattern[] = "/tmp/quelm-fuzz-data-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir && chdir(dir) == 0;
  }();
  if (!ready) return 0;
  if (size < 4) return 0;
  const uint8_t* end = data + size;
  const uint8_t* list = data + 4;
  const uint8_t* pack = list + std::min<size_t>(size_t(data[0] | data[1] << 8), size_t(end - list));
  const uint8_t* loose = pack + std::min<size_t>(size_t(data[2] | data[3] << 8), size_t(end - pack));
  const uint8_t* listEnd = pack;
  const uint8_t* packEnd = loose;
  writeFile("dataliste.txt", list, size_t(listEnd - list));
  writeFile("g00000001.raw", pack, size_t(packEnd - pack));
  writeFile("a.dat", loose, size_t(end - loose));
  try {
    GLbitGenAddData("dataliste.txt");
    for (const TXbitGenData& part : GLbitGenDataList()) {
      GLbitGet(part.id, 0, kBitAny, kBitAny);
      unsigned kind = 0, cls = 0;
      GLbitGetType(part.id, 0, &kind, &cls);
      GLbitExist(part.id, 0);
    }
  } catch (const bitfuzz::Fatal&) {
  }
  GLbitGenRemoveData();
  return 0;
}
