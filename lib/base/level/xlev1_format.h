// Level data as stored: the records of the level geometry entry and the entity entry, and the one checked accessor
// through which the engine reads them in place (sections bounded, indices checked).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

inline constexpr uint32_t kLev1Version = 20;
inline constexpr uint32_t kLev1FlagHalfIntensity = 0x1;
inline constexpr int kLev1MaxPolygonVertices = 90;
inline constexpr int kLev1MaxBlockVertices = 10240;
inline constexpr uint32_t kLev1LightmapFirst = 0xC0000000u;
inline constexpr uint32_t kLev1LightmapLast = 0xC3FFFFFFu;
inline constexpr uint32_t kLev1LightmapRawOffset = 0x08000000u;
inline constexpr uint32_t kLev1EntityIdOffset = 256;

// The 24 section offsets of the header, in stored order (header byte 52 + 4 * section).
enum TXlev1Section : int {
  kLev1OctNodes,
  kLev1Leaves,
  kLev1Vertices,
  kLev1Materials,
  kLev1Blocks,
  kLev1Polygons,
  kLev1Solids,
  kLev1LeafSolids,
  kLev1LeafBlocks,
  kLev1Planes,
  kLev1Portals,
  kLev1TexVertices,
  kLev1NavPoints,
  kLev1EntityBlocks,
  kLev1NavLinks,
  kLev1Lights,
  kLev1LightList,
  kLev1PolyOrder,
  kLev1Spare124,
  kLev1Flares,
  kLev1Spare132,
  kLev1Spare136,
  kLev1Media,
  kLev1VisGroups,
  kLev1SectionCount
};

// Level header (the start of the level entry's payload).
struct TXlev1 {
  uint32_t version;
  uint32_t flags;
  float boxMin[3];
  float boxMax[3];
  int32_t entitySlots;
  int32_t roomBlocks;
  int32_t lightCount;
  int32_t materialCount;
  int32_t navCount;
  uint32_t section[kLev1SectionCount];  // offsets from the header start, 0 = absent
};

struct TXlev1OctNode {
  float split[3];
  int32_t child[8];  // > 0 node, 0 empty cell, bit 31 set: leaf index in the low
                     // 31 bits
};

struct TXlev1Leaf {
  int32_t solidCount, firstSolid;
  int32_t blockCount, firstBlock;
  int32_t lightCount, firstLight;
  int32_t groupCount, firstGroup;
};

struct TXlev1Vertex {
  float x, y, z;
};

inline constexpr uint32_t kLev1MatBlend = 0x1;
inline constexpr uint32_t kLev1MatBreakable = 0x8;
inline constexpr uint32_t kLev1MatFullBright = 0x100;
inline constexpr uint32_t kLev1MatInvisible = 0x10000;
inline constexpr uint32_t kLev1MatMirrorCloses = 0x20000;
inline constexpr uint32_t kLev1MatNeverSolid = 0x40000;

struct TXlev1Material {
  uint32_t texture;
  uint32_t flags;
  uint32_t groupMask;
  uint32_t key;
  float friction;
  int32_t sound;
  uint32_t alpha;
  int32_t replacement;
};

struct TXlev1Block {
  uint32_t key;
  int32_t firstVertex, vertexCount;
  int32_t firstPolygon, polygonCount;
  int32_t firstOrder;
  int32_t firstPortal, portalCount;
  int32_t medium;
  int32_t firstPlane, planeCount;
  int32_t firstFlare, flareCount;
  int32_t firstSolid, solidCount;
  float boxMin[3];
  float boxMax[3];
};

struct TXlev1Polygon {
  int32_t vertexCount;
  int32_t firstTexVertex;
  uint32_t lightmap;
  int32_t plane;
  uint8_t group;
  uint8_t unused[3];
};

struct TXlev1Solid {
  int32_t firstPlane, planeCount;
  float centre[3];
  uint32_t unused;
};

// n·p + d = 0; n·p + d > 0 is outside.
struct TXlev1Border {
  float normal[3];
  float d;
  int32_t material;
};

inline constexpr int32_t kLev1PortalClosed = -1;
inline constexpr int32_t kLev1PortalBrokenMirror = -2;

struct TXlev1Portal {
  int32_t polygon;
  int32_t target;
  int32_t door;
};

struct TXlev1TexVertex {
  int32_t vertex;
  float u, v;
  uint32_t colour;
  float lu, lv;
};

struct TXlev1NavPoint {
  int32_t value1;
  char name[16];
  float pos[3];
  int32_t value2;
  int32_t firstLink, linkCount;
};

struct TXlev1NavLink {
  int32_t target;
  int32_t a, b;
};

// Level light, placed by the compiler and read by the host.
struct TXlev1Light {
  float pos[3];
  float dir[3];
  float cone;
  float range;
  float exponent;
  float intensity;
  float colour[3];
  float colour2[3];
  int32_t style;  // -1 unstyled, else light layer 1..255
};

struct TXlev1Flare {
  int32_t vertex;
  uint32_t texture;
  float size1, size10;
};

struct TXlev1VisGroup {
  int32_t block;
  uint32_t mask;
};

struct TXlev1FogDistance {
  float colour[3];
  float start, end;
  float scale;  // 1 / (end - start)
  float force[3];
  int32_t rain;
  int32_t sample;
  int32_t param1, param2;
};

struct TXlev1Medium {
  int32_t content;
  TXlev1FogDistance fog;
};

static_assert(sizeof(TXlev1) == 148 && offsetof(TXlev1, entitySlots) == 32 && offsetof(TXlev1, lightCount) == 40);
static_assert(offsetof(TXlev1, section) == 52 && offsetof(TXlev1, section[kLev1VisGroups]) == 144);
static_assert(offsetof(TXlev1, section[kLev1Lights]) == 112 && offsetof(TXlev1, section[kLev1LightList]) == 116);
static_assert(sizeof(TXlev1OctNode) == 44 && offsetof(TXlev1OctNode, child) == 12);
static_assert(sizeof(TXlev1Leaf) == 32 && offsetof(TXlev1Leaf, lightCount) == 16 &&
              offsetof(TXlev1Leaf, firstLight) == 20);
static_assert(sizeof(TXlev1Vertex) == 12);
static_assert(sizeof(TXlev1Material) == 32 && offsetof(TXlev1Material, friction) == 16 &&
              offsetof(TXlev1Material, replacement) == 28);
static_assert(sizeof(TXlev1Block) == 84 && offsetof(TXlev1Block, medium) == 32 &&
              offsetof(TXlev1Block, firstSolid) == 52 && offsetof(TXlev1Block, boxMin) == 60 &&
              offsetof(TXlev1Block, boxMax) == 72);
static_assert(sizeof(TXlev1Polygon) == 20 && offsetof(TXlev1Polygon, plane) == 12 &&
              offsetof(TXlev1Polygon, group) == 16);
static_assert(sizeof(TXlev1Solid) == 24 && offsetof(TXlev1Solid, centre) == 8);
static_assert(sizeof(TXlev1Border) == 20 && offsetof(TXlev1Border, d) == 12 && offsetof(TXlev1Border, material) == 16);
static_assert(sizeof(TXlev1Portal) == 12);
static_assert(sizeof(TXlev1TexVertex) == 24 && offsetof(TXlev1TexVertex, colour) == 12 &&
              offsetof(TXlev1TexVertex, lu) == 16);
static_assert(sizeof(TXlev1NavPoint) == 44 && offsetof(TXlev1NavPoint, pos) == 20 &&
              offsetof(TXlev1NavPoint, firstLink) == 36);
static_assert(sizeof(TXlev1NavLink) == 12);
static_assert(sizeof(TXlev1Light) == 68 && offsetof(TXlev1Light, cone) == 24 && offsetof(TXlev1Light, colour) == 40 &&
              offsetof(TXlev1Light, style) == 64);
static_assert(sizeof(TXlev1Flare) == 16);
static_assert(sizeof(TXlev1VisGroup) == 8);
static_assert(sizeof(TXlev1FogDistance) == 52 && sizeof(TXlev1Medium) == 56 && offsetof(TXlev1Medium, fog) == 4);
static_assert(offsetof(TXlev1Medium, fog.start) == 16 && offsetof(TXlev1Medium, fog.scale) == 24 &&
              offsetof(TXlev1Medium, fog.force) == 28 && offsetof(TXlev1Medium, fog.rain) == 40 &&
              offsetof(TXlev1Medium, fog.param2) == 52);

// Record size of each section; 1 for the sections nobody reads.
inline constexpr uint32_t kLev1RecordSize[kLev1SectionCount] = {44, 32, 12, 32, 84, 20, 24, 4,  4, 20, 12, 24,
                                                                44, 4,  12, 68, 4,  4,  1,  16, 1, 1,  56, 8};
// Section name for messages.
const char* GLlev1SectionName(int section);

// Fatal error: an index outside a table (in all builds).
[[noreturn]] void GLlev1IndexFault(const char* table, int64_t index, uint64_t count);

// A table of records inside a level: element access checks the index.
template <class T>
class CXlev1Table {
 public:
  CXlev1Table() = default;
  CXlev1Table(T* data, uint32_t count, const char* name) : data_(data), count_(count), name_(name) {}

  uint32_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  bool has(int64_t i) const { return i >= 0 && uint64_t(i) < count_; }
  T& operator[](int64_t i) const {
    if (!has(i)) GLlev1IndexFault(name_, i, count_);
    return data_[i];
  }
  // The records first .. first+count-1, checked against this table.
  CXlev1Table range(int64_t first, int64_t count) const {
    if (count == 0) return CXlev1Table(data_, 0, name_);
    if (count < 0 || !has(first) || !has(first + count - 1))
      GLlev1IndexFault(name_, first + (count > 0 ? count - 1 : count), count_);
    return CXlev1Table(data_ + first, uint32_t(count), name_);
  }
  T* begin() const { return data_; }
  T* end() const { return data_ + count_; }
  const char* name() const { return name_; }

 private:
  T* data_ = nullptr;
  uint32_t count_ = 0;
  const char* name_ = "";
};

// Read-only view of raw bytes with bounds-checked little-endian loads (for unaligned data).
class CXlev1Bytes {
 public:
  CXlev1Bytes() = default;
  explicit CXlev1Bytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t size() const { return bytes_.size(); }
  bool has(uint64_t offset, uint64_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }
  uint8_t u8(uint64_t offset) const { return load<uint8_t>(offset); }
  uint16_t u16(uint64_t offset) const { return load<uint16_t>(offset); }
  uint32_t u32(uint64_t offset) const { return load<uint32_t>(offset); }
  std::span<const uint8_t> span() const { return bytes_; }

 private:
  template <class T>
  T load(uint64_t offset) const {
    if (!has(offset, sizeof(T))) GLlev1IndexFault("byte", int64_t(offset), bytes_.size());
    T value;
    std::memcpy(&value, bytes_.data() + offset, sizeof(T));
    return value;
  }
  std::span<const uint8_t> bytes_;
};

// The cache variable a view's bytes were taken from (a locked entry pointer). The cache nulls the variable when
// it frees the entry, so a view that holds it sees that and never reads the space another item took.
struct TXlev1Anchor {
  void* const* holder = nullptr;  // none: the bytes are the caller's own
  const void* held = nullptr;
  bool live() const { return !holder || *holder == held; }
  // Fatal when the anchored entry left the cache.
  void require() const;
};

// The accessor over a level-shaped block (a level entry's payload or an entity's private copy). A section runs to the
// next higher non-zero offset or the block's end; its count is extent / record size. Construction never reads outside
// the block; an offset past the end gives an empty section (the validation pass reports it). The block must be 4-byte
// aligned. A block that holds only some tables (an entity's private copy) sets the other offsets to 0 and borrows
// those tables from its level, so that foreign offsets never cut its own sections short.
class CXlev1View {
 public:
  CXlev1View() = default;
  explicit CXlev1View(std::span<uint8_t> bytes);

  bool valid() const { return header_ != nullptr && anchor_.live(); }
  TXlev1& header() const;
  std::span<uint8_t> bytes() const {
    anchor_.require();
    return bytes_;
  }
  // Ties the view to the cache variable holding its entry: once the cache frees the entry, every read is fatal.
  void anchor(void* const* holder) { anchor_ = {holder, *holder}; }
  // Byte extent of a section (0 when absent).
  uint64_t sectionOffset(int section) const { return offset_[section]; }
  uint64_t sectionExtent(int section) const { return extent_[section]; }

  CXlev1Table<TXlev1OctNode> nodes() const { return table<TXlev1OctNode>(kLev1OctNodes); }
  CXlev1Table<TXlev1Leaf> leaves() const { return table<TXlev1Leaf>(kLev1Leaves); }
  CXlev1Table<TXlev1Vertex> vertices() const { return table<TXlev1Vertex>(kLev1Vertices); }
  CXlev1Table<TXlev1Material> materials() const { return table<TXlev1Material>(kLev1Materials); }
  CXlev1Table<TXlev1Block> blocks() const { return table<TXlev1Block>(kLev1Blocks); }
  CXlev1Table<TXlev1Polygon> polygons() const { return table<TXlev1Polygon>(kLev1Polygons); }
  CXlev1Table<TXlev1Solid> solids() const { return table<TXlev1Solid>(kLev1Solids); }
  CXlev1Table<int32_t> leafSolids() const { return table<int32_t>(kLev1LeafSolids); }
  CXlev1Table<int32_t> leafBlocks() const { return table<int32_t>(kLev1LeafBlocks); }
  CXlev1Table<TXlev1Border> planes() const { return table<TXlev1Border>(kLev1Planes); }
  CXlev1Table<TXlev1Portal> portals() const { return table<TXlev1Portal>(kLev1Portals); }
  CXlev1Table<TXlev1TexVertex> texVertices() const { return table<TXlev1TexVertex>(kLev1TexVertices); }
  CXlev1Table<TXlev1NavPoint> navPoints() const { return table<TXlev1NavPoint>(kLev1NavPoints); }
  CXlev1Table<int32_t> entityBlocks() const { return table<int32_t>(kLev1EntityBlocks); }
  CXlev1Table<TXlev1NavLink> navLinks() const { return table<TXlev1NavLink>(kLev1NavLinks); }
  CXlev1Table<TXlev1Light> lights() const { return table<TXlev1Light>(kLev1Lights); }
  CXlev1Table<int32_t> lightList() const { return table<int32_t>(kLev1LightList); }
  CXlev1Table<int32_t> polyOrder() const { return table<int32_t>(kLev1PolyOrder); }
  CXlev1Table<TXlev1Flare> flares() const { return table<TXlev1Flare>(kLev1Flares); }
  CXlev1Table<TXlev1Medium> media() const { return table<TXlev1Medium>(kLev1Media); }
  CXlev1Table<TXlev1VisGroup> visGroups() const { return table<TXlev1VisGroup>(kLev1VisGroups); }

  // Per-leaf and per-block lists.
  CXlev1Table<int32_t> leafSolidsOf(const TXlev1Leaf& leaf) const {
    return leafSolids().range(leaf.firstSolid, leaf.solidCount);
  }
  CXlev1Table<int32_t> leafBlocksOf(const TXlev1Leaf& leaf) const {
    return leafBlocks().range(leaf.firstBlock, leaf.blockCount);
  }
  CXlev1Table<int32_t> leafLightsOf(const TXlev1Leaf& leaf) const {
    return lightList().range(leaf.firstLight, leaf.lightCount);
  }
  CXlev1Table<TXlev1Border> blockPlanes(const TXlev1Block& b) const {
    return planes().range(b.firstPlane, b.planeCount);
  }
  CXlev1Table<TXlev1Polygon> blockPolygons(const TXlev1Block& b) const {
    return polygons().range(b.firstPolygon, b.polygonCount);
  }
  CXlev1Table<TXlev1Portal> blockPortals(const TXlev1Block& b) const {
    return portals().range(b.firstPortal, b.portalCount);
  }
  CXlev1Table<TXlev1Solid> blockSolids(const TXlev1Block& b) const {
    return solids().range(b.firstSolid, b.solidCount);
  }
  CXlev1Table<TXlev1TexVertex> polygonTexVertices(const TXlev1Polygon& p) const {
    return texVertices().range(p.firstTexVertex, p.vertexCount);
  }

  // Points a section at another block's table (an entity copy shares the level's materials, say).
  void borrow(int section, const CXlev1View& from);

 private:
  template <class T>
  CXlev1Table<T> table(int section) const {
    anchor_.require();
    return CXlev1Table<T>(reinterpret_cast<T*>(base_[section]), uint32_t(extent_[section] / sizeof(T)),
                          GLlev1SectionName(section));
  }

  std::span<uint8_t> bytes_;
  TXlev1Anchor anchor_;
  TXlev1* header_ = nullptr;
  uint8_t* base_[kLev1SectionCount] = {};
  uint64_t offset_[kLev1SectionCount] = {};
  uint64_t extent_[kLev1SectionCount] = {};
};

// Entity entry: u32 count N, then 8-byte units; N records of two units, then properties and strings.
struct TXlev1EntityRecord {
  uint32_t classKey;
  uint32_t firstProp;  // unit index
  uint32_t propCount;
  uint32_t geometry;  // block - room blocks + 1; 0 = none
};
struct TXlev1Prop {
  uint32_t key;
  uint32_t value;  // byte offset from byte 4
};
static_assert(sizeof(TXlev1EntityRecord) == 16 && sizeof(TXlev1Prop) == 8);

// The accessor over an entity entry (validated first by GLlev1ValidateEntities).
class CXlev1EntityView {
 public:
  CXlev1EntityView() = default;
  explicit CXlev1EntityView(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool valid() const { return bytes_.size() >= 4 && anchor_.live(); }
  // Ties the view to the cache variable holding its entry: once the cache frees the entry, every read is fatal.
  void anchor(void* const* holder) { anchor_ = {holder, *holder}; }
  int count() const;
  TXlev1EntityRecord record(int entity) const;
  TXlev1Prop prop(const TXlev1EntityRecord& record, uint32_t n) const;
  // The zero-terminated value string of a property.
  const char* value(const TXlev1Prop& prop) const;
  std::span<const uint8_t> bytes() const {
    anchor_.require();
    return bytes_;
  }

 private:
  std::span<const uint8_t> bytes_;
  TXlev1Anchor anchor_;
};

// The validation pass over a level entry's payload: reports the first fault through D_crash, naming the entry id, the
// section, the record and the bad value. A version other than 20 is left to the loader.
void GLlev1Validate(uint32_t id, std::span<const uint8_t> level);
// Fatal unless the level header carries version 20 ("Falsche Level-Versionsnummer (19 statt 20)").
void GLlev1CheckVersion(const TXlev1& header);
// Validates an entity entry and cross-checks it with its (validated) level.
void GLlev1ValidateEntities(uint32_t id, std::span<const uint8_t> entities, const CXlev1View& level);
