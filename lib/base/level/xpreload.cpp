// Preload list: the list, its insertion rules, and the reference walks of models and levels.
#include "level/xpreload.h"

#include <algorithm>
#include <map>
#include <span>
#include <vector>

#include "core/xmem.h"
#include "core/xoptions.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "level/xlev1_format.h"
#include "model/xspr3_format.h"
#include "render/xrender.h"

namespace xpreload {
namespace {

// Keeps one ordered list of entry ids without duplicates that grows while it is walked. A caller
// steps an index through GLpreload, which loads that entry, records its real kind and either hands
// it to the render driver or runs the walker for its kind. Walkers feed the references they find
// back through addTyped, so new entries join the same list. The list and the walker table are
// function-local statics shared by all the functions here.
constexpr int kTexture = 4, kSample = 2, kFont = 8, kFigure = 7, kMesh = 9, kLevel = 10, kScene = 11;
constexpr uint32_t kFramesFirst = 0x80000000u, kFramesLast = 0x8FFFFFFFu, kVariantsBelow = 0x90000000u;

std::vector<TXpreloadEntry>& list() {
  static std::vector<TXpreloadEntry> entries;
  return entries;
}

int find(uint32_t id) {
  const auto& l = list();
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i].id == id) return int(i);
  return -1;
}

// Position after the last entry for which pred holds; 0 when none.
template <class Pred>
size_t afterLast(Pred pred) {
  // Scans from the back and returns index + 1, so a match gives at least 1 and 0 can only mean no
  // match.
  const auto& l = list();
  for (size_t i = l.size(); i > 0; --i)
    if (pred(l[i - 1])) return i;
  return 0;
}

// A higher-colour variant of a texture when "render_tex_bits" asks for one and it exists.
uint32_t variantOf(uint32_t id) {
  if (id >= kVariantsBelow) return id;
  const int bits = GLoptionsGet("render_tex_bits");
  // Setting 2 falls back step by step: 0x80001234 tries 0x84001234, then 0x82001234, then stays as
  // it is.
  if (bits > 1 && GLbitExist(id + 0x4000000u, 0)) return id + 0x4000000u;
  if (bits > 0 && GLbitExist(id + 0x2000000u, 0)) return id + 0x2000000u;
  return id;
}

void addTyped(uint32_t id, int type, bool expandFrames) {
  // The variant is chosen before the lookup, so repeated requests for one texture meet the id that
  // was really stored.
  if (type == kTexture) id = variantOf(id);
  auto& l = list();
  if (const int at = find(id); at >= 0) {
    // The type is filled in where the entry stands; its position does not change.
    if (l[size_t(at)].type == kPreloadUnknown) l[size_t(at)].type = type;
  } else if (type == kPreloadUnknown) {
    l.push_back({id, type});
  } else {
    // Known types go behind the last known one, or to the very front when there is none, while
    // unknown ones are appended.
    const size_t at = afterLast([](const TXpreloadEntry& e) { return e.type != kPreloadUnknown; });
    l.insert(l.begin() + std::ptrdiff_t(at), {id, type});
  }
  if (type != kTexture || !expandFrames || id < kFramesFirst || id > kFramesLast) return;
  // An animation frame: the run of existing frames of its animation, from the first that exists.
  const uint32_t base = (id & 0xFF00u) | kFramesFirst;
  int k = 0;
  while (k < 256 && !GLbitExist(base + uint32_t(k), 0)) ++k;
  // Stops at the first gap after the run. Passing false keeps each frame from expanding the run
  // again; frames already listed are not added twice.
  for (; k < 256 && GLbitExist(base + uint32_t(k), 0); ++k) addTyped(base + uint32_t(k), kTexture, false);
}

void walkFigure(unsigned, const uint8_t* data, unsigned size) {
  const CXspr3View v({data, size});
  // Meshes go in as unknown, hence at the end of the list, and get their kind when they are
  // loaded.
  for (uint32_t slot = 0; slot < v.meshCount(); ++slot) addTyped(v.meshId(slot), kPreloadUnknown, true);
  constexpr uint32_t kWithSounds = kSpr3FlagGroups | kSpr3FlagExtension;
  uint32_t count = 0, offset = 0;
  // Both flags must be set before table 2 is read as the sound table.
  if ((v.flags() & kWithSounds) != kWithSounds || !v.table(2, count, offset)) return;
  for (uint32_t i = 0; i < count; ++i) addTyped(v.sound(offset, i).sound, kSample, true);
}

void walkMesh(unsigned, const uint8_t* data, unsigned size) {
  const CXobj3View v({data, size});
  for (uint32_t m = 0; m < v.header().materialCount; ++m) {
    const TXobj3Material material = v.material(m);
    // Id 0 means the material has no such texture.
    if (material.texture) addTyped(material.texture, kTexture, true);
    if (material.envTexture) addTyped(material.envTexture, kTexture, true);
  }
}

void walkLevel(unsigned, const uint8_t* data, unsigned size) {
  // The view wants writable bytes; the walk only reads them.
  const CXlev1View v({const_cast<uint8_t*>(data), size});
  for (const TXlev1Material& m : v.materials()) addTyped(m.texture, kTexture, true);
  for (const TXlev1Polygon& p : v.polygons())
    if (p.lightmap) addTyped(p.lightmap, kTexture, true);
}

std::map<int, TXpreloadWalker>& walkers() {
  // The built-in walkers are entered on first use; later registrations replace or erase them in
  // this same table.
  static std::map<int, TXpreloadWalker> table{{kFigure, walkFigure}, {kMesh, walkMesh}, {kLevel, walkLevel}};
  return table;
}

}  // namespace
}  // namespace xpreload

void GLpreloadClear() {
  using namespace xpreload;
  list().clear();
  if (GLrenderFunc.Flush) GLrenderFunc.Flush();
  GLbitGetWarning(false);
}

void GLpreloadAdd(unsigned id) {
  using namespace xpreload;
  if (find(id) >= 0) return;
  const size_t at = afterLast([](const TXpreloadEntry& e) { return e.type == kPreloadUnknown; });
  auto& l = list();
  l.insert(at ? l.begin() + std::ptrdiff_t(at) : l.end(), {id, kPreloadUnknown});
}

void GLpreloadAddTyped(unsigned id, int type) {
  using namespace xpreload;
  addTyped(id, type, true);
}

// Grows during preloading, so a loop over the list must ask again at each step.
int GLpreloadCount() {
  using namespace xpreload;
  return int(list().size());
}

bool GLpreloadEntry(int i, TXpreloadEntry& out) {
  using namespace xpreload;
  if (i < 0 || i >= GLpreloadCount()) return false;
  out = list()[size_t(i)];
  return true;
}

bool GLpreloadNowSimple(int i) {
  using namespace xpreload;
  const auto& l = list();
  // A negative i counts as 0, and an i past the end gives true.
  for (size_t k = size_t(std::max(i, 0)); k < l.size(); ++k) {
    const int t = l[k].type;
    if (t == kFigure || t == kMesh || t == kLevel || t == kScene || t == kPreloadUnknown) return false;
  }
  return true;
}

void GLpreload(int i) {
  using namespace xpreload;
  if (GLoptionsEnvWord("nopreload")) return;
  if (i < 0 || i >= GLpreloadCount()) {
    D_safelog("GLpreload: Eintrag %i ausserhalb der Liste (%i)\n", i, GLpreloadCount());
    return;
  }
  const TXpreloadEntry e = list()[size_t(i)];
  // Samples and textures are requested with their kind and class; for other types both are passed
  // as -1.
  const unsigned kind = e.type == kSample ? 2 : e.type == kTexture ? 4 : unsigned(-1);
  const unsigned cls = e.type == kSample ? 9 : e.type == kTexture ? 12 : unsigned(-1);
  void* entry = GLbitGet(e.id, 0, kind, cls);
  unsigned realKind = 0;
  // On failure the entry stays listed with the type it had.
  if (!entry || !GLbitGetType(e.id, 0, &realKind, nullptr)) return;
  // Must come before the walk: addTyped inserts known types behind the last known entry, so entry
  // i has to count as known. With a single unknown entry at 0, a texture found by its walk lands
  // at 1; otherwise it would land at 0, push the entry to 1 and be skipped by a caller moving on
  // to 1.
  list()[size_t(i)].type = int(realKind);
  if (realKind == kTexture || realKind == kFont) {
    if (GLrenderFunc.preload) GLrenderFunc.preload(e.id, 0);
    return;
  }
  if (!walkers().count(int(realKind))) return;
  // Held until the function returns, because the walker reads through a pointer into this entry.
  const CXmemHardLock pin(entry);
  const auto* bytes = static_cast<const uint8_t*>(entry);
  const unsigned length = GLmemLength(entry);
  // The first byte is the header length; a shorter entry would make the unsigned subtraction below
  // wrap to a huge size.
  if (length < bytes[0]) return;
  GLpreloadWalk(int(realKind), e.id, bytes + bytes[0], length - bytes[0]);
}

void GLpreloadWalk(int type, unsigned id, const uint8_t* data, unsigned size) {
  using namespace xpreload;
  const auto it = walkers().find(type);
  if (it != walkers().end()) it->second(id, data, size);
}

void GLpreloadSetWalker(int type, TXpreloadWalker walker) {
  using namespace xpreload;
  if (walker)
    walkers()[type] = walker;
  else
    walkers().erase(type);
}
