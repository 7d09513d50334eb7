// Tools: the render probe scene, one frame that touches what a render driver must get right: perspective
// texturing, a keyed texture, texture alpha, flat shading, blending, additive light, two texture stages and
// culling. Drawn through the driver table at any size; its textures come from the stored test entries.
#pragma once

#include <cstdint>

#include "tools/lib/render/render_testgen.h"

namespace tools {

inline constexpr uint32_t kProbeChecker = 0x7E0001, kProbeKeyed = 0x7E0002, kProbeAlpha = 0x7E0003,
                          kProbeLight = 0x7E0004;
inline constexpr unsigned kProbePalette = 7;
// Colour lookup (kind 5) for 8-bit drivers: Clut(kProbeLookup) before drawing.
inline constexpr uint32_t kProbeLookup = 0x7E0010;

// Serves the scene's textures and palette.
void serveProbeEntries(StoredTestEntries& entries);
// One frame: Clear, Begin, the eight cells of a 4 x 2 grid, End (no Swap).
void drawProbeScene(unsigned width, unsigned height);

}  // namespace tools
