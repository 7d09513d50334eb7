// Level polygon splitting for scripts: temporary ids, the per-fragment callback that caches each fragment's mesh,
// and the native that starts a split.
#include <cstring>

#include "core/xmem.h"
#include "core/xsl_id.h"
#include "debug/lib/libmain.h"
#include "game/natives/sl_func.h"
#include "game/natives/sl_splitter.h"
#include "level/xlev1_load.h"
#include "level/xlev1_split.h"

namespace sl_func_splitter {
namespace {

constexpr TXslNativeName kNames[] = {{"fH_createsplitter", SL_nativeArity(&fH_createsplitter)}};
static_assert(SL_nativeNamesFit(kNames));

// What the running split remembers for its callback.
struct SplitterState {
  TXsplitterFunc* function = nullptr;
  CXvec3 from;
};

bool cached(uint32_t id) { return GLmemFind(id, 0) != nullptr; }
bool (*tempIdInUse)(uint32_t) = &cached;

SplitterState& splitter() {
  static SplitterState s;
  return s;
}

}  // namespace
}  // namespace sl_func_splitter

uint32_t& GLgameTempId() {
  static uint32_t id = kTempIdFirst;
  return id;
}

void GLgameSetTempIdInUse(bool (*inUse)(uint32_t)) {
  using namespace sl_func_splitter;
  tempIdInUse = inUse ? inUse : &cached;
}

uint32_t GLgameNextTempId(const std::function<bool(uint32_t)>& inUse) {
  uint32_t& id = GLgameTempId();
  constexpr uint64_t kRange = uint64_t(kTempIdLast) - kTempIdFirst + 1;
  for (uint64_t tried = 0; tried < kRange; ++tried) {
    id = id == kTempIdLast ? kTempIdFirst : id + 1;
    if (inUse ? !inUse(id) : !GLmemFind(id, 0)) return id;
  }
  return 0;
}

void splitterCb(const CXvec3& position, TXobj3Create& mesh) {
  using namespace sl_func_splitter;
  const std::vector<uint8_t> entry = GLspr3CreateObj3(mesh);
  if (entry.empty()) return;  // logged by the mesh maker
  const uint32_t id = GLgameNextTempId(tempIdInUse);
  if (!id) {
    D_safelog("splitter: alle %u temporären Ids sind belegt, Bruchstück verworfen\n", kTempIdLast - kTempIdFirst + 1);
    return;
  }
  std::memcpy(GLmemAlloc(unsigned(entry.size()), id, 0), entry.data(), entry.size());
  ++GLgameTemporaryItems();
  if (TXsplitterFunc* fn = splitter().function) {
    r_vector at{position.x, position.y, position.z};
    r_vector from{splitter().from.x, splitter().from.y, splitter().from.z};
    fn(id, at, from);
  }
}

void fH_createsplitter(int solid, r_vector& from, r_vector& to, int flag, float size, int count, uint32_t function) {
  using namespace sl_func_splitter;
  TXsplitterFunc* fn = SL_getfunction<TXsplitterFunc>(function);
  if (!fn) {
    D_safelog("fH_createsplitter: keine Funktion %08x mit dieser Signatur\n", function);
    return;
  }
  if (!pLoaded || !pLoaded->level.valid()) {
    D_safelog("fH_createsplitter: kein Level geladen\n");
    return;
  }
  const CXvec3 start{from.x, from.y, from.z};
  // A split started from a fragment's function runs with its own function and start, then the outer one goes on.
  const SplitterState outer = splitter();
  splitter() = SplitterState{fn, start};
  const CXlev1View& level = pLoaded->level;
  const int made =
      GLlev1GenPolySplitter(level, solid, start, CXvec3{to.x, to.y, to.z} - start, flag != 0, size, count, &splitterCb);
  if (made == 0 && level.solids().has(solid)) {
    // The line from the start through the hit point misses this solid (a pane beside the hit, or a shot without
    // an owner: no line at all). Split it along the line through its centre instead, so that every solid the
    // caller found breaks and, taken away, no longer stops what flies through where it stood.
    const TXlev1Solid& s = level.solids()[solid];
    const CXvec3 centre{s.centre[0], s.centre[1], s.centre[2]};
    CXvec3 from2 = start, dir = centre - start;
    if (dir.length2() < 1e-8f) from2 = centre - CXvec3{0, 1, 0}, dir = {0, 1, 0};
    GLlev1GenPolySplitter(level, solid, from2, dir, flag != 0, size, count, &splitterCb);
  }
  splitter() = outer;
}
