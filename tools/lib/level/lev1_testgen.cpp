// The shared test generator: builder output served from memory as BIT entries.
#include "tools/lib/level/lev1_testgen.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "core/xmem.h"
#include "data/xbit.h"
#include "level/xlev1_format.h"

namespace tools {
namespace lev1_testgen {
namespace {

// Keeps built levels in a process-wide map by id and answers the BIT module's requests from it
// through one generator function. Each Lev1TestEntries object adds ids to the map and counts as an
// owner of them; its destructor gives them up, and the last living object takes the generator
// away. The map and the object count have no lock.
struct Served {
  uint8_t kind = 0, cls = 0;
  std::vector<uint8_t> payload;
  int owners = 0;  // Lev1TestEntries objects serving the id; the newest payload wins
};

std::map<uint32_t, Served>& served() {
  static std::map<uint32_t, Served> entries;
  return entries;
}
int liveObjects = 0;

// Answers only for sub 0 of a registered id; null stands for everything it does not serve.
void* serve(TXbitPar* par) {
  const auto it = served().find(par->id);
  if (par->sub != 0 || it == served().end()) return nullptr;
  const Served& s = it->second;
  switch (par->mode) {
    case kBitModeExist:
      return par;
    case kBitModeType:
      if (par->pKind) *par->pKind = s.kind;
      if (par->pCls) *par->pCls = s.cls;
      return par;
    case kBitModeLoad: {
      // Each load gets a new block with header and payload copied in, so replacing a payload later
      // leaves loaded entries alone.
      auto* entry = static_cast<uint8_t*>(GLmemAlloc(unsigned(sizeof(TXbitEntryHdr) + s.payload.size()), par->id, 0));
      const TXbitEntryHdr header{12, s.kind, s.cls, 255, 0, 1, {}};
      std::memcpy(entry, &header, sizeof header);
      // An empty vector may have a null data pointer, which memcpy must not be given.
      if (!s.payload.empty()) std::memcpy(entry + sizeof header, s.payload.data(), s.payload.size());
      return entry;
    }
    default:
      return nullptr;
  }
}

}  // namespace
}  // namespace lev1_testgen

Lev1TestEntries::Lev1TestEntries(uint32_t levelId, const Lev1Output& level) {
  using namespace lev1_testgen;
  // Registered afresh each time: a shutdown of the BIT module in between drops every generator.
  ++liveObjects;
  GLbitGenRemove(kLev1TestGeneratorPriority);
  GLbitGenAdd(kLev1TestGeneratorPriority, serve);
  add(levelId, 10, 18, level.level);
  add(levelId + kLev1EntityIdOffset, 1, 18, level.entities);
  for (const Lev1Lightmap& lm : level.lightmaps) add(lm.id + kLev1LightmapRawOffset, 1, 11, lm.raw);
}

Lev1TestEntries& Lev1TestEntries::add(uint32_t id, uint8_t kind, uint8_t cls, std::vector<uint8_t> payload) {
  using namespace lev1_testgen;
  // An unknown id is created here with no owners; a known one has its payload replaced for
  // everyone.
  Served& s = served()[id];
  s.kind = kind;
  s.cls = cls;
  s.payload = std::move(payload);
  // An object counts once per id, even if it adds it twice, to match the single decrement in the
  // destructor.
  if (std::find(ids_.begin(), ids_.end(), id) == ids_.end()) {
    ++s.owners;
    ids_.push_back(id);
  }
  return *this;
}

Lev1TestEntries::~Lev1TestEntries() {
  using namespace lev1_testgen;
  for (const uint32_t id : ids_) {
    const auto it = served().find(id);
    // With two owners the first to go leaves the entry in place, still with the newest payload.
    if (it != served().end() && --it->second.owners == 0) served().erase(it);
  }
  if (--liveObjects == 0) GLbitGenRemove(kLev1TestGeneratorPriority);
}

}  // namespace tools
