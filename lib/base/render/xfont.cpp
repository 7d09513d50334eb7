// Bitmap fonts: 4x8 debug text and CXfont drawing, measuring and word wrap. All glyph drawing clips to the
// target buffer.
#include "render/xfont.h"

#include <algorithm>
#include <cstring>

#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "render/xrender.h"

// Loads a font entry, measures and wraps text, and paints glyphs into a CXbuf or as driver quads.
// The constructor checks the entry once in validate, and drawGlyph then reads it without bounds
// checks of its own. A box puts has layout cut the text into pieces and hands each to the point
// puts, which refreshes converted colours through updateC and calls drawGlyph per character.
// Measuring and drawing share conv and advance, so they agree on widths. Without curDefault, point
// text goes to putsDriver, while box text and 4x8 text are skipped.
const CXbuf* CXfont::curDefault = nullptr;
float CXfont::texScaleX = 1.0f;
float CXfont::texScaleY = 1.0f;
std::span<const unsigned char> CXfont::clut;

namespace {

bool drawable(const CXbuf& buf) { return buf.data != nullptr && buf.color.bpp > 0; }

// Drops pixels outside the buffer, which is the clipping the glyph loops rely on. The value is
// stored low byte first: 0x1234 at bpp 2 becomes 34 12, so bpp counts bytes here.
void putPixel(const CXbuf& buf, int x, int y, uint32_t v) {
  if (x < 0 || y < 0 || x >= buf.width || y >= buf.height) return;
  const int bytes = buf.color.bpp;
  unsigned char* d = buf.data + size_t(y) * buf.pitch + size_t(x) * unsigned(bytes);
  for (int i = 0; i < bytes; ++i) d[i] = static_cast<unsigned char>(v >> (8 * i));
}

size_t textLength(const char* text, int n) { return n < 0 ? std::strlen(text) : size_t(n); }

}  // namespace

void GLfontPuts4x8(const CXbuf& buf, const CXpoint& p, const char* text, unsigned colour, unsigned background) {
  if (!drawable(buf) || !text) return;
  int x = p.x;
  for (const char* c = text; *c; ++c, x += 4) {
    // Nothing further right can show, so the loop ends; a cell wholly left of the buffer is only
    // skipped, and the loop header still moves x on by 4.
    if (x >= buf.width) break;
    if (x + 4 <= 0) continue;
    const unsigned char* g = GLfont4x8Glyphs[GLfontAnsiToOem[static_cast<unsigned char>(*c)]];
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 4; ++col)
        putPixel(buf, x + col, p.y + row, (g[row] & (0x80 >> col)) ? colour : background);
  }
}

void GLfontPuts4x8(const CXpoint& p, const char* text, unsigned colour, unsigned background) {
  if (CXfont::curDefault) GLfontPuts4x8(*CXfont::curDefault, p, text, colour, background);
}

namespace {

// A font entry that is not of kind 1 is fetched as kind 8.
bool askedKind1(unsigned bitId) {
  unsigned kind = 8;
  return GLbitGetType(bitId, 0, &kind, nullptr) && kind == 1;
}

}  // namespace

CXfont::CXfont(unsigned bitId, unsigned palette)
    : id_(bitId), entry_(bitId, 0, askedKind1(bitId) ? 1 : 8, askedKind1(bitId) ? 6 : 16) {
  if (!entry_.valid()) D_crash("Zeichensatz #%08x fehlt", bitId);
  if (entry_.kind() == 1) {
    paletteNumber_ = palette;
  } else if (entry_.kind() == 8) {
    kind8_ = true;
    paletteNumber_ = entry_.palette();
  } else {
    D_crash("Zeichensatz #%08x: Eintrag der Art %u ist kein Zeichensatz", bitId, entry_.kind());
  }
  // Must follow the kind check, because validate picks the entry layout by kind8_.
  validate();
  // Slots start as the identity. Since color refuses kind-8 fonts, texel value t keeps meaning
  // palette index t for them.
  for (int i = 0; i < 256; ++i) slots_[size_t(i)] = static_cast<unsigned char>(i);
}

CXfont::~CXfont() = default;

// Every glyph must lie inside the entry; a font that does not is fatal.
void CXfont::validate() {
  const CXrenderEntry& e = entry_;
  if (!kind8_) {
    if (!e.has(0, 2 + 4 * kFontGlyphs)) D_crash("Zeichensatz #%08x: Kopf zu kurz", id_);
    lineHeight_ = int(e.u8(0));
    maxWidth_ = int(e.u8(1));
    for (int g = 0; g < kFontGlyphs; ++g) {
      // The low byte is the width and the upper 24 bits the offset of the rows: 0x00022A07 is a
      // glyph 7 wide at 554, the first byte behind the header of 2 + 4 * 138 bytes.
      const uint32_t w = e.u32(2 + 4 * size_t(g));
      size_t at = w >> 8;
      glyphs_[size_t(g)] = {int(w & 255), at, 0, 0};
      for (int row = 0; row < lineHeight_; ++row) {
        for (;;) {
          if (!e.has(at, 1)) D_crash("Zeichensatz #%08x: Zeichen %i läuft über den Eintrag", id_, g);
          // Walks the rows exactly as drawGlyph does: 0 ends a row, a set high bit skips pixels
          // and has no data, and a smaller count is followed by that many slot bytes. 0x83 skips
          // three pixels, 0x02 is followed by two bytes.
          const unsigned c = e.u8(at++);
          if (c == 0) break;
          if (c & 0x80) continue;
          if (!e.has(at, c)) D_crash("Zeichensatz #%08x: Zeichen %i läuft über den Eintrag", id_, g);
          at += c;
        }
      }
    }
    return;
  }
  TXdxhelpTexHdr t;
  if (!t.read(e.payload()) || !e.has(0, kFont8Texels)) D_crash("Zeichensatz #%08x: Kopf zu kurz", id_);
  imgW_ = t.width, imgH_ = t.height, imgFlags_ = t.flags;
  lineHeight_ = int(e.u8(14));
  fixed8_ = int(e.u8(15));
  const size_t texelBytes = size_t(imgW_) * imgH_ * ((imgFlags_ & kTexFlagTwoByte) ? 2 : 1);
  if (!e.has(kFont8Texels, texelBytes))
    D_crash("Zeichensatz #%08x: Bild %ux%u passt nicht in den Eintrag", id_, imgW_, imgH_);
  for (int g = 0; g < kFontGlyphs; ++g) {
    const size_t r = kFont8Glyphs + 12 * size_t(g);
    const uint32_t w = e.u32(r), x = e.u32(r + 4), y = e.u32(r + 8);
    // The order of the tests matters: w and y are compared with the image size first, so the
    // unsigned subtractions cannot wrap round. Zero-width glyphs are exempt because no texel of
    // theirs is read.
    if (w > 0 && (w > imgW_ || x > imgW_ - w || y > imgH_ || unsigned(lineHeight_) > imgH_ - y))
      D_crash("Zeichensatz #%08x: Zeichen %i liegt außerhalb des Bildes", id_, g);
    glyphs_[size_t(g)] = {int(w), 0, int(x), int(y)};
  }
  maxWidth_ = fixed8_;
}

// Maps a character to 0..137, the range of glyphs_. Codes up to 168 give oem - 32, at most 136;
// 223 has glyph 137 to itself; control characters and higher codes share glyph 95.
int CXfont::conv(unsigned char c) {
  if (c < 32) return 95;
  if (c == 223) return 137;
  const int oem = GLfontAnsiToOem[c];
  return oem > 168 ? 95 : oem - 32;
}

int CXfont::maxwidth() const { return maxWidth_; }
int CXfont::lineHeight() const { return lineHeight_; }

// Gap between kind-1 glyphs, derived from the widest one: maxWidth_ 12 gives 12 / 10 + 1 = 2.
// Kind-8 fonts get no extra gap.
int CXfont::spacing() const { return kind8_ ? 0 : maxWidth_ / 10 + 1; }

// Pen movement for one glyph. With fixedWidth the glyph's own width and `last` don't count: a
// kind-1 font with maxWidth_ 12 steps 12 * 11 / 10 = 13.
int CXfont::advance(int glyph, bool last) const {
  if (fixedWidth) return kind8_ ? fixed8_ : maxWidth_ * 11 / 10;
  return glyphs_[size_t(glyph)].width + (last ? 0 : spacing());
}

// The last glyph carries no gap, so widths of adjoining pieces don't simply add up. Widths 5 and 7
// with spacing 2 give 5 + 2 + 7 = 14.
int CXfont::pieceWidth(const char* text, size_t start, size_t len) const {
  int w = 0;
  for (size_t i = 0; i < len; ++i) w += advance(conv(static_cast<unsigned char>(text[start + i])), i + 1 == len);
  return w;
}

int CXfont::width(const char* text, int n) const {
  if (!text) return 0;
  return pieceWidth(text, 0, textLength(text, n));
}

// The palette entry of a kind-1 font or of a kind-8 font's own palette (checked), or none.
CXrenderEntry CXfont::paletteEntry() const {
  // Number 255 stands for no palette; the empty entry returned makes convertSlot use greys.
  if (paletteNumber_ == 255) return CXrenderEntry();
  return CXrenderEntry(GLdxhelpPaletteId(paletteNumber_), 0, 1, 0);
}

// convertSlot reads three bytes for an index up to 255, so 768 bytes must be there before it runs.
void CXfont::checkPalette(const CXrenderEntry& pal) const {
  if (paletteNumber_ != 255 && pal.valid() && !pal.has(0, 768)) D_crash("Palette #%08x: zu kurz", pal.id());
}

void CXfont::convertSlot(int slot, const CXrenderEntry& pal) {
  const unsigned index = slots_[size_t(slot)];
  if (!pal.valid()) {
    colors_[size_t(slot)] = target_.convert(index, index, index, 255);
    return;
  }
  colors_[size_t(slot)] = target_.convert(pal.u8(3 * index), pal.u8(3 * index + 1), pal.u8(3 * index + 2), 255);
}

// Converts the slot colours when the target's format differs from the last one (the whole format counts).
void CXfont::updateC(const TXdxhelpColor& target) {
  if (converted_ && target == target_) return;
  target_ = target;
  converted_ = true;
  // One-byte targets take slot or texel numbers directly and never read colors_. Moving on to a
  // wider format changes target_, so the conversion is then made up for all slots.
  if (target_.bpp < 2) return;
  const CXrenderEntry pal = paletteEntry();
  checkPalette(pal);
  for (int s = 0; s < 256; ++s) convertSlot(s, pal);
}

void CXfont::color(unsigned char index, int slot) {
  if (kind8_ || slot < 0 || slot > 255) return;
  slots_[size_t(slot)] = index;
  // updateC returns early while the format stays the same, so a changed slot has to be converted
  // here or it would keep its old colour. Before the first conversion, storing the index is
  // enough.
  if (converted_ && target_.bpp >= 2) {
    const CXrenderEntry pal = paletteEntry();
    checkPalette(pal);
    convertSlot(slot, pal);
  }
}

void CXfont::color(const unsigned char* indices, int n, int firstSlot) {
  if (kind8_ || !indices) return;
  for (int i = 0; i < n; ++i) {
    // The sum is 64 bits wide so that a large firstSlot cannot overflow. With firstSlot -2 the
    // first two indices are dropped and the third goes to slot 0.
    const int64_t slot = int64_t(firstSlot) + i;
    if (slot >= 0 && slot <= 255) color(indices[i], int(slot));
  }
}

void CXfont::setTab(std::initializer_list<int> stops) { tabs_.assign(stops.begin(), stops.end()); }

void CXfont::drawGlyph(const CXbuf& buf, int glyph, int x, int y) const {
  const Glyph& g = glyphs_[size_t(glyph)];
  const int bytes = buf.color.bpp;
  auto value = [&](unsigned slot) -> uint32_t { return bytes == 1 ? slots_[slot] : colors_[slot]; };
  if (!kind8_) {
    // No bounds checks are needed in this loop, as validate has followed the same rows to their
    // end.
    size_t at = g.offset;
    for (int row = 0; row < lineHeight_; ++row) {
      int px = x;
      for (;;) {
        const unsigned c = entry_.u8(at++);
        if (c == 0) break;
        if (c & 0x80) {
          px += int(c & 0x7F);
          continue;
        }
        for (unsigned k = 0; k < c; ++k, ++px) putPixel(buf, px, y + row, value(entry_.u8(at++)));
      }
    }
    return;
  }
  if (imgFlags_ & kTexFlagTwoByte) return;
  const bool key0 = imgFlags_ & kTexFlagKey0;
  // Each palette has a row of 256 bytes behind the first 768: palette 2 starts at 1280 and needs a
  // clut of at least 1536 bytes. Without a palette or with a shorter clut, the texel value itself
  // is written.
  const size_t clutBase = 768 + 256 * size_t(paletteNumber_);
  for (int row = 0; row < lineHeight_; ++row)
    for (int col = 0; col < g.width; ++col) {
      const unsigned t = entry_.u8(kFont8Texels + size_t(g.y + row) * imgW_ + size_t(g.x + col));
      if (key0 && t == 0) continue;
      uint32_t v = colors_[t];
      if (bytes == 1) v = (paletteNumber_ != 255 && clut.size() >= clutBase + 256) ? clut[clutBase + t] : t;
      putPixel(buf, x + col, y + row, v);
    }
}

int CXfont::puts(const CXbuf& buf, const CXpoint& p, const char* text, int n) {
  if (!text) return p.x;
  const size_t len = textLength(text, n);
  if (drawable(buf)) updateC(buf.color);
  int x = p.x;
  for (size_t i = 0; i < len; ++i) {
    const int g = conv(static_cast<unsigned char>(text[i]));
    // Glyphs past the right edge are not drawn, yet x goes on, so the result is the end of the
    // whole text even for a buffer that can't be drawn into.
    if (drawable(buf) && x < buf.width) drawGlyph(buf, g, x, p.y);
    x += advance(g, i + 1 == len);
  }
  return x;
}

// Builds one line per outer pass. Tabs split a line into segments, each emitted as its own piece
// at segPen. Only the box's left, top and width count, so lines may run below its bottom. A final
// newline adds no empty line, and empty text returns box.top.
int CXfont::layout(const CXrect& box, const char* text, size_t n, unsigned flags, std::vector<Piece>* out) const {
  const int boxW = box.width();
  int y = box.top;
  int tab = 0;
  size_t i = 0;
  auto emit = [&](size_t start, size_t end, int pen) {
    // height passes no vector and wants only the line count, so placing is skipped.
    if (!out) return;
    const int w = pieceWidth(text, start, end - start);
    // Alignment works in the space right of the pen. With boxW 100, pen 20 and w 30, 50 remain:
    // right-aligned text starts at 70, centred text at 45. Right wins if both flags are set.
    const int remaining = boxW - pen - w;
    int x = box.left + pen;
    if (flags & kFontRight)
      x += remaining;
    else if (flags & kFontCentre)
      x += remaining / 2;
    out->push_back({x, y, start, end - start});
  };
  while (i < n) {
    const size_t lineStart = i;
    size_t segStart = i;
    int pen = tab, segPen = tab;
    bool wrapped = false;
    for (;;) {
      if (i >= n) {
        emit(segStart, i, segPen);
        break;
      }
      const char c = text[i];
      if (c == '\n') {
        emit(segStart, i, segPen);
        ++i;
        break;
      }
      if (c == '\t') {
        emit(segStart, i, segPen);
        pen = segPen + pieceWidth(text, segStart, i - segStart);
        // Takes the first listed stop beyond the pen, so stops should be given in ascending order.
        // With stops 40 and 80, text ending at 45 goes on at 80; past the last stop the tab adds
        // no gap.
        const auto next = std::find_if(tabs_.begin(), tabs_.end(), [&](int s) { return s > pen; });
        if (next != tabs_.end()) pen = *next;
        tab = segPen = pen;
        segStart = ++i;
        continue;
      }
      if (segPen + pieceWidth(text, segStart, i + 1 - segStart) > boxW) {
        size_t brk = i;
        // Looks back for the first space of a run, starting at the overflowing character itself.
        // At 8 pixels a character in a box of 40, "hello world" overflows at index 5, breaks
        // there, and the next line starts with "world". Without a space the word is cut before the
        // overflowing character.
        for (size_t s = i; s > segStart; --s)
          if (text[s] == ' ' && text[s - 1] != ' ') {
            brk = s;
            break;
          }
        // Without this step i would stay where it is and the outer loop would never end.
        if (brk == lineStart) brk = i + 1;  // not even one character fits: take it anyway
        emit(segStart, brk, segPen);
        i = brk;
        while (i < n && text[i] == ' ') ++i;
        wrapped = true;
        break;
      }
      ++i;
    }
    y += lineHeight_;
    // Only a wrapped line under kFontKeepTab inherits the indent; a newline resets it to the left
    // edge.
    if (!wrapped || !(flags & kFontKeepTab)) tab = 0;
  }
  return y;
}

int CXfont::height(const char* text, int n, unsigned width, int flags) const {
  if (!text) return 0;
  CXrect box;
  box.extent(int(width), 0);
  return layout(box, text, textLength(text, n), unsigned(flags), nullptr);
}

int CXfont::puts(const CXbuf& buf, const CXrect& box, const char* text, unsigned flags, int n) {
  if (!text) return box.top;
  std::vector<Piece> pieces;
  const int y = layout(box, text, textLength(text, n), flags, &pieces);
  // The length is passed explicitly, since pieces are not zero-terminated; an empty piece passes
  // 0, which draws nothing, whereas a negative n would mean the rest of the string.
  for (const Piece& p : pieces) puts(buf, CXpoint{p.x, p.y}, text + p.start, int(p.len));
  return y;
}

int CXfont::puts(const CXrect& box, const char* text, unsigned flags, int n) {
  if (!curDefault) return box.top;
  return puts(*curDefault, box, text, flags, n);
}

int CXfont::puts(const CXpoint& p, const char* text, int n) {
  if (!text) return p.x;
  if (curDefault) return puts(*curDefault, p, text, n);
  return putsDriver(p, text, textLength(text, n));
}

// Glyphs as textured quads through the driver table (kind-8 fonts, whose entry is also the glyph texture).
int CXfont::putsDriver(const CXpoint& p, const char* text, size_t n) {
  // Run-length glyphs are no texture, so nothing is drawn, but the caller still gets the end
  // position.
  if (!kind8_) return p.x + pieceWidth(text, 0, n);
  GLrenderFunc.StateTexture(id_, 0);
  GLrenderFunc.StateZRead(kCmpAlways);
  GLrenderFunc.StateZWrite(true);
  if (imgFlags_ & kTexFlagKey0) {
    GLrenderFunc.StateAlphaBlend(kBlendSrcAlpha, kBlendInvSrcAlpha);
    GLrenderFunc.StateAlphaTest(kCmpGreater, 8);
  } else {
    GLrenderFunc.StateAlphaBlend(kBlendOne, kBlendZero);
  }
  // Texel positions are divided by size - 1: in an image 257 wide, x 64 becomes 0.25. An image one
  // texel wide or high uses 1 to avoid dividing by zero.
  const float du = imgW_ > 1 ? float(imgW_ - 1) : 1.0f;
  const float dv = imgH_ > 1 ? float(imgH_ - 1) : 1.0f;
  int x = p.x;
  for (size_t i = 0; i < n; ++i) {
    const int gi = conv(static_cast<unsigned char>(text[i]));
    const Glyph& g = glyphs_[size_t(gi)];
    if (g.width > 0) {
      const float x0 = float(x) * texScaleX, x1 = float(x + g.width) * texScaleX;
      const float y0 = float(p.y) * texScaleY, y1 = float(p.y + lineHeight_) * texScaleY;
      const float u0 = float(g.x) / du, u1 = float(g.x + g.width) / du;
      const float v0 = float(g.y) / dv, v1 = float(g.y + lineHeight_) / dv;
      D3DTLVERTEX v[4] = {{x0, y0, 0, 1, 0xFFFFFFFFu, 0, u0, v0},
                          {x1, y0, 0, 1, 0xFFFFFFFFu, 0, u1, v0},
                          {x1, y1, 0, 1, 0xFFFFFFFFu, 0, u1, v1},
                          {x0, y1, 0, 1, 0xFFFFFFFFu, 0, u0, v1}};
      GLrenderFunc.Draw(kPrimTriangleFan, v, 4);
    }
    x += advance(gi, i + 1 == n);
  }
  // Sets the depth comparison back to less-or-equal, since the text was drawn with depth ignored.
  GLrenderFunc.StateZRead(kCmpLessEqual);
  return x;
}
