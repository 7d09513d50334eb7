// Moving level entities (doors, lifts, platforms): the move of an entity's geometry that carries the bodies and
// shots standing on it, pushes those it runs into, and goes back (crushing them) when one cannot be placed.
#include "moveentity.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/xrandom.h"
#include "debug/lib/libmain.h"
#include "level/xlev1_cd.h"
#include "level/xlev1_entity.h"
#include "level/xlev1_load.h"
#include "level/xobjlist.h"
#include "physics.h"

namespace moveentity {
namespace {

// Moves an entity in two passes over one list of objects. f_baseentity_moveEntity collects the
// objects near the geometry, writes the new placement and collects again. place then settles a
// displacement for each object, partly by asking the entity's script, and only afterwards apply
// shifts the objects that found room. One live object without room is enough to restore the old
// placement. Scripts run in between and can destroy objects or the entity itself, so both are kept
// as handles and resolved again. The y axis points down: lifting subtracts from y.
constexpr float kDegToRad = 2.0f * 3.14159265358979f / 360.0f;
constexpr int kMaxDepth = 64;
constexpr int kRandomTries = 5;

struct Placement {
  CXvec3 pivot, angles, position;
};

CXvec3 vec(const float (&v)[3]) { return {v[0], v[1], v[2]}; }
void put(float (&v)[3], const CXvec3& p) {
  v[0] = p.x;
  v[1] = p.y;
  v[2] = p.z;
}

Placement placementOf(const TXlev1EntityInfo& e) { return {vec(e.pivot), vec(e.angle), vec(e.position)}; }
void setPlacement(TXlev1EntityInfo& e, const Placement& p) {
  put(e.pivot, p.pivot);
  put(e.angle, p.angles);
  put(e.position, p.position);
}

bool nearlyEqual(const CXvec3& a, const CXvec3& b) {
  return std::fabs(a.x - b.x) < 0.001f && std::fabs(a.y - b.y) < 0.001f && std::fabs(a.z - b.z) < 0.001f;
}

// Entity space to world: per level up the parent chain, translation(pivot), Rz, Rx, Ry, translation(position).
CXmat4 entityTransform(const TXlev1EntityInfo* e) {
  CXmat4 m = CXmat4::_I;
  // Each factor is multiplied from the left, so the entity's own transform acts first and its
  // parents' follow. The depth limit ends a parent chain that loops.
  for (int depth = 0; e && depth < kMaxDepth; ++depth, e = GLlev1EntityResolve(e->parent)) {
    m = CXmat4::T(vec(e->pivot)) * m;
    m = CXmat4::Rz(e->angle[2] * kDegToRad) * m;
    m = CXmat4::Rx(e->angle[0] * kDegToRad) * m;
    m = CXmat4::Ry(e->angle[1] * kDegToRad) * m;
    m = CXmat4::T(vec(e->position)) * m;
  }
  return m;
}

void refresh(TXlev1EntityInfo& info) {
  // Updated at once, because the searches and sphere tests that follow a placement change have to
  // see the geometry where it now is.
  info.setDirty();
  if (pLoaded) info.update(*pLoaded);
}

TXobjlistEntry& entryOf(TXslObject* o) {
  // The grid entry sits 7 words, or 28 bytes, into the object. findEntityObjects subtracts the
  // same 7 to get back, so the two must change together.
  return *reinterpret_cast<TXobjlistEntry*>(reinterpret_cast<uint32_t*>(o) + 7);
}

// A result of -2 is taken as touching nothing. Needs a loaded level, which f_baseentity_moveEntity
// checks before it calls place.
bool sphereFree(const CXvec3& centre, float radius) { return GLlev1CDsphereInLevel(*pLoaded, centre, radius, 0) == -2; }

// Asks the entity how the object is carried; false from the script makes it movable with what it left in d.
bool askCarry(uint32_t entity, const tEntityObj& r, CXvec3& d, bool& answered) {
  TXslObject* e = SL_resolve(entity);
  TXslObject* o = SL_resolve(r.object);
  answered = false;
  if (!e || !o) return true;
  // Stays 1 if the guarded call gives no answer, which sends the object on to the search for a
  // free place.
  int answer = 1;
  r_vector out{d.x, d.y, d.z};
  SL_guarded([&] {
    // Only the method for bodies gets the vector and can change the displacement; for a shot d
    // comes back as it went in.
    answer =
        r.body ? SL_call(e, slot_baseentity_getBaseMove, o, 0, out) : SL_call(e, slot_baseentity_getBaseshotMove, o);
  });
  answered = true;
  d = {out.x, out.y, out.z};
  return answer != 0;
}

// A free displacement near d: lifted, pushed away from the geometry centre, then random tries.
bool searchFree(const CXvec3& sphere, float radius, const CXvec3& geometryCentre, CXvec3& d) {
  // The test sphere reaches 0.01 below the box, so an object resting on a floor touches it;
  // lifting by 0.02 clears that.
  const CXvec3 lifted = d - CXvec3{0, 0.02f, 0};
  if (sphereFree(sphere + lifted, radius)) {
    d = lifted;
    return true;
  }
  const CXvec3 away = sphere + lifted - geometryCentre;
  const float l2 = away * away;
  // With the sphere almost on the geometry centre there is no direction to push in, and the
  // division would blow up.
  if (l2 > 1e-12f) {
    const CXvec3 pushed = lifted + away * (0.05f / std::sqrt(l2));
    if (sphereFree(sphere + pushed, radius)) {
      d = pushed;
      return true;
    }
  }
  for (int i = 0; i < kRandomTries; ++i) {
    // Each axis is shifted on its own: a random value of 0 gives about -0.1, 16383 gives 0.
    const CXvec3 jitter{float(GLrandom() - 16383) * 0.000006103702f, float(GLrandom() - 16383) * 0.000006103702f,
                        float(GLrandom() - 16383) * 0.000006103702f};
    if (sphereFree(sphere + lifted + jitter, radius)) {
      d = lifted + jitter;
      return true;
    }
  }
  return false;
}

// Decides where the object goes; false when the entity's script or the object died meanwhile.
void place(uint32_t entityHandle, const TXlev1EntityInfo& info, const CXmat4& before, const CXmat4& after,
           tEntityObj& r) {
  TXslObject* o = SL_resolve(r.object);
  if (!o) return;
  const TXobjlistEntry& box = entryOf(o);
  const CXvec3 c = (box.min + box.max) * 0.5f;
  const CXvec3 h = (box.max - box.min) * 0.5f;
  // The sphere stands at the foot of the box. Half extents 0.4, 0.9, 0.4 give u = 0.65, a centre
  // 0.25 below the middle and a radius of 0.66, which ends 0.91 below it, 0.01 past the box.
  const float u = (std::min({h.x, h.y, h.z}) + std::max({h.x, h.y, h.z})) * 0.5f;
  const CXvec3 sphere{c.x, c.y + h.y - u, c.z};
  const float radius = u + 0.01f;
  CXvec3 d{0, 0, 0};
  bool answered = false;
  if (r.standsOn) {
    CXvec3 local;
    // Takes the box centre into entity space with the old transform and out again with the new
    // one, so the object follows turns as well as shifts. A plain shift of 1 along x gives d = (1,
    // 0, 0).
    before.mulLinv3x3(local, c - before.translation());
    d = after * local - c;
    if (!askCarry(entityHandle, r, d, answered)) {
      r.movable = true;
      r.displacement = d;
      return;
    }
  } else if (sphereFree(sphere, radius)) {
    r.movable = true;
    r.displacement = d;
    return;
  } else if (!askCarry(entityHandle, r, d, answered)) {
    r.movable = true;
    r.displacement = d;
    return;
  }
  // The carry method may have destroyed the object. The record then stays not movable, and the
  // later pass skips it because its handle no longer resolves.
  if (!SL_resolve(r.object)) return;
  r.movable = searchFree(sphere, radius, vec(info.centre), d);
  r.displacement = d;
}

void apply(const tEntityObj& r) {
  TXslObject* o = SL_resolve(r.object);
  if (!o) return;
  TXobjlistEntry& e = entryOf(o);
  // Kept by value, since e is a reference and its max changes with the move below.
  const CXvec3 maxBefore = e.max;
  // An entry in the grid has to be moved by the grid itself, so that it is found at its new place;
  // any other box is shifted directly.
  if (GLobjlist.active() && GLobjlist.contains(&e)) {
    GLobjlist.move(&e, r.displacement);
  } else {
    e.min += r.displacement;
    e.max += r.displacement;
  }
  if (r.body) {
    auto* body = static_cast<tsl_base*>(o);
    body->position += r.displacement;
    GLphysicsPlaceBody(body, maxBefore + r.displacement);
  } else {
    // A shot's position is taken from its moved box, not from the displacement.
    static_cast<tsl_baseshot*>(o)->position = (e.min + e.max) * 0.5f;
  }
}

}  // namespace
}  // namespace moveentity

namespace moveentity {
namespace {

// Child links can be made to loop (a script re-parenting an entity, a corrupt tree): every record is widened
// once, and a record met again ends the walk there.
void widenTree(const TXlev1EntityInfo* first, CXvec3& min, CXvec3& max, std::vector<const TXlev1EntityInfo*>& seen) {
  for (const TXlev1EntityInfo* e = first; e; e = GLlev1EntityResolve(e->nextSibling)) {
    // Ends only this sibling chain; callers further up go on with theirs.
    if (std::find(seen.begin(), seen.end(), e) != seen.end()) {
      D_safelog("moveentity: entity %i is its own descendant, stopped\n", e->index);
      return;
    }
    seen.push_back(e);
    // The margin catches objects that only touch: centre 10 and radius 2 widen the box to 7.9 and
    // 12.1 on that axis.
    const float r = e->radius + 0.1f;
    const CXvec3 c = vec(e->centre);
    min = {std::min(min.x, c.x - r), std::min(min.y, c.y - r), std::min(min.z, c.z - r)};
    max = {std::max(max.x, c.x + r), std::max(max.y, c.y + r), std::max(max.z, c.z + r)};
    widenTree(GLlev1EntityResolve(e->firstChild), min, max, seen);
  }
}

}  // namespace
}  // namespace moveentity

// Widens the box passed in and does not reset it, so the caller supplies the starting values. A
// null first leaves it unchanged.
void calcMinMax(const TXlev1EntityInfo* first, CXvec3& min, CXvec3& max) {
  using namespace moveentity;
  std::vector<const TXlev1EntityInfo*> seen;
  widenTree(first, min, max, seen);
}

// Works from coarse to fine: the grid returns the entries in a box around the entity and its
// descendants, then each object's box is tested against the polygons of the first block of the
// entity's own geometry. GLentityInfo must yield a record for the entity. With no room left in out
// the result is 0, which the second search relies on when the first has filled the list.
int findEntityObjects(tsl_baseentity* entity, tEntityObj* out, int max, bool fresh) {
  using namespace moveentity;
  TXlev1EntityInfo& info = *GLentityInfo(entity);
  const CXlev1View* geometry = GLlev1GeometryGet(info);
  if (!geometry || !GLobjlist.active() || max <= 0 || !pLoaded) return 0;
  const float r = info.radius + 0.1f;
  CXvec3 min = vec(info.centre) - CXvec3{r, r, r}, max3 = vec(info.centre) + CXvec3{r, r, r};
  // The moving entity itself counts as seen, so a child link back to it ends the walk.
  std::vector<const TXlev1EntityInfo*> seen{&info};
  widenTree(GLlev1EntityResolve(info.firstChild), min, max3, seen);
  TXobjlistEntry* found[kMaxEntityObjects];
  const int n = GLobjlist.find(min, max3, found, fresh ? kMaxEntityObjects : -kMaxEntityObjects);
  const auto blocks = geometry->blocks();
  const auto polygons = geometry->polygons();
  if (blocks.empty()) return 0;
  const TXlev1Block& block = blocks[0];
  int count = 0;
  for (int i = 0; i < n && count < max; ++i) {
    TXslObject* o = reinterpret_cast<TXslObject*>(reinterpret_cast<uint32_t*>(found[i]) - 7);
    const bool body = GLslcppObjectIsA(o, "base");
    // The grid also holds other objects; only these two classes have the position that is read and
    // moved here.
    if (!body && !GLslcppObjectIsA(o, "baseshot")) continue;
    const CXvec3 lo = found[i]->min - CXvec3{0.1f, 0.1f, 0.1f}, hi = found[i]->max + CXvec3{0.1f, 0.1f, 0.1f};
    bool meets = false;
    for (int p = block.polygonCount - 1; p >= 0 && !meets; --p)
      meets = GLlev1CDplaneInBox(*geometry, polygons[block.firstPolygon + p], lo, hi, 0);
    if (!meets) continue;
    tEntityObj& rec = out[count++];
    // Reset first, so that standsOn and movable do not keep values from an earlier use of the
    // array.
    rec = tEntityObj{};
    rec.object = SL_handle(o);
    rec.body = body;
    rec.position = body ? static_cast<tsl_base*>(o)->position : static_cast<tsl_baseshot*>(o)->position;
    if (fresh) {
      TXlev1Border plane{};
      int hitEntity = -1;
      const CXvec3 centre = (found[i]->min + found[i]->max) * 0.5f;
      // Looks 5 units down from the box centre; t below 1 is a hit within that distance, and
      // hitEntity tells entity geometry from the fixed level. Done only for the fresh search,
      // while the entity is still at its old place.
      const float t = GLlev1CDlineThroughLevel(*pLoaded, centre, {0, 5, 0}, 0, &plane, &hitEntity, nullptr);
      rec.standsOn = t < 1 && hitEntity >= 0;
    }
  }
  return count;
}

// Returns true when the placement is reached or already held, false when an object blocked it or
// the entity died on the way.
bool f_baseentity_moveEntity(tsl_baseentity* entity, const CXvec3& pivot, const CXvec3& angles,
                             const CXvec3& position) {
  using namespace moveentity;
  TXlev1EntityInfo& info = *GLentityInfo(entity);
  const Placement old = placementOf(info);
  const Placement wanted{pivot, angles, position};
  // Steps below 0.001 on every component count as no move, and the stored placement is not
  // touched.
  if (nearlyEqual(old.pivot, pivot) && nearlyEqual(old.angles, angles) && nearlyEqual(old.position, position))
    return true;
  // Without a level, or for an entity that is not drawn, not solid or passed through, nothing is
  // carried or pushed: the placement is just written.
  if (!pLoaded || (info.flags & (kLev1EntityNotDrawn | kLev1EntityNotSolid | kLev1EntityPassThrough))) {
    setPlacement(info, wanted);
    refresh(info);
    return true;
  }
  const uint32_t self = SL_handle(entity);
  tEntityObj list[kMaxEntityObjects];
  int n = findEntityObjects(entity, list, kMaxEntityObjects, true);
  const CXmat4 before = entityTransform(&info);
  setPlacement(info, wanted);
  refresh(info);
  const CXmat4 after = entityTransform(&info);
  // Finds what the geometry has run into at its new place and appends it behind the objects from
  // before the move.
  n += findEntityObjects(entity, list + n, kMaxEntityObjects - n, false);

  // Every object is decided before the first one is moved.
  for (int i = 0; i < n; ++i) {
    place(self, info, before, after, list[i]);
    if (!SL_resolve(self)) return false;  // the entity died in a carry method: its move ends
  }
  bool blocked = false;
  // Read up front, while the entity is known to be alive.
  const int crush = entity->damage;
  for (int i = 0; i < n; ++i) {
    if (list[i].movable) {
      apply(list[i]);
      continue;
    }
    // An object that died in the meantime does not block the move.
    if (!SL_resolve(list[i].object)) continue;
    blocked = true;
    if (crush != 0 && list[i].body) {
      // Damage is scaled by the time step: 50 with a delta of 0.02 takes 1 per refused move. Shots
      // block too but take none.
      const float damage = float(crush) * SL_curdeltatime;
      const uint32_t victim = list[i].object;
      SL_guarded([&] {
        if (TXslObject* o = SL_resolve(victim))
          SL_call(o, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), damage, -1);
      });
      if (!SL_resolve(self)) return false;
    }
  }
  if (!blocked) return true;
  setPlacement(info, old);
  // Back at once: collision must not find the geometry where it was refused until drawing updates it.
  refresh(info);
  return false;
}
