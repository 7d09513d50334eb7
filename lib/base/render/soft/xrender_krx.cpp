// KRX: the 8-bit palettised software render driver. The data layer converts texels to indices of the colour
// table in force; each triangle is walked at once with a floor-divided integer edge walker into the locked back
// buffer. No depth buffer, sorting, blending or culling: the triangles of a frame cover each other in the order
// they come. They are kept until the frame is drawn (at its end, or when 2D drawing, a colour table or a texture's
// end needs it) and then walked last first, each line skipping the pixels a later triangle covered: every pixel is
// written once, with the texel or colour of the last triangle over it.
#include "render/soft/xrender_krx.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/xmem.h"
#include "data/xbit.h"
#include "data/xlanguage.h"
#include "debug/lib/libmain.h"
#include "platform/surface.h"
#include "render/soft/xrender_soft.h"
#include "render/soft/xrender_softdrv.h"
#include "render/xbuf.h"
#include "render/xdxhelp.h"
#include "render/xrender.h"
#include "render/xrender_entries.h"
#include "render/xscrdump.h"

namespace {

using platform::Surface;

constexpr unsigned kEnumFlag = 0x200;
constexpr int kEnumOrder = 900;  // after OpenGL, before KRZ
constexpr const char* kName = "KRX";

// The current texture: its entry stays locked while it is current.
struct Texture {
  std::unique_ptr<CXrenderEntry> entry;
  const uint8_t* texels = nullptr;
  int width = 0, height = 0;
  unsigned stride = 1;    // bytes per texel; the index is the first byte
  unsigned headroom = 0;  // bytes of the entry before the texels
};

struct Driver {
  struct InitArgs {
    int driver = 0, flags = 0;
    unsigned width = 0, height = 0;
    HWND hwnd = nullptr;
    bool windowed = false;
  } initStruct;
  XSoft::Display display;
  std::shared_ptr<Surface> lpDDS, lpDDSback;  // the chain's front and first back buffer
  unsigned scrBr = 0, scrHo = 0;
  unsigned char* lockPtr = nullptr;
  unsigned lockPitch = 0;
  bool inFrame = false;
  int skippedFrames = 0;
  int clutMatches = 0;
  unsigned curTexture = 0, curSub = 0;
  unsigned curClut = 0;
  Texture tex;
  int texSlot = -1;  // the current texture's place in frameTextures once a kept triangle uses it
  std::array<uint8_t, 512> lookupRGB{};
  // The frame's kept triangles, the textures they use and the entries of those no longer current (kept locked).
  struct FrameTriangle {
    D3DTLVERTEX a, b, c;
    int texture = -1;  // in frameTextures; -1: one colour
    uint8_t colour = 0;
  };
  std::vector<FrameTriangle> frameTriangles;
  std::vector<TXrenderKRXTexels> frameTextures;
  std::vector<std::unique_ptr<CXrenderEntry>> retired;
  std::array<uint8_t, 768> palette{};
};

Driver& drv() {
  static Driver d;
  return d;
}

int64_t floorDiv(int64_t n, int64_t d) {
  int64_t q = n / d;
  if ((n % d != 0) && ((n < 0) != (d < 0))) --q;
  return q;
}

// ---- textures ----

void dropTexture() {
  Driver& d = drv();
  if (d.texSlot >= 0 && d.tex.entry) d.retired.push_back(std::move(d.tex.entry));
  d.texSlot = -1;
  d.tex = Texture{};
}

void resetTextureState() {
  Driver& d = drv();
  if (d.curTexture != 0 && XRender::viewMode == 0) {
    d.curTexture = d.curSub = 0;
    dropTexture();
  }
}

void loadTexture(unsigned id, unsigned sub) {
  Driver& d = drv();
  dropTexture();
  if (id == 0) return;
  auto entry = std::make_unique<CXrenderEntry>(id, sub, 4, 12);
  TXdxhelpTexHdr hdr;
  if (!entry->valid() || !hdr.read(entry->payload())) return;
  const unsigned stride = GLdxhelpTexelBytes(hdr.flags);
  if (hdr.width == 0 || hdr.height == 0 || hdr.width > 4096 || hdr.height > 4096 ||
      !entry->has(hdr.level0, size_t(hdr.width) * hdr.height * stride)) {
    D_safelog("KRX: Textur #%08x beschädigt\n", id);
    return;
  }
  d.tex.texels = entry->payloadData() + hdr.level0;
  d.tex.width = int(hdr.width);
  d.tex.height = int(hdr.height);
  d.tex.stride = stride;
  d.tex.headroom = unsigned(d.tex.texels - entry->data());
  d.tex.entry = std::move(entry);
}

// ---- the edge walker ----

// A vertex in 28.4 fixed point with its texel coordinates.
struct Point {
  int32_t x = 0, y = 0;
  double u = 0, v = 0;
};

// x walks in whole pixels with an error term; u and v in 16.16 texels held in 64 bits, since a texture repeated
// many times across a triangle, or a sub-pixel triangle spanning a repeat, passes the 32-bit range. Only a left
// edge's u and v are read, so a right edge steps x alone. The error term's carry is taken without a branch: it
// comes at no pattern a predictor learns.
struct Edge {
  int32_t x = 0, xStep = 0, errStep = 0, denom = 1, err = 0, y = 0, lines = 0;
  int64_t u = 0, uStep = 0, uStepPlus = 0, v = 0, vStep = 0, vStepPlus = 0;
  template <bool texels>
  void step() {
    err += errStep;
    const int32_t carry = err >= denom ? 1 : 0;
    err -= denom & -carry;
    x += xStep + carry;
    if constexpr (texels) {
      const int64_t mask = -int64_t(carry);
      u += uStep + ((uStepPlus - uStep) & mask);
      v += vStep + ((vStepPlus - vStep) & mask);
    }
    y += 1;
  }
};

// Texel gradients of the current triangle (texels per pixel) and their 16.16 whole steps.
struct Gradients {
  double dudx = 0, dudy = 0, dvdx = 0, dvdy = 0;
  int64_t dUdXint = 0, dVdXint = 0;
};

// Texels to 16.16, bounded to +-2^24 texels so that any walk over a screen line and column stays inside 64 bits.
int64_t toFixed(double texels) {
  constexpr double kLimit = double(int64_t{1} << 40);
  return static_cast<int64_t>(std::clamp(std::trunc(texels * 65536.0), -kLimit, kLimit));
}

Edge calcEdge(const Point& from, const Point& to, const Gradients& g) {
  Edge e;
  const int64_t first = floorDiv(int64_t(from.y) + 15, 16);
  const int64_t last = floorDiv(int64_t(to.y) + 15, 16);
  e.y = int32_t(first);
  if (last <= first) return e;
  e.lines = int32_t(last - first);
  const int64_t dN = int64_t(to.y) - from.y, dM = int64_t(to.x) - from.x;
  const int64_t den = 16 * dN;
  const int64_t num = (first * 16 - from.y) * dM - 1 + (int64_t(from.x) + 16) * dN;
  const int64_t x = floorDiv(num, den);
  const int64_t xStep = floorDiv(16 * dM, den);
  e.x = int32_t(x);
  e.err = int32_t(num - x * den);
  e.xStep = int32_t(xStep);
  e.errStep = int32_t(16 * dM - xStep * den);
  e.denom = int32_t(den);
  const double px = double(x * 16 - from.x) / 16.0, py = double(first * 16 - from.y) / 16.0;
  e.u = toFixed(from.u + px * g.dudx + py * g.dudy);
  e.v = toFixed(from.v + px * g.dvdx + py * g.dvdy);
  e.uStep = toFixed(g.dudy + double(xStep) * g.dudx);
  e.vStep = toFixed(g.dvdy + double(xStep) * g.dvdx);
  e.uStepPlus = e.uStep + g.dUdXint;
  e.vStepPlus = e.vStep + g.dVdXint;
  return e;
}

// Which pixels of each line the triangles drawn so far this frame (walked last first) cover: sorted, disjoint
// [start, end) runs per line.
class Coverage {
 public:
  void reset(size_t lines, int width) {
    if (runs_.size() < lines) runs_.resize(lines);
    for (auto& line : runs_) line.clear();
    full_.assign(lines, 0);
    width_ = width;
  }
  // Whether every line of [y0, y1] is covered from edge to edge.
  bool linesFull(int y0, int y1) const {
    for (int y = y0; y <= y1; ++y)
      if (!full_[size_t(y)]) return false;
    return true;
  }
  // Calls visit(a, b) for each run of [x0, x1) on line y not covered yet, then covers [x0, x1).
  template <class Visit>
  void cover(size_t y, int x0, int x1, Visit&& visit) {
    if (full_[y]) return;
    std::vector<Run>& line = runs_[y];
    if (line.empty()) {
      visit(x0, x1);
      line.push_back({x0, x1});
      if (x0 <= 0 && x1 >= width_) full_[y] = 1;
      return;
    }
    const auto first = std::lower_bound(line.begin(), line.end(), x0, [](const Run& r, int x) { return r.end < x; });
    Run merged{x0, x1};
    int x = x0;
    auto last = first;
    for (; last != line.end() && last->start <= x1; ++last) {
      if (last->start > x) visit(x, last->start);
      x = std::max(x, last->end);
      merged.start = std::min(merged.start, last->start);
      merged.end = std::max(merged.end, last->end);
    }
    if (x < x1) visit(x, x1);
    if (merged.start <= 0 && merged.end >= width_) full_[y] = 1;
    if (first == last) {
      line.insert(first, merged);
      return;
    }
    *first = merged;
    line.erase(first + 1, last);
  }

 private:
  struct Run {
    int start, end;
  };
  std::vector<std::vector<Run>> runs_;
  std::vector<uint8_t> full_;  // lines covered from edge to edge
  int width_ = 0;
};

Coverage& coverage() {
  static Coverage c;
  return c;
}

// What a span writes: the texture (null texels: one colour) and the colour.
struct SpanSource {
  const TXrenderKRXTexels& texture;
  uint8_t colour;
};

// Draws the pixels of the line's [left.x, right.x) on the surface that no later triangle covers.
void drawSpan(const Driver& d, Coverage& covered, const Edge& left, const Edge& right, const SpanSource& source,
              const Gradients& g) {
  if (left.y < 0 || left.y >= int(d.scrHo)) return;
  const int x0 = std::max(left.x, 0), x1 = std::min(right.x, int(d.scrBr));
  if (x0 >= x1) return;
  uint8_t* out = d.lockPtr + size_t(left.y) * d.lockPitch;
  covered.cover(size_t(left.y), x0, x1, [&](int a, int b) {
    XSoft::sw_pixels_drawn += uint64_t(b - a);
    if (!source.texture.texels) {
      std::memset(out + a, source.colour, size_t(b - a));
      return;
    }
    const int skip = a - left.x;
    const int64_t u = left.u + skip * g.dUdXint, v = left.v + skip * g.dVdXint;
    GLrenderKRXTexelRow(source.texture, u, v, g.dUdXint, g.dVdXint, out + a, b - a);
  });
}

Point toPoint(const D3DTLVERTEX& v, const TXrenderKRXTexels& t) {
  Point p;
  p.x = int32_t(std::trunc(16.0f * v.sx));
  p.y = int32_t(std::trunc(16.0f * v.sy));
  if (t.texels) {
    p.u = double(t.width - 1) * double(v.tu) + 0.5;
    p.v = double(t.height - 1) * double(v.tv) + 0.5;
  }
  return p;
}

bool finiteTexel(const D3DTLVERTEX& v) { return std::isfinite(v.tu) && std::isfinite(v.tv); }

// Moves u and v by whole texture repeats so that the smallest lies in the first one: a texture repeated from far
// out walks the same texels with small numbers.
void startInFirstRepeat(Point* p, const TXrenderKRXTexels& t) {
  const auto shift = [&](double Point::*m, double size) {
    const double lowest = std::min({p[0].*m, p[1].*m, p[2].*m});
    const double repeats = std::floor(lowest / size) * size;
    for (int i = 0; i < 3; ++i) p[i].*m -= repeats;
  };
  shift(&Point::u, double(t.width));
  shift(&Point::v, double(t.height));
}

bool onFixedRange(const D3DTLVERTEX& v) {
  constexpr float kLimit = 1 << 20;  // 28.4 products stay within 64 bits
  return std::isfinite(v.sx) && std::isfinite(v.sy) && std::abs(v.sx) < kLimit && std::abs(v.sy) < kLimit;
}

// Keeps a triangle for the frame's drawing, with its texture or colour.
void triangle(const D3DTLVERTEX& a, const D3DTLVERTEX& b, const D3DTLVERTEX& c) {
  Driver& d = drv();
  if (!d.inFrame || !d.lockPtr) return;
  if (!onFixedRange(a) || !onFixedRange(b) || !onFixedRange(c)) return;
  const Texture& t = d.tex;
  if (t.texels && !(finiteTexel(a) && finiteTexel(b) && finiteTexel(c))) return;
  Driver::FrameTriangle kept{a, b, c};
  if (t.texels) {
    if (d.texSlot < 0) {
      d.texSlot = int(d.frameTextures.size());
      d.frameTextures.push_back({t.texels, t.width, t.height, t.stride, t.headroom});
    }
    kept.texture = d.texSlot;
  } else {
    if (d.curTexture != 0) return;  // a texture that could not be read
    const uint32_t col = a.color;
    kept.colour = d.lookupRGB[((col >> 21) & 7) * 64 + ((col >> 13) & 7) * 8 + ((col >> 5) & 7)];
  }
  d.frameTriangles.push_back(kept);
}

// Walks a kept triangle's lines into the back buffer.
void rasterize(const D3DTLVERTEX& a, const D3DTLVERTEX& b0, const D3DTLVERTEX& c0, const SpanSource& source) {
  const Driver& d = drv();
  const TXrenderKRXTexels& t = source.texture;
  const D3DTLVERTEX* b = &b0;
  const D3DTLVERTEX* c = &c0;
  if ((c->sx - b->sx) * (b->sy - a.sy) > (b->sx - a.sx) * (c->sy - b->sy)) std::swap(b, c);
  Point p[3] = {toPoint(a, t), toPoint(*b, t), toPoint(*c, t)};
  if (t.texels) startInFirstRepeat(p, t);
  const int64_t den = (int64_t(p[0].y) - p[2].y) * (int64_t(p[1].x) - p[2].x) / 16 -
                      (int64_t(p[1].y) - p[2].y) * (int64_t(p[0].x) - p[2].x) / 16;
  if (den == 0) return;
  Gradients g;
  if (t.texels) {
    const double dd = double(den) * 16.0;  // in 1/256 square pixels, as the 28.4 products
    const auto gx = [&](double Point::*m) {
      return ((p[1].*m - p[2].*m) * double(p[0].y - p[2].y) - (p[0].*m - p[2].*m) * double(p[1].y - p[2].y)) * 16.0 /
             dd;
    };
    const auto gy = [&](double Point::*m) {
      return ((p[0].*m - p[2].*m) * double(p[1].x - p[2].x) - (p[1].*m - p[2].*m) * double(p[0].x - p[2].x)) * 16.0 /
             dd;
    };
    g.dudx = gx(&Point::u), g.dudy = gy(&Point::u), g.dvdx = gx(&Point::v), g.dvdy = gy(&Point::v);
    g.dUdXint = toFixed(g.dudx);
    g.dVdXint = toFixed(g.dvdx);
  }
  std::sort(p, p + 3, [](const Point& l, const Point& r) { return l.y < r.y; });
  const Point &top = p[0], &middle = p[1], &bottom = p[2];
  // A triangle whose lines later ones covered from edge to edge draws nothing.
  Coverage& covered = coverage();
  const int firstLine = int(std::max<int64_t>(floorDiv(top.y, 16), 0));
  const int lastLine = int(std::min<int64_t>(floorDiv(int64_t(bottom.y) + 15, 16), int64_t(d.scrHo) - 1));
  if (firstLine > lastLine || covered.linesFull(firstLine, lastLine)) return;
  // Middle vertex left of the long edge: the short edges are the left side.
  const int64_t side = (int64_t(bottom.x) - top.x) * (int64_t(middle.y) - top.y) -
                       (int64_t(middle.x) - top.x) * (int64_t(bottom.y) - top.y);
  const bool middleLeft = side > 0;
  Edge longEdge = calcEdge(top, bottom, g);
  Edge shortEdges[2] = {calcEdge(top, middle, g), calcEdge(middle, bottom, g)};
  const auto walk = [&]<bool texels>() {
    for (Edge& s : shortEdges) {
      Edge& l = middleLeft ? s : longEdge;
      Edge& r = middleLeft ? longEdge : s;
      for (int i = 0; i < s.lines; ++i) {
        if (longEdge.y >= int(d.scrHo)) return;
        if (longEdge.y >= 0) drawSpan(d, covered, l, r, source, g);
        l.template step<texels>();
        r.template step<false>();
      }
    }
  };
  if (t.texels)
    walk.template operator()<true>();
  else
    walk.template operator()<false>();
}

// Draws the frame's kept triangles, last first, and lets go of the textures only they used.
void drawKept() {
  Driver& d = drv();
  if (!d.frameTriangles.empty() && d.inFrame && d.lockPtr) {
    coverage().reset(d.scrHo, int(d.scrBr));
    const TXrenderKRXTexels none;
    for (auto k = d.frameTriangles.rbegin(); k != d.frameTriangles.rend(); ++k)
      rasterize(k->a, k->b, k->c, SpanSource{k->texture >= 0 ? d.frameTextures[size_t(k->texture)] : none, k->colour});
  }
  d.frameTriangles.clear();
  d.frameTextures.clear();
  d.retired.clear();
  d.texSlot = -1;
}

void krxDraw(D3DPRIMITIVETYPE type, D3DTLVERTEX* v, unsigned long n) { XSoft::drawPlain(type, v, n, triangle); }
void krxDrawIndex(D3DPRIMITIVETYPE type, D3DTLVERTEX* v, unsigned long nv, unsigned short* idx, unsigned long ni) {
  XSoft::drawIndexed(type, v, nv, idx, ni, triangle);
}
void krxDraw2(D3DPRIMITIVETYPE type, unsigned fvf, void* vertices, unsigned count) {
  auto v = XSoft::fromFlexible(fvf, vertices, count);
  if (!v.empty()) krxDraw(type, v.data(), v.size());
}
void krxDrawIndex2(D3DPRIMITIVETYPE type, unsigned fvf, void* vertices, unsigned nv, unsigned short* idx, unsigned ni) {
  auto v = XSoft::fromFlexible(fvf, vertices, nv);
  if (!v.empty()) krxDrawIndex(type, v.data(), v.size(), idx, ni);
}

// ---- surfaces and the frame ----

bool restoreAll() {
  Driver& d = drv();
  if (!d.display.opened()) return false;
  for (int i = 0; i < 3 && d.display.chain().lost(); ++i) d.display.chain().restore();
  return !d.display.chain().lost();
}

void skipFrame() {
  ++drv().skippedFrames;
  D_safelog("KRX: Fläche bleibt verloren, Bild ausgelassen\n");
}

void unlockBack() {
  Driver& d = drv();
  if (d.lockPtr && d.lpDDSback) d.lpDDSback->unlock();
  d.lockPtr = nullptr;
}

void krxBegin() {
  Driver& d = drv();
  if (!d.lpDDSback || d.inFrame) return;
  const bool wasLost = d.lpDDSback->lost();
  if (!XSoft::lockSurface(*d.lpDDSback, d.lockPtr, d.lockPitch, kName)) {
    d.lockPtr = nullptr;
    ++d.skippedFrames;
    return;
  }
  d.inFrame = true;
  if (wasLost) resetTextureState();
}

void krxEnd() {
  Driver& d = drv();
  if (!d.inFrame) return;
  drawKept();
  d.inFrame = false;
  unlockBack();
}

void krxClear(bool zOnly) {
  Driver& d = drv();
  if (zOnly || !d.lpDDSback) return;
  drawKept();
  if (!XSoft::restoreSurface(*d.lpDDSback)) {
    skipFrame();
    return;
  }
  d.lpDDSback->fill(nullptr, 0);
}

// Shows the back buffer: the front surface takes its pixels and palette (the headless display keeps them).
void krxSwap(unsigned, unsigned) {
  Driver& d = drv();
  if (!d.lpDDS) return;
  const bool wasLost = d.lpDDS->lost() || d.lpDDSback->lost();
  if (!restoreAll()) {
    skipFrame();
    return;
  }
  if (wasLost) resetTextureState();
  if (d.display.chain().flip() == platform::SurfaceResult::lost && restoreAll()) {
    resetTextureState();
    d.display.chain().flip();
  }
}

void buildColourCube(const uint8_t* pal) {
  Driver& d = drv();
  for (int r = 0; r < 8; ++r)
    for (int g = 0; g < 8; ++g)
      for (int b = 0; b < 8; ++b)
        d.lookupRGB[size_t(r * 64 + g * 8 + b)] = GLrenderKRXNearest(pal, 255 * r / 7, 255 * g / 7, 255 * b / 7);
  ++d.clutMatches;
}

void krxClut(unsigned id) {
  Driver& d = drv();
  if (id == d.curClut || !d.lpDDS) return;
  drawKept();
  d.curClut = id;
  // The data layer delivers texels as indices of this table from now on; the current texture was converted
  // differently and its entry may be gone.
  d.curTexture = d.curSub = 0;
  dropTexture();
  GLbitSetFormat(id);
  // A colour lookup entry has no entry header: the 768 palette bytes come first.
  const auto* table = static_cast<const uint8_t*>(GLbitGet(id, 0, 5, 13));
  if (!table || GLmemLength(table) < 768) {
    D_safelog("KRX: Farbtabelle #%08x fehlt\n", id);
    return;
  }
  std::memcpy(d.palette.data(), table, 768);
  buildColourCube(d.palette.data());
  if (XSoft::restoreSurface(*d.lpDDS)) d.lpDDS->fill(nullptr, 0);
  std::array<uint32_t, 256> rgb{};
  for (unsigned i = 0; i < 256; ++i)
    rgb[i] = (uint32_t(d.palette[3 * i]) << 16) | (uint32_t(d.palette[3 * i + 1]) << 8) | d.palette[3 * i + 2];
  d.display.chain().setPalette(rgb);
}

void release() {
  Driver& d = drv();
  d.frameTriangles.clear();
  d.frameTextures.clear();
  d.retired.clear();
  d.texSlot = -1;
  if (d.inFrame) unlockBack();
  d.inFrame = false;
  d.curTexture = d.curSub = 0;
  dropTexture();
  d.lpDDS.reset();
  d.lpDDSback.reset();
  d.display.close();
}

bool start(HWND hwnd, int driver, unsigned width, unsigned height, int flags, bool windowed) {
  Driver& d = drv();
  release();
  d.initStruct = {driver, flags, width, height, hwnd, windowed};
  d.display.open(hwnd, windowed, int(width), int(height), platform::PixelFormat::indexed8(), flags);
  d.lpDDS = d.display.chain().front();
  d.lpDDSback = d.display.chain().back();
  d.scrBr = width, d.scrHo = height;
  d.curClut = 0;
  d.skippedFrames = 0;
  d.clutMatches = 0;
  d.lookupRGB.fill(0);
  XRender::info = XRender::rend[driver].info;
  if (!(flags & kRenderZBuffer)) XRender::info.zBuffer = false;
  XRender::viewMode = 0;
  return true;
}

bool krxInit(HWND hwnd, int driver, int mode, int flags) {
  if (driver < 0 || driver >= XRender::nrRend) return false;
  const auto& modes = XRender::rend[driver].modes;
  if (mode < 0 || size_t(mode) >= modes.size()) return false;
  return start(hwnd, driver, modes[size_t(mode)].width, modes[size_t(mode)].height, flags, false);
}

// Windowed start at any size up to the tallest mode and the widest screen the rasterizer takes.
bool krxInitWindow(HWND hwnd, int driver, unsigned width, unsigned height, int flags) {
  if (driver < 0 || driver >= XRender::nrRend || width == 0 || height == 0 || height > unsigned(XSoft::kMaxLines) ||
      width > unsigned(XSoft::kMaxWidth))
    return false;
  return start(hwnd, driver, width, height, flags, true);
}

void krxExit() {
  release();
  drv().curClut = 0;
  GLbitSetFormat();
}

void krxReInit() {
  Driver& d = drv();
  const unsigned clut = d.curClut;
  const Driver::InitArgs a = d.initStruct;
  krxExit();
  start(a.hwnd, a.driver, a.width, a.height, a.flags, a.windowed);
  if (clut) krxClut(clut);
}

void krxSize(unsigned& w, unsigned& h) { w = drv().scrBr, h = drv().scrHo; }

void krxDump() {
  Driver& d = drv();
  if (!d.lpDDS) return;
  unsigned char* px = nullptr;
  unsigned pitch = 0;
  if (!XSoft::lockSurface(*d.lpDDS, px, pitch, kName)) return;
  GLscrdumpDumpTGA(px, d.scrBr, d.scrHo, pitch, d.palette.data(), nullptr);
  d.lpDDS->unlock();
}

bool krxZIsNormal() { return true; }

void krxStateTexture(unsigned id, unsigned sub) {
  Driver& d = drv();
  if ((id == d.curTexture && sub == d.curSub) || XRender::viewMode != 0) return;
  d.curTexture = id, d.curSub = sub;
  loadTexture(id, sub);
}

void krxStateTexture2(int stage, unsigned id, unsigned sub) {
  if (stage == 0) krxStateTexture(id, sub);
}

void krxTexInvalidate(unsigned id, unsigned sub) {
  Driver& d = drv();
  drawKept();
  if (d.tex.entry && d.tex.entry->id() == id && d.curSub == sub) {
    d.curTexture = d.curSub = 0;
    dropTexture();
  }
  if (GLmemFind(id, sub)) GLmemFree(id, sub);
}

std::unique_ptr<CXbuf> krxGetBackBuffer() {
  Driver& d = drv();
  if (!d.lpDDSback) return nullptr;
  // Inside a frame the kept triangles are drawn first: the 2D drawing made through this buffer goes over them.
  drawKept();
  if (d.lpDDSback->lost()) {
    XSoft::restoreSurface(*d.lpDDSback);
    resetTextureState();
  }
  return std::make_unique<CXbuf>(d.lpDDSback);
}

std::shared_ptr<platform::Surface> krxGetFrontBuffer() { return drv().lpDDS; }

bool krxStateValid(int) { return false; }
unsigned krxHasGammaControl() { return 0; }
void krxGetGamma(int&, int&) {}

template <class... A>
void nothing(A...) {}

// ---- enumeration ----

void enumerate(unsigned) {
  XRender::tRenderer* r = XRender::add();
  if (!r) return;
  std::snprintf(r->description, sizeof r->description, "%s", GLlanguageString(0x40001));
  std::snprintf(r->name, sizeof r->name, "%s", kName);
  r->info.maxTexture = 1024;
  r->renderDepths = kDepth8;
  r->zDepths = 0;
  r->videoMemory = 0;
  r->noZNeeded = true;
  for (const auto& [w, h] : XSoft::displaySizes())
    if (w > 0 && h > 0 && h <= unsigned(XSoft::kMaxLines) && w <= unsigned(XSoft::kMaxWidth))
      r->modes.push_back({w, h, 0, 0});
  if (r->modes.empty()) {
    --XRender::nrRend;  // no mode: not registered
    return;
  }
  r->info.functions = GLrenderKRXTable();
}

}  // namespace

uint8_t GLrenderKRXNearest(const uint8_t* pal, int r, int g, int b) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 256; ++i) {
    const long dr = pal[3 * i] - r, dg = pal[3 * i + 1] - g, db = pal[3 * i + 2] - b;
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) best = i, bestDistance = distance;
  }
  return uint8_t(best);
}

namespace {

// v moved into [0, size): the floor modulo. (v mod (texels << 16)) >> 16 is (v >> 16) mod texels.
int64_t wrapFixed(int64_t v, int64_t size) {
  const int64_t r = v % size;
  return r < 0 ? r + size : r;
}

bool powerOfTwo(unsigned n) { return n != 0 && (n & (n - 1)) == 0; }

// Where a texel lies in a texture whose sides and texel size are powers of two: its offset is masked out of u and
// v. Their low 32 bits suffice, since 2^32 is a whole number of repeats of any side up to 2^16 texels, so the walk
// wraps without a test.
struct MaskedWalk {
  int uShift, vShift;
  uint32_t uMask, vMask;
  explicit MaskedWalk(const TXrenderKRXTexels& t) {
    const int strideBits = std::countr_zero(t.stride), rowBits = std::countr_zero(unsigned(t.width)) + strideBits;
    uShift = 16 - strideBits, vShift = 16 - rowBits;
    uMask = uint32_t(t.width - 1) << strideBits, vMask = uint32_t(t.height - 1) << rowBits;
  }
  uint32_t at(uint32_t u, uint32_t v) const { return ((u >> uShift) & uMask) | ((v >> vShift) & vMask); }
};

void maskedRow(const uint8_t* texels, const MaskedWalk& m, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
               uint8_t* out, int n) {
  for (int x = 0; x < n; ++x, u += du, v += dv) out[x] = texels[m.at(u, v)];
}

// Eight pixels at a time: the offsets on 32-bit lanes, the texels gathered as the last byte of the four bytes that
// end at each (the texture's entry holds its header before the texels, so these reads stay inside it).
[[gnu::target("avx2")]] void maskedRowAvx2(const uint8_t* texels, const MaskedWalk& m, uint32_t u, uint32_t v,
                                           uint32_t du, uint32_t dv, uint8_t* out, int n) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i us = _mm256_add_epi32(_mm256_set1_epi32(int(u)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(du))));
  __m256i vs = _mm256_add_epi32(_mm256_set1_epi32(int(v)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(dv))));
  const __m256i du8 = _mm256_set1_epi32(int(du * 8)), dv8 = _mm256_set1_epi32(int(dv * 8));
  const __m128i uShift = _mm_cvtsi32_si128(m.uShift), vShift = _mm_cvtsi32_si128(m.vShift);
  const __m256i uMask = _mm256_set1_epi32(int(m.uMask)), vMask = _mm256_set1_epi32(int(m.vMask));
  const __m256i lastBytes = _mm256_setr_epi8(3, 7, 11, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 3, 7, 11, 15,
                                             -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const auto* base = reinterpret_cast<const int*>(texels - 3);
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    const __m256i at = _mm256_or_si256(_mm256_and_si256(_mm256_srl_epi32(us, uShift), uMask),
                                       _mm256_and_si256(_mm256_srl_epi32(vs, vShift), vMask));
    const __m256i picked = _mm256_shuffle_epi8(_mm256_i32gather_epi32(base, at, 1), lastBytes);
    const uint32_t low = uint32_t(_mm256_cvtsi256_si32(picked));
    const uint32_t high = uint32_t(_mm_cvtsi128_si32(_mm256_extracti128_si256(picked, 1)));
    std::memcpy(out + x, &low, 4);
    std::memcpy(out + x + 4, &high, 4);
    us = _mm256_add_epi32(us, du8);
    vs = _mm256_add_epi32(vs, dv8);
  }
  maskedRow(texels, m, u + uint32_t(x) * du, v + uint32_t(x) * dv, du, dv, out + x, n - x);
}

bool hasAvx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

}  // namespace

// Power-of-two textures (the usual ones) wrap by masking. Otherwise a line inside the texture walks as it is;
// one that is not has u and v taken into [0, size << 16) once, as are the steps, so each pixel's step needs one
// conditional subtract and no division.
void GLrenderKRXTexelRow(const TXrenderKRXTexels& t, int64_t u, int64_t v, int64_t du, int64_t dv, uint8_t* out,
                         int n) {
  if (n <= 0 || !t.texels || t.width <= 0 || t.height <= 0) return;
  if (powerOfTwo(unsigned(t.width)) && powerOfTwo(unsigned(t.height)) && powerOfTwo(t.stride) && t.stride <= 8 &&
      t.width <= 4096 && t.height <= 4096) {
    const MaskedWalk m(t);
    const uint32_t u32 = uint32_t(uint64_t(u)), v32 = uint32_t(uint64_t(v));
    const uint32_t du32 = uint32_t(uint64_t(du)), dv32 = uint32_t(uint64_t(dv));
    if (n >= 8 && t.headroom >= 3 && hasAvx2())
      maskedRowAvx2(t.texels, m, u32, v32, du32, dv32, out, n);
    else
      maskedRow(t.texels, m, u32, v32, du32, dv32, out, n);
    return;
  }
  const size_t rowBytes = size_t(t.width) * t.stride;
  const int64_t uSize = int64_t(t.width) << 16, vSize = int64_t(t.height) << 16;
  const int64_t uEnd = u + int64_t(n - 1) * du, vEnd = v + int64_t(n - 1) * dv;
  if (std::min(u, uEnd) >= 0 && std::max(u, uEnd) < uSize && std::min(v, vEnd) >= 0 && std::max(v, vEnd) < vSize) {
    for (int x = 0; x < n; ++x, u += du, v += dv)
      out[x] = t.texels[size_t(v >> 16) * rowBytes + size_t(u >> 16) * t.stride];
    return;
  }
  u = wrapFixed(u, uSize), v = wrapFixed(v, vSize);
  du = wrapFixed(du, uSize), dv = wrapFixed(dv, vSize);
  for (int x = 0; x < n; ++x) {
    out[x] = t.texels[size_t(v >> 16) * rowBytes + size_t(u >> 16) * t.stride];
    u += du;
    if (u >= uSize) u -= uSize;
    v += dv;
    if (v >= vSize) v -= vSize;
  }
}

void GLrenderKRXRegister() { GLrenderAddEnumerator(kEnumOrder, kEnumFlag, enumerate); }
void GLrenderKRXUnregister() { GLrenderRemoveEnumerator(enumerate); }

TXrenderKRXStats GLrenderKRXStats() {
  const Driver& d = drv();
  return {d.lpDDS.get(), d.lpDDSback.get(), d.curClut, d.skippedFrames, d.clutMatches};
}

const std::array<uint8_t, 512>& GLrenderKRXColourCube() { return drv().lookupRGB; }

TXrenderFunc GLrenderKRXTable() {
  TXrenderFunc f{};
  f.Init = krxInit, f.InitWindow = krxInitWindow, f.Size = krxSize, f.ReInit = krxReInit, f.Exit = krxExit;
  f.Dump = krxDump, f.Clear = krxClear, f.ZIsNormal = krxZIsNormal, f.Swap = krxSwap, f.Begin = krxBegin;
  f.End = krxEnd, f.Draw = krxDraw, f.Clut = krxClut, f.DrawIndex = krxDrawIndex;
  f.StateTexture = krxStateTexture, f.StateShading = nothing<bool>, f.StateVertexAlpha = nothing<bool>;
  f.StateAlphaBlend = nothing<int, int>, f.StateFog = nothing<int>,
  f.StateFogColor = nothing<unsigned, unsigned, unsigned>;
  f.StateCulling = nothing<bool>, f.StateSpecular = nothing<int>, f.StateFilter = nothing<int>;
  f.StateMipmap = nothing<int, int>, f.StateZRead = nothing<int>, f.StateZWrite = nothing<bool>;
  f.StateShader = nothing<int>, f.StateTexAddress = nothing<int>, f.StateAlphaTest = nothing<int, int>;
  f.ShaderTable = nothing<int, unsigned long*>,
  f.ShaderTableCol = nothing<int, unsigned long, unsigned long, unsigned long>;
  f.FogTableExp = nothing<float>, f.FogTableExp2 = nothing<float>, f.FogTableLinear = nothing<float, float>;
  f.TexInvalidate = krxTexInvalidate, f.GetBackBuffer = krxGetBackBuffer, f.GetFrontBuffer = krxGetFrontBuffer;
  f.Flush = [] {}, f.alphaSort = nothing<int>, f.Draw2 = krxDraw2, f.DrawIndex2 = krxDrawIndex2;
  f.StateTexture2 = krxStateTexture2, f.StateTexAddress2 = nothing<int, int>, f.StateValid = krxStateValid;
  f.StateSet = nothing<int>, f.hasGammaControl = krxHasGammaControl, f.getGamma = krxGetGamma;
  f.setGamma = nothing<int, int>, f.globalFilter = nothing<int>, f.preload = nothing<unsigned, unsigned>;
  return f;
}
