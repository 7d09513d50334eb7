// Tools: the in-memory generator of stored BIT entries.
#include "tools/lib/render/render_testgen.h"

#include <map>

#include "core/xmem.h"
#include "data/xbit.h"

namespace tools {
namespace {

// Never destroyed: a generator object in static storage may outlive any other static.
std::map<uint32_t, Bytes>& served() {
  static auto* table = new std::map<uint32_t, Bytes>;
  return *table;
}

// A generator is not asked for what it requests itself while it runs: the colour table a served image is
// converted with is made here first when it is served too, so the image finds it in the cache.
void makeColourTable(const Bytes& stored) {
  if (stored.size() < 4 || stored[1] != 0 || stored[3] == 255) return;
  const uint32_t tableId = kBitColourTableId + stored[3];
  const auto it = served().find(tableId);
  if (it == served().end() || GLmemFind(tableId, 0)) return;
  GLbitMakeEntry(tableId, 0, it->second.data(), it->second.size());
}

void* generate(TXbitPar* par) {
  const auto it = served().find(par->id);
  if (it == served().end()) return nullptr;
  const Bytes& stored = it->second;
  switch (par->mode) {
    case kBitModeExist:
      return par;
    case kBitModeType:
      if (par->pKind) *par->pKind = stored.size() > 1 ? stored[1] : 0;
      if (par->pCls) *par->pCls = stored.size() > 2 ? stored[2] : 0;
      return par;
    case kBitModeLoad:
      if (par->sub != 0)
        if (void* p = GLmemFind(par->id, 0)) return p;
      makeColourTable(stored);
      return GLbitMakeEntry(par->id, 0, stored.data(), stored.size(), false);
    default:
      return nullptr;
  }
}

}  // namespace

StoredTestEntries::StoredTestEntries() {
  GLbitGenRemove(kStoredTestGeneratorPriority);
  GLbitGenAdd(kStoredTestGeneratorPriority, generate);
}

StoredTestEntries::~StoredTestEntries() {
  GLbitGenRemove(kStoredTestGeneratorPriority);
  for (const auto& [id, stored] : served()) GLmemFree(id, 0);
  served().clear();
}

StoredTestEntries& StoredTestEntries::serve(uint32_t id, const Bytes& stored) {
  GLmemFree(id, 0);
  served()[id] = stored;
  return *this;
}

void StoredTestEntries::remove(uint32_t id) {
  GLmemFree(id, 0);
  served().erase(id);
}

}  // namespace tools
