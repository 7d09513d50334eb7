// Model data as stored: the records of static meshes (obj3) and animated objects (spr3), the checked accessors the
// engine reads them through in place, the one primitive-stream walker, and the validation pass run on load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

inline constexpr unsigned kObj3Kind = 9, kObj3Class = 17;
inline constexpr unsigned kSpr3Kind = 7, kSpr3Class = 15;
inline constexpr int kSpr3GeneratorPriority = 9990;

inline constexpr uint32_t kSpr3FlagGroups = 0x400;
inline constexpr uint32_t kSpr3FlagExtension = 0x800;
inline constexpr int kSpr3MaxVariables = 16;
inline constexpr int kSpr3MaxParts = 255;
inline constexpr int kSpr3MaxOps = 15;
inline constexpr uint8_t kSpr3Marker = 0xFF;
inline constexpr int kObj3MaxLods = 8;
inline constexpr uint32_t kObj3FlagBillboard = 0x1;

// Marker kinds (byte 2 of a marker record).
enum : int { kSpr3MarkRoot = 0, kSpr3MarkCheck = 1, kSpr3MarkPart = 2, kSpr3MarkMerge = 3 };

// Op word codes (low byte).
inline constexpr uint32_t kSpr3OpVariable = 0x01;
inline constexpr uint32_t kSpr3OpAxisMask = 0x06;
inline constexpr uint32_t kSpr3OpAxisSpecial = 0x06;
inline constexpr uint32_t kSpr3OpKindMask = 0x38;
inline constexpr uint32_t kSpr3OpTranslate = 0x00;
inline constexpr uint32_t kSpr3OpScale = 0x08;
inline constexpr uint32_t kSpr3OpRotate = 0x10;

// Stream codes: low 10 bits vertex index, flags in the high byte.
inline constexpr uint16_t kObj3CodeVertexMask = 0x3FF;
inline constexpr uint16_t kObj3CodeLast = 0x0800;
inline constexpr uint16_t kObj3CodeTex1 = 0x1000;
inline constexpr uint16_t kObj3CodeFaceNormal = 0x2000;
inline constexpr uint16_t kObj3CodeVertexNormal = 0x4000;
inline constexpr uint16_t kObj3CodeLightCache = 0x8000;
// Block kind byte.
inline constexpr uint8_t kObj3BlockList = 0x04;
inline constexpr uint8_t kObj3BlockFan = 0x02;
inline constexpr uint8_t kObj3BlockGouraud = 0x10;
inline constexpr uint8_t kObj3BlockFlatClip = 0x20;
// Material flags.
inline constexpr uint32_t kObj3MatSpecular = 0x1;
inline constexpr uint32_t kObj3MatTwoSided = 0x2;
inline constexpr uint32_t kObj3MatBlend = 0x40;
inline constexpr uint32_t kObj3MatLocalLight = 0x80000;
inline constexpr uint32_t kObj3MatBigNormals = 0x100000;
inline constexpr uint32_t kObj3MatClamp = 0x200000;
inline constexpr uint32_t kObj3MatLightBlended = 0x400000;

// A caller's animation variable.
struct TXspr3Var {
  uint32_t key;
  float value;
};

struct TXspr3VarSlot {
  uint32_t key;
  uint8_t op;
  uint8_t reserved[3];
};

// Animated object header; the F frame offsets follow at 568.
struct TXspr3 {
  uint32_t flags;
  float duration;
  float boxMin[3];
  float boxMax[3];
  uint32_t unused32;
  uint32_t meshCount;
  uint32_t meshTable;
  uint32_t varCount;
  TXspr3VarSlot vars[kSpr3MaxVariables];
  uint32_t texAnimBase;
  uint32_t texAnim[16][6];
  uint32_t frameCount;
};

// Key frame; P part records follow at 48.
struct TXspr3Frame {
  float time;
  uint8_t unused[40];
  uint32_t partCount;
};

// Part record; K op words follow at 8.
struct TXspr3FrameObj {
  uint8_t parent;   // 0 = the object, k = k-th record of the frame
  uint8_t mesh;     // mesh slot, 0xFF = marker
  uint8_t texKey;   // marker: kind
  uint8_t sub;      // marker: key
  uint8_t opCount;  // low 4 bits
  uint8_t reserved5;
  uint8_t alpha;  // marker: merge callback argument
  uint8_t reserved7;

  bool marker() const { return mesh == kSpr3Marker; }
  int ops() const { return opCount & 0x0F; }
  uint32_t size() const { return 8 + 4 * uint32_t(ops()); }
};

struct TXspr3Sequence {
  uint32_t key;
  float start, end;
  uint32_t flags;
};

struct TXspr3SoundFrame {
  float time;
  uint32_t sound;
  float value;
  uint32_t flags;
};

// Static mesh header; the C collision spheres follow at 68.
struct TXobj3 {
  uint32_t flags;
  uint32_t lodCount;
  uint32_t lod[kObj3MaxLods];
  uint32_t materialCount;
  uint32_t materialTable;
  uint32_t subCount;
  uint32_t texSetCount;
  uint32_t unused56;
  uint32_t extra60;
  uint32_t sphereCount;
};

struct TXobj3Sphere {
  uint32_t id;
  float centre[3];
  float radius;
};

// Level-of-detail block; S sub-object records follow at 8.
struct TXobj3Lod {
  uint32_t reserved;
  float switchSize;
};

struct TXobj3Sub {
  uint32_t lightCache;
  uint32_t stream;
  uint32_t vertexSet;
  uint32_t vertexNormals;
  uint32_t faceNormals;
  uint32_t texSets;
};

// Vertex set; V positions follow at 56.
struct TXobj3VertexSet {
  uint32_t count;
  uint32_t format;  // 32, 16 or 10
  float scale[3];
  float offset[3];
  float boxMin[3];
  float boxMax[3];
};

// Texture set; the coordinates follow at 28.
struct TXobj3TextureBlock {
  uint32_t key;
  uint32_t count;
  uint32_t format;  // 16 packed, 32 float pairs
  float uScale, vScale, uOffset, vOffset;
};

struct TXobj3Material {
  uint32_t key;
  float light[14];  // colour, ambient, diffuse, specular (3 each), alpha, specular power (as stored)
  uint32_t texture;
  uint32_t envTexture;
  uint32_t flags;
  uint32_t texType;
  uint32_t unused19;
  uint32_t ext;
};

static_assert(sizeof(TXspr3Var) == 8 && sizeof(TXspr3VarSlot) == 8);
static_assert(sizeof(TXspr3) == 568 && offsetof(TXspr3, duration) == 4 && offsetof(TXspr3, boxMax) == 20 &&
              offsetof(TXspr3, meshCount) == 36 && offsetof(TXspr3, meshTable) == 40 &&
              offsetof(TXspr3, varCount) == 44 && offsetof(TXspr3, vars) == 48 &&
              offsetof(TXspr3, texAnimBase) == 176 && offsetof(TXspr3, texAnim) == 180 &&
              offsetof(TXspr3, frameCount) == 564);
static_assert(sizeof(TXspr3Frame) == 48 && offsetof(TXspr3Frame, partCount) == 44);
static_assert(sizeof(TXspr3FrameObj) == 8 && offsetof(TXspr3FrameObj, opCount) == 4 &&
              offsetof(TXspr3FrameObj, alpha) == 6);
static_assert(sizeof(TXspr3Sequence) == 16 && sizeof(TXspr3SoundFrame) == 16);
static_assert(sizeof(TXobj3) == 68 && offsetof(TXobj3, lod) == 8 && offsetof(TXobj3, materialCount) == 40 &&
              offsetof(TXobj3, materialTable) == 44 && offsetof(TXobj3, subCount) == 48 &&
              offsetof(TXobj3, extra60) == 60 && offsetof(TXobj3, sphereCount) == 64);
static_assert(sizeof(TXobj3Sphere) == 20 && sizeof(TXobj3Lod) == 8 && sizeof(TXobj3Sub) == 24);
static_assert(sizeof(TXobj3VertexSet) == 56 && offsetof(TXobj3VertexSet, scale) == 8 &&
              offsetof(TXobj3VertexSet, offset) == 20 && offsetof(TXobj3VertexSet, boxMin) == 32 &&
              offsetof(TXobj3VertexSet, boxMax) == 44);
static_assert(sizeof(TXobj3TextureBlock) == 28 && offsetof(TXobj3TextureBlock, uScale) == 12);
static_assert(sizeof(TXobj3Material) == 84 && offsetof(TXobj3Material, texture) == 60 &&
              offsetof(TXobj3Material, flags) == 68 && offsetof(TXobj3Material, ext) == 80);

inline constexpr uint32_t kSpr3FramesAt = 568;
inline constexpr uint32_t kSpr3PartsAt = 48;
inline constexpr uint32_t kObj3SpheresAt = 68;
inline constexpr uint32_t kObj3SubsAt = 8;
inline constexpr uint32_t kObj3PositionsAt = 56;
inline constexpr uint32_t kObj3TexCoordsAt = 28;

// Fatal error: a read outside a model entry (in all builds).
[[noreturn]] void GLspr3ReadFault(const char* what, uint64_t offset, uint64_t size);

// Read-only bytes of one model entry's data with bounds-checked loads; records are copied out (stored data has
// no alignment guarantee).
class CXspr3Bytes {
 public:
  CXspr3Bytes() = default;
  explicit CXspr3Bytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  bool has(uint64_t offset, uint64_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }
  template <class T>
  T get(uint64_t offset) const {
    if (!has(offset, sizeof(T))) GLspr3ReadFault(typeid_name<T>(), offset, bytes_.size());
    T value;
    std::memcpy(&value, bytes_.data() + offset, sizeof(T));
    return value;
  }
  uint8_t u8(uint64_t offset) const { return get<uint8_t>(offset); }
  uint16_t u16(uint64_t offset) const { return get<uint16_t>(offset); }
  uint32_t u32(uint64_t offset) const { return get<uint32_t>(offset); }
  float f32(uint64_t offset) const { return get<float>(offset); }
  std::span<const uint8_t> span() const { return bytes_; }

 private:
  template <class T>
  static const char* typeid_name() {
    return sizeof(T) == 1 ? "byte" : sizeof(T) == 2 ? "16-bit value" : sizeof(T) == 4 ? "word" : "record";
  }
  std::span<const uint8_t> bytes_;
};

// Accessor over a static mesh's data.
class CXobj3View {
 public:
  CXobj3View() = default;
  explicit CXobj3View(std::span<const uint8_t> data) : b_(data) {}
  bool valid() const { return b_.size() >= sizeof(TXobj3); }
  const CXspr3Bytes& bytes() const { return b_; }

  TXobj3 header() const { return b_.get<TXobj3>(0); }
  TXobj3Sphere sphere(uint32_t i) const { return b_.get<TXobj3Sphere>(kObj3SpheresAt + 20ull * i); }
  uint32_t lodOffset(uint32_t lod) const { return b_.u32(8 + 4ull * lod); }
  TXobj3Lod lod(uint32_t lod) const { return b_.get<TXobj3Lod>(lodOffset(lod)); }
  uint64_t subOffset(uint32_t lod, uint32_t sub) const { return uint64_t(lodOffset(lod)) + kObj3SubsAt + 24ull * sub; }
  TXobj3Sub sub(uint32_t lod, uint32_t sub) const { return b_.get<TXobj3Sub>(subOffset(lod, sub)); }
  TXobj3Material material(uint32_t m) const {
    return b_.get<TXobj3Material>(b_.u32(uint64_t(header().materialTable) + 4ull * m));
  }
  TXobj3VertexSet vertexSet(const TXobj3Sub& s) const { return b_.get<TXobj3VertexSet>(s.vertexSet); }
  uint32_t textureSetOffset(const TXobj3Sub& s, uint32_t set) const { return b_.u32(uint64_t(s.texSets) + 4ull * set); }
  TXobj3TextureBlock textureSet(const TXobj3Sub& s, uint32_t set) const {
    return b_.get<TXobj3TextureBlock>(textureSetOffset(s, set));
  }

 private:
  CXspr3Bytes b_;
};

// Accessor over an animated object's data. Offsets of frames and part records stand in for pointers.
class CXspr3View {
 public:
  CXspr3View() = default;
  explicit CXspr3View(std::span<const uint8_t> data) : b_(data) {}
  bool valid() const { return b_.size() >= sizeof(TXspr3); }
  const CXspr3Bytes& bytes() const { return b_; }

  TXspr3 header() const { return b_.get<TXspr3>(0); }
  uint32_t flags() const { return b_.u32(0); }
  float duration() const { return b_.f32(4); }
  uint32_t meshCount() const { return b_.u32(36); }
  uint32_t meshId(uint32_t slot) const { return b_.u32(uint64_t(b_.u32(40)) + 4ull * slot); }
  uint32_t meshGroup(uint32_t slot) const { return b_.u32(uint64_t(b_.u32(40)) + 4ull * (meshCount() + slot)) & 0xF; }
  uint32_t varCount() const { return b_.u32(44); }
  TXspr3VarSlot var(uint32_t slot) const { return b_.get<TXspr3VarSlot>(48 + 8ull * slot); }
  uint32_t frameCount() const { return b_.u32(564); }
  uint32_t frameOffset(uint32_t frame) const { return b_.u32(kSpr3FramesAt + 4ull * frame); }
  float frameTime(uint32_t frame) const { return b_.f32(frameOffset(frame)); }
  uint32_t partCount(uint32_t frame) const { return b_.u32(uint64_t(frameOffset(frame)) + 44); }
  TXspr3FrameObj part(uint64_t recordOffset) const { return b_.get<TXspr3FrameObj>(recordOffset); }
  uint32_t op(uint64_t recordOffset, int k) const { return b_.u32(recordOffset + 8 + 4ull * k); }
  // Offsets of the part records of a frame, in order (at most 255).
  int partOffsets(uint32_t frame, uint32_t* out) const;

  // Extension block: table t (0 sequences, 1 shot marks, 2 sound frames) as (count, offset); false when absent.
  bool table(int t, uint32_t& count, uint32_t& offset) const;
  TXspr3Sequence sequence(uint32_t offset, uint32_t i) const { return b_.get<TXspr3Sequence>(offset + 16ull * i); }
  float shot(uint32_t offset, uint32_t i) const { return b_.f32(offset + 4ull * i); }
  TXspr3SoundFrame sound(uint32_t offset, uint32_t i) const { return b_.get<TXspr3SoundFrame>(offset + 16ull * i); }

 private:
  CXspr3Bytes b_;
};

// ---- the primitive-stream walker

struct TXobj3BlockInfo {
  int index;
  uint8_t runs;
  uint8_t material;
  uint8_t kind;
  bool textured;         // each code carries a texture-coordinate index
  uint32_t normalWidth;  // bytes per vertex-normal index (1 or 2)
};

// One stream code with the cursors in force after it.
struct TXobj3Code {
  uint16_t vertex;
  uint8_t flags;         // high byte of the code
  int32_t tex;           // texture-coordinate index, -1 when the block is untextured
  int32_t face;          // face-normal list entry taken last (-1 = none yet)
  int32_t vertexNormal;  // vertex-normal list entry taken last (-1 = none yet)
  uint32_t normalAt;     // byte offset of that entry's index
  int32_t position;      // index of the code in its run
};

// Walks a sub-object's primitive stream. The visitor provides:
//   bool block(const TXobj3BlockInfo&)  -> whether triangles of this block are wanted
//   void code(const TXobj3Code&)        -> every code, in order
//   void triangle(const TXobj3Code&, const TXobj3Code&, const TXobj3Code&)
// Every read is checked: a walk of an unvalidated entry ends in GLspr3ReadFault at the first byte outside it.
template <class Visitor>
void GLobj3WalkStream(const CXobj3View& obj, const TXobj3Sub& sub, Visitor& v) {
  const CXspr3Bytes& b = obj.bytes();
  const TXobj3 h = obj.header();
  uint64_t at = sub.stream;
  const uint32_t blocks = b.u32(at);
  at += 4;
  int32_t face = -1, vnormal = -1;
  uint64_t normalNext = uint64_t(sub.vertexNormals) + 2;
  uint32_t normalAt = 0;
  TXobj3Code corner[3];
  for (uint32_t bi = 0; bi < blocks; ++bi) {
    TXobj3BlockInfo info{int(bi), b.u8(at), b.u8(at + 1), b.u8(at + 2), false, 1};
    at += 3;
    uint32_t matFlags = 0;
    if (info.material < h.materialCount) {
      const TXobj3Material m = obj.material(info.material);
      info.textured = m.texture != 0;
      matFlags = m.flags;
    }
    info.normalWidth = (matFlags & kObj3MatBigNormals) ? 2 : 1;
    const bool wanted = v.block(info);
    for (uint32_t r = 0; r < info.runs; ++r) {
      int n = 0;
      for (;;) {
        const uint16_t raw = b.u16(at);
        at += 2;
        TXobj3Code c{uint16_t(raw & kObj3CodeVertexMask), uint8_t(raw >> 8), -1, face, vnormal, normalAt, n};
        if (info.textured) {
          if (raw & kObj3CodeTex1) {
            c.tex = b.u8(at);
            at += 1;
          } else {
            c.tex = b.u16(at);
            at += 2;
          }
        }
        if (raw & kObj3CodeFaceNormal) c.face = ++face;
        if (raw & kObj3CodeVertexNormal) {
          c.vertexNormal = ++vnormal;
          c.normalAt = normalAt = uint32_t(normalNext);
          normalNext += info.normalWidth;
        }
        v.code(c);
        if (wanted) {
          if (info.kind & kObj3BlockList) {
            corner[n % 3] = c;
            if (n % 3 == 2) v.triangle(corner[0], corner[1], corner[2]);
          } else if (info.kind & kObj3BlockFan) {
            if (n == 0) corner[0] = c;
            if (n >= 2) v.triangle(corner[0], corner[1], c);
            if (n >= 1) corner[1] = c;
          } else {
            if (n >= 2) v.triangle(corner[0], corner[1], c);
            corner[0] = corner[1];
            corner[1] = c;
          }
        }
        ++n;
        if (raw & kObj3CodeLast) break;
      }
    }
  }
}

// ---- entry access and validation

// The data of a cached model entry (after its header), or empty for null. The entry must come from the cache.
std::span<const uint8_t> GLspr3EntryData(const void* entry);
// Fetches a model entry by id through GLbitGet: a static mesh (kind 9) or an animated object (kind 7). An entry of
// another kind is fatal; a missing one gives an invalid view when GLbitNoError is set.
CXobj3View GLspr3GetObj3(unsigned id, const void** entry = nullptr);
CXspr3View GLspr3GetSpr3(unsigned id, const void** entry = nullptr);

// The validation passes: report the first fault through D_crash, naming the entry id, the record and the bad value.
void GLobj3Validate(uint32_t id, std::span<const uint8_t> data);
void GLspr3Validate(uint32_t id, std::span<const uint8_t> data);
// The BIT generator (priority 9990): validates obj3 and spr3 entries when loaded; other kinds pass unchanged.
void* modifyObj3Spr3(struct TXbitPar* par);
// Registers modifyObj3Spr3.
void GLspr3Init();
