// Level collision queries: octree leaves and solid lists of a box, and whether a point, sphere, ellipsoid,
// segment or polygon meets the convex solids of the level or of its moving entities.
#pragma once

#include <cstddef>
#include <cstdint>

#include "level/xlev1_entity.h"
#include "level/xlev1_format.h"
#include "level/xlev1_load.h"
#include "math/xgeo.h"
#include "math/xvector.h"

// What the collision queries read of one entity.
struct TXlev1EntityCD {
  CXvec3 centre;
  float radius;
  uint32_t flags;
  float touchMargin;
  void* filterObject;  // the owner script object, else the entity info
  const CXlev1View* geometry;
};
// False when the entity takes no part: no geometry in the level's table, no info, no geometry copy.
bool GLlev1EntityCD(const TXlev1Loaded& level, int entity, TXlev1EntityCD& out);

// Whether a solid collides for the mask: material of its first plane; negative never, flag 0x40000 never, flag
// 0x10000 only when the mask shares a bit with the material's group mask.
bool GLlev1SolidCollides(const CXlev1View& level, const TXlev1Solid& solid, unsigned mask);

// Leaf of the point: -1 outside the level box, -2 an empty cell.
int GLlev1GetLeafIndex(const CXlev1View& level, const CXvec3& p);
// A non-negative hint gives -2 at once.
int GLlev1GetLeafIndex(const CXlev1View& level, const CXvec3& p, int hint);
// Leaves the box touches, at most `max` (one log line when more are met).
int GLlev1GetLeafIndex(const CXlev1View& level, const CXvec3& min, const CXvec3& max, int* out, int maxOut);
// Solids of the leaves the box touches whose first plane has a material index >= 0, each once, at most `max`.
int GLlev1GetSolidList(const CXlev1View& level, const CXvec3& min, const CXvec3& max, int* out, int maxOut);

bool GLlev1CDpointInSolid(const TXlev1Border* planes, int count, const CXvec3& p);
bool GLlev1CDsphereInSolid(const TXlev1Border* planes, int count, const CXvec3& unused, const CXvec3& centre,
                           float radius);
// Entry fraction of the segment into the convex solid (0 when it starts inside), 1.0 on a miss; `face` gets the
// entry face (the exit face from inside), `depth` the fraction spent inside.
float GLlev1CDlineThroughSolid(const TXlev1Border* planes, int count, const CXvec3& start, const CXvec3& delta,
                               int* face, float* depth);

bool GLlev1CDpointInLevel(const TXlev1Loaded& level, const CXvec3& p, unsigned mask);
// -1 a static solid, else the first entity hit; -2 free.
int GLlev1CDsphereInLevel(const TXlev1Loaded& level, const CXvec3& centre, float radius, unsigned mask);
int GLlev1CDellipseInLevel(const TXlev1Loaded& level, const CXvec3& centre, const CXvec3& radii, unsigned mask);
// Hit fraction of the segment, 1.0 for none (then `plane` and `entity` stay untouched). The filter is asked for
// entities in order of their fraction with the entity's filter object.
float GLlev1CDlineThroughLevel(const TXlev1Loaded& level, const CXvec3& start, const CXvec3& delta, unsigned mask,
                               TXlev1Border* plane, int* entity, bool (*filter)(void*));
// Entities whose polygons reach into the sphere, at most `max`, in entity order.
int GLlev1CDfindEntities(const TXlev1Loaded& level, const CXvec3& centre, float radius, int* out, int maxOut);
bool GLlev1CDplaneInBox(const CXlev1View& level, const TXlev1Polygon& polygon, const CXvec3& min, const CXvec3& max,
                        unsigned mask);
// Distance from the sphere surface to the polygon (negative: the sphere reaches into it); `limit` when the plane
// does not collide.
float GLlev1CDplaneInSphere(const CXlev1View& level, const TXlev1Polygon& polygon, const CXvec3& centre, float radius,
                            float limit, unsigned mask);

// Fraction of `move` an axis-aligned ellipsoid can travel before it touches a colliding solid of the level or of
// an entity; 1.0 for none (then `plane` stays untouched). `entity` always gets the entity hit or -1.
float GLlev1CDellipseMove(const TXlev1Loaded& level, const CXvec3& centre, const CXvec3& radii, const CXvec3& move,
                          unsigned mask, CXgeoPlane* plane, int* entity, bool (*filter)(void*));
