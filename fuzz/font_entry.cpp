// Fuzz target: stored font entries of both kinds, loaded through the BIT module, measured and drawn into a small
// buffer at every depth.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/xmem.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "render/xfont.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/render/font_entries.h"
#include "tools/lib/render/render_testgen.h"

namespace {

// A corrupt font is fatal by design: the hook unwinds back to the target instead of ending the process.
void quiet(const char*, ...) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tools::ThrowOnFatal throwOnFatal;  // for the whole run
  D_safelog = quiet;
  static const bool cache = (GLmemInit(4u << 20), true);
  (void)cache;
  tools::StoredTestEntries entries;
  entries.serve(GLdxhelpPaletteId(3), tools::buildColourTable(tools::testPalette()));
  entries.serve(1, tools::Bytes(data, data + size));
  try {
    CXfont font(1, 3);
    font.setTab({7, 19});
    const char* text = "Ab \t\xdf\xe4 wrap me\nnext";
    for (const TXdxhelpColor& c : {GLdxhelpColor8(), GLdxhelpColor565(), GLdxhelpColor8888()}) {
      std::vector<unsigned char> px(size_t(24 * 10 * c.bpp));
      CXbuf buf(24, 10, px.data(), unsigned(24 * c.bpp), c);
      buf.lock();
      font.puts(buf, CXpoint{-3, 2}, text);
      font.puts(buf, CXrect{0, 0, 20, 10}, text, kFontKeepTab);
      font.height(text, -1, 5, kFontCentre);
    }
  } catch (const tools::FatalError&) {
  }
  return 0;
}
