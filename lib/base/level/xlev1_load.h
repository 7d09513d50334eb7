// Loaded levels: the record of a loaded level and the queries over level and entity data (block of a point,
// room by key, entity properties, the level-wide water surface).
#pragma once

#include <cstdint>
#include <vector>

#include "level/xlev1_format.h"
#include "math/xvector.h"

struct TXlev1EntityInfo;
struct TXbitPar;

// Colour of a switchable light layer baked into lightmaps, with the change stamp of its last change.
struct TXlev1LightLayer {
  float r, g, b;
  uint32_t stamp;
};

inline constexpr int kLev1MaxMovedBlocks = 16;

// A loaded level: the validated views of its two entries and its run-time state. The cache records the
// addresses of the two entry pointers with their locks, so a record is neither copied nor moved, and a
// record that goes away while loaded is unloaded first.
struct TXlev1Loaded {
  TXlev1Loaded() = default;
  TXlev1Loaded(const TXlev1Loaded&) = delete;
  TXlev1Loaded& operator=(const TXlev1Loaded&) = delete;
  ~TXlev1Loaded();

  void* levelEntry = nullptr;
  void* entityEntry = nullptr;
  CXlev1View level;
  CXlev1EntityView entities;
  std::vector<TXlev1EntityInfo*> infos;  // one per entity slot
  TXlev1LightLayer layers[256] = {};
  uint32_t lightChange = 0;
  int movedCount = 0;
  int moved[kLev1MaxMovedBlocks] = {};

  // Adds a block whose bounding planes moved; a 17th block is refused with a log line.
  bool addMovedBlock(int block);
};

// The record made current by the last load; null after unload.
extern TXlev1Loaded* pLoaded;
// BIT id of the current level.
extern unsigned GLlev1LoadedBit;

inline constexpr int kLev1ValidatePriority = 9991;
inline constexpr int kLev1LightmapPriority = 9992;

// Registers the validation pass of level entries and the lightmap texture generator.
void GLlev1Init();
// Loads level entry levelId (kind 10, class 18) and entity entry entityId (kind 1, class 18) through the
// cache, validates the entities against the level and locks both entries. A record still loaded is unloaded
// first. A level version other than 20 is fatal ("Falsche Level-Versionsnummer (19 statt 20)").
void GLlev1Load(unsigned levelId, unsigned entityId, TXlev1Loaded& loaded);
// Unlocks both entries and clears the record; pLoaded becomes null when it was this record.
void GLlev1Unload(TXlev1Loaded& loaded);
// BIT generator: after a level entry is loaded, validates it (fatal on the first fault). Returns null.
void* modifyLev1(TXbitPar* par);
// BIT generator: makes lightmap texture id (0xC0000000..0xC3FFFFFF) from raw entry id + 0x08000000 with the
// light layers of the current level; offers nothing without a current level.
void* genLightmapTexture(TXbitPar* par);

// Leaf of the octree cell holding a point; -1 outside the level box or in an empty cell.
int GLlev1FindLeaf(const CXlev1View& level, const CXvec3& p);
// The first block of the point's leaf that contains it; -1 when none.
int GLlev1FindBlockRaw(const CXlev1View& level, const CXvec3& p);
// As the raw lookup, then the moved blocks in list order.
int GLlev1FindBlock(const TXlev1Loaded& loaded, const CXvec3& p);
// True when the point lies behind every bounding plane of the block (within 0.001).
bool GLlev1BlockContains(const CXlev1View& level, int block, const CXvec3& p);
int GLlev1SeekRoom(const CXlev1View& level, uint32_t key);

int GLlev1EntityCount(const CXlev1EntityView& entities);
// The first entity after `start` with a property of this key (and, in the second form, this value, case
// ignored); -1 when none. A start below -1 searches from entity 0.
int GLlev1EntityFindProp(const CXlev1EntityView& entities, uint32_t key, int start);
int GLlev1EntityFindProp(const CXlev1EntityView& entities, uint32_t key, const char* value, int start);
// Centre of the box of the entity's geometry vertices; (0, 0, 0) and a log line without geometry.
void GLlev1EntityGetMidPoint(const CXlev1View& level, int entity, CXvec3& out);

void GLlev1GlobalWater(bool on);
void GLlev1GlobalWaterPos(float y);
float GLlev1GlobalWaterGetPos();
