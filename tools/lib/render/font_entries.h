// Builders of font entries in stored form (what a container record points at) for tests, fuzz seeds and tools:
// both kinds, from glyph bitmaps or the 4x8 glyphs scaled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/bit/bit_writer.h"

namespace tools {

// Images, textures, colour tables and lookups come from the stored-entry builders of bit_entries.h (buildImage,
// buildTexture, buildColourTable, buildColourLookup); this file adds the fonts and their glyph sources.

// A palette of test colours: index i = (i * 37, i * 91, i * 13) mod 256; 0 black.
Bytes testPalette();

// A glyph bitmap: width x height slot indices, 0 = no pixel.
struct GlyphBitmap {
  int width = 0;
  Bytes pixels;
};

// 138 glyphs (glyph n from OEM code n + 32, glyph 137 the sharp s) from the 4x8 glyphs, scaled by an integer,
// drawn with slot `ink`.
std::vector<GlyphBitmap> glyphsFrom4x8(int scale, unsigned char ink);
// Glyphs from a text source: per glyph a line "glyph <n> <width>" followed by lineHeight lines of '.' and
// characters '1'..'9' (slots); missing glyphs stay empty. Errors go to `error` and give an empty list.
std::vector<GlyphBitmap> glyphsFromText(const std::string& source, int lineHeight, std::string& error);

// The payloads (what follows the entry header in memory) of the two font kinds.
Bytes fontKind1Payload(const std::vector<GlyphBitmap>& glyphs, int lineHeight);
Bytes fontKind8Payload(const std::vector<GlyphBitmap>& glyphs, int lineHeight, int fixedWidth, uint32_t flags);

// Run-length font (kind 1, class 6), stored by packing method `method`.
Bytes makeFontKind1(const std::vector<GlyphBitmap>& glyphs, int lineHeight, uint8_t method = 0);
// Image font (kind 8, class 16): glyph records at 16, texels at 1672 (the one level offset), so the entry is
// also the glyph texture; palette = colour table number of the texels, 255 none.
Bytes makeFontKind8(const std::vector<GlyphBitmap>& glyphs, int lineHeight, int fixedWidth, unsigned palette,
                    uint32_t flags, uint8_t method = 0);

}  // namespace tools
