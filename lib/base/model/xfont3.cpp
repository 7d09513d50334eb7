// Text in the 3D scene: glyph metrics of bitmap and mesh fonts, line layout, and the glyphs drawn as clipped
// textured quads through the driver table or as mesh sub-objects.
#include "model/xfont3.h"

#include <algorithm>
#include <cstring>

#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "model/xclip.h"
#include "model/xspr3_anim.h"
#include "model/xspr3_draw.h"
#include "render/xdxhelp.h"
#include "render/xrender.h"
#include "render/xrender_entries.h"

namespace {

size_t clampedLength(const char* text, int n) {
  if (text == nullptr) return 0;
  const size_t all = std::strlen(text);
  return n < 0 ? all : std::min(all, size_t(n));
}

}  // namespace

void CXfont3::setBit(unsigned bitId) {
  id_ = bitId;
  unsigned kind = 0;
  bitmap_ = GLbitGetType(bitId, 0, &kind, nullptr) && kind == 8;
  glyphs_ = {};
  lineHeight_ = 0;
  imageWidth_ = imageHeight_ = 0;
  imageFlags_ = 0;
  if (!bitmap_) return;
  const CXrenderEntry e(bitId, 0, 8, 16);
  TXdxhelpTexHdr t;
  if (!e.valid() || !t.read(e.payload()) || !e.has(0, kFont8Texels)) {
    D_safelog("CXfont3: Zeichensatz #%08x ist zu kurz\n", bitId);
    return;
  }
  imageWidth_ = t.width, imageHeight_ = t.height, imageFlags_ = t.flags;
  lineHeight_ = float(e.u8(14));
  const unsigned rows = e.u8(14);
  for (int g = 0; g < kFontGlyphs; ++g) {
    const size_t r = kFont8Glyphs + 12 * size_t(g);
    const uint32_t w = e.u32(r), x = e.u32(r + 4), y = e.u32(r + 8);
    // A glyph outside the image is left empty rather than read outside the texture.
    if (w > 0 && (w > t.width || x > t.width - w || y > t.height || rows > t.height - y)) {
      D_safelog("CXfont3: Zeichensatz #%08x, Zeichen %i liegt außerhalb des Bildes\n", bitId, g);
      continue;
    }
    glyphs_[size_t(g)] = {float(w), x, y};
  }
}

float CXfont3::glyphWidth(int glyph) const {
  if (bitmap_) return glyphs_[size_t(glyph)].width;
  CXvec3 min, max;
  GLspr3GetObjSize(id_, glyph, min, max);
  return max.x;
}

float CXfont3::glyphHeight(int glyph) const {
  if (bitmap_) return lineHeight_;
  CXvec3 min, max;
  GLspr3GetObjSize(id_, glyph, min, max);
  return max.y;
}

float CXfont3::advance(unsigned char c) const {
  if (c == ' ' && !bitmap_) return widthOfA() / 4;
  return glyphWidth(conv(c));
}

float CXfont3::lineHeight() const { return std::max(glyphHeight(conv('y')), glyphHeight(conv('A'))); }

float CXfont3::height(char c) const { return glyphHeight(conv(static_cast<unsigned char>(c))); }

float CXfont3::width(const char* text, float spacing, int n) const {
  const size_t len = clampedLength(text, n);
  if (len == 0) return 0;
  float w = widthOfA() * spacing * float(len - 1);
  for (size_t i = 0; i < len; ++i) w += advance(static_cast<unsigned char>(text[i]));
  return w;
}

// Calls each(start, length) per line: lines end at '\n' (skipped) or, once a character passes the width, at the
// last space that starts a run of spaces (the run is skipped). A line without such a space runs over the width.
template <typename F>
void CXfont3::forLines(const char* text, size_t n, float width, float spacing, F each) const {
  const float step = spacing * widthOfA();
  size_t pos = 0;
  while (pos < n) {
    const size_t start = pos;
    size_t cut = start, i = start;
    float x = 0;
    bool wrapped = false;
    for (; i < n && text[i] != '\n'; ++i) {
      if (text[i] == ' ' && (i == start || text[i - 1] != ' ')) cut = i;
      x += advance(static_cast<unsigned char>(text[i])) + step;
      if (x > width && cut > start) {
        wrapped = true;
        break;
      }
    }
    if (wrapped) {
      each(start, cut - start);
      for (pos = cut; pos < n && text[pos] == ' ';) ++pos;
    } else {
      each(start, i - start);
      pos = i < n ? i + 1 : i;
    }
  }
}

float CXfont3::height(const char* text, float width, unsigned, float spacing, int n) const {
  int lines = 0;
  forLines(text, clampedLength(text, n), width, spacing, [&](size_t, size_t) { ++lines; });
  return float(lines) * lineHeight();
}

void CXfont3::setBitmapStates() const {
  GLrenderFunc.StateSpecular(0);
  GLrenderFunc.StateZWrite(true);
  GLrenderFunc.StateTexAddress(1);
  GLrenderFunc.StateTexture(id_, 0);
  GLrenderFunc.StateZRead(kCmpLessEqual);
  GLrenderFunc.StateVertexAlpha(false);
  GLrenderFunc.StateShading(false);
  if (imageFlags_ & kTexFlagKey0) {
    GLrenderFunc.StateAlphaBlend(kBlendSrcAlpha, kBlendInvSrcAlpha);
    GLrenderFunc.StateAlphaTest(kCmpGreater, 8);
  } else {
    GLrenderFunc.StateAlphaBlend(kBlendOne, kBlendZero);
  }
}

// A quad of the glyph's width and the line height in object space (z 0, y down), clipped in view space. The software
// drivers take texel (size - 1) x u + 0.5, rounded down: the quad's coordinates are moved half a texel back so that
// each unit of the quad shows one texel of the glyph's rectangle and none of its neighbour's. (OpenGL takes u x size
// and filters: its glyphs stay soft at their edges.)
void CXfont3::drawChar(int glyph, const CXmatTransform3& t) const {
  const Glyph& g = glyphs_[size_t(glyph)];
  if (g.width <= 0) return;
  const float du = imageWidth_ > 1 ? float(imageWidth_ - 1) : 1.0f;
  const float dv = imageHeight_ > 1 ? float(imageHeight_ - 1) : 1.0f;
  const float corners[4][2] = {{0, 0}, {g.width, 0}, {g.width, lineHeight_}, {0, lineHeight_}};
  TXclipVec v[4]{};
  TXclipPoly quad{};
  quad.n = 4;
  unsigned shared = ~0u;
  for (int k = 0; k < 4; ++k) {
    t.O2V.mulL(v[k].p, CXvec3(corners[k][0], corners[k][1], 0));
    v[k].u = (float(g.x) + corners[k][0] - 0.5f) / du;
    v[k].v = (float(g.y) + corners[k][1] - 0.5f) / dv;
    std::fill(v[k].color, v[k].color + 4, 1.0f);
    v[k].outcode = GLclipCalcOutcode(v[k].p);
    shared &= v[k].outcode;
    quad.v[k] = &v[k];
  }
  if (shared != 0) return;
  const TXclipPoly* kept = GLclipPoly(&quad, kClipLerpUV | kClipLerpColor | kClipHaveOutcodes);
  if (kept == nullptr) return;
  D3DTLVERTEX out[kClipPolyCapacity];
  for (int i = 0; i < kept->n; ++i) kept->v[i]->toD3D(&out[i], t.camera, 1 | 2 | 4);
  GLrenderFunc.Draw(kPrimTriangleFan, out, static_cast<unsigned long>(kept->n));
}

float CXfont3::puts(const CXmatTransform3& m, const char* text, float spacing, int n) const {
  const size_t len = clampedLength(text, n);
  if (len == 0) return 0;
  const float step = spacing * widthOfA();
  if (bitmap_) {
    setBitmapStates();
    GLclipSetCamera(m.camera);
  }
  CXmatTransform3 at = m;
  float total = 0;
  for (size_t i = 0; i < len; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c != ' ') {
      at.update(CXmatTransform3::kO2C | CXmatTransform3::kO2V | CXmatTransform3::kC2O);
      if (bitmap_)
        drawChar(conv(c), at);
      else
        GLspr3DrawObj(id_, conv(c), 0u, at, 1.0f);
    }
    const float move = advance(c) + step;
    at.rT(CXvec3(move, 0, 0));
    total += move;
  }
  return total;
}

float CXfont3::puts(float width, const CXmatTransform3& m, const char* text, unsigned flags, float spacing,
                    int n) const {
  const float rowHeight = lineHeight();
  float y = 0;
  forLines(text, clampedLength(text, n), width, spacing, [&](size_t start, size_t length) {
    const float free = width - this->width(text + start, spacing, int(length));
    const float x = (flags & kFont3Right) ? free : (flags & kFont3Centre) ? free / 2 : 0.0f;
    CXmatTransform3 line = m;
    line.rT(CXvec3(x, y, 0));
    puts(line, text + start, spacing, int(length));
    y += rowHeight;
  });
  return y;
}
