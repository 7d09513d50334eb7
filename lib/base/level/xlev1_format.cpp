// Level data as stored: the checked accessors and the validation pass that rejects a corrupt level or entity entry
// with a fatal error before any engine routine reads it.
#include "level/xlev1_format.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "debug/lib/libmain.h"

namespace xlev1_format {
namespace {

// Turns raw level and entity bytes into typed tables and checks them record by record. CXlev1View
// first derives each section's start and extent from the header offsets; Validator then walks
// those tables, and its early passes prove the counts and ranges that its later passes index with.
// The entity checks run against a level view, since an entity's geometry number has to agree with
// the level's entity-to-block table. Faults end in D_crash with a message built from the names
// below, which are indexed by TXlev1Section value and so must keep that enum's order.
constexpr const char* kSectionNames[kLev1SectionCount] = {"octree node",
                                                          "octree leaf",
                                                          "vertex",
                                                          "material",
                                                          "block",
                                                          "polygon",
                                                          "solid",
                                                          "leaf solid list",
                                                          "leaf block list",
                                                          "plane",
                                                          "portal",
                                                          "texture vertex",
                                                          "navigation point",
                                                          "entity-to-block table",
                                                          "navigation connection",
                                                          "light",
                                                          "light list",
                                                          "polygon order list",
                                                          "section 124",
                                                          "lens-flare point",
                                                          "section 132",
                                                          "section 136",
                                                          "media record",
                                                          "visibility-group record"};

bool finite(const float* values, int count) {
  // Serves the header boxes, which have no section record to name; finiteOr makes the same test
  // for records. NaN and both infinities fail.
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

// Reports the first fault of one entry: "Level #id: <section> <record>: <what> (<value>)".
class Validator {
 public:
  Validator(uint32_t id, const CXlev1View& view) : id_(id), v_(view), h_(view.header()) {}

  // The order matters: sizes() makes the record counts exact, geometry() and blocks() prove the
  // ranges that portalsAndTexVertices() then walks, and counts() ties the header's numbers to the
  // tables before extras() and the portal check use them. Run out of order, a bad range would stop
  // in the table accessor's index check, whose message names neither the level nor the record at
  // fault.
  void run() {
    sizes();
    counts();
    octree();
    leaves();
    geometry();
    blocks();
    portalsAndTexVertices();
    navigation();
    extras();
  }

 private:
  [[noreturn]] void fail(int section, int64_t record, const char* what, int64_t value) const {
    // A negative record means the fault belongs to the section as a whole, so no record number is
    // printed.
    if (record < 0) D_crash("Level #%08x: %s: %s (%" PRId64 ")", id_, GLlev1SectionName(section), what, value);
    D_crash("Level #%08x: %s %" PRId64 ": %s (%" PRId64 ")", id_, GLlev1SectionName(section), record, what, value);
    // Tells the compiler that D_crash does not come back. Were it ever to return, reaching this
    // point would be undefined behaviour.
    __builtin_unreachable();
  }
  [[noreturn]] void failHeader(const char* what, int64_t value) const {
    D_crash("Level #%08x: header: %s (%" PRId64 ")", id_, what, value);
    __builtin_unreachable();
  }
  // first .. first+count-1 inside a table of n records, in 64 bits.
  static bool inRange(int64_t first, int64_t count, uint64_t n) {
    // An empty range may start right at the end: with n = 10, first 10 and count 0 pass, while
    // first 10 and count 1 fail because 11 > 10. The signs are tested before the casts, so a
    // negative value never turns into a huge unsigned one.
    return count >= 0 && first >= 0 && (count == 0 ? uint64_t(first) <= n : uint64_t(first) + uint64_t(count) <= n);
  }
  void range(int section, int64_t record, const char* what, int64_t first, int64_t count, uint64_t n) const {
    // Tested apart from inRange so that the message shows the bad count; the next line reports the
    // first index instead.
    if (count < 0) fail(section, record, "negative count", count);
    if (!inRange(first, count, n)) fail(section, record, what, first);
  }
  void index(int section, int64_t record, const char* what, int64_t value, uint64_t n, int64_t none = 0) const {
    // Only a negative `none` acts as an exempt value, so the default 0 exempts nothing. With none
    // = -1, the value -1 passes and -2 still fails.
    if (none < 0 && value == none) return;
    if (value < 0 || uint64_t(value) >= n) fail(section, record, what, value);
  }
  // Takes a run of consecutive floats, which callers use to cover several neighbouring fields in
  // one call. The reported value is the position within that run, not the float itself.
  void finiteOr(int section, int64_t record, const float* values, int count) const {
    for (int i = 0; i < count; ++i)
      if (!std::isfinite(values[i])) fail(section, record, "float not finite, word", i);
  }

  void sizes() const {
    for (int s = 0; s < kLev1SectionCount; ++s) {
      const uint64_t extent = v_.sectionExtent(s);
      // A vertex section of 30 bytes fails here, as 30 % 12 is 6; its table would otherwise show
      // two records and silently drop the last 6 bytes. Sections with record size 1 pass with any
      // extent.
      if (extent % kLev1RecordSize[s]) fail(s, -1, "extent not a multiple of the record size", int64_t(extent));
    }
  }

  void counts() const {
    if (!finite(h_.boxMin, 3) || !finite(h_.boxMax, 3)) failHeader("level box not finite", 0);
    if (h_.entitySlots < 0 || uint64_t(h_.entitySlots) != v_.entityBlocks().size())
      failHeader("entity slot count differs from the entity-to-block table", h_.entitySlots);
    if (h_.materialCount < 0 || uint64_t(h_.materialCount) != v_.materials().size())
      failHeader("material count differs from the material table", h_.materialCount);
    if (h_.navCount < 0 || uint64_t(h_.navCount) != v_.navPoints().size())
      failHeader("navigation point count differs from its table", h_.navCount);
    if (h_.lightCount < 0 || uint64_t(h_.lightCount) != v_.lights().size())
      failHeader("light count differs from the light table", h_.lightCount);
    // An upper bound rather than an equality: blocks from roomBlocks onwards hold entity geometry,
    // as extras() requires of the entity-to-block table.
    if (h_.roomBlocks < 0 || uint64_t(h_.roomBlocks) > v_.blocks().size())
      failHeader("room block count above the block count", h_.roomBlocks);
  }

  // Every node is reached exactly once from the root, every child names an existing node or leaf.
  void octree() const {
    const auto nodes = v_.nodes();
    if (nodes.empty()) fail(kLev1OctNodes, -1, "no root node", 0);
    std::vector<uint8_t> reached(nodes.size(), 0);
    std::vector<int32_t> todo{0};
    reached[0] = 1;
    // Depth-first walk with an explicit stack, so a deep or damaged tree cannot exhaust the call
    // stack. A node is pushed at most once, which bounds the loop by the node count.
    while (!todo.empty()) {
      const int32_t n = todo.back();
      todo.pop_back();
      const TXlev1OctNode& node = nodes[n];
      finiteOr(kLev1OctNodes, n, node.split, 3);
      for (const int32_t child : node.child) {
        if (child < 0) {
          // Clearing bit 31 leaves the leaf index: 0x80000005 names leaf 5. Leaves are not tracked
          // in `reached`, so several cells may share one.
          index(kLev1OctNodes, n, "leaf index out of range", child & 0x7FFFFFFF, v_.leaves().size());
        } else if (child > 0) {
          // Child 0 is an empty cell and falls through both branches, which is why no child can
          // name the root. The index must be proved before `reached` is read with it.
          index(kLev1OctNodes, n, "child node out of range", child, nodes.size());
          if (reached[child]) fail(kLev1OctNodes, n, "child reached twice (octree cycle)", child);
          // Marked when pushed, not when popped, so a second mention is caught even while the node
          // still waits on the stack.
          reached[child] = 1;
          todo.push_back(child);
        }
      }
    }
    // The walk finds nodes with too many parents; this finds those with none.
    for (uint32_t n = 0; n < nodes.size(); ++n)
      if (!reached[n]) fail(kLev1OctNodes, n, "not reached from the root", n);
  }

  // Works in two steps: first each leaf's ranges within the list tables, then the entries of those
  // lists. The lists are checked whole, including entries that no leaf refers to.
  void leaves() const {
    const auto leaves = v_.leaves();
    for (uint32_t i = 0; i < leaves.size(); ++i) {
      const TXlev1Leaf& leaf = leaves[i];
      range(kLev1Leaves, i, "solid list out of range", leaf.firstSolid, leaf.solidCount, v_.leafSolids().size());
      range(kLev1Leaves, i, "block list out of range", leaf.firstBlock, leaf.blockCount, v_.leafBlocks().size());
      range(kLev1Leaves, i, "light list out of range", leaf.firstLight, leaf.lightCount, v_.lightList().size());
      range(kLev1Leaves, i, "visibility groups out of range", leaf.firstGroup, leaf.groupCount, v_.visGroups().size());
    }
    const auto solids = v_.leafSolids();
    for (uint32_t i = 0; i < solids.size(); ++i)
      index(kLev1LeafSolids, i, "solid index out of range", solids[i], v_.solids().size());
    const auto blocks = v_.leafBlocks();
    for (uint32_t i = 0; i < blocks.size(); ++i)
      index(kLev1LeafBlocks, i, "block index out of range", blocks[i], v_.blocks().size());
    const auto lights = v_.lightList();
    for (uint32_t i = 0; i < lights.size(); ++i)
      index(kLev1LightList, i, "light index out of range", lights[i], v_.lights().size());
    const auto groups = v_.visGroups();
    for (uint32_t i = 0; i < groups.size(); ++i)
      index(kLev1VisGroups, i, "block index out of range", groups[i].block, v_.blocks().size());
  }

  void geometry() const {
    const auto vertices = v_.vertices();
    for (uint32_t i = 0; i < vertices.size(); ++i) finiteOr(kLev1Vertices, i, &vertices[i].x, 3);
    const auto materials = v_.materials();
    for (uint32_t i = 0; i < materials.size(); ++i) {
      if (!std::isfinite(materials[i].friction)) fail(kLev1Materials, i, "friction not finite", 0);
      // -1 is accepted as no replacement; other values must name a material in this same table.
      index(kLev1Materials, i, "replacement material out of range", materials[i].replacement, materials.size(), -1);
    }
    const auto planes = v_.planes();
    for (uint32_t i = 0; i < planes.size(); ++i) {
      // Four floats take in the normal and the d stored right after it.
      finiteOr(kLev1Planes, i, planes[i].normal, 4);
      index(kLev1Planes, i, "material out of range", planes[i].material, materials.size(), -1);
    }
    const auto solids = v_.solids();
    for (uint32_t i = 0; i < solids.size(); ++i) {
      range(kLev1Solids, i, "planes out of range", solids[i].firstPlane, solids[i].planeCount, planes.size());
      finiteOr(kLev1Solids, i, solids[i].centre, 3);
    }
    const auto polygons = v_.polygons();
    for (uint32_t i = 0; i < polygons.size(); ++i) {
      const TXlev1Polygon& p = polygons[i];
      // polygonVertices() later loops over this count, and the next check needs it to be a
      // sensible length.
      if (p.vertexCount < 3 || p.vertexCount > kLev1MaxPolygonVertices)
        fail(kLev1Polygons, i, "vertex count not 3..90", p.vertexCount);
      range(kLev1Polygons, i, "texture vertices out of range", p.firstTexVertex, p.vertexCount,
            v_.texVertices().size());
      index(kLev1Polygons, i, "plane out of range", p.plane, planes.size());
      // Zero passes, and any other id has to lie between the two lightmap bounds, both included.
      if (p.lightmap != 0 && (p.lightmap < kLev1LightmapFirst || p.lightmap > kLev1LightmapLast))
        fail(kLev1Polygons, i, "lightmap id out of range", p.lightmap);
      if (p.group > 31) fail(kLev1Polygons, i, "visibility group above 31", p.group);
    }
    const auto texVertices = v_.texVertices();
    for (uint32_t i = 0; i < texVertices.size(); ++i) {
      const TXlev1TexVertex& t = texVertices[i];
      index(kLev1TexVertices, i, "vertex out of range", t.vertex, vertices.size());
      // Two calls are needed because the integer colour sits between u, v and lu, lv and must not
      // be tested as a float.
      finiteOr(kLev1TexVertices, i, &t.u, 2);
      finiteOr(kLev1TexVertices, i, &t.lu, 2);
    }
  }

  void blocks() const {
    const auto blocks = v_.blocks();
    const auto order = v_.polyOrder();
    for (uint32_t i = 0; i < blocks.size(); ++i) {
      const TXlev1Block& b = blocks[i];
      // Only the upper limit is tested here; a negative count is caught by the range check that
      // follows.
      if (b.vertexCount > kLev1MaxBlockVertices) fail(kLev1Blocks, i, "more than 10240 vertices", b.vertexCount);
      range(kLev1Blocks, i, "vertices out of range", b.firstVertex, b.vertexCount, v_.vertices().size());
      range(kLev1Blocks, i, "polygons out of range", b.firstPolygon, b.polygonCount, v_.polygons().size());
      // The order list has no count of its own: it holds one entry per polygon, hence polygonCount
      // again.
      range(kLev1Blocks, i, "polygon order list out of range", b.firstOrder, b.polygonCount, order.size());
      range(kLev1Blocks, i, "portals out of range", b.firstPortal, b.portalCount, v_.portals().size());
      index(kLev1Blocks, i, "medium out of range", b.medium, v_.media().size(), -1);
      range(kLev1Blocks, i, "bounding planes out of range", b.firstPlane, b.planeCount, v_.planes().size());
      range(kLev1Blocks, i, "lens-flare points out of range", b.firstFlare, b.flareCount, v_.flares().size());
      range(kLev1Blocks, i, "solids out of range", b.firstSolid, b.solidCount, v_.solids().size());
      // Six floats run from boxMin through boxMax, which relies on the two being adjacent.
      finiteOr(kLev1Blocks, i, b.boxMin, 6);
      // The order list of a block is a permutation of its polygons.
      std::vector<uint8_t> seen(size_t(b.polygonCount), 0);
      for (int32_t k = 0; k < b.polygonCount; ++k) {
        const int32_t p = order[int64_t(b.firstOrder) + k];
        // Entries are relative to the block's first polygon. As there are exactly polygonCount of
        // them, being in range and distinct means each polygon occurs once: for three polygons 2,
        // 0, 1 passes, while 2, 0, 2 fails at the third entry.
        if (p < 0 || p >= b.polygonCount || seen[size_t(p)])
          fail(kLev1PolyOrder, int64_t(b.firstOrder) + k, "not a permutation of the block's polygons", p);
        seen[size_t(p)] = 1;
      }
      const auto flares = v_.flares().range(b.firstFlare, b.flareCount);
      // Flare vertices are level-wide indices, so they are compared with the block's vertex range
      // and not with its vertex count alone.
      for (uint32_t k = 0; k < flares.size(); ++k)
        if (flares[k].vertex < b.firstVertex || flares[k].vertex >= b.firstVertex + b.vertexCount)
          fail(kLev1Flares, int64_t(b.firstFlare) + k, "vertex outside its block's range", flares[k].vertex);
    }
  }

  // The texture vertices of a block's polygons and portals stay inside the block's vertex range.
  void polygonVertices(uint32_t block, const TXlev1Block& b, int32_t polygon) const {
    // Expects a level-wide polygon index, and relies on geometry() having proved the polygon's
    // texture vertex range.
    const TXlev1Polygon& p = v_.polygons()[polygon];
    for (int32_t k = 0; k < p.vertexCount; ++k) {
      const int64_t t = int64_t(p.firstTexVertex) + k;
      const int32_t vertex = v_.texVertices()[t].vertex;
      if (vertex < b.firstVertex || int64_t(vertex) >= int64_t(b.firstVertex) + b.vertexCount)
        fail(kLev1TexVertices, t, "vertex outside its block's range", vertex);
    }
    (void)block;
  }

  void portalsAndTexVertices() const {
    const auto portals = v_.portals();
    for (uint32_t i = 0; i < portals.size(); ++i) {
      // Must come before the block loop below, which looks up polygons through these portal
      // entries.
      index(kLev1Portals, i, "polygon out of range", portals[i].polygon, v_.polygons().size());
      // Negative targets down to kLev1PortalBrokenMirror (-2) are special values and pass; from 0
      // up the target has to be an existing block.
      if (portals[i].target < kLev1PortalBrokenMirror ||
          (portals[i].target >= 0 && uint64_t(portals[i].target) >= v_.blocks().size()))
        fail(kLev1Portals, i, "portal target out of range", portals[i].target);
      index(kLev1Portals, i, "door entity slot out of range", portals[i].door, uint64_t(h_.entitySlots), -1);
    }
    const auto blocks = v_.blocks();
    for (uint32_t i = 0; i < blocks.size(); ++i) {
      const TXlev1Block& b = blocks[i];
      for (int32_t k = 0; k < b.polygonCount; ++k) polygonVertices(i, b, b.firstPolygon + k);
      // A portal's polygon is held to the vertex range of the block that owns the portal, just
      // like the block's own polygons.
      for (int32_t k = 0; k < b.portalCount; ++k) polygonVertices(i, b, portals[int64_t(b.firstPortal) + k].polygon);
    }
  }

  void navigation() const {
    const auto points = v_.navPoints();
    for (uint32_t i = 0; i < points.size(); ++i) {
      const TXlev1NavPoint& p = points[i];
      // The search stops at the 16 bytes of the field. Without a terminator, reading the name as a
      // string would run on into pos.
      if (!std::memchr(p.name, 0, sizeof p.name)) fail(kLev1NavPoints, i, "name not terminated", 16);
      finiteOr(kLev1NavPoints, i, p.pos, 3);
      range(kLev1NavPoints, i, "connections out of range", p.firstLink, p.linkCount, v_.navLinks().size());
    }
    const auto links = v_.navLinks();
    for (uint32_t i = 0; i < links.size(); ++i)
      index(kLev1NavLinks, i, "target point out of range", links[i].target, points.size());
  }

  void extras() const {
    const auto table = v_.entityBlocks();
    // With 10 room blocks and 12 blocks in total, 10 and 11 are accepted while 9 and 12 fail; -1
    // marks a slot without geometry.
    for (uint32_t i = 0; i < table.size(); ++i)
      if (table[i] != -1 && (table[i] < h_.roomBlocks || uint64_t(table[i]) >= v_.blocks().size()))
        fail(kLev1EntityBlocks, i, "block not an entity geometry block", table[i]);
    const auto lights = v_.lights();
    for (uint32_t i = 0; i < lights.size(); ++i) {
      // Sixteen floats span pos through colour2, stopping before the integer style. A field
      // inserted among them changes what this count covers.
      finiteOr(kLev1Lights, i, lights[i].pos, 16);
      if (lights[i].style != -1 && (lights[i].style < 1 || lights[i].style > 255))
        fail(kLev1Lights, i, "style not -1 or 1..255", lights[i].style);
    }
    const auto flares = v_.flares();
    for (uint32_t i = 0; i < flares.size(); ++i) {
      // blocks() sees just the flares inside some block's range, so this pass also covers records
      // that no block claims.
      index(kLev1Flares, i, "vertex out of range", flares[i].vertex, v_.vertices().size());
      finiteOr(kLev1Flares, i, &flares[i].size1, 2);
    }
    const auto media = v_.media();
    // Nine floats run from the fog colour through force; the integer fields after them are left
    // out.
    for (uint32_t i = 0; i < media.size(); ++i) finiteOr(kLev1Media, i, media[i].fog.colour, 9);
  }

  uint32_t id_;
  // Both references point at data owned elsewhere, h_ directly into the level bytes, so the
  // validator must not outlive the view.
  const CXlev1View& v_;
  const TXlev1& h_;
};

}  // namespace
}  // namespace xlev1_format

// An unknown section number yields a generic word instead of reading past the name table.
const char* GLlev1SectionName(int section) {
  using namespace xlev1_format;
  return section >= 0 && section < kLev1SectionCount ? kSectionNames[section] : "section";
}

// Must not return: the table's operator[] goes straight on to read the element after this call.
void GLlev1IndexFault(const char* table, int64_t index, uint64_t count) {
  D_crash("Level: %s index %" PRId64 " outside 0..%" PRIu64, table, index, count);
  __builtin_unreachable();
}

CXlev1View::CXlev1View(std::span<uint8_t> bytes) : bytes_(bytes) {
  // The size has to be known before the header pointer is used, since the header is read in place
  // and not copied.
  if (bytes.size() < sizeof(TXlev1)) D_crash("Level: block of %zu bytes shorter than its header", bytes.size());
  if (reinterpret_cast<uintptr_t>(bytes.data()) % 4) D_crash("Level: block not 4-byte aligned");
  header_ = reinterpret_cast<TXlev1*>(bytes.data());
  // Section extents: up to the next higher non-zero offset, else the block's end.
  const uint64_t size = bytes.size();
  for (int s = 0; s < kLev1SectionCount; ++s) {
    const uint64_t off = header_->section[s];
    // A skipped section keeps its null base and zero extent, so its table is simply empty.
    if (off == 0 || off > size) continue;
    uint64_t end = size;
    // Offsets may come in any order, so the nearest higher one is searched for. In a block of 1000
    // bytes with offsets 148, 400 and 700, the extents are 252, 300 and 300. Sections with equal
    // offsets do not cut each other, and an offset past the end never becomes `end`.
    for (int t = 0; t < kLev1SectionCount; ++t) {
      const uint64_t other = header_->section[t];
      if (other > off && other < end) end = other;
    }
    offset_[s] = off;
    extent_[s] = end - off;
    base_[s] = bytes.data() + off;
  }
}

void TXlev1Anchor::require() const {
  if (!live()) D_crash("Level: level data left the cache while in use");
}

// The anchor is checked at the moment of the call. A reference kept from here is not checked
// again, so fetch it anew after anything that may free the entry.
TXlev1& CXlev1View::header() const {
  if (!header_) D_crash("Level: no level data");
  anchor_.require();
  return *header_;
}

// Copies the pointer and sizes, not the records, so the bytes behind `from` must stay in place
// while this view is used. The anchor of `from` is not taken over; later table calls check this
// view's own anchor.
void CXlev1View::borrow(int section, const CXlev1View& from) {
  base_[section] = from.base_[section];
  offset_[section] = from.offset_[section];
  extent_[section] = from.extent_[section];
}

int CXlev1EntityView::count() const { return int(CXlev1Bytes(bytes()).u32(0)); }

TXlev1EntityRecord CXlev1EntityView::record(int entity) const {
  if (entity < 0 || entity >= count()) GLlev1IndexFault("entity", entity, uint64_t(count()));
  const CXlev1Bytes b(bytes());
  // Records follow the 4-byte count at 16 bytes each, so entity 2 starts at byte 36. The fields
  // are loaded through CXlev1Bytes, which copes with unaligned data.
  const uint64_t at = 4 + uint64_t(entity) * 16;
  return {b.u32(at), b.u32(at + 4), b.u32(at + 8), b.u32(at + 12)};
}

TXlev1Prop CXlev1EntityView::prop(const TXlev1EntityRecord& record, uint32_t n) const {
  if (n >= record.propCount) GLlev1IndexFault("property", n, record.propCount);
  const CXlev1Bytes b(bytes());
  // firstProp counts 8-byte units from byte 4, with the entity records included in the count. For
  // firstProp 6 and n = 1 the property lies at 4 + 7 * 8 = byte 60.
  const uint64_t at = 4 + (uint64_t(record.firstProp) + n) * 8;
  return {b.u32(at), b.u32(at + 4)};
}

const char* CXlev1EntityView::value(const TXlev1Prop& prop) const {
  const uint64_t at = 4 + uint64_t(prop.value);
  const std::span<const uint8_t> b = bytes();
  // The terminator must lie inside the entry, so that the caller can read the result as a plain C
  // string. The pointer leads into the entry itself and is good only as long as those bytes are.
  if (at >= b.size() || !std::memchr(b.data() + at, 0, b.size() - at))
    GLlev1IndexFault("property value", int64_t(prop.value), b.size());
  return reinterpret_cast<const char*>(b.data() + at);
}

void GLlev1Validate(uint32_t id, std::span<const uint8_t> level) {
  using namespace xlev1_format;
  if (level.size() < sizeof(TXlev1))
    D_crash("Level #%08x: truncated entry (%zu bytes, the header needs %zu)", id, level.size(), sizeof(TXlev1));
  if (reinterpret_cast<uintptr_t>(level.data()) % 4) D_crash("Level #%08x: entry not 4-byte aligned", id);
  TXlev1 header;
  std::memcpy(&header, level.data(), sizeof header);
  // Returning here does not mean the level passed: nothing has been checked yet, and
  // GLlev1CheckVersion is what rejects the other version.
  if (header.version != kLev1Version) return;
  for (int s = 0; s < kLev1SectionCount; ++s) {
    const uint64_t off = header.section[s];
    if (off == 0) continue;
    // These tests come before the view is built because its constructor skips an offset past the
    // end without a word. An offset equal to the entry size is allowed and gives an empty section.
    const char* what = off < sizeof(TXlev1) ? "offset inside the header"
                       : off > level.size() ? "offset past the end"
                       : off % 4            ? "offset not 4-byte aligned"
                                            : nullptr;
    if (what)
      D_crash("Level #%08x: %s: %s (%" PRIu64 " of %zu bytes)", id, GLlev1SectionName(s), what, off, level.size());
  }
  // The pass only reads through the view.
  const CXlev1View view(std::span<uint8_t>(const_cast<uint8_t*>(level.data()), level.size()));
  Validator(id, view).run();
}

// Complements GLlev1Validate, which returns quietly on a foreign version.
void GLlev1CheckVersion(const TXlev1& header) {
  if (header.version != kLev1Version)
    D_crash("Falsche Level-Versionsnummer (%i statt %i)", int(header.version), int(kLev1Version));
}

void GLlev1ValidateEntities(uint32_t id, std::span<const uint8_t> entities, const CXlev1View& level) {
  if (entities.size() < 4) D_crash("Entities #%08x: truncated entry (%zu bytes)", id, entities.size());
  const CXlev1Bytes b(entities);
  const uint64_t count = b.u32(0);
  // Whole 8-byte units after the count; a shorter tail is not counted. An entry of 100 bytes has
  // (100 - 4) / 8 = 12 units, enough for 6 entity records of two units each.
  const uint64_t units = (entities.size() - 4) / 8;
  if (2 * count > units)
    D_crash("Entities #%08x: %" PRIu64 " entities need %" PRIu64 " units, the entry holds %" PRIu64 " (truncated)", id,
            count, 2 * count, units);
  const TXlev1& h = level.header();
  // Equal counts also keep table[i] in the loop below within bounds, because a validated level has
  // as many table entries as entity slots.
  if (count != uint64_t(std::max(h.entitySlots, 0)))
    D_crash("Entities #%08x: entity count %" PRIu64 " differs from the level's entity slot count (%d)", id, count,
            h.entitySlots);
  const CXlev1EntityView view(entities);
  const auto table = level.entityBlocks();
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t at = 4 + uint64_t(i) * 16;
    const uint64_t first = b.u32(at + 4), props = b.u32(at + 8), geometry = b.u32(at + 12);
    // The fields are 32-bit but added in 64 bits, so a huge first unit cannot wrap round and slip
    // under the limit.
    if (first + props > units)
      D_crash(
          "Entities #%08x: entity %u: properties past the end (first unit "
          "%" PRIu64 ", %" PRIu64 " properties)",
          id, i, first, props);
    // Geometry numbers start at 1 and count from the first block after the rooms: with 10 room
    // blocks, 1 means block 10 and 2 means block 11, while 0 becomes the table's -1.
    const int64_t expected = geometry == 0 ? -1 : int64_t(h.roomBlocks) + int64_t(geometry) - 1;
    if (table[i] != expected)
      D_crash("Entities #%08x: entity %u: geometry number %" PRIu64 " disagrees with the entity-to-block table (%d)",
              id, i, geometry, table[i]);
    for (uint64_t p = 0; p < props; ++p) {
      // The final + 4 skips the property's key to reach its value, a byte offset counted from byte
      // 4 of the entry.
      const uint64_t value = b.u32(4 + (first + p) * 8 + 4);
      const uint64_t start = 4 + value;
      // Has to precede the terminator search, whose length entities.size() - start would wrap for
      // a start past the end.
      if (start >= entities.size())
        D_crash("Entities #%08x: entity %u property %" PRIu64 ": value offset past the end (%" PRIu64 ")", id, i, p,
                value);
      if (!std::memchr(entities.data() + start, 0, entities.size() - start))
        D_crash("Entities #%08x: entity %u property %" PRIu64 ": unterminated value (offset %" PRIu64 ")", id, i, p,
                value);
    }
  }
  (void)view;
}
