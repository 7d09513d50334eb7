// Fuzz target: a texture entry and its colour table through the KRZ software driver's conversion, then drawn as a
// triangle and a see-through quad into a small frame; the sanitizers catch any read or write outside the texels
// or the frame.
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
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/render/render_testgen.h"

namespace {

struct Rejected {};
void reject(const char*, ...) { throw Rejected{}; }
void quiet(const char*, ...) {}

// Input: byte 0 the texture's colour table number (it is 64 and more too) in its low 6 bits and wrapped texture
// addressing in its top bit, bytes 1-2 the length of the colour table that follows (at most 768 bytes, padded
// with zeros), byte 3 a vertex shift, then the stored texture entry.
constexpr size_t kHead = 4;

bool startDriver() {
  GLmemInit(4u << 20);
  GLbitNoError = true;
  GLrenderKRZSetDisplaySizes({{64, 48}});
  GLrenderKRZRegister();
  GLrenderInit(0x400u);
  return GLrenderInitWindow(nullptr, GLrenderFind("KRZ"), 40, 30, 0);
}

// Texture coordinate scales beyond the ordinary: many repeats, far from zero, beyond any fixed-point walk, tiny,
// and not numbers; picked by the input's length so that the stored format stays as it is.
constexpr float kScales[] = {1.0f, 40.0f, -3e4f, 1e9f, 1e30f, -1e30f, 1e-30f, __builtin_nanf(""), __builtin_inff()};

void draw(float shift, float scale = 1.0f) {
  D3DTLVERTEX v[4] = {};
  const float xy[4][2] = {{-5, -3}, {45, 2}, {38, 34}, {1, 25}};
  const float uv[4][2] = {{-0.5f, 0}, {1.5f, 0}, {1, 2}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    v[i].sx = xy[i][0] + shift, v[i].sy = xy[i][1] - shift, v[i].rhw = 0.2f + 0.1f * float(i);
    v[i].tu = uv[i][0] * scale, v[i].tv = uv[i][1] * scale, v[i].color = 0xFF808080u;
  }
  GLrenderFunc.Draw(kPrimTriangleFan, v, 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  D_crash = reject;
  D_safelog = quiet;
  if (size < kHead) return 0;
  static const bool started = startDriver();
  if (!started) return 0;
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
    GLrenderFunc.StateTexAddress(data[0] & 0x80 ? 0 : 1);
    GLrenderFunc.StateTexture(1, 0);
    draw(float(int8_t(data[3])) / 8.0f);
    GLrenderFunc.StateTexture(1, 1);
    draw(-2.0f);
    draw(1.0f, kScales[size % std::size(kScales)]);
  } catch (const Rejected&) {
  }
  GLrenderFunc.End();
  GLrenderFunc.Swap(0, 0);
  return 0;
}
