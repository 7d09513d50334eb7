// KRZ: the 16-bit software render driver. Renders each frame with the span-buffer rasterizer into a memory
// surface, copies it to the back buffer (stretched in half-size modes) and presents it.
#pragma once

#include <utility>
#include <vector>

#include "render/xrendertypes.h"

namespace platform {
class Surface;
}

// Lists "KRZ" in enumerations with flag 0x400 from now on; Unregister stops it.
void GLrenderKRZRegister();
void GLrenderKRZUnregister();
// The driver's table, every slot filled.
TXrenderFunc GLrenderKRZTable();

// Display sizes both software drivers enumerate (KRZ adds its derived half-height and half-size modes) in place
// of the window layer's modes (tests).
void GLrenderKRZSetDisplaySizes(std::vector<std::pair<unsigned, unsigned>> sizes);

// Test hooks: the surfaces of the running driver (null when stopped), the texture cache, frames skipped for lost
// surfaces.
struct TXrenderKRZStats {
  platform::Surface* front = nullptr;
  platform::Surface* mem = nullptr;
  int textures = 0;           // cache entries
  unsigned textureBytes = 0;  // converted texels held
  int skippedFrames = 0;
  int keptTextures = 0;  // converted textures the table let go for want of entries, kept for their return
};
TXrenderKRZStats GLrenderKRZStats();
// The cached texture ids in cache order.
std::vector<unsigned> GLrenderKRZCachedIds();
// The key colour of a converted colour table (index 0..63), or -1 when it was not converted.
int GLrenderKRZKeyColour(unsigned colourIndex);
// Forgets the converted colour tables and the texture cache (they live until program end otherwise).
void GLrenderKRZForgetTextures();
