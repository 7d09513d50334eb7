// Model line tests: collision spheres in table order, triangles in stream order over the whole line, the three
// vertex formats alike, mesh parts of a posed figure with their callbacks and lock, and check spheres.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "core/xcrc32.h"
#include "model/xspr3_line.h"
#include "spr3_fixture.h"

namespace {

using tools::Spr3Builder;
using tools::Spr3Record;

// Casts lines at served models and checks what they meet: a collision sphere's index, a triangle's
// material key, or a check marker's key. The mesh tests call the object functions directly. The
// figure tests add a placement and a callback that reports through calledKeys and locksSeen, so a
// test has to clear calledKeys before each call it examines. Expected distances follow from the
// sample crate's spheres and from the start of the line.
constexpr uint32_t kLineMesh = 0x00303000;
constexpr uint32_t kLineFig = 0x00303100;
const uint32_t kCrateKey = GLcrc32("crate");
const uint32_t kMetalKey = GLcrc32("metal");

class Spr3Line : public spr3test::Spr3Test {
 protected:
  // The placement is a plain translation, so expected hits can be worked out by subtracting it:
  // with (100, 0, 0), world x 100 is x 0 of the figure.
  CXmatTransform3 placement(const CXvec3& at = CXvec3(0, 0, 0)) {
    CXmatTransform3 t;
    t.init(CXmat4::T(at), nullptr);
    return t;
  }
  // Reads the figure's lock count from the memory nodes. The result is -1 when the figure is not
  // loaded, which keeps that case apart from a loaded entry with no locks.
  static int hardLocks() {
    for (const TXmemNodeInfo& n : GLmemNodes())
      if (n.used && n.id == kLineFig && n.sub == 0) return n.hardLock;
    return -1;
  }
};

TEST_F(Spr3Line, SpheresFirstListedWinsAndDistanceIsSigned) {
  served().obj3(kLineMesh, tools::spr3SampleCrate().build());
  float distance = -1;
  // Sphere 2 (y -100..-60) is met first, sphere 1 (y -72..8) is listed first.
  EXPECT_EQ(GLspr3CDlineObject(kLineMesh, CXvec3(0, -200, 0), CXvec3(0, 100, 0), &distance), 1u);
  // The distance runs to the point of the line nearest the sphere's centre, not to its surface.
  // Sphere 1 spans y -72 to 8, so its centre is at -32, which is 168 from -200.
  EXPECT_FLOAT_EQ(distance, 168.0f);
  EXPECT_EQ(GLspr3CDlineObject(kLineMesh, CXvec3(0, -90, -100), CXvec3(0, -90, 100), &distance), 2u);
  EXPECT_FLOAT_EQ(distance, 100.0f);
  // The segment's box must overlap the sphere's box.
  EXPECT_EQ(GLspr3CDlineObject(kLineMesh, CXvec3(0, -32, -300), CXvec3(0, -32, -200), nullptr), kSpr3NoHit);
  // Both spheres lie around x 0, so a line at x 100 passes beside them.
  EXPECT_EQ(GLspr3CDlineObject(kLineMesh, CXvec3(100, -32, -100), CXvec3(100, -32, 100), nullptr), kSpr3NoHit);
  // Past the end of the line, start before: signed distance of the nearest point.
  EXPECT_EQ(GLspr3CDlineObject(kLineMesh, CXvec3(0, -32, 10), CXvec3(0, -32, 50), &distance), 1u);
  // The start at z 10 is already past the centre at z 0, so the nearest point lies 10 behind it
  // and the distance is negative.
  EXPECT_FLOAT_EQ(distance, -10.0f);

  // This mesh has a face but is given no collision spheres. The sphere test must then report no
  // hit and not fall back on the triangles.
  tools::Obj3Builder none;
  none.material(tools::obj3Material("x"));
  none.lod(INFINITY, {tools::obj3Quad(1, 1)});
  served().obj3(kLineMesh + 1, none.build());
  EXPECT_EQ(GLspr3CDlineObject(kLineMesh + 1, CXvec3(0, 0, -1), CXvec3(0, 0, 1), nullptr), kSpr3NoHit);
}

TEST_F(Spr3Line, TrianglesAnswerAlikeInAllVertexFormats) {
  const struct {
    CXvec3 start, end;
    uint32_t key;
  } rays[] = {
      {{0, -32, -100}, {0, -32, 100}, kCrateKey},    // through the box
      {{10, -5, -100}, {10, -5, -90}, kCrateKey},    // ends before it: the whole line counts
      {{0, -32, 100}, {0, -32, 200}, kCrateKey},     // the box lies behind the start
      {{100, -32, -100}, {100, -32, 100}, 0},        // misses
      {{-31, -1, -100}, {-31, -1, 100}, kCrateKey},  // near a corner
      {{-40, -70, 0}, {40, -70, 0}, 0},              // parallel to the faces it passes, below the box
  };
  // Each format replaces the mesh under the same id and has to give the same keys. The ray near
  // the corner leaves little room for lost precision in the positions, and key 0 stands for no
  // triangle met.
  for (const uint32_t format : {32u, 16u, 10u}) {
    served().obj3(kLineMesh, tools::spr3SampleCrate(format).build());
    for (const auto& r : rays) EXPECT_EQ(GLspr3CDlineObjectMaterial(kLineMesh, r.start, r.end), r.key) << format;
  }
}

TEST_F(Spr3Line, KeyZeroBlockWithWideTextureIndicesIsSteppedOver) {
  tools::Obj3Geometry g;
  g.vertices = {{-10, -10, 0},  {10, -10, 0},  {10, 10, 0},  {-10, 10, 0},
                {-10, -10, 10}, {10, -10, 10}, {10, 10, 10}, {-10, 10, 10}};
  // Three hundred texture coordinates make indices 256 to 299 valid, and those do not fit in one
  // byte. The first two triangles use them, with material 0, whose key is set to 0 below.
  g.uvs.resize(300, {0.5f, 0.5f});
  g.triangles = {{{0, 1, 2}, {256, 257, 258}, 0},
                 {{0, 2, 3}, {259, 260, 299}, 0},
                 {{4, 5, 6}, {0, 0, 0}, 1},
                 {{4, 6, 7}, {0, 0, 0}, 1}};
  tools::Obj3Builder b;
  tools::Obj3MaterialSpec hidden = tools::obj3Material("", 0x00200001);
  hidden.key = 0;
  b.material(hidden);
  b.material(tools::obj3Material("metal"));
  b.textureSet({0, true});
  b.lod(INFINITY, {g});
  served().obj3(kLineMesh, b.build());

  // A visitor for GLobj3WalkStream that counts while the stream is stepped through. The flag
  // constants are shifted down by 8 because a code holds their high byte.
  struct Count {
    int wide = 0, faces = 0;
    bool block(const TXobj3BlockInfo&) { return true; }
    void code(const TXobj3Code& c) {
      wide += c.tex >= 256 && !(c.flags & (kObj3CodeTex1 >> 8));
      faces += (c.flags & (kObj3CodeFaceNormal >> 8)) != 0;
    }
    void triangle(const TXobj3Code&, const TXobj3Code&, const TXobj3Code&) {}
  } count;
  const CXobj3View v = GLspr3GetObj3(kLineMesh);
  GLobj3WalkStream(v, v.sub(0, 0), count);
  // Two triangles with three wide corners each make 6, and one face-normal flag per triangle makes
  // 4.
  EXPECT_EQ(count.wide, 6);
  EXPECT_EQ(count.faces, 4);
  // The line meets the key-zero face at z 0 before the metal one at z 10. Getting the metal key
  // shows that the first block gives no answer, and that its wide codes were stepped over by their
  // true length.
  EXPECT_EQ(GLspr3CDlineObjectMaterial(kLineMesh, CXvec3(1, 1, -50), CXvec3(1, 1, 50)), kMetalKey);
}

TEST_F(Spr3Line, FansAndStripsAreTested) {
  tools::Obj3Geometry g;
  g.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 5}, {10, 0, 5}, {0, 10, 5}, {10, 10, 5}};
  // The first run is a fan at z 0 and the second a strip at z 5. The point (2, 7) lies in the
  // fan's second triangle, 0 2 3, so the run has to be followed past its first three vertices. The
  // last line of the test meets the strip at (10, 5), exactly on its edge, which counts as a hit.
  g.runs = {{true, 0, {0, 1, 2, 3}, {}}, {false, 1, {4, 5, 6, 7}, {}}};
  tools::Obj3Builder b;
  b.material(tools::obj3Material("fan"));
  b.material(tools::obj3Material("strip"));
  b.lod(INFINITY, {g});
  served().obj3(kLineMesh, b.build());
  EXPECT_EQ(GLspr3CDlineObjectMaterial(kLineMesh, CXvec3(2, 7, -1), CXvec3(2, 7, 1)), GLcrc32("fan"));
  // The segment from z 10 to 20 touches neither square, but the line through it meets both. The
  // strip is nearer to the start, and the fan still answers because stream order decides.
  EXPECT_EQ(GLspr3CDlineObjectMaterial(kLineMesh, CXvec3(2, 7, 10), CXvec3(2, 7, 20)), GLcrc32("fan"));
  EXPECT_EQ(GLspr3CDlineObjectMaterial(kLineMesh, CXvec3(2, 7, 10), CXvec3(2, 7.5f, 20)), GLcrc32("fan"));
  // Off the fan's square but on the strip's (both 10 x 10): the fan is first in the stream.
  EXPECT_EQ(GLspr3CDlineObjectMaterial(kLineMesh, CXvec3(12, 5, 0), CXvec3(8, 5, 10)), GLcrc32("strip"));
}

std::vector<int> calledKeys;
int locksSeen = -1;
// Notes the key and the figure's lock count at the moment of the call, which a check after the
// return could not see.
void recordPart(int key, const CXmatTransform3&) {
  calledKeys.push_back(key);
  for (const TXmemNodeInfo& n : GLmemNodes())
    if (n.used && n.id == kLineFig && n.sub == 0) locksSeen = n.hardLock;
}

TEST_F(Spr3Line, SpriteHitInSecondPartCallsBackOnlyForMarkersBeforeIt) {
  served().obj3(tools::kSampleCrateId, tools::spr3SampleCrate().build());
  Spr3Builder b;
  b.mesh(tools::kSampleCrateId);
  // The first part sits 1000 to the side, out of the line's reach, so the hit falls in the second
  // part. Marker 1 stands before that part and marker 2 after it.
  b.frame({0,
           {Spr3Record::part(0, 0, 0, {tools::spr3Translate(0, 1000)}), Spr3Record::marker(0, kSpr3MarkPart, 1, {}),
            Spr3Record::part(0, 0, 0, {tools::spr3Translate(2, 5)}), Spr3Record::marker(0, kSpr3MarkPart, 2, {})}});
  served().spr3(kLineFig, b.build());
  // Loads the figure before the lock count is read, since hardLocks would give -1 for an entry
  // that is not in memory.
  GLbitGet(kLineFig, 0, 7, 15);
  const int before = hardLocks();
  calledKeys.clear();
  float distance = 0;
  const CXmatTransform3 at = placement(CXvec3(100, 0, 0));
  EXPECT_EQ(
      GLspr3CDlineSprite(kLineFig, 0, at, CXvec3(100, -200, 5), CXvec3(100, 100, 5), 0, nullptr, recordPart, &distance),
      1u);
  EXPECT_EQ(calledKeys, std::vector<int>{1});
  // The figure is locked exactly once while callbacks run and released before the function
  // returns.
  EXPECT_EQ(locksSeen, before + 1);
  EXPECT_EQ(hardLocks(), before);
  EXPECT_FLOAT_EQ(distance, 168.0f);
  EXPECT_EQ(GLspr3CDlineSpriteMaterial(kLineFig, 0, at, CXvec3(100, -10, -100), CXvec3(100, -10, 100), 0, nullptr),
            kCrateKey);
  calledKeys.clear();
  EXPECT_EQ(GLspr3CDlineSprite(kLineFig, 0, at, CXvec3(0, 500, 0), CXvec3(1, 500, 0), 0, nullptr, recordPart, nullptr),
            kSpr3NoHit);
  // With no hit the walk reaches the end, so both markers call back in record order, and the lock
  // must be released on this path too.
  EXPECT_EQ(calledKeys, (std::vector<int>{1, 2}));
  EXPECT_EQ(hardLocks(), before);
}

TEST_F(Spr3Line, CheckSpheresNearestAlongTheSegmentWithMask) {
  // The z scale of 10 is the radius of each check sphere. Key 3 sits at the figure's origin and
  // key 16 is moved 50 along x.
  Spr3Builder b;
  b.frame({0,
           {Spr3Record::marker(0, kSpr3MarkCheck, 3, {tools::spr3Scale(2, 10)}),
            Spr3Record::marker(0, kSpr3MarkCheck, 16, {tools::spr3Translate(0, 50), tools::spr3Scale(2, 10)}),
            Spr3Record::marker(0, kSpr3MarkPart, 7, {})}});
  served().spr3(kLineFig, b.build());
  const CXmatTransform3 at = placement(CXvec3(0, 20, 0));
  // The fraction is the nearest point's place on the segment: from x -100 to 100, x 0 gives 0.5
  // and x 50 gives 0.75. Mask bit 16 + key hides a sphere, so 0x80000, bit 19, hides key 3, while
  // key 16 has no bit in the mask. The last line passes 11 above a radius of 10.
  const struct {
    CXvec3 start, end;
    unsigned mask;
    unsigned key;
    float fraction;
  } cases[] = {
      {{-100, 20, 0}, {100, 20, 0}, 0, 3, 0.5f},
      {{-100, 20, 0}, {100, 20, 0}, 0x80000, 16, 0.75f},     // key 3 masked
      {{-100, 20, 0}, {100, 20, 0}, 0xFFFFFFFF, 16, 0.75f},  // key 16 never masked
      {{-100, 20, 0}, {-50, 20, 0}, 0, kSpr3NoHit, 2.0f},    // the line would pass, the segment ends before
      {{5, 20, 0}, {200, 20, 5}, 0, 3, 0.0f},                // starts inside: clamped to the start
      {{-100, 31, 0}, {100, 31, 0}, 0, kSpr3NoHit, 2.0f},    // passes above
  };
  for (const auto& c : cases) {
    calledKeys.clear();
    // Starting from -1 shows that the function writes the fraction itself, including the 2.0 for
    // no hit.
    float fraction = -1;
    EXPECT_EQ(GLspr3CDlineSpriteCheck(kLineFig, 0, at, c.start, c.end, 0, nullptr, recordPart, &fraction, c.mask),
              c.key);
    EXPECT_NEAR(fraction, c.fraction, 1e-5);
    // Unlike the sphere test on parts, a hit does not end this walk: marker 7 comes after both
    // check spheres and is called in each case.
    EXPECT_EQ(calledKeys, std::vector<int>{7});
  }
}

}  // namespace
