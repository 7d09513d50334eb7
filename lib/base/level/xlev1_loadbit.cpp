// Level loading through the memory cache and the BIT entries: load and unload, the validation generator
// (priority 9991) and the lightmap texture generator (priority 9992).
#include <cstring>
#include <span>

#include "core/xmem.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "level/xlev1_entity.h"
#include "level/xlev1_lightmap.h"
#include "level/xlev1_load.h"

TXlev1Loaded* pLoaded = nullptr;
unsigned GLlev1LoadedBit = 0;

namespace xlev1_loadbit {
namespace {

constexpr uint8_t kLevelKind = kBitKindLevel, kLevelClass = kBitClassLevel;
constexpr uint8_t kEntityKind = kBitKindData, kEntityClass = kBitClassLevel;
constexpr uint8_t kRawLightmapKind = 1, kRawLightmapClass = 11;

// The payload of a cached entry: from its header length to the end of the cache item.
std::span<uint8_t> payloadOf(unsigned id, void* entry) {
  auto* bytes = static_cast<uint8_t*>(entry);
  const unsigned length = GLmemLength(entry);
  if (length == 0 || length < bytes[0])
    D_crash("Level: entry #%08x is not a cache item with a header (%u bytes)", id, length);
  return {bytes + bytes[0], length - bytes[0]};
}

// Anything but the asked kind under the id would bypass the validation pass.
void requireKind(unsigned id, const void* entry, uint8_t kind, uint8_t cls) {
  const auto* header = static_cast<const uint8_t*>(entry);
  if (header[1] != kind || header[2] != cls)
    D_crash("Level: entry #%08x has kind %u class %u, not %u/%u", id, header[1], header[2], kind, cls);
}

}  // namespace
}  // namespace xlev1_loadbit

TXlev1Loaded::~TXlev1Loaded() {
  if (levelEntry || entityEntry || pLoaded == this) GLlev1Unload(*this);
  GLlev1GeometryDestroyLevel(*this);
}

void GLlev1Init() {
  GLbitGenRemove(kLev1ValidatePriority);
  GLbitGenRemove(kLev1LightmapPriority);
  GLbitGenAdd(kLev1ValidatePriority, modifyLev1);
  GLbitGenAdd(kLev1LightmapPriority, genLightmapTexture);
}

// After-load pass: a level entry is validated before anyone reads it. The version is left to GLlev1Load.
void* modifyLev1(TXbitPar* par) {
  using namespace xlev1_loadbit;
  if (par->mode != kBitModeAfterLoad || !par->data) return nullptr;
  const auto* header = static_cast<const uint8_t*>(par->data);
  if (header[1] != kLevelKind || header[2] != kLevelClass) return nullptr;
  GLlev1Validate(par->id, payloadOf(par->id, par->data));
  return nullptr;
}

void GLlev1Load(unsigned levelId, unsigned entityId, TXlev1Loaded& loaded) {
  using namespace xlev1_loadbit;
  if (loaded.levelEntry || loaded.entityEntry || pLoaded == &loaded) GLlev1Unload(loaded);
  void* levelEntry = GLbitGet(levelId, 0, kLevelKind, kLevelClass);
  void* entityEntry = nullptr;
  {
    // Fetching the entity entry may allocate; the level entry must survive it.
    const CXmemHardLock keep(levelEntry);
    entityEntry = GLbitGet(entityId, 0, kEntityKind, kEntityClass);
  }
  requireKind(levelId, levelEntry, kLevelKind, kLevelClass);
  requireKind(entityId, entityEntry, kEntityKind, kEntityClass);
  // Nothing below allocates from the cache until both entries are locked.
  const CXlev1View level(payloadOf(levelId, levelEntry));
  GLlev1CheckVersion(level.header());
  const std::span<uint8_t> entities = payloadOf(entityId, entityEntry);
  GLlev1ValidateEntities(entityId, entities, level);

  loaded.levelEntry = levelEntry;
  loaded.entityEntry = entityEntry;
  loaded.level = level;
  loaded.entities = CXlev1EntityView(entities);
  loaded.infos.assign(size_t(level.header().entitySlots), nullptr);
  for (TXlev1LightLayer& layer : loaded.layers) layer = {};
  loaded.lightChange = 0;
  loaded.movedCount = 0;
  GLmemLock(&loaded.levelEntry);
  GLmemLock(&loaded.entityEntry);
  loaded.level.anchor(&loaded.levelEntry);
  loaded.entities.anchor(&loaded.entityEntry);
  pLoaded = &loaded;
  GLlev1LoadedBit = levelId;
}

void GLlev1Unload(TXlev1Loaded& loaded) {
  GLlev1GeometryDestroyLevel(loaded);
  if (loaded.levelEntry) GLmemUnlock(&loaded.levelEntry);
  if (loaded.entityEntry) GLmemUnlock(&loaded.entityEntry);
  loaded.levelEntry = nullptr;
  loaded.entityEntry = nullptr;
  loaded.level = CXlev1View();
  loaded.entities = CXlev1EntityView();
  loaded.infos.clear();
  loaded.infos.shrink_to_fit();
  loaded.movedCount = 0;
  if (pLoaded == &loaded) pLoaded = nullptr;
}

void* genLightmapTexture(TXbitPar* par) {
  using namespace xlev1_loadbit;
  const unsigned id = par->id;
  if (par->sub != 0 || id < kLev1LightmapFirst || id > kLev1LightmapLast) return nullptr;
  if (par->mode != kBitModeExist && par->mode != kBitModeLoad && par->mode != kBitModeType) return nullptr;
  if (!pLoaded || !pLoaded->levelEntry || GLbitExist(id, 0)) return nullptr;
  const unsigned rawId = id + kLev1LightmapRawOffset;
  // A missing raw entry offers nothing, so the id resolves like any other missing texture.
  if (!GLbitExist(rawId, 0)) return nullptr;
  if (par->mode == kBitModeExist) return par;
  if (par->mode == kBitModeType) {
    if (par->pKind) *par->pKind = 4;
    if (par->pCls) *par->pCls = 12;
    return par;
  }
  void* raw = GLbitGet(rawId, 0, kRawLightmapKind, kRawLightmapClass);
  if (!raw) return nullptr;
  GLmemStartCost();
  std::vector<uint8_t> texture;
  {
    const CXmemHardLock keep(raw);
    requireKind(rawId, raw, kRawLightmapKind, kRawLightmapClass);
    texture = GLlev1LightmapMake(rawId, payloadOf(rawId, raw), pLoaded->layers, pLoaded->level.header().flags);
  }
  void* entry = GLmemAlloc(unsigned(texture.size()), id, 0);
  std::memcpy(entry, texture.data(), texture.size());
  GLmemEndCost(entry);
  GLmemUse(entry);
  return entry;
}
