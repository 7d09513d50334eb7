// Tools: a mesh font (a static mesh whose sub-object n is glyph n) made from the built-in 4x8 glyphs.
#pragma once

#include "tools/lib/bit/bit_writer.h"
#include "tools/lib/model/spr3_builder.h"

namespace tools {

// Sub-object n is the glyph of OEM code n + 32: a box pixel x pixel x depth per set pixel (x right, y down, the
// glyph cell from the origin). Glyphs without pixels (the space) get one flat box of no width at the origin.
// The glyphs take the colour (0xRRGGBB).
Obj3Builder meshFontBuilder(float pixel = 1.0f, float depth = 1.0f, uint32_t colour = 0xFFFFFF);
// Its entry data (kind 9).
Bytes makeMeshFont(float pixel = 1.0f, float depth = 1.0f, uint32_t colour = 0xFFFFFF);

}  // namespace tools
