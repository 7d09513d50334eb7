// Ellipsoid sweep through the level: the ellipsoid becomes a few spheres, each swept against the planes of the
// convex solids near the move; entities are offered to the caller's filter nearest first.
#include <algorithm>
#include <cmath>

#include "level/xlev1_cd.h"
#include "level/xlev1_cd_internal.h"

namespace xlev1_cdmove {
namespace {

// Both capacities size arrays on the stack of one sweep; at four bytes an index the solid list
// alone takes about 40 KB.
constexpr int kSolidList = 10000;
constexpr int kMaxEntityCandidates = 100;

// Signed distance under the convention n·p + d = 0 on the plane. Solids have their inside on the
// negative side, so a point is inside when this is negative for every plane.
float planeDist(const TXlev1Border& b, const CXvec3& p) {
  return b.normal[0] * p.x + b.normal[1] * p.y + b.normal[2] * p.z + b.d;
}

}  // namespace
}  // namespace xlev1_cdmove

// Only the wide case reads radii.z. Tall example: radii (0.4, 0.9, 0.4) give d = 0.5, so two
// spheres of radius 0.4 sit 0.5 above and below the centre and reach exactly 0.9.
int GLlev1EllipseSpheres(const CXvec3& c, const CXvec3& radii, CXvec3* centres, float* r) {
  const float d = radii.y - radii.x;
  if (d > 0.1f) {
    centres[0] = {c.x, c.y - d, c.z}, r[0] = radii.x;
    centres[1] = {c.x, c.y + d, c.z}, r[1] = radii.x;
    // The smaller inner sphere backs up the full ones. checkCollide ignores a plane a sphere has
    // already sunk through, but the inner one may still be in front of it and stop there.
    centres[2] = c, r[2] = 0.8f * radii.x;
    return 3;
  }
  if (d >= -0.1f) {
    centres[0] = c, r[0] = radii.y;
    centres[1] = c, r[1] = 0.8f * radii.y;
    return 2;
  }
  const float ox = radii.x - radii.y, oz = radii.z - radii.y;
  for (int k = 0; k < 4; ++k) {
    // Bit 0 of k picks the x side and bit 1 the z side, which puts one sphere at each corner of
    // the flat shape.
    centres[k] = {c.x + (k & 1 ? ox : -ox), c.y, c.z + (k & 2 ? oz : -oz)};
    r[k] = radii.y;
  }
  centres[4] = c, r[4] = 0.8f * radii.y;
  return 5;
}

void GLlev1SpheresBound(const CXvec3& centre, const CXvec3* centres, const float* radii, int n, CXvec3& min,
                        CXvec3& max, float& enclosing) {
  min = max = centre;
  enclosing = 0.0f;
  for (int k = 0; k < n; ++k) {
    const CXvec3 r{radii[k], radii[k], radii[k]};
    const CXvec3 lo = centres[k] - r, hi = centres[k] + r;
    min = {std::min(min.x, lo.x), std::min(min.y, lo.y), std::min(min.z, lo.z)};
    max = {std::max(max.x, hi.x), std::max(max.y, hi.y), std::max(max.z, hi.z)};
    // Measured from the ellipsoid's centre, not from the sphere's own: an offset of 0.5 with
    // radius 0.4 needs 0.9.
    enclosing = std::max(enclosing, (centres[k] - centre).length() + radii[k]);
  }
}

float checkCollide(const TXlev1Border* planes, int count, const CXvec3&, const CXvec3* centres, const float* radii,
                   int spheres, const CXvec3& move, int* face) {
  using namespace xlev1_cdmove;
  if (count <= 0) return 1.0f;
  float earliest = 1.0f;
  int earliestFace = -1;
  for (int k = 0; k < spheres; ++k) {
    // Each sphere acts as a point against planes pushed out by its radius. Starting leave at 2
    // lets a solid with no exit plane pass the enter > leave test.
    float enter = 0.0f, leave = 2.0f;
    int enterFace = -1;
    bool separated = false;
    for (int i = 0; i < count && !separated; ++i) {
      const TXlev1Border& p = planes[i];
      const float m = p.normal[0] * move.x + p.normal[1] * move.y + p.normal[2] * move.z;
      const float a = planeDist(p, centres[k]) - radii[k];  // start clearance
      const float b = a + m;                                // end clearance
      // In front of one plane at both ends means in front of it all the way, as the path is
      // straight; for a convex solid that rules out contact.
      if (a >= 0.001f && b >= 0.001f) {
        separated = true;
      } else if (m <= -0.00001f) {
        if (a > -0.001f) {
          // Moving towards the plane from in front of it (or resting on it): it enters then.
          const float t = std::max(0.0f, -a / m);
          if (enterFace < 0 || t > enter) enter = t, enterFace = i;
        }
      } else if (m >= 0.00001f) {
        leave = std::min(leave, -a / m);  // moving out through the plane
      }
    }
    // Starting earliest at 1.0 also drops entries at or past the end of the move. On equal
    // fractions the earlier sphere keeps the hit.
    if (separated || enterFace < 0 || enter > leave || enter >= earliest) continue;
    earliest = enter;
    earliestFace = enterFace;
  }
  if (earliestFace < 0) return 1.0f;
  if (face) *face = earliestFace;
  return earliest;
}

float GLlev1CDellipseMove(const TXlev1Loaded& level, const CXvec3& centre, const CXvec3& radii, const CXvec3& move,
                          unsigned mask, CXgeoPlane* plane, int* entity, bool (*filter)(void*)) {
  using namespace xlev1_cdmove;
  CXvec3 c[kLev1MaxSpheres], lo, hi;
  float r[kLev1MaxSpheres], enclosing;
  const int k = GLlev1EllipseSpheres(centre, radii, c, r);
  GLlev1SpheresBound(centre, c, r, k, lo, hi, enclosing);
  // Search box: the spheres' box at the start and at the end, and a margin.
  for (int a = 0; a < 3; ++a) {
    // Only the side the move points to grows, so the box covers the whole path without widening
    // behind it.
    if (move[a] < 0.0f) lo[a] += move[a];
    if (move[a] > 0.0f) hi[a] += move[a];
    lo[a] -= 0.03f;
    hi[a] += 0.03f;
  }
  int list[kSolidList];
  const int n = GLlev1GetSolidList(level.level, lo, hi, list, kSolidList);
  const auto solids = level.level.solids();
  const auto planes = level.level.planes();
  float best = 1.0f;
  int bestFace = 0, hitEntity = -1;
  const TXlev1Solid* bestSolid = nullptr;
  for (int i = 0; i < n; ++i) {
    const TXlev1Solid& s = solids[list[i]];
    if (!GLlev1SolidCollides(level.level, s, mask)) continue;
    const auto pl = planes.range(s.firstPlane, s.planeCount);
    int face = 0;
    const float t = checkCollide(pl.begin(), int(pl.size()), centre, c, r, k, move, &face);
    // The strict comparison keeps the first solid on a tie and never records a miss, so bestSolid
    // is null exactly when no level solid was hit.
    if (t < best) best = t, bestFace = face, bestSolid = &s;
  }

  // Entities: one sphere at the lower end of the body, full and at 0.8.
  const float lowest = std::min({radii.x, radii.y, radii.z}), largest = std::max({radii.x, radii.y, radii.z});
  // Example: radii (0.4, 0.9, 0.4) give u = 0.65 and a centre 0.25 along +y, so the full sphere
  // ends at +0.9 like the ellipsoid.
  const float u = (lowest + largest) * 0.5f;
  const CXvec3 ec[2] = {{centre.x, centre.y + radii.y - u, centre.z}, {centre.x, centre.y + radii.y - u, centre.z}};
  const float er[2] = {u, 0.8f * u};
  TXlev1EntityCandidate cand[kMaxEntityCandidates];
  int count = 0;
  const int entities = int(level.infos.size());
  for (int e = 0; e < entities; ++e) {
    TXlev1EntityCD cd;
    if (!GLlev1EntityCD(level, e, cd) || (cd.flags & kLev1EntityNotSolid)) continue;
    auto cubeMeets = [&](float grow) {
      const float rr = cd.radius + grow;
      for (int a = 0; a < 3; ++a)
        if (cd.centre[a] - rr > hi[a] || cd.centre[a] + rr < lo[a]) return false;
      return true;
    };
    // Here the filter is called for nearness alone, with the cube widened by touchMargin, and its
    // answer is ignored; blocking is decided later in GLlev1CandidatePick.
    if ((cd.flags & kLev1EntityByFilter) && filter && cubeMeets(cd.touchMargin)) {
      filter(cd.filterObject);
      // The touch methods it ran may have killed or moved the entity: read it again.
      if (!GLlev1EntityCD(level, e, cd) || (cd.flags & kLev1EntityNotSolid)) continue;
    }
    if (!cubeMeets(0.0f)) continue;
    const auto blocks = cd.geometry->blocks();
    if (blocks.empty()) continue;
    float et = 1.0f;
    int eface = 0, esolid = -1;
    // Only the first block of an entity's geometry is swept. The solid index stored below counts
    // within this range, not within the level's solids.
    const auto solids = cd.geometry->blockSolids(blocks[0]);
    for (uint32_t i = 0; i < solids.size(); ++i) {
      const TXlev1Solid& s = solids[i];
      if (!GLlev1SolidCollides(*cd.geometry, s, mask)) continue;
      const auto pl = cd.geometry->planes().range(s.firstPlane, s.planeCount);
      for (int j = 0; j < 2; ++j) {
        int face = 0;
        const float t = checkCollide(pl.begin(), int(pl.size()), centre, &ec[j], &er[j], 1, move, &face);
        if (t < et) et = t, eface = face, esolid = int(i);
      }
    }
    // An entity must be strictly nearer than the level hit. best is not lowered here, because the
    // filter may refuse the nearest entity and a farther one must then still be in the list.
    if (esolid < 0 || !(et < best)) continue;
    GLlev1CandidateKeep(cand, count, kMaxEntityCandidates, {e, esolid, eface, et, level.infos[size_t(e)]->geometry});
  }
  TXlev1Border entityPlane{};
  const int won = GLlev1CandidatePick(level, cand, count, filter, entityPlane);
  // Every candidate already beat the level hit, so the winner replaces it without another
  // comparison.
  if (won >= 0) best = cand[won].t, hitEntity = cand[won].entity;
  if (best < 1.0f && plane && (won >= 0 || bestSolid)) {
    // Faces are numbered within their solid, so firstPlane must be added. The entity plane comes
    // as a copy, since the filter may have freed the geometry it was read from.
    const TXlev1Border& b = won >= 0 ? entityPlane : planes[bestSolid->firstPlane + bestFace];
    plane->n = {b.normal[0], b.normal[1], b.normal[2]};
    plane->d = b.d;
  }
  if (entity) *entity = hitEntity;
  return best;
}
