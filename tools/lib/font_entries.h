// Builders of 2D entries in memory form (12-byte entry header, then payload) for tests, fuzz seeds and tools:
// images, textures, palettes and the fonts of both kinds (from glyph bitmaps or the 4x8 glyphs scaled).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

using Bytes = std::vector<unsigned char>;

// An entry: header {12, kind, class, palette, key (u32), bytes per texel}, then the payload.
Bytes memoryEntry(unsigned kind, unsigned cls, unsigned palette, uint32_t key, unsigned bpp, const Bytes& payload);

// Kind-0 image of width x height pixels of bpp bytes; palette 255 = direct colour with colour key `key`.
Bytes imageEntry(unsigned width, unsigned height, const Bytes& pixels, unsigned bpp, unsigned palette, uint32_t key,
                 unsigned cls = 2);
// Kind-4 texture with one level of 8-bit texels.
Bytes textureEntry(unsigned width, unsigned height, const Bytes& texels, uint32_t flags, unsigned palette);
// Colour table (kind 1, class 0) of 256 triplets red, green, blue.
Bytes paletteEntry(const Bytes& rgb);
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

// Run-length font (kind 1, class 6).
Bytes makeFontKind1(const std::vector<GlyphBitmap>& glyphs, int lineHeight);
// Image font (kind 8, class 16): glyph records at 16, texels at 1672, so the entry is also the glyph texture.
Bytes makeFontKind8(const std::vector<GlyphBitmap>& glyphs, int lineHeight, int fixedWidth, unsigned palette,
                    uint32_t flags);

}  // namespace tools
