// Run-time meshes: lays a mesh description out as an obj3 entry (one level of detail, one sub-object, one texture
// set, triangle-list blocks per material run, face normals quantised to the 2562-entry table).
#include "model/xspr3_create.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "debug/lib/libmain.h"
#include "model/xspr3_tess.h"

namespace {

constexpr uint8_t kEntryHeader[12] = {12, kObj3Kind, kObj3Class, 255, 0, 0, 0, 0, 1, 0, 0, 0};
// Per-component threshold for differs(): a change of 0.0005 in all three components still counts
// as the same normal.
constexpr float kNormalChange = 0.001f;

// Little buffer writer; offsets are relative to the data (after the entry header).
class Writer {
 public:
  Writer() : bytes_(kEntryHeader, kEntryHeader + sizeof kEntryHeader) {}
  // The header bytes are subtracted, so a new writer is at 0 and the first put lands where at(0,
  // ...) later patches.
  uint32_t pos() const { return uint32_t(bytes_.size() - sizeof kEntryHeader); }
  // Appends the raw bytes of value, so T must be trivially copyable. The returned offset is taken
  // before the insert moves pos().
  template <class T>
  uint32_t put(const T& value) {
    const uint32_t at = pos();
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes_.insert(bytes_.end(), p, p + sizeof(T));
    return at;
  }
  void align4() {
    while (pos() % 4) bytes_.push_back(0);
  }
  // Overwrites bytes already written and does not grow the buffer: offset + sizeof(T) must lie
  // within what was put. It fills in counts and offsets known only later.
  template <class T>
  void at(uint32_t offset, const T& value) {
    std::memcpy(bytes_.data() + sizeof kEntryHeader + offset, &value, sizeof(T));
  }
  uint16_t u16(uint32_t offset) const {
    uint16_t v;
    std::memcpy(&v, bytes_.data() + sizeof kEntryHeader + offset, 2);
    return v;
  }
  // Moves the buffer out, so no put or patch may follow.
  std::vector<uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

bool differs(const CXvec3& a, const CXvec3& b) {
  return std::fabs(a.x - b.x) >= kNormalChange || std::fabs(a.y - b.y) >= kNormalChange ||
         std::fabs(a.z - b.z) >= kNormalChange;
}

bool textured(const TXobj3Create& c, int material) { return c.materials[size_t(material)].texture != 0; }

// A description whose indices all name entries of their tables and that fits the stored widths.
bool describable(const TXobj3Create& c) {
  if (c.vertices.size() > size_t(kObj3CreateMaxVertices)) {
    D_safelog("spr3: mesh of %zu vertices not made, at most %i\n", c.vertices.size(), kObj3CreateMaxVertices);
    return false;
  }
  if (c.materials.size() > size_t(kObj3CreateMaxMaterials) || c.coords.size() > 0xFFFF) {
    D_safelog("spr3: mesh of %zu materials, %zu coordinates not made\n", c.materials.size(), c.coords.size());
    return false;
  }
  // The material index is checked first because textured() uses it as a subscript. Texture indices
  // of untextured materials go unchecked, as they are not written either.
  for (const TXobj3CreateTriangle& t : c.triangles) {
    bool ok = t.material >= 0 && size_t(t.material) < c.materials.size();
    for (int k = 0; k < 3 && ok; ++k) {
      ok = t.vertex[k] >= 0 && size_t(t.vertex[k]) < c.vertices.size();
      if (ok && textured(c, t.material)) ok = t.tex[k] >= 0 && size_t(t.tex[k]) < c.coords.size();
    }
    if (!ok) {
      D_safelog("spr3: mesh triangle names an entry outside its tables, not made\n");
      return false;
    }
  }
  return true;
}

}  // namespace

int TXobj3Create::addVertex(const CXvec3& v, int) {
  // The comparison is by bytes: 0.0f and -0.0f stay two entries although they compare equal. A
  // vertex that is new costs a scan of the whole list.
  for (size_t i = 0; i < vertices.size(); ++i)
    if (std::memcmp(&vertices[i], &v, sizeof v) == 0) return int(i);
  vertices.push_back(v);
  return int(vertices.size()) - 1;
}

int TXobj3Create::addTex(const CXvec2& t, int) {
  for (size_t i = 0; i < coords.size(); ++i)
    if (std::memcmp(&coords[i], &t, sizeof t) == 0) return int(i);
  coords.push_back(t);
  return int(coords.size()) - 1;
}

int GLspr3QuantiseNormal(const CXvec3& n) {
  if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z) || n.length2() == 0.0f) return 0;
  const int i = GLspr3tessNearest(n, kSpr3Tess4Count);
  return i < 0 ? 0 : i;
}

std::vector<uint8_t> GLspr3CreateObj3(const TXobj3Create& c) {
  if (!describable(c)) return {};
  Writer w;
  const uint32_t materialCount = uint32_t(c.materials.size());
  TXobj3 header{};
  header.lodCount = 1;
  header.materialCount = materialCount;
  header.subCount = 1;
  header.texSetCount = 1;
  // A placeholder that holds offset 0; the filled header replaces it at the end.
  w.put(header);

  header.materialTable = w.pos();
  // The offset table comes before the records it points to, so it is written as zeros and patched
  // per material. Three materials take 12 bytes, and the first record follows directly.
  for (uint32_t m = 0; m < materialCount; ++m) w.put(uint32_t(0));
  for (uint32_t m = 0; m < materialCount; ++m) {
    TXobj3Material mat = c.materials[m];
    mat.flags |= kObj3MatBigNormals;
    w.at(header.materialTable + 4 * m, w.put(mat));
  }

  header.lod[0] = w.put(TXobj3Lod{0, std::numeric_limits<float>::infinity()});
  TXobj3Sub sub{};
  // Written blank to fix its place; its offsets become known as the parts below are laid out.
  const uint32_t subAt = w.put(sub);
  sub.lightCache = w.put(uint32_t(0));

  TXobj3VertexSet vs{};
  vs.count = uint32_t(c.vertices.size());
  vs.format = 32;
  for (int a = 0; a < 3; ++a) vs.scale[a] = 1;
  for (size_t i = 0; i < c.vertices.size(); ++i)
    for (int a = 0; a < 3; ++a) {
      vs.boxMin[a] = i == 0 ? c.vertices[i][a] : std::min(vs.boxMin[a], c.vertices[i][a]);
      vs.boxMax[a] = i == 0 ? c.vertices[i][a] : std::max(vs.boxMax[a], c.vertices[i][a]);
    }
  sub.vertexSet = w.put(vs);
  for (const CXvec3& v : c.vertices) w.put(v);

  sub.texSets = w.put(uint32_t(0));
  TXobj3TextureBlock tb{0, uint32_t(c.coords.size()), 32, 1, 1, 0, 0};
  w.at(sub.texSets, w.put(tb));
  for (const CXvec2& t : c.coords) w.put(t);

  // The normal list: one u16 count, then 2-byte entries; face and vertex normals both read it.
  std::vector<uint16_t> normals;
  CXvec3 last{0, 0, 0};
  for (size_t i = 0; i < c.triangles.size(); ++i)
    if (i == 0 || differs(c.triangles[i].normal, last)) {
      normals.push_back(uint16_t(GLspr3QuantiseNormal(c.triangles[i].normal)));
      last = c.triangles[i].normal;
    }
  sub.vertexNormals = sub.faceNormals = w.put(uint16_t(normals.size()));
  for (const uint16_t n : normals) w.put(n);
  // Two normals make a list of 6 bytes; from an aligned start, 2 zero bytes then bring the stream
  // to a multiple of four.
  w.align4();

  // The stream: a block per material run, one run of three codes per triangle.
  sub.stream = w.put(uint32_t(0));
  // With at most 256 coordinates the largest index is 255 and fits one byte; each code then
  // carries kObj3CodeTex1.
  const bool smallTex = c.coords.size() <= 256;
  uint32_t blocks = 0;
  uint32_t lastCode = 0;
  int material = -1;
  for (size_t i = 0; i < c.triangles.size(); ++i) {
    const TXobj3CreateTriangle& t = c.triangles[i];
    if (t.material != material) {
      // That a code was its block's last is known only when the material changes, so the flag is
      // added afterwards through lastCode.
      if (material >= 0) w.at(lastCode, uint16_t(w.u16(lastCode) | kObj3CodeLast));
      w.put(uint8_t(1));
      w.put(uint8_t(t.material));
      w.put(uint8_t(kObj3BlockList | kObj3BlockFlatClip));
      material = t.material;
      ++blocks;
    }
    const bool newNormal = i == 0 || differs(t.normal, c.triangles[i - 1].normal);
    for (int k = 0; k < 3; ++k) {
      // describable() keeps the index at 1023 or below, so it uses the low ten bits.
      uint16_t code = uint16_t(t.vertex[k]);
      if (smallTex) code |= kObj3CodeTex1;
      if (k == 0 && newNormal) code |= kObj3CodeFaceNormal | kObj3CodeVertexNormal;
      lastCode = w.put(code);
      if (textured(c, material)) {
        if (smallTex)
          w.put(uint8_t(t.tex[k]));
        else
          w.put(uint16_t(t.tex[k]));
      }
    }
  }
  // Closes the final block. Without triangles material is still -1, there is no code to flag, and
  // the block count stays 0.
  if (material >= 0) w.at(lastCode, uint16_t(w.u16(lastCode) | kObj3CodeLast));
  w.at(sub.stream, blocks);
  // The sub-object and the header go in last, when the offsets they hold have been assigned.
  w.at(subAt, sub);
  w.at(0, header);
  w.align4();
  return w.take();
}
