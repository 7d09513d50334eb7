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

#include "bit_fuzz_support.h"
#include "data/xbitdata.h"

namespace {

void writeFile(const char* name, const uint8_t* data, size_t size) {
  if (std::FILE* f = std::fopen(name, "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (bitfuzz::setUp(), true);
  static const std::string dir = [] {
    char pattern[] = "/tmp/quelm-fuzz-data-XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made ? made : "");
  }();
  (void)ready;
  if (dir.empty() || size < 4) return 0;
  // The list's patterns are relative to the working folder: work in the temporary one for this input only,
  // as libFuzzer reads corpus paths relative to the folder it started in.
  char previous[4096];
  if (!getcwd(previous, sizeof previous) || chdir(dir.c_str()) != 0) return 0;
  const uint8_t* end = data + size;
  const uint8_t* list = data + 4;
  // Lists of at most 1 KB: every line searches the folder, and long lists only repeat short ones.
  const uint8_t* pack = list + std::min<size_t>({size_t(data[0] | data[1] << 8), size_t(end - list), 1024});
  const uint8_t* loose = pack + std::min<size_t>(size_t(data[2] | data[3] << 8), size_t(end - pack));
  const uint8_t* listEnd = pack;
  const uint8_t* packEnd = loose;
  writeFile("dataliste.txt", list, size_t(listEnd - list));
  writeFile("g00000001.raw", pack, size_t(packEnd - pack));
  writeFile("a.dat", loose, size_t(end - loose));
  try {
    GLbitGenAddData("dataliste.txt");
    // At most 16 parts per input keep runs short; a pack can list thousands.
    const auto& parts = GLbitGenDataList();
    for (size_t i = 0; i < parts.size() && i < 16; ++i) {
      const TXbitGenData& part = parts[i];
      GLbitGet(part.id, 0, kBitAny, kBitAny);
      unsigned kind = 0, cls = 0;
      GLbitGetType(part.id, 0, &kind, &cls);
      GLbitExist(part.id, 0);
    }
  } catch (const bitfuzz::Fatal&) {
  }
  GLbitGenRemoveData();
  // Removed, not rewritten: truncating a file that was just written makes the file system flush it on close.
  for (const char* name : {"dataliste.txt", "g00000001.raw", "a.dat"}) unlink(name);
  if (chdir(previous) != 0) std::abort();
  return 0;
}
