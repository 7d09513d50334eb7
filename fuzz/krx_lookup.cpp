// Fuzz target: a colour lookup entry through the KRX software driver's Clut, then a texture entry converted by it
// and drawn as a textured and a flat triangle into frames 30 lines high and up to the widest the rasterizer takes;
// the sanitizers catch any read or write outside the texels, the palette or the frame.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "core/xmem.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "render/soft/xrender_krx.h"
#include "render/soft/xrender_krz.h"
#include "render/xrender.h"
#include "soft_fuzz_support.h"
#include "tools/lib/render/render_testgen.h"

namespace {

using namespace softfuzz;

// Input: bytes 0-1 the length of the stored lookup entry that follows, byte 2 a vertex shift, then the lookup
// entry and the stored texture entry.
constexpr size_t kHead = 3;

void draw(float shift, float xScale, uint32_t colour, float scale = 1.0f) {
  drawQuad(shift, xScale, colour, scale, 0.5f, 0.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  D_crash = reject;
  D_safelog = quiet;
  if (size < kHead) return 0;
  static const bool registered = registerDriver(GLrenderKRXRegister, 0x200u, "KRX");
  static unsigned run = 0;
  const unsigned width = kWidths[(size / std::size(kScales)) % std::size(kWidths)];
  if (!registered || !startWindow("KRX", width)) return 0;
  const float xScale = float(width) / 40.0f;
  const size_t lookupLength = std::min<size_t>(data[0] | (size_t(data[1]) << 8), size - kHead);
  // A new id each run, so that Clut matches the palette again.
  const unsigned lookupId = 0x900 + (++run & 1);
  tools::StoredTestEntries entries;
  entries.serve(lookupId, tools::Bytes(data + kHead, data + kHead + lookupLength));
  entries.serve(1, tools::Bytes(data + kHead + lookupLength, data + size));
  try {
    GLrenderFunc.Clut(lookupId);
  } catch (const Rejected&) {
  }
  GLrenderFunc.Clear(false);
  GLrenderFunc.Begin();
  try {
    GLrenderFunc.StateTexture(1, 0);
    draw(float(int8_t(data[2])) / 8.0f, xScale, 0xFF808080u);
    draw(1.0f, xScale, 0xFF808080u, kScales[size % std::size(kScales)]);
    GLrenderFunc.StateTexture(0, 0);
    draw(-2.0f, xScale, uint32_t(data[2]) * 0x01030507u);
  } catch (const Rejected&) {
  }
  GLrenderFunc.End();
  GLrenderFunc.Swap(0, 0);
  GLrenderFunc.TexInvalidate(1, 0);
  return 0;
}
