// Sound occlusion: the length of the segment between listener and source that runs through the solids of the
// level and of its moving entities, which the sound module turns into damping.
#include <algorithm>
#include <thread>

#include "game/natives/sl_damp.h"
#include "level/xlev1_cd.h"
#include "level/xlev1_load.h"

namespace {

// Adds up how much of the straight line from listener to source lies inside damping solids, first
// those of the loaded level, then those of entities whose bounds meet the line's box. Each solid
// contributes a fraction of the segment, and the sum is scaled to a length at the end. The answer
// depends on the loaded level and on which thread asks. This constant caps the solids gathered
// from the level for one query.
constexpr int kMaxSolids = 2000;
constexpr uint32_t kMaterialNoDamp = 4;

std::thread::id mainThread = std::this_thread::get_id();

// The fraction of the segment inside the solid when its material damps (flag 4 clear), else 0.
float insideFraction(const CXlev1View& v, const TXlev1Solid& s, const CXvec3& start, const CXvec3& delta) {
  if (s.planeCount <= 0 || !v.planes().has(s.firstPlane)) return 0;
  const auto materials = v.materials();
  // The material of the first plane decides for the whole solid.
  const int32_t material = v.planes()[s.firstPlane].material;
  if (!materials.has(material) || (materials[material].flags & kMaterialNoDamp)) return 0;
  const auto planes = v.planes().range(s.firstPlane, s.planeCount);
  float depth = 0;
  // A result of 1 or more counts as no passage through the solid, so depth is not used.
  if (GLlev1CDlineThroughSolid(planes.begin(), int(planes.size()), start, delta, nullptr, &depth) >= 1.0f) return 0;
  return depth;
}

bool boxesMeet(const CXvec3& aMin, const CXvec3& aMax, const CXvec3& bMin, const CXvec3& bMax) {
  // Boxes that only touch count as meeting.
  return aMin.x <= bMax.x && aMax.x >= bMin.x && aMin.y <= bMax.y && aMax.y >= bMin.y && aMin.z <= bMax.z &&
         aMax.z >= bMin.z;
}

}  // namespace

void GLgameSetMainThread() { mainThread = std::this_thread::get_id(); }

float ambDamp(CXvec3& listener, CXvec3& source) {
  if (std::this_thread::get_id() != mainThread) return 0;
  const TXlev1Loaded* l = pLoaded;
  if (!l || !l->level.valid()) return 0;
  const CXvec3 delta = source - listener;
  const CXvec3 lo{std::min(listener.x, source.x), std::min(listener.y, source.y), std::min(listener.z, source.z)};
  const CXvec3 hi{std::max(listener.x, source.x), std::max(listener.y, source.y), std::max(listener.z, source.z)};
  float sum = 0;
  int list[kMaxSolids];
  const int n = GLlev1GetSolidList(l->level, lo, hi, list, kMaxSolids);
  const auto solids = l->level.solids();
  for (int i = 0; i < n; ++i) sum += insideFraction(l->level, solids[list[i]], listener, delta);
  for (int e = 0; e < int(l->infos.size()); ++e) {
    TXlev1EntityCD cd;
    if (!GLlev1EntityCD(*l, e, cd)) continue;
    const CXvec3 r{cd.radius, cd.radius, cd.radius};
    if (!boxesMeet(cd.centre - r, cd.centre + r, lo, hi)) continue;
    const auto blocks = cd.geometry->blocks();
    if (blocks.empty()) continue;
    // Only the first block's solids of an entity are tested.
    for (const TXlev1Solid& s : cd.geometry->blockSolids(blocks[0]))
      sum += insideFraction(*cd.geometry, s, listener, delta);
  }
  // Fractions 0.1 and 0.2 on a segment of length 10 give 2 x 0.3 x 10 = 6. Overlapping solids each
  // add their share.
  return 2.0f * sum * delta.length();
}
