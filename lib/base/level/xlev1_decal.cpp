// Decals: the fixed decal table with its slot cursor, placing a decal on the nearest solid face under a point, and
// ageing. Drawing reads the table.
#include "level/xlev1_decal.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "debug/lib/libmain.h"
#include "level/xlev1_load.h"

TXlev1Decal GLlev1Decal[kLev1DecalSlots] = {};
int GLlev1DecalLimit = 1000;

namespace {

int cursor = 0;

constexpr float kInFront = -0.01f;
constexpr float kInside = 0.004f;
constexpr float kLift = 0.01f;

CXvec3 normalOf(const TXlev1Border& b) { return {b.normal[0], b.normal[1], b.normal[2]}; }
float distance(const TXlev1Border& b, const CXvec3& p) { return normalOf(b) * p + b.d; }

bool behindAll(const CXlev1Table<TXlev1Border>& planes, const CXvec3& p) {
  for (const TXlev1Border& b : planes)
    if (distance(b, p) > 0.0f) return false;
  return true;
}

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

CXvec3 tangent(CXvec3 a, const CXvec3& n, float size) {
  a -= n * (a * n);
  a.normalize();
  return a * size;
}

}  // namespace

int GLlev1DecalCursor() { return cursor; }

int GLlev1FindSolidFromPoint(const CXlev1View& level, const CXvec3& pos, int& face, CXvec3& hit) {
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
    if (d.life < 0 && float(-int64_t(d.life)) * d.fade >= 1.0f) d.texture = 0;
  }
}

void GLlev1DecalFlush() {
  for (TXlev1Decal& d : GLlev1Decal) d = {};
  cursor = 0;
}
