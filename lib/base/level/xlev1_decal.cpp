// Decals: the fixed decal table with its slot cursor, placing a decal on the nearest solid face under a point, and
// ageing, and drawing the decals of the blocks a frame reached.
#include "level/xlev1_decal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "core/xprofile_stat.h"
#include "debug/lib/libmain.h"
#include "level/xlev1_draw.h"
#include "level/xlev1_load.h"
#include "model/xclip.h"
#include "render/xrender.h"

// Keeps surface marks in one fixed array, where a texture of 0 means a free slot. Laying a mark
// finds the nearest solid face in the leaf of the given point, picks a slot and stores four
// finished corners together with the block that holds the point. The step call runs life down and
// frees faded marks. Drawing sorts the used slots by block and matches them with the block records
// of a frame, so it has to follow the level draw that fills those records.
TXlev1Decal GLlev1Decal[kLev1DecalSlots] = {};
int GLlev1DecalLimit = 1000;

namespace xlev1_decal {
namespace {

int cursor = 0;

constexpr float kInFront = -0.01f;
// The projected point goes 0.004 behind the face, so rounding does not put it in front of that
// same face when it is tested against the solid's planes.
constexpr float kInside = 0.004f;
// Added to a point 0.004 inside the face, this leaves the quad 0.006 in front of it.
constexpr float kLift = 0.01f;

CXvec3 normalOf(const TXlev1Border& b) { return {b.normal[0], b.normal[1], b.normal[2]}; }
float distance(const TXlev1Border& b, const CXvec3& p) { return normalOf(b) * p + b.d; }

bool behindAll(const CXlev1Table<TXlev1Border>& planes, const CXvec3& p) {
  for (const TXlev1Border& b : planes)
    if (distance(b, p) > 0.0f) return false;
  return true;
}

// An explicit slot is used as it is, in use or not. Otherwise a free slot at the cursor is taken,
// then the next free one after it; with all 5000 in use, the decal at the cursor is overwritten.
int chooseSlot(int slot) {
  if (slot >= 0) return slot;
  if (GLlev1Decal[cursor].texture == 0) {
    const int s = cursor;
    cursor = (cursor + 1) % kLev1DecalGeneral;
    return s;
  }
  for (int k = 1; k < kLev1DecalGeneral; ++k) {
    const int s = (cursor + k) % kLev1DecalGeneral;
    if (GLlev1Decal[s].texture == 0) return s;
  }
  const int s = cursor;
  cursor = (cursor + 1) % kLev1DecalGeneral;
  return s;
}

// Rotation of v about the unit axis n by angle a.
CXvec3 rotateAbout(const CXvec3& v, const CXvec3& n, float a) {
  const float c = std::cos(a), s = std::sin(a), t = 1 - c;
  const CXmat3 m{c + t * n.x * n.x,       t * n.x * n.y - s * n.z, t * n.x * n.z + s * n.y,
                 t * n.x * n.y + s * n.z, c + t * n.y * n.y,       t * n.y * n.z - s * n.x,
                 t * n.x * n.z - s * n.y, t * n.y * n.z + s * n.x, c + t * n.z * n.z};
  CXvec3 out;
  m.mulL(out, v);
  return out;
}

// Removes the part of a along n, so the result lies in the face. An a parallel to n would leave
// nothing to normalise.
CXvec3 tangent(CXvec3 a, const CXvec3& n, float size) {
  a -= n * (a * n);
  a.normalize();
  return a * size;
}

}  // namespace
}  // namespace xlev1_decal

int GLlev1DecalCursor() {
  using namespace xlev1_decal;
  return cursor;
}

// face and hit are written when a face is accepted, so they keep the caller's values on -1. Of two
// faces equally near, the one met first stays.
int GLlev1FindSolidFromPoint(const CXlev1View& level, const CXvec3& pos, int& face, CXvec3& hit) {
  using namespace xlev1_decal;
  const int leaf = GLlev1FindLeaf(level, pos);
  if (leaf < 0) return -1;
  float best = 1e20f;
  int found = -1;
  for (const int32_t s : level.leafSolidsOf(level.leaves()[leaf])) {
    const TXlev1Solid& solid = level.solids()[s];
    const auto planes = level.planes().range(solid.firstPlane, solid.planeCount);
    for (int f = 0; f < solid.planeCount; ++f) {
      const float dist = distance(planes[f], pos);
      if (!(dist >= kInFront && dist < best)) continue;
      // From 0.5 in front, the point moves back by 0.504 along the normal and ends at -0.004 to
      // this plane; the other planes then decide whether it lies within the face.
      const CXvec3 q = pos + normalOf(planes[f]) * (-dist - kInside);
      if (!behindAll(planes, q)) continue;
      best = dist;
      found = s;
      face = f;
      hit = q;
    }
  }
  return found;
}

int GLlev1DecalAdd(const CXlev1View& level, const CXvec3& pos, uint32_t texture, uint32_t colour, float size,
                   float angle, int lifetime, float fade, int slot) {
  using namespace xlev1_decal;
  if (slot < -1 || slot >= kLev1DecalSlots) {
    D_safelog("lev1: decal slot %i refused\n", slot);
    return -1;
  }
  int face = -1;
  CXvec3 hit{0, 0, 0};
  const int solid = GLlev1FindSolidFromPoint(level, pos, face, hit);
  if (solid < 0) return -1;
  const CXvec3 n = normalOf(level.planes()[level.solids()[solid].firstPlane + face]);
  const int s = chooseSlot(slot);
  TXlev1Decal& d = GLlev1Decal[s];
  d.block = GLlev1FindBlockRaw(level, pos);
  if (d.block < 0) return -1;
  d.texture = texture;
  d.colour = colour & 0xFFFFFF;
  d.life = lifetime;
  d.fade = fade;
  const bool floor = std::fabs(n.y) > 0.7f;
  // For |n.y| up to 0.7 the first axis is horizontal and square to the normal. It cannot vanish
  // there, since the horizontal part of a unit normal is then at least 0.71 long.
  CXvec3 a = tangent(floor ? CXvec3{1, 0, 0} : CXvec3{n.z, 0, -n.x}, n, size);
  CXvec3 b = tangent(floor ? CXvec3{0, 0, 1} : CXvec3{0, 1, 0}, n, size);
  a = rotateAbout(a, n, angle);
  b = rotateAbout(b, n, angle);
  const CXvec3 c = hit + n * kLift;
  d.corner[0] = c - a - b;
  d.corner[1] = c + a - b;
  d.corner[2] = c + a + b;
  d.corner[3] = c - a + b;
  return s;
}

void GLlev1DecalStep(unsigned elapsed) {
  for (int s = 0; s < kLev1DecalGeneral; ++s) {
    TXlev1Decal& d = GLlev1Decal[s];
    if (d.texture == 0) continue;
    // Saturates: a decal that never fades stays expired instead of wrapping round to a fresh lifetime.
    d.life = int32_t(std::max<int64_t>(int64_t(d.life) - int64_t(elapsed), INT32_MIN));
    // With a fade of 0.001 the slot is freed 1000 ms after life ran out; with a fade of 0 the
    // product stays 0 and the decal is kept.
    if (d.life < 0 && float(-int64_t(d.life)) * d.fade >= 1.0f) d.texture = 0;
  }
}

void GLlev1DecalFlush() {
  using namespace xlev1_decal;
  for (TXlev1Decal& d : GLlev1Decal) d = {};
  cursor = 0;
}

namespace xlev1_decal {
namespace {

// Fade by the fog of the decal's block: 0 clear, >= 1 wholly fogged.
float fogFade(const TXlev1Decal& d, const TXlev1BlockInfo& info, const TXlev1FogDistance* fog) {
  if (!fog) return 0.0f;
  const CXvec3 mid = (d.corner[0] + d.corner[2]) * 0.5f;
  const float d2 = (mid - info.transform.C2O.translation()).length2();
  // With start and end equal, one of the two tests below catches the distance, so the division is
  // not reached with a zero span.
  const float end = std::max(fog->end, fog->start);
  if (d2 >= end * end) return 1.0f;
  if (d2 < fog->start * fog->start) return 0.0f;
  return (std::sqrt(d2) - fog->start) * (1.0f / (end - fog->start));
}

void drawDecal(TXlev1Decal& d, const TXlev1BlockInfo& info, float f) {
  TXclipVec v[4];
  TXclipPoly poly;
  poly.n = 4;
  const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
  const float a = d.life < 0 ? float(-int64_t(d.life)) * d.fade : 0.0f;
  if (a >= 1.0f) {
    d.texture = 0;
    return;
  }
  const float fade = std::max(a + f, 0.0f);
  if (!(fade < 1.0f)) return;  // wholly fogged (or no number): not drawn, kept
  // At life -500 and fade 0.001 the age part is 0.5; fog of 0.25 makes it 0.75, and the alpha
  // becomes 255 - 191 = 64.
  const uint32_t colour = (d.colour & 0xFFFFFF) | uint32_t(255 - int(std::trunc(fade * 255.0f))) << 24;
  for (int k = 0; k < 4; ++k) {
    v[k] = TXclipVec{};
    v[k].p = info.transform.O2V * d.corner[k];
    v[k].u = us[k], v[k].v = vs[k];
    for (int c = 0; c < 4; ++c) v[k].color[c] = float((colour >> (8 * c)) & 0xFF) / 255.0f;
    poly.v[k] = &v[k];
  }
  const TXclipPoly* r = GLclipPoly(&poly, kClipLerpUV | kClipLerpColor);
  if (!r) return;
  D3DTLVERTEX out[kClipPolyCapacity];
  for (int k = 0; k < r->n; ++k) {
    r->v[k]->toD3D(&out[k], info.transform.camera, 3);
    out[k].specular = 0;
  }
  GLrenderFunc.StateTexture(d.texture, 0);
  GLrenderFunc.Draw(kPrimTriangleFan, out, unsigned(r->n));
}

}  // namespace
}  // namespace xlev1_decal

int GLlev1DrawDecals(const TXlev1Loaded& loaded, int count, const TXlev1BlockInfo* blocks) {
  using namespace xlev1_decal;
  std::vector<TXlev1Decal*> sorted;
  for (TXlev1Decal& d : GLlev1Decal)
    if (d.texture && d.block >= 0) sorted.push_back(&d);
  // Stable, so overlapping decals of one block keep their slot order from frame to frame.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const TXlev1Decal* a, const TXlev1Decal* b) { return a->block < b->block; });
  GLrenderFunc.StateFog(0);
  GLrenderFunc.StateAlphaBlend(5, 6);
  GLrenderFunc.StateZWrite(false);
  GLrenderFunc.StateZRead(4);
  GLrenderFunc.StateShading(false);
  GLrenderFunc.StateVertexAlpha(true);
  GLrenderFunc.StateCulling(false);
  GLrenderFunc.StateSpecular(0);
  GLrenderFunc.StateTexAddress(1);
  GLrenderFunc.StateAlphaTest(5, -1);
  GLrenderFunc.alphaSort(2);
  const CXlev1View& level = loaded.level;
  int general = 0, drawn = 0;
  for (int b = 0; b < count; ++b) {
    const TXlev1BlockInfo& info = blocks[b];
    const auto first = std::lower_bound(sorted.begin(), sorted.end(), info.block,
                                        [](const TXlev1Decal* d, int block) { return d->block < block; });
    const auto last = std::upper_bound(first, sorted.end(), info.block,
                                       [](int block, const TXlev1Decal* d) { return block < d->block; });
    if (first == last) continue;
    GLclipSetCamera(info.transform.camera);
    const TXlev1FogDistance* fog = GLlev1DrawFrameFog();
    if (!fog && level.blocks().has(info.block) && level.blocks()[info.block].medium >= 0)
      fog = &level.media()[level.blocks()[info.block].medium].fog;
    for (auto it = first; it != last; ++it) {
      TXlev1Decal& d = **it;
      const bool shadow = &d - GLlev1Decal >= kLev1DecalGeneral;
      // The limit counts general decals over the whole frame; those in full fog are passed over
      // below before they use it up.
      if (!shadow && general >= GLlev1DecalLimit) continue;
      const float f = fogFade(d, info, fog);
      if (f >= 1.0f) continue;
      if (!shadow) ++general;
      ++drawn;
      drawDecal(d, info, f);
    }
  }
  if (GLprofileStat) _GLprofileStatCount(GLprofileStatNamed("lev1: visible decals"), drawn);
  return drawn;
}
