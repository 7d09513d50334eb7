// Level collision queries: octree descent with per-query solid stamps, and the point, sphere, ellipsoid, segment
// and polygon tests against the level's convex solids and the geometry copies of its entities.
#include "level/xlev1_cd.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "debug/lib/libmain.h"
#include "level/xlev1_cd_internal.h"
#include "script/xsl_cpp.h"

namespace xlev1_cd {
namespace {

// Answers whether points, spheres, ellipsoids, segments and polygons meet the solid parts of a
// level. For the level itself, box queries descend the octree to gather candidate solids, which
// are then tested plane by plane; entities are walked one after another and rejected by their
// bounding sphere or cube before their geometry is tested. Queries that name what was hit use -1
// for the level and the entity index otherwise. The stamps that keep a solid from being listed
// twice are shared by all solid list queries, so two of these must not run at the same time.
constexpr int kSolidList = 10000;
constexpr int kMaxEntityCandidates = 100;
constexpr int kDescentStack = 512;

// Solid stamps: one byte per solid of the largest level seen, and the stamp of the current query.
std::vector<uint8_t> solidId;
// A solid counts as already listed when its byte equals this value. During a query it lies in
// 1..255, so a byte of 0 means not seen.
uint8_t curSolid = 0;

CXvec3 vec(const float* f) { return {f[0], f[1], f[2]}; }
// Negative on the inner side of the plane, because the normals of a solid point outward.
float planeDist(const TXlev1Border& b, const CXvec3& p) {
  return b.normal[0] * p.x + b.normal[1] * p.y + b.normal[2] * p.z + b.d;
}
CXvec3 normalOf(const TXlev1Border& b) { return vec(b.normal); }

CXlev1Table<TXlev1Border> solidPlanes(const CXlev1View& v, const TXlev1Solid& s) {
  return v.planes().range(s.firstPlane, s.planeCount);
}

bool boxesMeet(const CXvec3& aMin, const CXvec3& aMax, const CXvec3& bMin, const CXvec3& bMax) {
  return aMin.x <= bMax.x && aMax.x >= bMin.x && aMin.y <= bMax.y && aMax.y >= bMin.y && aMin.z <= bMax.z &&
         aMax.z >= bMin.z;
}
// Compares the cube around the entity's sphere, widened by grow, with the box. It is a cheap
// rejection: a pass does not prove that the geometry is touched.
bool cubeMeets(const TXlev1EntityCD& e, float grow, const CXvec3& min, const CXvec3& max) {
  const float r = e.radius + grow;
  return boxesMeet(e.centre - CXvec3{r, r, r}, e.centre + CXvec3{r, r, r}, min, max);
}

// The entity's own solids (block 0 of its geometry copy).
CXlev1Table<TXlev1Solid> entitySolids(const TXlev1EntityCD& e) {
  const auto blocks = e.geometry->blocks();
  // Without blocks the table is empty, so the callers' loops over solids simply do not run.
  if (blocks.empty()) return {};
  return e.geometry->blockSolids(blocks[0]);
}

// Octree box descent: visits the leaves the box touches in depth-first child order; false when `visit` stops.
template <class Visit>
void descend(const CXlev1View& level, const CXvec3& min, const CXvec3& max, Visit visit) {
  const auto nodes = level.nodes();
  if (nodes.empty()) return;
  int32_t stack[kDescentStack];
  int top = 0;
  // The descent starts at node 0, the root. No node has the root as a child, which leaves 0 free
  // to mean "no child" below.
  stack[top++] = 0;
  while (top > 0) {
    const TXlev1OctNode& n = nodes[stack[--top]];
    int lo[3], hi[3];
    // For each axis, lo and hi give the range of halves the box covers. With a split at 10, a box
    // from 4 to 12 gives 0..1 and visits both halves, one from 4 to 10 gives 0..0, and one from 11
    // to 12 gives 1..1.
    for (int a = 0; a < 3; ++a) {
      lo[a] = min[a] > n.split[a];
      hi[a] = max[a] > n.split[a];
    }
    // Children pushed in reverse so that they are visited in ascending index.
    for (int z = hi[2]; z >= lo[2]; --z)
      for (int y = hi[1]; y >= lo[1]; --y)
        for (int x = hi[0]; x >= lo[0]; --x) {
          // The child index takes x as bit 0, y as bit 1 and z as bit 2: upper x, lower y and
          // upper z give 1 + 0 + 4 = 5.
          const int32_t child = n.child[x + 2 * y + 4 * z];
          if (child == 0) continue;
          // Checked before each push. When the stack is full the descent ends, and the caller
          // keeps what was visited up to then.
          if (top >= kDescentStack) {
            D_safelog("lev1: octree too deep for the box descent\n");
            return;
          }
          stack[top++] = child;
        }
    // Leaves are visited when popped; a pushed leaf word is negative.
    while (top > 0 && stack[top - 1] < 0) {
      // The mask strips the sign bit that marks a leaf, so 0x80000005 is leaf 5. Taking leaves off
      // here leaves a node index on top for the outer loop, which uses it to index nodes.
      if (!visit(stack[--top] & 0x7FFFFFFF)) return;
    }
  }
}

}  // namespace
}  // namespace xlev1_cd

// ---------------------------------------------------------------- entities

bool GLlev1EntityCD(const TXlev1Loaded& level, int entity, TXlev1EntityCD& out) {
  using namespace xlev1_cd;
  const auto table = level.level.entityBlocks();
  // The table check comes first, so a bad index is never used to read the table. An entity with a
  // negative table entry is not reported.
  if (!table.has(entity) || table[entity] < 0 || size_t(entity) >= level.infos.size()) return false;
  TXlev1EntityInfo* info = level.infos[size_t(entity)];
  if (!info) return false;
  out.geometry = GLlev1GeometryGet(*info);
  if (!out.geometry) return false;
  out.centre = vec(info->centre);
  out.radius = info->radius;
  out.flags = info->flags;
  out.touchMargin = info->touchMargin;
  // The owner is resolved only while the script arena exists.
  TXslObject* owner = GLslArenaBase ? SL_resolve(info->owner) : nullptr;
  // The filter gets the owning script object, or the entity info itself when there is no owner, so
  // a filter has to cope with both kinds of pointer.
  out.filterObject = owner ? static_cast<void*>(owner) : static_cast<void*>(info);
  return true;
}

// The material of the first plane decides for the whole solid. Never-solid wins over the other
// flags; an invisible solid collides just when mask shares a bit with its group mask, so mask 0
// passes through it; other solids collide whatever the mask.
bool GLlev1SolidCollides(const CXlev1View& level, const TXlev1Solid& solid, unsigned mask) {
  if (solid.planeCount <= 0) return false;
  const int32_t m = level.planes()[solid.firstPlane].material;
  if (m < 0) return false;
  const TXlev1Material& mat = level.materials()[m];
  if (mat.flags & kLev1MatNeverSolid) return false;
  if (mat.flags & kLev1MatInvisible) return (mask & mat.groupMask) != 0;
  return true;
}

// ---------------------------------------------------------------- octree

int GLlev1GetLeafIndex(const CXlev1View& level, const CXvec3& p) {
  const TXlev1& h = level.header();
  // The comparison is written as a negated "inside" test so that a NaN coordinate also ends with
  // -1.
  for (int a = 0; a < 3; ++a)
    if (!(p[a] >= h.boxMin[a] && p[a] <= h.boxMax[a])) return -1;
  const auto nodes = level.nodes();
  int32_t node = 0;
  // A proper descent visits no node twice, so the step limit is not reached in a sound tree; it
  // ends the loop if child links form a circle.
  for (uint32_t steps = 0; steps <= nodes.size(); ++steps) {
    const TXlev1OctNode& n = nodes[node];
    const int32_t child = n.child[(p.x >= n.split[0]) + 2 * (p.y >= n.split[1]) + 4 * (p.z >= n.split[2])];
    // Inside the level box but with no leaf at this place: -2, as opposed to -1 for outside the
    // box. Callers that just need a leaf test for a negative result.
    if (child == 0) return -2;
    if (child < 0) return child & 0x7FFFFFFF;
    node = child;
  }
  return -2;
}

int GLlev1GetLeafIndex(const CXlev1View& level, const CXvec3& p, int hint) {
  return hint >= 0 ? -2 : GLlev1GetLeafIndex(level, p);
}

// Writes the leaves in descent order and returns how many were written, at most maxOut. The log
// line appears when one more leaf turns up after out is full, not when the box touches exactly
// maxOut.
int GLlev1GetLeafIndex(const CXlev1View& level, const CXvec3& min, const CXvec3& max, int* out, int maxOut) {
  using namespace xlev1_cd;
  int count = 0;
  descend(level, min, max, [&](int leaf) {
    if (count >= maxOut) {
      D_safelog("lev1: box touches more than %i leaves\n", maxOut);
      return false;
    }
    out[count++] = leaf;
    return true;
  });
  return count;
}

// Lists each solid once even when it reaches into several leaves: the first leaf that names it
// stamps it, and later leaves see the stamp. The result is copied to out, so it stays usable after
// the next query changes the stamps.
int GLlev1GetSolidList(const CXlev1View& level, const CXvec3& min, const CXvec3& max, int* out, int maxOut) {
  using namespace xlev1_cd;
  const auto solids = level.solids();
  // The table grows but does not shrink. New bytes are 0, a value the current stamp does not have
  // once it has been raised below.
  if (solidId.size() < solids.size()) solidId.resize(solids.size(), 0);
  // The stamp is one byte. Without this reset it would wrap, and marks left by old queries would
  // match again and hide solids from the list.
  if (curSolid == 255) {
    std::fill(solidId.begin(), solidId.end(), uint8_t(0));
    curSolid = 0;
  }
  ++curSolid;
  const auto leaves = level.leaves();
  const auto planes = level.planes();
  int count = 0;
  descend(level, min, max, [&](int leaf) {
    for (const int32_t s : level.leafSolidsOf(leaves[leaf])) {
      if (!solids.has(s) || solidId[size_t(s)] == curSolid) continue;
      // Stamped before the material check, so a solid that is turned down is not examined again
      // from another leaf.
      solidId[size_t(s)] = curSolid;
      const TXlev1Solid& solid = solids[s];
      if (solid.planeCount <= 0 || planes[solid.firstPlane].material < 0) continue;
      if (count >= maxOut) {
        D_safelog("lev1: box touches more than %i solids\n", maxOut);
        return false;
      }
      out[count++] = s;
    }
    return true;
  });
  return count;
}

// ---------------------------------------------------------------- one solid

bool GLlev1CDpointInSolid(const TXlev1Border* planes, int count, const CXvec3& p) {
  using namespace xlev1_cd;
  // The solid is convex, so being behind all its planes means being inside. A point exactly on a
  // plane counts as outside.
  for (int i = 0; i < count; ++i)
    if (!(planeDist(planes[i], p) < 0.0f)) return false;
  return true;
}

// Moves each plane outward by the radius and tests the centre against it, asking for an overlap of
// more than 0.001. With radius 5, a centre 4.9 in front of a face gives -0.1 and hits, while
// 4.9995 gives -0.0005 and does not. Near edges and corners the moved planes reach further than
// the sphere, so a hit there can come before real contact.
bool GLlev1CDsphereInSolid(const TXlev1Border* planes, int count, const CXvec3&, const CXvec3& centre, float radius) {
  using namespace xlev1_cd;
  for (int i = 0; i < count; ++i)
    if (!(planeDist(planes[i], centre) - radius < -0.001f)) return false;
  return true;
}

float GLlev1CDlineThroughSolid(const TXlev1Border* planes, int count, const CXvec3& start, const CXvec3& delta,
                               int* face, float* depth) {
  using namespace xlev1_cd;
  float tEnter = 0.0f, tExit = 1.0f;
  int entryFace = -1, exitFace = -1;
  for (int n = 0; n < count; ++n) {
    const float den = normalOf(planes[n]) * delta;
    const float dist = planeDist(planes[n], start);
    // The segment runs along this plane, and dividing by den would blow up. It misses if it lies
    // outside; otherwise the plane sets no limit.
    if (std::fabs(den) < 0.00001f) {
      if (dist > 0.001f) return 1.0f;
      continue;
    }
    const float t = -dist / den;
    // Moving along the normal means leaving through this plane, which lowers tExit; moving against
    // it means entering, which raises tEnter. Once the two cross, the segment passes beside the
    // solid.
    if (den > 0.0f) {
      if (t < -0.001f) return 1.0f;
      if (t < tExit) {
        if (t < tEnter) return 1.0f;
        exitFace = n;
        tExit = t;
      }
    } else {
      if (t > 1.001f) return 1.0f;
      if (t > tEnter) {
        if (t > tExit) return 1.0f;
        entryFace = n;
        tEnter = t;
      }
    }
  }
  if (tExit < tEnter) return 1.0f;
  // A start inside the solid enters through no plane, so the face it leaves by is reported
  // together with fraction 0.
  const int f = entryFace >= 0 ? entryFace : exitFace;
  if (f < 0) return 1.0f;
  if (face) *face = f;
  if (depth) *depth = tExit - tEnter;
  return tEnter;
}

// ---------------------------------------------------------------- level

namespace xlev1_cd {
namespace {

// Visits entities in ascending index and passes over those flagged as not solid. The loop cannot
// be stopped from inside, so visitors keep their own hit state and return early once they are
// done.
template <class Fn>
void forEachEntity(const TXlev1Loaded& level, Fn fn) {
  const int n = int(level.infos.size());
  for (int e = 0; e < n; ++e) {
    TXlev1EntityCD cd;
    if (GLlev1EntityCD(level, e, cd) && !(cd.flags & kLev1EntityNotSolid)) fn(e, cd);
  }
}

// The sphere goes in without any transform, so the geometry copy has to hold positions in the same
// space as the query.
bool sphereHitsEntity(const TXlev1EntityCD& e, const CXvec3& c, float r, unsigned mask) {
  for (const TXlev1Solid& s : entitySolids(e)) {
    if (!GLlev1SolidCollides(*e.geometry, s, mask)) continue;
    const auto planes = solidPlanes(*e.geometry, s);
    if (GLlev1CDsphereInSolid(planes.begin(), int(planes.size()), c, c, r)) return true;
  }
  return false;
}

// The entity sphere: radius (smallest + largest radius) / 2 at the lower end of the ellipsoid.
float entitySphere(const CXvec3& c, const CXvec3& radii, CXvec3& centre) {
  // Y grows downward here. For radii (1, 2, 1), u is (1 + 2) / 2 = 1.5 and the centre moves by 2 -
  // 1.5 = 0.5, so the sphere ends at y + 2, exactly where the ellipsoid does.
  const float lo = std::min({radii.x, radii.y, radii.z}), hi = std::max({radii.x, radii.y, radii.z});
  const float u = (lo + hi) * 0.5f;
  centre = {c.x, c.y + radii.y - u, c.z};
  return u;
}

}  // namespace
}  // namespace xlev1_cd

bool GLlev1CDpointInLevel(const TXlev1Loaded& level, const CXvec3& p, unsigned mask) {
  using namespace xlev1_cd;
  bool hit = false;
  forEachEntity(level, [&](int, const TXlev1EntityCD& e) {
    // Comparing squares avoids a square root. Once hit is set, the remaining entities are skipped.
    if (hit || (p - e.centre).length2() - e.radius * e.radius > 0.0f) return;
    for (const TXlev1Solid& s : entitySolids(e)) {
      if (!GLlev1SolidCollides(*e.geometry, s, mask)) continue;
      const auto planes = solidPlanes(*e.geometry, s);
      if (GLlev1CDpointInSolid(planes.begin(), int(planes.size()), p)) hit = true;
    }
  });
  if (hit) return true;
  const int leaf = GLlev1GetLeafIndex(level.level, p);
  // Both negative results, outside the box and no leaf, mean there is no level solid to test.
  if (leaf < 0) return false;
  const auto solids = level.level.solids();
  for (const int32_t s : level.level.leafSolidsOf(level.level.leaves()[leaf])) {
    const auto planes = solidPlanes(level.level, solids[s]);
    if (GLlev1CDpointInSolid(planes.begin(), int(planes.size()), p)) return true;
  }
  return false;
}

// Returns -1 for a level solid, otherwise the index of the first entity hit, or -2 for nothing.
// The level is tested first and wins when both are touched.
int GLlev1CDsphereInLevel(const TXlev1Loaded& level, const CXvec3& centre, float radius, unsigned mask) {
  using namespace xlev1_cd;
  const CXvec3 r{radius, radius, radius};
  int list[kSolidList];
  const int n = GLlev1GetSolidList(level.level, centre - r, centre + r, list, kSolidList);
  const auto solids = level.level.solids();
  for (int i = 0; i < n; ++i) {
    const TXlev1Solid& s = solids[list[i]];
    if (!GLlev1SolidCollides(level.level, s, mask)) continue;
    const auto planes = solidPlanes(level.level, s);
    if (GLlev1CDsphereInSolid(planes.begin(), int(planes.size()), centre, centre, radius)) return -1;
  }
  int hit = -2;
  forEachEntity(level, [&](int e, const TXlev1EntityCD& cd) {
    if (hit == -2 && cubeMeets(cd, 0, centre - r, centre + r) && sphereHitsEntity(cd, centre, radius, mask)) hit = e;
  });
  return hit;
}

// Stands in several spheres for the ellipsoid and returns the same codes as the sphere query.
// Against the level, the enclosing sphere sorts out solids before the single spheres are tried;
// against entities, one sphere from entitySphere is used instead.
int GLlev1CDellipseInLevel(const TXlev1Loaded& level, const CXvec3& centre, const CXvec3& radii, unsigned mask) {
  using namespace xlev1_cd;
  CXvec3 c[kLev1MaxSpheres], lo, hi;
  float r[kLev1MaxSpheres], enclosing;
  const int k = GLlev1EllipseSpheres(centre, radii, c, r);
  GLlev1SpheresBound(centre, c, r, k, lo, hi, enclosing);
  int list[kSolidList];
  const int n = GLlev1GetSolidList(level.level, lo, hi, list, kSolidList);
  const auto solids = level.level.solids();
  for (int i = 0; i < n; ++i) {
    const TXlev1Solid& s = solids[list[i]];
    if (!GLlev1SolidCollides(level.level, s, mask)) continue;
    const auto planes = solidPlanes(level.level, s);
    if (!GLlev1CDsphereInSolid(planes.begin(), int(planes.size()), centre, centre, enclosing)) continue;
    for (int j = 0; j < k; ++j)
      if (GLlev1CDsphereInSolid(planes.begin(), int(planes.size()), centre, c[j], r[j])) return -1;
  }
  CXvec3 ec;
  const float u = entitySphere(centre, radii, ec);
  int hit = -2;
  forEachEntity(level, [&](int e, const TXlev1EntityCD& cd) {
    if (hit == -2 && cubeMeets(cd, 0, lo, hi) && sphereHitsEntity(cd, ec, u, mask)) hit = e;
  });
  return hit;
}

namespace xlev1_cd {
namespace {

// The candidate's entity as it is now; false when it is gone or holds another geometry copy than when met.
bool candidateCD(const TXlev1Loaded& level, const TXlev1EntityCandidate& c, TXlev1EntityCD& cd) {
  // The order matters: a successful GLlev1EntityCD proves that the index is valid and the info
  // pointer is set, and only then may the geometry be compared.
  if (!GLlev1EntityCD(level, c.entity, cd) || level.infos[size_t(c.entity)]->geometry != c.geometry) return false;
  return entitySolids(cd).has(c.solid);
}

}  // namespace
}  // namespace xlev1_cd

// Keeps the nearest hits in no particular order. A full list gives up its farthest entry if the
// new one is nearer; an equal distance changes nothing. That step searches the list for its
// largest t, so capacity must be at least 1.
void GLlev1CandidateKeep(TXlev1EntityCandidate* list, int& count, int capacity, const TXlev1EntityCandidate& c) {
  if (count < capacity) {
    list[count++] = c;
    return;
  }
  TXlev1EntityCandidate* worst = std::max_element(list, list + count, [](auto& a, auto& b) { return a.t < b.t; });
  if (c.t < worst->t) *worst = c;
}

// Sorts the candidates in place and returns the position of the nearest accepted one, or -1; the
// result is an index into the reordered list. Equal distances are decided by the lower entity
// index, which keeps the outcome independent of the order in which candidates were stored.
int GLlev1CandidatePick(const TXlev1Loaded& level, TXlev1EntityCandidate* list, int count, bool (*filter)(void*),
                        TXlev1Border& plane) {
  using namespace xlev1_cd;
  std::stable_sort(list, list + count, [](const TXlev1EntityCandidate& a, const TXlev1EntityCandidate& b) {
    return a.t < b.t || (a.t == b.t && a.entity < b.entity);
  });
  for (int i = 0; i < count; ++i) {
    TXlev1EntityCD cd;
    if (!candidateCD(level, list[i], cd)) continue;  // killed or rebuilt by an earlier filter call
    // The filter may change the level, so the candidate is looked up again after it accepts. Its
    // geometry is read just below and must still be the copy that was hit.
    if (filter && (!filter(cd.filterObject) || !candidateCD(level, list[i], cd))) continue;
    const TXlev1Solid& s = entitySolids(cd)[list[i].solid];
    plane = cd.geometry->planes()[s.firstPlane + list[i].face];
    return i;
  }
  return -1;
}

float GLlev1CDlineThroughLevel(const TXlev1Loaded& level, const CXvec3& start, const CXvec3& delta, unsigned mask,
                               TXlev1Border* plane, int* entity, bool (*filter)(void*)) {
  using namespace xlev1_cd;
  const CXvec3 end = start + delta;
  const CXvec3 lo{std::min(start.x, end.x), std::min(start.y, end.y), std::min(start.z, end.z)};
  const CXvec3 hi{std::max(start.x, end.x), std::max(start.y, end.y), std::max(start.z, end.z)};
  int list[kSolidList];
  const int n = GLlev1GetSolidList(level.level, lo, hi, list, kSolidList);
  const auto solids = level.level.solids();
  float best = 1.0f;
  int bestFace = 0;
  const TXlev1Solid* bestSolid = nullptr;
  for (int i = 0; i < n; ++i) {
    const TXlev1Solid& s = solids[list[i]];
    if (!GLlev1SolidCollides(level.level, s, mask)) continue;
    const auto planes = solidPlanes(level.level, s);
    int face = 0;
    const float t = GLlev1CDlineThroughSolid(planes.begin(), int(planes.size()), start, delta, &face, nullptr);
    // best starts at 1, the value for a miss, so the strict comparison lets only real hits in.
    if (t < best) best = t, bestFace = face, bestSolid = &s;
  }
  // Entity candidates: the nearest 100 are kept.
  TXlev1EntityCandidate cand[kMaxEntityCandidates];
  int count = 0;
  // Candidates must be nearer than the level hit, but they do not lower best: the filter may turn
  // down the nearest one, and the next must still be there to take its place.
  forEachEntity(level, [&](int e, const TXlev1EntityCD& cd) {
    if ((cd.flags & kLev1EntityNotDrawn) || !cubeMeets(cd, 0, lo, hi)) return;
    const auto entitySolidList = entitySolids(cd);
    for (uint32_t i = 0; i < entitySolidList.size(); ++i) {
      const TXlev1Solid& s = entitySolidList[i];
      if (!GLlev1SolidCollides(*cd.geometry, s, mask)) continue;
      const auto planes = solidPlanes(*cd.geometry, s);
      int face = 0;
      const float t = GLlev1CDlineThroughSolid(planes.begin(), int(planes.size()), start, delta, &face, nullptr);
      if (t == 1.0f) continue;
      if (t < best)
        GLlev1CandidateKeep(cand, count, kMaxEntityCandidates, {e, int(i), face, t, level.infos[size_t(e)]->geometry});
      break;
    }
  });
  TXlev1Border entityPlane{};
  const int won = GLlev1CandidatePick(level, cand, count, filter, entityPlane);
  // Nothing was hit: plane and entity keep what the caller had in them.
  if (won < 0 && (best == 1.0f || !bestSolid)) return 1.0f;
  // A chosen candidate always lies in front of the level hit, so it takes precedence without
  // another comparison.
  if (plane) *plane = won >= 0 ? entityPlane : level.level.planes()[bestSolid->firstPlane + bestFace];
  const int hitEntity = won >= 0 ? cand[won].entity : -1;
  if (won >= 0) best = cand[won].t;
  if (entity) *entity = hitEntity;
  return best;
}

// Returns the gap between sphere and polygon, negative when they overlap: radius 5 with the centre
// 3 above the polygon's inside gives 3 - 5 = -2. Polygons that do not collide for this mask return
// limit, so the caller must choose a limit that reads as "no contact".
float GLlev1CDplaneInSphere(const CXlev1View& level, const TXlev1Polygon& polygon, const CXvec3& centre, float radius,
                            float limit, unsigned mask) {
  using namespace xlev1_cd;
  const TXlev1Border& pl = level.planes()[polygon.plane];
  if (pl.material < 0) return limit;
  {
    const TXlev1Material& mat = level.materials()[pl.material];
    if ((mat.flags & kLev1MatNeverSolid) || ((mat.flags & kLev1MatInvisible) && !(mask & mat.groupMask))) return limit;
  }
  const float signedDist = planeDist(pl, centre);
  const float g = std::fabs(signedDist);
  if (g >= limit) return g - radius;
  const CXvec3 n = normalOf(pl);
  const CXvec3 p = centre - n * signedDist;  // the centre projected onto the plane
  // The inside test runs in two dimensions. Dropping the axis along which the normal is largest
  // keeps the projected polygon from collapsing to a line.
  const int axis = GLgeoDominantAxis(n);
  const int u = axis == 0 ? 1 : 0, w = axis == 2 ? 1 : 2;
  const auto tv = level.polygonTexVertices(polygon);
  const auto verts = level.vertices();
  const int count = int(tv.size());
  if (count == 0) return limit;
  auto vertex = [&](int i) {
    const TXlev1Vertex& v = verts[tv[i].vertex];
    return CXvec3{v.x, v.y, v.z};
  };
  bool pos = false, neg = false;
  for (int i = 0; i < count; ++i) {
    const CXvec3 a = vertex(i), b = vertex((i + 1) % count);
    // The sign tells on which side of the edge the projected centre lies. Mixed signs mean
    // outside; equal signs mean inside for either winding, provided the polygon is convex.
    const float cr = (b[u] - a[u]) * (p[w] - a[w]) - (b[w] - a[w]) * (p[u] - a[u]);
    pos = pos || cr > 0.0f;
    neg = neg || cr < 0.0f;
  }
  if (!(pos && neg)) return g - radius;
  int nearest = 0;
  float bestD = 1e20f;
  for (int i = 0; i < count; ++i) {
    const float d = (vertex(i) - centre).length2();
    if (d < bestD) bestD = d, nearest = i;
  }
  // Adding count - 1 instead of subtracting 1 keeps the index from going negative when the nearest
  // vertex is the first.
  const CXvec3 v = vertex(nearest), prev = vertex((nearest + count - 1) % count), next = vertex((nearest + 1) % count);
  const float d1 = GLgeoLinePointDist(v, next - v, centre), d2 = GLgeoLinePointDist(prev, v - prev, centre);
  return std::min(d1, d2) - radius;
}

int GLlev1CDfindEntities(const TXlev1Loaded& level, const CXvec3& centre, float radius, int* out, int maxOut) {
  using namespace xlev1_cd;
  int count = 0;
  forEachEntity(level, [&](int e, const TXlev1EntityCD& cd) {
    if (count >= maxOut || (centre - cd.centre).length2() > cd.radius * cd.radius + radius * radius) return;
    const auto blocks = cd.geometry->blocks();
    if (blocks.empty()) return;
    const auto polys = cd.geometry->blockPolygons(blocks[0]);
    // The limit lies just above the radius, so skipped polygons and planes out of reach do not
    // give a negative result. One touching polygon is enough, and returning at once lists the
    // entity a single time.
    for (int i = int(polys.size()) - 1; i >= 0; --i)
      if (GLlev1CDplaneInSphere(*cd.geometry, polys[i], centre, radius, radius + 0.000001f, 0) < 0.0f) {
        out[count++] = e;
        return;
      }
  });
  return count;
}

// Goes from cheap to costly: a vertex inside the box decides for yes, all vertices beyond one side
// or all corners on one side of the plane decide for no, and what is left is clipped against the
// six sides.
bool GLlev1CDplaneInBox(const CXlev1View& level, const TXlev1Polygon& polygon, const CXvec3& min, const CXvec3& max,
                        unsigned mask) {
  using namespace xlev1_cd;
  const TXlev1Border& pl = level.planes()[polygon.plane];
  if (pl.material < 0) return false;
  {
    const TXlev1Material& mat = level.materials()[pl.material];
    if ((mat.flags & kLev1MatNeverSolid) || ((mat.flags & kLev1MatInvisible) && !(mask & mat.groupMask))) return false;
  }
  const auto tv = level.polygonTexVertices(polygon);
  // The limit protects the fixed arrays below, which have room for this many vertices and eight
  // more.
  if (tv.empty() || tv.size() > uint32_t(kLev1MaxPolygonVertices)) return false;
  const auto verts = level.vertices();
  CXvec3 poly[kLev1MaxPolygonVertices + 8];
  int n = int(tv.size());
  unsigned common = ~0u;
  for (int i = 0; i < n; ++i) {
    const TXlev1Vertex& v = verts[tv[i].vertex];
    poly[i] = {v.x, v.y, v.z};
    unsigned code = 0;
    // Two bits per axis: the lower for below min, the higher for above max. A vertex left of the
    // box in x and above max in y gets 1 + 8 = 9.
    for (int a = 0; a < 3; ++a)
      code |= (poly[i][a] < min[a] ? 1u : 0u) << (2 * a) | (poly[i][a] > max[a] ? 2u : 0u) << (2 * a);
    if (code == 0) return true;
    common &= code;
  }
  // A bit common to all vertices means the whole polygon lies beyond that one side of the box.
  if (common) return false;
  bool above = false, below = false;
  // The bits of k pick min or max for each axis, which gives the eight corners. The plane cuts the
  // box only if corners lie on both sides of it.
  for (int k = 0; k < 8; ++k) {
    const CXvec3 corner{k & 1 ? max.x : min.x, k & 2 ? max.y : min.y, k & 4 ? max.z : min.z};
    const float d = planeDist(pl, corner);
    above = above || d > 0.001f;
    below = below || d < -0.001f;
  }
  if (!(above && below)) return false;
  CXvec3 tmp[kLev1MaxPolygonVertices + 8];
  for (int a = 0; a < 3; ++a)
    for (int side = 0; side < 2; ++side) {
      // Keep the part inside: v >= min (side 0) or v <= max (side 1), with a tolerance.
      auto inside = [&](const CXvec3& v) { return side == 0 ? v[a] - min[a] : max[a] - v[a]; };
      int m = 0;
      // Clipping a convex polygon by one side adds at most one vertex, six over all sides; the
      // bound on m keeps the writes inside the array in any case.
      for (int i = 0; i < n && m < kLev1MaxPolygonVertices + 6; ++i) {
        const CXvec3& p = poly[i];
        const CXvec3& q = poly[(i + 1) % n];
        const float dp = inside(p), dq = inside(q);
        if (dp >= -0.0001f) tmp[m++] = p;
        if ((dp >= -0.0001f) != (dq >= -0.0001f) && m < kLev1MaxPolygonVertices + 6) {
          // dp and dq lie on different sides of the tolerance, so they differ and the division is
          // defined. The clamp is needed because a kept point may be slightly outside: dp -0.00005
          // and dq -1 give a t just below 0.
          const float t = std::clamp(dp / (dp - dq), 0.0f, 1.0f);
          tmp[m++] = p + (q - p) * t;
        }
      }
      // Fewer than three points enclose no area, so nothing of the polygon is left in the box.
      if (m < 3) return false;
      std::copy(tmp, tmp + m, poly);
      n = m;
    }
  return true;
}
