// Run-time meshes: descriptions laid out as obj3 entries that validate, walk back as made, answer line tests by
// material key once cached, and meshes too large for the stored widths.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/xspr3_create.h"
#include "model/xspr3_line.h"
#include "model/xspr3_tess.h"
#include "spr3_fixture.h"
#include "support/log_capture.h"

namespace {

using spr3test::Spr3Test;

TXobj3Material material(uint32_t key, uint32_t texture) {
  TXobj3Material m{};
  m.key = key;
  m.texture = texture;
  for (float& f : m.light) f = 1;
  return m;
}

// Skips the 12 bytes in front of the mesh, which is what the view and the validator take. The
// entry must hold at least 12 bytes, since a shorter size would wrap round in the subtraction.
std::span<const uint8_t> dataOf(const std::vector<uint8_t>& entry) { return {entry.data() + 12, entry.size() - 12}; }

// A strip of `count` triangles along x, each 1 wide, with the materials given in turn; normals alternate between
// +z and -z every `normalRun` triangles.
TXobj3Create strip(const std::vector<int>& materials, int count, int normalRun = 1) {
  TXobj3Create c;
  // Keys count up from 10 and odd materials get texture 0, so {0, 1, 2} gives keys 10, 11 and 12
  // with the middle one untextured.
  for (size_t m = 0; m < materials.size(); ++m) c.materials.push_back(material(uint32_t(10 + m), m % 2 ? 0 : 0x42u));
  for (int i = 0; i < count; ++i) {
    const float x = float(i);
    TXobj3CreateTriangle t{};
    t.material = materials[size_t(i) % materials.size()];
    t.normal = (i / normalRun) % 2 ? CXvec3{0, 0, -1} : CXvec3{0, 0, 1};
    const CXvec3 p[3] = {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}};
    for (int k = 0; k < 3; ++k) {
      // Triangle i + 1 starts at the corner (i + 1, 0, 0) that triangle i already added, so a
      // strip of n triangles has 2n + 1 vertices and as many texture coordinates: 301 for n = 150.
      t.vertex[k] = c.addVertex(p[k]);
      t.tex[k] = c.addTex({p[k].x / 8, p[k].y});
    }
    c.triangles.push_back(t);
  }
  return c;
}

// What the walker reads back: per block its material, per triangle its corners and texture indices.
struct Readback {
  std::vector<int> blockMaterials;
  std::vector<std::array<int, 6>> triangles;
  std::vector<int> faces;
  bool block(const TXobj3BlockInfo& b) {
    blockMaterials.push_back(b.material);
    return true;
  }
  void code(const TXobj3Code&) {}
  void triangle(const TXobj3Code& a, const TXobj3Code& b, const TXobj3Code& c) {
    triangles.push_back({a.vertex, b.vertex, c.vertex, a.tex, b.tex, c.tex});
    // The face is taken from the third corner, the code that completes the triangle.
    faces.push_back(c.face);
  }
};

Readback walk(const std::vector<uint8_t>& entry) {
  const CXobj3View v(dataOf(entry));
  Readback r;
  GLobj3WalkStream(v, v.sub(0, 0), r);
  return r;
}

TEST(Spr3CreateDescription, TheSameVertexTwiceIsOneIndexButSignedZerosDiffer) {
  TXobj3Create c;
  EXPECT_EQ(c.addVertex({1, 2, 3}), 0);
  EXPECT_EQ(c.addVertex({4, 5, 6}), 1);
  // The second argument is no part of the comparison: another value with the same position still
  // finds index 0.
  EXPECT_EQ(c.addVertex({1, 2, 3}, 77), 0);
  EXPECT_EQ(c.addVertex({0.0f, 0, 0}), 2);
  // 0.0f == -0.0f holds in C++, so getting a new index here shows that the lookup tells the two
  // zeros apart where a plain float comparison would not.
  EXPECT_EQ(c.addVertex({-0.0f, 0, 0}), 3);
  EXPECT_EQ(c.vertices.size(), 4u);
  EXPECT_EQ(c.addTex({0.5f, 0.5f}), 0);
  EXPECT_EQ(c.addTex({0.5f, 0.5f}), 0);
  EXPECT_EQ(c.addTex({-0.0f, 0.5f}), 1);
  EXPECT_EQ(c.addTex({0.0f, 0.5f}), 2);
}

TEST_F(Spr3Test, MeshesValidateAndWalkBackAsMade) {
  const struct {
    const char* name;
    std::vector<int> materials;
    int count;
    // Neighbouring triangles of one material share a block, and coming back to an earlier material
    // opens a new one, so the blocks keep the order of the triangles.
    std::vector<int> wantBlocks;
  } cases[] = {
      {"one material", {0}, 4, {0}},
      {"A, A, B, A gives blocks A, B, A", {0, 0, 1, 0}, 4, {0, 1, 0}},
      {"300 texture coordinates", {0}, 150, {0}},
      {"alternating untextured and textured", {0, 1}, 6, {0, 1, 0, 1, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TXobj3Create desc = strip(c.materials, c.count);
    const std::vector<uint8_t> entry = GLspr3CreateObj3(desc);
    ASSERT_GE(entry.size(), 12u + sizeof(TXobj3));
    EXPECT_EQ(entry[0], 12);
    EXPECT_EQ(entry[1], 9);
    EXPECT_EQ(entry[2], 17);
    EXPECT_EQ(entry[3], 255);
    EXPECT_EQ(spr3test::crashOf([&] { GLobj3Validate(0x123, dataOf(entry)); }), "");
    const Readback r = walk(entry);
    EXPECT_EQ(r.blockMaterials, c.wantBlocks);
    ASSERT_EQ(r.triangles.size(), desc.triangles.size());
    for (size_t i = 0; i < r.triangles.size(); ++i) {
      const TXobj3CreateTriangle& t = desc.triangles[i];
      // The strip gives texture indices to untextured triangles too, but these are not stored: the
      // walker reports -1 for them.
      const bool textured = desc.materials[size_t(t.material)].texture != 0;
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(r.triangles[i][size_t(k)], t.vertex[k]) << "triangle " << i;
        EXPECT_EQ(r.triangles[i][size_t(3 + k)], textured ? t.tex[k] : -1) << "triangle " << i;
      }
      EXPECT_EQ(r.faces[i], int(i)) << "each normal change starts an entry";
    }
    const CXobj3View v(dataOf(entry));
    // The description leaves the flags at 0, so this bit must have been set while the entry was
    // made.
    for (uint32_t m = 0; m < v.header().materialCount; ++m) EXPECT_TRUE(v.material(m).flags & kObj3MatBigNormals);
  }
}

TEST_F(Spr3Test, ACachedMeshAnswersLineTestsWithEachTrianglesKey) {
  TXobj3Create desc = strip({0, 1, 2}, 3);
  // The strip would give normals +z, -z, +z. After these two lines triangles 0 and 1 share +z and
  // triangle 2 has its own unit normal, hence the faces 0, 0, 1.
  desc.triangles[1].normal = desc.triangles[0].normal;  // a run of one normal, then a new one
  desc.triangles[2].normal = {0, 0.6f, -0.8f};
  const std::vector<uint8_t> entry = GLspr3CreateObj3(desc);
  served().obj3(0x00330001, {entry.begin() + 12, entry.end()});
  const Readback r = walk(entry);
  EXPECT_EQ(r.faces, (std::vector<int>{0, 0, 1}));
  for (size_t i = 0; i < desc.triangles.size(); ++i) {
    const TXobj3CreateTriangle& t = desc.triangles[i];
    // A segment along z through the centroid crosses the plane z = 0 well inside one triangle, so
    // the key found can belong to no neighbour. For triangle 0 it passes through (1/3, 1/3, 0).
    const CXvec3 centroid =
        (desc.vertices[size_t(t.vertex[0])] + desc.vertices[size_t(t.vertex[1])] + desc.vertices[size_t(t.vertex[2])]) /
        3.0f;
    EXPECT_EQ(GLspr3CDlineObjectMaterial(0x00330001, centroid - CXvec3{0, 0, 1}, centroid + CXvec3{0, 0, 1}),
              desc.materials[size_t(t.material)].key)
        << "triangle " << i;
  }
}

TEST(Spr3CreateDescription, MeshesTooLargeForTheStoredWidthsAreNotMade) {
  TXobj3Create big = strip({0}, 1);
  // The strip brings 3 vertices and each pass adds a new one, so the loop ends at 1025, one more
  // than can be stored.
  for (int i = 0; big.vertices.size() < 1025; ++i) big.addVertex({float(i), 5, 5});
  testsupport::LogCapture log;
  EXPECT_TRUE(GLspr3CreateObj3(big).empty());
  EXPECT_TRUE(log.contains("1025 vertices"));
  // Dropping the last vertex leaves exactly 1024, which is accepted. The triangle uses indices 0
  // to 2 and stays valid.
  big.vertices.resize(1024);
  EXPECT_FALSE(GLspr3CreateObj3(big).empty());

  TXobj3Create bad = strip({0}, 2);
  // Two triangles have 5 vertices, so index 99 points past the end and the whole mesh is refused.
  bad.triangles[1].vertex[2] = 99;
  EXPECT_TRUE(GLspr3CreateObj3(bad).empty());
}

TEST(Spr3CreateNormals, EachNormalGetsItsNearestTableEntry) {
  const auto table = GLspr3tess4();
  const CXvec3 normals[] = {{1, 0, 0},  {-1, 0, 0},      {0, 1, 0},         {0, -1, 0},     {0, 0, 1},
                            {0, 0, -1}, {0, 0.7f, 0.7f}, {0, 0.1f, 0.995f}, {0, 0.7f, 0.7f}};
  for (const CXvec3& n : normals) {
    const int got = GLspr3QuantiseNormal(n);
    ASSERT_GE(got, 0);
    // Dot products of unit vectors lie in -1..1, so -2 loses to the first table entry.
    float best = -2;
    for (const CXvec3& t : table) best = std::max(best, t * n.normalized());
    // Compares closeness and not the index, because two entries may be equally near and either is
    // a right answer.
    EXPECT_FLOAT_EQ(table[size_t(got)] * n.normalized(), best) << n.x << " " << n.y << " " << n.z;
  }
  // Input without a usable direction falls back to entry 0, which is still a valid index for the
  // caller.
  EXPECT_EQ(GLspr3QuantiseNormal({0, 0, 0}), 0);
  EXPECT_EQ(GLspr3QuantiseNormal({NAN, 0, 1}), 0);
  EXPECT_EQ(GLspr3QuantiseNormal({INFINITY, 0, 0}), 0);
}

}  // namespace
