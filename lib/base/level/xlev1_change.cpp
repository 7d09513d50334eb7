// Run-time level changes: texture moves, room borders that move through portals into neighbouring rooms, destroyed
// mirrors and material swaps. Each works on the loaded level in place; work lists grow as needed.
#include "level/xlev1_change.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "debug/lib/libmain.h"
#include "level/xlev1_entity.h"

namespace xlev1_change {
namespace {

// Distances are in level units. The two limits after this one are cosines between unit vectors:
// 0.9 allows about 26 degrees, 0.99 about 8.
constexpr float kBorderNear = 0.01f;
constexpr float kFacing = 0.9f;
constexpr float kParallel = 0.99f;
constexpr float kMirrorMatch = 0.01f;

CXvec3 normalOf(const TXlev1Border& b) { return {b.normal[0], b.normal[1], b.normal[2]}; }

bool validBlock(const CXlev1View& level, int block, const char* what) {
  if (level.blocks().has(block)) return true;
  D_safelog("lev1: %s: no block %i\n", what, block);
  return false;
}

// One border move: the blocks visited and the original d of every plane record moved, so that each record moves
// once and comparisons use where the border was.
struct BorderMove {
  // Held by reference and edited in place, so the level must outlive the move.
  TXlev1Loaded& loaded;
  CXvec3 offset;
  // Zero moves planes only; otherwise the vertices of border polygons with this material key, or
  // with no material, move too.
  uint32_t key;
  std::vector<int> visited;
  std::unordered_map<int, float> oldD;

  // A record without an entry has not moved yet, so its current d is still the original.
  float originalD(int plane) const {
    const auto it = oldD.find(plane);
    return it != oldD.end() ? it->second : loaded.level.planes()[plane].d;
  }
  void moveOnce(int plane) {
    if (oldD.count(plane)) return;
    TXlev1Border& b = loaded.level.planes()[plane];
    oldD[plane] = b.d;
    // Shifting the points of n·p + d = 0 by the offset lowers d by n·offset. Example: normal (1,
    // 0, 0) with d = -5 is x = 5; an offset of 2 along x gives d = -7, which is x = 7.
    b.d -= normalOf(b) * offset;
  }
  // A plane parallel to the moved border and within reach of where it was (a plane facing the other way compares
  // its negated d).
  bool onBorder(int plane, const CXvec3& n, float d, const CXvec3& direction) const {
    const TXlev1Border& p = loaded.level.planes()[plane];
    const CXvec3 pn = normalOf(p);
    if (std::fabs(pn * direction) < kParallel) return false;
    // Example: a border (1, 0, 0) with d = -5 and a portal plane (-1, 0, 0) with d = 5 are the
    // same surface; negating gives -5 and a difference of 0.
    const float pd = pn * n >= 0 ? originalD(plane) : -originalD(plane);
    return std::fabs(pd - d) <= kBorderNear;
  }

  void moveVertices(const TXlev1Block& block, const CXvec3& n, float d, const CXvec3& direction) {
    const CXlev1View& level = loaded.level;
    // Polygons share corners, so each vertex is marked when moved; otherwise it would shift once
    // per polygon that uses it.
    std::vector<bool> marked(size_t(std::max(block.vertexCount, 0)), false);
    for (const TXlev1Polygon& poly : level.blockPolygons(block)) {
      const int32_t m = level.planes()[poly.plane].material;
      if (m >= 0 && level.materials()[m].key != key) continue;
      if (!onBorder(poly.plane, n, d, direction)) continue;
      for (const TXlev1TexVertex& t : level.polygonTexVertices(poly)) {
        // Marks are indexed from the block's first vertex. A vertex outside the block's own range
        // is left alone.
        const int64_t local = int64_t(t.vertex) - block.firstVertex;
        if (local < 0 || local >= int64_t(marked.size()) || marked[size_t(local)]) continue;
        marked[size_t(local)] = true;
        TXlev1Vertex& v = level.vertices()[t.vertex];
        v = {v.x + offset.x, v.y + offset.y, v.z + offset.z};
      }
    }
  }

  // Recursion follows portals lying on the border. The neighbour sees the surface from its other
  // side, so direction flips at each step while the offset stays the same.
  void run(int blockIndex, const CXvec3& direction) {
    // Ends the recursion when a neighbour's portal leads back to a block already handled.
    if (std::find(visited.begin(), visited.end(), blockIndex) != visited.end()) return;
    visited.push_back(blockIndex);
    loaded.addMovedBlock(blockIndex);
    const CXlev1View& level = loaded.level;
    const TXlev1Block& block = level.blocks()[blockIndex];
    int border = -1;
    // The first plane facing the direction is taken as the border, even if a later one faces it
    // more closely.
    for (int i = 0; i < block.planeCount && border < 0; ++i)
      if (normalOf(level.planes()[block.firstPlane + i]) * direction > kFacing) border = block.firstPlane + i;
    if (border < 0) return;
    const CXvec3 n = normalOf(level.planes()[border]);
    // The record may already have moved through a neighbour's portal, so the original d is needed
    // for the comparisons below to match.
    const float d = originalD(border);
    moveOnce(border);
    if (key != 0) moveVertices(block, n, d, direction);
    for (const TXlev1Portal& portal : level.blockPortals(block)) {
      if (portal.target < 0 || !level.blocks().has(portal.target)) continue;
      const int plane = level.polygons()[portal.polygon].plane;
      if (!onBorder(plane, n, d, direction)) continue;
      moveOnce(plane);
      run(portal.target, -direction);
    }
  }
};

// Planes facing opposite ways do not match; a caller wanting the other side negates both normal
// and d.
bool samePlane(const TXlev1Border& a, const CXvec3& n, float d) {
  return std::fabs(a.normal[0] - n.x) < kMirrorMatch && std::fabs(a.normal[1] - n.y) < kMirrorMatch &&
         std::fabs(a.normal[2] - n.z) < kMirrorMatch && std::fabs(a.d - d) < kMirrorMatch;
}

// Planar texture coordinates over the collected polygons, on the two axes other than the normal's largest.
void remapMirror(const CXlev1View& level, const std::vector<int>& polygons, const CXvec3& n) {
  // Dropping the normal's largest axis keeps the projection from collapsing. Example: normal (0,
  // 0, 1) maps x to u and y to v.
  const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  int a0 = 0, a1 = 2;
  if (ax >= ay && ax >= az)
    a0 = 1, a1 = 2;
  else if (az >= ax && az >= ay)
    a0 = 0, a1 = 1;
  // The bounds span all the polygons together, so one image stretches across the whole mirror
  // instead of repeating on each piece.
  float lo[2] = {1e38f, 1e38f}, hi[2] = {-1e38f, -1e38f};
  for (const int p : polygons)
    for (const TXlev1TexVertex& t : level.polygonTexVertices(level.polygons()[p])) {
      const TXlev1Vertex& v = level.vertices()[t.vertex];
      const CXvec3 q{v.x, v.y, v.z};
      lo[0] = std::min(lo[0], q[a0]), hi[0] = std::max(hi[0], q[a0]);
      lo[1] = std::min(lo[1], q[a1]), hi[1] = std::max(hi[1], q[a1]);
    }
  for (const int p : polygons)
    for (TXlev1TexVertex& t : level.polygonTexVertices(level.polygons()[p])) {
      const TXlev1Vertex& v = level.vertices()[t.vertex];
      const CXvec3 q{v.x, v.y, v.z};
      // The added 0.001 prevents division by zero for a flat extent and keeps the result below 1:
      // a width of 2 ends near 0.9995.
      t.u = (q[a0] - lo[0]) / (hi[0] - lo[0] + 0.001f);
      t.v = (q[a1] - lo[1]) / (hi[1] - lo[1] + 0.001f);
    }
}

}  // namespace
}  // namespace xlev1_change

// Runs through the whole table, so the last of several materials with the same key wins; -1 when
// there is none.
int GLlev1MaterialByKey(const CXlev1View& level, uint32_t key) {
  int found = -1;
  const auto materials = level.materials();
  for (uint32_t i = 0; i < materials.size(); ++i)
    if (materials[i].key == key) found = int(i);
  return found;
}

void GLlev1MoveTexture(const CXlev1View& level, int block, uint32_t key, const CXmat3& m) {
  using namespace xlev1_change;
  if (!validBlock(level, block, "texture move")) return;
  const TXlev1Block& b = level.blocks()[block];
  // Indexed by level-wide texture vertex number, so a record shared by several polygons is
  // transformed only once.
  std::vector<bool> done(level.texVertices().size(), false);
  for (const TXlev1Polygon& poly : level.blockPolygons(b)) {
    const int32_t mat = level.planes()[poly.plane].material;
    if (mat < 0 || level.materials()[mat].key != key) continue;
    for (int i = 0; i < poly.vertexCount; ++i) {
      const int t = poly.firstTexVertex + i;
      if (done[size_t(t)]) continue;
      done[size_t(t)] = true;
      TXlev1TexVertex& tv = level.texVertices()[t];
      // Both old values are saved first, because tv.u is overwritten before tv.v is computed from
      // it. The third column of m is the shift; its third row is not read.
      const float u = tv.u, v = tv.v;
      tv.u = m(0, 0) * u + m(0, 1) * v + m(0, 2);
      tv.v = m(1, 0) * u + m(1, 1) * v + m(1, 2);
    }
  }
}

void GLlev1MoveRoomBorder(TXlev1Loaded& level, int block, const CXvec3& direction, const CXvec3& offset, uint32_t key) {
  using namespace xlev1_change;
  if (!validBlock(level.level, block, "border move")) return;
  BorderMove move{level, offset, key, {}, {}};
  move.run(block, direction);
}

void GLlev1DestroyMirror(const CXlev1View& level, int solid, int face) {
  using namespace xlev1_change;
  if (!level.solids().has(solid) || face < 0 || face >= level.solids()[solid].planeCount) {
    D_safelog("lev1: mirror: no face %i of solid %i\n", face, solid);
    return;
  }
  const TXlev1Border& facePlane = level.planes()[level.solids()[solid].firstPlane + face];
  const CXvec3 fn = normalOf(facePlane);
  const auto blocks = level.blocks();
  // Only the leading room blocks are searched, capped by the number of blocks present.
  const int rooms = int(std::min<int64_t>(level.header().roomBlocks, blocks.size()));
  for (int b = 0; b < rooms; ++b) {
    for (TXlev1Portal& portal : level.blockPortals(blocks[b])) {
      // A mirror is a portal whose target is its own block.
      if (portal.target != b) continue;
      TXlev1Border& portalPlane = level.planes()[level.polygons()[portal.polygon].plane];
      // Portals face out of their block, the face into it.
      if (portalPlane.material < 0 || !samePlane(portalPlane, -fn, -facePlane.d)) continue;
      // Copied by value, since the portal plane's material is overwritten further down.
      const int32_t g = portalPlane.material;
      std::vector<int> collected;
      const TXlev1Block& block = blocks[b];
      for (int p = block.firstPolygon; p < block.firstPolygon + block.polygonCount; ++p) {
        const TXlev1Border& plane = level.planes()[level.polygons()[p].plane];
        // Collects the polygons on the face's side that share the mirror's material, before any
        // material changes.
        if (plane.material == g && samePlane(plane, fn, facePlane.d)) collected.push_back(p);
      }
      const TXlev1Material& gm = level.materials()[g];
      const int32_t h = gm.replacement;
      // Without a usable replacement the mirror stays as it was and the whole search ends, later
      // rooms included.
      if (h < 0 || !level.materials().has(h)) return;
      const TXlev1Material& hm = level.materials()[h];
      if (hm.flags & kLev1MatMirrorCloses) portal.target = kLev1PortalBrokenMirror;
      // Texture coordinates are rebuilt only when the texture changes; otherwise the existing
      // mapping still fits.
      if (hm.texture != gm.texture) remapMirror(level, collected, fn);
      for (const int p : collected) level.planes()[level.polygons()[p].plane].material = h;
      portalPlane.material = h;
      // Ends the portal loop of this room only; the remaining rooms are still checked for the same
      // face.
      break;
    }
  }
}

void GLlev1BlockSetMaterial(TXlev1Loaded& level, int block, uint32_t key1, uint32_t key2) {
  using namespace xlev1_change;
  const CXlev1View& v = level.level;
  if (!validBlock(v, block, "material swap")) return;
  const int from = GLlev1MaterialByKey(v, key1), to = GLlev1MaterialByKey(v, key2);
  for (const TXlev1Polygon& poly : v.blockPolygons(v.blocks()[block])) {
    TXlev1Border& plane = v.planes()[poly.plane];
    // The material belongs to the plane record, so every polygon using that record changes with
    // it.
    if (plane.material == from) plane.material = to;
  }
  // Must follow the loop, so that it works from the block's final materials.
  GLlev1GeometryCopyMaterials(level, block);
}
