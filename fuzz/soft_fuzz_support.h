// Shared parts of the software drivers' fuzz targets: the driver registered and started in a window of a width
// picked from the widths the rasterizer takes (and one past), texture coordinate scales beyond the ordinary, and
// one quad drawn as a fan across the frame.
#pragma once

#include <cstdint>

#include "core/xmem.h"
#include "data/xbit.h"
#include "render/soft/xrender_krz.h"
#include "render/xrender.h"

namespace softfuzz {

struct Rejected {};
inline void reject(const char*, ...) { throw Rejected{}; }
inline void quiet(const char*, ...) {}

// Window widths from the smallest to the widest the rasterizer takes and one past it (refused); picked by the
// input's length, so that the stored format stays as it is. The lines stay few, so that a frame stays small.
inline constexpr unsigned kWidths[] = {40, 1, 640, 4097, 16383, 16384, 16385};
inline constexpr unsigned kLines = 30;

// Texture coordinate scales beyond the ordinary: many repeats, far from zero, beyond any fixed-point walk, tiny,
// and not numbers; picked by the input's length so that the stored format stays as it is.
inline constexpr float kScales[] = {
    1.0f, 40.0f, -3e4f, 1e9f, 1e30f, -1e30f, 1e-30f, __builtin_nanf(""), __builtin_inff()};

// Registers the driver `name` through `registerFn` and starts the render layer with `initFlags`.
inline bool registerDriver(void (*registerFn)(), unsigned initFlags, const char* name) {
  GLmemInit(4u << 20);
  GLbitNoError = true;
  GLrenderKRZSetDisplaySizes({{64, 48}});
  registerFn();
  GLrenderInit(initFlags);
  return GLrenderFind(name) >= 0;
}

// The driver in a window of this width; false when it refuses the width.
inline bool startWindow(const char* name, unsigned width) {
  static unsigned current = 0;
  static bool started = false;
  if (width != current) {
    current = width;
    started = GLrenderInitWindow(nullptr, GLrenderFind(name), width, kLines, 0);
  }
  return started;
}

// A quad stretched by `xScale` and moved by `shift`, its texture coordinates times `scale`; vertex i has the depth
// `rhw0 + i * rhwStep`.
inline void drawQuad(float shift, float xScale, uint32_t colour, float scale, float rhw0, float rhwStep) {
  D3DTLVERTEX v[4] = {};
  const float xy[4][2] = {{-5, -3}, {45, 2}, {38, 34}, {1, 25}};
  const float uv[4][2] = {{-0.5f, 0}, {1.5f, 0}, {1, 2}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    v[i].sx = xy[i][0] * xScale + shift, v[i].sy = xy[i][1] - shift, v[i].rhw = rhw0 + rhwStep * float(i);
    v[i].tu = uv[i][0] * scale, v[i].tv = uv[i][1] * scale, v[i].color = colour;
  }
  GLrenderFunc.Draw(kPrimTriangleFan, v, 4);
}

}  // namespace softfuzz
