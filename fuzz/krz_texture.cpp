// Fuzz target: a texture entry and its colour table through the KRZ software driver's conversion, then drawn as a
// triangle and a see-through quad into frames 30 lines high and up to the widest the rasterizer takes; the
// sanitizers catch any read or write outside the texels or the frame.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "core/xmem.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "render/soft/xrender_krz.h"
#include "render/xdxhelp.h"
#include "render/xrender.h"
#include "soft_fuzz_support.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/render/render_testgen.h"

namespace {

using namespace softfuzz;

// Input: byte 0 the texture's colour table number (it is 64 and more too) in its low 6 bits, the destination-colour
// blend (the texture multiplying the frame) for the last quad in bit 6 and wrapped texture addressing in its top bit,
// bytes 1-2 the length of the colour table that follows (at most 768 bytes, padded with zeros), byte 3 a vertex shift,
// then the stored texture entry.
constexpr size_t kHead = 4;

void draw(float shift, float xScale, float scale = 1.0f) { drawQuad(shift, xScale, 0xFF808080u, scale, 0.2f, 0.1f); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  D_crash = reject;
  D_safelog = quiet;
  if (size < kHead) return 0;
  static const bool registered = registerDriver(GLrenderKRZRegister, 0x400u, "KRZ");
  const unsigned width = kWidths[(size / std::size(kScales)) % std::size(kWidths)];
  if (!registered || !startWindow("KRZ", width)) return 0;
  const float xScale = float(width) / 40.0f;
  const size_t tableLength = std::min<size_t>(data[1] | (size_t(data[2]) << 8), std::min<size_t>(768, size - kHead));
  tools::Bytes rgb(768);
  std::memcpy(rgb.data(), data + kHead, tableLength);
  tools::StoredTestEntries entries;
  entries.serve(GLdxhelpPaletteId(data[0] & 63), tools::buildColourTable(rgb));
  entries.serve(1, tools::Bytes(data + kHead + tableLength, data + size));
  GLrenderKRZForgetTextures();
  GLrenderFunc.Clear(false);
  GLrenderFunc.Begin();
  try {
    GLrenderFunc.StateAlphaBlend(kBlendOne, kBlendZero);
    GLrenderFunc.StateTexAddress(data[0] & 0x80 ? 0 : 1);
    GLrenderFunc.StateTexture(1, 0);
    draw(float(int8_t(data[3])) / 8.0f, xScale);
    GLrenderFunc.StateTexture(1, 1);
    draw(-2.0f, xScale);
    if (data[0] & 0x40) GLrenderFunc.StateAlphaBlend(kBlendDestColor, kBlendZero);
    draw(1.0f, xScale, kScales[size % std::size(kScales)]);
  } catch (const Rejected&) {
  }
  GLrenderFunc.End();
  GLrenderFunc.Swap(0, 0);
  return 0;
}
