// Level block drawing: vertex cache, dynamic light, distance and volume fog, the lightmap, texture, combined and fog
// passes, the global water quad and the sky block.
#include "level/xlev1_drawblock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/xmem.h"
#include "core/xprofile_stat.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "model/xclip.h"
#include "model/xlight.h"
#include "model/xspr3_texanim.h"
#include "render/xrender.h"

// Draws one block at a time through state shared by the whole unit. The set-up fills the record of
// the current block, the box test picks one of several vertex loops, and that loop fills caches of
// view position, projected position, dynamic light and fog for the passes that follow. Polygons
// are then sorted into drawn, clipped and hidden, and each pass turns them into triangle fans with
// its own colours and coordinates. The caches stay until the next block, and the portal code reads
// them in between, so the order of calls matters.
TXlev1RenderStat GLlev1RenderStat;
TXlev1FogVolume GLlev1FogVolume[kLev1FogVolumes];
int GLlev1NrFogVolume = 0;

namespace xlev1_drawblock {
namespace {

constexpr unsigned kFvfTwoTextures = kFvfXyzRhw | kFvfDiffuse | (2u << kFvfTexCountShift);  // 0x244
// Materials with one of these flags are blended over the scene and take no lightmap.
constexpr uint32_t kAnyBlendFlags = kLev1MatBlend | 0x2 | 0x4;
constexpr uint32_t kTextureKind = 4, kTextureClass = 12;
constexpr uint32_t kWaterAnim = 0x80001600u;

// Two texture stages: lightmap then texture.
struct TXlev1Vertex2 {
  // The order of the fields follows the vertex format above: position, colour, then two coordinate
  // pairs. There is no room for a specular colour.
  float sx, sy, sz, rhw;
  uint32_t color;
  float u1, v1, u2, v2;
};
static_assert(sizeof(TXlev1Vertex2) == 36);

// kNeedsClip means that at least one vertex is outside the view; the polygon may still turn out to
// be wholly outside when it is clipped.
enum PolyState : uint8_t { kDrawn = 0, kNeedsClip = 1, kHidden = 2 };

// The caches of the block last transformed.
TXclipVec clipVec[kLev1MaxBlockVertices];
// Filled just for vertices with no clip bit set; for the others the entry is left over from an
// earlier block. The caches are indexed from the block's first vertex.
D3DTLVERTEX clipVecD3D[kLev1MaxBlockVertices];
uint32_t dynLight[kLev1MaxBlockVertices];
uint32_t fogWord[kLev1MaxBlockVertices];
// This and the next are indexed by the polygon's place within the block.
std::vector<uint8_t> polyState;
std::vector<const TXlev1Material*> polyMaterial;  // each polygon's material, null when it has none

// What the drawing of one block needs.
struct Block {
  const TXlev1Loaded* loaded = nullptr;
  const CXlev1View* view = nullptr;
  // Points at the caller's transform, so it holds for the duration of one drawing call.
  const CXmatTransform3* t = nullptr;
  const CXmatCamera* cam = nullptr;
  int index = -1;
  const TXlev1Block* rec = nullptr;
  // The view's tables, taken once a block: each taking checks the level is still cached and names the table.
  CXlev1Table<TXlev1Border> planes;
  CXlev1Table<TXlev1Material> materials;
  CXlev1Table<TXlev1TexVertex> texVertices;
  CXlev1Table<int32_t> polyOrder;
  unsigned groupMask = 0;
  const TXlev1FogDistance* fog = nullptr;
  CXvec3 eyeObject{0, 0, 0}, eyeWorld{0, 0, 0};
  // Undoes the scale of the view matrix, so distances measured in view space come out in world
  // units.
  CXvec3 invScale{1, 1, 1};
  CXmat4 w2v = CXmat4::_I;
  CXmat4 v2w = CXmat4::_I;  // view back to world, for fog of clipped vertices
  const TXlightSource* lights[kLev1MaxDynamicLights] = {};
  CXvec3 lightView[kLev1MaxDynamicLights];
  int lightCount = 0;
  bool dist = false, vol = false, clip = false;
  uint32_t fogColour = 0;
};
Block cur;

// Which block the caches hold; `valid` false once a drawing rejected it by its box.
struct CacheOwner {
  // Compared as an address and not followed.
  const void* view = nullptr;
  int block = -1;
  bool valid = false;
} cacheOwner;

int lastVariant = 0;

int statId(const char* name) { return GLprofileStat ? GLprofileStatNamed(name) : -1; }

// c * 255 rounded half away from zero and clamped to 0..255 (NaN: 0), without a library call per channel: the
// fraction v - trunc(v) is exact in float.
uint32_t channel(float c) {
  const float v = c * 255.0f;
  // With 0.5 as input v is 127.5 and the result 128. The test is negated so that NaN takes this
  // way out.
  if (!(v >= 0.5f)) return 0;
  if (v >= 254.5f) return 255u;
  const auto whole = uint32_t(v);
  return v - float(whole) >= 0.5f ? whole + 1 : whole;
}
uint32_t packRgb(const CXvec3& c) { return channel(c.x) << 16 | channel(c.y) << 8 | channel(c.z); }
// Cut off, not rounded: 0.999 gives 254, and 255 is kept for an amount of at least 1.
uint32_t alphaOf(float amount) {
  const float a = std::trunc(amount * 255.0f);
  if (!(a > 0.0f)) return 0;
  return a >= 255.0f ? 255u : uint32_t(a);
}

// Saturating add per colour channel; the alpha byte of `colour` is kept.
uint32_t addLight(uint32_t colour, uint32_t light) {
  // Working per channel keeps a bright one from carrying into its neighbour: 0x80 + 0xA0 gives
  // 0xFF and not 0x20 with a carry.
  uint32_t out = colour & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t sum = ((colour >> shift) & 0xFF) + ((light >> shift) & 0xFF);
    out |= std::min(sum, 255u) << shift;
  }
  return out;
}

// byte / 255.0f for every byte, the same division done once: clipped vertices unpack four channels twice each.
const std::array<float, 256> kByteToUnit = [] {
  std::array<float, 256> t{};
  for (size_t i = 0; i < t.size(); ++i) t[i] = float(i) / 255.0f;
  return t;
}();

void unpack(float* out, uint32_t w) {
  // Lowest byte first, so blue lands in out[0] and alpha in out[3].
  for (int k = 0; k < 4; ++k) out[k] = kByteToUnit[(w >> (8 * k)) & 0xFF];
}

CXmat4 w2vOf(const CXmatCamera& c) {
  // The camera stores three rows of four; the fourth row is the fixed one of an affine matrix.
  const float* v = c.f + CXmatCamera::kW2V;
  return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], 0, 0, 0, 1};
}

// Divides by the depth, so it is for points inside the view. Callers project those without a clip
// bit and leave the rest to the clipper.
void project(const CXvec3& p, D3DTLVERTEX& out) {
  const CXmatCamera& c = *cur.cam;
  const float rhw = 1.0f / p.z;
  out.rhw = rhw;
  out.sx = p.x * rhw * c[CXmatCamera::kScaleX] + c[CXmatCamera::kOffsetX];
  out.sy = p.y * rhw * c[CXmatCamera::kScaleY] + c[CXmatCamera::kOffsetY];
  out.sz = rhw * c[CXmatCamera::kDepthScale] + c[CXmatCamera::kDepthOffset];
}

// Fog end that is never below the start: fog with end <= start is full from the start on.
float fogEnd(const TXlev1FogDistance& f) { return std::max(f.end, f.start); }

// ---- light and fog per vertex

uint32_t calcLight(const CXvec3& view) {
  CXvec3 sum{0, 0, 0};
  for (int k = 0; k < cur.lightCount; ++k) {
    const TXlightSource& l = *cur.lights[k];
    const CXvec3 d0 = view - cur.lightView[k];
    // The difference is scaled back to world units, in which range and attenuation are meant.
    const CXvec3 d{d0.x * cur.invScale.x, d0.y * cur.invScale.y, d0.z * cur.invScale.z};
    const float d2 = d.length2();
    // range is compared with the squared distance, so it holds a square: a light reaching 10 units
    // has a range of 100.
    if (!(d2 < l.range)) continue;
    const float len = std::sqrt(d2);
    // With attenuation 1, 0, 1 and a distance of 2 the factor is 1 / (1 + 4) = 0.2. The sum over
    // the lights may pass 1; packing clamps it.
    const float a = 1.0f / (l.attenuation[0] + l.attenuation[1] * len + l.attenuation[2] * d2);
    if (a > 0.0f) sum += CXvec3{l.ambient.r, l.ambient.g, l.ambient.b} * a;
  }
  return packRgb(sum);
}

float viewDistance2(const CXvec3& view) {
  // The eye does not sit at depth 0 when the camera has a depth offset, so this is taken off
  // before measuring.
  const float zo = (*cur.cam)[CXmatCamera::kZOffset];
  const CXvec3 d{view.x * cur.invScale.x, view.y * cur.invScale.y, (view.z - zo) * cur.invScale.z};
  return d.length2();
}

uint32_t calcDistFog(const CXvec3& view) {
  const TXlev1FogDistance& f = *cur.fog;
  const float d2 = viewDistance2(view);
  const float end = fogEnd(f);
  // Squares are compared first, so the root is taken just for points between start and end. Fog
  // from 10 to 30 at a distance of 20 gives 0.5 and alpha 127.
  if (d2 >= end * end) return cur.fogColour | 0xFF000000u;
  if (d2 > f.start * f.start)
    return cur.fogColour | alphaOf((std::sqrt(d2) - f.start) * (1.0f / (end - f.start))) << 24;
  // The colour is kept with alpha 0, so blending towards a fogged neighbour vertex does not drift
  // through black.
  return cur.fogColour;
}

uint32_t calcDistAndVolFog(const CXvec3& world) {
  CXvec3 colour;
  const float amount = GLlev1GetFogColor(cur.eyeWorld, world, colour, cur.fog);
  return alphaOf(amount) << 24 | packRgb(colour);
}

// ---- the vertex-transform variants

template <bool Light, bool Clip, bool Dist, bool Vol>
void xform() {
  const auto verts = cur.view->vertices().range(cur.rec->firstVertex, cur.rec->vertexCount);
  const CXmat4& o2v = cur.t->O2V;
  const CXmat4& o2w = cur.t->O2W;
  for (uint32_t i = 0; i < verts.size(); ++i) {
    const CXvec3 p{verts[i].x, verts[i].y, verts[i].z};
    CXvec3 world{0, 0, 0}, view;
    // Clipping and volume fog go by way of world space, which the fog needs; the plain loop uses
    // the joined matrix and saves one product per vertex.
    if constexpr (Clip || Vol) {
      world = o2w * p;
      view = cur.w2v * world;
    } else {
      view = o2v * p;
    }
    TXclipVec& cv = clipVec[i];
    cv.p = view;
    cv.outcode = Clip ? GLclipCalcOutcode(view) : 0;
    // With clipping off the code is 0 for each vertex, so all are projected. The mark set next
    // tells later users that the screen position is ready.
    if (cv.outcode == 0) {
      project(view, clipVecD3D[i]);
      cv.outcode = kClipProjected;
    }
    dynLight[i] = Light ? calcLight(view) : 0;
    if constexpr (Vol)
      fogWord[i] = calcDistAndVolFog(world);
    else if constexpr (Dist)
      fogWord[i] = calcDistFog(view);
    else
      fogWord[i] = 0;
  }
}

using XformFn = void (*)();
constexpr XformFn kGeneral = xform<true, true, true, true>;
// Indexed by light 1, clip 2, distance fog 4, volume fog 8. The single cases have their own loops
// and combinations share the general one: light with clipping is 3 and lands there. The general
// loop must therefore cope with no lights and a null fog.
constexpr XformFn kXformList[16] = {xform<false, false, false, false>,
                                    xform<true, false, false, false>,
                                    xform<false, true, false, false>,
                                    kGeneral,
                                    xform<false, false, true, false>,
                                    kGeneral,
                                    kGeneral,
                                    kGeneral,
                                    kGeneral,
                                    kGeneral,
                                    kGeneral,
                                    kGeneral,
                                    kGeneral,
                                    kGeneral,
                                    kGeneral,
                                    kGeneral};

// ---- polygons

const TXlev1Material* materialOf(const TXlev1Polygon& p) {
  const TXlev1Border& plane = cur.planes[p.plane];
  // A polygon without a material is never drawn, and computeStates hides it, so the passes can
  // dereference polyMaterial for what is left.
  if (plane.material < 0 || !cur.materials.has(plane.material)) return nullptr;
  return &cur.materials[plane.material];
}

CXlev1Table<TXlev1TexVertex> texVerticesOf(const TXlev1Polygon& p) {
  return cur.texVertices.range(p.firstTexVertex, p.vertexCount);
}

// Tested in the block's own space, where the planes are stored. An eye exactly on the plane counts
// as in front.
bool facesEye(const TXlev1Polygon& p) {
  const TXlev1Border& b = cur.planes[p.plane];
  return b.normal[0] * cur.eyeObject.x + b.normal[1] * cur.eyeObject.y + b.normal[2] * cur.eyeObject.z + b.d >= 0.0f;
}

// Must run after the vertex loop, as it reads the clip bits left there. Tests go from cheap to
// dear: group bit, material, facing, then vertices.
void computeStates() {
  const auto polys = cur.view->blockPolygons(*cur.rec);
  polyState.assign(polys.size(), kHidden);
  polyMaterial.assign(polys.size(), nullptr);
  for (uint32_t k = 0; k < polys.size(); ++k) {
    const TXlev1Polygon& p = polys[k];
    if (!(cur.groupMask & (1u << (p.group & 31)))) {
      ++GLlev1RenderStat.skipped;
      continue;
    }
    polyMaterial[k] = materialOf(p);
    if (!polyMaterial[k]) {
      ++GLlev1RenderStat.skipped;
      continue;
    }
    if (!facesEye(p)) {
      ++GLlev1RenderStat.facingAway;
      continue;
    }
    unsigned any = 0;
    for (const TXlev1TexVertex& tv : texVerticesOf(p))
      any |= clipVec[tv.vertex - cur.rec->firstVertex].outcode & ~kClipProjected;
    polyState[k] = any ? kNeedsClip : kDrawn;
  }
}

// The attributes a pass gives a polygon vertex.
struct Attr {
  // Attributes come from a callback, so the passes share one builder and differ in colours and
  // coordinates alone.
  uint32_t color, specular;
  float u, v, u2, v2;
};

// Output vertices of one polygon after clipping, with room for the clipper's largest result.
struct PolyOut {
  D3DTLVERTEX v[kClipPolyCapacity];
  float u2[kClipPolyCapacity], v2[kClipPolyCapacity];
  int n = 0;
};

// The clip input below is a stack array of kLev1MaxPolygonVertices, so a larger polygon is dropped
// before it is filled.
bool tooLarge(const TXlev1Polygon& p) {
  if (p.vertexCount <= kLev1MaxPolygonVertices) return false;
  D_safelog("lev1: polygon of %i vertices dropped in block %i\n", p.vertexCount, cur.index);
  return true;
}

// Fills `out` with the polygon's projected vertices, clipping when its state says so. False: nothing to draw.
template <class AttrFn>
bool buildPolygon(const TXlev1Polygon& p, uint8_t state, unsigned clipFlags, AttrFn attrOf, bool refog, PolyOut& out) {
  if (tooLarge(p)) return false;
  const auto tvs = texVerticesOf(p);
  out.n = 0;
  if (state == kDrawn) {
    for (const TXlev1TexVertex& tv : tvs) {
      const int i = tv.vertex - cur.rec->firstVertex;
      const Attr a = attrOf(tv, i);
      D3DTLVERTEX& d = out.v[out.n];
      // A polygon wholly in view takes the cached screen positions and skips the clipper.
      d = clipVecD3D[i];
      d.color = a.color, d.specular = a.specular, d.tu = a.u, d.tv = a.v;
      out.u2[out.n] = a.u2, out.v2[out.n] = a.v2;
      ++out.n;
    }
    return true;
  }
  TXclipVec in[kLev1MaxPolygonVertices];
  TXclipPoly poly;
  poly.n = 0;
  for (const TXlev1TexVertex& tv : tvs) {
    const int i = tv.vertex - cur.rec->firstVertex;
    const Attr a = attrOf(tv, i);
    TXclipVec& c = in[poly.n];
    // Copied, since the attributes of this pass must not end up in the cache that other polygons
    // and the portals read.
    c = clipVec[i];
    c.outcode &= ~kClipProjected;
    c.u = a.u, c.v = a.v, c.u2 = a.u2, c.v2 = a.v2;
    unpack(c.color, a.color);
    unpack(c.specular, a.specular);
    poly.v[poly.n++] = &c;
  }
  const TXclipPoly* r = GLclipPoly(&poly, clipFlags | kClipHaveOutcodes);
  if (!r) return false;
  for (int k = 0; k < r->n; ++k) {
    TXclipVec& c = *r->v[k];
    // A vertex whose address lies outside the input array was created by the clipper at a view
    // edge.
    const bool made = !(r->v[k] >= in && r->v[k] < in + poly.n);
    if (made) ++GLlev1RenderStat.clipped;
    if (refog && made) {
      // Fog does not run evenly along an edge, so a new vertex gets it computed at its own
      // position. Volume fog needs the world position, for which v2w is filled when volumes are in
      // play.
      const uint32_t f = cur.vol ? calcDistAndVolFog(cur.v2w * c.p) : calcDistFog(c.p);
      unpack(c.color, f);
    }
    c.toD3D(&out.v[out.n], cur.cam, 7);
    out.u2[out.n] = c.u2, out.v2[out.n] = c.v2;
    ++out.n;
  }
  // Fewer than three vertices make no triangle.
  return out.n >= 3;
}

void drawFan(PolyOut& out) {
  GLrenderFunc.Draw(kPrimTriangleFan, out.v, unsigned(out.n));
  ++GLlev1RenderStat.drawn;
}

// The two-stage format drops the specular colour, so the combined pass has to add dynamic light to
// the diffuse colour beforehand.
void drawFan2(const PolyOut& out) {
  TXlev1Vertex2 v[kClipPolyCapacity];
  for (int k = 0; k < out.n; ++k) {
    const D3DTLVERTEX& d = out.v[k];
    v[k] = {d.sx, d.sy, d.sz, d.rhw, d.color, d.tu, d.tv, out.u2[k], out.v2[k]};
  }
  GLrenderFunc.Draw2(kPrimTriangleFan, kFvfTwoTextures, v, unsigned(out.n));
  ++GLlev1RenderStat.drawn;
}

// ---- textures and materials

// The cached entry of a texture id, null when it is not loaded.
const uint8_t* cachedTexture(unsigned id) { return static_cast<const uint8_t*>(GLmemFind(id, 0)); }

}  // namespace
}  // namespace xlev1_drawblock

uint32_t GLlev1TextureFlags(unsigned id) {
  using namespace xlev1_drawblock;
  const uint8_t* e = cachedTexture(id);
  // A texture not in memory is loaded here, so asking for flags can cost a load. If that fails
  // too, the flags are 0.
  if (!e && GLbitExist(id, 0)) e = static_cast<const uint8_t*>(GLbitGet(id, 0, kTextureKind, kTextureClass));
  if (!e) return 0;
  const unsigned length = GLmemLength(e);
  // The flags take 4 bytes at e[0] + 6, so the entry must hold e[0] + 10: with e[0] = 12 they are
  // bytes 18 to 21 and 22 are needed. A length of 0 skips the test.
  if (length != 0 && length < unsigned(e[0]) + 10u) return 0;
  uint32_t f;
  // Copied bytewise because the offset depends on e[0] and need not be aligned.
  std::memcpy(&f, e + e[0] + 6, 4);
  return f;
}

namespace xlev1_drawblock {
namespace {

unsigned calcMaterialTex(const TXlev1Material& m) { return GLspr3TexAnimFrame(m.texture, nullptr, nullptr); }

// Drops a layered lightmap from the driver when one of its layers changed colour since it was made.
void checkLightmap(unsigned id) {
  const uint8_t* e = cachedTexture(id);
  if (!e) return;
  const unsigned length = GLmemLength(e);
  const unsigned at = e[0];
  // The layer count is the last field read before the loop and ends at at + 18.
  if (length < at + 18) return;
  uint32_t flags, layers;
  std::memcpy(&flags, e + at + 6, 4);
  if (!(flags & 0x10000000u)) return;
  std::memcpy(&layers, e + at + 14, 4);
  // Stops at the stored count or the end of the entry, whichever comes first. With at = 0, a
  // length of 42 and 5 layers stated, records 0 to 2 are read, as the fourth would end at 50.
  for (uint32_t k = 0; k < layers && at + 26 + 8 * k <= length; ++k) {
    uint32_t number, stamp;
    std::memcpy(&number, e + at + 18 + 8 * k, 4);
    std::memcpy(&stamp, e + at + 22 + 8 * k, 4);
    // A lightmap made before its layer last changed goes from the driver and from memory, so the
    // next use builds it again. e is gone after the free, hence the return.
    if (number < 256 && stamp < cur.loaded->layers[number].stamp) {
      GLrenderFunc.TexInvalidate(id, 0);
      GLmemFree(id, 0);
      return;
    }
  }
}

struct BlendRow {
  int src, dst;
  bool zWrite, vertexAlpha;
  int alphaRef, sort;
};

// The first match wins. A blend material whose texture has flag 1 is handled as opaque with an
// alpha test, so it writes depth; the other blended ones do not. The last row is for lit polygons
// in separate passes: they are multiplied onto the lightmap already in the frame, whose pass wrote
// the depth.
BlendRow blendRow(const TXlev1Material& m, unsigned texture, bool unlit, bool combined) {
  if ((m.flags & kLev1MatBlend) && (GLlev1TextureFlags(texture) & 1)) return {2, 1, true, false, 8, 0};
  if (m.flags & kLev1MatBlend) return {5, 6, false, true, -1, 1};
  if (m.flags & 0x2) return {5, 2, false, true, -1, 1};
  if (m.flags & 0x4) return {6, 5, false, true, -1, 1};
  if (unlit || combined) return {2, 1, true, false, 8, 0};
  const bool half = cur.view->header().flags & kLev1FlagHalfIntensity;
  return {9, half ? 3 : 1, false, false, 8, 0};
}

void applyRow(const BlendRow& r) {
  GLrenderFunc.StateAlphaBlend(r.src, r.dst);
  GLrenderFunc.StateZWrite(r.zWrite);
  GLrenderFunc.StateVertexAlpha(r.vertexAlpha);
  GLrenderFunc.StateAlphaTest(5, r.alphaRef);
  GLrenderFunc.alphaSort(r.sort);
}

void activateMaterial(const TXlev1Material& m, bool unlit) {
  const unsigned tex = calcMaterialTex(m);
  GLrenderFunc.StateTexture(tex, 0);
  applyRow(blendRow(m, tex, unlit, false));
}

void activateMaterial12(const TXlev1Material& m) {
  const unsigned tex = calcMaterialTex(m);
  // Stage 1 holds the texture; the lightmap is bound to stage 0 by the pass itself.
  GLrenderFunc.StateTexture2(1, tex, 0);
  applyRow(blendRow(m, tex, true, true));
  // The vertex-alpha slot puts the stage operations back to one texture: the two-stage state comes again after it.
  GLrenderFunc.StateSet(int(cur.view->header().flags & kLev1FlagHalfIntensity ? 1 : 0));
}

// ---- passes

int orderAt(uint32_t k) {
  const auto& order = cur.polyOrder;
  const int64_t at = int64_t(cur.rec->firstOrder) + k;
  // When the order table does not cover the block, polygons go in their stored order.
  if (uint64_t(cur.rec->firstOrder) + cur.rec->polygonCount > order.size()) return int(k);
  return order[at];
}

void renderPassLightmaps(bool all) {
  const auto polys = cur.view->blockPolygons(*cur.rec);
  uint32_t bound = 0xFFFFFFFFu;
  PolyOut out;
  for (uint32_t k = 0; k < polys.size(); ++k) {
    const int pi = orderAt(k);
    if (polyState[size_t(pi)] == kHidden) continue;
    const TXlev1Polygon& p = polys[pi];
    const TXlev1Material& m = *polyMaterial[size_t(pi)];
    // Blended polygons take no lightmap, except when textures are switched off and this pass is
    // all that is drawn of them.
    if (!p.lightmap || (m.flags & kLev1MatInvisible) || (!all && (m.flags & kAnyBlendFlags))) continue;
    if (p.lightmap != bound) {
      // Before the bind, as a stale lightmap is thrown out here and must not be the one bound.
      checkLightmap(p.lightmap);
      GLrenderFunc.StateTexture(p.lightmap, 0);
      bound = p.lightmap;
    }
    const auto attr = [](const TXlev1TexVertex& tv, int i) {
      // Dynamic light travels as specular, which this pass has switched on, so it is added after
      // the lightmap colour.
      return Attr{0xFFFFFFFFu, dynLight[i], tv.lu, tv.lv, 0, 0};
    };
    if (buildPolygon(p, polyState[size_t(pi)], kClipLerpUV | kClipLerpColor, attr, false, out)) drawFan(out);
  }
}

// Texture and combined pass share the material walk.
template <bool Combined>
void renderPassTextures(bool noLightmaps) {
  const auto polys = cur.view->blockPolygons(*cur.rec);
  // No material has index -1 among the polygons left, so the first one sets the state.
  int curMat = -1;
  int litState = -1;
  uint32_t bound = 0xFFFFFFFFu;
  PolyOut out;
  for (uint32_t k = 0; k < polys.size(); ++k) {
    if (polyState[k] == kHidden) continue;
    const TXlev1Polygon& p = polys[k];
    const int mi = cur.planes[p.plane].material;
    const TXlev1Material& m = *polyMaterial[k];
    if (m.flags & kLev1MatInvisible) continue;
    // Must agree with the lightmap pass: a polygon counted as lit here without a lightmap under it
    // would be multiplied onto whatever is behind it.
    const bool lit = !noLightmaps && p.lightmap && !(m.flags & kAnyBlendFlags);
    const uint32_t alpha = (m.alpha & 0xFF) << 24;
    const bool full = m.flags & kLev1MatFullBright;
    if (Combined && p.lightmap != bound) {
      checkLightmap(p.lightmap);
      GLrenderFunc.StateTexture2(0, p.lightmap, 0);
      bound = p.lightmap;
    }
    // The blend row depends on lit as well as on the material, so a change of either sets the
    // state again.
    if (mi != curMat || int(lit) != litState) {
      if (Combined)
        activateMaterial12(m);
      else
        activateMaterial(m, !lit);
      curMat = mi, litState = lit;
    }
    const auto attr = [&](const TXlev1TexVertex& tv, int i) {
      uint32_t c;
      if (Combined)
        c = full ? addLight(0xFF808080u, dynLight[i])
                 : addLight((lit ? 0x808080u : tv.colour & 0xFFFFFF) | alpha, dynLight[i]);
      else
        c = full ? 0xFFFFFFFFu : lit ? 0x00FFFFFFu | alpha : addLight((tv.colour & 0xFFFFFF) | alpha, dynLight[i]);
      // The first pair belongs to stage 0, so the lightmap coordinates lead in the combined pass.
      return Combined ? Attr{c, 0, tv.lu, tv.lv, tv.u, tv.v} : Attr{c, 0, tv.u, tv.v, 0, 0};
    };
    const unsigned flags = kClipLerpUV | kClipLerpColor | (Combined ? kClipLerpUV2 : 0);
    if (!buildPolygon(p, polyState[k], flags, attr, false, out)) continue;
    if (Combined)
      drawFan2(out);
    else
      drawFan(out);
  }
}

void renderPassFog() {
  const auto polys = cur.view->blockPolygons(*cur.rec);
  PolyOut out;
  for (uint32_t k = 0; k < polys.size(); ++k) {
    if (polyState[k] == kHidden) continue;
    const TXlev1Polygon& p = polys[k];
    const TXlev1Material& m = *polyMaterial[k];
    if (m.flags & (kLev1MatInvisible | 0x6)) continue;
    bool any = false;
    // A polygon with fog alpha 0 at all its vertices would change nothing, so it is not sent.
    for (const TXlev1TexVertex& tv : texVerticesOf(p)) any |= (fogWord[tv.vertex - cur.rec->firstVertex] >> 24) != 0;
    if (!any) continue;
    GLrenderFunc.alphaSort(m.flags & kLev1MatBlend ? 3 : 0);
    const auto attr = [](const TXlev1TexVertex& tv, int i) { return Attr{fogWord[i], 0, tv.u, tv.v, 0, 0}; };
    // Asks for fog to be recomputed at clipped vertices, unlike the other passes.
    if (buildPolygon(p, polyState[k], kClipLerpColor, attr, true, out)) drawFan(out);
  }
}

// ---- global water

void drawGlobalWater() {
  const float h = GLlev1GlobalWaterGetPos();
  constexpr float kHalf = 20480.0f;
  TXclipVec quad[4];
  TXclipPoly poly;
  poly.n = 4;
  const float xs[4] = {-kHalf, kHalf, kHalf, -kHalf}, zs[4] = {-kHalf, -kHalf, kHalf, kHalf};
  for (int k = 0; k < 4; ++k) {
    quad[k] = TXclipVec{};
    quad[k].p = {xs[k], h, zs[k]};
    // The texture repeats every 5 units. Coordinates come from the position, so the pieces in
    // neighbouring blocks join without a seam.
    quad[k].u = 0.2f * xs[k], quad[k].v = 0.2f * zs[k];
    unpack(quad[k].color, 0xFFFFFFFFu);
    poly.v[k] = &quad[k];
  }
  TXclipPoly* cutPoly = &poly;
  for (const TXlev1Border& b : cur.view->blockPlanes(*cur.rec)) {
    // Normal and distance are both negated, which turns the side that is kept. A null result means
    // that the water does not cross this block.
    cutPoly = GLclipPoly(cutPoly, CXvec3{-b.normal[0], -b.normal[1], -b.normal[2]}, -b.d, kClipLerpUV | kClipLerpColor);
    if (!cutPoly) return;
  }
  TXclipVec view[kClipPolyCapacity];
  TXclipPoly vp;
  vp.n = 0;
  for (int k = 0; k < cutPoly->n && vp.n < kClipPolyCapacity; ++k) {
    // Copied before the transform, since the cut polygon's vertices may be those of the quad or
    // the clipper's own.
    view[vp.n] = *cutPoly->v[k];
    view[vp.n].p = cur.t->O2V * cutPoly->v[k]->p;
    // The cut changed the vertices, so their clip bits are worked out anew before the clipper is
    // told that it has them.
    view[vp.n].outcode = GLclipCalcOutcode(view[vp.n].p);
    vp.v[vp.n] = &view[vp.n];
    ++vp.n;
  }
  const TXclipPoly* r = GLclipPoly(&vp, kClipLerpUV | kClipLerpColor | kClipHaveOutcodes);
  if (!r) return;
  D3DTLVERTEX out[kClipPolyCapacity];
  for (int k = 0; k < r->n; ++k) r->v[k]->toD3D(&out[k], cur.cam, 3);
  GLrenderFunc.StateAlphaBlend(6, 5);
  GLrenderFunc.StateZWrite(false);
  GLrenderFunc.StateVertexAlpha(true);
  GLrenderFunc.StateSpecular(0);
  GLrenderFunc.StateAlphaTest(5, -1);
  GLrenderFunc.alphaSort(2);
  GLrenderFunc.StateTexAddress(0);
  GLrenderFunc.StateTexture(GLspr3TexAnimFrame(kWaterAnim, nullptr, nullptr), 0);
  GLrenderFunc.Draw(kPrimTriangleFan, out, unsigned(r->n));
}

// ---- set-up

CXvec3 rowScales(const CXmat4& m) {
  CXvec3 s;
  for (int r = 0; r < 3; ++r) {
    const float len = std::sqrt(m(r, 0) * m(r, 0) + m(r, 1) * m(r, 1) + m(r, 2) * m(r, 2));
    // A row of length 2 gives 0.5; an empty row gives 1 and not a division by zero.
    s[r] = len > 0.0f ? 1.0f / len : 1.0f;
  }
  return s;
}

void pickLights(TXlightSource** lights, int count) {
  cur.lightCount = 0;
  for (int k = 0; k < count; ++k) {
    if (!lights[k] || !(lights[k]->type & kLev1DynamicLight)) continue;
    // The first lights in the list win. The loop ends with the message, so it appears once per
    // block and not once per light.
    if (cur.lightCount == kLev1MaxDynamicLights) {
      D_safelog("Warnung: zu viele dynamische Lichtquellen in xlev1_drawblock\n");
      break;
    }
    cur.lights[cur.lightCount] = lights[k];
    // Moved to view space once here, as the vertex loop measures against view positions.
    cur.lightView[cur.lightCount] = cur.w2v * lights[k]->position;
    ++cur.lightCount;
  }
}

bool boxesOverlap(const CXvec3& lo1, const CXvec3& hi1, const CXvec3& lo2, const CXvec3& hi2) {
  return lo1.x <= hi2.x && lo2.x <= hi1.x && lo1.y <= hi2.y && lo2.y <= hi1.y && lo1.z <= hi2.z && lo2.z <= hi1.z;
}

bool volumeFogTouches(const CXvec3& lo, const CXvec3& hi) {
  for (int k = 0; k < GLlev1NrFogVolume && k < kLev1FogVolumes; ++k) {
    const TXlev1FogVolume& v = GLlev1FogVolume[k];
    if (v.density == 0.0f) continue;
    const CXvec3 c{v.centre[0], v.centre[1], v.centre[2]};
    // The box around the sphere is tested, so a volume may be reported that the block misses at a
    // corner; that costs time but leaves no fog out.
    const CXvec3 r{v.radius, v.radius, v.radius};
    if (boxesOverlap(c - r, c + r, lo, hi)) return true;
  }
  return false;
}

// Transforms the block box; false when the whole block lies outside the view.
bool classifyBox(CXvec3& worldLo, CXvec3& worldHi, float& maxDist2) {
  const TXlev1Block& b = *cur.rec;
  unsigned andCode = 0xFFFFFFFFu, orCode = 0;
  maxDist2 = 0;
  // The box starts at the eye, because a volume between eye and block fogs the block too.
  worldLo = worldHi = cur.eyeWorld;
  for (int k = 0; k < 8; ++k) {
    const CXvec3 c{k & 1 ? b.boxMax[0] : b.boxMin[0], k & 2 ? b.boxMax[1] : b.boxMin[1],
                   k & 4 ? b.boxMax[2] : b.boxMin[2]};
    const CXvec3 v = cur.t->O2V * c;
    const unsigned code = GLclipCalcOutcode(v);
    // A bit set in all eight corners means that the block is outside one view plane. A bit set in
    // one of them means that its vertices need clip codes.
    andCode &= code, orCode |= code;
    // The farthest point of a box is a corner, so this bounds the distance of every vertex inside
    // it.
    maxDist2 = std::max(maxDist2, viewDistance2(v));
    const CXvec3 w = cur.t->O2W * c;
    worldLo = {std::min(worldLo.x, w.x), std::min(worldLo.y, w.y), std::min(worldLo.z, w.z)};
    worldHi = {std::max(worldHi.x, w.x), std::max(worldHi.y, w.y), std::max(worldHi.z, w.z)};
  }
  cur.clip = orCode != 0;
  return andCode == 0;
}

bool begin(const CXmatTransform3& t, const TXlev1Loaded& loaded, const CXlev1View& view, int block) {
  // Clears what the last block left, so group mask, fog and lights have to be set after this call.
  cur = Block{};
  cur.loaded = &loaded;
  cur.view = &view;
  cur.t = &t;
  cur.cam = t.camera;
  cur.index = block;
  cur.rec = &view.blocks()[block];
  cur.planes = view.planes();
  cur.materials = view.materials();
  cur.texVertices = view.texVertices();
  cur.polyOrder = view.polyOrder();
  cur.w2v = w2vOf(*cur.cam);
  cur.invScale = rowScales(cur.w2v);
  cur.eyeObject = t.C2O.translation();
  cur.eyeWorld = t.O2W * cur.eyeObject;
  GLclipSetCamera(cur.cam);
  // The caches have a fixed size and the vertex loop does not check its index.
  if (cur.rec->vertexCount > kLev1MaxBlockVertices) D_crash("vtx limit reached (%i)", cur.rec->vertexCount);
  // Not valid until the vertices are transformed; a block rejected by its box leaves it so, and
  // the portal code then gets null.
  cacheOwner = {&view, block, false};
  return true;
}

void statistics() {
  GLlev1RenderStat.vertices += unsigned(cur.rec->vertexCount);
  _GLprofileStatMax(statId("lev1: block vertices"), cur.rec->vertexCount);
}

}  // namespace
}  // namespace xlev1_drawblock

int GLlev1DrawBlockVariant() {
  using namespace xlev1_drawblock;
  return lastVariant;
}

// The pointer leads into the cache and holds until the next block is drawn. Null is returned for
// another view or block, or for a vertex outside the block.
const TXclipVec* GLlev1BlockViewVertex(const CXlev1View& view, int block, int vertex) {
  using namespace xlev1_drawblock;
  if (!cacheOwner.valid || cacheOwner.view != &view || cacheOwner.block != block) return nullptr;
  const TXlev1Block& b = view.blocks()[block];
  if (vertex < b.firstVertex || vertex >= b.firstVertex + b.vertexCount) return nullptr;
  return &clipVec[vertex - b.firstVertex];
}

void GLlev1DrawBlock(const CXmatTransform3& transform, const TXlev1Loaded& loaded, int block, TXlightSource** lights,
                     int lightCount, unsigned flags, const TXlev1FogDistance* fog, unsigned groupMask) {
  GLlev1DrawBlock(transform, loaded, loaded.level, block, lights, lightCount, flags, fog, groupMask);
}

void GLlev1DrawBlock(const CXmatTransform3& transform, const TXlev1Loaded& loaded, const CXlev1View& view, int block,
                     TXlightSource** lights, int lightCount, unsigned flags, const TXlev1FogDistance* fog,
                     unsigned groupMask) {
  using namespace xlev1_drawblock;
  begin(transform, loaded, view, block);
  cur.groupMask = groupMask;
  cur.fog = fog;
  // The caller's fog goes first. Without one the block's medium supplies it, unless its content is
  // 0.
  if (!fog && cur.rec->medium >= 0 && view.media().has(cur.rec->medium)) {
    const TXlev1Medium& m = view.media()[cur.rec->medium];
    if (m.content != 0) cur.fog = &m.fog;
  }
  pickLights(lights, lightCount);
  CXvec3 lo, hi;
  float maxDist2 = 0;
  if (!classifyBox(lo, hi, maxDist2)) return;
  cur.vol = volumeFogTouches(lo, hi);
  // Distance fog is left out when even the farthest corner is nearer than its start.
  cur.dist = cur.fog && !(maxDist2 < cur.fog->start * cur.fog->start);
  statistics();
  if (cur.fog) cur.fogColour = packRgb({cur.fog->colour[0], cur.fog->colour[1], cur.fog->colour[2]});
  if (cur.vol) {
    CXmat4 v2o;
    GLvectorMatInv(v2o, transform.O2V);
    cur.v2w = transform.O2W * v2o;
  }
  lastVariant = (cur.lightCount ? 1 : 0) | (cur.clip ? 2 : 0) | (cur.dist ? 4 : 0) | (cur.vol ? 8 : 0);
  kXformList[lastVariant]();
  // All combinations that share the general loop are reported as 15.
  if (kXformList[lastVariant] == kGeneral) lastVariant = 15;
  cacheOwner.valid = true;
  computeStates();

  // With a two-stage state available, lightmap and texture go in one pass; otherwise the lightmaps
  // are drawn first and the textures are multiplied over them.
  if (GLrenderFunc.StateValid(0)) {
    GLrenderFunc.StateSet(int(view.header().flags & 1));
    GLrenderFunc.StateZRead(4);
    GLrenderFunc.StateShading(true);
    GLrenderFunc.StateCulling(false);
    GLrenderFunc.StateTexAddress2(0, 1);
    GLrenderFunc.StateTexAddress2(1, 0);
    GLrenderFunc.StateSpecular(0);
    GLrenderFunc.alphaSort(1);
    renderPassTextures<true>(false);
  } else {
    if (!(flags & kLev1DrawNoLightmaps)) {
      GLrenderFunc.StateZWrite(true);
      GLrenderFunc.StateZRead(4);
      GLrenderFunc.StateShading(true);
      GLrenderFunc.StateCulling(false);
      GLrenderFunc.StateTexAddress(1);
      GLrenderFunc.StateSpecular(1);
      GLrenderFunc.StateVertexAlpha(false);
      GLrenderFunc.StateAlphaBlend(2, 1);
      GLrenderFunc.alphaSort(0);
      GLrenderFunc.StateAlphaTest(5, -1);
      renderPassLightmaps(flags & kLev1DrawNoTextures);
    }
    if (!(flags & kLev1DrawNoTextures)) {
      GLrenderFunc.StateZRead(4);
      GLrenderFunc.StateShading(true);
      GLrenderFunc.StateCulling(false);
      GLrenderFunc.StateTexAddress(0);
      GLrenderFunc.StateSpecular(0);
      GLrenderFunc.alphaSort(1);
      renderPassTextures<false>(flags & kLev1DrawNoLightmaps);
    }
  }
  // A height of 1e19 or more stands for no water. Entity copies and blocks after the rooms are
  // left out, so the surface is not drawn again inside them.
  if (GLlev1GlobalWaterGetPos() < 1e19f && &view == &loaded.level && block < view.header().roomBlocks)
    drawGlobalWater();
  // The fog pass is a blend of the vertex alpha over the frame: a driver that cannot blend would fill the
  // polygons in the fog colour, so it draws the block without fog.
  if ((cur.dist || cur.vol) && GLrenderInfo()->vertexAlpha) {
    GLrenderFunc.StateZRead(4);
    GLrenderFunc.StateShading(true);
    GLrenderFunc.StateCulling(false);
    GLrenderFunc.StateTexAddress(0);
    GLrenderFunc.StateSpecular(0);
    GLrenderFunc.StateAlphaBlend(5, 6);
    GLrenderFunc.StateZWrite(false);
    GLrenderFunc.StateVertexAlpha(true);
    GLrenderFunc.StateTexture(0, 0);
    GLrenderFunc.StateAlphaTest(5, -1);
    renderPassFog();
  }
}

// 2^-40: below the rhw of any wall nearer than 10^11 units, even for sky vertices clipped at a 0.01 near plane.
constexpr float kSkyRhwScale = 0x1p-40f;
constexpr float kSkyDepth = 0.99999f;

void GLlev1DrawSkyBlock(const CXmatTransform3& transform, const TXlev1Loaded& loaded, int block) {
  using namespace xlev1_drawblock;
  const CXlev1View& view = loaded.level;
  begin(transform, loaded, view, block);
  const auto verts = view.vertices().range(cur.rec->firstVertex, cur.rec->vertexCount);
  for (uint32_t i = 0; i < verts.size(); ++i) {
    TXclipVec& cv = clipVec[i];
    cv.p = transform.O2V * CXvec3{verts[i].x, verts[i].y, verts[i].z};
    // The far bit is dropped, so sky corners beyond the far plane do not force clipping against
    // it.
    cv.outcode = GLclipCalcOutcode(cv.p) & ~kClipFar;
    if (cv.outcode == 0) {
      project(cv.p, clipVecD3D[i]);
      cv.outcode = kClipProjected;
    }
  }
  cacheOwner.valid = true;
  GLrenderFunc.StateZWrite(true);
  GLrenderFunc.StateZRead(4);
  GLrenderFunc.StateShading(false);
  GLrenderFunc.StateCulling(false);
  GLrenderFunc.StateTexAddress(1);
  GLrenderFunc.StateSpecular(0);
  GLrenderFunc.StateVertexAlpha(false);
  GLrenderFunc.StateAlphaBlend(2, 1);
  GLrenderFunc.alphaSort(0);
  GLrenderFunc.StateAlphaTest(5, -1);
  // The clipper has its own far limit and would still cut the sky, so it is lifted for this block
  // and put back at the end. Nothing may leave the function in between.
  const float savedFar = GLclipFar;
  GLclipFar = 1e30f;
  // A driver that orders by rhw alone would put the box, close around the eye, over farther walls: its rhw is
  // scaled down by a power of two, which sorts it behind everything and leaves its perspective mapping exact.
  const bool byRhw = GLrenderInfo()->rhwDepth;
  PolyOut out;
  for (const TXlev1Polygon& p : view.blockPolygons(*cur.rec)) {
    const TXlev1Material* m = materialOf(p);
    if (!m || !facesEye(p)) continue;
    unsigned andCode = 0xFFFFFFFFu, orCode = 0;
    for (const TXlev1TexVertex& tv : texVerticesOf(p)) {
      const unsigned code = clipVec[tv.vertex - cur.rec->firstVertex].outcode & ~kClipProjected;
      andCode &= code, orCode |= code;
    }
    // All vertices lie beyond the same view plane, so nothing of the polygon can be seen.
    if (andCode) continue;
    const auto attr = [](const TXlev1TexVertex& tv, int) { return Attr{0xFFFFFFFFu, 0, tv.u, tv.v, 0, 0}; };
    if (!buildPolygon(p, orCode ? kNeedsClip : kDrawn, kClipLerpUV | kClipLerpColor, attr, false, out)) continue;
    // At the far end of the depth range, clipped or not: a camera maps its far plane to 1.0, and with the
    // player's planes a room more than 160 units off lies deeper than 0.999 already, so a sky face wholly in view
    // at 0.999 covered the far rooms (seen in narrow and split-screen views).
    for (int k = 0; k < out.n; ++k) out.v[k].sz = kSkyDepth;
    if (byRhw)
      for (int k = 0; k < out.n; ++k) out.v[k].rhw *= kSkyRhwScale;
    GLrenderFunc.StateTexture(m->texture, 0);
    drawFan(out);
  }
  GLclipFar = savedFar;
}

float GLlev1GetFogColor(const CXvec3& eye, const CXvec3& point, CXvec3& colour, const TXlev1FogDistance* fog) {
  using namespace xlev1_drawblock;
  const CXvec3 ray = point - eye;
  const float len = ray.length();
  // At full distance fog the volumes cannot show, so they are not looked at.
  if (fog && len >= fogEnd(*fog)) {
    colour = {fog->colour[0], fog->colour[1], fog->colour[2]};
    return 1.0f;
  }
  colour = {0, 0, 0};
  float amount = 0;
  // With the eye at the point there is no direction to divide out, and the stretch inside a volume
  // would be zero.
  if (len > 0.0f) {
    const CXvec3 dir = ray / len;
    const CXvec3 lo{std::min(eye.x, point.x), std::min(eye.y, point.y), std::min(eye.z, point.z)};
    const CXvec3 hi{std::max(eye.x, point.x), std::max(eye.y, point.y), std::max(eye.z, point.z)};
    for (int k = 0; k < GLlev1NrFogVolume && k < kLev1FogVolumes; ++k) {
      const TXlev1FogVolume& v = GLlev1FogVolume[k];
      if (v.density == 0.0f) continue;
      const CXvec3 centre{v.centre[0], v.centre[1], v.centre[2]};
      const CXvec3 r{v.radius, v.radius, v.radius};
      if (!boxesOverlap(centre - r, centre + r, lo, hi)) continue;
      const CXvec3 toCentre = centre - eye;
      const float c = toCentre * dir;
      if (c + v.radius < 0.0f || c - v.radius > len) continue;
      // c is how far along the ray the centre lies, and h is the radius less the ray's distance
      // from it. With radius 5 and a centre 10 ahead and 3 aside, h is 2 and the stretch runs from
      // 8 to 12. A ray that misses gives a negative h and is dropped below.
      const float h = v.radius - std::sqrt(std::max(toCentre.length2() - c * c, 0.0f));
      // Cut to the part between eye and point, so an eye inside the volume counts from where it
      // stands.
      const float enter = std::max(c - h, 0.0f), exit = std::min(c + h, len);
      if (!(exit > enter)) continue;
      colour += CXvec3{v.colour[0], v.colour[1], v.colour[2]} * std::min(exit - enter, 1.0f);
      // A stretch of 4 at density 0.1 adds 0.4. The sum is not limited here and may pass 1; the
      // conversion to alpha clamps it.
      amount += (exit - enter) * v.density;
    }
  }
  if (!fog || len < fog->start) return amount;
  const float end = fogEnd(*fog);
  const float f = end > fog->start ? std::min((len - fog->start) * (1.0f / (end - fog->start)), 1.0f) : 1.0f;
  const CXvec3 fc{fog->colour[0], fog->colour[1], fog->colour[2]};
  if (amount != 0.0f) {
    colour = fc * f + colour * (1.0f - f);
    // Distance fog covers its share and the volumes fill part of the rest: f = 0.5 and amount =
    // 0.4 give 0.7.
    return f + amount * (1.0f - f);
  }
  colour = fc;
  return f;
}
