// KRZ: the 16-bit software render driver. Opaque triangles go straight into the span buffer; see-through ones
// are kept and drawn back to front at End. Textures are converted once per id into 16-bit texels through their
// colour table (palette entry 0 becomes a key colour no other entry has) and cached by id.
#include "render/soft/xrender_krz.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cstring>
#include <deque>
#include <memory>
#include <unordered_map>

#include "data/xlanguage.h"
#include "debug/lib/libmain.h"
#include "platform/surface.h"
#include "platform/window.h"
#include "render/soft/xrender_soft.h"
#include "render/soft/xrender_softdrv.h"
#include "render/xbuf.h"
#include "render/xdxhelp.h"
#include "render/xrender.h"
#include "render/xrender_entries.h"
#include "render/xscrdump.h"

namespace {

using platform::Surface;
using platform::SurfaceResult;

constexpr int kCacheEntries = 1000;
// Textures wider or taller are refused; the trim at the end of a frame keeps room for two of the largest, so that
// a frame's own textures are never converted anew in the next one.
constexpr unsigned kMaxTextureSide = 1024;
constexpr unsigned kCacheTrimBytes = 2 * kMaxTextureSide * kMaxTextureSide * 2;
// Textures the table let go for want of entries are kept aside up to these bounds.
constexpr size_t kSpareEntries = 4 * kCacheEntries;
constexpr size_t kSpareBytes = kCacheTrimBytes;
constexpr int kColourTables = 64;
constexpr unsigned kMaxModeHeight = XSoft::kMaxLines;
constexpr unsigned kMaxModeWidth = XSoft::kMaxWidth;
constexpr unsigned kEnumFlag = 0x400;
constexpr int kEnumOrder = 910;

// One cached texture: texels in rows padded to a power-of-two pitch (its age stands in Driver::ages).
struct TXrenderKRZtc {
  unsigned id = 0;
  uint8_t log2 = 0;
  uint8_t smallType = 3, bigType = 4;
  int width = 0, height = 0;
  uint16_t key = 0;
  std::vector<uint16_t> texels;
  bool seeThrough = false;
};

// How a textured triangle meets the frame: written, multiplying the frame's pixel by the texel (once or twice),
// added to it tinted by the triangle's colour, or mixed over it at the triangle's alpha (untextured triangles are
// written or mixed).
enum class Blend : uint8_t { write, modulate, modulateTwice, add, alpha };

// A see-through triangle kept for End: its vertices, texture id (0: untextured), depth key (sum of 1/w), texture
// addressing, blend and the alpha (0..32) of a mixing blend.
struct TXrenderTri {
  XSoft::sw_vert v[3];
  unsigned texture = 0;
  float key = 0;
  bool wrap = false;
  Blend blend = Blend::write;
  uint8_t alpha = 32;
};

// Converted textures the table let go for want of entries (not for memory, nor invalidated): a texture that comes
// back takes its texels from here instead of being fetched and converted again. The longest kept go first.
struct Spare {
  struct Kept {
    uint64_t stamp = 0;
    TXrenderKRZtc entry;
  };
  std::unordered_map<unsigned, Kept> byId;
  std::deque<std::pair<unsigned, uint64_t>> order;  // (id, stamp) as kept; stale pairs are skipped
  uint64_t stamps = 0;
  size_t bytes = 0;
};

struct State {
  unsigned texture = 0, sub = 0;
  bool vertexAlpha = false;
  int blendSrc = 2, blendDst = 1;
  bool culling = false, shading = true;
  bool wrap = false;  // textures repeat; clamped until a caller asks for wrapping
};

struct Driver {
  struct InitArgs {
    int driver = 0, mode = 0, flags = 0;
    unsigned width = 0, height = 0;
    int kind = 0;
    HWND hwnd = nullptr;
    bool windowed = false;
  } initStruct;
  XSoft::Display display;
  std::shared_ptr<Surface> lpDDS, lpDDSback, lpDDSmem;  // the chain's front and first back buffer; the render surface
  unsigned scrBr = 0, scrHo = 0;
  int kind = 0;  // 0 native, 1 half height (line skip), 2 half size (stretch)
  unsigned char* lockPtr = nullptr;
  unsigned lockPitch = 0;
  bool inFrame = false;
  bool frameSkipped = false;
  int skippedFrames = 0;
  State curState;
  bool bDoClear = false;
  bool bDoDraw = true;
  TXrenderKRZtc* pTex = nullptr;
  std::vector<TXrenderTri> alphaTri;
  std::vector<TXrenderKRZtc> tc;
  std::unordered_map<unsigned, size_t> slotOf;  // id -> its entry in tc
  std::vector<unsigned> ages;                   // ages[i]: tcAge at the last use of tc[i], searched for the oldest
  std::vector<std::vector<uint16_t>> retired;   // texels registered triangles may still read this frame
  Spare spare;
  unsigned tcAge = 0;
  unsigned frameAge = 0;  // the first age given in the current frame: entries used in it are not trimmed
  unsigned tcMemSum = 0;
  std::array<std::array<uint16_t, 256>, kColourTables> pal{};
  std::array<bool, kColourTables> bPal{};
  std::vector<XSoft::sw_depth_span> depthSpans;  // opaque spans of this frame's flushes so far, for point probes
};

Driver& drv() {
  static Driver d;
  return d;
}

// ---- textures ----

void setUntextured() {
  XSoft::texture_mode = 0;
  XSoft::small_poly_type = XSoft::big_poly_type = 5;
}

void useTexture(const TXrenderKRZtc* e) {
  if (!e) {
    setUntextured();
    return;
  }
  XSoft::small_poly_type = e->smallType;
  XSoft::big_poly_type = e->bigType;
  XSoft::sw_texture_ptr = e->texels.data();
  XSoft::sw_twidth_log2 = e->log2;
  XSoft::sw_texture_width = e->width;
  XSoft::sw_texture_height = e->height;
  XSoft::sw_holy_color = e->key;
  XSoft::cur_s_width = float(e->width);
  XSoft::cur_t_height = float(e->height);
  XSoft::texture_mode = 1;
  XSoft::do_perspective = 1;
}

uint8_t widthLog2(int width) {
  uint8_t n = 0;
  while (n < 10 && (1 << n) < width) ++n;
  return width < 2 ? 0 : n;
}

// Converts colour table `index` to screen pixels; entry 0 becomes the key colour: the smallest value whose low
// byte no entry has, or, when every low byte occurs, the smallest value no entry has.
void convertPalette(unsigned index) {
  Driver& d = drv();
  d.bPal[index] = true;
  const CXrenderEntry table(GLdxhelpPaletteId(index), 0, 1, 0);
  const XSoft::sw_pixel_format& f = XSoft::fmt;
  std::bitset<256> lowBytes;
  auto& pal = d.pal[index];
  for (unsigned i = 0; i < 256; ++i) {
    const auto channel = [&](unsigned v, uint32_t bits, uint32_t shift) { return (v >> (8 - bits)) << shift; };
    pal[i] = static_cast<uint16_t>(channel(table.u8(3 * i), f.red_bits, f.red_shift) |
                                   channel(table.u8(3 * i + 1), f.green_bits, f.green_shift) |
                                   channel(table.u8(3 * i + 2), f.blue_bits, f.blue_shift));
    lowBytes.set(pal[i] & 0xFF);
  }
  if (!lowBytes.all()) {
    unsigned v = 0;
    while (lowBytes.test(v)) ++v;
    pal[0] = static_cast<uint16_t>(v);
    return;
  }
  std::vector<bool> used(65536);
  for (unsigned i = 1; i < 256; ++i) used[pal[i]] = true;
  unsigned v = 0;
  while (used[v]) ++v;
  pal[0] = static_cast<uint16_t>(v);
}

void retire(TXrenderKRZtc& e) {
  Driver& d = drv();
  d.tcMemSum -= unsigned(e.texels.size() * 2);
  d.retired.push_back(std::move(e.texels));
}

// Drops the kept texture of `id`, if any; its texels live to the end of the frame.
void forgetSpare(unsigned id) {
  Spare& sp = drv().spare;
  const auto at = sp.byId.find(id);
  if (at == sp.byId.end()) return;
  sp.bytes -= at->second.entry.texels.size() * 2;
  drv().retired.push_back(std::move(at->second.entry.texels));
  sp.byId.erase(at);
}

void forgetAllSpare() {
  Spare& sp = drv().spare;
  for (auto& [id, kept] : sp.byId) drv().retired.push_back(std::move(kept.entry.texels));
  sp.byId.clear();
  sp.order.clear();
  sp.bytes = 0;
}

// Keeps a texture the table lets go, dropping the longest kept beyond the bounds.
void keepSpare(TXrenderKRZtc&& e) {
  Spare& sp = drv().spare;
  forgetSpare(e.id);
  const unsigned id = e.id;
  sp.bytes += e.texels.size() * 2;
  sp.order.emplace_back(id, ++sp.stamps);
  sp.byId[id] = Spare::Kept{sp.stamps, std::move(e)};
  while ((sp.byId.size() > kSpareEntries || sp.bytes > kSpareBytes) && !sp.order.empty()) {
    const auto [oldId, stamp] = sp.order.front();
    sp.order.pop_front();
    const auto at = sp.byId.find(oldId);
    if (at != sp.byId.end() && at->second.stamp == stamp) forgetSpare(oldId);
  }
  // Stale pairs of ids taken back do not pile up.
  if (sp.order.size() > 2 * kSpareEntries) {
    std::erase_if(sp.order, [&sp](const std::pair<unsigned, uint64_t>& o) {
      const auto at = sp.byId.find(o.first);
      return at == sp.byId.end() || at->second.stamp != o.second;
    });
  }
}

// Removes cache entry i, moving the last entry into its slot; `keep` puts its texels aside for a return.
void dropEntry(size_t i, bool keep = false) {
  Driver& d = drv();
  TXrenderKRZtc* moved = &d.tc.back();
  if (d.pTex == &d.tc[i]) {
    d.pTex = nullptr;
    d.curState.texture = d.curState.sub = 0;
    setUntextured();
  }
  if (keep) {
    d.tcMemSum -= unsigned(d.tc[i].texels.size() * 2);
    keepSpare(std::move(d.tc[i]));
  } else {
    retire(d.tc[i]);
  }
  d.slotOf.erase(d.tc[i].id);
  d.ages[i] = d.ages.back();
  d.ages.pop_back();
  if (moved != &d.tc[i]) {
    d.tc[i] = std::move(*moved);
    d.slotOf[d.tc[i].id] = i;
    if (d.pTex == moved) d.pTex = &d.tc[i];
  }
  d.tc.pop_back();
}

// The first of the least recently used entries.
size_t oldestEntry() {
  const auto& ages = drv().ages;
  return size_t(std::min_element(ages.begin(), ages.end()) - ages.begin());
}

constexpr uint32_t kDirectColour = kTexFlag565 | kTexFlag1555 | kTexFlag4444 | kTexFlag8888;

// A direct-colour texel (565, 1555, 4444 or 8888 as the header's flags say) as a screen pixel, and whether it is
// transparent: alpha below 1/8, as for the index-and-alpha texels.
struct DirectTexel {
  uint16_t pixel;
  bool clear;
};
DirectTexel directTexel(uint32_t flags, uint32_t v) {
  struct Layout {
    uint32_t a, r, g, b;
  };
  const Layout m = (flags & kTexFlag8888)   ? Layout{0xFF000000u, 0xFF0000, 0xFF00, 0xFF}
                   : (flags & kTexFlag4444) ? Layout{0xF000, 0xF00, 0xF0, 0xF}
                   : (flags & kTexFlag1555) ? Layout{0x8000, 0x7C00, 0x3E0, 0x1F}
                                            : Layout{0, 0xF800, 0x7E0, 0x1F};
  // A channel widened to 8 bits (all ones stays all ones).
  const auto wide = [v](uint32_t mask) {
    const int shift = std::countr_zero(mask), bits = std::popcount(mask);
    return ((v & mask) >> shift) * 255u / ((1u << bits) - 1);
  };
  const XSoft::sw_pixel_format& f = XSoft::fmt;
  const auto channel = [](uint32_t v8, uint32_t bits, uint32_t shift) { return (v8 >> (8 - bits)) << shift; };
  const uint16_t pixel = static_cast<uint16_t>(channel(wide(m.r), f.red_bits, f.red_shift) |
                                               channel(wide(m.g), f.green_bits, f.green_shift) |
                                               channel(wide(m.b), f.blue_bits, f.blue_shift));
  return {pixel, m.a != 0 && wide(m.a) < 32};
}

// Texels of a direct-colour texture (lightmaps among them), which names no colour table. Transparent texels take
// a key colour that no other texel of the texture has.
void convertDirect(TXrenderKRZtc& e, const CXrenderEntry& entry, const TXdxhelpTexHdr& hdr, size_t pitch) {
  const unsigned bytes = GLdxhelpTexelBytes(hdr.flags);
  std::vector<uint16_t> pixels(size_t(hdr.width) * hdr.height);
  std::vector<bool> clear(pixels.size()), used(65536);
  for (size_t at = 0; at < pixels.size(); ++at) {
    uint32_t v = 0;
    for (unsigned b = 0; b < bytes; ++b) v |= uint32_t(entry.u8(hdr.level0 + at * bytes + b)) << (8 * b);
    const DirectTexel t = directTexel(hdr.flags, v);
    pixels[at] = t.pixel;
    clear[at] = t.clear;
    e.seeThrough = e.seeThrough || t.clear;
    if (!t.clear) used[t.pixel] = true;
  }
  unsigned key = 0;
  while (key < 65535 && used[key]) ++key;
  e.key = static_cast<uint16_t>(key);
  e.texels.assign(pitch * hdr.height, e.key);
  for (unsigned y = 0; y < hdr.height; ++y)
    for (unsigned x = 0; x < hdr.width; ++x) {
      const size_t at = size_t(y) * hdr.width + x;
      e.texels[y * pitch + x] = clear[at] ? e.key : pixels[at];
    }
}

// Texels of a palettised texture through its converted colour table.
void convertPalettised(TXrenderKRZtc& e, const CXrenderEntry& entry, const TXdxhelpTexHdr& hdr, size_t pitch) {
  const bool twoBytes = hdr.flags & kTexFlagTwoByte;
  const auto& pal = drv().pal[entry.palette()];
  e.seeThrough = (hdr.flags & (kTexFlagKey0 | kTexFlagTwoByte)) != 0;
  e.key = pal[0];
  e.texels.assign(pitch * hdr.height, e.key);
  for (unsigned y = 0; y < hdr.height; ++y)
    for (unsigned x = 0; x < hdr.width; ++x) {
      const size_t at = size_t(y) * hdr.width + x;
      uint16_t p;
      if (twoBytes) {
        const unsigned ix = entry.u8(hdr.level0 + 2 * at), alpha = entry.u8(hdr.level0 + 2 * at + 1);
        p = alpha < 32 ? e.key : pal[ix];
      } else {
        p = pal[entry.u8(hdr.level0 + at)];
      }
      e.texels[y * pitch + x] = p;
    }
}

TXrenderKRZtc* findTex(unsigned id) {
  Driver& d = drv();
  d.tcAge += 1;
  if (const auto at = d.slotOf.find(id); at != d.slotOf.end()) {
    d.ages[at->second] = d.tcAge;
    return &d.tc[at->second];
  }
  if (auto kept = d.spare.byId.extract(id)) {
    d.spare.bytes -= kept.mapped().entry.texels.size() * 2;
    if (d.tc.size() >= size_t(kCacheEntries)) dropEntry(oldestEntry(), true);
    d.tc.reserve(kCacheEntries);
    TXrenderKRZtc& e = d.tc.emplace_back(std::move(kept.mapped().entry));
    d.slotOf[id] = d.tc.size() - 1;
    d.ages.push_back(d.tcAge);
    d.tcMemSum += unsigned(e.texels.size() * 2);
    return &e;
  }
  const CXrenderEntry entry(id, 0, 4, 12);
  if (!entry.valid()) return nullptr;
  TXdxhelpTexHdr hdr;
  if (!hdr.read(entry.payload())) return nullptr;
  const bool direct = hdr.flags & kDirectColour;
  if (!direct && entry.palette() >= kColourTables) return nullptr;
  const size_t texelBytes = size_t(hdr.width) * hdr.height * GLdxhelpTexelBytes(hdr.flags);
  if (hdr.width == 0 || hdr.height == 0 || hdr.width > kMaxTextureSide || hdr.height > kMaxTextureSide ||
      !entry.has(hdr.level0, texelBytes)) {
    D_safelog("KRZ: Textur #%08x beschädigt\n", id);
    return nullptr;
  }
  if (!direct && !d.bPal[entry.palette()]) convertPalette(entry.palette());
  if (d.tc.size() >= size_t(kCacheEntries)) dropEntry(oldestEntry(), true);
  d.tc.reserve(kCacheEntries);  // entries never move by growth
  TXrenderKRZtc& e = d.tc.emplace_back();
  d.slotOf[id] = d.tc.size() - 1;
  d.ages.push_back(d.tcAge);
  e.id = id;
  e.log2 = widthLog2(int(hdr.width));
  e.width = int(hdr.width);
  e.height = int(hdr.height);
  const size_t pitch = size_t(1) << e.log2;
  if (direct)
    convertDirect(e, entry, hdr, pitch);
  else
    convertPalettised(e, entry, hdr, pitch);
  e.smallType = e.seeThrough ? 8 : 3;
  e.bigType = e.seeThrough ? 12 : 4;
  d.tcMemSum += unsigned(e.texels.size() * 2);
  return &e;
}

// Texture switch as StateTexture makes it once the id differs; false when the texture is missing.
void switchTexture(unsigned id) {
  Driver& d = drv();
  d.bDoDraw = true;
  if (id == 0) {
    if (d.pTex) {
      d.pTex = nullptr;
      setUntextured();
    }
    return;
  }
  TXrenderKRZtc* e = findTex(id);
  if (e != d.pTex) {
    d.pTex = e;
    useTexture(e);
  }
  if (!e) {
    setUntextured();
    d.bDoDraw = false;
  }
}

void resetTextureState(bool typesAlways) {
  Driver& d = drv();
  if (d.curState.texture != 0 && XRender::viewMode == 0) {
    d.curState.texture = d.curState.sub = 0;
    d.bDoDraw = true;
    if (d.pTex) {
      d.pTex = nullptr;
      XSoft::texture_mode = 0;
      typesAlways = true;
    }
  }
  if (typesAlways) XSoft::small_poly_type = XSoft::big_poly_type = 5;
}

void trimCache() {
  Driver& d = drv();
  while (d.tcMemSum > kCacheTrimBytes && !d.tc.empty()) {
    const size_t oldest = oldestEntry();
    if (d.ages[oldest] >= d.frameAge) break;  // everything left was used in the frame just ended
    dropEntry(oldest);
  }
}

// ---- surfaces ----

bool lockSurface(Surface& s, unsigned char*& px, unsigned& pitch) { return XSoft::lockSurface(s, px, pitch, "KRZ"); }

bool restoreAll() {
  Driver& d = drv();
  if (!d.display.opened()) return false;
  bool ok = XSoft::restoreSurface(*d.lpDDSmem);
  for (int i = 0; i < 3 && d.display.chain().lost(); ++i) d.display.chain().restore();
  return ok && !d.display.chain().lost();
}

// ---- the frame ----

// The screen pixel of a vertex colour scaled by its alpha: the tint of an additive triangle.
uint16_t addTint(const XSoft::sw_vert& v) {
  const XSoft::sw_pixel_format& f = XSoft::fmt;
  const auto channel = [&](float c, uint32_t mask, uint32_t shift) {
    const float max = float(mask >> shift);
    return uint32_t(std::clamp(c * v.a, 0.0f, 1.0f) * max + 0.5f) << shift;
  };
  return static_cast<uint16_t>(channel(v.r, f.red_mask, f.red_shift) | channel(v.g, f.green_mask, f.green_shift) |
                               channel(v.b, f.blue_mask, f.blue_shift));
}

// The rasterizer's state for a triangle mixed over the frame at alpha 0..32: textured through the modulating types
// (key texels skipped when the texture has a key), untextured through the blending solid type.
void useAlphaBlend(const TXrenderKRZtc* e, uint8_t alpha) {
  XSoft::small_poly_type = e ? 14 : 7;
  XSoft::big_poly_type = e ? 15 : 7;
  XSoft::sw_modulate_keyed = e && e->seeThrough;
  XSoft::sw_alpha_blend = true;
  XSoft::sw_blend_alpha = alpha;
}

void drawAlphaTriangles() {
  Driver& d = drv();
  std::stable_sort(d.alphaTri.begin(), d.alphaTri.end(),
                   [](const TXrenderTri& a, const TXrenderTri& b) { return a.key < b.key; });
  for (TXrenderTri& t : d.alphaTri) {
    TXrenderKRZtc* e = t.texture ? findTex(t.texture) : nullptr;
    d.pTex = e;
    useTexture(e);
    d.bDoDraw = e != nullptr || t.texture == 0;
    XSoft::sw_texture_wrap = t.wrap;
    if (t.blend == Blend::alpha)
      useAlphaBlend(e, t.alpha);
    else if (e && t.blend != Blend::write) {
      XSoft::small_poly_type = 14, XSoft::big_poly_type = 15;
      XSoft::sw_modulate_double = t.blend == Blend::modulateTwice;
      XSoft::sw_modulate_keyed = e->seeThrough;
      XSoft::sw_add_tinted = t.blend == Blend::add;
      XSoft::sw_add_colour = addTint(t.v[0]);
    }
    if (d.bDoDraw) XSoft::render_poly(3, t.v);
    XSoft::sw_modulate_double = XSoft::sw_modulate_keyed = XSoft::sw_add_tinted = XSoft::sw_alpha_blend = false;
  }
  XSoft::sw_texture_wrap = d.curState.wrap;
  d.alphaTri.clear();
}

// Draws everything registered so far: the see-through triangles, then the span buffer.
void drawRegistered() {
  Driver& d = drv();
  const unsigned current = d.pTex ? d.pTex->id : 0;
  const bool doDraw = d.bDoDraw;
  drawAlphaTriangles();
  d.pTex = current ? findTex(current) : nullptr;
  d.bDoDraw = doDraw;
  XSoft::use_spans = false;
  XSoft::flush_spans();
  XSoft::set_color_tint(0);
}

void setupRasterizer() {
  Driver& d = drv();
  XSoft::width_compare = int32_t(d.scrBr);
  XSoft::height_compare = int32_t(d.scrHo);
  XSoft::sw_render_buffer_ptr = reinterpret_cast<uint16_t*>(d.lockPtr);
  XSoft::shade_mode = 3;
  XSoft::sw_render_buffer_wpl = long(d.lockPitch / 2) * (d.kind == 1 ? 2 : 1);
  XSoft::use_spans = true;
  XSoft::sw_render_buffer_height = long(d.scrHo);
  XSoft::clear_spans();
}

void clearFrame() {
  Driver& d = drv();
  for (unsigned y = 0; y < d.scrHo; ++y)
    std::memset(d.lockPtr + size_t(y) * d.lockPitch * (d.kind == 1 ? 2 : 1), 0, size_t(d.scrBr) * 2);
}

void krzBegin() {
  Driver& d = drv();
  if (!d.lpDDSmem) return;
  d.inFrame = true;
  d.depthSpans.clear();
  d.frameAge = d.tcAge + 1;
  d.frameSkipped = !lockSurface(*d.lpDDSmem, d.lockPtr, d.lockPitch);
  if (d.frameSkipped) {
    ++d.skippedFrames;
    return;
  }
  resetTextureState(true);
  setupRasterizer();
  if (d.bDoClear) {
    d.bDoClear = false;
    clearFrame();
  }
}

void krzEnd() {
  Driver& d = drv();
  if (!d.inFrame) return;
  d.inFrame = false;
  if (d.frameSkipped) {
    d.alphaTri.clear();
    return;
  }
  drawRegistered();
  d.retired.clear();
  trimCache();
  d.lpDDSmem->unlock();
}

// ---- triangles ----

XSoft::sw_vert swVert(const D3DTLVERTEX& v) {
  constexpr float k = 1.0f / 255.0f;
  XSoft::sw_vert o;
  o.px = v.sx, o.py = v.sy, o.s = v.tu, o.t = v.tv;
  o.r = float((v.color >> 16) & 255) * k;
  o.g = float((v.color >> 8) & 255) * k;
  o.b = float(v.color & 255) * k;
  o.a = float(v.color >> 24) * k;
  o.w = v.rhw;
  return o;
}

// The destination-colour blends (destination colour x source, or source colour x destination) multiply the
// frame by the texel: the level draws its lit textures so over their lightmaps. Both at once double the product.
// A blend that adds the source (alpha x source, or the source itself) to the frame adds the texel tinted by the
// vertex colour: the quick menu's fields glow in their colours over the scene. Every other blend writes the
// texel, as the driver always did, except the source-alpha blend: see-through surfaces (glass, the menu's shield,
// fading decals) mix over the frame at their vertex alpha.
Blend blendOf(const State& s) {
  if (s.blendSrc == kBlendDestColor && s.blendDst == kBlendSrcColor) return Blend::modulateTwice;
  if ((s.blendSrc == kBlendDestColor && s.blendDst == kBlendZero) ||
      (s.blendSrc == kBlendZero && s.blendDst == kBlendSrcColor))
    return Blend::modulate;
  if (s.blendDst == kBlendOne && (s.blendSrc == kBlendSrcAlpha || s.blendSrc == kBlendOne)) return Blend::add;
  if (s.blendSrc == kBlendSrcAlpha && s.blendDst == kBlendInvSrcAlpha) return Blend::alpha;
  return Blend::write;
}

void triangle(const D3DTLVERTEX& a, const D3DTLVERTEX& b, const D3DTLVERTEX& c) {
  Driver& d = drv();
  if (!d.bDoDraw || !d.inFrame || d.frameSkipped) return;
  XSoft::sw_vert v[3] = {swVert(a), swVert(b), swVert(c)};
  Blend blend = blendOf(d.curState);
  if (!d.pTex && blend != Blend::alpha) blend = Blend::write;
  // The first vertex's alpha, as its colour fills an untextured triangle; without vertex alpha the surface is whole.
  const uint32_t alpha = d.curState.vertexAlpha ? XSoft::sw_alpha_of(v[0].a) : 32;
  if (blend == Blend::alpha && alpha == 0) return;
  if (blend == Blend::alpha && alpha >= 32) blend = Blend::write;
  if ((!d.pTex || !d.pTex->seeThrough) && blend == Blend::write) {
    XSoft::render_poly(3, v);
    return;
  }
  // Kept for End, after every opaque triangle, so that a modulating or mixing one finds the pixels under it.
  d.alphaTri.push_back({{v[0], v[1], v[2]},
                        d.pTex ? d.pTex->id : 0,
                        v[0].w + v[1].w + v[2].w,
                        d.curState.wrap,
                        blend,
                        static_cast<uint8_t>(alpha)});
}

// Draws what is registered so far in the middle of a frame, keeping its opaque spans as the frame's depth;
// drawing goes on into new span lists.
void flushMidFrame() {
  Driver& d = drv();
  drawRegistered();
  XSoft::record_opaque_spans(d.depthSpans);
  useTexture(d.pTex);
  setupRasterizer();
}

uint16_t screenPixel(uint32_t argb) {
  const XSoft::sw_pixel_format& f = XSoft::fmt;
  const auto channel = [](uint32_t v, uint32_t bits, uint32_t shift) {
    return bits == 0 || bits > 8 ? 0u : (v >> (8 - bits)) << shift;
  };
  return static_cast<uint16_t>(channel((argb >> 16) & 255, f.red_bits, f.red_shift) |
                               channel((argb >> 8) & 255, f.green_bits, f.green_shift) |
                               channel(argb & 255, f.blue_bits, f.blue_shift));
}

// Points answer depth questions (the lens-flare probe asks whether a point is hidden): the frame is drawn up to
// here, and a point is written in its colour where no opaque surface drawn this frame lies nearer (greater
// 1/z) than the point's 1/z, as a less-or-equal depth test passes it.
void points(const D3DTLVERTEX* v, unsigned long n) {
  Driver& d = drv();
  if (!v || !d.bDoDraw || !d.inFrame || d.frameSkipped || !d.lockPtr) return;
  if (XSoft::num_tris > 0 || !d.alphaTri.empty()) flushMidFrame();
  const int rows = d.lpDDSmem->height();
  for (unsigned long i = 0; i < n; ++i) {
    const D3DTLVERTEX& p = v[i];
    if (!(p.sx >= 0.0f && p.sx < float(d.scrBr) && p.sy >= 0.0f && p.sy < float(rows))) continue;
    const auto x = int32_t(p.sx), y = int32_t(p.sy);
    float ooz = 0;
    if (XSoft::recorded_ooz_at(d.depthSpans, x, d.kind == 1 ? y / 2 : y, ooz) && ooz > p.rhw) continue;
    const uint16_t pixel = screenPixel(p.color);
    std::memcpy(d.lockPtr + size_t(y) * d.lockPitch + size_t(x) * 2, &pixel, 2);
  }
}

void krzDraw(D3DPRIMITIVETYPE type, D3DTLVERTEX* v, unsigned long n) {
  if (type == kPrimPointList) return points(v, n);
  XSoft::drawPlain(type, v, n, triangle);
}

void krzDrawIndex(D3DPRIMITIVETYPE type, D3DTLVERTEX* v, unsigned long nv, unsigned short* idx, unsigned long ni) {
  XSoft::drawIndexed(type, v, nv, idx, ni, triangle);
}

// Flexible vertices are converted into one buffer the driver keeps, so that a primitive allocates nothing.
std::vector<D3DTLVERTEX>& flexibleVertices(unsigned fvf, const void* vertices, unsigned count) {
  static std::vector<D3DTLVERTEX> v;
  XSoft::fromFlexible(fvf, vertices, count, v);
  return v;
}

void krzDraw2(D3DPRIMITIVETYPE type, unsigned fvf, void* vertices, unsigned count) {
  auto& v = flexibleVertices(fvf, vertices, count);
  if (!v.empty()) krzDraw(type, v.data(), v.size());
}

void krzDrawIndex2(D3DPRIMITIVETYPE type, unsigned fvf, void* vertices, unsigned nv, unsigned short* idx, unsigned ni) {
  auto& v = flexibleVertices(fvf, vertices, nv);
  if (!v.empty()) krzDrawIndex(type, v.data(), v.size(), idx, ni);
}

// ---- slots ----

void release() {
  Driver& d = drv();
  if (d.inFrame && !d.frameSkipped && d.lpDDSmem) d.lpDDSmem->unlock();
  d.inFrame = false;
  d.alphaTri.clear();
  d.lpDDS.reset();
  d.lpDDSback.reset();
  d.lpDDSmem.reset();
  d.display.close();
  d.pTex = nullptr;
}

bool start(HWND hwnd, int driver, unsigned width, unsigned height, int kind, int flags, bool windowed) {
  Driver& d = drv();
  release();
  d.initStruct.hwnd = hwnd, d.initStruct.windowed = windowed;
  d.initStruct.driver = driver, d.initStruct.flags = flags;
  d.initStruct.width = width, d.initStruct.height = height, d.initStruct.kind = kind;
  const platform::PixelFormat format =
      platform::displayFormat().bits == 16 ? platform::displayFormat() : platform::PixelFormat::rgb565();
  const int displayW = int(kind == 2 ? 2 * width : width);
  const int displayH = int(kind == 0 ? height : 2 * height);
  d.display.open(hwnd, windowed, displayW, displayH, format, flags);
  d.lpDDS = d.display.chain().front();
  d.lpDDSback = d.display.chain().back();
  d.lpDDSmem = std::make_shared<Surface>(int(width), int(kind == 1 ? 2 * height : height), format);
  XSoft::fmt = XSoft::sw_format_from_masks(format.red, format.green, format.blue);
  d.scrBr = width, d.scrHo = height, d.kind = kind;
  XRender::info = XRender::rend[driver].info;
  if (!(flags & kRenderZBuffer)) XRender::info.zBuffer = false;
  d.curState = State{};
  XSoft::sw_texture_wrap = false;
  d.bDoDraw = true;
  XRender::viewMode = 0;
  XSoft::sw_render_expand_type = kind == 0 ? 0 : kind == 1 ? 2 : 1;
  XSoft::initialize_function_pointers(0);
  XSoft::init_span_buffer();
  XSoft::inverse_leftover_lookup_init();
  XSoft::init_color_tints();
  setUntextured();
  return true;
}

bool krzInit(HWND hwnd, int driver, int mode, int flags) {
  if (driver < 0 || driver >= XRender::nrRend) return false;
  const auto& modes = XRender::rend[driver].modes;
  if (mode < 0 || size_t(mode) >= modes.size()) return false;
  const XRender::tScreenMode& m = modes[size_t(mode)];
  drv().initStruct.mode = mode;
  return start(hwnd, driver, m.width, m.height, int(m.reserved), flags, false);
}

bool krzInitWindow(HWND hwnd, int driver, unsigned width, unsigned height, int flags) {
  if (driver < 0 || driver >= XRender::nrRend || width == 0 || height == 0 || height > kMaxModeHeight ||
      width > kMaxModeWidth)
    return false;
  drv().initStruct.mode = -1;
  return start(hwnd, driver, width, height, 0, flags, true);
}

void krzSize(unsigned& w, unsigned& h) { w = drv().scrBr, h = drv().scrHo; }

void krzReInit() {
  const Driver::InitArgs a = drv().initStruct;
  start(a.hwnd, a.driver, a.width, a.height, a.kind, a.flags, a.windowed);
}

void krzExit() { release(); }

void krzDump() {
  Driver& d = drv();
  if (!d.lpDDS) return;
  unsigned char* px = nullptr;
  unsigned pitch = 0;
  if (!lockSurface(*d.lpDDS, px, pitch)) return;
  const platform::PixelFormat& f = d.lpDDS->format();
  const TXdxhelpColor c = TXdxhelpColor::fromMasks(f.red, f.green, f.blue, 0, f.bits);
  GLscrdumpDumpTGA(px, unsigned(d.lpDDS->width()), unsigned(d.lpDDS->height()), pitch, c, nullptr);
  d.lpDDS->unlock();
}

void krzClear(bool zOnly) {
  if (!zOnly) drv().bDoClear = true;
}

bool krzZIsNormal() { return true; }

void krzSwap(unsigned, unsigned) {
  Driver& d = drv();
  if (!d.lpDDSmem) return;
  if (!restoreAll()) {
    ++d.skippedFrames;
    D_safelog("KRZ: Fläche bleibt verloren, Bild ausgelassen\n");
    resetTextureState(false);
    return;
  }
  const platform::SurfaceRect rect{0, 0, int(d.scrBr), int(d.scrHo * (d.kind == 1 ? 2 : 1))};
  if (d.kind == 2)
    d.lpDDSback->bltStretch2(*d.lpDDSmem, rect);
  else
    d.lpDDSback->bltFast(0, 0, *d.lpDDSmem, rect, false);
  if (d.display.chain().flip() == SurfaceResult::lost && restoreAll()) {
    resetTextureState(false);
    d.display.chain().flip();
  }
}

void krzStateTexture(unsigned id, unsigned sub) {
  Driver& d = drv();
  if ((id == d.curState.texture && sub == d.curState.sub) || XRender::viewMode != 0) return;
  d.curState.texture = id, d.curState.sub = sub;
  switchTexture(id);
}

void krzStateShading(bool on) { drv().curState.shading = on; }
void krzStateVertexAlpha(bool on) { drv().curState.vertexAlpha = on; }
void krzStateCulling(bool on) { drv().curState.culling = on; }
void krzStateTexAddress(int mode) { XSoft::sw_texture_wrap = drv().curState.wrap = mode == 0; }
void krzStateAlphaBlend(int src, int dst) {
  if (XRender::viewMode == 0) drv().curState.blendSrc = src, drv().curState.blendDst = dst;
}

void krzTexInvalidate(unsigned id, unsigned) {
  forgetSpare(id);
  auto& tc = drv().tc;
  for (size_t i = 0; i < tc.size(); ++i)
    if (tc[i].id == id) {
      dropEntry(i);
      return;
    }
}

void krzFlush() {
  while (!drv().tc.empty()) dropEntry(drv().tc.size() - 1);
  forgetAllSpare();
}

std::unique_ptr<CXbuf> krzGetBackBuffer() {
  Driver& d = drv();
  if (!d.lpDDSmem) return nullptr;
  if (d.lpDDSmem->lost()) {
    restoreAll();
    resetTextureState(false);
  }
  // Inside a frame the registered triangles are drawn first, so that End's flush does not paint over the 2D
  // drawing made through this buffer; drawing then goes on into new span lists.
  if (d.inFrame && !d.frameSkipped) flushMidFrame();
  return std::make_unique<CXbuf>(d.lpDDSmem);
}

std::shared_ptr<platform::Surface> krzGetFrontBuffer() { return drv().lpDDS; }

bool krzStateValid(int) { return false; }
unsigned krzHasGammaControl() { return 0; }
void krzGetGamma(int&, int&) {}
void krzStateTexture2(int stage, unsigned id, unsigned sub) {
  if (stage == 0) krzStateTexture(id, sub);
}

template <class... A>
void nothing(A...) {}

// ---- enumeration ----

void addDerivedModes(XRender::tRenderer& r) {
  const auto listed = [&](unsigned w, unsigned h) {
    return std::any_of(r.modes.begin(), r.modes.end(),
                       [&](const XRender::tScreenMode& m) { return m.width == w && m.height == h; });
  };
  const size_t native = r.modes.size();
  for (size_t i = native; i-- > 0;) {
    const XRender::tScreenMode m = r.modes[i];
    const XRender::tScreenMode derived[2] = {{m.width, m.height / 2, 0, 1}, {m.width / 2, m.height / 2, 0, 2}};
    for (const auto& c : derived)
      if (c.width > 319 && c.height > 199 && !listed(c.width, c.height)) r.modes.push_back(c);
  }
}

void enumerate(unsigned) {
  XRender::tRenderer* r = XRender::add();
  if (!r) return;
  std::snprintf(r->description, sizeof r->description, "%s", GLlanguageString(0x40001));
  std::snprintf(r->name, sizeof r->name, "%s", "KRZ");
  r->info.available = true;
  r->info.zBuffer = true;
  r->info.rhwDepth = true;
  r->info.textureAlpha = true;
  r->info.maxTexture = int(kMaxTextureSide);
  r->renderDepths = kDepth16;
  r->zDepths = kDepth16;
  r->videoMemory = unsigned(std::min<uint64_t>(platform::windowSystem().videoMemory(), 0xFFFFFFFFu));
  r->noZNeeded = true;
  for (const auto& [w, h] : XSoft::displaySizes())
    if (w > 0 && h > 0 && h <= kMaxModeHeight && w <= kMaxModeWidth) r->modes.push_back({w, h, 0, 0});
  if (r->modes.empty()) {
    --XRender::nrRend;  // no mode: not registered
    return;
  }
  addDerivedModes(*r);
  r->info.functions = GLrenderKRZTable();
}

}  // namespace

void GLrenderKRZRegister() { GLrenderAddEnumerator(kEnumOrder, kEnumFlag, enumerate); }
void GLrenderKRZUnregister() { GLrenderRemoveEnumerator(enumerate); }

void GLrenderKRZSetDisplaySizes(std::vector<std::pair<unsigned, unsigned>> sizes) {
  XSoft::setDisplaySizes(std::move(sizes));
}

TXrenderKRZStats GLrenderKRZStats() {
  const Driver& d = drv();
  return {d.lpDDS.get(), d.lpDDSmem.get(), int(d.tc.size()), d.tcMemSum, d.skippedFrames, int(d.spare.byId.size())};
}

std::vector<unsigned> GLrenderKRZCachedIds() {
  std::vector<unsigned> ids;
  for (const auto& e : drv().tc) ids.push_back(e.id);
  return ids;
}

int GLrenderKRZKeyColour(unsigned colourIndex) {
  if (colourIndex >= unsigned(kColourTables) || !drv().bPal[colourIndex]) return -1;
  return drv().pal[colourIndex][0];
}

void GLrenderKRZForgetTextures() {
  krzFlush();
  drv().retired.clear();
  drv().bPal.fill(false);
  drv().tcAge = 0;
  drv().skippedFrames = 0;
}

TXrenderFunc GLrenderKRZTable() {
  TXrenderFunc f{};
  f.Init = krzInit, f.InitWindow = krzInitWindow, f.Size = krzSize, f.ReInit = krzReInit, f.Exit = krzExit;
  f.Dump = krzDump, f.Clear = krzClear, f.ZIsNormal = krzZIsNormal, f.Swap = krzSwap, f.Begin = krzBegin;
  f.End = krzEnd, f.Draw = krzDraw, f.Clut = nothing<unsigned>, f.DrawIndex = krzDrawIndex;
  f.StateTexture = krzStateTexture, f.StateShading = krzStateShading, f.StateVertexAlpha = krzStateVertexAlpha;
  f.StateAlphaBlend = krzStateAlphaBlend, f.StateFog = nothing<int>,
  f.StateFogColor = nothing<unsigned, unsigned, unsigned>;
  f.StateCulling = krzStateCulling, f.StateSpecular = nothing<int>, f.StateFilter = nothing<int>;
  f.StateMipmap = nothing<int, int>, f.StateZRead = nothing<int>, f.StateZWrite = nothing<bool>;
  f.StateShader = nothing<int>, f.StateTexAddress = krzStateTexAddress, f.StateAlphaTest = nothing<int, int>;
  f.ShaderTable = nothing<int, unsigned long*>,
  f.ShaderTableCol = nothing<int, unsigned long, unsigned long, unsigned long>;
  f.FogTableExp = nothing<float>, f.FogTableExp2 = nothing<float>, f.FogTableLinear = nothing<float, float>;
  f.TexInvalidate = krzTexInvalidate, f.GetBackBuffer = krzGetBackBuffer, f.GetFrontBuffer = krzGetFrontBuffer;
  f.Flush = krzFlush, f.alphaSort = nothing<int>, f.Draw2 = krzDraw2, f.DrawIndex2 = krzDrawIndex2;
  f.StateTexture2 = krzStateTexture2, f.StateTexAddress2 = nothing<int, int>, f.StateValid = krzStateValid;
  f.StateSet = nothing<int>, f.hasGammaControl = krzHasGammaControl, f.getGamma = krzGetGamma;
  f.setGamma = nothing<int, int>, f.globalFilter = nothing<int>, f.preload = nothing<unsigned, unsigned>;
  return f;
}
