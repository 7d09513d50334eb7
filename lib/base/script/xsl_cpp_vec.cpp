// Script runtime: dynamic vectors in the arena, type-descriptor driven construction and moves,
// the vector registry and tracked object references (back-reference vectors).
#include <algorithm>
#include <bit>
#include <cstring>

#include "script/xsl_cpp.h"
#include "script/xsl_cpp_internal.h"

slcpp_internal::ProbeFunc slcpp_internal::probe = nullptr;
using slcpp_internal::probe;

namespace {

// Each registered variable's place in `vars` is kept in the tag word before its block (arena word block - 1,
// kUnregistered in a fresh block), so leaving the registry needs no search: a block belongs to one variable.
struct Registry {
  std::vector<uint32_t*> vars;
};

constexpr uint32_t kUnregistered = 0xFFFFFFFFu;  // the tag of a vector block no variable has registered

uint32_t& registryTag(uint32_t var) { return GLslArenaBase[var - 3 - 1]; }

// The registry place of a variable, or vars.size() when it is not registered.
size_t registryPlace(const Registry& r, uint32_t* var) {
  const uint32_t tag = registryTag(*var);
  if (tag == kUnregistered) return r.vars.size();
  if (tag < r.vars.size() && r.vars[tag] == var) return tag;
  // A plain word copy of a registered variable shares its block, and so its tag, but not its entry.
  return size_t(std::find(r.vars.begin(), r.vars.end(), var) - r.vars.begin());
}

Registry& registry() {
  static Registry r;
  return r;
}

uint32_t* elementAt(uint32_t var, uint32_t stride, uint32_t i) { return GLslArenaBase + var + size_t(i) * stride; }

bool needsMoveWork(const TXslTypeDescr* td) {
  if (td->kind == 0) return td->unlink || td->relink;
  return true;  // arrays may hold such leaves; vectors re-register their variable
}

bool leafOnlyPlain(const TXslTypeDescr* td) {
  return td->kind == 0 && !td->construct && !td->destruct && !td->unlink && !td->relink && !td->assign;
}

// Elements the vector's block has room for: its capacity, or fewer in a tight block.
uint32_t blockElements(uint32_t var) { return (GLslArenaBase[var - 3 - 2] - 3) / SL_vector_header(var)->stride; }

// Room of a tight block for `count` elements: a power of two from 4 up, never more than the capacity.
uint64_t tightRoom(uint64_t count, uint64_t capacity) {
  return std::min(capacity, std::max<uint64_t>(4, std::bit_ceil(count)));
}

// Moves the elements into a block of the new capacity with room for `room` (<= capacity) of them; moved
// elements are unlinked and relinked. The block's registry tag goes with it.
void reallocate(uint32_t* var, const TXslTypeDescr* elem, uint64_t capacity, uint64_t room) {
  const TXslVectorHeader old = *SL_vector_header(*var);
  const uint32_t block = slcpp_internal::vectorBlock(room, old.stride);  // before any element is unlinked
  const bool work = needsMoveWork(elem);
  if (work)
    for (uint32_t i = 0; i < old.count; ++i) SL_uvector(elementAt(*var, old.stride, i), elem);
  std::memcpy(GLslArenaBase + block, GLslArenaBase + *var - 3, (3 + size_t(old.count) * old.stride) * 4);
  GLslArenaBase[block - 1] = registryTag(*var);
  SL_free(*var - 3);
  *var = block + 3;
  SL_vector_header(*var)->capacity = uint32_t(capacity);
  if (work)
    for (uint32_t i = 0; i < old.count; ++i) SL_rvector(elementAt(*var, old.stride, i), elem);
}

// Grows the count by n (a null variable gets its block, a tight one when asked); new elements are zero, not
// constructed. A tight block grows by doubling within the capacity.
void growRaw(uint32_t* var, const TXslTypeDescr* elem, uint32_t n, bool tight = false) {
  const uint32_t stride = SL_tdwords(elem);
  if (*var == 0) {
    const uint64_t capacity = SL_vector_capacity_for(n, stride);
    const uint32_t block = slcpp_internal::vectorBlock(tight ? tightRoom(n, capacity) : capacity, stride);
    *var = block + 3;
    *SL_vector_header(*var) = {stride, uint32_t(capacity), n};
    std::memset(elementAt(*var, stride, 0), 0, size_t(n) * stride * 4);
    SL_vector_register(var);
    return;
  }
  TXslVectorHeader* h = SL_vector_header(*var);
  const uint64_t count = uint64_t(h->count) + n;
  const uint32_t room = blockElements(*var);
  if (count > h->capacity) {
    const uint64_t capacity = SL_vector_capacity_for(count, stride);
    reallocate(var, elem, capacity, room < h->capacity ? tightRoom(count, capacity) : capacity);
  } else if (count > room) {
    reallocate(var, elem, h->capacity, tightRoom(count, h->capacity));
  }
  h = SL_vector_header(*var);
  std::memset(elementAt(*var, stride, h->count), 0, size_t(n) * stride * 4);
  h->count = uint32_t(count);
}

// Drops the last n elements (already destructed or moved away).
void shrinkRaw(uint32_t* var, const TXslTypeDescr* elem, uint32_t n) {
  TXslVectorHeader* h = SL_vector_header(*var);
  h->count -= std::min(n, h->count);
  if (h->count == 0) {
    SL_vector_unregister(var);
    SL_free(*var - 3);
    *var = 0;
    return;
  }
  const uint64_t capacity = SL_vector_capacity_for(h->count, h->stride);
  if (capacity < h->capacity) reallocate(var, elem, capacity, std::min<uint64_t>(capacity, blockElements(*var)));
}

void assignValue(uint32_t* d, const uint32_t* s, const TXslTypeDescr* td);

}  // namespace

uint32_t SL_vector_block(uint64_t capacity, uint32_t stride) { return slcpp_internal::vectorBlock(capacity, stride); }

uint32_t slcpp_internal::vectorBlock(uint64_t room, uint32_t stride) {
  const uint64_t words = 3 + room * stride;
  // SL_alloc refuses sizes past the arena; a size past 32 bits never reaches it.
  if (words > 0xFFFFFFFFu - 2) SL_fatal("SL: Speicher voll (%llu Worte)", static_cast<unsigned long long>(words));
  const uint32_t block = SL_alloc_raw(uint32_t(words));
  GLslArenaBase[block - 1] = kUnregistered;
  return block;
}

uint32_t slcpp_internal::tightVectorBlock(uint64_t count, uint64_t capacity, uint32_t stride) {
  return vectorBlock(tightRoom(count, capacity), stride);
}

uint32_t SL_tdwords(const TXslTypeDescr* td) {
  if (td->kind == 0) return td->words;
  if (td->kind & kSlTdVector) return 1;
  return td->kind * SL_tdwords(td->inner);
}

// ================================================================= descriptor walks

void SL_cvector(uint32_t* place, const TXslTypeDescr* td) {
  if (td->kind == 0) {
    std::memset(place, 0, size_t(td->words) * 4);
    if (td->construct) td->construct(place);
  } else if (td->kind & kSlTdVector) {
    *place = 0;
    if (probe) return probe(place, td);
    SL_grow(place, td, int(td->kind & ~kSlTdVector), true);
  } else {
    const uint32_t w = SL_tdwords(td->inner);
    for (uint32_t i = 0; i < td->kind; ++i) SL_cvector(place + size_t(i) * w, td->inner);
  }
}

void SL_dvector(uint32_t* place, const TXslTypeDescr* td) {
  if (td->kind == 0) {
    if (td->destruct) td->destruct(place);
  } else if (td->kind & kSlTdVector) {
    if (*place) SL_shrink(place, td, SL_vector_size(*place), true);
  } else {
    const uint32_t w = SL_tdwords(td->inner);
    for (uint32_t i = 0; i < td->kind; ++i) SL_dvector(place + size_t(i) * w, td->inner);
  }
}

// A moving vector variable leaves the registry here and re-enters it at its new address in
// SL_rvector; its elements stay where they are.
void SL_uvector(uint32_t* place, const TXslTypeDescr* td) {
  if (td->kind == 0) {
    if (td->unlink) td->unlink(place);
  } else if (td->kind & kSlTdVector) {
    if (probe) return probe(place, td);
    if (*place) SL_vector_unregister(place);
  } else if (needsMoveWork(td->inner)) {
    const uint32_t w = SL_tdwords(td->inner);
    for (uint32_t i = 0; i < td->kind; ++i) SL_uvector(place + size_t(i) * w, td->inner);
  }
}

void SL_rvector(uint32_t* place, const TXslTypeDescr* td) {
  if (td->kind == 0) {
    if (td->relink) td->relink(place);
  } else if (td->kind & kSlTdVector) {
    if (*place) SL_vector_register(place);
  } else if (needsMoveWork(td->inner)) {
    const uint32_t w = SL_tdwords(td->inner);
    for (uint32_t i = 0; i < td->kind; ++i) SL_rvector(place + size_t(i) * w, td->inner);
  }
}

// ================================================================= vectors

void SL_grow(uint32_t* var, const TXslTypeDescr* td, int n, bool full) {
  if (n <= 0) return;
  const TXslTypeDescr* elem = td->inner;
  const uint32_t first = uint32_t(SL_vector_size(*var));
  growRaw(var, elem, uint32_t(n));
  if (full && !leafOnlyPlain(elem)) {
    const uint32_t stride = SL_tdwords(elem);
    for (uint32_t i = first; i < first + uint32_t(n); ++i) SL_cvector(elementAt(*var, stride, i), elem);
  }
}

void SL_shrink(uint32_t* var, const TXslTypeDescr* td, int n, bool full) {
  if (n <= 0 || *var == 0) return;
  const TXslTypeDescr* elem = td->inner;
  const TXslVectorHeader* h = SL_vector_header(*var);
  const uint32_t k = std::min(uint32_t(n), h->count);
  if (full)
    for (uint32_t i = h->count - k; i < h->count; ++i) SL_dvector(elementAt(*var, h->stride, i), elem);
  shrinkRaw(var, elem, k);
}

void SL_insert(uint32_t* var, const TXslTypeDescr* td, int index) {
  const TXslTypeDescr* elem = td->inner;
  const uint32_t count = uint32_t(SL_vector_size(*var));
  growRaw(var, elem, 1);
  const uint32_t stride = SL_vector_header(*var)->stride;
  const bool work = needsMoveWork(elem);
  const auto at = uint32_t(std::clamp(index, 0, int(count)));
  if (work)
    for (uint32_t i = at; i < count; ++i) SL_uvector(elementAt(*var, stride, i), elem);
  std::memmove(elementAt(*var, stride, at + 1), elementAt(*var, stride, at), size_t(count - at) * stride * 4);
  if (work)
    for (uint32_t i = at + 1; i <= count; ++i) SL_rvector(elementAt(*var, stride, i), elem);
  SL_cvector(elementAt(*var, stride, at), elem);
}

void SL_remove(uint32_t* var, const TXslTypeDescr* td, int index) {
  if (*var == 0) return;
  const TXslTypeDescr* elem = td->inner;
  const TXslVectorHeader* h = SL_vector_header(*var);
  const uint32_t count = h->count, stride = h->stride;
  if (index < 0 || uint32_t(index) >= count) return;
  const auto at = uint32_t(index);
  SL_dvector(elementAt(*var, stride, at), elem);
  const bool work = needsMoveWork(elem);
  if (work)
    for (uint32_t i = at + 1; i < count; ++i) SL_uvector(elementAt(*var, stride, i), elem);
  std::memmove(elementAt(*var, stride, at), elementAt(*var, stride, at + 1), size_t(count - at - 1) * stride * 4);
  if (work)
    for (uint32_t i = at; i + 1 < count; ++i) SL_rvector(elementAt(*var, stride, i), elem);
  shrinkRaw(var, elem, 1);
}

void SL_vector_assign(uint32_t* destination, const uint32_t* source, const TXslTypeDescr* td) {
  if (destination == source) return;
  const uint32_t from = *source;
  const int n = SL_vector_size(from);
  if (*destination) SL_shrink(destination, td, SL_vector_size(*destination), true);
  if (n == 0) return;
  SL_grow(destination, td, n, true);
  const uint32_t stride = SL_vector_header(*destination)->stride;
  for (uint32_t i = 0; i < uint32_t(n); ++i)
    assignValue(elementAt(*destination, stride, i), elementAt(from, stride, i), td->inner);
}

namespace {

void assignValue(uint32_t* d, const uint32_t* s, const TXslTypeDescr* td) {
  if (d == s) return;
  if (td->kind == 0) {
    if (td->assign) {
      td->assign(d, s);
    } else {
      if (td->unlink) td->unlink(d);
      std::memmove(d, s, size_t(td->words) * 4);
      if (td->relink) td->relink(d);
    }
  } else if (td->kind & kSlTdVector) {
    SL_vector_assign(d, s, td);
  } else {
    const uint32_t w = SL_tdwords(td->inner);
    for (uint32_t i = 0; i < td->kind; ++i) assignValue(d + size_t(i) * w, s + size_t(i) * w, td->inner);
  }
}

}  // namespace

void SL_copy_ur(uint32_t* destination, const uint32_t* source, const TXslTypeDescr* td, int words) {
  if (td) {
    assignValue(destination, source, td);
  } else {
    std::memmove(destination, source, size_t(std::max(words, 0)) * 4);
  }
}

void SL_copy_ur(uint32_t* destination, const uint32_t* source, TXslPlaceFunc unlink, TXslPlaceFunc relink, int words) {
  if (unlink) unlink(destination);
  std::memmove(destination, source, size_t(std::max(words, 0)) * 4);
  if (relink) relink(destination);
}

void SL_initvalue(uint32_t* place, uint32_t value, int words) {
  for (int i = 0; i < words; ++i) place[i] = value;
}

const std::vector<uint32_t*>& GLslcppVectors() { return registry().vars; }

void SL_vector_register(uint32_t* var) {
  Registry& r = registry();
  if (*var == 0 || registryPlace(r, var) != r.vars.size()) return;
  if (registryTag(*var) == kUnregistered) registryTag(*var) = uint32_t(r.vars.size());
  r.vars.push_back(var);
}

// The last entry moves into the freed place, so the registry's order is the order saves write.
void SL_vector_unregister(uint32_t* var) {
  Registry& r = registry();
  if (*var == 0) return;
  const size_t at = registryPlace(r, var);
  if (at == r.vars.size()) return;
  if (registryTag(*var) == at) registryTag(*var) = kUnregistered;
  const size_t last = r.vars.size() - 1;
  if (at != last) {
    uint32_t* moved = r.vars[last];
    r.vars[at] = moved;
    if (registryTag(*moved) == last) registryTag(*moved) = uint32_t(at);
  }
  r.vars.pop_back();
}

// ================================================================= tracked references

namespace {

void dropBackref(uint32_t handle, const uint32_t* slot) {
  TXslObject* target = SL_resolve(handle);
  if (!target || !target->backrefs) return;
  const uint32_t offset = SL_arenaoffset(slot);
  const uint32_t* slots = GLslArenaBase + target->backrefs;
  for (int i = SL_vector_size(target->backrefs) - 1; i >= 0; --i) {
    if (slots[i] == offset) {
      SL_remove(&target->backrefs, &objptrdescr, i);
      return;
    }
  }
}

// A back-reference vector starts in a tight block: most objects have a few referrers, and blocks of the full
// capacity (4 KB each) would spread a large world over memory that every death then has to walk.
void addBackref(TXslObject* target, const uint32_t* slot) {
  growRaw(&target->backrefs, objptrdescr.inner, 1, true);
  GLslArenaBase[target->backrefs + SL_vector_header(target->backrefs)->count - 1] = SL_arenaoffset(slot);
}

}  // namespace

TXslObject* SL_objref_set(uint32_t* slot, TXslObject* o) {
  if (o && o->vt == 0) o = nullptr;  // a dead object still held by pointer
  const uint32_t handle = SL_handle(o);
  if (!SL_inarena(slot)) {
    *slot = handle;
    return o;
  }
  if (*slot == handle) return o;
  if (*slot) dropBackref(*slot, slot);
  *slot = handle;
  if (o) addBackref(o, slot);
  return o;
}

void SL_objref_clear(uint32_t* slot) {
  if (*slot && SL_inarena(slot)) dropBackref(*slot, slot);
}

void SL_objref_unlink(uint32_t* slot) {
  if (probe) return probe(slot, nullptr);
  SL_objref_clear(slot);
}

void SL_objref_relink(uint32_t* slot) {
  if (!*slot || !SL_inarena(slot)) return;
  if (TXslObject* target = SL_resolve(*slot)) addBackref(target, slot);
}
