// OpenGL render driver, drawing half: wanted and cached render states, batches of triangles, the texture cache,
// transparent polygons drawn back to front at the end of the frame, state validation and preloading.
#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "core/xmem.h"
#include "core/xoptions.h"
#include "core/xprofile_sink.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "render/opengl/xrender_ogl_internal.h"
#include "render/xrender_entries.h"

using namespace ogl;
namespace rs_ = platform::gpurs;
namespace ss_ = platform::gpuss;

// One render state, wanted or on the device (26 words).
struct TXrenderState {
  uint32_t texId[2], texKey[2];
  uint32_t colorOp[2], colorArg1[2], colorArg2[2], alphaOp[2], alphaArg1[2], alphaArg2[2], address[2];
  int32_t srcBlend, dstBlend, zFunc, alphaFunc, alphaRef;
  uint32_t fogColor;
  // pad makes the tail bytes a named member, so that value-initialisation zeroes them; operator==
  // compares raw bytes and would otherwise see differences in bytes that were never set.
  uint8_t zWrite, specular, culling, gouraud, fog, pad[3];
  bool operator==(const TXrenderState& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};
// Guards the byte comparison: a field that changes the size or brings in hidden padding stops the
// build here.
static_assert(sizeof(TXrenderState) == 26 * 4);

namespace {

constexpr unsigned kTlVertex = 0x1C4;
constexpr unsigned kBatchVertices = 1024, kBatchIndices = 3072;
constexpr size_t kTextureCacheMax = 1024;
constexpr uint32_t kBlack = 0xFF000000u;

// newState is what callers ask for through the state functions, curState what stateUpdate last
// sent. sendIfDirty carries the difference over before a direct draw, so a state that is changed
// and changed back between two draws causes no state change on the device.
TXrenderState newState{}, curState{};
// While false, changed() reports a difference for whatever it is asked, so the fields are sent
// again. It is cleared where the device may no longer match curState, such as at oglBegin or after
// textures were released.
bool known = false;  // curState is what the device has
bool dirty = true;
int nAlphaSort = 2;
// 0 means not asked yet, 1 valid and 2 not valid; releaseTextures sets both back to 0.
unsigned char stateValid[2] = {0, 0};

// Batch of triangle-list indices over the vertices copied in.
std::vector<uint32_t> batchV;
std::vector<uint16_t> batchI;
// batchType is the vertex format of the batch, not a primitive type. batchCount counts vertices,
// while batchV holds their 32-bit words.
unsigned batchType = 0, batchCount = 0;

// Transparent polygons, sorted by depth at End.
struct TXrenderPoly {
  // A copy of newState from the moment the polygon was submitted; by the time it is drawn at
  // oglEnd, newState has moved on.
  TXrenderState state;
  int type;
  unsigned fvf;
  size_t first;  // word offset in the pool
  unsigned count;
  float key;
};
std::vector<TXrenderPoly> alphaPolys;
// The vertices share one pool and the polygons hold word offsets rather than pointers, because the
// pool moves as it grows. Sorting then shifts only the records, not the vertices.
std::vector<uint32_t> alphaPool;

struct CachedTexture {
  unsigned id, key;
  platform::GpuTexture texture;
  unsigned bytes;
};
std::vector<CachedTexture> txr;       // most recently used first
std::unordered_set<uint64_t> failed;  // textures that failed for a reason other than memory
uint64_t failedKey(unsigned id, unsigned key) { return uint64_t(id) << 32 | key; }
// Palettes of the palettised format records, by record and palette number, made on first use.
struct CachedPalette {
  int record;
  unsigned number;
  TXdxhelpPalette pal;
};
std::vector<CachedPalette> texPal;
unsigned textureUsage = 0;

void count(const char* counter, unsigned amount) { GLprofileSinkCount(counter, amount); }

TXrenderState defaults() {
  TXrenderState s{};
  for (int i = 0; i < 2; ++i) {
    s.colorOp[i] = i == 0 ? platform::kOpModulate : platform::kOpDisable;
    s.alphaOp[i] = s.colorOp[i];
    s.colorArg1[i] = s.alphaArg1[i] = platform::kArgTexture;
    s.colorArg2[i] = s.alphaArg2[i] = platform::kArgDiffuse;
    s.address[i] = platform::kAddressWrap;
  }
  s.srcBlend = kBlendOne, s.dstBlend = kBlendZero;
  s.zFunc = dev.gotZ ? kCmpLessEqual : kCmpAlways;
  s.alphaFunc = kCmpGreater, s.alphaRef = -1;
  s.fogColor = kBlack;
  s.zWrite = dev.gotZ, s.specular = 1, s.culling = 0, s.gouraud = 1, s.fog = 0;
  return s;
}

bool isBlack(uint32_t c) { return (c & 0xFFFFFF) == 0; }

// ---- textures

void releaseAt(size_t i) {
  if (dev.gpu) dev.gpu->releaseTexture(txr[i].texture);
  txr.erase(txr.begin() + ptrdiff_t(i));
}

int formatRecord(uint32_t flags) {
  // The first matching flag wins, and the result indexes dev.format, which commonStart filled by
  // the same record numbers. Records 0 to 2 are the ones create builds with a palette.
  if (flags & kTexFlag8888) return 6;
  if (flags & kTexFlag4444) return 5;
  if (flags & kTexFlag1555) return 4;
  if (flags & kTexFlag565) return 3;
  if (flags & (kTexFlagTwoByte | 4)) return 2;
  return (flags & kTexFlagKey0) ? 1 : 0;
}

const TXdxhelpPalette& palette(int record, unsigned number) {
  for (const auto& p : texPal)
    if (p.record == record && p.number == number) return p.pal;
  const platform::GpuTextureFormat& f = dev.format[size_t(record)];
  CachedPalette c{record, number, {}};
  c.pal.color = TXdxhelpColor::fromMasks(f.red, f.green, f.blue, f.alpha, f.bits);
  const CXrenderEntry e(GLdxhelpPaletteId(number), 0, 1, 0);
  if (e.has(0, 768)) c.pal.loadPal(e.payload().first(768));
  texPal.push_back(std::move(c));
  // The reference is good only until the next push_back into texPal moves the elements.
  return texPal.back().pal;
}

// The id whose image is used: a higher-resolution variant where the options ask for one and it exists.
unsigned variantId(unsigned id, unsigned key) {
  if (id > 0x8FFFFFFFu) return id;
  // With render_tex_bits at 2 the larger offset is tried first, then the smaller one, then the id
  // itself; at 1 the larger one is skipped, and at 0 the id is used as it is.
  const int bits = GLoptionsGet("render_tex_bits");
  if (bits > 1 && GLbitExist(id + 0x4000000u, key)) return id + 0x4000000u;
  if (bits > 0 && GLbitExist(id + 0x2000000u, key)) return id + 0x2000000u;
  return id;
}

// A texture for the id; 0 on failure, `outOfMemory` telling whether the device ran out of memory even after the
// cache was emptied (as opposed to an entry that is missing, broken or too big for the device).
platform::GpuTexture create(unsigned id, unsigned key, unsigned& bytes, bool& outOfMemory) {
  outOfMemory = false;
  const unsigned useId = variantId(id, key);
  void* item = GLbitGet(useId, key, 4, 12);
  if (!item) return 0;
  // The item stays locked for as long as span points into it. GLmemUnlock below is reached on
  // every path from here, because the failures fall through instead of returning.
  GLmemLock(&item);
  const auto* entry = static_cast<const unsigned char*>(item);
  const std::span<const unsigned char> span(entry, GLmemLength(item));
  TXdxhelpTexHdr hdr;
  // The first byte of an entry is the offset of its header. The size test comes first, so entry[0]
  // is only read from an entry of at least 12 bytes, and subspan is only asked for an offset
  // inside the span.
  const bool ok = span.size() >= 12 && entry[0] <= span.size() && hdr.read(span.subspan(entry[0]));
  platform::GpuTexture t = 0;
  if (ok) {
    const int record = formatRecord(hdr.flags);
    const auto& fmt = dev.format[size_t(record)];
    // Each step of render_tex_size below 2 raises the first mip level by one: with mipmapFrom at
    // 0, option 2 gives from = 0 and option 0 gives from = 2.
    const int from = mipmapFrom - GLoptionsGet("render_tex_size") + 2, to = mipmapTo;
    // Only a device out of memory is helped by freeing textures; any other failure stays.
    for (;;) {
      int first = 0;
      t = record <= 2 ? GLdxhelpCreateTexture(*dev.gpu, XRender::info.maxTexture, dev.rend->texCaps, fmt,
                                              palette(record, entry[3]), span, first, from, to, &outOfMemory)
                      : GLdxhelpCreateTexture(*dev.gpu, XRender::info.maxTexture, dev.rend->texCaps, fmt, span, first,
                                              from, to, &outOfMemory);
      // Ends the loop with a texture, with a failure that freeing cannot cure, or with nothing
      // left to free. Otherwise the least recently used texture goes and the creation is tried
      // again, so there is at most one more try than txr had entries.
      if (t || !outOfMemory || txr.empty()) break;
      releaseAt(txr.size() - 1);
    }
    if (t) {
      bytes = hdr.width * hdr.height * unsigned((fmt.bits + 7) / 8);
      count("DX6: texture uploads", 1);
      count("DX6: texture sizes", bytes);
      GLprofileSinkBar("TexUpload [k]", int(bytes / 1024));
    }
  }
  GLmemUnlock(&item);
  if (!t) D_safelog("OpenGL: Textur %08x.%u nicht angelegt\n", id, key);
  return t;
}

// Serves a texture from the cache or creates it; 0 means the stage goes without one. A hit is
// rotated to the front of txr, so A B C with a hit on C becomes C A B, and the last entry is the
// first to be evicted.
platform::GpuTexture getTexture(unsigned id, unsigned key) {
  if (id == 0 && key == 0) return 0;
  if (failed.contains(failedKey(id, key))) return 0;
  for (size_t i = 0; i < txr.size(); ++i)
    if (txr[i].id == id && txr[i].key == key) {
      if (i) std::rotate(txr.begin(), txr.begin() + ptrdiff_t(i), txr.begin() + ptrdiff_t(i) + 1);
      textureUsage += txr[0].bytes;
      return txr[0].texture;
    }
  if (txr.size() >= kTextureCacheMax) releaseAt(txr.size() - 1);
  unsigned bytes = 0;
  bool outOfMemory = false;
  const platform::GpuTexture t = create(id, key, bytes, outOfMemory);
  if (t) txr.push_back({id, key, t, bytes}), textureUsage += bytes;
  // Not tried again every frame: a missing or broken entry, or one too big for the device, waits for the next
  // invalidate or flush.
  if (!t && !outOfMemory) failed.insert(failedKey(id, key));
  return t;
}

// ---- states

template <class T>
bool changed(const T& want, const T& have) {
  return !known || want != have;
}

void stageUpdate(const TXrenderState& s, int st) {
  const size_t i = size_t(st);
  const std::pair<int, const uint32_t*> ops[] = {{ss_::colorOp, s.colorOp},     {ss_::colorArg1, s.colorArg1},
                                                 {ss_::colorArg2, s.colorArg2}, {ss_::alphaOp, s.alphaOp},
                                                 {ss_::alphaArg1, s.alphaArg1}, {ss_::alphaArg2, s.alphaArg2},
                                                 {ss_::address, s.address}};
  const uint32_t* have[] = {curState.colorOp,   curState.colorArg1, curState.colorArg2, curState.alphaOp,
                            curState.alphaArg1, curState.alphaArg2, curState.address};
  for (size_t k = 0; k < std::size(ops); ++k)
    if (changed(ops[k].second[i], have[k][i])) ss(st, ops[k].first, ops[k].second[i]);
  // Compared by id and key, not by device handle. That is why oglTexInvalidate and oglFlush clear
  // known: it makes the next update look the texture up and bind it again.
  if (changed(s.texId[i], curState.texId[i]) || changed(s.texKey[i], curState.texKey[i])) {
    const platform::GpuTexture t = getTexture(s.texId[i], s.texKey[i]);
    trace("SetTexture %i %u\n", st, t);
    dev.gpu->setTexture(st, t);
  }
}

void stateUpdate(const TXrenderState& s) {
  // The batch was collected under the old state, so it has to be drawn before the first state
  // changes.
  flushBatch();
  stageUpdate(s, 0);
  stageUpdate(s, 1);
  if (changed(s.srcBlend, curState.srcBlend) || changed(s.dstBlend, curState.dstBlend)) {
    // The factors one and zero copy the source unchanged, so blending is switched off for them. It
    // is switched on only when leaving that pair or when the device's state is unknown.
    const bool opaque = s.srcBlend == kBlendOne && s.dstBlend == kBlendZero;
    const bool wasOpaque = known && curState.srcBlend == kBlendOne && curState.dstBlend == kBlendZero;
    if (opaque)
      rs(rs_::alphaBlendEnable, 0);
    else if (wasOpaque || !known)
      rs(rs_::alphaBlendEnable, 1);
    if (changed(s.srcBlend, curState.srcBlend)) rs(rs_::srcBlend, uint32_t(s.srcBlend));
    if (changed(s.dstBlend, curState.dstBlend)) {
      rs(rs_::destBlend, uint32_t(s.dstBlend));
      // Additive polygons fog towards black, so that fog adds no light.
      if (s.dstBlend == kBlendOne && !isBlack(s.fogColor))
        rs(rs_::fogColor, kBlack);
      else if (known && curState.dstBlend == kBlendOne && !isBlack(curState.fogColor))
        rs(rs_::fogColor, s.fogColor);
    }
  }
  if (changed(s.culling, curState.culling)) rs(rs_::cullMode, s.culling ? 2 : 1);
  if (changed(s.gouraud, curState.gouraud)) rs(rs_::shadeMode, s.gouraud ? 2 : 1);
  if (changed(s.zFunc, curState.zFunc) || changed(s.zWrite, curState.zWrite)) {
    if (s.zFunc == kCmpAlways && !s.zWrite)
      rs(rs_::zEnable, 0);
    else if (known && curState.zFunc == kCmpAlways && !curState.zWrite)
      rs(rs_::zEnable, 1);
    if (changed(s.zFunc, curState.zFunc)) rs(rs_::zFunc, uint32_t(s.zFunc));
    if (changed(s.zWrite, curState.zWrite)) rs(rs_::zWriteEnable, s.zWrite);
  }
  if (changed(s.specular, curState.specular)) rs(rs_::specularEnable, s.specular);
  if (changed(s.alphaRef, curState.alphaRef)) {
    // The sign of alphaRef switches the test. From -1 to 128 the enable and a reference of 32768
    // are sent, from 128 to 64 only the reference 16384, and back to -1 only the disable.
    if (s.alphaRef >= 0 && (!known || curState.alphaRef < 0)) rs(rs_::alphaTestEnable, 1);
    if (s.alphaRef < 0 && (!known || curState.alphaRef >= 0)) rs(rs_::alphaTestEnable, 0);
    if (s.alphaRef >= 0) rs(rs_::alphaRef, uint32_t(s.alphaRef) * 256);
  }
  if (changed(s.alphaFunc, curState.alphaFunc)) rs(rs_::alphaFunc, uint32_t(s.alphaFunc));
  if (changed(s.fog, curState.fog)) rs(rs_::fogEnable, s.fog);
  // Held back under additive blending, where the black fog chosen above has to stay; the blend
  // block sends the wanted colour once the blending changes.
  if (changed(s.fogColor, curState.fogColor) && s.dstBlend != kBlendOne) rs(rs_::fogColor, s.fogColor);
  curState = s;
  known = true;
}

void sendIfDirty() {
  if (!dirty) return;
  stateUpdate(newState);
  dirty = false;
}

template <class T>
void want(T& field, T value) {
  // An unchanged value leaves dirty alone, so setting the same state again does not break up the
  // batch.
  if (field == value) return;
  field = value;
  dirty = true;
}
bool view0() { return XRender::viewMode == 0; }

void stageOpsAsTexture() {
  // The first stage's alpha operation is not touched here, so a choice made through
  // oglStateVertexAlpha survives a change of texture.
  want(newState.colorOp[0], platform::kOpModulate);
  want(newState.colorArg1[0], platform::kArgTexture);
  want(newState.colorArg2[0], platform::kArgDiffuse);
  want(newState.colorOp[1], platform::kOpDisable);
  want(newState.alphaOp[1], platform::kOpDisable);
}

// ---- batching

unsigned triangles(int type, unsigned n) {
  if (type == kPrimTriangleList) return n / 3;
  // A strip or fan of n vertices has n - 2 triangles, so 4 vertices give 2. Below 3 the unsigned
  // subtraction would wrap, hence the test.
  return n >= 3 ? n - 2 : 0;
}

// Triangle-list indices of triangle t of a primitive over vertex numbers v(0..n-1); strips keep their winding.
template <class V>
void triangleIndices(int type, unsigned t, V&& v, uint16_t* out) {
  if (type == kPrimTriangleList) {
    out[0] = v(3 * t), out[1] = v(3 * t + 1), out[2] = v(3 * t + 2);
  } else if (type == kPrimTriangleStrip) {
    // Odd triangles swap their last two corners to keep the winding: triangle 0 takes vertices 0,
    // 1, 2 and triangle 1 takes 1, 3, 2.
    out[0] = v(t);
    out[1] = v(t & 1 ? t + 2 : t + 1);
    out[2] = v(t & 1 ? t + 1 : t + 2);
  } else {
    out[0] = v(0), out[1] = v(t + 1), out[2] = v(t + 2);
  }
}

// Turns a primitive into triangle-list indices and appends it to the batch, copying the vertices.
// The caller must have sent the state first, because the batch is drawn under whatever the device
// has then. Other primitive types are drawn at once, after the batch, so the order of submission
// holds.
void addBatch(int type, unsigned fvf, const void* vertices, unsigned n, const uint16_t* idx, unsigned ni) {
  const unsigned words = GLdxhelpFVFwords(fvf);
  const bool triangleType = type == kPrimTriangleList || type == kPrimTriangleStrip || type == kPrimTriangleFan;
  if (!triangleType) {
    flushBatch();
    if (idx)
      dev.gpu->drawIndexed(type, fvf, vertices, n, idx, ni);
    else
      dev.gpu->draw(type, fvf, vertices, n);
    return;
  }
  const unsigned tris = triangles(type, idx ? ni : n);
  if (tris == 0) return;
  count("DX6: triangles", tris);
  GLprofileSinkBar("Triangles", int(tris));
  std::vector<uint16_t> local;
  // Measured in converted indices: a strip of 1024 vertices makes 1022 triangles and 3066 indices,
  // so it still fits.
  const bool fits = n <= kBatchVertices && 3 * tris <= kBatchIndices;
  // An oversized primitive also flushes, so that what was batched before it is drawn before it.
  if (!fits || batchCount + n > kBatchVertices || batchI.size() + 3 * tris > kBatchIndices || fvf != batchType) {
    flushBatch();
    batchType = fvf;
  }
  // Indices are shifted by the vertices already batched: with 4 in the batch, index 2 of this call
  // becomes 6.
  const unsigned base = fits ? batchCount : 0;
  std::vector<uint16_t>& out = fits ? batchI : local;
  const size_t at = out.size();
  out.resize(at + 3 * size_t(tris));
  for (unsigned t = 0; t < tris; ++t) {
    if (idx)
      triangleIndices(
          type, t, [&](unsigned k) { return uint16_t(base + idx[k]); }, &out[at + 3 * t]);
    else
      triangleIndices(
          type, t, [&](unsigned k) { return uint16_t(base + k); }, &out[at + 3 * t]);
  }
  if (!fits) {
    // Too large for one batch: drawn on its own.
    trace("DrawIndexedPrimitive %u %u\n", n, unsigned(local.size()));
    dev.gpu->drawIndexed(kPrimTriangleList, fvf, vertices, n, local.data(), unsigned(local.size()));
    return;
  }
  const auto* w = static_cast<const uint32_t*>(vertices);
  batchV.insert(batchV.end(), w, w + size_t(n) * words);
  batchCount += n;
}

// ---- transparent polygons

void addPoly(int type, unsigned fvf, const uint32_t* v, unsigned words, const uint16_t* idx, unsigned from,
             unsigned n) {
  TXrenderPoly p{newState, type, fvf, alphaPool.size(), n, 0.0f};
  float z = 0;
  for (unsigned k = 0; k < n; ++k) {
    const uint32_t* src = v + size_t(idx ? idx[from + k] : from + k) * words;
    alphaPool.insert(alphaPool.end(), src, src + words);
    float sz = 0;
    std::memcpy(&sz, src + 2, 4);
    z += sz;
  }
  // The mean z of the vertices is the sort key: 0.2, 0.4 and 0.6 give 0.4. collect passes at least
  // 3 vertices, so the division is defined.
  p.key = z / float(n);
  alphaPolys.push_back(p);
}

void collect(int type, unsigned fvf, const void* vertices, const uint16_t* idx, unsigned n) {
  const unsigned words = GLdxhelpFVFwords(fvf);
  const auto* v = static_cast<const uint32_t*>(vertices);
  // Each triangle of a list gets its own key, while a strip or fan stays one polygon with one key.
  // The list indices 0, 1, 2, 0, 2, 3 thus become two polygons of three vertices.
  if (type == kPrimTriangleList) {
    for (unsigned t = 0; t + 3 <= n; t += 3) addPoly(kPrimTriangleList, fvf, v, words, idx, t, 3);
  } else if (n >= 3) {
    addPoly(type, fvf, v, words, idx, 0, n);
  }
}

bool sorted() {
  // A draw is held back only when neither blend factor is zero, since its result then depends on
  // what is already in the target. The default pair of one and zero is drawn directly, as is
  // everything in the debug views or without a depth buffer.
  return nAlphaSort != 0 && dev.gotZ && XRender::viewMode == 0 && newState.srcBlend != kBlendZero &&
         newState.dstBlend != kBlendZero;
}

void drawAlphaPolys() {
  if (!dev.gotZ || alphaPolys.empty()) {
    alphaPolys.clear(), alphaPool.clear();
    return;
  }
  // Depth is cleared to 1.0 and nearer means smaller, so the largest key is farthest and goes
  // first. The stable sort keeps polygons of equal depth in the order they were submitted.
  std::stable_sort(alphaPolys.begin(), alphaPolys.end(),
                   [](const TXrenderPoly& a, const TXrenderPoly& b) { return a.key > b.key; });
  for (const TXrenderPoly& p : alphaPolys) {
    if (!known || !(p.state == curState)) stateUpdate(p.state);
    trace("DrawPrimitive %i %u\n", p.type, p.count);
    dev.gpu->draw(p.type, p.fvf, alphaPool.data() + p.first, p.count);
  }
  alphaPolys.clear(), alphaPool.clear();
  // curState now belongs to the last polygon drawn, so newState has to be compared again before
  // the next draw.
  dirty = true;
}

void applyFilterLevels() {
  struct Row {
    int k, stage, state;
    uint32_t value;
  };
  // The rows must stay sorted by k: the loop stops at the first row above the level, and later
  // rows overwrite earlier ones. Level 7 leaves stage 0 with filter 5, mip filter 3 and anisotropy
  // 4, and stage 1 with filter 2 and mip filter 3.
  static constexpr Row rows[] = {{0, 0, ss_::minFilter, 1},    {0, 0, ss_::mipFilter, 2},     {0, 1, ss_::minFilter, 1},
                                 {0, 1, ss_::mipFilter, 2},    {1, 0, ss_::minFilter, 2},     {2, 1, ss_::minFilter, 2},
                                 {3, 0, ss_::mipFilter, 3},    {4, 1, ss_::mipFilter, 3},     {5, 0, ss_::minFilter, 5},
                                 {5, 0, ss_::mipFilter, 2},    {5, 0, ss_::maxAnisotropy, 4}, {5, 1, ss_::minFilter, 1},
                                 {5, 1, ss_::mipFilter, 2},    {6, 0, ss_::mipFilter, 3},     {7, 1, ss_::minFilter, 2},
                                 {7, 1, ss_::mipFilter, 3},    {8, 0, ss_::maxAnisotropy, 8}, {8, 1, ss_::minFilter, 5},
                                 {8, 1, ss_::mipFilter, 2},    {8, 1, ss_::maxAnisotropy, 4}, {9, 1, ss_::mipFilter, 3},
                                 {9, 1, ss_::maxAnisotropy, 8}};
  for (const Row& r : rows) {
    if (r.k > dev.filterLevel) break;
    ss(r.stage, r.state, r.value);
    if (r.state == ss_::minFilter) ss(r.stage, ss_::magFilter, r.value);
  }
  for (int st = 0; st < 2; ++st) {
    ss(st, ss_::mipLodBias, 0);
    ss(st, ss_::maxMipLevel, 0);
    ss(st, ss_::texCoordIndex, uint32_t(st));
  }
}

}  // namespace

namespace ogl {

// Sends straight to the device, which must exist, and does not record the value in curState. For a
// state that curState holds, code outside stateUpdate has to leave known false.
void rs(int state, uint32_t value) {
  trace("SetRenderState %i %u\n", state, value);
  count("DX6: state changes", 1);
  GLprofileSinkBar("State Changes", 1);
  dev.gpu->setRenderState(state, value);
}

void ss(int stage, int state, uint32_t value) {
  trace("SetTextureStageState %i %i %u\n", stage, state, value);
  count("DX6: state changes", 1);
  GLprofileSinkBar("State Changes", 1);
  dev.gpu->setStageState(stage, state, value);
}

void resetStates() {
  newState = defaults();
  known = false;
  dirty = true;
  batchV.clear(), batchI.clear(), batchCount = 0, batchType = 0;
  alphaPolys.clear(), alphaPool.clear();
}

void flushBatch() {
  if (batchI.empty() || !dev.gpu) return;
  trace("DrawIndexedPrimitive %u %u\n", batchCount, unsigned(batchI.size()));
  dev.gpu->drawIndexed(kPrimTriangleList, batchType, batchV.data(), batchCount, batchI.data(), unsigned(batchI.size()));
  batchV.clear(), batchI.clear(), batchCount = 0;
}

void releaseTextures() {
  failed.clear();
  while (!txr.empty()) releaseAt(txr.size() - 1);
  texPal.clear();
  stateValid[0] = stateValid[1] = 0;
}

}  // namespace ogl

void oglBegin() {
  if (!dev.gpu) return;
  syncBack();
  dev.inScene = true;
  dev.gpu->beginScene();
  newState = defaults();
  known = false;
  dirty = true;
  textureUsage = 0;
  rs(rs_::texturePerspective, 1);
  rs(rs_::ditherEnable, 1);
  rs(rs_::subpixel, 1);
  rs(rs_::colorKeyEnable, 0);
  rs(rs_::zEnable, 1);
  rs(rs_::zWriteEnable, 1);
  if (XRender::info.hardware) applyFilterLevels();
  // The debug views keep their depth and blend settings through the frame: the wanted state holds them, and the
  // state slots leave them alone while the view is on.
  if (XRender::viewMode == 1) newState.zFunc = kCmpAlways, newState.zWrite = 0;
  if (XRender::viewMode == 2) newState.srcBlend = kBlendSrcAlpha, newState.dstBlend = kBlendOne;
  switch (XRender::viewMode) {
    case 1:
      rs(rs_::fillMode, platform::kFillWireframe);
      rs(rs_::zEnable, 0);
      break;
    case 2:
      rs(rs_::fillMode, platform::kFillSolid);
      rs(rs_::alphaBlendEnable, 1);
      rs(rs_::destBlend, kBlendOne);
      rs(rs_::srcBlend, kBlendSrcAlpha);
      break;
    default:
      rs(rs_::fillMode, platform::kFillSolid);
      break;
  }
}

void oglEnd() {
  if (!dev.gpu) return;
  syncBack();
  // The batched triangles must be in the depth buffer before the transparent polygons are tested
  // against it.
  flushBatch();
  drawAlphaPolys();
  dev.gpu->endScene();
  dev.inScene = false;
  GLprofileSinkBar("Textures [k]", int(textureUsage / 1024));
  count("DX6: texture useage", textureUsage);
}

void oglDraw2(D3DPRIMITIVETYPE type, unsigned fvf, void* vertices, unsigned n) {
  if (n == 0 || !dev.gpu) return;
  syncBack();
  // A held-back draw needs no sendIfDirty: addPoly stores newState with the polygon, and
  // drawAlphaPolys sends it.
  if (sorted()) return collect(type, fvf, vertices, nullptr, n);
  sendIfDirty();
  addBatch(type, fvf, vertices, n, nullptr, 0);
}

void oglDrawIndex2(D3DPRIMITIVETYPE type, unsigned fvf, void* vertices, unsigned n, unsigned short* idx, unsigned ni) {
  if (ni == 0 || n == 0 || !dev.gpu) return;
  syncBack();
  // Checked before anything is copied, because collect reads the vertices through these indices.
  // One index out of range drops the whole draw.
  for (unsigned i = 0; i < ni; ++i)
    if (idx[i] >= n) {
      D_safelog("OpenGL: Index %u >= %u\n", idx[i], n);
      return;
    }
  if (sorted()) return collect(type, fvf, vertices, idx, ni);
  sendIfDirty();
  addBatch(type, fvf, vertices, n, idx, ni);
}

void oglDraw(D3DPRIMITIVETYPE type, D3DTLVERTEX* v, unsigned long n) { oglDraw2(type, kTlVertex, v, unsigned(n)); }
void oglDrawIndex(D3DPRIMITIVETYPE type, D3DTLVERTEX* v, unsigned long n, unsigned short* idx, unsigned long ni) {
  oglDrawIndex2(type, kTlVertex, v, unsigned(n), idx, unsigned(ni));
}

void oglStateTexture(unsigned id, unsigned key) {
  stageOpsAsTexture();
  if (!view0()) return;
  want(newState.texId[0], id);
  want(newState.texKey[0], key);
}
void oglStateTexture2(int stage, unsigned id, unsigned key) {
  if (!view0() || stage < 0 || stage > 1) return;
  want(newState.texId[stage], id);
  want(newState.texKey[stage], key);
}
void oglStateShading(bool gouraud) { want(newState.gouraud, uint8_t(gouraud)); }
void oglStateVertexAlpha(bool on) {
  stageOpsAsTexture();
  want(newState.alphaOp[0], on ? platform::kOpModulate : platform::kOpSelectArg1);
  want(newState.alphaArg1[0], platform::kArgTexture);
  if (on) want(newState.alphaArg2[0], platform::kArgDiffuse);
}
void oglStateAlphaBlend(int src, int dst) {
  if (!view0()) return;
  want(newState.srcBlend, src);
  want(newState.dstBlend, dst);
}
void oglStateFog(int mode) { want(newState.fog, uint8_t(mode == 2)); }
void oglStateFogColor(unsigned r, unsigned g, unsigned b) {
  want(newState.fogColor, kBlack | (r & 255) << 16 | (g & 255) << 8 | (b & 255));
}
void oglStateCulling(bool on) { want(newState.culling, uint8_t(on)); }
void oglStateSpecular(int on) { want(newState.specular, uint8_t(on != 0)); }
void oglStateMipmap(int from, int to) {
  mipmapFrom = from;
  mipmapTo = XRender::info.mipmap ? to : from;
}
void oglStateZRead(int func) {
  if (view0()) want(newState.zFunc, func);
}
void oglStateZWrite(bool on) {
  if (view0()) want(newState.zWrite, uint8_t(on));
}
void oglStateTexAddress(int mode) {
  stageOpsAsTexture();
  if (mode == 0) want(newState.address[0], platform::kAddressWrap);
  if (mode == 1) want(newState.address[0], platform::kAddressClamp);
}
void oglStateTexAddress2(int stage, int mode) {
  if (stage < 0 || stage > 1) return;
  if (mode == 0) want(newState.address[stage], platform::kAddressWrap);
  if (mode == 1) want(newState.address[stage], platform::kAddressClamp);
}
void oglStateAlphaTest(int func, int ref) {
  want(newState.alphaFunc, func);
  want(newState.alphaRef, ref);
}
void oglStateSet(int state) {
  if (state < 0 || state > 1) return;
  // Sets up a draw with two textures: stage 0 adds the diffuse colour to the first texture, and
  // stage 1 multiplies that result by the second, with the product doubled for state 1.
  want(newState.colorOp[0], platform::kOpAdd);
  want(newState.colorArg1[0], platform::kArgTexture);
  want(newState.colorArg2[0], platform::kArgDiffuse);
  want(newState.colorArg1[1], platform::kArgTexture);
  want(newState.colorArg2[1], platform::kArgCurrent);
  want(newState.alphaOp[1], platform::kOpModulate);
  want(newState.alphaArg1[1], platform::kArgTexture);
  want(newState.alphaArg2[1], platform::kArgDiffuse);
  want(newState.colorOp[1], state == 0 ? platform::kOpModulate : platform::kOpModulate2x);
}

bool oglStateValid(int state) {
  if (state < 0 || state > 1) return false;
  if (stateValid[state]) return stateValid[state] == 1;
  if (GLoptionsEnvWord("nomultitex")) {
    stateValid[state] = 2;
    return false;
  }
  if (!dev.gpu) return false;
  // Forces the combination to be sent afresh, so that the device judges exactly this one. The
  // answer is kept in stateValid until releaseTextures, and later calls return it without asking;
  // the tested combination also stays in newState.
  known = false;
  oglStateSet(state);
  if (view0() && GLbitExist(0x10010000u, 0))
    for (int st = 0; st < 2; ++st) want(newState.texId[st], 0x10010000u), want(newState.texKey[st], 0u);
  stateUpdate(newState);
  dirty = false;
  uint32_t error = 0;
  const bool ok = dev.gpu->validate(error);
  stateValid[state] = ok ? 1 : 2;
  if (!ok) {
    D_safelog("state %i: invalid [", state);
    D_safelog("%i/%x]\n", state, error);
  }
  return ok;
}

void oglTexInvalidate(unsigned id, unsigned key) {
  if (id == 0xFFFFFFFFu) {
    failed.clear();
    while (!txr.empty()) releaseAt(txr.size() - 1);
    known = false;
    dirty = true;
    return;
  }
  if (void* p = GLmemFind(id, key)) GLmemFree(p);
  failed.erase(failedKey(id, key));
  for (size_t i = 0; i < txr.size(); ++i)
    if (txr[i].id == id && txr[i].key == key) {
      releaseAt(i);
      known = false;
      dirty = true;
      break;
    }
}

void oglFlush() {
  // Unlike releaseTextures, this keeps the palettes and the validation answers, since the device
  // stays the same.
  failed.clear();
  while (!txr.empty()) releaseAt(txr.size() - 1);
  known = false;
  dirty = true;
}

void oglAlphaSort(int mode) { nAlphaSort = mode; }

void oglPreload(unsigned id, unsigned key) {
  if (!dev.gpu) return;
  // Works inside and outside a frame: it opens a scene only when none is open, and closes only the
  // one it opened.
  const bool opened = !dev.inScene;
  if (opened) dev.gpu->beginScene();
  // The setTexture below bypasses stateUpdate, so batched triangles have to be drawn with their
  // own texture first.
  flushBatch();
  const platform::GpuTexture t = getTexture(id, key);
  dev.gpu->setTexture(0, t);
  D3DTLVERTEX v[3] = {{0, 0, 0.5f, 0.5f, 0, 0, 0, 0}, {1, 0, 0.5f, 0.5f, 0, 0, 0, 0}, {0, 1, 0.5f, 0.5f, 0, 0, 0, 0}};
  // Drawing a tiny triangle makes the device use the texture now instead of at its first visible
  // draw.
  dev.gpu->draw(kPrimTriangleList, kTlVertex, v, 3);
  dev.gpu->setTexture(0, 0);
  // Matches the stage just emptied, so the next stateUpdate sees a wanted texture as different and
  // binds it again.
  curState.texId[0] = 0, curState.texKey[0] = 0;
  dirty = true;
  if (opened) dev.gpu->endScene();
}
