// Model drawing through the recording driver: box test and level of detail, culling and clipping, material
// states, batching, texture sets and overrides, animated objects with their callbacks and debug drawings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/xcrc32.h"
#include "model/xclip.h"
#include "model/xlight.h"
#include "model/xspr3_create.h"
#include "model/xspr3_draw.h"
#include "model/xspr3_material.h"
#include "model/xspr3_texanim.h"
#include "render/xrender.h"
#include "render/xrender_rec.h"
#include "spr3_fixture.h"
#include "support/crash_hook.h"

namespace {

using spr3test::crashOf;

constexpr uint32_t kMeshId = 0x00310001;
constexpr uint32_t kFigureId = 0x00310010;
// Used as the range of the first level of detail, so that no projected size is too large for it.
constexpr float kInf = std::numeric_limits<float>::infinity();

// One driver draw call with its vertices and indices.
struct Drawn {
  int type;
  std::vector<D3DTLVERTEX> v;
  std::vector<uint16_t> i;
};
std::vector<Drawn> drawn;

// Copies the vertices and indices so that a test can look at them after the draw has returned,
// then passes the call on to the recorder, which keeps it in the text log in order with the state
// changes.
void captureIndex(D3DPRIMITIVETYPE t, D3DTLVERTEX* v, unsigned long nv, unsigned short* idx, unsigned long ni) {
  drawn.push_back({t, {v, v + nv}, {idx, idx + ni}});
  GLrenderRecTable().DrawIndex(t, v, nv, idx, ni);
}
void captureDraw(D3DPRIMITIVETYPE t, D3DTLVERTEX* v, unsigned long n) {
  drawn.push_back({t, {v, v + n}, {}});
  GLrenderRecTable().Draw(t, v, n);
}

class Spr3Draw : public spr3test::Spr3Test {
 protected:
  // The recorder's table is copied first and its two draw entries replaced afterwards; the other
  // way round the captures would be overwritten. The camera sits at the origin looking along +z,
  // and a point at x and depth z lands 320 * x / z pixels from the centre.
  void SetUp() override {
    spr3test::Spr3Test::SetUp();
    GLrenderRecReset();
    GLrenderFunc = GLrenderRecTable();
    GLrenderFunc.DrawIndex = captureIndex;
    GLrenderFunc.Draw = captureDraw;
    drawn.clear();
    GLclipUserOn = 0;
    GLvectorCameraSetup(camera, {0, 0, 0}, {0, 0, 0}, {0, 0, 640, 480}, 1, 1000);
    CXmatTransform3 t = at({0, 0, 100});
    GLlightSet(nullptr, 0, t);
  }
  // Overrides set by a test are global and would reach the next test's draws, so they are dropped
  // here, before the base class takes down what it set up.
  void TearDown() override {
    GLspr3SetMaterial(0, nullptr);
    GLrenderFunc = {};
    GLrenderRecReset();
    spr3test::Spr3Test::TearDown();
  }

  // The rotation is applied before the translation, so a mesh turns about its own origin and stays
  // at the given position.
  CXmatTransform3 at(const CXvec3& position, const CXmat4& rotation = CXmat4::_I) {
    CXmatTransform3 t;
    t.init(CXmat4::T(position) * rotation, &camera);
    return t;
  }
  void clearLog() {
    GLrenderRecReset();
    drawn.clear();
  }
  // Counts three indices to a triangle in the indexed triangle lists. Line lists and draws without
  // indices add nothing.
  static size_t triangleCount() {
    size_t n = 0;
    for (const Drawn& d : drawn)
      if (d.type == kPrimTriangleList) n += d.i.size() / 3;
    return n;
  }
  static std::vector<std::string> calls() { return GLrenderRec().calls; }
  // Matches the whole text of a logged call, arguments included, but says nothing about how often
  // or in what order it came.
  static bool called(const std::string& call) {
    const auto c = calls();
    return std::find(c.begin(), c.end(), call) != c.end();
  }
  // Serving again under the same id within a test replaces the mesh, so a test can draw several
  // variants of it.
  void serveMesh(const tools::Obj3Builder& b) { served().obj3(kMeshId, b.build()); }

  CXmatCamera camera;
};

tools::Obj3Builder boxMesh(const tools::Obj3MaterialSpec& material, float half = 32) {
  tools::Obj3Builder b;
  b.material(material);
  b.lod(kInf, {tools::obj3Box(CXvec3(-half, -half, -half), CXvec3(half, half, half))});
  return b;
}

TEST_F(Spr3Draw, MeshOutsideOneViewPlaneDrawsNothingAndSetsNoState) {
  serveMesh(boxMesh(tools::obj3Material("m")));
  // One position for each way out: behind the eye, to the right, above or below, and too far. At
  // (600, 0, 200) the box's nearest side is x = 568, while the view at its far depth of 232
  // reaches only to x = 232.
  for (const CXvec3& p : {CXvec3(0, 0, -200), CXvec3(600, 0, 200), CXvec3(0, -600, 200), CXvec3(0, 0, 2000)}) {
    SCOPED_TRACE(p.z);
    clearLog();
    GLspr3DrawObj(kMeshId, 0, 0, at(p), 1.0f);
    EXPECT_TRUE(calls().empty());
  }
  GLspr3DrawObj(kMeshId, 0, 0, at({0, 0, 200}), 1.0f);
  EXPECT_FALSE(calls().empty());
}

TEST_F(Spr3Draw, LevelOfDetailFollowsTheProjectedSize) {
  // Levels told apart by their triangle count: box 12, wedge 8, quad 2. Projected size = 320 / depth.
  tools::Obj3Builder b;
  // Two-sided, so that culling takes no triangles away and the count names the level.
  b.material(tools::obj3Material("m", 0, kObj3MatTwoSided));
  b.lod(kInf, {tools::obj3Box(CXvec3(-1, -1, -1), CXvec3(1, 1, 1))});
  b.lod(32, {tools::obj3Wedge(CXvec3(-1, -1, -1), CXvec3(1, 1, 1))});
  b.lod(8, {tools::obj3Quad(2, 2)});
  serveMesh(b);
  // A size equal to a level's limit still belongs to the finer level before it: depth 10 gives 32
  // and keeps the box, 10.5 gives about 30.5 and takes the wedge; depth 40 gives 8 and keeps the
  // wedge, 41 gives about 7.8 and takes the quad.
  struct {
    float depth;
    size_t triangles;
  } const cases[] = {{5, 12}, {10, 12}, {10.5f, 8}, {39, 8}, {40, 8}, {41, 2}, {200, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    clearLog();
    GLspr3DrawObj(kMeshId, 0, 0, at({0, 0, c.depth}), 1.0f);
    EXPECT_EQ(triangleCount(), c.triangles);
  }
}

TEST_F(Spr3Draw, ObjectOriginBehindTheCameraUsesTheFirstLevel) {
  tools::Obj3Builder b;
  b.material(tools::obj3Material("m", 0, kObj3MatTwoSided));
  // With the origin at depth -1 the box still lies in view at depths 49 to 51. The plain quotient
  // 320 / -1 is below the second level's limit and would pick the quad with its 2 triangles, so
  // the 12 triangles show that a negative depth is handled apart.
  b.lod(kInf, {tools::obj3Box(CXvec3(-1, -1, 50), CXvec3(1, 1, 52))});
  b.lod(1e-3f, {tools::obj3Quad(2, 2)});
  serveMesh(b);
  GLspr3DrawObj(kMeshId, 0, 0, at({0, 0, -1}), 1.0f);
  EXPECT_EQ(triangleCount(), 12u);
}

TEST_F(Spr3Draw, CubeSeenFromACornerShowsItsThreeFrontFaces) {
  serveMesh(boxMesh(tools::obj3Material("m")));
  // The cube spans 68..132 in x and y and 268..332 in depth, all on screen. The eye at the origin
  // sees its -x, -y and -z faces, two triangles each.
  GLspr3DrawObj(kMeshId, 0, 0, at({100, 100, 300}), 1.0f);
  EXPECT_EQ(triangleCount(), 6u);
  // Every emitted triangle faces the camera: its screen winding is the same for all.
  serveMesh(boxMesh(tools::obj3Material("m", 0, kObj3MatTwoSided)));
  clearLog();
  GLspr3DrawObj(kMeshId, 0, 0, at({100, 100, 300}), 1.0f);
  EXPECT_EQ(triangleCount(), 12u);
}

TEST_F(Spr3Draw, SkippedRunsStillAdvanceTheFaceNormals) {
  // Two quads in one block of runs: the first wholly left of the view, the second in view and facing the camera.
  tools::Obj3Builder b;
  b.material(tools::obj3Material("m"));
  tools::Obj3Geometry g;
  // At depth 100 the view ends at x = -100, so the first quad at -900..-880 is rejected as a
  // whole. The second is centred on the view axis.
  g.vertices = {{-900, -10, 100}, {-900, 10, 100}, {-880, 10, 100}, {-880, -10, 100},
                {-10, -10, 100},  {-10, 10, 100},  {10, 10, 100},   {10, -10, 100}};
  g.uvs = {{0, 0}};
  g.runs.push_back({true, 0, {0, 1, 2, 3}, {}});
  g.runs.push_back({true, 0, {4, 5, 6, 7}, {}});
  b.lod(kInf, {g});
  const tools::Bytes data = b.build();
  served().obj3(kMeshId, data);
  GLspr3DrawObj(kMeshId, 0, 0, at({0, 0, 0}), 1.0f);
  const size_t facing = triangleCount();
  // The same quad alone: the same answer, whichever way its winding makes it face.
  tools::Obj3Builder alone;
  alone.material(tools::obj3Material("m"));
  tools::Obj3Geometry one;
  one.vertices = {{-10, -10, 100}, {-10, 10, 100}, {10, 10, 100}, {10, -10, 100}};
  one.uvs = {{0, 0}};
  one.runs.push_back({true, 0, {0, 1, 2, 3}, {}});
  alone.lod(kInf, {one});
  // Served under a second id, next to the first mesh. Its count is the expected value, so the test
  // needs no assumption about which way this winding faces.
  served().obj3(kMeshId + 1, alone.build());
  clearLog();
  GLspr3DrawObj(kMeshId + 1, 0, 0, at({0, 0, 0}), 1.0f);
  EXPECT_EQ(triangleCount(), facing);
}

TEST_F(Spr3Draw, CubeThroughTheNearPlaneEmitsOnlyVerticesOnScreen) {
  serveMesh(boxMesh(tools::obj3Material("m", 0, kObj3MatTwoSided), 50));
  // The first three positions put the near plane through the cube, the first with the eye at its
  // centre. The last spans 150..250 in both x and depth and so crosses the right edge of the view
  // instead.
  for (const CXvec3& p : {CXvec3(0, 0, 0), CXvec3(0, 0, 40), CXvec3(30, 20, 45), CXvec3(200, 0, 200)}) {
    SCOPED_TRACE(p.x + p.z);
    clearLog();
    GLspr3DrawObj(kMeshId, 0, 0, at(p), 1.0f);
    // Without a draw the loops below would check nothing and the test would pass.
    ASSERT_FALSE(drawn.empty());
    for (const Drawn& d : drawn)
      for (const D3DTLVERTEX& v : d.v) {
        EXPECT_GE(v.sx, -0.01f);
        EXPECT_LE(v.sx, 640.01f);
        EXPECT_GE(v.sy, -0.01f);
        EXPECT_LE(v.sy, 480.01f);
        EXPECT_GE(v.sz, 0.2f - 1e-5f);
        EXPECT_LE(v.sz, 1.0f + 1e-5f);
        // A vertex at or behind the eye would have no positive reciprocal depth, so this shows
        // that clipping came before the projection.
        EXPECT_GT(v.rhw, 0.0f);
      }
  }
}

TEST_F(Spr3Draw, MaterialAlphaDecidesBlendingAndDepthWrites) {
  struct {
    const char* name;
    float alpha;
    uint32_t flags;
    float objectAlpha;
    const char* blend;
    const char* zwrite;
    // The alpha byte of the emitted colour. The first two cases sit on either side of the opaque
    // limit, 248 and 247. In the last two the material alpha is 1, so object alphas of 4 and -1
    // must come out as 255 and 0, and the clamped result also decides the blending.
    uint32_t alphaByte;
  } const cases[] = {
      {"alpha 248 is opaque", 248.0f / 255.0f, 0, 1.0f, "StateAlphaBlend 2 1", "StateZWrite 1", 248},
      {"alpha 247 is blended", 247.0f / 255.0f, 0, 1.0f, "StateAlphaBlend 5 6", "StateZWrite 0", 247},
      {"explicit blend bits", 1.0f, kObj3MatBlend | (2u << 7) | (2u << 11), 1.0f, "StateAlphaBlend 2 2",
       "StateZWrite 0", 255},
      {"object alpha above one clamps", 1.0f, 0, 4.0f, "StateAlphaBlend 2 1", "StateZWrite 1", 255},
      {"negative object alpha clamps", 1.0f, 0, -1.0f, "StateAlphaBlend 5 6", "StateZWrite 0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tools::Obj3MaterialSpec m = tools::obj3Material("m", 0, c.flags);
    // The alpha is set apart from the flags, so a blend can come from the value alone or, as in
    // the third case, from the flag bits at full alpha.
    m.alpha = c.alpha;
    serveMesh(boxMesh(m));
    clearLog();
    GLspr3DrawObj(kMeshId, 0, 0, at({0, 0, 200}), c.objectAlpha);
    EXPECT_TRUE(called(c.blend));
    EXPECT_TRUE(called(c.zwrite));
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0].v[0].color >> 24, c.alphaByte);
  }
}

TEST_F(Spr3Draw, BlendedMaterialsAreWhiteUnlessLitWhenBlended) {
  TXlightSource ambient{};
  // Coloured light on a black material: a result that is pure white can then not come from the
  // lighting.
  ambient.type = kLightAmbientAdd;
  ambient.ambient = {0.25f, 0.5f, 0.75f};
  TXlightSource* list[] = {&ambient};
  CXmatTransform3 t = at({0, 0, 200});
  GLlightSet(list, 1, t);
  for (const uint32_t flags : {0u, kObj3MatLightBlended}) {
    tools::Obj3MaterialSpec m = tools::obj3Material("m", 0, flags);
    m.colour = {0, 0, 0};
    m.alpha = 0.5f;
    serveMesh(boxMesh(m));
    clearLog();
    GLspr3DrawObj(kMeshId, 0, 0, t, 1.0f);
    ASSERT_FALSE(drawn.empty());
    // The top byte is alpha, about half here, and is masked off so that just the colour is
    // compared.
    const uint32_t rgb = drawn[0].v[0].color & 0xFFFFFF;
    if (flags == 0)
      EXPECT_EQ(rgb, 0xFFFFFFu);
    else
      EXPECT_NE(rgb, 0xFFFFFFu);
  }
}

TEST_F(Spr3Draw, EnvironmentMaterialIsDrawnTwice) {
  tools::Obj3MaterialSpec m = tools::obj3Material("m", 0x00500001);
  m.texType = 1 | 0x20 | (5u << 8) | (2u << 12);
  m.envTexture = 0x00600001;
  tools::Obj3Builder b = boxMesh(m);
  b.textureSet({});
  serveMesh(b);
  GLspr3DrawObj(kMeshId, 0, 0, at({0, 0, 200}), 1.0f);
  ASSERT_EQ(drawn.size(), 2u);
  // calls() returns a new vector each time. Both iterators below must come from this one copy, or
  // comparing them would be undefined.
  const auto c = calls();
  const auto env = std::find(c.begin(), c.end(), std::string("StateTexture 00600001 0"));
  ASSERT_NE(env, c.end());
  EXPECT_TRUE(called("StateAlphaBlend 5 2"));
  // The second draw comes after the environment texture; its coordinates are reflections inside 0..1.
  const auto firstDraw =
      std::find_if(c.begin(), c.end(), [](const std::string& s) { return s.rfind("DrawIndex", 0) == 0; });
  EXPECT_LT(firstDraw, env);
  for (const D3DTLVERTEX& v : drawn[1].v) {
    EXPECT_NEAR(v.tu, 0.5f, 0.5f + 1e-5f);
    EXPECT_NEAR(v.tv, 0.5f, 0.5f + 1e-5f);
  }
  EXPECT_NE(drawn[0].v[0].tu, drawn[1].v[0].tu);
}

// Makes n * n vertices in the plane z = 0, centred on the origin, and 2 * (n - 1) * (n - 1)
// triangles. n must be at least 2, because the positions are divided by n - 1, and n * n must fit
// the 16-bit indices.
tools::Obj3Geometry grid(int n, float size) {
  tools::Obj3Geometry g;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      g.vertices.push_back({size * (float(x) / float(n - 1) - 0.5f), size * (float(y) / float(n - 1) - 0.5f), 0});
      g.uvs.push_back({float(x), float(y)});
    }
  for (int y = 0; y + 1 < n; ++y)
    for (int x = 0; x + 1 < n; ++x) {
      // a and b are neighbours along x, c and d the same two one row further on. Both triangles of
      // a cell share the diagonal a-d and run the same way round, so the whole grid faces one
      // side.
      const uint16_t a = uint16_t(y * n + x), b = uint16_t(a + 1), c = uint16_t(a + n), d = uint16_t(c + 1);
      g.triangles.push_back({{a, b, d}, {a, b, d}, 0});
      g.triangles.push_back({{a, d, c}, {a, d, c}, 0});
    }
  return g;
}

TEST_F(Spr3Draw, LargeMeshIsSplitIntoBatches) {
  tools::Obj3Builder b;
  b.material(tools::obj3Material("m", 0, kObj3MatTwoSided));
  b.lod(kInf, {grid(32, 200)});
  serveMesh(b);
  // At depth 400 the grid reaches 80 pixels from the centre, so nothing is clipped and the
  // triangle count stays exact.
  GLspr3DrawObj(kMeshId, 0, 0, at({0, 0, 400}), 1.0f);
  EXPECT_GE(drawn.size(), 2u);
  for (const Drawn& d : drawn) {
    EXPECT_LE(d.v.size(), size_t(kSpr3BatchVertices));
    EXPECT_LE(d.i.size(), size_t(kSpr3BatchIndices));
    // Indices count from the start of their own batch, not from the start of the mesh.
    for (const uint16_t i : d.i) EXPECT_LT(i, d.v.size());
  }
  // 2 * 31 * 31 triangles: none is lost or drawn twice where one batch ends and the next begins.
  EXPECT_EQ(triangleCount(), 1922u);
}

// A textured quad mesh whose texture sets differ by key and by their u offset.
tools::Bytes keyedSets(std::vector<uint32_t> keys) {
  tools::Obj3Builder b;
  b.material(tools::obj3Material("m", 0x00500001, kObj3MatTwoSided));
  for (const uint32_t k : keys) b.textureSet({.key = k});
  b.lod(kInf, {tools::obj3Quad(20, 20)});
  tools::Bytes data = b.build();
  const CXobj3View v(data);
  const TXobj3Sub sub = v.sub(0, 0);
  // Writes the u offset straight into the built bytes, at byte 20 of each set: 0 for the first
  // set, 100 for the second, 200 for the third. The offset seen in a draw then tells which set was
  // used.
  for (uint32_t s = 0; s < keys.size(); ++s) spr3test::putF(data, v.textureSetOffset(sub, s) + 20, float(s) * 100.0f);
  return data;
}

TEST_F(Spr3Draw, TextureSetIsChosenByKey) {
  served().obj3(kMeshId, keyedSets({7, 8, 9}));
  struct {
    unsigned key;
    // Key 9 belongs to the third set and so gives 200. Key 5 is in no set and falls back to the
    // first one.
    float offset;
  } const cases[] = {{7, 0}, {9, 200}, {8, 100}, {5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    clearLog();
    GLspr3DrawObj(kMeshId, 0, c.key, at({0, 0, 100}), 1.0f);
    ASSERT_FALSE(drawn.empty());
    float lo = 1e9f;
    // The quad's own u starts at 0, so the smallest value drawn is the offset of the chosen set.
    for (const D3DTLVERTEX& v : drawn[0].v) lo = std::min(lo, v.tu);
    EXPECT_FLOAT_EQ(lo, c.offset);
  }
}

TEST_F(Spr3Draw, ScaleFactorsApplyForOneDrawAndLeaveTheEntryAlone) {
  served().obj3(kMeshId, keyedSets({0}));
  GLspr3DrawObj(kMeshId, 0, 0, at({0, 0, 100}), 1.0f);
  const std::vector<D3DTLVERTEX> plain = drawn.at(0).v;
  const CXobj3View cached = GLspr3GetObj3(kMeshId);
  // A copy of the bytes, because the view looks at the cache entry itself and would show a change
  // on both sides of the comparison.
  const std::vector<uint8_t> before(cached.bytes().span().begin(), cached.bytes().span().end());
  clearLog();
  GLspr3DrawObjScaleUV(kMeshId, 0, 0, at({0, 0, 100}), 2.0f, 3.0f, 1.0f);
  ASSERT_EQ(drawn.at(0).v.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_FLOAT_EQ(drawn[0].v[i].tu, plain[i].tu * 2.0f);
    EXPECT_FLOAT_EQ(drawn[0].v[i].tv, plain[i].tv * 3.0f);
  }
  const CXobj3View after = GLspr3GetObj3(kMeshId);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.bytes().span().begin(), after.bytes().span().end()));
  // Drawing again without factors must give the first values: the scale belongs to one call and
  // leaves nothing behind for the next.
  clearLog();
  GLspr3DrawObj(kMeshId, 0, 0, at({0, 0, 100}), 1.0f);
  EXPECT_FLOAT_EQ(drawn.at(0).v.at(1).tu, plain.at(1).tu);
}

TEST_F(Spr3Draw, OverridesReplaceMaterialsForTheDraw) {
  testsupport::ThrowingCrashHook hook;
  tools::Obj3MaterialSpec material = tools::obj3Material("m", 0x00500001, kObj3MatTwoSided);
  material.texType = 1;
  tools::Obj3Builder b = boxMesh(material);
  b.textureSet({});
  serveMesh(b);
  const CXobj3View cached = GLspr3GetObj3(kMeshId);
  const std::vector<uint8_t> before(cached.bytes().span().begin(), cached.bytes().span().end());

  TXobj3MaterialExt over[1] = {};
  // Starts from the mesh's own values, looked up by the CRC-32 of the material's name, so that the
  // override differs just in what is set below.
  GLspr3GetMaterialValues(kMeshId, GLcrc32("m"), over[0].material);
  over[0].material.texture = 0x00500077;
  over[0].material.ext = kObj3MatExtTexture;
  // With scale 0 the mesh's coordinates drop out and each vertex gets the offset alone, 0.25 and
  // 0.75. Both are exact in binary, so they can be compared without a tolerance.
  over[0].uScale = 0, over[0].vScale = 0, over[0].uOffset = 0.25f, over[0].vOffset = 0.75f;
  GLspr3SetMaterial(1, over);
  GLspr3DrawObj(kMeshId, 0, 0, at({0, 0, 200}), 1.0f);
  EXPECT_TRUE(called("StateTexture 00500077 0"));
  EXPECT_EQ(drawn.at(0).v.at(0).tu, 0.25f);
  EXPECT_EQ(drawn.at(0).v.at(0).tv, 0.75f);

  // A texture type that differs from the mesh's is fatal at draw; the entry is untouched either way.
  over[0].material.texture = 0;
  over[0].material.texType = 0;
  GLspr3SetMaterial(1, over);
  EXPECT_EQ(crashOf([&] {
              GLspr3DrawObj(kMeshId, 0, 0, at({0, 0, 200}), 1.0f);
            }),
            "tex type mismatch in " + std::string("00310001"));
  // The override outlives the failed draw. It has to be cleared before the mesh's own texture can
  // show again.
  GLspr3SetMaterial(0, nullptr);
  clearLog();
  GLspr3DrawObj(kMeshId, 0, 0, at({0, 0, 200}), 1.0f);
  EXPECT_TRUE(called("StateTexture 00500001 0"));
  const CXobj3View after = GLspr3GetObj3(kMeshId);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.bytes().span().begin(), after.bytes().span().end()));
}

TEST_F(Spr3Draw, BillboardFacesTheCamera) {
  tools::Obj3Builder b;
  b.billboard();
  b.material(tools::obj3Material("m", 0, kObj3MatTwoSided));
  b.lod(kInf, {tools::obj3Quad(20, 20)});
  serveMesh(b);
  // Turned edge-on to the camera, a billboard still shows its full square.
  GLspr3DrawObj(kMeshId, 0, 0, at({0, 0, 100}, CXmat4::Ry(1.5707964f)), 1.0f);
  const size_t front = triangleCount();
  ASSERT_FALSE(drawn.empty());
  float lo = 1e9f, hi = -1e9f;
  for (const D3DTLVERTEX& v : drawn[0].v) lo = std::min(lo, v.sx), hi = std::max(hi, v.sx);
  EXPECT_NEAR(hi - lo, 20.0f / 100.0f * 320.0f, 0.01f);
  EXPECT_EQ(front, 2u);
}

// Effect sprites are one-sided billboard quads: the quad must show its face to the camera however its object
// is turned, and a plain quad shows it only from the -z side it faces.
TEST_F(Spr3Draw, OneSidedQuadShowsItsFaceToTheCamera) {
  struct {
    const char* what;
    bool billboard;
    float yaw;
    size_t triangles;
  } const cases[] = {{"billboard", true, 0, 2},
                     {"billboard turned half round", true, 3.1415927f, 2},
                     {"billboard edge-on", true, 1.5707964f, 2},
                     {"plain quad facing the eye", false, 0, 2},
                     {"plain quad turned away", false, 3.1415927f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tools::Obj3Builder b;
    b.billboard(c.billboard);
    b.material(tools::obj3Material("m"));
    b.lod(kInf, {tools::obj3Quad(20, 20)});
    serveMesh(b);
    clearLog();
    GLspr3DrawObj(kMeshId, 0, 0, at({0, 0, 100}, CXmat4::Ry(c.yaw)), 1.0f);
    EXPECT_EQ(triangleCount(), c.triangles);
  }
}

TEST_F(Spr3Draw, CreatedMeshDrawsTheSameByPointerAndById) {
  TXobj3Create create;
  TXobj3Material m{};
  m.key = 5;
  m.light[12] = 1.0f;
  m.flags = kObj3MatTwoSided;
  create.materials.push_back(m);
  const int a = create.addVertex({-10, -10, 0}), b = create.addVertex({10, -10, 0}), c = create.addVertex({0, 10, 0});
  // The normal points along -z, towards the eye. The description has no texture coordinates at
  // all, and its untextured material lets the texture indices stay 0.
  create.triangles.push_back({0, {0, 0, -1}, {a, b, c}, {0, 0, 0}});
  const std::vector<uint8_t> entry = GLspr3CreateObj3(create);
  ASSERT_FALSE(entry.empty());
  // The view refers to the bytes of entry, past its first 12, so entry has to stay alive and
  // unchanged while the view is in use.
  const CXobj3View view(std::span<const uint8_t>(entry).subspan(12));
  GLspr3DrawObj(view, 0, 0, at({0, 0, 100}), 1.0f);
  const auto byPointer = calls();
  const std::vector<D3DTLVERTEX> vertices = drawn.at(0).v;
  served().obj3(kMeshId, tools::Bytes(entry.begin() + 12, entry.end()));
  clearLog();
  GLspr3DrawObj(kMeshId, 0, 0, at({0, 0, 100}), 1.0f);
  EXPECT_EQ(calls(), byPointer);
  ASSERT_EQ(drawn.at(0).v.size(), vertices.size());
  // The same bytes drawn with the same matrix must give the same bits, so the vertices are
  // compared as memory. The sizes are checked first to keep memcmp within both arrays.
  EXPECT_EQ(std::memcmp(drawn[0].v.data(), vertices.data(), vertices.size() * sizeof(D3DTLVERTEX)), 0);
}

// ---- animated objects

std::vector<std::pair<int, int>> partCalls, mergeCalls;
void onPart(int key, const CXmatTransform3&) { partCalls.push_back({key, 0}); }
void onMerge(int key, const CXmatTransform3&, int arg) { mergeCalls.push_back({key, arg}); }

// One mesh used twice, at -50 in group 0 and at +50 in group 3, with a part marker, a merge marker
// and two check spheres of radius 10 and 5. Both frames hold the same records, so the pose does
// not depend on the time.
tools::Spr3Builder figure() {
  tools::Spr3Builder b;
  b.duration(1.0f);
  const std::array<CXvec3, 2> box{CXvec3(-32, -32, -32), CXvec3(32, 32, 32)};
  b.mesh(kMeshId, box, 0);
  b.mesh(kMeshId, box, 3);
  for (int f = 0; f <= 1; ++f) {
    tools::Spr3FrameSpec frame{float(f), {}};
    frame.records.push_back(tools::Spr3Record::part(0, 0, 0, {tools::spr3Translate(0, -50)}));
    frame.records.push_back(tools::Spr3Record::part(0, 1, 0, {tools::spr3Translate(0, 50)}));
    frame.records.push_back(tools::Spr3Record::marker(0, kSpr3MarkPart, 4, {tools::spr3Translate(1, -40)}));
    tools::Spr3Record merge = tools::Spr3Record::marker(0, kSpr3MarkMerge, 1, {});
    // The merge callback receives this alpha as its last argument, which is why the test expects
    // the pair (1, 77).
    merge.alpha = 77;
    frame.records.push_back(merge);
    frame.records.push_back(tools::Spr3Record::marker(0, kSpr3MarkCheck, 2, {tools::spr3Scale(0, 10)}));
    frame.records.push_back(tools::Spr3Record::marker(0, kSpr3MarkCheck, 3, {tools::spr3Scale(0, 5)}));
    b.frame(frame);
  }
  return b;
}

TEST_F(Spr3Draw, AnimatedPartsDrawAsStaticDrawsWithTheirMatrices) {
  serveMesh(boxMesh(tools::obj3Material("m")));
  served().spr3(kFigureId, figure().build());
  partCalls.clear(), mergeCalls.clear();
  GLspr3DrawSpr(kFigureId, 0.0f, at({0, 0, 300}), nullptr, 0, nullptr, onPart, onMerge, 0);
  const auto asSprite = calls();
  const size_t spriteTriangles = triangleCount();
  EXPECT_EQ(partCalls, (std::vector<std::pair<int, int>>{{4, 0}}));
  EXPECT_EQ(mergeCalls, (std::vector<std::pair<int, int>>{{1, 77}}));
  EXPECT_EQ(GLspr3Current, nullptr);

  clearLog();
  // The two parts as separate static draws, in the order of the records. The logs are compared
  // whole, so the order of states and draws has to match too.
  GLspr3DrawObj(kMeshId, 0, 0, at({-50, 0, 300}), 1.0f);
  GLspr3DrawObj(kMeshId, 0, 0, at({50, 0, 300}), 1.0f);
  EXPECT_EQ(calls(), asSprite);
  EXPECT_EQ(triangleCount(), spriteTriangles);

  // Hide mask bit 3 hides the part of group 3.
  clearLog();
  // One of the two equal parts is in group 3, so hiding that group leaves half the triangles. The
  // callbacks may be null.
  GLspr3DrawSpr(kFigureId, 0.0f, at({0, 0, 300}), nullptr, 0, nullptr, nullptr, nullptr, 1u << 3);
  EXPECT_EQ(triangleCount(), spriteTriangles / 2);
  clearLog();
  GLspr3DrawSprScaleUV(kFigureId, 0.0f, at({0, 0, 300}), 1, 1, nullptr, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(triangleCount(), spriteTriangles);
}

// A part marker between two mesh parts; its callback stands for a script that, in the middle of the draw, adds a
// material to the object (its material vector grows and moves), changes it, or kills the object (its vectors go).
tools::Spr3Builder markerBetweenParts() {
  tools::Spr3Builder b;
  b.duration(1.0f);
  const std::array<CXvec3, 2> box{CXvec3(-32, -32, -32), CXvec3(32, 32, 32)};
  b.mesh(kMeshId, box, 0);
  b.mesh(kMeshId, box, 0);
  for (int f = 0; f <= 1; ++f) {
    tools::Spr3FrameSpec frame{float(f), {}};
    frame.records.push_back(tools::Spr3Record::part(0, 0, 0, {tools::spr3Translate(0, -50)}));
    // The order matters: the marker comes after the first part and before the second, so the
    // callback runs when half the figure is drawn and the second part still needs its materials.
    frame.records.push_back(tools::Spr3Record::marker(0, kSpr3MarkPart, 4, {}));
    frame.records.push_back(tools::Spr3Record::part(0, 1, 0, {tools::spr3Translate(0, 50)}));
    b.frame(frame);
  }
  return b;
}

std::vector<TXobj3MaterialExt>* callerMaterials = nullptr;
std::vector<float>* callerPhases = nullptr;
// Says what the callback does after overwriting the values: 0 leaves it at that, 1 makes the
// vectors grow, 2 frees them.
int callerChange = 0;
float phaseSeen = 0;
void changeCallerVectors(int, const CXmatTransform3&) {
  for (TXobj3MaterialExt& m : *callerMaterials) m.material.texture = 0x00500099;
  (*callerPhases)[0] = 99;
  if (callerChange == 1) {  // grows: the storage moves
    // A size beyond the capacity forces a new allocation, so pointers into the old storage become
    // invalid.
    callerMaterials->resize(callerMaterials->capacity() + 8, callerMaterials->front());
    callerPhases->resize(callerPhases->capacity() + 8);
  } else if (callerChange == 2) {  // the object dies: its vectors are freed
    // Swapping with an empty temporary gives the storage back at once, where clear() would keep it
    // allocated.
    std::vector<TXobj3MaterialExt>().swap(*callerMaterials);
    std::vector<float>().swap(*callerPhases);
  }
  // Read after the caller's table was changed, so 1.5 here means that the draw works from its own
  // copy of the phases; 99 would mean it still reads the caller's. -1 stands for no table.
  phaseSeen = GLspr3CurrentVal ? GLspr3CurrentVal[0] : -1;
}

TEST_F(Spr3Draw, CallbackThatChangesTheCallersTablesLeavesTheDrawAlone) {
  testsupport::ThrowingCrashHook hook;
  tools::Obj3MaterialSpec material = tools::obj3Material("m", 0x00500001, kObj3MatTwoSided);
  material.texType = 1;
  tools::Obj3Builder mesh = boxMesh(material);
  mesh.textureSet({});
  serveMesh(mesh);
  served().spr3(kFigureId, markerBetweenParts().build());
  clearLog();
  GLspr3DrawSpr(kFigureId, 0.0f, at({0, 0, 300}), nullptr, 0, nullptr, nullptr, nullptr, 0);
  const size_t bothParts = triangleCount();
  // Guards the later comparison, which would mean nothing if both draws were empty.
  ASSERT_GT(bothParts, 0u);
  for (const int change : {0, 1, 2}) {
    SCOPED_TRACE(change);
    std::vector<TXobj3MaterialExt> materials(1);
    materials.shrink_to_fit();
    GLspr3GetMaterialValues(kMeshId, GLcrc32("m"), materials[0].material);
    materials[0].material.texture = 0x00500077;
    std::vector<float> phases(kSpr3TexAnimGroups, 1.5f);
    phases.shrink_to_fit();
    callerMaterials = &materials, callerPhases = &phases, callerChange = change;
    GLspr3SetMaterial(int(materials.size()), materials.data());
    clearLog();
    GLspr3DrawSpr(kFigureId, 0.0f, at({0, 0, 300}), phases.data(), 0, nullptr, changeCallerVectors, nullptr, 0);
    EXPECT_EQ(phaseSeen, 1.5f) << "the phases the draw started with";
    EXPECT_TRUE(called("StateTexture 00500077 0"));
    // Both parts must use the texture set before the draw. If the second part read the changed
    // table, 00500099 would show up in the log.
    for (const std::string& call : calls())
      EXPECT_TRUE(call.rfind("StateTexture", 0) != 0 || call == "StateTexture 00500077 0") << call;
    EXPECT_EQ(triangleCount(), bothParts);
    // Drops the overrides while the vector they were set from still exists, and leaves the next
    // pass with a clean start.
    GLspr3SetMaterial(0, nullptr);
  }
  callerMaterials = nullptr, callerPhases = nullptr;
}

TEST_F(Spr3Draw, BoundIsTwelveLinesWithDepthTestOff) {
  serveMesh(boxMesh(tools::obj3Material("m")));
  served().spr3(kFigureId, figure().build());
  GLspr3DrawSprBound(kFigureId, 0.0f, at({0, 0, 400}), 0, nullptr);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].type, kPrimLineList);
  // Twelve edges of a box with two ends each. Since this is the one draw made, the parts
  // themselves are not drawn.
  EXPECT_EQ(drawn[0].v.size(), 24u);
  EXPECT_EQ(drawn[0].v[0].color, 0x80FFFFFFu);
  EXPECT_TRUE(called("StateZRead 8"));
  EXPECT_TRUE(called("StateZWrite 0"));
}

TEST_F(Spr3Draw, CheckSpheresAreCirclesAndDepthStatesComeBack) {
  serveMesh(boxMesh(tools::obj3Material("m")));
  served().spr3(kFigureId, figure().build());
  partCalls.clear();
  struct {
    // The upper half of the mask hides check spheres by marker key: bit 16 + 2 hides the sphere
    // with key 2, and adding bit 16 + 3 hides the other as well.
    unsigned mask;
    size_t circles;
  } const cases[] = {{0, 2}, {0x10000u << 2, 1}, {(0x10000u << 2) | (0x10000u << 3), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    clearLog();
    GLspr3DrawSprCheck(kFigureId, 0.0f, at({0, 0, 400}), 0, nullptr, onPart, c.mask);
    const size_t lines = drawn.empty() ? 0 : drawn[0].v.size() / 2;
    // A circle is 32 lines of two vertices. Both circles go into one draw, which is why the first
    // draw holds 64 lines when nothing is hidden.
    EXPECT_EQ(lines, 32 * c.circles);
    const auto log = calls();
    // Makes sure that the index size() - 2 below does not wrap round. The depth states must come
    // back even when no circle is drawn.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "StateZRead 4");
    EXPECT_EQ(log.back(), "StateZWrite 1");
  }
  // One call for each case: the mask hides spheres but does not hold back the part callback.
  EXPECT_EQ(partCalls.size(), std::size(cases));
  // A circle keeps its marker's scale as radius and faces the camera: 10 units at 400 is 8 pixels.
  clearLog();
  // Hides the sphere with key 3 and leaves the one of radius 10. The figure is turned, so a circle
  // lying in the figure's own plane would come out narrower than 16 pixels.
  GLspr3DrawSprCheck(kFigureId, 0.0f, at({0, 0, 400}, CXmat4::Ry(1.0f)), 0, nullptr, nullptr, 0x10000u << 3);
  ASSERT_FALSE(drawn.empty());
  float lo = 1e9f, hi = -1e9f;
  for (const D3DTLVERTEX& v : drawn[0].v) lo = std::min(lo, v.sx), hi = std::max(hi, v.sx);
  EXPECT_NEAR(hi - lo, 16.0f, 0.1f);
}

TEST_F(Spr3Draw, ObjectWithoutFramesIsFatal) {
  testsupport::ThrowingCrashHook hook;
  serveMesh(boxMesh(tools::obj3Material("m")));
  tools::Bytes data = figure().build();
  // Writes 0 over the frame count in finished data, leaving the rest of the entry as it was built.
  spr3test::put32(data, offsetof(TXspr3, frameCount), 0);
  served().serve(kFigureId, kSpr3Kind, kSpr3Class, data);
  const std::string text = crashOf([&] {
    GLspr3DrawSprScaleUV(kFigureId, 0.0f, at({0, 0, 300}), 1, 1, nullptr, 0, nullptr, nullptr, nullptr);
  });
  EXPECT_NE(text.find("00310010"), std::string::npos) << text;
  // The current object must be cleared on the way out through the crash as well, or it would still
  // be set after its draw had ended.
  EXPECT_EQ(GLspr3Current, nullptr);
}

}  // namespace
