// Text in the 3D scene: glyphs placed by an object transform, from a kind-8 bitmap font (textured quads clipped
// to the view) or from a static mesh whose sub-object n is the model of glyph n. Characters map to glyphs as in
// CXfont.
#pragma once

#include <array>
#include <cstdint>

#include "math/xvector.h"
#include "render/xfont.h"

// Multi-line puts: lines right-aligned or centred in the width.
inline constexpr unsigned kFont3Right = 1;
inline constexpr unsigned kFont3Centre = 2;

class CXfont3 {
 public:
  // Stores the id; a kind-8 entry is a bitmap font (its metrics are read now), anything else a mesh font.
  void setBit(unsigned bitId);
  bool isBitmapFont() const { return bitmap_; }

  static int conv(unsigned char c) { return CXfont::conv(c); }

  // Bitmap font: the line height; mesh font: the height of c's glyph.
  float height(char c) const;
  // Width of 'A' x spacing x (n - 1) plus the widths of the n glyphs; n < 0 or past the text: the whole text.
  float width(const char* text, float spacing, int n = -1) const;
  // Lines x line height of the text wrapped into width (the line height is the taller of 'y' and 'A').
  float height(const char* text, float width, unsigned flags, float spacing, int n = -1) const;
  // Draws the text from the origin of m along its x axis; returns the total advance.
  float puts(const CXmatTransform3& m, const char* text, float spacing, int n = -1) const;
  // Draws the text wrapped into width, line k moved down by k line heights and, by flags, right-aligned or
  // centred; returns the total height.
  float puts(float width, const CXmatTransform3& m, const char* text, unsigned flags, float spacing, int n = -1) const;

 private:
  struct Glyph {
    float width = 0;
    unsigned x = 0, y = 0;  // place in the image
  };
  struct Line {
    size_t start, length;
  };
  float glyphWidth(int glyph) const;
  float glyphHeight(int glyph) const;
  float widthOfA() const { return glyphWidth(conv('A')); }
  // The advance of a character within a line: its glyph's width (a space on a mesh font: a quarter of 'A').
  float advance(unsigned char c) const;
  float lineHeight() const;
  template <typename F>
  void forLines(const char* text, size_t n, float width, float spacing, F each) const;
  void setBitmapStates() const;
  void drawChar(int glyph, const CXmatTransform3& t) const;

  unsigned id_ = 0;
  bool bitmap_ = false;
  float lineHeight_ = 0;
  unsigned imageWidth_ = 0, imageHeight_ = 0;
  uint32_t imageFlags_ = 0;
  std::array<Glyph, kFontGlyphs> glyphs_{};
};
