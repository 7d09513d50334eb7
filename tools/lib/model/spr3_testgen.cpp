// Tools: the in-memory model entry generator.
#include "tools/lib/model/spr3_testgen.h"

#include <cstring>
#include <map>

#include "core/xmem.h"
#include "data/xbit.h"
#include "model/xspr3_format.h"

namespace tools {
namespace {

// Feeds entries built in memory to the engine's container layer. serve() stores the bytes in one
// table shared by the whole program, and generate() answers questions about existence, type and
// loading from it. Since the table and the priority are shared, two Spr3TestEntries alive together
// would disturb each other: the end of one empties the table for both.
constexpr int kPriority = 9994;

struct Served {
  uint8_t kind, cls;
  Bytes data;
};
// Never destroyed: a generator object in static storage may outlive any other static.
std::map<uint32_t, Served>& served() {
  static auto* table = new std::map<uint32_t, Served>;
  return *table;
}

void* generate(TXbitPar* par) {
  const auto it = served().find(par->id);
  if (par->sub != 0 || it == served().end()) return nullptr;
  switch (par->mode) {
    case kBitModeExist:
      return par;
    case kBitModeType:
      if (par->pKind) *par->pKind = it->second.kind;
      if (par->pCls) *par->pCls = it->second.cls;
      return par;
    case kBitModeLoad: {
      const Bytes& data = it->second.data;
      // The block is the 12-byte header followed by the data, allocated under the entry's id;
      // GLmemFree with that id drops it again.
      auto* entry = static_cast<uint8_t*>(GLmemAlloc(unsigned(12 + data.size()), par->id, 0));
      const TXbitEntryHdr hdr{12, it->second.kind, it->second.cls, 255, 0, 1, {}};
      std::memcpy(entry, &hdr, 12);
      if (!data.empty()) std::memcpy(entry + 12, data.data(), data.size());
      return entry;
    }
    default:
      return nullptr;
  }
}

}  // namespace

Spr3TestEntries::Spr3TestEntries() {
  GLbitGenRemove(kPriority);
  GLbitGenAdd(kPriority, generate);
}

Spr3TestEntries::~Spr3TestEntries() {
  GLbitGenRemove(kPriority);
  // The ids to free are known only from the table, so this loop has to run before clear().
  for (const auto& [id, s] : served()) GLmemFree(id, 0);
  served().clear();
}

void Spr3TestEntries::serve(uint32_t id, uint8_t kind, uint8_t cls, const Bytes& data) {
  GLmemFree(id, 0);
  served()[id] = {kind, cls, data};
}
void Spr3TestEntries::obj3(uint32_t id, const Bytes& data) { serve(id, kObj3Kind, kObj3Class, data); }
void Spr3TestEntries::spr3(uint32_t id, const Bytes& data) { serve(id, kSpr3Kind, kSpr3Class, data); }

}  // namespace tools
