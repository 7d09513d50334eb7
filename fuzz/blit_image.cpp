// Fuzz target: image entries (kind 0 and textures) blitted opaque and transparent, clipped and not, into small
// buffers of every depth; the sanitizers catch any write outside them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/xbuf.h"
#include "base/xrender_entries.h"
#include "debug/lib/libmain.h"
#include "tools/lib/font_entries.h"

namespace {

struct Rejected {};
void reject(const char*, ...) { throw Rejected{}; }
void quiet(const char*, ...) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  D_crash = reject;
  D_safelog = quiet;
  if (size < 2) return 0;
  CXrenderEntryMap entries;
  platform::ScopedBackend<CXrenderEntries> scoped(GLrenderEntrySeam(), entries);
  entries.put(GLdxhelpPaletteId(data[0]), 0, tools::paletteEntry(tools::testPalette()));
  entries.put(1, 0, std::vector<unsigned char>(data + 1, data + size));
  const int dx = int(int8_t(data[1])) % 20;
  for (const TXdxhelpColor& c : {GLdxhelpColor8(), GLdxhelpColor565(), GLdxhelpColor8888()}) {
    std::vector<unsigned char> px(size_t(16 * 12 * c.bpp));
    CXbuf buf(16, 12, px.data(), unsigned(16 * c.bpp), c);
    buf.lock();
    try {
      GLblit(buf, CXpoint{dx, -2}, 1, 0);
      GLblitSolid(buf, CXpoint{-dx, 5}, 1, 0);
      GLblit(buf, CXrect{2, 2, 10, 9}, CXpoint{dx / 2, 3}, 1, 0);
      GLblitSolid(buf, CXrect{-5, 4, 30, 8}, CXpoint{1, dx}, 1, 0);
    } catch (const Rejected&) {
    }
    GLblitFlushPalettes();
  }
  return 0;
}
