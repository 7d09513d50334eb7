// Tools: model entry builders. Layout: header, tables, then per level of detail its block and per sub-object its
// vertex set, texture sets, normal lists and primitive stream, every record 4-byte aligned.
#include "tools/lib/model/spr3_builder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>

#include "core/xcrc32.h"
#include "model/xspr3_anim.h"
#include "model/xspr3_tess.h"
#include "tools/lib/bit/bit_entries.h"

namespace tools {
namespace {

// Turns meshes and animations described in memory into the byte layout of model entries. Writer
// appends little-endian data and fills in offsets afterwards, because a table is written before
// the positions it points to are known. Obj3Builder::build writes the header and materials, then
// runs a SubWriter over each geometry for its vertices, texture coordinates, normals and primitive
// stream. Spr3Builder::build goes through layout, twice when it has to work out the bounding box
// itself. The shape functions produce geometries for the mesh builder, and malformed input is
// reported by exceptions.
class Writer {
 public:
  size_t pos() const { return b_.size(); }
  // Keeps the low 8 bits. The wider writers push the low part first, so u16(0x1234) gives the
  // bytes 34 12.
  void u8(uint32_t v) { b_.push_back(uint8_t(v)); }
  void u16(uint32_t v) { u8(v), u8(v >> 8); }
  void u32(uint32_t v) { u16(v), u16(v >> 16); }
  void f32(float f) { u32(std::bit_cast<uint32_t>(f)); }
  void pad4() {
    while (b_.size() % 4) u8(0);
  }
  // Overwrites four bytes that were written earlier as a placeholder; at() throws if the position
  // lies past the end.
  void patch32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b_.at(at + size_t(i)) = uint8_t(v >> (8 * i));
  }
  void zeros(size_t n) { b_.resize(b_.size() + n, 0); }
  // Moves the buffer out, so this is the last call on a writer.
  Bytes take() { return std::move(b_); }

 private:
  Bytes b_;
};

// An explicit key wins, even if it is 0; otherwise the name is hashed, and a material with neither
// gets 0.
uint32_t keyOf(const Obj3MaterialSpec& m) {
  return m.key ? *m.key : m.name.empty() ? 0 : GLslIdGetCRC32Fast(m.name.c_str());
}

// The order of a, b and c decides which side the normal points to. at() throws on an index without
// a vertex, and the SubWriter constructor relies on this before it indexes its sums unchecked.
CXvec3 faceNormal(const Obj3Geometry& g, uint16_t a, uint16_t b, uint16_t c) {
  return (g.vertices.at(b) - g.vertices.at(a)).cross(g.vertices.at(c) - g.vertices.at(a)).normalized();
}

// The triangles of a geometry in stream order: list triangles grouped by material, then each run's triangles.
struct Tri {
  uint16_t v[3];
};
// The order here has to match the one in stream(), because face normals are stored in this order
// and consumed one by one as triangles complete. Triangles with materials 1, 0, 1 come out as the
// first, the third, then the second, with listMaterials {1, 0}.
std::vector<Tri> streamTriangles(const Obj3Geometry& g, std::vector<uint8_t>& listMaterials) {
  std::vector<Tri> out;
  listMaterials.clear();
  for (const Obj3Triangle& t : g.triangles)
    if (std::find(listMaterials.begin(), listMaterials.end(), t.material) == listMaterials.end())
      listMaterials.push_back(t.material);
  for (const uint8_t m : listMaterials)
    for (const Obj3Triangle& t : g.triangles)
      if (t.material == m) out.push_back({{t.v[0], t.v[1], t.v[2]}});
  // A run of n indices gives n - 2 triangles. A fan keeps its first vertex in all of them, a strip
  // takes the last three indices each time.
  for (const Obj3Run& r : g.runs)
    for (size_t i = 2; i < r.v.size(); ++i)
      out.push_back(r.fan ? Tri{{r.v[0], r.v[i - 1], r.v[i]}} : Tri{{r.v[i - 2], r.v[i - 1], r.v[i]}});
  return out;
}

// Writes one geometry as a sub-object. The constructor checks it and prepares the normals; write
// may be called once, as it appends to the stream and normal buffers held here.
class SubWriter {
 public:
  SubWriter(Writer& w, const Obj3Geometry& g, const std::vector<Obj3MaterialSpec>& mats,
            const std::vector<Obj3TextureSetSpec>& sets)
      : w_(w), g_(g), mats_(mats), sets_(sets) {
    // Indices up to 1023 fit in ten bits, which matters because code() combines the index and its
    // flags in one 16-bit word.
    if (g.vertices.size() > 1024) throw std::invalid_argument("obj3: more than 1024 vertices in a sub-object");
    if (g.vertexFormat != 32 && g.vertexFormat != 16 && g.vertexFormat != 10)
      throw std::invalid_argument("obj3: vertex format must be 32, 16 or 10");
    tris_ = streamTriangles(g, listMaterials_);
    std::vector<CXvec3> sum(g.vertices.size(), CXvec3(0, 0, 0));
    for (const Tri& t : tris_) {
      const CXvec3 n = faceNormal(g, t.v[0], t.v[1], t.v[2]);
      faces_.push_back(uint16_t(GLspr3tessNearest(n, kSpr3Tess4Count)));
      // The summed normals have unit length, so a small triangle turns the smooth normal of a
      // vertex as much as a large one.
      for (const uint16_t v : t.v) sum[v] += n;
    }
    for (CXvec3& s : sum) s.normalize();
    smoothNormal_ = sum;
  }

  // Each offset is the writer's position just before its part is written, counted from the start
  // of the whole entry. Recording an offset and writing its part must therefore stay next to each
  // other.
  TXobj3Sub write(uint32_t lightCache) {
    TXobj3Sub s{};
    s.lightCache = lightCache;
    s.vertexSet = uint32_t(w_.pos());
    vertexSet();
    s.texSets = uint32_t(w_.pos());
    textureSets();
    s.faceNormals = uint32_t(w_.pos());
    w_.u16(uint32_t(faces_.size()));
    for (const uint16_t f : faces_) w_.u16(f);
    w_.pad4();
    // Fills two buffers and writes nothing to the entry, which lets the normals be placed ahead of
    // the stream that produces them.
    stream();  // collects the vertex normals
    s.vertexNormals = uint32_t(w_.pos());
    // Counts normals and not bytes, since a normal takes one or two bytes depending on its
    // material.
    w_.u16(uint32_t(normalCount_));
    for (const uint8_t b : normalBytes_) w_.u8(b);
    w_.pad4();
    s.stream = uint32_t(w_.pos());
    for (const uint8_t b : streamBytes_) w_.u8(b);
    w_.pad4();
    return s;
  }

 private:
  // Writes count, format, scale, offset and bounds, then the positions. Formats 16 and 10 store
  // steps between the bounds: in format 10, x from 0 to 2046 gives scale 2 and offset 0, so x = 10
  // is stored as 5. Format 32 stores plain floats with scale 1 and offset 0.
  void vertexSet() {
    CXvec3 lo(0, 0, 0), hi(0, 0, 0);
    // Bounds start at a real vertex so that the origin is not pulled into them; an empty geometry
    // keeps a zero box.
    if (!g_.vertices.empty()) lo = hi = g_.vertices[0];
    for (const CXvec3& p : g_.vertices)
      for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
    const float steps = g_.vertexFormat == 16 ? 65535.0f : 1023.0f;
    CXvec3 scale(1, 1, 1), offset(0, 0, 0);
    if (g_.vertexFormat != 32)
      for (int k = 0; k < 3; ++k) scale[k] = (hi[k] - lo[k]) / steps, offset[k] = lo[k];
    w_.u32(uint32_t(g_.vertices.size()));
    w_.u32(g_.vertexFormat);
    for (int k = 0; k < 3; ++k) w_.f32(scale[k]);
    for (int k = 0; k < 3; ++k) w_.f32(offset[k]);
    for (int k = 0; k < 3; ++k) w_.f32(lo[k]);
    for (int k = 0; k < 3; ++k) w_.f32(hi[k]);
    auto quant = [&](const CXvec3& p, int k) {
      // An axis on which all vertices agree has scale 0. Storing 0 avoids the division, and the
      // offset alone holds the coordinate.
      return scale[k] > 0 ? uint32_t(std::lround((p[k] - offset[k]) / scale[k])) : 0u;
    };
    for (const CXvec3& p : g_.vertices) {
      if (g_.vertexFormat == 32) {
        for (int k = 0; k < 3; ++k) w_.f32(p[k]);
      } else if (g_.vertexFormat == 16) {
        for (int k = 0; k < 3; ++k) w_.u16(std::min(quant(p, k), 65535u));
      } else {
        uint32_t word = 0;
        // x takes bits 0 to 9, y bits 10 to 19 and z bits 20 to 29. The clamp keeps a value
        // rounded up past 1023 from spilling into the next axis.
        for (int k = 0; k < 3; ++k) word |= std::min(quant(p, k), 1023u) << (10 * k);
        w_.u32(word);
      }
    }
  }

  // Starts with a table of offsets, one per set, patched as the sets are written. Each set holds
  // the same coordinates of the geometry and differs in its key and in whether they are packed.
  void textureSets() {
    const size_t table = w_.pos();
    w_.zeros(4 * sets_.size());
    for (size_t i = 0; i < sets_.size(); ++i) {
      w_.patch32(table + 4 * i, uint32_t(w_.pos()));
      const bool packed = sets_[i].packed;
      float lo[2] = {0, 0}, hi[2] = {1, 1};
      if (!g_.uvs.empty()) {
        lo[0] = hi[0] = g_.uvs[0][0], lo[1] = hi[1] = g_.uvs[0][1];
        for (const auto& uv : g_.uvs)
          for (int k = 0; k < 2; ++k) lo[k] = std::min(lo[k], uv[k]), hi[k] = std::max(hi[k], uv[k]);
      }
      // Packed coordinates are steps of 1/65535 of the range in u and v; unpacked ones are floats
      // with scale 1 and offset 0.
      const float su = packed ? (hi[0] - lo[0]) / 65535.0f : 1.0f, sv = packed ? (hi[1] - lo[1]) / 65535.0f : 1.0f;
      w_.u32(sets_[i].key);
      w_.u32(uint32_t(g_.uvs.size()));
      w_.u32(packed ? 16 : 32);
      w_.f32(su), w_.f32(sv), w_.f32(packed ? lo[0] : 0), w_.f32(packed ? lo[1] : 0);
      for (const auto& uv : g_.uvs) {
        if (!packed) {
          w_.f32(uv[0]), w_.f32(uv[1]);
          continue;
        }
        const auto q = [](float v, float l, float s) { return s > 0 ? uint32_t(std::lround((v - l) / s)) : 0u; };
        w_.u16(std::min(q(uv[0], lo[0], su), 65535u));
        w_.u16(std::min(q(uv[1], lo[1], sv), 65535u));
      }
    }
  }

  const Obj3MaterialSpec& mat(uint8_t m) const {
    if (m >= mats_.size()) throw std::invalid_argument("obj3: material index without a material");
    return mats_[m];
  }

  void put8(uint32_t v) { streamBytes_.push_back(uint8_t(v)); }
  void put16(uint32_t v) { put8(v), put8(v >> 8); }

  // One code; takes the next face normal when it completes a triangle.
  void code(uint16_t v, uint16_t uv, bool last, bool completes, uint8_t material, size_t tri) {
    const Obj3MaterialSpec& m = mat(material);
    const bool textured = m.texture != 0;
    // Coordinates are checked for textured materials alone, because the index is not written for
    // the others.
    if (textured && (sets_.empty() || uv >= g_.uvs.size()))
      throw std::invalid_argument("obj3: textured material without texture coordinates");
    uint16_t word = v;
    if (last) word |= kObj3CodeLast;
    // Tells the reader that the coordinate index takes one byte. Index 40 is written as 28 hex,
    // while 300 needs two bytes, 2C 01, and leaves the flag clear.
    if (textured && uv < 256) word |= kObj3CodeTex1;
    if (completes) word |= kObj3CodeFaceNormal;
    // Set on all codes, with flat shading too, so the normal list has one normal per code and runs
    // in step with the stream.
    word |= kObj3CodeVertexNormal;
    put16(word);
    if (textured) uv < 256 ? put8(uv) : put16(uv);
    const bool big = m.flags & kObj3MatBigNormals;
    // Flat shading repeats the normal of triangle tri, which is why the caller has to pass the
    // number in stream order.
    const CXvec3 n = g_.smooth ? smoothNormal_[v] : faceNormal(g_, tris_[tri].v[0], tris_[tri].v[1], tris_[tri].v[2]);
    // Stores the index of the nearest direction in a table. The larger table needs two bytes, low
    // byte first; the smaller one gets by with one.
    const int index = GLspr3tessNearest(n, big ? kSpr3Tess4Count : kSpr3Tess2Count);
    normalBytes_.push_back(uint8_t(index));
    if (big) normalBytes_.push_back(uint8_t(index >> 8));
    ++normalCount_;
  }

  // Emits one list block per material and then one block per run, each opened by three bytes: a
  // one, the material and the block flags. tri counts triangles through all blocks and must
  // advance exactly as streamTriangles numbered them.
  void stream() {
    size_t blocks = 0;
    const uint8_t shade = g_.smooth ? kObj3BlockGouraud : 0;
    put16(0), put16(0);  // block count, patched below
    size_t tri = 0;
    for (const uint8_t m : listMaterials_) {
      put8(1), put8(m), put8(kObj3BlockList | shade);
      ++blocks;
      std::vector<const Obj3Triangle*> mine;
      for (const Obj3Triangle& t : g_.triangles)
        if (t.material == m) mine.push_back(&t);
      // The end mark goes on the third corner of the last triangle of the block, and a triangle
      // completes on each third corner.
      for (size_t i = 0; i < mine.size(); ++i, ++tri)
        for (int k = 0; k < 3; ++k) code(mine[i]->v[k], mine[i]->uv[k], i + 1 == mine.size() && k == 2, k == 2, m, tri);
    }
    for (const Obj3Run& r : g_.runs) {
      // Also protects the subtraction further down, where an unsigned size below 2 would wrap to a
      // huge number.
      if (r.v.size() < 3) throw std::invalid_argument("obj3: a fan or strip needs three vertices");
      put8(1), put8(r.material), put8((r.fan ? kObj3BlockFan : 0) | shade);
      ++blocks;
      for (size_t i = 0; i < r.v.size(); ++i) {
        // The first two codes open the run and complete nothing; they borrow the normal of its
        // first triangle. With tri at 10 and five vertices, the codes use triangles 10, 10, 10, 11
        // and 12, and tri moves on to 13.
        const bool completes = i >= 2;
        // A run without coordinate indices uses its vertex indices for them, so its geometry needs
        // coordinates listed in step with the vertices.
        code(r.v[i], r.uv.empty() ? r.v[i] : r.uv.at(i), i + 1 == r.v.size(), completes, r.material,
             completes ? tri + i - 2 : tri);
      }
      tri += r.v.size() - 2;
    }
    // Fills the four placeholder bytes at the start of the stream buffer, low byte first, before
    // write() copies it out.
    for (int i = 0; i < 4; ++i) streamBytes_[size_t(i)] = uint8_t(blocks >> (8 * i));
  }

  // These are references, so the writer and the builder's lists must outlive this object; build()
  // uses it as a temporary in a single expression.
  Writer& w_;
  const Obj3Geometry& g_;
  const std::vector<Obj3MaterialSpec>& mats_;
  const std::vector<Obj3TextureSetSpec>& sets_;
  std::vector<uint8_t> listMaterials_;
  std::vector<Tri> tris_;
  std::vector<uint16_t> faces_;
  std::vector<CXvec3> smoothNormal_;
  Bytes streamBytes_, normalBytes_;
  size_t normalCount_ = 0;
};

// Splits the quad along the diagonal from a to c. Vertex indices double as coordinate indices, so
// callers must push one coordinate pair per vertex. obj3BoxFaces depends on this triangle order to
// find the four corners again.
void addQuad(Obj3Geometry& g, uint16_t a, uint16_t b, uint16_t c, uint16_t d, uint8_t m) {
  g.triangles.push_back({{a, b, c}, {a, b, c}, m});
  g.triangles.push_back({{a, c, d}, {a, c, d}, m});
}

}  // namespace

Obj3MaterialSpec obj3Material(const std::string& name, uint32_t texture, uint32_t flags) {
  Obj3MaterialSpec m;
  m.name = name;
  m.texture = texture;
  m.flags = flags;
  return m;
}

// ---- shapes

Obj3Geometry obj3Box(const CXvec3& lo, const CXvec3& hi, uint8_t m) {
  // Bits 0, 1 and 2 of the corner number choose max over min for x, y and z: corner 5 is (hi.x,
  // lo.y, hi.z). The texture coordinates follow x and y alone, so on the sides where x or y is
  // constant one of them does not vary.
  Obj3Geometry g;
  for (int i = 0; i < 8; ++i) {
    g.vertices.push_back(CXvec3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z));
    g.uvs.push_back({float(i & 1), float((i >> 1) & 1)});
  }
  addQuad(g, 0, 1, 3, 2, m);  // z = min
  addQuad(g, 4, 6, 7, 5, m);  // z = max
  addQuad(g, 0, 4, 5, 1, m);  // y = min
  addQuad(g, 2, 3, 7, 6, m);  // y = max
  addQuad(g, 0, 2, 6, 4, m);  // x = min
  addQuad(g, 1, 5, 7, 3, m);  // x = max
  return g;
}

// Gives each face four vertices of its own, 24 in place of 8, so that the full texture square can
// be laid on each side.
Obj3Geometry obj3BoxFaces(const CXvec3& lo, const CXvec3& hi, uint8_t m) {
  const Obj3Geometry shared = obj3Box(lo, hi, m);
  static constexpr std::array<std::array<float, 2>, 4> kCorners{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
  Obj3Geometry g;
  // obj3Box writes each face as the triangles (a, b, c) and (a, c, d).
  for (size_t t = 0; t + 1 < shared.triangles.size(); t += 2) {
    const auto& first = shared.triangles[t].v;
    // The first triangle holds a, b and c; the third corner of the second one is d.
    const std::array<uint16_t, 4> quad{first[0], first[1], first[2], shared.triangles[t + 1].v[2]};
    const auto base = uint16_t(g.vertices.size());
    for (size_t k = 0; k < 4; ++k) {
      g.vertices.push_back(shared.vertices[quad[k]]);
      g.uvs.push_back(kCorners[k]);
    }
    addQuad(g, base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 3), m);
  }
  return g;
}

// A ramp that rises from the edge at lo.z to full height at hi.z. With y pointing down, hi.y is
// the bottom: points 0 to 3 form the base, and 4 and 5 the upper edge at the back.
Obj3Geometry obj3Wedge(const CXvec3& lo, const CXvec3& hi, uint8_t m) {
  Obj3Geometry g;
  const CXvec3 p[6] = {{lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, hi.z},
                       {hi.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}};
  for (int i = 0; i < 6; ++i) g.vertices.push_back(p[i]), g.uvs.push_back({float(i & 1), float(i / 4)});
  addQuad(g, 0, 2, 3, 1, m);  // bottom
  addQuad(g, 2, 4, 5, 3, m);  // back
  addQuad(g, 0, 1, 5, 4, m);  // slope
  g.triangles.push_back({{0, 4, 2}, {0, 4, 2}, m});
  g.triangles.push_back({{1, 3, 5}, {1, 3, 5}, m});
  return g;
}

// Stands on y = 0 and reaches up to -height. Even indices are the bottom ring and odd ones the top
// ring, 510 vertices at the most.
Obj3Geometry obj3Cylinder(float radius, float height, int segments, uint8_t m) {
  Obj3Geometry g;
  segments = std::clamp(segments, 3, 255);
  for (int i = 0; i < segments; ++i) {
    const float a = 2.0f * float(M_PI) * float(i) / float(segments);
    g.vertices.push_back(CXvec3(radius * std::sin(a), 0, radius * std::cos(a)));
    g.vertices.push_back(CXvec3(radius * std::sin(a), -height, radius * std::cos(a)));
    g.uvs.push_back({float(i) / float(segments), 0});
    g.uvs.push_back({float(i) / float(segments), 1});
  }
  const uint16_t n = uint16_t(2 * segments);
  for (uint16_t i = 0; i < segments; ++i) {
    // The remainder joins the last segment to the first: with 8 segments n is 16, and segment 7
    // has a = 14 and b = 0.
    const uint16_t a = uint16_t(2 * i), b = uint16_t((2 * i + 2) % n);
    addQuad(g, a, b, uint16_t(b + 1), uint16_t(a + 1), m);
  }
  Obj3Run bottom{true, m, {}, {}}, top{true, m, {}, {}};
  for (int i = 0; i < segments; ++i) bottom.v.push_back(uint16_t(2 * i));
  // Goes round the opposite way from the bottom fan, so that the two caps face away from each
  // other.
  for (int i = segments - 1; i >= 0; --i) top.v.push_back(uint16_t(2 * i + 1));
  g.runs = {bottom, top};
  return g;
}

Obj3Geometry obj3Sphere(float radius, int level, uint8_t m) {
  Obj3Geometry g;
  level = std::clamp(level, 0, 3);  // level 4 has more than 1024 vertices
  const auto& faces = GLspr3tessFaces(level);
  // The number of points at a level of subdivision: 12, 42, 162 and 642 for levels 0 to 3. The
  // points are read from the start of the level 4 table, whose first entries the faces of a
  // coarser level refer to.
  const size_t count = size_t(10 * (1 << (2 * level)) + 2);
  const auto table = GLspr3tess4();
  for (size_t i = 0; i < count; ++i) {
    g.vertices.push_back(table[i] * radius);
    // Maps x and y from -1..1 to 0..1, which projects the texture along z, so points that differ
    // in the sign of z alone share coordinates.
    g.uvs.push_back({0.5f + 0.5f * table[i].x, 0.5f + 0.5f * table[i].y});
  }
  for (const auto& f : faces) g.triangles.push_back({f, f, m});
  g.smooth = true;
  return g;
}

Obj3Geometry obj3Quad(float width, float height, uint8_t m) {
  Obj3Geometry g;
  const float x = width / 2, y = height / 2;
  g.vertices = {{-x, -y, 0}, {x, -y, 0}, {x, y, 0}, {-x, y, 0}};
  g.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Faces -z, towards a camera looking along +z: a billboard's viewer always stands there, and the drawing culls
  // a face whose normal points away from the eye.
  addQuad(g, 0, 3, 2, 1, m);
  return g;
}

// ---- Obj3Builder

Obj3Builder& Obj3Builder::billboard(bool on) {
  flags_ = on ? flags_ | kObj3FlagBillboard : flags_ & ~kObj3FlagBillboard;
  return *this;
}
// The returned index is what geometries put in their material fields.
int Obj3Builder::material(const Obj3MaterialSpec& desc) {
  materials_.push_back(desc);
  return int(materials_.size() - 1);
}
Obj3Builder& Obj3Builder::textureSet(const Obj3TextureSetSpec& desc) {
  sets_.push_back(desc);
  return *this;
}
int Obj3Builder::lod(float switchSize, std::vector<Obj3Geometry> subs) {
  lods_.push_back({switchSize, -1, std::move(subs)});
  return int(lods_.size() - 1);
}
int Obj3Builder::shareLod(int lod) {
  // at() throws for a level that has not been added yet, so a shared level refers back to an
  // earlier one. build() counts on that when it copies the offset.
  lods_.push_back({lods_.at(size_t(lod)).switchSize, lod, {}});
  return int(lods_.size() - 1);
}
Obj3Builder& Obj3Builder::sphere(uint32_t id, const CXvec3& c, float radius) {
  spheres_.push_back({id, {c.x, c.y, c.z}, radius});
  return *this;
}

// Fields up to offset 64 have fixed places: the level offsets start at 8, the material table
// offset is at 44 and the offset of a zero word at 60. These are written as zeros and patched once
// the data behind them has a position.
Bytes Obj3Builder::build() const {
  if (lods_.empty() || lods_.size() > size_t(kObj3MaxLods))
    throw std::invalid_argument("obj3: 1 to 8 levels of detail");
  // Level 0 cannot be a shared one, so it has a real sub-object list to compare with. Shared
  // levels carry an empty list and are left out of the check.
  const size_t subCount = lods_[0].subs.size();
  for (const Lod& l : lods_)
    if (l.sharesWith < 0 && l.subs.size() != subCount)
      throw std::invalid_argument("obj3: every level of detail needs the same sub-object count");
  Writer w;
  w.u32(flags_);
  w.u32(uint32_t(lods_.size()));
  w.zeros(4 * kObj3MaxLods);
  w.u32(uint32_t(materials_.size()));
  w.u32(0);  // material table, patched
  w.u32(uint32_t(subCount));
  w.u32(uint32_t(sets_.size()));
  w.u32(0);
  w.u32(0);  // offset 60, patched
  w.u32(uint32_t(spheres_.size()));
  for (const TXobj3Sphere& s : spheres_) {
    w.u32(s.id);
    for (const float f : s.centre) w.f32(f);
    w.f32(s.radius);
  }
  w.patch32(44, uint32_t(w.pos()));
  const size_t table = w.pos();
  w.zeros(4 * materials_.size());
  for (size_t i = 0; i < materials_.size(); ++i) {
    const Obj3MaterialSpec& m = materials_[i];
    w.patch32(table + 4 * i, uint32_t(w.pos()));
    w.u32(keyOf(m));
    // The material colour is repeated in three groups, and the fourth is filled with zeros.
    for (int group = 0; group < 4; ++group)
      for (const float c : m.colour) w.f32(group == 3 ? 0.0f : c);
    w.f32(m.alpha);
    w.f32(m.power);
    w.u32(m.texture);
    w.u32(m.envTexture);
    w.u32(m.flags);
    w.u32(m.texType);
    w.u32(0);
    w.u32(0);
  }
  // One zero word serves both the header field at 60 and the light cache offset of all
  // sub-objects.
  const uint32_t zeroWord = uint32_t(w.pos());
  w.u32(0);
  w.patch32(60, zeroWord);
  std::vector<uint32_t> lodAt(lods_.size());
  for (size_t l = 0; l < lods_.size(); ++l) {
    const Lod& lod = lods_[l];
    if (lod.sharesWith >= 0) {
      // Sharing costs no data, as both header slots point to the same block. The source was
      // handled in an earlier pass, so its offset is known.
      lodAt[l] = lodAt.at(size_t(lod.sharesWith));
      continue;
    }
    std::vector<TXobj3Sub> subs;
    // The sub-objects go first because the block that follows lists their offsets.
    for (const Obj3Geometry& g : lod.subs) subs.push_back(SubWriter(w, g, materials_, sets_).write(zeroWord));
    lodAt[l] = uint32_t(w.pos());
    w.u32(0);
    w.f32(lod.switchSize);
    for (const TXobj3Sub& s : subs)
      for (const uint32_t word : {s.lightCache, s.stream, s.vertexSet, s.vertexNormals, s.faceNormals, s.texSets})
        w.u32(word);
  }
  for (size_t l = 0; l < lods_.size(); ++l) w.patch32(8 + 4 * l, lodAt[l]);
  return w.take();
}

Bytes Obj3Builder::stored() const { return makeStoredEntry(0, kObj3Kind, kObj3Class, 255, {}, build()); }

// ---- animated objects

uint32_t spr3EncodeOp(uint32_t code, float value) { return (std::bit_cast<uint32_t>(value) & ~0xFFu) | (code & 0xFF); }

// The axis sits from bit 1 upwards: axis 2 adds 4 to the operation code.
Spr3Op spr3Translate(int axis, float v) { return {kSpr3OpTranslate | uint32_t(axis) << 1, v}; }
Spr3Op spr3Scale(int axis, float v) { return {kSpr3OpScale | uint32_t(axis) << 1, v}; }
Spr3Op spr3Rotate(int axis, float a) { return {kSpr3OpRotate | uint32_t(axis) << 1, a}; }
Spr3Op spr3FaceCamera() { return {kSpr3OpRotate | kSpr3OpAxisSpecial, 0}; }
// The slot is cut to five bits, so slot 33 would become 1 and cannot disturb the bits above.
Spr3Op spr3Variable(int slot, float v) { return {kSpr3OpVariable | uint32_t(slot & 31) << 1, v}; }

Spr3Record Spr3Record::part(uint8_t parent, uint8_t mesh, uint8_t sub, std::vector<Spr3Op> ops) {
  Spr3Record r;
  r.parent = parent, r.mesh = mesh, r.sub = sub, r.ops = std::move(ops);
  return r;
}
// Reuses the fields of a part: texKey carries the marker's kind and sub its key.
Spr3Record Spr3Record::marker(uint8_t parent, int kind, uint8_t key, std::vector<Spr3Op> ops) {
  Spr3Record r;
  r.parent = parent, r.mesh = kSpr3Marker, r.texKey = uint8_t(kind), r.sub = key, r.alpha = 0;
  r.ops = std::move(ops);
  return r;
}

Spr3Builder& Spr3Builder::duration(float s) {
  duration_ = s;
  return *this;
}
// The three lists are kept in step, one element per mesh, and the returned index selects from all
// of them. One mesh with a group is enough to turn the group flag on; the others then count as
// group 0.
int Spr3Builder::mesh(uint32_t id, std::optional<std::array<CXvec3, 2>> box, std::optional<uint32_t> group) {
  meshes_.push_back(id);
  meshBoxes_.push_back(box);
  groups_.push_back(group.value_or(0));
  anyGroup_ = anyGroup_ || group.has_value();
  return int(meshes_.size() - 1);
}
int Spr3Builder::variable(uint32_t key, uint8_t op) {
  if (vars_.size() >= size_t(kSpr3MaxVariables)) throw std::invalid_argument("spr3: at most 16 variables");
  vars_.push_back({key, op, {0, 0, 0}});
  return int(vars_.size() - 1);
}
Spr3Builder& Spr3Builder::frame(Spr3FrameSpec f) {
  frames_.push_back(std::move(f));
  return *this;
}
Spr3Builder& Spr3Builder::sequence(uint32_t key, float start, float end, uint32_t flags) {
  sequences_.push_back({key, start, end, flags});
  return *this;
}
Spr3Builder& Spr3Builder::shot(float t) {
  shots_.push_back(t);
  return *this;
}
Spr3Builder& Spr3Builder::sound(float t, uint32_t id, float value, uint32_t flags) {
  sounds_.push_back({t, id, value, flags});
  return *this;
}
Spr3Builder& Spr3Builder::box(const CXvec3& min, const CXvec3& max) {
  box_ = std::array<CXvec3, 2>{min, max};
  return *this;
}

Spr3Builder& Spr3Builder::texAnimBase(uint32_t base) {
  texAnimBase_ = base;
  return *this;
}

Spr3Builder& Spr3Builder::texAnimGroup(int g, float start, float end, float speed, uint32_t count, uint32_t limit,
                                       uint32_t flags) {
  if (g < 0 || g >= 16) throw std::invalid_argument("spr3: texture animation group 0-15");
  const float f[3] = {start, end, speed};
  // Copies the bit pattern of the floats into integer words, as layout() writes the whole group as
  // plain words.
  for (int k = 0; k < 3; ++k) std::memcpy(&texAnim_[size_t(g)][size_t(k)], &f[k], 4);
  texAnim_[size_t(g)][3] = count;
  texAnim_[size_t(g)][4] = limit;
  texAnim_[size_t(g)][5] = flags;
  return *this;
}

// Writes the complete entry with the given box. The box affects header fields alone, so build()
// can pose a first result and lay it out again without moving the frames.
Bytes Spr3Builder::layout(const CXvec3& lo, const CXvec3& hi) const {
  if (frames_.empty()) throw std::invalid_argument("spr3: at least one frame");
  const bool ext = !sequences_.empty() || !shots_.empty() || !sounds_.empty();
  Writer w;
  uint32_t flags = 0;
  if (anyGroup_) flags |= kSpr3FlagGroups;
  if (ext) flags |= kSpr3FlagExtension;
  w.u32(flags);
  w.f32(duration_);
  for (int k = 0; k < 3; ++k) w.f32(lo[k]);
  for (int k = 0; k < 3; ++k) w.f32(hi[k]);
  w.u32(0);
  w.u32(uint32_t(meshes_.size()));
  w.u32(0);  // mesh table, patched
  w.u32(uint32_t(vars_.size()));
  // All slots are written, with empty ones after the variables in use, so the fields behind them
  // stay at fixed offsets.
  for (int i = 0; i < kSpr3MaxVariables; ++i) {
    const TXspr3VarSlot s = size_t(i) < vars_.size() ? vars_[size_t(i)] : TXspr3VarSlot{};
    w.u32(s.key);
    w.u32(s.op);
  }
  w.u32(texAnimBase_);
  for (const auto& group : texAnim_)
    for (const uint32_t word : group) w.u32(word);
  w.u32(uint32_t(frames_.size()));
  const size_t frameTable = w.pos();
  w.zeros(4 * frames_.size());
  w.patch32(40, uint32_t(w.pos()));
  for (const uint32_t id : meshes_) w.u32(id);
  // An extension needs the group words too, even if they are all 0, because it starts right after
  // them: with 3 meshes it begins 24 bytes after the mesh table.
  if (anyGroup_ || ext)
    for (const uint32_t g : groups_) w.u32(g);
  if (ext) {
    // The number of tables after the sequences. Sounds come third, so having them brings in the
    // shot table even when it is empty: sounds alone give 2, with three pairs of count and offset.
    const uint32_t more = !sounds_.empty() ? 2 : !shots_.empty() ? 1 : 0;
    w.u32(more);
    const size_t pairs = w.pos();
    w.zeros(8 * (more + 1));
    w.patch32(pairs, uint32_t(sequences_.size()));
    w.patch32(pairs + 4, uint32_t(w.pos()));
    for (const TXspr3Sequence& s : sequences_) w.u32(s.key), w.f32(s.start), w.f32(s.end), w.u32(s.flags);
    if (more >= 1) {
      w.patch32(pairs + 8, uint32_t(shots_.size()));
      w.patch32(pairs + 12, uint32_t(w.pos()));
      for (const float t : shots_) w.f32(t);
    }
    if (more >= 2) {
      w.patch32(pairs + 16, uint32_t(sounds_.size()));
      w.patch32(pairs + 20, uint32_t(w.pos()));
      for (const TXspr3SoundFrame& s : sounds_) w.f32(s.time), w.u32(s.sound), w.f32(s.value), w.u32(s.flags);
    }
  }
  for (size_t f = 0; f < frames_.size(); ++f) {
    w.patch32(frameTable + 4 * f, uint32_t(w.pos()));
    w.f32(frames_[f].time);
    w.zeros(40);
    w.u32(uint32_t(frames_[f].records.size()));
    for (const Spr3Record& r : frames_[f].records) {
      // Both kinds of operation share the limit and the stored count; the raw words follow the
      // encoded ones. A record takes 8 bytes plus 4 per operation, so 3 operations make 20.
      const size_t ops = r.ops.size() + r.rawOps.size();
      if (ops > size_t(kSpr3MaxOps)) throw std::invalid_argument("spr3: at most 15 ops a record");
      w.u8(r.parent), w.u8(r.mesh), w.u8(r.texKey), w.u8(r.sub);
      w.u8(uint32_t(ops)), w.u8(0), w.u8(r.alpha), w.u8(0);
      for (const Spr3Op& op : r.ops) w.u32(op.word());
      for (const uint32_t word : r.rawOps) w.u32(word);
    }
  }
  return w.take();
}

Bytes Spr3Builder::build() const {
  if (box_) return layout((*box_)[0], (*box_)[1]);
  // Box over all frames: the built entry posed frame by frame, mesh boxes and marker points taken through it.
  Bytes bytes = layout(CXvec3(0, 0, 0), CXvec3(0, 0, 0));
  // The view is made over bytes, which has to stay alive and unchanged until the posing loop is
  // done.
  const CXspr3View v(bytes);
  std::vector<CXmatTransform3> t(kSpr3MaxParts + 1);
  CXmatTransform3 base;
  base.init(CXmat4::_I, nullptr);
  const float inf = std::numeric_limits<float>::infinity();
  // Inverted infinities let the first point set both ends of the box.
  CXvec3 lo(inf, inf, inf), hi(-inf, -inf, -inf);
  auto add = [&](const CXvec3& p) {
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
  };
  for (uint32_t f = 0; f < v.frameCount(); ++f) {
    uint32_t offs[kSpr3MaxParts];
    const int n = GLspr3CalcMatrix(v, f, 0, nullptr, base, t.data(), 0, offs);
    for (int i = 0; i < n; ++i) {
      const TXspr3FrameObj o = v.part(offs[i]);
      // Entry 0 of the transform array is not a part, so part i is found at i + 1 and the array
      // has one extra element.
      const CXmat4& m = t[size_t(i) + 1].O2W;
      // Markers and meshes without a known box add just their origin, so such a mesh may reach
      // outside the resulting box.
      if (o.marker() || o.mesh >= meshBoxes_.size() || !meshBoxes_[o.mesh]) {
        add(m.translation());
        continue;
      }
      const auto& b = *meshBoxes_[o.mesh];
      // All eight corners go through the transform, since after a rotation the extremes may come
      // from corners other than min and max.
      for (int c = 0; c < 8; ++c)
        add(m * CXvec3(c & 1 ? b[1].x : b[0].x, c & 2 ? b[1].y : b[0].y, c & 4 ? b[1].z : b[0].z));
    }
  }
  // Still inverted means that no frame had a part; a zero box is written in place of infinities.
  if (lo.x > hi.x) lo = hi = CXvec3(0, 0, 0);
  return layout(lo, hi);
}

Bytes Spr3Builder::stored() const { return makeStoredEntry(0, kSpr3Kind, kSpr3Class, 255, {}, build()); }

}  // namespace tools
