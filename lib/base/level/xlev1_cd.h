// Level collision queries: octree leaves and solid lists of a box, and whether a point, sphere, ellipsoid,
// segment or polygon meets the convex solids of the level or of its moving entities.
#pragma once

#include <cstddef>
#include <cstdint>

#include "level/xlev1_format.h"
#include "level/xlev1_load.h"
#include "math/xgeo.h"
#include "math/xvector.h"

// The record of a level entity with geometry: the first 30 words of its script entity object. Words that held
// pointers hold 32-bit handles: `geometry` and `blockList` name entries of the geometry table below, `parent`,
// `firstChild`, `nextSibling` and `owner` are script object handles (0 = none).
struct TXlev1EntityInfo {
  uint32_t objectHeader[7];  // the script object's header; not touched here
  float pivot[3];
  float angle[3];  // degrees about x, y, z
  float position[3];
  float centre[3];  // bounding sphere of the moved geometry
  float radius;
  uint32_t geometry;
  uint32_t blockList;
  uint32_t flags;
  uint32_t parent, firstChild, nextSibling;
  float touchMargin;  // how near a body must pass for the collision filter to hear of the entity
  uint32_t owner;     // the object offered to collision filters instead of the entity
  int32_t moving;
  int32_t index;  // the entity's record in the entity entry
};
static_assert(sizeof(TXlev1EntityInfo) == 120 && offsetof(TXlev1EntityInfo, pivot) == 28 &&
              offsetof(TXlev1EntityInfo, angle) == 40 && offsetof(TXlev1EntityInfo, position) == 52 &&
              offsetof(TXlev1EntityInfo, centre) == 64 && offsetof(TXlev1EntityInfo, radius) == 76 &&
              offsetof(TXlev1EntityInfo, geometry) == 80 && offsetof(TXlev1EntityInfo, flags) == 88 &&
              offsetof(TXlev1EntityInfo, parent) == 92 && offsetof(TXlev1EntityInfo, touchMargin) == 104 &&
              offsetof(TXlev1EntityInfo, owner) == 108 && offsetof(TXlev1EntityInfo, index) == 116);

inline constexpr uint32_t kLev1EntityNotDrawn = 0x80000000u;
inline constexpr uint32_t kLev1EntityNotSolid = 0x40000000u;
inline constexpr uint32_t kLev1EntityByFilter = 0x20000000u;
inline constexpr uint32_t kLev1EntityPortalsClosed = 0x10000000u;
inline constexpr uint32_t kLev1EntityDirty = 0x08000000u;
inline constexpr uint32_t kLev1EntityDrawnNow = 0x04000000u;
inline constexpr uint32_t kLev1EntityPassThrough = 0x00800000u;

// Geometry copies of entities, by handle (0 = none): the view of a level-shaped block owned by its caller.
uint32_t GLlev1GeometryAdd(const CXlev1View& view);
void GLlev1GeometryRemove(uint32_t handle);
const CXlev1View* GLlev1GeometryGet(uint32_t handle);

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
