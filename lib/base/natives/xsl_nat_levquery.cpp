// Natives: queries of the current level (entities and their properties, blocks, rooms, materials, point, line and
// ellipsoid tests, entities and breakable solids near a point) and the process's resident memory.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "debug/lib/libmain.h"
#include "level/xlev1_cd.h"
#include "level/xlev1_change.h"
#include "level/xlev1_decal.h"
#include "level/xlev1_entity.h"
#include "level/xlev1_load.h"
#include "natives/xsl_natives.h"

namespace xsl_nat_levquery {
namespace {
// Read access for scripts to the loaded level, plus one setter for material values. Each level
// query first gets the level from level(), or from levelWithEntity() or levelWithMaterial() when
// an index must be checked as well, then calls the level module and converts the result to script
// types. When the check fails the script gets a neutral answer such as 0 or -1. The queries that
// fill a script array first hold the count to the array's real size with clampCount(). The memory
// query at the end stands apart and needs no level.
constexpr TXslNativeName kNames[] = {
    {"fA_lev1entities", SL_nativeArity(&fA_lev1entities)},
    {"fB_lev1entityclass", SL_nativeArity(&fB_lev1entityclass)},
    {"fB_lev1entitygetdescr", SL_nativeArity(&fB_lev1entitygetdescr)},
    {"fC_lev1entityfindprop", SL_nativeArity(&fC_lev1entityfindprop)},
    {"fD_lev1entityfindpropvalue", SL_nativeArity(&fD_lev1entityfindpropvalue)},
    {"fB_lev1findblock", SL_nativeArity(&fB_lev1findblock)},
    {"fD_lev1cdellipseinlevel", SL_nativeArity(&fD_lev1cdellipseinlevel)},
    {"fH_lev1cdellipsemove", SL_nativeArity(&fH_lev1cdellipsemove)},
    {"fG_lev1cdline", SL_nativeArity(&fG_lev1cdline)},
    {"fC_lev1cdpointinlevel", SL_nativeArity(&fC_lev1cdpointinlevel)},
    {"fC_lev1cdpointinentity", SL_nativeArity(&fC_lev1cdpointinentity)},
    {"fE_lev1findentities", SL_nativeArity(&fE_lev1findentities)},
    {"fC_lev1entitygetmidpoint", SL_nativeArity(&fC_lev1entitygetmidpoint)},
    {"fB_lev1seekroom", SL_nativeArity(&fB_lev1seekroom)},
    {"fB_lev1findmaterialfrompos", SL_nativeArity(&fB_lev1findmaterialfrompos)},
    {"fB_lev1findmaterial", SL_nativeArity(&fB_lev1findmaterial)},
    {"fC_lev1getmaterial", SL_nativeArity(&fC_lev1getmaterial)},
    {"fC_lev1setmaterial", SL_nativeArity(&fC_lev1setmaterial)},
    {"fE_lev1findsplitter", SL_nativeArity(&fE_lev1findsplitter)},
    {"fA_getcommittedmemory", SL_nativeArity(&fA_getcommittedmemory)},
};
static_assert(SL_nativeNamesFit(kNames));

// These two limits size arrays on the stack, 1000 ints or about 4 KB each, so raising them costs
// stack in every call that uses them.
constexpr int kMaxSplitterSolids = 1000;
constexpr int kMaxFoundEntities = 1000;

CXvec3 vec(const r_vector& v) { return {v.x, v.y, v.z}; }
r_vector rvec(const CXvec3& v) { return {v.x, v.y, v.z}; }

TXlev1Loaded* level(const char* native) {
  // Both tests are needed: the pointer is null when no level is current, and a level that is
  // pointed to must still hold valid data.
  if (pLoaded && pLoaded->level.valid()) return pLoaded;
  D_safelog("%s: no level loaded\n", native);
  return nullptr;
}

// The current level when it has entity `entity` in its entity entry; null (logged) otherwise.
TXlev1Loaded* levelWithEntity(int entity, const char* native) {
  TXlev1Loaded* l = level(native);
  if (!l) return nullptr;
  // A level can be valid without valid entity data, so that is tested before count() is asked.
  // Valid numbers run from 0 to count() - 1.
  if (l->entities.valid() && entity >= 0 && entity < l->entities.count()) return l;
  D_safelog("%s: no entity %i\n", native, entity);
  return nullptr;
}

TXlev1Loaded* levelWithMaterial(int material, const char* native) {
  TXlev1Loaded* l = level(native);
  if (!l || l->level.materials().has(material)) return l;
  D_safelog("%s: no material %i\n", native, material);
  return nullptr;
}

// n held to the array's capacity; false (logged) when there is nothing to fill.
template <class T>
bool clampCount(std::span<T> out, int& n, const char* native) {
  // Only a negative count is logged. Zero also returns false, but silently, as asking for nothing
  // is no mistake.
  if (n < 0) {
    D_safelog("%s: no room for %i entries\n", native, n);
    return false;
  }
  // The caller's n is changed in place and becomes its loop bound: 50 asked for with an array of
  // 32 gives 32. Holding the size to INT_MAX first keeps the cast to int from going negative.
  n = std::min(n, int(std::min<size_t>(out.size(), INT_MAX)));
  return n > 0;
}

// A solid takes part in the point test unless it has no material or an invisible or never-solid one.
bool solidCounts(const CXlev1View& v, const TXlev1Solid& s) {
  // A solid without planes has no first plane to read, so this test must stay ahead of the
  // indexing below.
  if (s.planeCount <= 0) return false;
  // The first plane's material stands for the whole solid; the materials of its other planes are
  // not looked at.
  const int32_t m = v.planes()[s.firstPlane].material;
  if (!v.materials().has(m)) return false;
  return (v.materials()[m].flags & (kLev1MatInvisible | kLev1MatNeverSolid)) == 0;
}

void planeOut(const CXvec3& n, float d, r_plane& out) { out = {n.x, n.y, n.z, d}; }

}  // namespace
}  // namespace xsl_nat_levquery

int fA_lev1entities() {
  using namespace xsl_nat_levquery;
  const TXlev1Loaded* l = level("fA_lev1entities");
  return l && l->entities.valid() ? l->entities.count() : 0;
}

uint32_t fB_lev1entityclass(int entity) {
  using namespace xsl_nat_levquery;
  const TXlev1Loaded* l = levelWithEntity(entity, "fB_lev1entityclass");
  // 0 means there is no such entity or no level.
  return l ? l->entities.record(entity).classKey : 0;
}

uint32_t fB_lev1entitygetdescr(int entity) {
  using namespace xsl_nat_levquery;
  const TXlev1Loaded* l = levelWithEntity(entity, "fB_lev1entitygetdescr");
  // The list of infos is checked on its own because it may be shorter than the entity count, and a
  // slot in it may be null. Both cases give 0 without a log line.
  if (!l || size_t(entity) >= l->infos.size() || !l->infos[size_t(entity)]) return 0;
  const TXslObject* o = reinterpret_cast<const TXslObject*>(l->infos[size_t(entity)]);
  // The handle is handed out only if resolving it leads back to this very object; otherwise the
  // script gets 0.
  return SL_resolve(SL_handle(o)) == o ? SL_handle(o) : 0;
}

int fC_lev1entityfindprop(uint32_t key, int start) {
  using namespace xsl_nat_levquery;
  const TXlev1Loaded* l = level("fC_lev1entityfindprop");
  return l && l->entities.valid() ? GLlev1EntityFindProp(l->entities, key, start) : -1;
}

int fD_lev1entityfindpropvalue(uint32_t key, TXslString& value, int start) {
  using namespace xsl_nat_levquery;
  const TXlev1Loaded* l = level("fD_lev1entityfindpropvalue");
  return l && l->entities.valid() ? GLlev1EntityFindProp(l->entities, key, TXslCText(value), start) : -1;
}

int fB_lev1findblock(r_vector& point) {
  using namespace xsl_nat_levquery;
  const TXlev1Loaded* l = level("fB_lev1findblock");
  return l ? GLlev1FindBlock(*l, vec(point)) : -1;
}

int fD_lev1cdellipseinlevel(r_vector& centre, r_vector& radii, uint32_t mask) {
  using namespace xsl_nat_levquery;
  const TXlev1Loaded* l = level("fD_lev1cdellipseinlevel");
  // Without a level the answer is -2, not the -1 that the index queries here return.
  return l ? GLlev1CDellipseInLevel(*l, vec(centre), vec(radii), mask) : -2;
}

int fH_lev1cdellipsemove(r_vector& centre, r_vector& radii, r_vector& move, uint32_t mask, r_plane& plane,
                         float& fraction, int& entity) {
  using namespace xsl_nat_levquery;
  // The outputs get their no-hit values before the level check, so a script that ignores the
  // return value still reads a zero plane, a fraction of 1 and no entity.
  plane = {0, 0, 0, 0};
  fraction = 1;
  entity = -1;
  const TXlev1Loaded* l = level("fH_lev1cdellipsemove");
  if (!l) return 0;
  CXgeoPlane hit{};
  fraction = GLlev1CDellipseMove(*l, vec(centre), vec(radii), vec(move), mask, &hit, &entity, nullptr);
  // Any fraction below 1 is a hit. At 0.25 the plane is filled and 1 returned; at 1 the plane
  // stays all zero and 0 is returned.
  if (fraction >= 1) return 0;
  planeOut(hit.n, hit.d, plane);
  return 1;
}

int fG_lev1cdline(r_vector& start, r_vector& delta, uint32_t mask, r_plane& plane, float& fraction, int& entity) {
  using namespace xsl_nat_levquery;
  // Set ahead of the early return below, as in the ellipsoid move, so the outputs are defined on
  // every path.
  plane = {0, 0, 0, 0};
  fraction = 1;
  entity = -1;
  const TXlev1Loaded* l = level("fG_lev1cdline");
  if (!l) return 0;
  TXlev1Border hit{};
  fraction = GLlev1CDlineThroughLevel(*l, vec(start), vec(delta), mask, &hit, &entity, nullptr);
  if (fraction >= 1) return 0;
  // This hit record stores its normal as three separate numbers, so a vector is built from them
  // for planeOut().
  planeOut({hit.normal[0], hit.normal[1], hit.normal[2]}, hit.d, plane);
  return 1;
}

int fC_lev1cdpointinlevel(r_vector& point, uint32_t mask) {
  using namespace xsl_nat_levquery;
  const TXlev1Loaded* l = level("fC_lev1cdpointinlevel");
  return l ? SL_flag(GLlev1CDpointInLevel(*l, vec(point), mask)) : 0;
}

int fC_lev1cdpointinentity(int entity, r_vector& point) {
  using namespace xsl_nat_levquery;
  const TXlev1Loaded* l = level("fC_lev1cdpointinentity");
  if (!l) return 0;
  TXlev1EntityCD cd{};
  // cd.geometry may be used only after this call succeeds. The entity number is not checked
  // beforehand; a failure is logged here.
  if (!GLlev1EntityCD(*l, entity, cd)) {
    D_safelog("fC_lev1cdpointinentity: entity %i has no geometry\n", entity);
    return 0;
  }
  const CXlev1View& g = *cd.geometry;
  // Only block 0 of the entity's geometry is tested, so there must be at least one block.
  if (g.blocks().empty()) return 0;
  for (const TXlev1Solid& s : g.blockSolids(g.blocks()[0])) {
    if (!solidCounts(g, s)) continue;
    const auto planes = g.planes().range(s.firstPlane, s.planeCount);
    // The first solid that contains the point decides the answer; the rest are not tested.
    if (GLlev1CDpointInSolid(planes.begin(), int(planes.size()), vec(point))) return 1;
  }
  return 0;
}

int fE_lev1findentities(r_vector& centre, float radius, std::span<uint32_t> refs, int n) {
  using namespace xsl_nat_levquery;
  if (!clampCount(refs, n, "fE_lev1findentities")) return 0;
  // All n slots are cleared through SL_objref_set before the level check, so a failed search
  // leaves null references and not the results of an earlier one. Slots from n on are left alone.
  for (int i = 0; i < n; ++i) SL_objref_set(&refs[size_t(i)], nullptr);
  const TXlev1Loaded* l = level("fE_lev1findentities");
  if (!l) return 0;
  int found[kMaxFoundEntities];
  const int count = GLlev1CDfindEntities(*l, vec(centre), radius, found, kMaxFoundEntities);
  int stored = 0;
  // Entities without a live script object are skipped and the rest are packed without gaps. If 3,
  // 7 and 9 are found and 7 has no object, slots 0 and 1 are filled and 2 is returned. The loop
  // also ends once the script's array is full.
  for (int i = 0; i < count && stored < n; ++i)
    if (const uint32_t handle = fB_lev1entitygetdescr(found[i]))
      SL_objref_set(&refs[size_t(stored++)], SL_resolve(handle));
  return stored;
}

int fC_lev1entitygetmidpoint(int entity, r_vector& out) {
  using namespace xsl_nat_levquery;
  const TXlev1Loaded* l = levelWithEntity(entity, "fC_lev1entitygetmidpoint");
  if (!l) return 0;
  CXvec3 mid{0, 0, 0};
  GLlev1EntityGetMidPoint(l->level, entity, mid);
  // Written only for an entity that passed the check; otherwise the script's vector keeps its
  // value.
  out = rvec(mid);
  return 1;
}

int fB_lev1seekroom(uint32_t key) {
  using namespace xsl_nat_levquery;
  const TXlev1Loaded* l = level("fB_lev1seekroom");
  return l ? GLlev1SeekRoom(l->level, key) : -1;
}

int fB_lev1findmaterialfrompos(r_vector& point) {
  using namespace xsl_nat_levquery;
  const TXlev1Loaded* l = level("fB_lev1findmaterialfrompos");
  if (!l) return -1;
  int face = -1;
  CXvec3 hit{0, 0, 0};
  const int solid = GLlev1FindSolidFromPoint(l->level, vec(point), face, hit);
  // The face is tested as well as the solid, because a negative one would index a plane before the
  // solid's own.
  if (solid < 0 || face < 0) return -1;
  const TXlev1Solid& s = l->level.solids()[solid];
  // The face number counts from the solid's first plane: with firstPlane 120 and face 3, plane 120
  // + 3 = 123 supplies the material.
  return l->level.planes()[s.firstPlane + face].material;
}

int fB_lev1findmaterial(uint32_t key) {
  using namespace xsl_nat_levquery;
  const TXlev1Loaded* l = level("fB_lev1findmaterial");
  return l ? GLlev1MaterialByKey(l->level, key) : -1;
}

int fC_lev1getmaterial(int material, r_lev1material& out) {
  using namespace xsl_nat_levquery;
  const TXlev1Loaded* l = levelWithMaterial(material, "fC_lev1getmaterial");
  if (!l) return 0;
  const TXlev1Material& m = l->level.materials()[material];
  out = {m.friction, m.sound, m.alpha};
  return 1;
}

int fC_lev1setmaterial(int material, r_lev1material& in) {
  using namespace xsl_nat_levquery;
  const TXlev1Loaded* l = levelWithMaterial(material, "fC_lev1setmaterial");
  if (!l) return 0;
  // A reference into the level's own material table, so the change applies to everything that uses
  // this material and is seen by the next fC_lev1getmaterial. Only the three values below change;
  // the flags stay as they are.
  TXlev1Material& m = l->level.materials()[material];
  m.friction = in.friction;
  m.sound = in.sound;
  m.alpha = in.alpha;
  return 1;
}

int fE_lev1findsplitter(r_vector& centre, float radius, std::span<r_splitter> out, int n) {
  using namespace xsl_nat_levquery;
  if (!clampCount(out, n, "fE_lev1findsplitter")) return 0;
  const TXlev1Loaded* l = level("fE_lev1findsplitter");
  if (!l) return 0;
  const CXvec3 c = vec(centre), r{radius, radius, radius};
  int list[kMaxSplitterSolids];
  // A coarse pass: it collects at most 1000 solids for the box around the sphere. The loop below
  // then narrows them by material and by distance.
  const int count = GLlev1GetSolidList(l->level, c - r, c + r, list, kMaxSplitterSolids);
  const CXlev1View& v = l->level;
  int stored = 0;
  for (int i = 0; i < count && stored < n; ++i) {
    const TXlev1Solid& s = v.solids()[list[i]];
    // A solid without planes gets -1, which the material check on the next line turns down.
    const int32_t m = s.planeCount > 0 ? v.planes()[s.firstPlane].material : -1;
    if (!v.materials().has(m) || !(v.materials()[m].flags & kLev1MatBreakable)) continue;
    const CXvec3 at{s.centre[0], s.centre[1], s.centre[2]};
    // Compares squares, which saves a root. With radius 10, a centre offset of (8, 8, 0) lies
    // inside the box but gives 128 > 100 and is dropped. The distance is to the solid's centre, so
    // a large solid that merely reaches into the sphere is left out.
    if ((at - c).length2() > radius * radius) continue;
    out[size_t(stored++)] = {list[i], at.x, at.y, at.z};
  }
  return stored;
}

int fA_getcommittedmemory() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long long size = 0, resident = 0;
  // The file starts with the total size and the resident size, both in pages. The first is read
  // only to get to the second.
  const bool read = std::fscanf(f, "%lld %lld", &size, &resident) == 2;
  std::fclose(f);
  if (!read) return 0;
  // Pages become bytes: 25600 pages of 4096 bytes are 104857600.
  const long long bytes = resident * sysconf(_SC_PAGESIZE);
  // The script's int cannot hold 2 GiB or more, so larger values are reported as INT_MAX.
  return int(std::clamp<long long>(bytes, 0, INT_MAX));
}
