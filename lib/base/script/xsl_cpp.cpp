// Script runtime core: the word arena, the object table and object list, the class table,
// creation and death, state switches and class tests.
#include "script/xsl_cpp.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "core/xasan.h"
#include "core/xprofile_bar.h"
#include "core/xprofile_stat.h"
#include "debug/lib/libmain.h"
#include "script/xsl_cpp_internal.h"

uint32_t* GLslArenaBase = nullptr;
uint32_t GLslArenaUsed = 0;
TXslObjectEntry* GLslObjectTable = nullptr;
uint32_t GLslObjectTableSize = 0;

using slcpp_internal::ExitUnwind;
using slcpp_internal::ListEntry;

namespace {

// ------------------------------------------------------------- arena blocks
// Every block has two words before it: its size in words and a tag (an object's handle; in a vector's block,
// the place of its variable in the vector registry).

constexpr uint32_t kArenaWords = 1u << 28;  // 1 GiB of address space, committed on use
constexpr uint32_t kBlockHeader = 2;

std::unordered_map<uint32_t, std::vector<uint32_t>>& freeBlocks() {
  static std::unordered_map<uint32_t, std::vector<uint32_t>> lists;
  return lists;
}

void poison(uint32_t offset, uint32_t words) { GLasanPoison(GLslArenaBase + offset, size_t(words) * 4); }

void unpoison(uint32_t offset, uint32_t words) { GLasanUnpoison(GLslArenaBase + offset, size_t(words) * 4); }

void reserveArena() {
  if (GLslArenaBase) return;
  void* p = mmap(nullptr, size_t(kArenaWords) * 4, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                 -1, 0);
  if (p == MAP_FAILED) SL_fatal("SL: Speicherbereich nicht reserviert");
  // Large pages where the system grants them: every vector block is some 4 KB, so a large world spreads over
  // tens of thousands of small pages, and walking it misses the address cache at each step.
  madvise(p, size_t(kArenaWords) * 4, MADV_HUGEPAGE);
  GLslArenaBase = static_cast<uint32_t*>(p);
  GLslArenaUsed = 2;  // offset 0 names nothing
}

// ------------------------------------------------------------- objects

struct World {
  std::vector<TXslObjectEntry> table{TXslObjectEntry{0, 0}};  // entry 0 never used
  std::vector<uint8_t> dying{0};
  std::vector<uint32_t> serials{0};
  std::deque<uint32_t> freeIndices;  // reused oldest first, so counters rarely come round
  std::vector<ListEntry> objlist;    // creation order; serials ascending; listed from listHead on
  size_t listHead = 0;               // entries before it are dead: removal from the front shifts nothing
  uint32_t nextSerial = 1;
  std::vector<uint32_t> pendingFree;            // blocks of dead objects, released by SL_collect
  std::vector<TXslClass> classes{TXslClass{}};  // index 0 = no class
  std::unordered_map<uint32_t, uint32_t> classById;
  std::vector<TXslStateFunc> stateFuncs{nullptr};
  std::vector<std::string> stateNames{""};
  std::vector<void (*)()> registrars;
  bool initialised = false;
};

World& world() {
  static World w;
  return w;
}

void publishTable(World& w) {
  GLslObjectTable = w.table.data();
  GLslObjectTableSize = static_cast<uint32_t>(w.table.size());
}

uint32_t indexOf(const TXslObject* o) { return SL_handle(o) & kSlHandleIndexMask; }

// Position of a listed object in objlist (by its serial), or -1.
long listPosition(const World& w, uint32_t serial) {
  // A whole world dies front first: the head needs no search.
  if (w.listHead < w.objlist.size() && w.objlist[w.listHead].serial == serial) return long(w.listHead);
  const auto it = std::lower_bound(w.objlist.begin() + long(w.listHead), w.objlist.end(), serial,
                                   [](const ListEntry& e, uint32_t s) { return e.serial < s; });
  if (it == w.objlist.end() || it->serial != serial) return -1;
  return it - w.objlist.begin();
}

// Removes the list entry at pos (-1: none). The first entry only moves the head; the dead prefix is dropped
// once it is as long as the rest, so destroying a whole world front to back stays linear.
void unlist(World& w, long pos) {
  if (pos < 0) return;
  if (size_t(pos) != w.listHead) {
    w.objlist.erase(w.objlist.begin() + pos);
    return;
  }
  ++w.listHead;
  if (2 * w.listHead >= w.objlist.size()) {
    w.objlist.erase(w.objlist.begin(), w.objlist.begin() + long(w.listHead));
    w.listHead = 0;
  }
}

// ------------------------------------------------------------- loadsaveobject

void emptyState(TXslObject*) {}
TXslObject* loadsaveInit(TXslObject* o) { return o; }
void loadsaveInitAfterLoad(TXslObject*) {}
void loadsaveExit(TXslObject* o) { GLslcppRunExitChain(o, kSlClassLoadsaveobject); }
int loadsaveStatefind(uint32_t crc) { return crc == kSlStartCrc ? 0 : -1; }

void addLoadsaveobject() {
  TXslClass c;
  c.name = "loadsaveobject";
  c.id = GLcrc32(c.name);
  c.size = 7;
  c.priority = 1;
  const uint32_t start = GLslcppStateFuncAdd(emptyState, "s_loadsaveobject_start");
  c.slots.resize(5);
  const void* voidSig = &slid_detail::signatureTag<void()>;
  c.slots[0] = {reinterpret_cast<TXslAnyFunc>(&emptyState), voidSig, start, kSlStartCrc, "s_loadsaveobject_start"};
  c.slots[1] = {reinterpret_cast<TXslAnyFunc>(&loadsaveInit), &slid_detail::signatureTag<TXslObject*()>, 0, 0,
                "fB_loadsaveobject__666init"};
  c.slots[2] = {reinterpret_cast<TXslAnyFunc>(&loadsaveExit), voidSig, 0, 0, "fB_loadsaveobject__666exit"};
  c.slots[3] = {reinterpret_cast<TXslAnyFunc>(&loadsaveStatefind), nullptr, 0, 0, "fB_loadsaveobject__666statefind"};
  c.slots[4] = {reinterpret_cast<TXslAnyFunc>(&loadsaveInitAfterLoad), voidSig, 0, 0,
                "fB_loadsaveobject_initAfterLoad"};
  c.statefind = loadsaveStatefind;
  c.states = {{kSlStartCrc, 0}};
  GLslcppClassAdd(std::move(c));
}

}  // namespace

// ================================================================= arena

uint32_t SL_alloc(uint32_t words) {
  const uint32_t offset = SL_alloc_raw(words);
  std::memset(GLslArenaBase + offset, 0, size_t(GLslArenaBase[offset - 2]) * 4);
  return offset;
}

uint32_t SL_alloc_raw(uint32_t words) {
  reserveArena();
  if (words == 0) words = 1;
  auto& lists = freeBlocks();
  const auto it = lists.find(words);
  uint32_t offset;
  if (it != lists.end() && !it->second.empty()) {
    offset = it->second.back();
    it->second.pop_back();
    unpoison(offset - kBlockHeader, words + kBlockHeader);
  } else {
    if (uint64_t(GLslArenaUsed) + words + kBlockHeader > kArenaWords) SL_fatal("SL: Speicher voll (%u Worte)", words);
    offset = GLslArenaUsed + kBlockHeader;
    GLslArenaUsed += words + kBlockHeader;
  }
  GLslArenaBase[offset - 2] = words;
  GLslArenaBase[offset - 1] = 0;
  return offset;
}

void SL_free(uint32_t offset) {
  if (!offset) return;
  const uint32_t words = GLslArenaBase[offset - 2];
  freeBlocks()[words].push_back(offset);
  poison(offset - kBlockHeader, words + kBlockHeader);
}

// ================================================================= classes

namespace {

std::vector<uint32_t>* gDeclaredRefs = nullptr;
const uint32_t* gDeclaredBase = nullptr;

void noteDeclaredRef(uint32_t* place, const TXslTypeDescr* vector) {
  if (!vector) gDeclaredRefs->push_back(uint32_t(place - gDeclaredBase));
}

// The words the declared fields of the class and its ancestors track a reference in.
std::vector<uint32_t> declaredRefWords(const TXslClass& cls) {
  std::vector<uint32_t> scratch(cls.size, 0);
  std::vector<uint32_t> found;
  gDeclaredRefs = &found;
  gDeclaredBase = scratch.data();
  slcpp_internal::probe = &noteDeclaredRef;
  for (const TXslClass* k = &cls; k; k = GLslcppClass(k->parent))
    for (const TXslField& f : k->fields)
      if (f.word < cls.size) SL_uvector(scratch.data() + f.word, f.td);
  slcpp_internal::probe = nullptr;
  gDeclaredRefs = nullptr;
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

uint32_t GLslcppClassAdd(TXslClass cls) {
  World& w = world();
  if (w.classById.count(cls.id)) SL_fatal("SL: Klasse %s (%08x) doppelt registriert", cls.name.c_str(), cls.id);
  if (cls.size < 7) SL_fatal("SL: Klasse %s: Groesse %u", cls.name.c_str(), cls.size);
  if (cls.slots.size() < 4) SL_fatal("SL: Klasse %s: %zu Slots", cls.name.c_str(), cls.slots.size());
  for (size_t i = 0; i < cls.slots.size(); ++i)
    if (!cls.slots[i].fn) SL_fatal("SL: Klasse %s: Slot %zu leer", cls.name.c_str(), i);
  if (cls.parent >= w.classes.size()) SL_fatal("SL: Klasse %s: Elternklasse fehlt", cls.name.c_str());
  if (!cls.refWords.empty()) {
    const std::vector<uint32_t> declared = declaredRefWords(cls);
    for (const uint32_t word : cls.refWords)
      if (!std::binary_search(declared.begin(), declared.end(), word))
        SL_fatal("SL: Klasse %s: Referenz in Wort %u nicht als Feld erklaert", cls.name.c_str(), word);
  }
  GLslIdGetCRC32(GLslIdAdd(cls.name.c_str()));
  const uint32_t index = static_cast<uint32_t>(w.classes.size());
  w.classById.emplace(cls.id, index);
  w.classes.push_back(std::move(cls));
  return index;
}

const TXslClass* GLslcppClass(uint32_t index) {
  const World& w = world();
  return index == 0 || index >= w.classes.size() ? nullptr : &w.classes[index];
}

uint32_t GLslcppClassCount() { return static_cast<uint32_t>(world().classes.size() - 1); }

uint32_t GLslcppClassFind(uint32_t id) {
  const World& w = world();
  const auto it = w.classById.find(id);
  return it == w.classById.end() ? 0 : it->second;
}

uint32_t GLslcppStateFuncAdd(TXslStateFunc fn, const char* name) {
  World& w = world();
  for (size_t i = 1; i < w.stateFuncs.size(); ++i)
    if (w.stateFuncs[i] == fn) return static_cast<uint32_t>(i);
  w.stateFuncs.push_back(fn);
  w.stateNames.emplace_back(name ? name : "");
  return static_cast<uint32_t>(w.stateFuncs.size() - 1);
}

TXslStateFunc GLslcppStateFunc(uint32_t index) {
  const World& w = world();
  return index < w.stateFuncs.size() ? w.stateFuncs[index] : nullptr;
}

const char* GLslcppStateFuncName(uint32_t index) {
  const World& w = world();
  return index < w.stateNames.size() ? w.stateNames[index].c_str() : "";
}

void GLslcppAddClassRegistrar(void (*registerClasses)()) {
  World& w = world();
  w.registrars.push_back(registerClasses);
  if (w.initialised) registerClasses();
}

void GLslcppInit() {
  World& w = world();
  if (w.initialised) return;
  w.initialised = true;
  reserveArena();
  publishTable(w);
  GLslIdGetCRC32(GLslIdAdd("start"));
  addLoadsaveobject();
  SL_registerStringFunctions();
  for (auto* r : w.registrars) r();
}

// ================================================================= object world

void GLslcppRunExitChain(TXslObject* o, uint32_t classIndex) {
  for (const TXslClass* c = GLslcppClass(classIndex); c; c = GLslcppClass(c->parent))
    if (c->exitBody) c->exitBody(o);
}

TXslObject* slcpp_internal::createBare(uint32_t classIndex) {
  GLslcppInit();
  World& w = world();
  const TXslClass* c = GLslcppClass(classIndex);
  if (!c) SL_fatal("SL_create: Klasse %u unbekannt", classIndex);
  uint32_t index;
  if (w.freeIndices.size() > 64 || (!w.freeIndices.empty() && w.table.size() > kSlHandleIndexMask)) {
    index = w.freeIndices.front();
    w.freeIndices.pop_front();
  } else {
    if (w.table.size() > kSlHandleIndexMask) SL_fatal("SL_create: zu viele Objekte");
    index = static_cast<uint32_t>(w.table.size());
    w.table.push_back({0, 1});
    w.dying.push_back(0);
    w.serials.push_back(0);
    publishTable(w);
  }
  const uint32_t offset = SL_alloc(c->size);
  TXslObjectEntry& e = w.table[index];
  e.offset = offset;
  const uint32_t handle = (e.counter << kSlHandleIndexBits) | index;
  GLslArenaBase[offset - 1] = handle;
  auto* o = reinterpret_cast<TXslObject*>(GLslArenaBase + offset);
  o->vt = classIndex;
  w.serials[index] = w.nextSerial++;
  w.dying[index] = 0;
  w.objlist.push_back({handle, w.serials[index]});
  return o;
}

TXslObject* SL_create(uint32_t classIndex) {
  TXslObject* o = slcpp_internal::createBare(classIndex);
  const TXslClass* c = GLslcppClass(classIndex);
  o->state = c->slots[0].state;
  o->stateCrc = kSlStartCrc;
  // Strings and vectors of every class in the chain, the root's first.
  std::vector<const TXslClass*> chain;
  for (const TXslClass* k = c; k; k = GLslcppClass(k->parent)) chain.push_back(k);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const TXslField& f : (*it)->fields) SL_cvector(reinterpret_cast<uint32_t*>(o) + f.word, f.td);
  return o;
}

namespace {

// Everything after the exit chain: own fields, incoming refs, the list, the handle.
void finishDestroy(World& w, TXslObject* o, uint32_t index) {
  for (const TXslClass* k = GLslcppObjectClass(o); k; k = GLslcppClass(k->parent))
    for (const TXslField& f : k->fields) SL_dvector(reinterpret_cast<uint32_t*>(o) + f.word, f.td);
  if (o->backrefs) {
    const TXslVectorHeader* h = SL_vector_header(o->backrefs);
    const uint32_t* slots = GLslArenaBase + o->backrefs;
    for (uint32_t i = 0; i < h->count; ++i) GLslArenaBase[slots[i]] = 0;
    SL_vector_unregister(&o->backrefs);
    SL_free(o->backrefs - 3);
    o->backrefs = 0;
  }
  unlist(w, listPosition(w, w.serials[index]));
  TXslObjectEntry& e = w.table[index];
  w.pendingFree.push_back(e.offset);
  e.offset = 0;
  e.counter = (e.counter + 1) & (0xFFFFFFFFu >> kSlHandleIndexBits);
  w.dying[index] = 0;
  w.serials[index] = 0;
  w.freeIndices.push_back(index);
  o->vt = 0;
}

}  // namespace

void SL_die(TXslObject* o) {
  if (!o || o->vt == 0) return;
  World& w = world();
  const uint32_t index = indexOf(o);
  if (w.dying[index]) return;
  w.dying[index] = 1;
  bool unwinding = false;
  try {
    const TXslClass* c = GLslcppObjectClass(o);
    reinterpret_cast<void (*)(TXslObject*)>(c->slots[2].fn)(o);
  } catch (const ExitUnwind&) {
    unwinding = true;
  }
  finishDestroy(w, o, index);
  if (unwinding) throw ExitUnwind{};
}

void GLslcppDestroyObject(TXslObject* o) { SL_die(o); }

namespace {

// Destroying a large world waits mostly on memory: each dead object's back-reference vector (a block of its
// own) and the referrers it nulls lie anywhere in the arena. Fetches them a few objects ahead of the death.
void prefetchDeaths(const World& w) {
  constexpr size_t kVectorAhead = 8, kReferrersAhead = 4;
  if (w.listHead + kVectorAhead < w.objlist.size())
    if (const TXslObject* o = SL_resolve(w.objlist[w.listHead + kVectorAhead].handle); o && o->backrefs)
      __builtin_prefetch(GLslArenaBase + o->backrefs - 3);
  if (w.listHead + kReferrersAhead < w.objlist.size())
    if (const TXslObject* o = SL_resolve(w.objlist[w.listHead + kReferrersAhead].handle); o && o->backrefs) {
      const uint32_t* slots = GLslArenaBase + o->backrefs;
      const uint32_t count = SL_vector_header(o->backrefs)->count;
      for (uint32_t i = 0; i < count && i < 8; ++i) __builtin_prefetch(GLslArenaBase + slots[i], 1);
    }
}

}  // namespace

void GLslcppDestroyAllObjects() {
  World& w = world();
  while (w.listHead < w.objlist.size()) {
    prefetchDeaths(w);
    SL_die(SL_resolve(w.objlist[w.listHead].handle));
  }
  SL_collect();
}

void SL_collect() {
  World& w = world();
  for (const uint32_t offset : w.pendingFree) SL_free(offset);
  w.pendingFree.clear();
}

void SL_state(TXslObject* o, int slot, uint32_t crc) {
  if (!o) SL_nullptr();
  const TXslClass* c = GLslcppObjectClass(o);
  if (!c || slot < 0 || size_t(slot) >= c->slots.size() || !c->slots[size_t(slot)].state)
    SL_fatal("SL_state: Slot %i ist kein Zustand", slot);
  o->state = c->slots[size_t(slot)].state;
  o->stateTime = 0.0f;
  o->stateCrc = crc;
}

void SL_stateset(TXslObject* o, TXslStateFind statefind, uint32_t crc) {
  if (!o) SL_nullptr();
  const int slot = statefind ? statefind(crc) : -1;
  if (slot >= 0) SL_state(o, slot, crc);
}

TXslObject* GLslcppEnumObject(int index) {
  const World& w = world();
  if (index < 0 || size_t(index) >= w.objlist.size() - w.listHead) return nullptr;
  return SL_resolve(w.objlist[w.listHead + size_t(index)].handle);
}

int GLslcppObjectCount() {
  const World& w = world();
  return static_cast<int>(w.objlist.size() - w.listHead);
}

namespace {

void slcppNextFrame(int);
// "Objects (C++)": the number of script objects, each frame.
CXprofileBar objectsBar("Objects (C++)", 0, 500.0f, 100, slcppNextFrame);

// Publishes the object count on the bar and, while statistics are on, counts it under "SL++: objects" (its
// average is the mean object count) and keeps the largest vector registry under "SL++: dynamic vectors".
void slcppNextFrame(int) {
  const int objects = GLslcppObjectCount();
  objectsBar.value += float(objects);
  if (!GLprofileStat) return;
  _GLprofileStatCount(GLprofileStatNamed("SL++: objects"), objects);
  _GLprofileStatMax(GLprofileStatNamed("SL++: dynamic vectors"), int(GLslcppVectors().size()));
}

}  // namespace

const TXslClass* GLslcppObjectClass(const TXslObject* o) { return o ? GLslcppClass(o->vt) : nullptr; }

bool GLslcppObjectIsA(const TXslObject* o, uint32_t classId) {
  const TXslClass* c = GLslcppObjectClass(o);
  if (!c) return false;
  if (c->id == classId) return true;
  return std::binary_search(c->ancestors.begin(), c->ancestors.end(), classId);
}

bool GLslcppObjectIsA(const TXslObject* o, const char* className) {
  return GLslcppObjectIsA(o, GLslIdGetCRC32Fast(className));
}

uint32_t GLslcppObjectType(const TXslObject* o) {
  const TXslClass* c = GLslcppObjectClass(o);
  return c ? c->id : 0;
}

uint32_t GLslcppObjectSerial(const TXslObject* o) {
  if (!o || !o->vt) return 0;
  return world().serials[indexOf(o)];
}

namespace slcpp_internal {

std::span<const ListEntry> objectList() {
  const World& w = world();
  return std::span<const ListEntry>(w.objlist).subspan(w.listHead);
}

}  // namespace slcpp_internal
