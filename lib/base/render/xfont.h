// Bitmap fonts: the built-in 4x8 debug font and CXfont, a proportional font from a BIT entry (run-length glyphs
// of kind 1 or an image of glyphs of kind 8) with colour slots, tab stops, word wrap and alignment. Without a
// default buffer, kind-8 text is drawn as textured quads through the driver table.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "render/xbuf.h"
#include "render/xrender_entries.h"

extern const unsigned char GLfont4x8Glyphs[256][8];
// Windows-1252 to code page 850 (the OEM code page the glyph tables are ordered by).
extern const unsigned char GLfontAnsiToOem[256];

// Text in 4 x 8 cells of colour (set bits) and background (clear bits), pixel values of the buffer's format.
void GLfontPuts4x8(const CXbuf& buf, const CXpoint& p, const char* text, unsigned colour, unsigned background);
void GLfontPuts4x8(const CXpoint& p, const char* text, unsigned colour, unsigned background);

inline constexpr int kFontGlyphs = 138;
inline constexpr unsigned kFontRight = 1;     // puts into a box: right-aligned lines
inline constexpr unsigned kFontCentre = 2;    // centred lines
inline constexpr unsigned kFontKeepTab = 4;   // a wrapped line goes on at the current tab stop
inline constexpr size_t kFont8Glyphs = 16;    // kind 8: glyph records (width, x, y)
inline constexpr size_t kFont8Texels = 1672;  // kind 8: texels

class CXfont {
 public:
  static const CXbuf* curDefault;
  static float texScaleX, texScaleY;
  // The colour lookup entry (kind 5) used for kind-8 fonts on 8-bit targets; empty: texels copied.
  static std::span<const unsigned char> clut;

  // Kind-1 fonts take their colours from palette number `palette`, kind-8 fonts from the entry's own.
  // A missing or corrupt entry is fatal, naming the id.
  CXfont(unsigned bitId, unsigned palette);
  ~CXfont();
  CXfont(const CXfont&) = delete;
  CXfont& operator=(const CXfont&) = delete;

  // Glyph of an ANSI character.
  static int conv(unsigned char c);
  int maxwidth() const;
  int lineHeight() const;
  int width(const char* text, int n = -1) const;
  int height(const char* text, int n, unsigned width, int flags) const;
  // Slot -> palette index; slots outside 0..255 are ignored. Kind-8 fonts ignore colours.
  void color(unsigned char index, int slot);
  void color(const unsigned char* indices, int n, int firstSlot);
  void setTab(std::initializer_list<int> stops);

  int puts(const CXbuf& buf, const CXpoint& p, const char* text, int n = -1);
  int puts(const CXbuf& buf, const CXrect& box, const char* text, unsigned flags, int n = -1);
  int puts(const CXrect& box, const char* text, unsigned flags, int n = -1);
  int puts(const CXpoint& p, const char* text, int n = -1);
  // Clipped variants: they draw nothing.
  int puts(const CXbuf&, const CXpoint&, const char*, const CXrect&, int) { return 0; }
  int puts(const CXpoint&, const char*, const CXrect&, int) { return 0; }

  bool fixedWidth = false;

 private:
  struct Glyph {
    int width = 0;
    size_t offset = 0;  // kind 1: rows; kind 8: unused
    int x = 0, y = 0;   // kind 8: place in the image
  };
  struct Piece {
    int x, y;
    size_t start, len;
  };
  void validate();
  int spacing() const;
  int advance(int glyph, bool last) const;
  void updateC(const TXdxhelpColor& target);
  CXrenderEntry paletteEntry() const;
  void checkPalette(const CXrenderEntry& palette) const;
  void convertSlot(int slot, const CXrenderEntry& palette);
  void drawGlyph(const CXbuf& buf, int glyph, int x, int y) const;
  int putsDriver(const CXpoint& p, const char* text, size_t n);
  // Lays text out into a box: the pieces to draw and the y below the last line.
  int layout(const CXrect& box, const char* text, size_t n, unsigned flags, std::vector<Piece>* out) const;
  int pieceWidth(const char* text, size_t start, size_t len) const;

  unsigned id_;
  CXrenderEntry entry_;  // locked while the font lives
  bool kind8_ = false;
  unsigned paletteNumber_ = 255;
  int lineHeight_ = 0, maxWidth_ = 0, fixed8_ = 0;
  unsigned imgW_ = 0, imgH_ = 0;
  uint32_t imgFlags_ = 0;
  std::array<Glyph, kFontGlyphs> glyphs_{};
  TXdxhelpColor target_{};
  bool converted_ = false;
  std::array<unsigned char, 256> slots_{};
  std::array<uint32_t, 256> colors_{};
  std::vector<int> tabs_;
};
