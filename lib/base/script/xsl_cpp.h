// Script runtime: word arena, object handles, objects and classes, stepping and its guard, vectors with
// tracked references, SL strings, run-time errors. Records hold handles and arena offsets, never pointers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/xsl_id.h"

// ---------------------------------------------------------------- arena

// All object and vector blocks live in one arena of 32-bit words, reserved once; offset 0 = none.
extern uint32_t* GLslArenaBase;
// Words handed out so far (the arena's used prefix).
extern uint32_t GLslArenaUsed;

// True when the address lies in the arena: exactly then a reference slot there is tracked.
inline bool SL_inarena(const void* p) {
  const auto a = reinterpret_cast<uintptr_t>(p);
  const auto b = reinterpret_cast<uintptr_t>(GLslArenaBase);
  return GLslArenaBase && a >= b && a < b + uintptr_t(GLslArenaUsed) * 4;
}
inline uint32_t SL_arenaoffset(const void* p) {
  return static_cast<uint32_t>(reinterpret_cast<const uint32_t*>(p) - GLslArenaBase);
}
inline uint32_t* SL_arenaword(uint32_t offset) { return GLslArenaBase + offset; }
// A zeroed block of the given number of words; its offset. Exhaustion is fatal.
uint32_t SL_alloc(uint32_t words);
// SL_alloc without the zeroing: a reused block keeps its old words. For callers that write every word
// they later read.
uint32_t SL_alloc_raw(uint32_t words);
// Returns a block to the arena (its words are poisoned under the address sanitizer).
void SL_free(uint32_t offset);

// ---------------------------------------------------------------- objects

// The seven header words every script object starts with.
struct TXslObject {
  uint32_t vt;        // class index into the class table; 0 = dead / no class
  uint32_t state;     // index into the table of state functions
  float stateTime;    // seconds in the current state
  uint32_t stepTime;  // engine time of the previous step; 0 = never stepped
  uint32_t flags;     // low byte non-zero: not stepped
  uint32_t stateCrc;  // CRC-32 of the current state's name
  uint32_t backrefs;  // vector of the arena offsets of every tracked slot that holds this object
};
static_assert(sizeof(TXslObject) == 28);
static_assert(offsetof(TXslObject, stateTime) == 2 * 4 && offsetof(TXslObject, stepTime) == 3 * 4);
static_assert(offsetof(TXslObject, stateCrc) == 5 * 4 && offsetof(TXslObject, backrefs) == 6 * 4);

inline constexpr uint32_t kSlStartCrc = 0x9F79558Fu;
inline constexpr uint32_t kSlTimePaused = 0x80000000u;

// Handles: low bits index the object table, high bits a reuse counter; 0 = null.
inline constexpr unsigned kSlHandleIndexBits = 20;
inline constexpr uint32_t kSlHandleIndexMask = (1u << kSlHandleIndexBits) - 1;

struct TXslObjectEntry {
  uint32_t offset;   // arena offset of the object's word 0; 0 = free
  uint32_t counter;  // reuse counter, compared with the handle's high bits
};
extern TXslObjectEntry* GLslObjectTable;
extern uint32_t GLslObjectTableSize;

// The live object a handle names, or null (null handle, stale handle of a dead object).
inline TXslObject* SL_resolve(uint32_t handle) {
  const uint32_t index = handle & kSlHandleIndexMask;
  if (index >= GLslObjectTableSize) return nullptr;
  const TXslObjectEntry& e = GLslObjectTable[index];
  if (e.offset == 0 || e.counter != handle >> kSlHandleIndexBits) return nullptr;
  return reinterpret_cast<TXslObject*>(GLslArenaBase + e.offset);
}
// The handle of an object (the word before its block), 0 for null.
inline uint32_t SL_handle(const TXslObject* o) { return o ? reinterpret_cast<const uint32_t*>(o)[-1] : 0; }

// ---------------------------------------------------------------- type descriptors

using TXslPlaceFunc = void (*)(uint32_t* place);
using TXslAssignFunc = void (*)(uint32_t* destination, const uint32_t* source);

// Describes the work a value needs: kind N > 0 an array of N inner values, 0x80000000 | n a dynamic
// vector of inner values created with n elements, 0 a leaf with its functions (each may be null).
struct TXslTypeDescr {
  uint32_t kind;
  const TXslTypeDescr* inner;
  TXslPlaceFunc construct, destruct, unlink, relink;
  TXslAssignFunc assign;  // null: unlink, copy the words, relink
  uint32_t words;         // leaf size in words
};
inline constexpr uint32_t kSlTdVector = 0x80000000u;
inline constexpr TXslTypeDescr SL_tdWord{0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1};
// The back-reference vector of every object: a vector of plain words.
inline constexpr TXslTypeDescr objptrdescr{kSlTdVector, &SL_tdWord, nullptr, nullptr, nullptr, nullptr, nullptr, 0};

uint32_t SL_tdwords(const TXslTypeDescr* td);

// ---------------------------------------------------------------- classes

using TXslStateFunc = void (*)(TXslObject*);
using TXslStateFind = int (*)(uint32_t crc);

struct TXslSlot {
  TXslAnyFunc fn = nullptr;         // thunk R(TXslObject*, Args...) of the slot's signature
  const void* signature = nullptr;  // tag of R(Args...), checked by typed calls
  uint32_t state = 0;               // state-function index of a state entry, else 0
  uint32_t stateCrc = 0;            // CRC-32 of the state name for a state entry
  std::string name;                 // function name (listings, debugger)
};

struct TXslField {
  uint32_t word;            // word number in the object
  const TXslTypeDescr* td;  // constructed at creation, destructed after the exit chain
};

struct TXslResetField {
  uint32_t word;
  uint32_t value;  // written by the world-image loader
};

// One entry of the class table: method-table header, slots, and what creation and death need.
struct TXslClass {
  uint32_t size = 0;                // object size in words
  uint32_t parent = 0;              // class index of the parent, 0 = none
  std::vector<uint32_t> ancestors;  // class ids of all ancestors, ascending
  int priority = 1;
  uint32_t id = 0;  // CRC-32 of the name
  std::string name;
  std::vector<TXslSlot> slots;  // 0 start, 1 __666init, 2 __666exit, 3 __666statefind, 4.. methods, states
  TXslStateFind statefind = nullptr;
  std::vector<std::pair<uint32_t, int>> states;  // (state CRC, slot), ascending CRC
  TXslStateFunc exitBody = nullptr;              // this class's own exit code (the kit chains the parents')
  std::vector<TXslField> fields;                 // this class's own fields that need work
  std::vector<TXslResetField> resetOnLoad;
  std::vector<uint32_t> refWords;  // words the record holds a reference in: each must lie in a declared field
};

// Runs the own exit code of the class and of each ancestor, the class's first.
void GLslcppRunExitChain(TXslObject* o, uint32_t classIndex);
// Adds a class (checked: unique id, size, no empty slot, every reference word declared as a field of it or an
// ancestor); returns its class index (from 1).
uint32_t GLslcppClassAdd(TXslClass cls);
// Class by index (null for 0 or out of range), count, and index by class id (0 when unknown).
const TXslClass* GLslcppClass(uint32_t index);
uint32_t GLslcppClassCount();
uint32_t GLslcppClassFind(uint32_t id);
// Registers a state function in the table all objects' word 1 indexes; returns its index (from 1).
uint32_t GLslcppStateFuncAdd(TXslStateFunc fn, const char* name);
TXslStateFunc GLslcppStateFunc(uint32_t index);
const char* GLslcppStateFuncName(uint32_t index);

// Functions that register classes; GLslcppInit runs each once (programs add theirs before).
void GLslcppAddClassRegistrar(void (*registerClasses)());
// Sets up the runtime and its first class, `loadsaveobject` (class index 1); idempotent.
void GLslcppInit();
inline constexpr uint32_t kSlClassLoadsaveobject = 1;

// ---------------------------------------------------------------- object world

// A new object of the class in its start state, listed last; its init is not run.
TXslObject* SL_create(uint32_t classIndex);
// Destroys the object now: exit chain, own refs and vectors, incoming refs nulled, unlisted.
// A second destroy (from the exit chain) does nothing. Null is ignored.
void SL_die(TXslObject* o);
void GLslcppDestroyObject(TXslObject* o);
void GLslcppDestroyAllObjects();
// Returns dead objects' blocks to the arena: the host calls it at the end of each frame (a safe
// point: no o_* pointer to a dead object may be used after it). Until then a dead block reads word 0 = 0.
void SL_collect();
// State switches.
void SL_state(TXslObject* o, int slot, uint32_t crc);
void SL_stateset(TXslObject* o, TXslStateFind statefind, uint32_t crc);
// Object list in creation order.
TXslObject* GLslcppEnumObject(int index);
int GLslcppObjectCount();
bool GLslcppObjectIsA(const TXslObject* o, uint32_t classId);
bool GLslcppObjectIsA(const TXslObject* o, const char* className);
uint32_t GLslcppObjectType(const TXslObject* o);
const TXslClass* GLslcppObjectClass(const TXslObject* o);
// Creation serial (increasing in list order); 0 for null.
uint32_t GLslcppObjectSerial(const TXslObject* o);

// ---------------------------------------------------------------- stepping

extern float SL_curdeltatime;
extern int GLslcppJumpCount;
void GLslcppStepObjects(unsigned time, int from, int to);
void GLslcppStepObject(TXslObject* o, unsigned time);
// Leaves the current step (or guarded call) at once; outside every guard it is fatal.
[[noreturn]] void SL_exit();
// Runs fn(context) under a guard: an SL_exit inside ends only this call.
void GLslcppGuard(void (*fn)(void*), void* context);
template <class F>
void SL_guarded(F&& f) {
  GLslcppGuard([](void* c) { (*static_cast<std::remove_reference_t<F>*>(c))(); }, &f);
}

// ---------------------------------------------------------------- errors

// Error text builders of run-time checks; SL_errend hands the text to D_crash.
void SL_errbegin();
void SL_errstr(const struct TXslString* s);
void SL_errtext(const char* text);
void SL_errint(int value);
void SL_errfloat(float value);
void SL_errobj(const TXslObject* o);
void SL_errobjtype(uint32_t classId);
[[noreturn]] void SL_errend();
const char* SL_errtextget();
// A script's refusal of a value it read (a level or definition naming what does not exist): the text is composed
// as the error-text builders compose it, so the end it makes reads as a refusal, not as a fault of the code.
[[noreturn]] void SL_refuse(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Name of a data entry id for '*' in SL_errint: the merged BIT entry list by default; null = no name.
using TXslEntryNameFunc = const char* (*)(uint32_t id);
extern TXslEntryNameFunc SL_entryNameHook;

// D_crash that never returns, whatever the installed hook does.
[[noreturn]] void SL_fatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void SL_nullptr();
int SL_index(int index, int size);
int SL_index(int index, const uint32_t* vectorVariable);

// ---------------------------------------------------------------- vectors and references

struct TXslVectorHeader {
  uint32_t stride, capacity, count;
};
inline TXslVectorHeader* SL_vector_header(uint32_t var) {
  return reinterpret_cast<TXslVectorHeader*>(GLslArenaBase + var - 3);
}
inline int SL_vector_size(uint32_t var) { return var ? int(SL_vector_header(var)->count) : 0; }
inline uint64_t SL_vector_capacity_for(uint64_t count, uint32_t stride) {
  const uint64_t step = 1024 / stride + 1;
  return (count + step - 1) / step * step;
}
// A block for a vector of `capacity` elements of `stride` words (header included), sized in 64 bits: more than
// the arena holds is fatal ("SL: Speicher voll"), never a wrapped small block. Not zeroed: the caller writes
// the header and the elements up to the count, and elements past the count are zeroed when the count grows.
uint32_t SL_vector_block(uint64_t capacity, uint32_t stride);

void SL_cvector(uint32_t* place, const TXslTypeDescr* td);
void SL_dvector(uint32_t* place, const TXslTypeDescr* td);
void SL_uvector(uint32_t* place, const TXslTypeDescr* td);
void SL_rvector(uint32_t* place, const TXslTypeDescr* td);
// vector descriptor (kind 0x80000000 | n) throughout.
void SL_grow(uint32_t* var, const TXslTypeDescr* td, int n, bool full);
void SL_shrink(uint32_t* var, const TXslTypeDescr* td, int n, bool full);
void SL_insert(uint32_t* var, const TXslTypeDescr* td, int index);
void SL_remove(uint32_t* var, const TXslTypeDescr* td, int index);
// Assignment of a vector: the destination gets its own block holding copies of the elements.
void SL_vector_assign(uint32_t* destination, const uint32_t* source, const TXslTypeDescr* td);
// Assignment of a value through its descriptor.
void SL_copy_ur(uint32_t* destination, const uint32_t* source, const TXslTypeDescr* td, int words);
void SL_copy_ur(uint32_t* destination, const uint32_t* source, TXslPlaceFunc unlink, TXslPlaceFunc relink, int words);
void SL_initvalue(uint32_t* place, uint32_t value, int words);
// Vector registry: C++ addresses of the variables that hold a block.
const std::vector<uint32_t*>& GLslcppVectors();
void SL_vector_register(uint32_t* var);
void SL_vector_unregister(uint32_t* var);

TXslObject* SL_objref_set(uint32_t* slot, TXslObject* o);
void SL_objref_clear(uint32_t* slot);
void SL_objref_unlink(uint32_t* slot);
void SL_objref_relink(uint32_t* slot);

// ---------------------------------------------------------------- strings

// Byte 0 capacity (1..254), byte 1 length, then the text; no terminator.
struct TXslString {
  uint8_t capacity;
  uint8_t length;
  char* text() { return reinterpret_cast<char*>(this) + 2; }
  const char* text() const { return reinterpret_cast<const char*>(this) + 2; }
};
inline constexpr int kSlStrEvalSize = 8192;

TXslString* SL_strcpy(TXslString* d, const TXslString* s);
TXslString* SL_stradd(TXslString* d, const TXslString* s);
TXslString* SL_straddtemp(const TXslString* a, const TXslString* b);
TXslString* SL_tostring(int value);
TXslString* SL_tostring(float value);
// A temporary holding the text (cut to 254 bytes): constants and texts from the engine.
TXslString* SL_strtemp(const char* text, size_t length);
bool SL_strequal(const TXslString* a, const TXslString* b);
bool SL_strless(const TXslString* a, const TXslString* b);
bool SL_strgreater(const TXslString* a, const TXslString* b);
int SL_strevalpos();
std::string SL_strview(const TXslString* s);

int fB_strlen(TXslString* s);
int fB_strmax(TXslString* s);
void fE_strmid(TXslString* d, TXslString* s, int start, int count);
void fD_strleft(TXslString* d, TXslString* s, int n);
void fD_strright(TXslString* d, TXslString* s, int n);
int fC_strchrget(TXslString* s, int pos);
void fD_strchrset(TXslString* s, int pos, int byte);
void fC_straddchar(TXslString* s, int byte);
void fB_strupper(TXslString* s);
void SL_registerStringFunctions();

// ---------------------------------------------------------------- world image

// A parsed world image: where each record starts (word positions in the image) and what the check found.
struct TXslImageObject {
  uint32_t pos;         // position of its size word
  uint32_t size;        // words
  uint32_t classIndex;  // in the running class table
  int stateSlot;        // the slot its saved state name finds
};
struct TXslImageVector {
  uint32_t pos;  // position of its n word
  uint32_t stride, capacity, count;
};
struct TXslImageFixup {
  uint32_t kind, container, offset, target;
};
struct TXslImageLayout {
  std::vector<TXslImageObject> objects;
  std::vector<TXslImageVector> vectors;
  std::vector<TXslImageFixup> fixups;
  std::string fault;  // the first fault, empty when the image is sound
};
inline constexpr uint32_t kSlImageVectorMaxWords = 1u << 20;  // capacity x stride of one vector
inline constexpr uint32_t kSlImageTotalMaxWords = 1u << 26;   // all vectors' blocks together, as loaded

// The world as an image of little-endian words: objects, vectors, fix-ups. False (with a log line) when a
// registered vector variable or a tracked slot lies outside every object and vector.
bool GLslcppSave(std::vector<uint32_t>& image);
// Checks an image of `count` words against the running classes (tables: zero-terminated class indices the
// image may name, null = every registered class). True when sound; else layout.fault names the first fault.
bool GLslcppImageCheck(const uint32_t* tables, const uint32_t* words, size_t count, TXslImageLayout& layout);
// Checks the image (size in bytes) and, only when it is sound, replaces the world with it. A refused image
// is logged and leaves the running world untouched.
bool GLslcppLoad(const uint32_t* tables, const uint32_t* words, size_t bytes);
// The image as value `name` of key "Interpreter" in the settings store (type 3), followed by the CRC-32 of its
// bytes; a value whose checksum does not match is refused (logged with its name) before anything else.
bool GLslcppSaveToStore(const char* name);
bool GLslcppLoadFromStore(const char* name);
// The CRC-32 of an image's bytes, the word a stored save ends with.
uint32_t GLslcppImageCrc(const uint32_t* words, size_t count);
// Whether the stored save would load: there, its checksum matching, its image passing the check. Nothing changes.
bool GLslcppStoreLoadable(const char* name);
