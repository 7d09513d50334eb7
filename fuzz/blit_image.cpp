// Fuzz target: stored image entries (kind 0 and textures), loaded through the BIT module in the palettised-free or
// the 16-bit true-colour format, blitted opaque and transparent, clipped and not, into small buffers of every
// depth; the sanitizers catch any write outside them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/xmem.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "render/xbuf.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/render/font_entries.h"
#include "tools/lib/render/render_testgen.h"

namespace {

void quiet(const char*, ...) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tools::ThrowOnFatal throwOnFatal;  // for the whole run
  D_safelog = quiet;
  if (size < 2) return 0;
  static const bool cache = (GLmemInit(4u << 20), true);
  (void)cache;
  // Byte 0: the colour table served (low 7 bits) and, with bit 7, the 16-bit true-colour display format.
  try {
    if (data[0] & 0x80)
      GLbitSetFormat(0xF800, 0x07E0, 0x001F);
    else
      GLbitSetFormat();
  } catch (const tools::FatalError&) {
  }
  tools::StoredTestEntries entries;
  entries.serve(GLdxhelpPaletteId(data[0] & 0x7F), tools::buildColourTable(tools::testPalette()));
  entries.serve(1, tools::Bytes(data + 1, data + size));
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
    } catch (const tools::FatalError&) {
    }
    GLblitFlushPalettes();
  }
  return 0;
}
