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
#include "tools/lib/render/render_testgen.h"

namespace {

struct Rejected {};
void reject(const char*, ...) { throw Rejected{}; }
void quiet(const char*, ...) {}

// Input: bytes 0-1 the length of the stored lookup entry that follows, byte 2 a vertex shift, then the lookup
// entry and the stored texture entry.
constexpr size_t kHead = 3;

// Window widths from the smallest to the widest the rasterizer takes and one past it (refused); picked by the
// input's length, so that the stored format stays as it is. The lines stay few, so that a frame stays small.
constexpr unsigned kWidths[] = {40, 1, 640, 4097, 16383, 16384, 16385};
constexpr unsigned kLines = 30;

bool registerDriver() {
  GLmemInit(4u << 20);
  GLbitNoError = true;
  GLrenderKRZSetDisplaySizes({{64, 48}});
  GLrenderKRXRegister();
  GLrenderInit(0x200u);
  return GLrenderFind("KRX") >= 0;
}

// The driver in a window of this width; false when it refuses the width.
bool startWindow(unsigned width) {
  static unsigned current = 0;
  static bool started = false;
  if (width != current) {
    current = width;
    started = GLrenderInitWindow(nullptr, GLrenderFind("KRX"), width, kLines, 0);
  }
  return started;
}

// Texture coordinate scales beyond the ordinary: many repeats, far from zero, beyond any fixed-point walk, tiny,
// and not numbers; picked by the input's length so that the stored format stays as it is.
constexpr float kScales[] = {1.0f, 40.0f, -3e4f, 1e9f, 1e30f, -1e30f, 1e-30f, __builtin_nanf(""), __builtin_inff()};

void draw(float shift, float xScale, uint32_t colour, float scale = 1.0f) {
  D3DTLVERTEX v[4] = {};
  const float xy[4][2] = {{-5, -3}, {45, 2}, {38, 34}, {1, 25}};
  const float uv[4][2] = {{-0.5f, 0}, {1.5f, 0}, {1, 2}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    v[i].sx = xy[i][0] * xScale + shift, v[i].sy = xy[i][1] - shift, v[i].rhw = 0.5f;
    v[i].tu = uv[i][0] * scale, v[i].tv = uv[i][1] * scale, v[i].color = colour;
  }
  GLrenderFunc.Draw(kPrimTriangleFan, v, 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  D_crash = reject;
  D_safelog = quiet;
  if (size < kHead) return 0;
  static const bool registered = registerDriver();
  static unsigned run = 0;
  const unsigned width = kWidths[(size / std::size(kScales)) % std::size(kWidths)];
  if (!registered || !startWindow(width)) return 0;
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
