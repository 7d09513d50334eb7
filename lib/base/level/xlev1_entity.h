// Moving entity geometry: the entity record of an entity with geometry, its private geometry copy laid out as a
// one-block level and re-transformed when the entity moves, and the table that owns the copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "level/xlev1_format.h"
#include "level/xlev1_load.h"
#include "math/xvector.h"

// The record of a level entity with geometry: the first 30 words of its script entity object. Words that held
// pointers hold 32-bit handles: `geometry` and `blockList` both hold the handle of the entity's entry in the geometry
// table below, `parent`, `firstChild`, `nextSibling` and `owner` are script object handles (0 = none).
struct TXlev1EntityInfo {
  uint32_t objectHeader[7];  // the script object's header; not touched here
  float pivot[3];            // translation applied first
  float angle[3];            // degrees about x, y, z
  float position[3];         // translation applied last
  float centre[3];           // bounding sphere of the moved geometry
  float radius;
  uint32_t geometry;
  uint32_t blockList;
  uint32_t flags;
  uint32_t parent, firstChild, nextSibling;
  float touchMargin;   // how near a body must pass for the collision filter to hear of the entity
  uint32_t owner;      // the object offered to collision filters instead of the entity
  uint32_t nextSlave;  // next slave of the same master (script object handle)
  int32_t index;       // the entity's record in the entity entry

  // Builds the geometry copy of entity slot `slot` (none when the slot has no geometry) with the defaults: no turn,
  // pivot at minus the centre of the vertex box, position at that centre, no parent or children; then updates it.
  // A copy this record already owns is destroyed first.
  void create(const TXlev1Loaded& level, const CXlev1EntityView* entities, int slot);
  // Frees the copy this record owns and clears both handle words; a handle owned by another record frees nothing.
  void destroy();
  // Re-transforms the copy when dirty, then updates the children (first child, then its siblings).
  void update(const TXlev1Loaded& level);
  // Extent of the copy along a direction (max - min of the vertex projections); 0 without a copy.
  float getVecSize(const CXvec3& direction) const;
  // Marks this entity and all its descendants dirty.
  void setDirty();
};
static_assert(sizeof(TXlev1EntityInfo) == 120 && offsetof(TXlev1EntityInfo, pivot) == 28 &&
              offsetof(TXlev1EntityInfo, angle) == 40 && offsetof(TXlev1EntityInfo, position) == 52 &&
              offsetof(TXlev1EntityInfo, centre) == 64 && offsetof(TXlev1EntityInfo, radius) == 76 &&
              offsetof(TXlev1EntityInfo, geometry) == 80 && offsetof(TXlev1EntityInfo, blockList) == 84 &&
              offsetof(TXlev1EntityInfo, flags) == 88 && offsetof(TXlev1EntityInfo, parent) == 92 &&
              offsetof(TXlev1EntityInfo, touchMargin) == 104 && offsetof(TXlev1EntityInfo, owner) == 108 &&
              offsetof(TXlev1EntityInfo, nextSlave) == 112 && offsetof(TXlev1EntityInfo, index) == 116);

inline constexpr uint32_t kLev1EntityNotDrawn = 0x80000000u;
inline constexpr uint32_t kLev1EntityNotSolid = 0x40000000u;
inline constexpr uint32_t kLev1EntityByFilter = 0x20000000u;
inline constexpr uint32_t kLev1EntityPortalsClosed = 0x10000000u;
inline constexpr uint32_t kLev1EntityDirty = 0x08000000u;
inline constexpr uint32_t kLev1EntityDrawnNow = 0x04000000u;
inline constexpr uint32_t kLev1EntityPassThrough = 0x00800000u;

inline constexpr int kLev1EntityMaxBlocks = 9;

// The geometry table: each entry owns one copy, its block list, where its source lies in the level and the record it
// belongs to. A handle reads as a copy only through that record: a handle word copied elsewhere or written back after
// the copy was destroyed reads as none.
//
// A new zeroed copy of `bytes` bytes for `info`, belonging to `level`; its handle.
uint32_t GLlev1GeometryAdd(TXlev1EntityInfo& info, const TXlev1Loaded& level, size_t bytes);
// Frees the copy `info` owns (nothing when it owns none).
void GLlev1GeometryRemove(TXlev1EntityInfo& info);
// The copy `info` owns, laid out as a one-block level; null when none.
const CXlev1View* GLlev1GeometryGet(const TXlev1EntityInfo& info);
// The blocks the copy touches (at most 9); empty when none.
std::span<const int32_t> GLlev1GeometryBlocks(const TXlev1EntityInfo& info);
// Frees every copy that belongs to the level.
void GLlev1GeometryDestroyLevel(const TXlev1Loaded& level);
// How many copies exist, of all levels (tools and tests).
int GLlev1GeometryInUse();
// Copies the plane materials of the level block into the copies made from it (after a material change).
void GLlev1GeometryCopyMaterials(const TXlev1Loaded& level, int block);
// The script record behind an entity handle (parent, child, sibling words); null for none or a dead object.
TXlev1EntityInfo* GLlev1EntityResolve(uint32_t handle);
