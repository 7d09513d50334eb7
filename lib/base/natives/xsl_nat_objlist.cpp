// Natives: script objects in the object grid. An object's entry is its words 7-15; found entries stand for the
// objects that hold them, handed back as handles or stored in the caller's reference slots.
#include <vector>

#include "debug/lib/libmain.h"
#include "level/xobjlist.h"
#include "natives/xsl_natives.h"

namespace xsl_nat_objlist {
namespace {
constexpr TXslNativeName kNames[] = {
    {"fC_objlistinsert", SL_nativeArity(&fC_objlistinsert)},
    {"fB_objlistremove", SL_nativeArity(&fB_objlistremove)},
    {"fB_objlistispoint", SL_nativeArity(&fB_objlistispoint)},
    {"fD_objlistresize", SL_nativeArity(&fD_objlistresize)},
    {"fC_objlistmove", SL_nativeArity(&fC_objlistmove)},
    {"fC_objlistcdbox", SL_nativeArity(&fC_objlistcdbox)},
    {"fE_objlistfindarea", SL_nativeArity(&fE_objlistfindarea)},
    {"fD_objlistfind", SL_nativeArity(&fD_objlistfind)},
    {"fD_objlistfindpoint", SL_nativeArity(&fD_objlistfindpoint)},
};
static_assert(SL_nativeNamesFit(kNames));

constexpr uint32_t kEntryWord = 7;
constexpr uint32_t kEntryWords = sizeof(TXobjlistEntry) / 4;

CXvec3 vec(const r_vector& v) { return {v.x, v.y, v.z}; }

// The entry of a live object large enough to hold one; null and a log line otherwise.
TXobjlistEntry* entryOf(uint32_t object, const char* native) {
  TXslObject* o = SL_resolve(object);
  if (!o) {
    D_safelog("%s: no object (handle %08x)\n", native, object);
    return nullptr;
  }
  const TXslClass* c = GLslcppObjectClass(o);
  if (!c || c->size < kEntryWord + kEntryWords) {
    D_safelog("%s: object of class %s has no grid entry\n", native, c ? c->name.c_str() : "?");
    return nullptr;
  }
  return reinterpret_cast<TXobjlistEntry*>(reinterpret_cast<uint32_t*>(o) + kEntryWord);
}

// The live object holding an entry, null for an entry of no script object.
TXslObject* ownerOf(TXobjlistEntry* e) {
  // The handle word before the object must lie in the arena too.
  if (!e || !SL_inarena(reinterpret_cast<uint32_t*>(e) - kEntryWord - 1)) return nullptr;
  auto* o = reinterpret_cast<TXslObject*>(reinterpret_cast<uint32_t*>(e) - kEntryWord);
  return SL_resolve(SL_handle(o)) == o ? o : nullptr;
}

bool gridUp(const char* native) {
  if (GLobjlist.active()) return true;
  D_safelog("%s: the object grid is not set up\n", native);
  return false;
}

// Checks the slot count and nulls the first n slots; false when there is nothing to fill.
bool startRefs(uint32_t* refs, int n, const char* native) {
  if (n == 0) return false;
  if (n < 0 || !refs) {
    D_safelog("%s: no room for %i references\n", native, n);
    return false;
  }
  for (int i = 0; i < n; ++i) SL_objref_set(&refs[i], nullptr);
  return gridUp(native);
}

bool meets(const TXobjlistEntry& e, const CXvec3& min, const CXvec3& max) {
  return e.min.x <= max.x && min.x <= e.max.x && e.min.y <= max.y && min.y <= e.max.y && e.min.z <= max.z &&
         min.z <= e.max.z;
}

// The grid lists every entry of the cells the box meets; only the objects whose entries meet the box are kept.
// The search widens until n are kept or the grid has no more to give.
int findBox(const CXvec3& min, const CXvec3& max, uint32_t* refs, int n, const char* native) {
  if (!startRefs(refs, n, native)) return 0;
  std::vector<TXobjlistEntry*> found;
  for (size_t room = size_t(n);; room *= 2) {
    found.resize(room);
    const int count = GLobjlist.find(min, max, found.data(), int(room));
    int kept = 0;
    for (int i = 0; i < count && kept < n; ++i)
      if (meets(*found[size_t(i)], min, max) && ownerOf(found[size_t(i)])) ++kept;
    if (kept >= n || size_t(count) < room || room >= (1u << 20)) {
      found.resize(size_t(count));
      break;
    }
  }
  int stored = 0;
  for (TXobjlistEntry* e : found)
    if (stored < n && meets(*e, min, max))
      if (TXslObject* o = ownerOf(e)) SL_objref_set(&refs[stored++], o);
  return stored;
}

bool contains(const TXobjlistEntry& e, const CXvec3& p) {
  return e.min.x <= p.x && p.x <= e.max.x && e.min.y <= p.y && p.y <= e.max.y && e.min.z <= p.z && p.z <= e.max.z;
}
}  // namespace
}  // namespace xsl_nat_objlist

void fC_objlistinsert(uint32_t object, int single) {
  using namespace xsl_nat_objlist;
  if (TXobjlistEntry* e = entryOf(object, "fC_objlistinsert"); e && gridUp("fC_objlistinsert"))
    GLobjlist.insert(e, single != 0);
}

void fB_objlistremove(uint32_t object) {
  using namespace xsl_nat_objlist;
  if (TXobjlistEntry* e = entryOf(object, "fB_objlistremove")) GLobjlist.remove(e);
}

int fB_objlistispoint(uint32_t object) {
  using namespace xsl_nat_objlist;
  const TXobjlistEntry* e = entryOf(object, "fB_objlistispoint");
  return e ? SL_flag(GLobjlist.isSingle(e)) : 0;
}

void fD_objlistresize(uint32_t object, r_vector& min, r_vector& max) {
  using namespace xsl_nat_objlist;
  if (TXobjlistEntry* e = entryOf(object, "fD_objlistresize")) GLobjlist.resize(e, vec(min), vec(max));
}

void fC_objlistmove(uint32_t object, r_vector& delta) {
  using namespace xsl_nat_objlist;
  if (TXobjlistEntry* e = entryOf(object, "fC_objlistmove")) GLobjlist.move(e, vec(delta));
}

uint32_t fC_objlistcdbox(r_vector& min, r_vector& max) {
  using namespace xsl_nat_objlist;
  if (!gridUp("fC_objlistcdbox")) return 0;
  return SL_handle(ownerOf(GLobjlist.CDbox(vec(min), vec(max))));
}

int fE_objlistfindarea(r_vector& min, r_vector& max, uint32_t* refs, int n) {
  using namespace xsl_nat_objlist;
  return findBox(vec(min), vec(max), refs, n, "fE_objlistfindarea");
}

int fD_objlistfind(uint32_t object, uint32_t* refs, int n) {
  using namespace xsl_nat_objlist;
  const TXobjlistEntry* e = entryOf(object, "fD_objlistfind");
  if (!e) return 0;
  const CXvec3 min = e->min, max = e->max;  // the slots filled may lie in the object itself
  return findBox(min, max, refs, n, "fD_objlistfind");
}

int fD_objlistfindpoint(r_vector& point, uint32_t* refs, int n) {
  using namespace xsl_nat_objlist;
  if (!startRefs(refs, n, "fD_objlistfindpoint")) return 0;
  const CXvec3 p = vec(point);
  int stored = 0;
  for (uint32_t l = GLobjlist.find(p); l && stored < n; l = GLobjlist.next(l)) {
    TXobjlistEntry* e = GLobjlist.entryOf(l);
    if (!contains(*e, p)) continue;
    if (TXslObject* o = ownerOf(e)) SL_objref_set(&refs[stored++], o);
  }
  return stored;
}
