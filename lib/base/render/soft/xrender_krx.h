// KRX: the 8-bit palettised software render driver. Draws each triangle at once into the locked back buffer
// with an integer edge walker: textured triangles with their texels unlit, untextured ones in one palette colour.
#pragma once

#include <array>
#include <cstdint>

#include "render/xrendertypes.h"

namespace platform {
class Surface;
}

// Lists "KRX" in enumerations with flag 0x200 from now on (before KRZ); Unregister stops it.
void GLrenderKRXRegister();
void GLrenderKRXUnregister();
// The driver's table, every slot filled.
TXrenderFunc GLrenderKRXTable();

// Test hooks: the surfaces of the running driver (null when stopped), the colour cube of the colour table in
// force, frames skipped for lost surfaces.
struct TXrenderKRXStats {
  platform::Surface* front = nullptr;
  platform::Surface* back = nullptr;
  unsigned clut = 0;
  int skippedFrames = 0;
  int clutMatches = 0;  // colour cubes built since the driver started
};
TXrenderKRXStats GLrenderKRXStats();
const std::array<uint8_t, 512>& GLrenderKRXColourCube();

// One line of texels: n pixels from 16.16 texel coordinates (u, v) stepping (du, dv) per pixel; the texture (rows of
// width texels, `stride` bytes each, the index first) repeats beyond its edges, so any coordinate reads texel
// ((u >> 16) mod width, (v >> 16) mod height). Bytes before the texels that may be read (a texture entry's header)
// let the walk read texels four bytes at a time.
struct TXrenderKRXTexels {
  const uint8_t* texels = nullptr;
  int width = 0, height = 0;
  unsigned stride = 1;
  unsigned headroom = 0;
};
void GLrenderKRXTexelRow(const TXrenderKRXTexels& t, int64_t u, int64_t v, int64_t du, int64_t dv, uint8_t* out, int n);

// The palette index nearest to (r, g, b) among 256 red, green, blue triples: smallest sum of squared channel
// differences, the first index on ties.
uint8_t GLrenderKRXNearest(const uint8_t* palette768, int r, int g, int b);
