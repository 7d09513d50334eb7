// Fuzz target: stored texture entries made into device textures by the OpenGL driver's texture cache on the
// recording GPU, over a mip range from the first byte; the sanitizers catch reads outside the entry.
#include <cstddef>
#include <cstdint>

#include "core/xmem.h"
#include "debug/lib/libmain.h"
#include "render/opengl/xrender_ogl.h"
#include "render/xdxhelp.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/render/font_entries.h"
#include "tools/lib/render/render_testgen.h"

namespace {

struct Rejected {};
void reject(const char*, ...) { throw Rejected{}; }
void quiet(const char*, ...) {}

bool startDriver() {
  GLmemInit(8u << 20);
  GLrenderOGLRegister();
  GLrenderInit(0u);
  return GLrenderInitWindow(nullptr, GLrenderFind("display/OpenGL"), 64, 64, kRenderZBuffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  D_crash = reject;
  D_safelog = quiet;
  if (size < 2) return 0;
  static const bool started = startDriver();
  if (!started) return 0;
  tools::StoredTestEntries entries;
  for (unsigned p = 0; p < 256; p += 85)
    entries.serve(GLdxhelpPaletteId(p), tools::buildColourTable(tools::testPalette()));
  entries.serve(1, tools::Bytes(data + 1, data + size));
  D3DTLVERTEX v[3] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0},
                      {0, 8, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 1},
                      {8, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 1, 0}};
  try {
    GLrenderFunc.Begin();
    GLrenderFunc.StateMipmap(data[0] & 7, (data[0] >> 3) & 15);
    GLrenderFunc.StateTexture(1, 0);
    GLrenderFunc.Draw(kPrimTriangleList, v, 3);
    GLrenderFunc.End();
  } catch (const Rejected&) {
  }
  GLrenderFunc.TexInvalidate(0xFFFFFFFFu, 0);
  return 0;
}
