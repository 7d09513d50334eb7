// Tools: a mesh font from the built-in 4x8 glyphs, one box per set pixel.
#include "tools/lib/model/mesh_font.h"

#include <limits>

#include "render/xfont.h"

namespace tools {

namespace {

// Appends b's vertices, coordinates and faces to a, the indices moved past a's.
void append(Obj3Geometry& a, const Obj3Geometry& b) {
  // Both bases are taken before the inserts below change the sizes. With 8 vertices already in a,
  // index 3 of b becomes 11.
  const auto vBase = uint16_t(a.vertices.size()), uvBase = uint16_t(a.uvs.size());
  a.vertices.insert(a.vertices.end(), b.vertices.begin(), b.vertices.end());
  a.uvs.insert(a.uvs.end(), b.uvs.begin(), b.uvs.end());
  for (Obj3Triangle t : b.triangles) {
    for (int k = 0; k < 3; ++k) t.v[size_t(k)] += vBase, t.uv[size_t(k)] += uvBase;
    a.triangles.push_back(t);
  }
  for (Obj3Run r : b.runs) {
    for (auto& v : r.v) v += vBase;
    for (auto& uv : r.uv) uv += uvBase;
    a.runs.push_back(r);
  }
}

// The top bit of a row is the leftmost pixel, and the low four bits are ignored: 0xA0 sets columns
// 0 and 2. A full glyph has 32 boxes of 8 vertices, 256 in all, well under the builder's limit of
// 1024.
Obj3Geometry glyphGeometry(const unsigned char rows[8], float pixel, float depth) {
  Obj3Geometry g;
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 4; ++col)
      if (rows[row] & (0x80 >> col))
        append(g, obj3Box(CXvec3(float(col) * pixel, float(row) * pixel, 0),
                          CXvec3(float(col + 1) * pixel, float(row + 1) * pixel, depth)));
  if (g.vertices.empty()) g = obj3Box(CXvec3(0, 0, 0), CXvec3(0, 0, 0));
  return g;
}

}  // namespace

Obj3Builder meshFontBuilder(float pixel, float depth, uint32_t colour) {
  Obj3Builder b;
  Obj3MaterialSpec material = obj3Material("meshfont");
  // Shifts of 16, 8 and 0 pick red, green and blue: 0xFF8000 gives 1, about 0.502 and 0.
  for (int k = 0; k < 3; ++k) material.colour[size_t(k)] = float(colour >> (16 - 8 * k) & 0xFF) / 255.0f;
  b.material(material);
  std::vector<Obj3Geometry> glyphs;
  // The push order fixes the sub-object numbers, so glyph n must be added at step n.
  for (int n = 0; n < kFontGlyphs; ++n) glyphs.push_back(glyphGeometry(GLfont4x8Glyphs[n + 32], pixel, depth));
  b.lod(std::numeric_limits<float>::infinity(), std::move(glyphs));
  return b;
}

Bytes makeMeshFont(float pixel, float depth, uint32_t colour) { return meshFontBuilder(pixel, depth, colour).build(); }

}  // namespace tools
