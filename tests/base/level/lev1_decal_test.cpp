// Decals on built levels: the nearest face under a point, the slot rules of the table, placement on floors and walls,
// and ageing.
#include <gtest/gtest.h>

#include <cmath>

#include "cd_level_support.h"
#include "level/xlev1_decal.h"
#include "support/log_capture.h"
#include "tools/lib/level/lev1_cd_fixtures.h"
#include "tools/lib/level/lev1_fixtures.h"

namespace {

using cdtest::Level;

// The face number counts from the solid's own firstPlane, not from the start of planes(), so the
// two are added here.
CXvec3 normalOf(const CXlev1View& level, int solid, int face) {
  const TXlev1Border& b = level.planes()[level.solids()[solid].firstPlane + face];
  return {b.normal[0], b.normal[1], b.normal[2]};
}

// Y grows downwards, so a floor's normal is (0, -1, 0) and a point above it has the smaller y. The
// expected hit lies 0.004 behind the face as seen from the point: the floor at -0.5 gives -0.496,
// the pillar face at z 4 gives 3.996.
TEST(Lev1DecalFace, TheNearestFaceWhoseProjectionLiesOnIt) {
  Level lv(tools::lev1CollisionKinds());
  const CXlev1View& level = lv.view();
  const struct {
    const char* name;
    CXvec3 pos;
    bool found;
    CXvec3 normal, hit;
  } cases[] = {
      {"outside the level", {-50, -4, 8}, false, {}, {}},
      {"0.005 above the floor", {8, -0.505f, 8}, true, {0, -1, 0}, {8, -0.496f, 8}},
      {"beside two pillars, their faces nearer", {4.5f, -1.5f, 4.5f}, true, {0, -1, 0}, {4.5f, -0.496f, 4.5f}},
      {"in front of a pillar", {2, -1.5f, 4.3f}, true, {0, 0, 1}, {2, -1.5f, 3.996f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int face = -7;
    CXvec3 hit{0, 0, 0};
    const int solid = GLlev1FindSolidFromPoint(level, c.pos, face, hit);
    if (!c.found) {
      EXPECT_EQ(solid, -1);
      EXPECT_EQ(face, -7) << "the face is written only when found";
      continue;
    }
    ASSERT_GE(solid, 0);
    EXPECT_NEAR((normalOf(level, solid, face) - c.normal).length(), 0.0f, 1e-5f);
    EXPECT_NEAR((hit - c.hit).length(), 0.0f, 1e-4f);
  }
  // Deep inside the floor slab: never the slab itself.
  int face = -1;
  CXvec3 hit{0, 0, 0};
  const int solid = GLlev1FindSolidFromPoint(level, {8, -0.25f, 8}, face, hit);
  if (solid >= 0) {
    EXPECT_NE(normalOf(level, solid, face).y, -1.0f);
  }
}

TEST(Lev1DecalFace, AnEmptyOctreeCellHasNoFace) {
  Level lv(tools::lev1LShape());
  int face = -1;
  CXvec3 hit{0, 0, 0};
  EXPECT_EQ(GLlev1FindSolidFromPoint(lv.view(), {384, -64, 384}, face, hit), -1);
}

// The decal table and its cursor are global. Without the flush on both sides the slot numbers
// expected below would depend on the test that ran before.
class Lev1Decal : public ::testing::Test {
 protected:
  void SetUp() override { GLlev1DecalFlush(); }
  void TearDown() override { GLlev1DecalFlush(); }
  int add(int slot, uint32_t texture = 7) {
    return GLlev1DecalAdd(lv.view(), floorPoint, texture, 0xFF123456u, 4, 0, 100, 0.001f, slot);
  }
  Level lv{tools::lev1OneRoom()};
  const CXvec3 floorPoint{128, -8.5f, 128};
};

// The cursor walks slots 0 to 4999; a shadow slot such as 5050 is reached by its number, and 5100
// is past the end. An explicit slot leaves the cursor alone. With the cursor at 3 and slots 3 and
// 4 taken, the search ends at 5 while the cursor still reads 3.
TEST_F(Lev1Decal, SlotsFollowTheCursorRules) {
  const struct {
    const char* name;
    int cursorTo;            // decals added first to move the cursor
    std::vector<int> taken;  // further slots taken explicitly
    int slot;
    int wantSlot, wantCursor;
  } cases[] = {
      {"free cursor", 3, {}, -1, 3, 4},      {"taken cursor: the next free, the cursor stays", 3, {3, 4}, -1, 5, 3},
      {"4999 wraps", 4999, {}, -1, 4999, 0}, {"explicit slot", 3, {}, 42, 42, 3},
      {"shadow slot", 3, {}, 5050, 5050, 3}, {"5100 refused", 3, {}, 5100, -1, 3},
      {"-2 refused", 3, {}, -2, -1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GLlev1DecalFlush();
    for (int i = 0; i < c.cursorTo; ++i) ASSERT_EQ(add(-1), i);
    // Texture 0 marks a free slot. Clearing it by hand empties the slots without moving the
    // cursor, which a flush would put back to 0.
    for (int i = 0; i < c.cursorTo; ++i) GLlev1Decal[i].texture = 0;
    for (const int t : c.taken) GLlev1Decal[t].texture = 1;
    testsupport::LogCapture log;
    EXPECT_EQ(add(c.slot, 9), c.wantSlot);
    EXPECT_EQ(GLlev1DecalCursor(), c.wantCursor);
    if (c.wantSlot >= 0) {
      EXPECT_EQ(GLlev1Decal[c.wantSlot].texture, 9u);
    } else {
      EXPECT_TRUE(log.contains("refused"));
    }
  }
}

// With no slot free, the cursor's own slot is reused and the cursor moves on, unlike a taken
// cursor with a free slot further along, where it stays.
TEST_F(Lev1Decal, AFullTableOverwritesAtTheCursorAndAdvances) {
  for (int i = 0; i < kLev1DecalGeneral; ++i) ASSERT_EQ(add(-1, uint32_t(100 + i)), i);
  EXPECT_EQ(GLlev1DecalCursor(), 0);
  EXPECT_EQ(add(-1, 1), 0);
  EXPECT_EQ(GLlev1Decal[0].texture, 1u);
  EXPECT_EQ(GLlev1DecalCursor(), 1);
  EXPECT_EQ(add(-1, 2), 1);
  EXPECT_EQ(GLlev1DecalCursor(), 2);
}

// Corners 0 and 2 are opposite, so their mean is the centre, and the edges run from corner 0 to 1
// and to 3. The size is half an edge: 4 gives 8. The wall's face is at x 248, and 0.006 in front
// of it is 247.994.
TEST_F(Lev1Decal, LaidAlongTheAxesOnAFloorAndUprightOnAWall) {
  const int f = GLlev1DecalAdd(lv.view(), floorPoint, 7, 0xFF123456u, 4, 0, 100, 0.001f, -1);
  ASSERT_GE(f, 0);
  const TXlev1Decal& d = GLlev1Decal[f];
  EXPECT_EQ(d.colour, 0x123456u);
  EXPECT_EQ(d.block, 0);
  const CXvec3 centre = (d.corner[0] + d.corner[2]) * 0.5f;
  EXPECT_NEAR((centre - CXvec3{128, -8.006f, 128}).length(), 0.0f, 1e-4f) << "0.006 in front of the floor";
  EXPECT_NEAR((d.corner[1] - d.corner[0] - CXvec3{8, 0, 0}).length(), 0.0f, 1e-4f);
  EXPECT_NEAR((d.corner[3] - d.corner[0] - CXvec3{0, 0, 8}).length(), 0.0f, 1e-4f);

  const int w = GLlev1DecalAdd(lv.view(), {247.5f, -64, 128}, 7, 0, 2, 0, 100, 0, -1);
  ASSERT_GE(w, 0);
  const TXlev1Decal& e = GLlev1Decal[w];
  const CXvec3 second = e.corner[3] - e.corner[0];
  EXPECT_NEAR(second.x, 0.0f, 1e-5f);
  EXPECT_NEAR(second.z, 0.0f, 1e-5f);
  EXPECT_NEAR(std::fabs(second.y), 4.0f, 1e-4f);
  EXPECT_NEAR(e.corner[0].x, 247.994f, 1e-3f);

  // A quarter turn on the floor swaps the edges.
  const int t = GLlev1DecalAdd(lv.view(), floorPoint, 7, 0, 4, float(M_PI / 2), 100, 0, -1);
  const CXvec3 first = GLlev1Decal[t].corner[1] - GLlev1Decal[t].corner[0];
  EXPECT_NEAR(first.x, 0.0f, 1e-4f);
  EXPECT_NEAR(std::fabs(first.z), 8.0f, 1e-4f);
}

// A placement that fails must not use up a slot, so the cursor is still 0. The second point hangs
// 56 above the floor at y -8.
TEST_F(Lev1Decal, APointWithNoFaceAddsNothing) {
  EXPECT_EQ(GLlev1DecalAdd(lv.view(), {-100, 0, 0}, 7, 0, 4, 0, 100, 0, -1), -1);
  EXPECT_EQ(GLlev1DecalCursor(), 0);
  EXPECT_EQ(GLlev1DecalAdd(lv.view(), {128, -64, 128}, 7, 0, 4, 0, 100, 0, -1), -1) << "nothing within reach";
}

// Life counts down through zero, and the fade is the time past zero multiplied by the rate: at
// -999 it is 0.999 and the slot stays, at -1000 it is 1 and the texture becomes 0. A rate of 0
// never gets there.
TEST_F(Lev1Decal, AnExpiredDecalFadesOutAfterOneOverItsRate) {
  const int s = GLlev1DecalAdd(lv.view(), floorPoint, 7, 0, 4, 0, 0, 0.001f, -1);
  const int shadow = GLlev1DecalAdd(lv.view(), floorPoint, 8, 0, 4, 0, 0, 0.001f, 5000);
  const int keeps = GLlev1DecalAdd(lv.view(), floorPoint, 9, 0, 4, 0, 0, 0.0f, -1);
  GLlev1DecalStep(999);
  EXPECT_EQ(GLlev1Decal[s].texture, 7u);
  EXPECT_EQ(GLlev1Decal[s].life, -999);
  GLlev1DecalStep(1);
  EXPECT_EQ(GLlev1Decal[s].texture, 0u);
  // -1000 minus 0x7FFFFFFF is already below the smallest int, so life has to stop at a bound
  // instead of wrapping.
  GLlev1DecalStep(0x7FFFFFFFu);
  GLlev1DecalStep(0x7FFFFFFFu);
  EXPECT_EQ(GLlev1Decal[shadow].texture, 8u) << "shadow slots are never aged";
  EXPECT_EQ(GLlev1Decal[shadow].life, 0);
  EXPECT_EQ(GLlev1Decal[keeps].texture, 9u);
  EXPECT_LT(GLlev1Decal[keeps].life, 0) << "no wrap round to a fresh lifetime";
}

}  // namespace
