// Loaded levels: queries over the level and entity data that collision, drawing and the scripts share.
#include "level/xlev1_load.h"

#include <strings.h>

#include <algorithm>

#include "debug/lib/libmain.h"

namespace xlev1_load {
namespace {
bool waterActive = false;
// Kept apart from the switch, so a height set while the water is off applies once it is turned on.
float waterHeight = 0.0f;
}  // namespace
}  // namespace xlev1_load

bool TXlev1Loaded::addMovedBlock(int block) {
  // Looked up before the capacity test, so a block already listed succeeds even when the list is
  // full.
  for (int i = 0; i < movedCount; ++i)
    if (moved[i] == block) return true;
  if (movedCount >= kLev1MaxMovedBlocks) {
    D_safelog("lev1: moved block %i refused, the list holds %i blocks\n", block, kLev1MaxMovedBlocks);
    return false;
  }
  moved[movedCount++] = block;
  return true;
}

int GLlev1FindLeaf(const CXlev1View& level, const CXvec3& p) {
  const TXlev1& h = level.header();
  const float c[3] = {p.x, p.y, p.z};
  for (int a = 0; a < 3; ++a)
    if (c[a] < h.boxMin[a] || c[a] > h.boxMax[a]) return -1;
  const auto nodes = level.nodes();
  int32_t node = 0;
  // Validated octrees have no cycles; the step bound keeps an unvalidated one from looping.
  for (uint32_t steps = 0; steps <= nodes.size(); ++steps) {
    const TXlev1OctNode& n = nodes[node];
    // Bit 0 is x, bit 1 y, bit 2 z, and a point on a split goes to the upper side. With the split
    // at the origin, (5, -1, 2) gives 1 + 0 + 4 = child 5.
    const int k = (c[0] >= n.split[0]) + 2 * (c[1] >= n.split[1]) + 4 * (c[2] >= n.split[2]);
    const int32_t child = n.child[k];
    if (child == 0) return -1;
    // A set sign bit marks a leaf and the low 31 bits are its index, so 0x80000003 is leaf 3. Zero
    // can mean an empty cell because node 0 is the root, where the walk starts.
    if (child < 0) return child & 0x7FFFFFFF;
    node = child;
  }
  return -1;
}

bool GLlev1BlockContains(const CXlev1View& level, int block, const CXvec3& p) {
  // A positive distance is outside the plane. The tolerance lets neighbouring blocks both claim a
  // point on their shared face, so the order of the lookup decides.
  for (const TXlev1Border& b : level.blockPlanes(level.blocks()[block]))
    if (b.normal[0] * p.x + b.normal[1] * p.y + b.normal[2] * p.z + b.d > 0.001f) return false;
  return true;
}

int GLlev1FindBlockRaw(const CXlev1View& level, const CXvec3& p) {
  const int leaf = GLlev1FindLeaf(level, p);
  if (leaf < 0) return -1;
  for (const int32_t block : level.leafBlocksOf(level.leaves()[leaf]))
    if (GLlev1BlockContains(level, block, p)) return block;
  return -1;
}

int GLlev1FindBlock(const TXlev1Loaded& loaded, const CXvec3& p) {
  if (!loaded.level.valid()) return -1;
  const int raw = GLlev1FindBlockRaw(loaded.level, p);
  if (raw >= 0) return raw;
  // Adding a moved block does not touch the octree, so its new position is tested directly, and
  // only when the octree finds nothing.
  for (int i = 0; i < loaded.movedCount; ++i)
    if (GLlev1BlockContains(loaded.level, loaded.moved[i], p)) return loaded.moved[i];
  return -1;
}

int GLlev1SeekRoom(const CXlev1View& level, uint32_t key) {
  const auto blocks = level.blocks();
  // Room blocks come first in the block table; the minimum keeps the scan inside it if the header
  // names more. Of equal keys the lowest index wins.
  const int rooms = std::min<int64_t>(level.header().roomBlocks, blocks.size());
  for (int i = 0; i < rooms; ++i)
    if (blocks[i].key == key) return i;
  return -1;
}

int GLlev1EntityCount(const CXlev1EntityView& entities) { return entities.count(); }

namespace xlev1_load {
namespace {
template <class Match>
int findProp(const CXlev1EntityView& entities, uint32_t key, int start, Match match) {
  const int n = entities.count();
  if (start >= n) return -1;
  // Passing each result back in as start walks through the matches until -1.
  for (int e = start < 0 ? 0 : start + 1; e < n; ++e) {
    const TXlev1EntityRecord r = entities.record(e);
    for (uint32_t k = 0; k < r.propCount; ++k) {
      const TXlev1Prop prop = entities.prop(r, k);
      // A key match with the wrong value does not end the entity's search, so a repeated key is
      // tested at each occurrence.
      if (prop.key == key && match(prop)) return e;
    }
  }
  return -1;
}
}  // namespace
}  // namespace xlev1_load

int GLlev1EntityFindProp(const CXlev1EntityView& entities, uint32_t key, int start) {
  using namespace xlev1_load;
  return findProp(entities, key, start, [](const TXlev1Prop&) { return true; });
}

int GLlev1EntityFindProp(const CXlev1EntityView& entities, uint32_t key, const char* value, int start) {
  using namespace xlev1_load;
  return findProp(entities, key, start,
                  [&](const TXlev1Prop& prop) { return strcasecmp(entities.value(prop), value ? value : "") == 0; });
}

void GLlev1EntityGetMidPoint(const CXlev1View& level, int entity, CXvec3& out) {
  const auto table = level.entityBlocks();
  // An entity outside the table and one whose entry is negative both end up as having no geometry.
  const int block = table.has(entity) ? table[entity] : -1;
  if (block < 0) {
    D_safelog("lev1: entity %i has no geometry, mid point (0, 0, 0)\n", entity);
    out = {0, 0, 0};
    return;
  }
  const TXlev1Block& b = level.blocks()[block];
  const auto vertices = level.vertices().range(b.firstVertex, b.vertexCount);
  if (vertices.empty()) {
    out = {0, 0, 0};
    return;
  }
  // Starting from the first vertex keeps the origin from being pulled into the box.
  CXvec3 lo{vertices[0].x, vertices[0].y, vertices[0].z}, hi = lo;
  for (const TXlev1Vertex& v : vertices) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  // The middle of the extents, not the vertex average: x values 0, 0, 0 and 10 give 5, not 2.5.
  out = (lo + hi) * 0.5f;
}

void GLlev1GlobalWater(bool on) {
  using namespace xlev1_load;
  waterActive = on;
}
void GLlev1GlobalWaterPos(float y) {
  using namespace xlev1_load;
  waterHeight = y;
}
float GLlev1GlobalWaterGetPos() {
  using namespace xlev1_load;
  // While the water is off the stored height is ignored, so callers get 1e20 rather than a stale
  // surface.
  return waterActive ? waterHeight : 1e20f;
}
