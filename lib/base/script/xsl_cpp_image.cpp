// Script runtime: the world image (objects, vectors and the fix-ups that stand for references between them),
// its check, the loader that rebuilds a world from a sound image, and the settings-store calls.
#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "core/xcrc32.h"
#include "core/xregistry.h"
#include "debug/lib/libmain.h"
#include "platform/text_format.h"
#include "script/xsl_cpp.h"
#include "script/xsl_cpp_internal.h"

static_assert(std::endian::native == std::endian::little, "images are little-endian words");

namespace {

constexpr unsigned kStoreBinary = 3;
constexpr const char* kStoreKey = "Interpreter";

// ------------------------------------------------------------- type maps
// What each word of an object or vector element holds, found by walking the field descriptors with the
// probe set: plain, a tracked reference, or a vector variable (with its descriptor). The template holds
// the bytes construction writes (string capacities), which an image must keep.

enum : uint8_t { kPlain = 0, kRef = 1, kVec = 2 };

struct TypeMap {
  std::vector<uint8_t> kind;
  std::vector<const TXslTypeDescr*> vec;
  std::vector<uint32_t> shape;  // the words of a freshly constructed value
};

TypeMap* gMapping = nullptr;
uint32_t* gMapBase = nullptr;

void recordPlace(uint32_t* place, const TXslTypeDescr* vector) {
  const size_t at = size_t(place - gMapBase);
  if (!gMapping || at >= gMapping->kind.size()) return;
  gMapping->kind[at] = vector ? kVec : kRef;
  gMapping->vec[at] = vector;
}

// Runs walk(base) over a scratch value of `words` words with the probe set.
template <class Walk>
TypeMap buildMap(uint32_t words, Walk walk) {
  TypeMap m;
  m.kind.assign(words, kPlain);
  m.vec.assign(words, nullptr);
  m.shape.assign(words, 0);
  std::vector<uint32_t> scratch(words, 0);
  gMapping = &m;
  slcpp_internal::probe = &recordPlace;
  gMapBase = scratch.data();
  walk(scratch.data(), true);
  gMapBase = m.shape.data();
  walk(m.shape.data(), false);
  slcpp_internal::probe = nullptr;
  gMapping = nullptr;
  return m;
}

const TypeMap& classMap(uint32_t classIndex) {
  static std::unordered_map<uint32_t, TypeMap> cache;
  const auto it = cache.find(classIndex);
  if (it != cache.end()) return it->second;
  const TXslClass* c = GLslcppClass(classIndex);
  TypeMap m = buildMap(c->size, [c](uint32_t* base, bool unlinkWalk) {
    for (const TXslClass* k = c; k; k = GLslcppClass(k->parent))
      for (const TXslField& f : k->fields) {
        if (unlinkWalk) {
          SL_uvector(base + f.word, f.td);
        } else {
          SL_cvector(base + f.word, f.td);
        }
      }
  });
  m.kind[6] = kVec;
  m.vec[6] = &objptrdescr;
  return cache.emplace(classIndex, std::move(m)).first->second;
}

const TypeMap& elementMap(const TXslTypeDescr* vector) {
  static std::unordered_map<const TXslTypeDescr*, TypeMap> cache;
  const auto it = cache.find(vector);
  if (it != cache.end()) return it->second;
  const TXslTypeDescr* inner = vector->inner;
  TypeMap m = buildMap(SL_tdwords(inner), [inner](uint32_t* base, bool unlinkWalk) {
    if (unlinkWalk) {
      SL_uvector(base, inner);
    } else {
      SL_cvector(base, inner);
    }
  });
  return cache.emplace(vector, std::move(m)).first->second;
}

// The bytes a constructed value sets (string capacities) must be kept, and a string's length (the byte
// after its capacity) must not exceed it.
bool shapeKept(const TypeMap& m, const uint32_t* words) {
  for (size_t i = 0; i < m.shape.size(); ++i) {
    if (!m.shape[i]) continue;
    for (int b = 0; b < 4; ++b) {
      const auto want = uint8_t(m.shape[i] >> (8 * b));
      if (!want) continue;
      const auto have = uint8_t(words[i] >> (8 * b));
      if (have != want) return false;
      const size_t next = i * 4 + size_t(b) + 1;
      if (next / 4 < m.shape.size() && uint8_t(words[next / 4] >> (8 * (next % 4))) > want) return false;
    }
  }
  return true;
}

// ------------------------------------------------------------- saving

struct Block {
  uint32_t start, end;  // arena offsets, end exclusive
  uint32_t index;
  bool vector;
};

struct Located {
  bool found;
  bool vector;
  uint32_t container, offset;
};

Located locate(const std::vector<Block>& blocks, uint32_t offset) {
  auto it =
      std::upper_bound(blocks.begin(), blocks.end(), offset, [](uint32_t o, const Block& b) { return o < b.start; });
  if (it == blocks.begin()) return {false, false, 0, 0};
  --it;
  if (offset >= it->end) return {false, false, 0, 0};
  return {true, it->vector, it->index, offset - it->start};
}

}  // namespace

bool GLslcppSave(std::vector<uint32_t>& image) {
  image.clear();
  const auto& list = slcpp_internal::objectList();
  const auto& vars = GLslcppVectors();
  std::vector<TXslObject*> objects;
  objects.reserve(list.size());
  for (const auto& e : list) objects.push_back(SL_resolve(e.handle));

  std::vector<Block> blocks;
  blocks.reserve(objects.size() + vars.size());
  // Layout: total, N, objects, V, vectors, F, fix-ups.
  size_t pos = 2;
  std::vector<uint32_t> objectPos(objects.size()), vectorPos(vars.size());
  for (size_t i = 0; i < objects.size(); ++i) {
    const uint32_t size = GLslcppClass(objects[i]->vt)->size;
    const uint32_t start = SL_arenaoffset(objects[i]);
    blocks.push_back({start, start + size, uint32_t(i), false});
    objectPos[i] = uint32_t(pos);
    pos += size + 1;
  }
  const size_t vectorCountPos = pos++;
  size_t refs = 0;
  for (const TXslObject* o : objects) refs += size_t(SL_vector_size(o->backrefs));
  for (size_t j = 0; j < vars.size(); ++j) {
    const TXslVectorHeader* h = SL_vector_header(*vars[j]);
    blocks.push_back({*vars[j], *vars[j] + h->count * h->stride, uint32_t(j), true});
    vectorPos[j] = uint32_t(pos);
    pos += 4 + size_t(h->count) * h->stride;
  }
  std::sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) { return a.start < b.start; });
  const size_t fixupCountPos = pos++;
  const size_t words = pos + 4 * (refs + vars.size());

  // Fix-ups first: a slot or variable without container refuses the save before anything is written.
  std::vector<TXslImageFixup> fixups;
  fixups.reserve(refs + vars.size());
  for (size_t i = 0; i < objects.size(); ++i) {
    const uint32_t* slots = objects[i]->backrefs ? SL_arenaword(objects[i]->backrefs) : nullptr;
    for (int k = 0; k < SL_vector_size(objects[i]->backrefs); ++k) {
      const Located at = locate(blocks, slots[k]);
      if (!at.found) {
        D_safelog("SL: Speichern abgelehnt: Referenz auf Objekt %zu ausserhalb aller Objekte und Vektoren", i);
        return false;
      }
      fixups.push_back({at.vector ? 1u : 0u, at.container, at.offset, uint32_t(i)});
    }
  }
  for (size_t j = 0; j < vars.size(); ++j) {
    const Located at = SL_inarena(vars[j]) ? locate(blocks, SL_arenaoffset(vars[j])) : Located{false, false, 0, 0};
    if (!at.found) {
      D_safelog("SL: Speichern abgelehnt: Vektorvariable %zu ausserhalb aller Objekte und Vektoren", j);
      return false;
    }
    fixups.push_back({at.vector ? 3u : 2u, at.container, at.offset, uint32_t(j)});
  }

  image.assign(words, 0);
  image[0] = uint32_t(words - 1);
  image[1] = uint32_t(objects.size());
  for (size_t i = 0; i < objects.size(); ++i) {
    const TXslClass* c = GLslcppClass(objects[i]->vt);
    uint32_t* out = image.data() + objectPos[i];
    out[0] = c->size;
    out[1] = c->id;
    std::memcpy(out + 2, reinterpret_cast<const uint32_t*>(objects[i]) + 1, size_t(c->size - 1) * 4);
    // Words the loader replaces are written as the loader leaves them: the state function (found again by
    // name), the step time and the fields reset on load.
    out[2] = 0;
    out[1 + 3] = 0;
    for (const TXslClass* k = c; k; k = GLslcppClass(k->parent))
      for (const TXslResetField& f : k->resetOnLoad) out[1 + f.word] = f.value;
  }
  image[vectorCountPos] = uint32_t(vars.size());
  for (size_t j = 0; j < vars.size(); ++j) {
    const TXslVectorHeader* h = SL_vector_header(*vars[j]);
    uint32_t* out = image.data() + vectorPos[j];
    out[0] = 3 + h->count * h->stride;
    std::memcpy(out + 1, h, (3 + size_t(h->count) * h->stride) * 4);
  }
  image[fixupCountPos] = uint32_t(fixups.size());
  uint32_t* out = image.data() + fixupCountPos + 1;
  for (const TXslImageFixup& f : fixups) {
    *out++ = f.kind;
    *out++ = f.container;
    *out++ = f.offset;
    *out++ = f.target;
    // Every word a fix-up fills is written as 0: one world, one image.
    const uint32_t place =
        f.kind == 0 || f.kind == 2 ? objectPos[f.container] + 1 + f.offset : vectorPos[f.container] + 4 + f.offset;
    image[place] = 0;
    // A back-reference vector's elements are rebuilt by the loader.
    if (f.kind == 2 && f.offset == 6) {
      const uint32_t* v = image.data() + vectorPos[f.target];
      std::fill(image.begin() + vectorPos[f.target] + 4, image.begin() + vectorPos[f.target] + 4 + (v[0] - 3), 0);
    }
  }
  return true;
}

// ================================================================= check

namespace {

// Work tables of the check and the load, kept from one image to the next: for a large world they run to
// megabytes, and memory handed back to the system after one load returns page fault by page fault in the next.
struct CheckTables {
  std::vector<const TXslTypeDescr*> vectorType;
  std::vector<uint64_t> filled;
  std::vector<uint32_t> owners, backrefCount, backrefVector;
};

struct LoadTables {
  TXslImageLayout layout;
  std::vector<TXslObject*> objects;
  std::vector<uint32_t> handles, elements, first, places, next;
  std::vector<uint32_t*> variables;
  std::vector<uint8_t> tight;
  bool busy = false;  // a load started from an exit during a load gets tables of its own
};

CheckTables& checkTables() {
  static CheckTables t;
  return t;
}

LoadTables& loadTables() {
  static LoadTables t;
  return t;
}

class Checker {
 public:
  Checker(const uint32_t* tables, const uint32_t* words, size_t count, TXslImageLayout& layout)
      : tables_(tables), w_(words), n_(count), l_(layout) {}

  bool run() {
    l_.objects.clear();
    l_.vectors.clear();
    l_.fixups.clear();
    l_.fault.clear();
    return header() && objects() && vectors() && fixups() && types() && contents();
  }

 private:
  bool fail(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, fmt);
    l_.fault = platform::formatTextV(fmt, args);
    va_end(args);
    return false;
  }
  // Reads the word at pos (pos < n_ checked by the caller through need()).
  bool need(size_t pos, size_t words, const char* what) {
    if (pos > n_ || words > n_ - pos) return fail("%s: Abbild zu kurz (Wort %zu, %zu Worte)", what, pos, n_);
    return true;
  }

  bool header() {
    if (!need(0, 1, "Gesamtzahl")) return false;
    if (size_t(w_[0]) + 1 != n_) return fail("Gesamtzahl %u passt nicht zu %zu Worten", w_[0], n_);
    pos_ = 1;
    return true;
  }

  bool classAllowed(uint32_t index) const {
    if (!tables_) return true;
    for (const uint32_t* t = tables_; *t; ++t)
      if (*t == index) return true;
    return false;
  }

  bool objects() {
    if (!need(pos_, 1, "Objektzahl")) return false;
    const uint32_t count = w_[pos_++];
    if (count > (n_ - pos_) / 8) return fail("Objektzahl %u zu gross", count);
    l_.objects.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      if (!need(pos_, 2, "Objekt")) return false;
      const uint32_t size = w_[pos_], id = w_[pos_ + 1];
      const uint32_t index = GLslcppClassFind(id);
      if (!index || !classAllowed(index)) {
        const char* name = GLslIdGetFromCRC32(id);
        return fail("Objekt %u: ID %x/%s", i, id, name ? name : "?");
      }
      const TXslClass* c = GLslcppClass(index);
      if (size != c->size) return fail("Objekt %u (%s): %u Worte statt %u", i, c->name.c_str(), size, c->size);
      if (!need(pos_, size_t(size) + 1, "Objekt")) return false;
      const uint32_t crc = w_[pos_ + 1 + 5];
      const int slot = c->statefind ? c->statefind(crc) : -1;
      if (slot < 0 || size_t(slot) >= c->slots.size() || !c->slots[size_t(slot)].state) {
        const char* name = GLslIdGetFromCRC32(crc);
        return fail("Objekt %u (%s): Zustand %08x/%s unbekannt", i, c->name.c_str(), crc, name ? name : "?");
      }
      l_.objects.push_back({uint32_t(pos_), size, index, slot});
      pos_ += size_t(size) + 1;
    }
    return true;
  }

  bool vectors() {
    if (!need(pos_, 1, "Vektorzahl")) return false;
    const uint32_t count = w_[pos_++];
    if (count > (n_ - pos_) / 5) return fail("Vektorzahl %u zu gross", count);
    l_.vectors.reserve(count);
    uint64_t total = 0;
    for (uint32_t j = 0; j < count; ++j) {
      if (!need(pos_, 4, "Vektor")) return false;
      const uint32_t n = w_[pos_], stride = w_[pos_ + 1], capacity = w_[pos_ + 2], elements = w_[pos_ + 3];
      if (stride < 1) return fail("Vektor %u: Schrittweite 0", j);
      if (elements < 1 || elements > capacity)
        return fail("Vektor %u: Anzahl %u, Kapazitaet %u", j, elements, capacity);
      const uint64_t reserved = uint64_t(capacity) * stride;
      if (reserved > kSlImageVectorMaxWords) return fail("Vektor %u: %u x %u Worte zu gross", j, capacity, stride);
      total += uint64_t(SL_vector_capacity_for(elements, stride)) * stride;
      if (total > kSlImageTotalMaxWords) return fail("Vektor %u: Vektoren zusammen zu gross", j);
      if (uint64_t(n) != 3 + uint64_t(elements) * stride) return fail("Vektor %u: Laenge %u passt nicht", j, n);
      if (!need(pos_, size_t(n) + 1, "Vektor")) return false;
      l_.vectors.push_back({uint32_t(pos_), stride, capacity, elements});
      pos_ += size_t(n) + 1;
    }
    return true;
  }

  // Image position of the word a fix-up fills.
  size_t placeOf(const TXslImageFixup& f) const {
    return f.kind == 0 || f.kind == 2 ? l_.objects[f.container].pos + 1 + f.offset
                                      : l_.vectors[f.container].pos + 4 + f.offset;
  }

  bool fixups() {
    if (!need(pos_, 1, "Fixup-Zahl")) return false;
    const uint32_t count = w_[pos_++];
    if (uint64_t(count) * 4 != n_ - pos_) return fail("Fixup-Zahl %u passt nicht zu %zu Worten", count, n_ - pos_);
    const auto objs = uint32_t(l_.objects.size()), vecs = uint32_t(l_.vectors.size());
    l_.fixups.reserve(count);
    std::vector<uint32_t>& owners = checkTables().owners;
    owners.assign(vecs, 0);
    for (uint32_t k = 0; k < count; ++k, pos_ += 4) {
      const TXslImageFixup f{w_[pos_], w_[pos_ + 1], w_[pos_ + 2], w_[pos_ + 3]};
      if (f.kind > 3) return fail("Fixup %u: Art %u", k, f.kind);
      const bool inObject = f.kind == 0 || f.kind == 2;
      const bool toObject = f.kind == 0 || f.kind == 1;
      if (f.container >= (inObject ? objs : vecs)) return fail("Fixup %u: Behaelter %u", k, f.container);
      if (f.target >= (toObject ? objs : vecs)) return fail("Fixup %u: Ziel %u", k, f.target);
      if (inObject) {
        if (f.offset < 6 || f.offset >= l_.objects[f.container].size) return fail("Fixup %u: Versatz %u", k, f.offset);
      } else {
        const TXslImageVector& v = l_.vectors[f.container];
        if (f.offset >= v.count * v.stride) return fail("Fixup %u: Versatz %u", k, f.offset);
      }
      if (!toObject) ++owners[f.target];
      l_.fixups.push_back(f);
    }
    for (uint32_t j = 0; j < vecs; ++j)
      if (owners[j] != 1) return fail("Vektor %u: %u Variablen", j, owners[j]);
    // One bit per image word finds a word filled twice in linear time; contents() reads the bits again.
    filled_.assign(n_ / 64 + 1, 0);
    for (const TXslImageFixup& f : l_.fixups) {
      const size_t at = placeOf(f);
      const uint64_t bit = uint64_t(1) << (at % 64);
      if (filled_[at / 64] & bit) return fail("Fixups: Stelle doppelt");
      filled_[at / 64] |= bit;
    }
    return true;
  }

  // Each fix-up against what the word holds: references in reference words, vectors in vector words whose
  // stride fits their element type; every vector reached from an object.
  bool types() {
    const size_t vecs = l_.vectors.size();
    vectorType_.assign(vecs, nullptr);
    std::vector<uint32_t>& backrefCount = checkTables().backrefCount;
    std::vector<uint32_t>& backrefVector = checkTables().backrefVector;
    backrefCount.assign(l_.objects.size(), 0);
    backrefVector.assign(l_.objects.size(), UINT32_MAX);
    for (const TXslImageFixup& f : l_.fixups) {
      if (f.kind == 0 || f.kind == 1) ++backrefCount[f.target];
      if (f.kind != 0 && f.kind != 2) continue;
      const TypeMap& m = classMap(l_.objects[f.container].classIndex);
      if (m.kind[f.offset] != (f.kind == 0 ? kRef : kVec))
        return fail("Fixup in Objekt %u: Wort %u passt nicht", f.container, f.offset);
      if (f.kind == 2) {
        vectorType_[f.target] = m.vec[f.offset];
        if (f.offset == 6) backrefVector[f.container] = f.target;
      }
    }
    for (bool changed = true; changed;) {
      changed = false;
      for (const TXslImageFixup& f : l_.fixups)
        if (f.kind == 3 && vectorType_[f.container] && !vectorType_[f.target]) {
          const TXslImageVector& v = l_.vectors[f.container];
          const TypeMap& m = elementMap(vectorType_[f.container]);
          if (m.kind.size() != v.stride || m.kind[f.offset % v.stride] != kVec)
            return fail("Fixup in Vektor %u: Wort %u passt nicht", f.container, f.offset);
          vectorType_[f.target] = m.vec[f.offset % v.stride];
          changed = true;
        }
    }
    for (size_t j = 0; j < vecs; ++j) {
      if (!vectorType_[j]) return fail("Vektor %zu ohne Variable in einem Objekt", j);
      if (l_.vectors[j].stride != SL_tdwords(vectorType_[j]->inner))
        return fail("Vektor %zu: Schrittweite passt nicht", j);
    }
    for (const TXslImageFixup& f : l_.fixups) {
      if (f.kind != 1 && f.kind != 3) continue;
      const TXslImageVector& v = l_.vectors[f.container];
      const TypeMap& m = elementMap(vectorType_[f.container]);
      if (m.kind[f.offset % v.stride] != (f.kind == 1 ? kRef : kVec))
        return fail("Fixup in Vektor %u: Wort %u passt nicht", f.container, f.offset);
    }
    for (size_t i = 0; i < l_.objects.size(); ++i) {
      const uint32_t have = backrefVector[i] == UINT32_MAX ? 0 : l_.vectors[backrefVector[i]].count;
      if (have != backrefCount[i]) return fail("Objekt %zu: %u Rueckverweise, %u Referenzen", i, have, backrefCount[i]);
    }
    return true;
  }

  // Reference and vector words that no fix-up fills hold 0; constructed bytes (string headers) are kept.
  bool contents() {
    for (size_t i = 0; i < l_.objects.size(); ++i) {
      const TXslImageObject& o = l_.objects[i];
      const TypeMap& m = classMap(o.classIndex);
      // The image lacks word 0; a view whose word w is image word pos + 1 + w.
      const uint32_t* words = w_ + o.pos + 1;
      for (uint32_t wd = 6; wd < o.size; ++wd)
        if (m.kind[wd] != kPlain && words[wd] && !filled(o.pos + 1 + wd))
          return fail("Objekt %zu: Wort %u ohne Fixup", i, wd);
      if (!shapeKept(m, words)) return fail("Objekt %zu: Zeichenkettenkopf veraendert", i);
    }
    for (size_t j = 0; j < l_.vectors.size(); ++j) {
      const TXslImageVector& v = l_.vectors[j];
      if (vectorType_[j] == &objptrdescr) continue;  // rebuilt by the loader
      const TypeMap& m = elementMap(vectorType_[j]);
      for (uint32_t e = 0; e < v.count; ++e) {
        const size_t at = v.pos + 4 + size_t(e) * v.stride;
        for (uint32_t wd = 0; wd < v.stride; ++wd)
          if (m.kind[wd] != kPlain && w_[at + wd] && !filled(at + wd))
            return fail("Vektor %zu: Element %u Wort %u ohne Fixup", j, e, wd);
        if (!shapeKept(m, w_ + at)) return fail("Vektor %zu: Element %u: Zeichenkettenkopf veraendert", j, e);
      }
    }
    return true;
  }

  const uint32_t* tables_;
  const uint32_t* w_;
  size_t n_;
  TXslImageLayout& l_;
  size_t pos_ = 0;
  std::vector<const TXslTypeDescr*>& vectorType_ = checkTables().vectorType;
  bool filled(size_t at) const { return filled_[at / 64] >> (at % 64) & 1; }

  std::vector<uint64_t>& filled_ = checkTables().filled;  // one bit for each image word some fix-up fills
};

}  // namespace

bool GLslcppImageCheck(const uint32_t* tables, const uint32_t* words, size_t count, TXslImageLayout& layout) {
  GLslcppInit();
  return Checker(tables, words, count, layout).run();
}

// ================================================================= loading

namespace {

bool loadWith(LoadTables& t, const uint32_t* tables, const uint32_t* words, size_t bytes) {
  TXslImageLayout& l = t.layout;
  if (bytes % 4 != 0) {
    D_safelog("SL: Abbild abgelehnt: %zu Bytes sind keine ganzen Worte\n", bytes);
    return false;
  }
  if (!GLslcppImageCheck(tables, words, bytes / 4, l)) {
    D_safelog("SL: Abbild abgelehnt: %s\n", l.fault.c_str());
    return false;
  }
  GLslcppDestroyAllObjects();

  std::vector<TXslObject*>& objects = t.objects;
  std::vector<uint32_t>& handles = t.handles;  // read here, not from each target's block: those lie all over
  objects.clear();
  handles.clear();
  objects.reserve(l.objects.size());
  handles.reserve(l.objects.size());
  for (const TXslImageObject& r : l.objects) {
    TXslObject* o = slcpp_internal::createBare(r.classIndex);
    handles.push_back(SL_handle(o));
    const TXslClass* c = GLslcppClass(r.classIndex);
    auto* ow = reinterpret_cast<uint32_t*>(o);
    std::memcpy(ow + 1, words + r.pos + 2, size_t(r.size - 1) * 4);
    o->state = c->slots[size_t(r.stateSlot)].state;
    o->stepTime = 0;  // the first step after loading has frame time 0
    for (const TXslClass* k = c; k; k = GLslcppClass(k->parent))
      for (const TXslResetField& f : k->resetOnLoad) ow[f.word] = f.value;
    objects.push_back(o);
  }
  // Back-reference vectors (object word 6) get tight blocks, as the runtime gives them.
  std::vector<uint8_t>& tight = t.tight;
  tight.assign(l.vectors.size(), 0);
  for (const TXslImageFixup& f : l.fixups)
    if (f.kind == 2 && f.offset == 6) tight[f.target] = 1;
  std::vector<uint32_t>& elements = t.elements;
  elements.clear();
  elements.reserve(l.vectors.size());
  // Each vector gets the capacity the runtime gives its count, not the saved one.
  for (size_t j = 0; j < l.vectors.size(); ++j) {
    const TXslImageVector& v = l.vectors[j];
    const uint64_t capacity = SL_vector_capacity_for(v.count, v.stride);
    const uint32_t block =
        tight[j] ? slcpp_internal::tightVectorBlock(v.count, capacity, v.stride) : SL_vector_block(capacity, v.stride);
    std::memcpy(SL_arenaword(block), words + v.pos + 1, (3 + size_t(v.count) * v.stride) * 4);
    SL_vector_header(block + 3)->capacity = uint32_t(capacity);
    elements.push_back(block + 3);
  }
  auto placeOf = [&](const TXslImageFixup& f) {
    return f.kind == 0 || f.kind == 2 ? reinterpret_cast<uint32_t*>(objects[f.container]) + f.offset
                                      : SL_arenaword(elements[f.container]) + f.offset;
  };
  std::vector<uint32_t*>& variables = t.variables;
  variables.assign(l.vectors.size(), nullptr);
  for (const TXslImageFixup& f : l.fixups) {
    uint32_t* place = placeOf(f);
    if (f.kind <= 1) {
      *place = handles[f.target];
    } else {
      *place = elements[f.target];
      variables[f.target] = place;
    }
  }
  for (uint32_t* var : variables) SL_vector_register(var);
  // Back-reference vectors are rebuilt in place, in fix-up order. The places are grouped by target first
  // (a counting sort), so each vector is written once, front to back, not touched once per reference. The
  // check made every vector's count equal to the references to its object.
  std::vector<uint32_t>&first = t.first, &places = t.places, &next = t.next;
  first.assign(objects.size() + 1, 0);
  for (const TXslImageFixup& f : l.fixups)
    if (f.kind <= 1) ++first[f.target + 1];
  for (size_t i = 0; i < objects.size(); ++i) first[i + 1] += first[i];
  places.resize(first.back());
  next.assign(first.begin(), first.end() - 1);
  for (const TXslImageFixup& f : l.fixups)
    if (f.kind <= 1) places[next[f.target]++] = SL_arenaoffset(placeOf(f));
  for (size_t i = 0; i < objects.size(); ++i)
    if (const uint32_t var = objects[i]->backrefs)
      std::memcpy(SL_arenaword(var), places.data() + first[i], size_t(first[i + 1] - first[i]) * 4);
  return true;
}

}  // namespace

bool GLslcppLoad(const uint32_t* tables, const uint32_t* words, size_t bytes) {
  LoadTables& shared = loadTables();
  if (shared.busy) {
    LoadTables own;
    return loadWith(own, tables, words, bytes);
  }
  shared.busy = true;
  struct Release {
    bool& busy;
    ~Release() { busy = false; }
  } release{shared.busy};
  return loadWith(shared, tables, words, bytes);
}

// ================================================================= settings store

uint32_t GLslcppImageCrc(const uint32_t* words, size_t count) {
  return GLcrc32(std::string_view(reinterpret_cast<const char*>(words), count * 4));
}

namespace {

// The stored image of a save without its last word, the CRC-32 of the words before it; false (logged, naming the
// save) when it is missing, unreadable or its checksum does not match.
bool readStored(const char* name, std::vector<uint32_t>& image) {
  unsigned size = 0, type = 0;
  if (GLregistryRead(kStoreKey, name, nullptr, &size, &type) || size == 0) {
    D_safelog("SL: Spielstand %s fehlt\n", name);
    return false;
  }
  image.assign((size + 3) / 4, 0);
  unsigned got = unsigned(image.size() * 4);
  if (!GLregistryRead(kStoreKey, name, image.data(), &got, &type) || type != kStoreBinary) {
    D_safelog("SL: Spielstand %s nicht lesbar\n", name);
    return false;
  }
  if (got % 4 != 0 || got < 8 || GLslcppImageCrc(image.data(), got / 4 - 1) != image[got / 4 - 1]) {
    D_safelog("SL: Spielstand %s abgelehnt: Pruefsumme passt nicht\n", name);
    return false;
  }
  image.resize(got / 4 - 1);
  return true;
}

}  // namespace

bool GLslcppSaveToStore(const char* name) {
  std::vector<uint32_t> image;
  if (!GLslcppSave(image)) return false;
  image.push_back(GLslcppImageCrc(image.data(), image.size()));
  return GLregistryWrite(kStoreKey, name, image.data(), unsigned(image.size() * 4), kStoreBinary);
}

bool GLslcppLoadFromStore(const char* name) {
  std::vector<uint32_t> image;
  if (!readStored(name, image)) return false;
  return GLslcppLoad(nullptr, image.data(), image.size() * 4);
}

bool GLslcppStoreLoadable(const char* name) {
  std::vector<uint32_t> image;
  if (!readStored(name, image)) return false;
  TXslImageLayout layout;
  if (GLslcppImageCheck(nullptr, image.data(), image.size(), layout)) return true;
  D_safelog("SL: Abbild abgelehnt: %s\n", layout.fault.c_str());
  return false;
}
