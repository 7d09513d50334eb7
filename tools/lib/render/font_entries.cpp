// Builders of font entries and their glyph sources.
#include "tools/lib/render/font_entries.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "render/xfont.h"
#include "tools/lib/bit/bit_entries.h"

namespace tools {
namespace {

void put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}
// Writes the low byte first whatever the host's byte order, so 0x0102 becomes 02 01 00 00.
void put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
// Overwrites four bytes that must already exist; fontKind1Payload reserves its table first and
// fills each slot once the glyph's offset is known.
void set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = static_cast<unsigned char>(v >> (8 * i));
}
// A pixel array shorter than its width and height call for reads as 0 past its end. x is not held
// against the width, so callers keep it below; x == width would give the next row's first pixel.
unsigned char pixelAt(const GlyphBitmap& g, int x, int y) {
  const size_t i = size_t(y) * size_t(g.width) + size_t(x);
  return i < g.pixels.size() ? g.pixels[i] : 0;
}

}  // namespace

Bytes testPalette() {
  Bytes rgb(768);
  // Narrowing to a byte is the mod 256: index 10 gives 370, 910 and 130, stored as 114, 142 and
  // 130.
  for (unsigned i = 1; i < 256; ++i) {
    rgb[3 * i] = static_cast<unsigned char>(i * 37);
    rgb[3 * i + 1] = static_cast<unsigned char>(i * 91);
    rgb[3 * i + 2] = static_cast<unsigned char>(i * 13);
  }
  return rgb;
}

std::vector<GlyphBitmap> glyphsFrom4x8(int scale, unsigned char ink) {
  std::vector<GlyphBitmap> out(kFontGlyphs);
  for (int n = 0; n < kFontGlyphs; ++n) {
    // Glyph 0 is code 32, the space. Glyph 137 would fall on code 169 by the plain rule, hence the
    // exception.
    const unsigned oem = n == 137 ? 225 : unsigned(n + 32);  // 225: sharp s in the OEM order
    const unsigned char* rows = GLfont4x8Glyphs[oem];
    GlyphBitmap& g = out[size_t(n)];
    // Three of a row byte's bits are drawn, from 0x80 down to 0x20. At scale 2 a glyph is 6 wide
    // and 16 high, and x = 5 tests 0x80 >> 2 = 0x20.
    g.width = 3 * scale;
    g.pixels.assign(size_t(g.width) * 8 * size_t(scale), 0);
    for (int y = 0; y < 8 * scale; ++y)
      for (int x = 0; x < g.width; ++x)
        if (rows[y / scale] & (0x80 >> (x / scale))) g.pixels[size_t(y) * size_t(g.width) + size_t(x)] = ink;
  }
  return out;
}

std::vector<GlyphBitmap> glyphsFromText(const std::string& source, int lineHeight, std::string& error) {
  std::vector<GlyphBitmap> out(kFontGlyphs);
  std::istringstream in(source);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // Blank lines and '#' lines are skipped between glyphs only; inside a glyph each line counts
    // as a row.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream head(line);
    std::string word;
    int n = -1, w = -1;
    if (!(head >> word >> n >> w) || word != "glyph" || n < 0 || n >= kFontGlyphs || w < 0 || w > 255) {
      error = "line " + std::to_string(lineNo) + ": expected \"glyph <0..137> <width>\"";
      return {};
    }
    // A glyph number given twice keeps the later bitmap, as width and pixels are both replaced.
    GlyphBitmap& g = out[size_t(n)];
    g.width = w;
    g.pixels.assign(size_t(w) * size_t(lineHeight), 0);
    for (int y = 0; y < lineHeight; ++y) {
      if (!std::getline(in, line)) {
        error = "glyph " + std::to_string(n) + ": too few rows";
        return {};
      }
      ++lineNo;
      // A row shorter than the width leaves its remaining pixels at 0, and characters past the
      // width are ignored.
      for (int x = 0; x < w && size_t(x) < line.size(); ++x)
        if (line[size_t(x)] >= '1' && line[size_t(x)] <= '9')
          g.pixels[size_t(y) * size_t(w) + size_t(x)] = static_cast<unsigned char>(line[size_t(x)] - '0');
    }
  }
  return out;
}

Bytes fontKind1Payload(const std::vector<GlyphBitmap>& glyphs, int lineHeight) {
  Bytes p;
  int maxWidth = 0;
  for (const auto& g : glyphs) maxWidth = std::max(maxWidth, g.width);
  p.push_back(static_cast<unsigned char>(lineHeight));
  p.push_back(static_cast<unsigned char>(maxWidth));
  const size_t table = p.size();
  p.resize(table + 4 * kFontGlyphs, 0);
  for (int n = 0; n < kFontGlyphs; ++n) {
    const GlyphBitmap empty;
    const GlyphBitmap& g = size_t(n) < glyphs.size() ? glyphs[size_t(n)] : empty;
    // The word is the offset from the payload's start in the upper 24 bits and the width in the
    // low byte. The first glyph starts after 2 + 4 * 138 = 554 bytes, so with width 6 its word is
    // 0x00022A06.
    set32(p, table + 4 * size_t(n), uint32_t(p.size()) << 8 | uint32_t(g.width & 255));
    for (int y = 0; y < lineHeight; ++y) {
      int x = 0;
      // A row is a list of runs: 0x80 | n skips n pixels, n alone is followed by n slot bytes, and
      // 0 ends the row. Runs stop at 127 to keep the top bit free. The row 0 0 5 5 0 becomes 82 02
      // 05 05 00.
      while (x < g.width) {
        int run = 0;
        while (x + run < g.width && run < 127 && pixelAt(g, x + run, y) == 0) ++run;
        if (run) {
          // A gap that reaches the right edge is not stored, since the row's closing 0 already
          // says that nothing follows.
          if (x + run < g.width) p.push_back(static_cast<unsigned char>(0x80 | run));
          x += run;
          continue;
        }
        while (x + run < g.width && run < 127 && pixelAt(g, x + run, y) != 0) ++run;
        // The pixel at x is not 0 here, so run is at least 1 and the count cannot be taken for the
        // end of the row.
        p.push_back(static_cast<unsigned char>(run));
        for (int k = 0; k < run; ++k) p.push_back(pixelAt(g, x + k, y));
        x += run;
      }
      p.push_back(0);
    }
  }
  return p;
}

Bytes makeFontKind1(const std::vector<GlyphBitmap>& glyphs, int lineHeight, uint8_t method) {
  return storeEntry(method, 1, 6, 255, {}, fontKind1Payload(glyphs, lineHeight));
}

Bytes fontKind8Payload(const std::vector<GlyphBitmap>& glyphs, int lineHeight, int fixedWidth, uint32_t flags) {
  // Glyphs go into rows of an image 128 texels wide.
  const unsigned imgW = 128;
  std::vector<std::pair<unsigned, unsigned>> at(kFontGlyphs);
  unsigned x = 0, y = 0;
  for (int n = 0; n < kFontGlyphs; ++n) {
    const unsigned w = size_t(n) < glyphs.size() ? unsigned(glyphs[size_t(n)].width) : 0;
    // A glyph that would cross the right edge starts a new row. With widths of 50 the third would
    // end at 150, so it goes to x = 0 one lineHeight down; one ending exactly at 128 stays.
    if (x + w > imgW) x = 0, y += unsigned(lineHeight);
    at[size_t(n)] = {x, y};
    x += w;
  }
  const unsigned imgH = y + unsigned(lineHeight);
  Bytes p;
  // The fields up to fixedWidth take 16 bytes and the 138 records 12 each, which ends at 1672,
  // where the texels begin. Adding a field here would shift the records.
  put16(p, imgW);
  put16(p, imgH);
  put16(p, 1);
  put32(p, flags);
  put32(p, uint32_t(kFont8Texels));
  p.push_back(static_cast<unsigned char>(lineHeight));
  p.push_back(static_cast<unsigned char>(fixedWidth));
  for (int n = 0; n < kFontGlyphs; ++n) {
    put32(p, size_t(n) < glyphs.size() ? uint32_t(glyphs[size_t(n)].width) : 0);
    put32(p, at[size_t(n)].first);
    put32(p, at[size_t(n)].second);
  }
  p.resize(kFont8Texels + size_t(imgW) * imgH, 0);
  for (size_t n = 0; n < glyphs.size() && n < size_t(kFontGlyphs); ++n)
    for (int gy = 0; gy < lineHeight; ++gy)
      for (int gx = 0; gx < glyphs[n].width; ++gx)
        p[kFont8Texels + size_t(at[n].second + unsigned(gy)) * imgW + at[n].first + unsigned(gx)] =
            pixelAt(glyphs[n], gx, gy);
  return p;
}

Bytes makeFontKind8(const std::vector<GlyphBitmap>& glyphs, int lineHeight, int fixedWidth, unsigned palette,
                    uint32_t flags, uint8_t method) {
  return storeEntry(method, 8, 16, static_cast<uint8_t>(palette), {},
                    fontKind8Payload(glyphs, lineHeight, fixedWidth, flags));
}

}  // namespace tools
