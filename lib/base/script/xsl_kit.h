// Script class kit: typed fields (references, vectors, strings, arrays), typed method slots and
// the registration that builds a class's table, ancestor list, statefind, states and descriptors.
// A class is its o_<class> struct, its functions and one SLclass<...> registration, e.g.:
//
//   struct o_door : o_loadsaveobject { int32_t open; SLstr<32> name; SLref<> user; };
//   static_assert(sizeof(o_door) == 17 * 4 && offsetof(o_door, user) == 16 * 4);
//   inline constexpr SLslot<void(int)> slot_door_push{5};
//   SLclass<o_door>("door", 1).init<&fB_door__666init>().exit<&fB_door__666exit>()
//       .method<&fC_door_push>(slot_door_push).state<&s_door_opening, &s1_door_opening>("opening")
//       .fields(&o_door::name, &o_door::user).slots(7).add();
//
// Records list their fields that need work: static constexpr auto sl_fields = std::tuple{&r_x::ref, ...}.
// Registration functions are handed to GLslcppAddClassRegistrar and run by GLslcppInit.
#pragma once

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "debug/lib/libmain.h"
#include "script/xsl_cpp.h"

// ================================================================= typed fields

template <class T>
struct SLtraits;

// Set while a class registers: each reference built in a scratch copy of the class's record notes its place,
// so registration can refuse a tracked reference its fields do not declare.
inline std::vector<const void*>* SLrefCensus = nullptr;

// Object reference field: a handle; `->` resolves it or fails "SL_ptr==NULL"; assigning tracks it.
template <class T = TXslObject>
struct SLref {
  uint32_t h = 0;

  SLref() {
    if (SLrefCensus) SLrefCensus->push_back(this);
  }
  SLref(const SLref&) = default;
  SLref& operator=(const SLref& o) { return *this = o.get(); }
  template <class U>
  requires std::is_base_of_v<T, U> SLref& operator=(const SLref<U>& o) { return *this = static_cast<T*>(o.get()); }
  SLref& operator=(T* o) {
    SL_objref_set(&h, o);
    return *this;
  }
  SLref& operator=(std::nullptr_t) {
    SL_objref_set(&h, nullptr);
    return *this;
  }
  T* get() const { return static_cast<T*>(SL_resolve(h)); }
  T* operator->() const {
    T* p = get();
    if (!p) SL_nullptr();
    return p;
  }
  operator T*() const { return get(); }
};
static_assert(sizeof(SLref<>) == 4);

// SL string field of capacity C: (C + 2) / 4 words rounded up.
template <int C>
struct SLstr {
  static_assert(C >= 1 && C <= 254);
  uint8_t capacity = C;
  uint8_t length = 0;
  char chars[(C + 2 + 3) / 4 * 4 - 2];

  SLstr() = default;
  SLstr(const SLstr&) = default;
  SLstr& operator=(const SLstr& o) { return *this = o.s(); }
  SLstr& operator=(const TXslString* o) {
    SL_strcpy(s(), o);
    return *this;
  }
  SLstr& operator=(std::string_view text) { return *this = SL_strtemp(text.data(), text.size()); }
  TXslString* s() { return reinterpret_cast<TXslString*>(this); }
  const TXslString* s() const { return reinterpret_cast<const TXslString*>(this); }
  operator TXslString*() { return s(); }
  operator const TXslString*() const { return s(); }
  std::string str() const { return std::string(chars, length); }
};

// Fixed array field; indices checked ("SL_index=%i(%i)").
template <class T, int N>
struct SLarr {
  T e[N];
  T& operator[](int i) { return e[SL_index(i, N)]; }
  const T& operator[](int i) const { return e[SL_index(i, N)]; }
  static constexpr int size() { return N; }
};

// Dynamic vector field: the arena offset of its first element; indices checked ("SL_index=%i<%i>").
// Assigning one copies the elements into the target's own block.
template <class T>
struct SLvec {
  static_assert(sizeof(T) % 4 == 0);
  uint32_t off = 0;

  SLvec() = default;
  SLvec(const SLvec&) = delete;
  SLvec& operator=(const SLvec& o) {
    SL_vector_assign(&off, &o.off, td());
    return *this;
  }
  static const TXslTypeDescr* td() { return &SLtraits<SLvec<T>>::td; }
  int size() const { return SL_vector_size(off); }
  T* data() const { return off ? reinterpret_cast<T*>(SL_arenaword(off)) : nullptr; }
  T& operator[](int i) const { return data()[SL_index(i, &off)]; }
  void grow(int n) { SL_grow(&off, td(), n, true); }
  void shrink(int n) { SL_shrink(&off, td(), n, true); }
  void insert(int i) { SL_insert(&off, td(), i); }
  void remove(int i) { SL_remove(&off, td(), i); }
  void clear() { SL_shrink(&off, td(), size(), true); }
  T& push() {
    grow(1);
    return data()[size() - 1];
  }
};

// A local vector: released on scope exit, also when SL_exit unwinds through it.
template <class T>
struct SLlocalvec : SLvec<T> {
  SLlocalvec() = default;
  ~SLlocalvec() { this->clear(); }
  using SLvec<T>::operator=;
};

// ================================================================= type descriptors

inline void SL_objref_assign(uint32_t* d, const uint32_t* s) { SL_objref_set(d, SL_resolve(*s)); }

// Plain words and records without work.
template <class T>
struct SLtraits {
  static_assert(sizeof(T) % 4 == 0, "script values are whole words");
  static constexpr TXslTypeDescr td{0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, sizeof(T) / 4};
};

template <class U>
struct SLtraits<SLref<U>> {
  static constexpr TXslTypeDescr td{
      0, nullptr, nullptr, &SL_objref_clear, &SL_objref_unlink, &SL_objref_relink, &SL_objref_assign, 1};
};

template <int C>
struct SLtraits<SLstr<C>> {
  static void construct(uint32_t* p) { reinterpret_cast<uint8_t*>(p)[0] = C; }
  static void assign(uint32_t* d, const uint32_t* s) {
    SL_strcpy(reinterpret_cast<TXslString*>(d), reinterpret_cast<const TXslString*>(s));
  }
  static constexpr TXslTypeDescr td{0, nullptr, &construct, nullptr, nullptr, nullptr, &assign, sizeof(SLstr<C>) / 4};
};

template <class U>
struct SLtraits<SLvec<U>> {
  static constexpr TXslTypeDescr td{kSlTdVector, &SLtraits<U>::td, nullptr, nullptr, nullptr, nullptr, nullptr, 1};
};

template <class U, int N>
struct SLtraits<SLarr<U, N>> {
  static constexpr TXslTypeDescr td{uint32_t(N), &SLtraits<U>::td, nullptr, nullptr, nullptr, nullptr, nullptr, 0};
};

// A record lists the fields that need work: static constexpr auto sl_fields = std::tuple{&r::a, ...}.
template <class T>
concept SLrecordWithFields = requires {
  T::sl_fields;
};

template <class T>
requires SLrecordWithFields<T>
struct SLtraits<T> {
  template <class Member>
  static uint32_t* at(uint32_t* p, Member mp) {
    return reinterpret_cast<uint32_t*>(&(reinterpret_cast<T*>(p)->*mp));
  }
  template <class F, class B>
  static const TXslTypeDescr* tdOf(F B::*) {
    return &SLtraits<F>::td;
  }
  static void construct(uint32_t* p) {
    std::apply([p](auto... mp) { (SL_cvector(at(p, mp), tdOf(mp)), ...); }, T::sl_fields);
  }
  static void destruct(uint32_t* p) {
    std::apply([p](auto... mp) { (SL_dvector(at(p, mp), tdOf(mp)), ...); }, T::sl_fields);
  }
  static void unlink(uint32_t* p) {
    std::apply([p](auto... mp) { (SL_uvector(at(p, mp), tdOf(mp)), ...); }, T::sl_fields);
  }
  static void relink(uint32_t* p) {
    std::apply([p](auto... mp) { (SL_rvector(at(p, mp), tdOf(mp)), ...); }, T::sl_fields);
  }
  static void assign(uint32_t* d, const uint32_t* s) { *reinterpret_cast<T*>(d) = *reinterpret_cast<const T*>(s); }
  static constexpr TXslTypeDescr td{0, nullptr, &construct, &destruct, &unlink, &relink, &assign, sizeof(T) / 4};
};

// ================================================================= objects and slots

// The first class: every saveable object derives from it.
struct o_loadsaveobject : TXslObject {};
static_assert(sizeof(o_loadsaveobject) == 7 * 4);

// Class index of an o_<class> struct, set by its registration.
template <class C>
inline uint32_t SLclassIndex = 0;
template <>
inline uint32_t SLclassIndex<o_loadsaveobject> = kSlClassLoadsaveobject;

// A method slot: its number and the signature of its functions (the object comes first).
template <class Sig>
struct SLslot;
template <class R, class... A>
struct SLslot<R(A...)> {
  int index;
};

inline constexpr SLslot<void()> slot_initAfterLoad{4};

template <class Sig>
inline const void* SL_signature() {
  return &slid_detail::signatureTag<Sig>;
}

// Calls slot `slot` of the object's class ("SL_ptr==NULL" for null or dead objects).
template <class R, class... A, class... P>
R SL_call(const TXslObject* o, SLslot<R(A...)> slot, P&&... args) {
  const TXslClass* c = GLslcppObjectClass(o);
  if (!c) SL_nullptr();
  if (slot.index < 0 || size_t(slot.index) >= c->slots.size() ||
      c->slots[size_t(slot.index)].signature != SL_signature<R(A...)>())
    SL_fatal("SL: Slot %i von %s passt nicht", slot.index, c->name.c_str());
  return reinterpret_cast<R (*)(TXslObject*, A...)>(c->slots[size_t(slot.index)].fn)(const_cast<TXslObject*>(o),
                                                                                     std::forward<P>(args)...);
}
template <class T, class Sig, class... P>
auto SL_call(const SLref<T>& r, SLslot<Sig> slot, P&&... args) {
  return SL_call(static_cast<const TXslObject*>(r.get()), slot, std::forward<P>(args)...);
}

// Calls slot `slot` as class P has it: an override reaching the method it replaces ("SL_ptr==NULL" for null).
template <class P, class R, class... A, class... Q>
R SL_callAs(const TXslObject* o, SLslot<R(A...)> slot, Q&&... args) {
  if (!o || !GLslcppObjectClass(o)) SL_nullptr();
  const TXslClass* c = GLslcppClass(SLclassIndex<P>);
  if (!c || slot.index < 0 || size_t(slot.index) >= c->slots.size() ||
      c->slots[size_t(slot.index)].signature != SL_signature<R(A...)>())
    SL_fatal("SL: Slot %i der Elternklasse passt nicht", slot.index);
  return reinterpret_cast<R (*)(TXslObject*, A...)>(c->slots[size_t(slot.index)].fn)(const_cast<TXslObject*>(o),
                                                                                     std::forward<Q>(args)...);
}

// Facts about a script function R f(C* self, A...).
template <class F, F Fn>
struct SLfnImpl;
template <class C, class R, class... A, R (*Fn)(C*, A...)>
struct SLfnImpl<R (*)(C*, A...), Fn> {
  using Self = C;
  using Result = R;
  using Sig = R(A...);
  static R thunk(TXslObject* o, A... a) { return Fn(static_cast<C*>(o), a...); }
  static TXslObject* initThunk(TXslObject* o, A... a) { return Fn(static_cast<C*>(o), a...); }
  static const void* initSignature() { return SL_signature<TXslObject*(A...)>(); }
};
template <auto Fn>
struct SLfn : SLfnImpl<decltype(Fn), Fn> {};

// The name of a function given as template argument (for listings), without scope or '&'.
template <auto Fn>
std::string SL_fnname() {
  std::string_view p = __PRETTY_FUNCTION__;
  const size_t at = p.find("Fn = ");
  if (at == std::string_view::npos) return "?";
  p.remove_prefix(at + 5);
  p = p.substr(0, p.find_first_of(";]"));
  if (!p.empty() && p.front() == '&') p.remove_prefix(1);
  if (const size_t colon = p.rfind("::"); colon != std::string_view::npos) p.remove_prefix(colon + 2);
  return std::string(p);
}

// State function index of a body, set when a class registers the state.
template <auto Body>
inline uint32_t SLstateIndex = 0;

// State entry: installs the body in word 1, runs the entry code once, then the body.
template <auto Entry, auto Body>
void SL_stateEntry(TXslObject* o) {
  o->state = SLstateIndex<Body>;
  if constexpr (!std::is_same_v<decltype(Entry), std::nullptr_t>) Entry(static_cast<typename SLfn<Entry>::Self*>(o));
  Body(static_cast<typename SLfn<Body>::Self*>(o));
}
template <auto Body>
void SL_stateBody(TXslObject* o) {
  Body(static_cast<typename SLfn<Body>::Self*>(o));
}

template <class C>
int SL_statefindOf(uint32_t crc) {
  const TXslClass* c = GLslcppClass(SLclassIndex<C>);
  if (!c) return -1;
  const auto it = std::lower_bound(c->states.begin(), c->states.end(), std::pair<uint32_t, int>(crc, -1));
  return it != c->states.end() && it->first == crc ? it->second : -1;
}

template <class C>
void SL_exitOf(TXslObject* o) {
  GLslcppRunExitChain(o, SLclassIndex<C>);
}

// Creates an object of class C and runs its init with exactly these argument types.
template <class C, class... A>
C* SL_new(A... args) {
  GLslcppInit();
  const TXslClass* c = GLslcppClass(SLclassIndex<C>);
  if (!c) SL_fatal("SL_create: Klasse nicht registriert");
  if (c->slots[1].signature != SL_signature<TXslObject*(A...)>())
    SL_fatal("SL_create: %s: Konstruktor mit anderen Argumenten", c->name.c_str());
  TXslObject* o = SL_create(SLclassIndex<C>);
  return static_cast<C*>(reinterpret_cast<TXslObject* (*)(TXslObject*, A...)>(c->slots[1].fn)(o, args...));
}

// Logs "SL: Klasse <name> fehlt" once per name: a class asked for by name that no issue has registered yet.
inline void SL_logMissingClass(std::string_view name) {
  static std::mutex guard;
  static std::set<std::string, std::less<>> logged;
  const std::lock_guard lock(guard);
  if (logged.find(name) != logged.end()) return;
  logged.emplace(name);
  D_safelog("SL: Klasse %.*s fehlt\n", int(name.size()), name.data());
}

// Creates an object of the class with this name (by its CRC-32) and runs its init with exactly these argument
// types (a registered class whose init takes others is fatal, as for SL_new). An unregistered name gives null
// and one log line per name: callers reach classes of other topics by name, so their own code does not
// depend on whether those are written yet.
template <class... A>
TXslObject* SL_newByName(std::string_view name, A... args) {
  GLslcppInit();
  const uint32_t index = GLslcppClassFind(GLcrc32(name));
  const TXslClass* c = GLslcppClass(index);
  if (!c) {
    SL_logMissingClass(name);
    return nullptr;
  }
  if (c->slots[1].signature != SL_signature<TXslObject*(A...)>())
    SL_fatal("SL_create: %s: Konstruktor mit anderen Argumenten", c->name.c_str());
  TXslObject* o = SL_create(index);
  return reinterpret_cast<TXslObject* (*)(TXslObject*, A...)>(c->slots[1].fn)(o, args...);
}

// Script functions by name: the name leaves out the f<L>_ prefix ("strlen" for fB_strlen).
template <class Sig>
void SL_setfunction(std::string_view name, Sig* fn) {
  SL_setfunction(GLcrc32(name), fn);
}
template <class Sig>
Sig* SL_getfunction(std::string_view name) {
  return SL_getfunction<Sig>(GLcrc32(name));
}

// The name a script function is registered under: its own name without scope and f<L>_ prefix.
template <auto Fn>
std::string SL_functionName() {
  std::string name = SL_fnname<Fn>();
  if (name.size() > 3 && name[0] == 'f' && name[1] >= 'A' && name[1] <= 'Z' && name[2] == '_') name.erase(0, 3);
  return name;
}

// Registers a script function under its name without prefix (fC_start_episode as "start_episode").
template <auto Fn>
void SL_addfunction() {
  SL_setfunction(std::string_view(SL_functionName<Fn>()), Fn);
}

// Switches the state by name CRC through the object's own statefind (unknown names change nothing).
inline void SL_stateset(TXslObject* o, uint32_t crc) {
  const TXslClass* c = GLslcppObjectClass(o);
  if (!c) SL_nullptr();
  SL_stateset(o, c->statefind, crc);
}

// ================================================================= registration

// Builds and registers class C (an o_<class> struct) below parent P (void: no parent).
template <class C, class P = o_loadsaveobject>
class SLclass {
 public:
  static_assert(std::is_base_of_v<TXslObject, C> && sizeof(C) % 4 == 0 && alignof(C) == 4);
  static_assert(std::is_void_v<P> || std::is_base_of_v<P, C>, "o_<class> derives from its parent's struct");

  SLclass(const char* name, int priority) {
    GLslcppInit();
    cls_.name = name;
    cls_.id = GLcrc32(name);
    cls_.size = sizeof(C) / 4;
    cls_.priority = priority;
    const TXslClass* base = GLslcppClass(kSlClassLoadsaveobject);
    if constexpr (!std::is_void_v<P>) {
      base = GLslcppClass(SLclassIndex<P>);
      if (!base) SL_fatal("SL: %s: Elternklasse nicht registriert", name);
      cls_.parent = SLclassIndex<P>;
      cls_.ancestors = base->ancestors;
      cls_.ancestors.push_back(base->id);
      std::sort(cls_.ancestors.begin(), cls_.ancestors.end());
      cls_.slots = base->slots;
      cls_.states = base->states;
    } else {
      cls_.slots.assign(base->slots.begin(), base->slots.begin() + 4);
      cls_.states = {{kSlStartCrc, 0}};
    }
    cls_.slots[2] = {reinterpret_cast<TXslAnyFunc>(&SL_exitOf<C>), SL_signature<void()>(), 0, 0,
                     "fB_" + cls_.name + "__666exit"};
    cls_.slots[3] = {reinterpret_cast<TXslAnyFunc>(&SL_statefindOf<C>), nullptr, 0, 0,
                     "fB_" + cls_.name + "__666statefind"};
    cls_.statefind = &SL_statefindOf<C>;
  }

  // __666init(self, args...) -> self; it calls its parent's init itself.
  template <auto Fn>
  SLclass& init() {
    static_assert(std::is_base_of_v<typename SLfn<Fn>::Self, C>);
    cls_.slots[1] = {reinterpret_cast<TXslAnyFunc>(&SLfn<Fn>::initThunk), SLfn<Fn>::initSignature(), 0, 0,
                     SL_fnname<Fn>()};
    return *this;
  }

  // This class's own exit code; the parents' exits follow it, refs and vectors are released after.
  template <auto Fn>
  SLclass& exit() {
    static_assert(std::is_same_v<typename SLfn<Fn>::Sig, void()>);
    static_assert(std::is_base_of_v<typename SLfn<Fn>::Self, C>);
    cls_.exitBody = &SLfn<Fn>::thunk;
    return *this;
  }

  // Overrides an inherited slot or adds the next new one; the signature must match the slot's.
  template <auto Fn, class R, class... A>
  SLclass& method(SLslot<R(A...)> slot) {
    static_assert(std::is_same_v<typename SLfn<Fn>::Sig, R(A...)>, "function does not match the slot");
    static_assert(std::is_base_of_v<typename SLfn<Fn>::Self, C>, "function of another class");
    TXslSlot s{reinterpret_cast<TXslAnyFunc>(&SLfn<Fn>::thunk), SL_signature<R(A...)>(), 0, 0, SL_fnname<Fn>()};
    place(slot.index, std::move(s));
    return *this;
  }

  // A state: entry code (nullptr: none) once on entering, the body on every step.
  template <auto Entry, auto Body>
  SLclass& state(const char* name) {
    static_assert(std::is_same_v<typename SLfn<Body>::Sig, void()>);
    static_assert(std::is_base_of_v<typename SLfn<Body>::Self, C>);
    const std::string body = SL_fnname<Body>();
    SLstateIndex<Body> = GLslcppStateFuncAdd(&SL_stateBody<Body>, body.c_str());
    const std::string entry = "s_" + cls_.name + "_" + name;
    const uint32_t entryIndex = GLslcppStateFuncAdd(&SL_stateEntry<Entry, Body>, entry.c_str());
    const uint32_t crc = GLcrc32(name);
    GLslIdGetCRC32(GLslIdAdd(name));
    TXslSlot s{reinterpret_cast<TXslAnyFunc>(&SL_stateEntry<Entry, Body>), SL_signature<void()>(), entryIndex, crc,
               entry};
    const auto it = std::lower_bound(cls_.states.begin(), cls_.states.end(), std::pair<uint32_t, int>(crc, -1));
    if (it != cls_.states.end() && it->first == crc) {
      cls_.slots[size_t(it->second)] = std::move(s);
    } else {
      cls_.states.insert(it, {crc, int(cls_.slots.size())});
      cls_.slots.push_back(std::move(s));
    }
    return *this;
  }

  // Fields constructed before init and released after the exit chain (strings, vectors, refs, records).
  template <class... M>
  SLclass& fields(M... members) {
    (cls_.fields.push_back({wordOf(members), tdOf(members)}), ...);
    return *this;
  }

  // A field the world-image loader resets (engine handles that do not survive a load).
  template <class M>
  SLclass& resetOnLoad(M member, uint32_t value) {
    cls_.resetOnLoad.push_back({wordOf(member), value});
    return *this;
  }

  SLclass& slots(int expected) {
    expected_ = expected;
    return *this;
  }

  // Registers the class; returns its class index.
  uint32_t add() {
    if (expected_ >= 0 && size_t(expected_) != cls_.slots.size())
      SL_fatal("SL: Klasse %s: %zu Slots statt %i", cls_.name.c_str(), cls_.slots.size(), expected_);
    cls_.refWords = referenceWords();
    const uint32_t index = GLslcppClassAdd(std::move(cls_));
    SLclassIndex<C> = index;
    return index;
  }

 private:
  void place(int index, TXslSlot s) {
    if (index < 4 || size_t(index) > cls_.slots.size())
      SL_fatal("SL: Klasse %s: Slot %i ausserhalb der Tabelle", cls_.name.c_str(), index);
    if (size_t(index) == cls_.slots.size()) {
      cls_.slots.push_back(std::move(s));
      return;
    }
    if (cls_.slots[size_t(index)].signature != s.signature || cls_.slots[size_t(index)].state)
      SL_fatal("SL: Klasse %s: Slot %i hat eine andere Signatur", cls_.name.c_str(), index);
    cls_.slots[size_t(index)] = std::move(s);
  }

  // The words where the record holds a reference (its own, its parents', in arrays and records), found by
  // building a scratch copy with the census on.
  static std::vector<uint32_t> referenceWords() {
    std::vector<uint32_t> words(sizeof(C) / 4);
    std::vector<const void*> places;
    SLrefCensus = &places;
    ::new (static_cast<void*>(words.data())) C;
    SLrefCensus = nullptr;
    std::vector<uint32_t> result;
    for (const void* p : places)
      result.push_back(uint32_t((static_cast<const char*>(p) - reinterpret_cast<const char*>(words.data())) / 4));
    return result;
  }

  template <class F, class B>
  static uint32_t wordOf(F B::*member) {
    static_assert(std::is_base_of_v<B, C>);
    std::vector<uint32_t> words(sizeof(C) / 4);
    C* c = reinterpret_cast<C*>(words.data());
    return uint32_t((reinterpret_cast<char*>(&(c->*member)) - reinterpret_cast<char*>(c)) / 4);
  }
  template <class F, class B>
  static const TXslTypeDescr* tdOf(F B::*) {
    return &SLtraits<F>::td;
  }

  TXslClass cls_;
  int expected_ = -1;
};
