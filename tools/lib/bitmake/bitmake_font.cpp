// Tools: bitmake's 2D makers over the font and TGA libraries: fonts from a text glyph source or the 4x8
// glyphs scaled, and colour pictures (TGA, PPM) turned into colour indices for the image and texture makers.
#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "render/xfont.h"
#include "tools/lib/bitmake/bitmake_makers.h"
#include "tools/lib/bitmake/bitmake_sources.h"
#include "tools/lib/render/font_entries.h"
#include "tools/lib/render/tga.h"

namespace tools {
namespace bitmake_font {
namespace {

[[noreturn]] void bad(const std::string& what, const std::string& why) { throw std::runtime_error(what + ": " + why); }

bool endsWith(std::string path, std::string_view suffix) {
  std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return path.ends_with(suffix);
}

// Source "4x8": the 4x8 glyphs scaled by `scale` in slot `ink`; else a text glyph source of `height` rows (with
// `ink`, every set pixel in that slot).
MadePayload makeFont(const MakerInput& in) {
  if (in.sources.size() != 1) throw std::runtime_error("one source expected");
  const std::string& word = in.words[0];
  const unsigned kind = in.number("kind", 1);
  if (kind != 1 && kind != 8) bad(word, "kind must be 1 or 8");
  std::vector<GlyphBitmap> glyphs;
  int height = 0;
  if (word == "4x8") {
    const unsigned scale = in.number("scale", 1), ink = in.number("ink", 1);
    if (scale < 1 || scale > 8) bad(word, "scale must be 1-8");
    if (ink < 1 || ink > 255) bad(word, "ink must be 1-255");
    height = int(8 * scale);
    glyphs = glyphsFrom4x8(int(scale), static_cast<unsigned char>(ink));
  } else {
    const std::string& path = in.path(0);
    const unsigned h = in.number("height", 0);
    if (h < 1 || h > 255) bad(path, "a glyph source needs height=1-255");
    height = int(h);
    const Bytes file = readSource(path);
    std::string error;
    glyphs = glyphsFromText(std::string(file.begin(), file.end()), height, error);
    if (!error.empty()) bad(path, error);
    // ink=N paints every set pixel in slot N, as the 4x8 glyphs are (a source's digits name slots 1-9 only).
    if (const unsigned ink = in.number("ink", 0); ink != 0) {
      if (ink > 255) bad(path, "ink must be 1-255");
      for (GlyphBitmap& g : glyphs)
        for (unsigned char& px : g.pixels)
          if (px != 0) px = static_cast<unsigned char>(ink);
    }
  }
  MadePayload out;
  if (kind == 1) {
    out.kind = 1;
    out.cls = 6;
    out.colourIndex = 255;
    out.data = fontKind1Payload(glyphs, height);
  } else {
    const unsigned fixed = in.number("fixed", 0), palette = in.number("palette", 0);
    if (fixed > 255) bad(word, "fixed must be 0-255");
    if (palette > 254) bad(word, "palette must be 0-254");
    int widest = 0;
    for (const GlyphBitmap& g : glyphs) widest = std::max(widest, g.width);
    if (widest > 128) bad(word, "a glyph wider than 128 does not fit the glyph texture");
    out.kind = 8;
    out.cls = 16;
    out.colourIndex = static_cast<uint8_t>(palette);
    out.data = fontKind8Payload(glyphs, height, int(fixed), in.number("flags", 0));
    if (out.data.size() - kFont8Texels > 128u * 65535u) bad(word, "glyph texture too high");
  }
  return out;
}

constexpr MakerEntry kFontMakers[] = {
    {"font", makeFont,
     "font GLYPHS|4x8 [kind=1|8] [height=N] [scale=N] [ink=N] [fixed=N] [palette=N] [flags=N]: bitmap font "
     "(kind 1 class 6 or kind 8 class 16)"},
};

uint32_t rgbAt(const Bytes& rgb, size_t i) {
  return uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
}

// The palette index nearest to a colour (indices 1-255; index 0 is magenta's, the transparent colour).
unsigned char nearest(uint32_t rgb, const Bytes& palette) {
  if ((rgb & 0xFFFFFF) == 0xFF00FF) return 0;
  long best = LONG_MAX;
  unsigned char at = 1;
  for (size_t i = 1; i < 256; ++i) {
    const uint32_t p = rgbAt(palette, i);
    const long dr = long(rgb >> 16 & 255) - long(p >> 16 & 255), dg = long(rgb >> 8 & 255) - long(p >> 8 & 255),
               db = long(rgb & 255) - long(p & 255);
    const long d = dr * dr + dg * dg + db * db;
    if (d < best) best = d, at = static_cast<unsigned char>(i);
  }
  return at;
}

}  // namespace
}  // namespace bitmake_font

std::span<const MakerEntry> fontMakers() {
  using namespace bitmake_font;
  return kFontMakers;
}

bool isColourPicture(const std::string& path) {
  using namespace bitmake_font;
  return endsWith(path, ".tga") || endsWith(path, ".ppm");
}

Picture colourIndices(const std::string& path, const std::string& palettePath) {
  using namespace bitmake_font;
  Picture out;
  std::vector<uint32_t> colours;
  if (endsWith(path, ".tga")) {
    TgaImage tga;
    std::string error;
    if (!readTgaFile(path, tga, error)) bad(path, error);
    out.width = tga.width;
    out.height = tga.height;
    if (!tga.indices.empty()) {
      out.samples.assign(tga.indices.begin(), tga.indices.end());
      return out;
    }
    colours = tga.pixels;
  } else {
    const Picture p = parsePicture(readSource(path), path);
    if (p.channels != 3) bad(path, "a colour picture needs a PPM");
    out.width = p.width;
    out.height = p.height;
    for (size_t i = 0; i < size_t(p.width) * p.height; ++i) colours.push_back(rgbAt(p.samples, i));
  }
  if (palettePath.empty()) bad(path, "a true-colour picture needs a palette PPM as its second source");
  const Picture pal = parsePicture(readSource(palettePath), palettePath);
  if (pal.channels != 3 || size_t(pal.width) * pal.height < 256) bad(palettePath, "a palette needs 256 PPM pixels");
  // Pictures hold few distinct colours: each is searched once.
  std::unordered_map<uint32_t, unsigned char> found;
  for (const uint32_t c : colours) {
    const auto [it, added] = found.try_emplace(c & 0xFFFFFF, 0);
    if (added) it->second = nearest(c, pal.samples);
    out.samples.push_back(it->second);
  }
  return out;
}

}  // namespace tools
