// Level-query natives on built levels: entities and properties, blocks and rooms, materials by key and index, the
// point, line and ellipsoid tests, points inside an entity, breakable solids near a point; bad indices and no level
// doing nothing; resident memory.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/xcrc32.h"
#include "current_level.h"
#include "natives/xsl_natives.h"
#include "script/xsl_kit.h"
#include "support/log_capture.h"
#include "tools/lib/level/lev1_fixtures.h"

namespace {

using nativestest::Current;

// Asks the level natives about small built levels with known coordinates and compares the answers.
// The door level has two rooms, blocks 0 and 1, with the door as entity 0 between them. An entity
// has no geometry until level.lv.entity(0) gives it its info, so tests that expect to hit the door
// call that first. Searches report failure as -1, since 0 is a valid index, while counts and
// yes-or-no tests give 0. Outputs are often filled with marks such as 9 or -9 first, which shows
// whether a call wrote them.
TEST(LevelQueryNatives, EntitiesBlocksRoomsAndMaterialsOfTheLevel) {
  Current level(tools::lev1WithDoor());
  // The point nearWall, at z 250, lies 2 units beyond the wall's inner face at 248, so it is
  // inside the wall and not in the free room.
  r_vector room0{128, -64, 128}, room1{384, -64, 128}, nowhere{-500, 0, 0}, nearWall{128, -64, 250};
  SLstr<16> value;
  // The property searches take the index to search after: -1 starts with entity 0, while 0 passes
  // the only entity and so gives -1.
  const struct {
    const char* what;
    std::function<int()> call;
    int expected;
  } cases[] = {
      {"entity count", [] { return fA_lev1entities(); }, 1},
      {"class of the door", [] { return int(fB_lev1entityclass(0)); }, int(GLcrc32("func_door"))},
      {"no object for the door yet", [] { return int(fB_lev1entitygetdescr(0)); }, 0},
      {"entity with a target name", [] { return fC_lev1entityfindprop(GLcrc32("targetname"), -1); }, 0},
      {"none after the last", [] { return fC_lev1entityfindprop(GLcrc32("targetname"), 0); }, -1},
      {"value, case ignored",
       [&] {
         // Set when the case runs and not when the table is built, because both value cases share
         // this string and would otherwise see the same text.
         value = "DOOR1";
         return fD_lev1entityfindpropvalue(GLcrc32("targetname"), *value.s(), -1);
       },
       0},
      {"absent value",
       [&] {
         value = "door2";
         return fD_lev1entityfindpropvalue(GLcrc32("targetname"), *value.s(), -1);
       },
       -1},
      {"block of the first room", [&] { return fB_lev1findblock(room0); }, 0},
      {"block of the second room", [&] { return fB_lev1findblock(room1); }, 1},
      {"no block outside", [&] { return fB_lev1findblock(nowhere); }, -1},
      {"room by key", [] { return fB_lev1seekroom(GLcrc32("room1_0")); }, 1},
      {"no room of a key", [] { return fB_lev1seekroom(GLcrc32("cellar")); }, -1},
      {"material by key", [] { return fB_lev1findmaterial(GLcrc32("metal")); }, 1},
      {"no material of a key", [] { return fB_lev1findmaterial(GLcrc32("gold")); }, -1},
      {"material of the wall in front", [&] { return fB_lev1findmaterialfrompos(nearWall); }, 0},
      {"no material far outside", [&] { return fB_lev1findmaterialfrompos(nowhere); }, -1},
      {"free point", [&] { return fC_lev1cdpointinlevel(room0, ~0u); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), c.expected);
  }
  r_vector mid{};
  EXPECT_EQ(fC_lev1entitygetmidpoint(0, mid), 1);
  // The door stands halfway between the two room points: (128 + 384) / 2 = 256.
  EXPECT_FLOAT_EQ(mid.x, 256);
  EXPECT_FLOAT_EQ(mid.y, -56);
  EXPECT_FLOAT_EQ(mid.z, 128);
}

TEST(LevelQueryNatives, MaterialWordsAreCopiedRaw) {
  Current level(tools::lev1WithDoor());
  r_lev1material m{};
  ASSERT_EQ(fC_lev1getmaterial(1, m), 1);
  EXPECT_FLOAT_EQ(m.friction, 0.5f);
  EXPECT_EQ(m.sound, 2);
  // A negative sound and a lone alpha bit must come back unchanged, which shows that the values
  // are neither clamped nor converted.
  r_lev1material changed{0.25f, -7, 0x80u};
  ASSERT_EQ(fC_lev1setmaterial(1, changed), 1);
  const TXlev1Material& stored = level.lv.view().materials()[1];
  EXPECT_FLOAT_EQ(stored.friction, 0.25f);
  EXPECT_EQ(stored.sound, -7);
  EXPECT_EQ(stored.alpha, 0x80u);
  EXPECT_EQ(stored.key, GLcrc32("metal")) << "the other words stay";
  // The neighbouring entry still has its own friction, so the write went to index 1 alone.
  EXPECT_EQ(fC_lev1getmaterial(0, m), 1);
  EXPECT_FLOAT_EQ(m.friction, 1.0f);
}

TEST(LevelQueryNatives, LinesAndEllipsoidsGiveFractionPlaneAndEntity) {
  Current level(tools::lev1WithDoor());
  // Without this the door has no geometry and the line towards it could not report entity 0.
  level.lv.entity(0);
  r_vector start{128, -64, 128}, towardsWall{0, 0, 256}, along{0, 0, 64}, towardsDoor{256, 0, 0};
  r_plane plane{9, 9, 9, 9};
  float fraction = 9;
  int entity = 9;
  EXPECT_EQ(fG_lev1cdline(start, towardsWall, ~0u, plane, fraction, entity), 1);
  // The fraction is the share of the direction vector covered before the hit: 120 of 256 units, or
  // 0.46875.
  EXPECT_FLOAT_EQ(fraction, (248 - 128) / 256.0f) << "the wall's inner face";
  // Only the size of the normal's z is checked, so the test doesn't fix which way the plane faces.
  EXPECT_FLOAT_EQ(std::fabs(plane.nz), 1);
  // A hit on the level itself gives entity -1; an index from 0 up names the entity that was hit.
  EXPECT_EQ(entity, -1);
  // This line ends at z 192, well short of the wall at 248.
  EXPECT_EQ(fG_lev1cdline(start, along, ~0u, plane, fraction, entity), 0);
  EXPECT_EQ(fraction, 1.0f);
  EXPECT_EQ(plane.nz, 0.0f) << "nothing hit clears the plane";
  EXPECT_EQ(fG_lev1cdline(start, towardsDoor, ~0u, plane, fraction, entity), 1);
  EXPECT_EQ(entity, 0) << "the door";
  // The door's near face is at x 250, so the line covers 122 of its 256 units, about 0.477.
  EXPECT_NEAR(fraction, (250 - 128) / 256.0f, 1e-4f);

  r_vector radii{8, 16, 8}, inDoor{256, -50, 128};
  // Nothing touched is -2 here, since 0 already names the door.
  EXPECT_EQ(fD_lev1cdellipseinlevel(start, radii, ~0u), -2);
  EXPECT_EQ(fD_lev1cdellipseinlevel(inDoor, radii, ~0u), 0);
  EXPECT_EQ(fH_lev1cdellipsemove(start, radii, towardsDoor, ~0u, plane, fraction, entity), 1);
  EXPECT_EQ(entity, 0);
  // With a radius of 8 along x the ellipsoid meets the door at about x 242, or 114 / 256 = 0.445,
  // earlier than the line does.
  EXPECT_LT(fraction, (250 - 128) / 256.0f);
  EXPECT_EQ(fH_lev1cdellipsemove(start, radii, along, ~0u, plane, fraction, entity), 0);
  EXPECT_EQ(fraction, 1.0f);
  // A miss also overwrites the entity, which still held 0 from the hit before.
  EXPECT_EQ(entity, -1);
}

TEST(LevelQueryNatives, PointInsideAnEntitysSolids) {
  Current level(tools::lev1WithDoor());
  // The second point is 10 units short of the door's near face at x 250.
  r_vector inDoor{256, -50, 128}, beside{240, -50, 128};
  EXPECT_EQ(fC_lev1cdpointinentity(0, inDoor), 0) << "no geometry before the entity has its info";
  level.lv.entity(0);
  const struct {
    const char* what;
    int entity;
    r_vector point;
    int expected;
  } cases[] = {
      {"inside", 0, inDoor, 1},
      {"beside", 0, beside, 0},
      {"no such entity", 5, inDoor, 0},
      {"negative entity", -1, inDoor, 0},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fC_lev1cdpointinentity(c.entity, c.point), c.expected);
  }
  EXPECT_EQ(fC_lev1cdpointinlevel(inDoor, ~0u), 1) << "the level test counts the door too";

  // A never-solid material takes the solid out of the entity test.
  TXlev1Material& metal = level.lv.view().materials()[1];
  // The flag is set after the entity got its geometry, and the next call already obeys it, so the
  // material is looked up at the time of the test.
  metal.flags |= kLev1MatNeverSolid;
  EXPECT_EQ(fC_lev1cdpointinentity(0, inDoor), 0);
}

TEST(LevelQueryNatives, SplitterFindsBreakableSolidsWithinTheRadius) {
  Current level(tools::lev1Pane());
  // A box of 7 around corner reaches x 8 and z 8 and so meets the pane. The pane's centre, within
  // 1 of (8, -4, 8), is still more than 9 away, so that case must find nothing.
  r_vector centre{8, -4, 8}, corner{1, -7, 1};
  std::vector<r_splitter> out(4, r_splitter{-9, 0, 0, 0});
  const struct {
    const char* what;
    r_vector centre;
    float radius;
    size_t capacity;
    int n;
    int expected;
  } cases[] = {
      {"the pane near its centre", centre, 1, 4, 4, 1},
      {"the whole room: the walls are not breakable", centre, 20, 4, 4, 1},
      {"box meets the pane, its centre too far", corner, 7, 4, 4, 0},
      {"n clamped to the capacity", centre, 20, 0, 4, 0},
      {"n = 0", centre, 20, 4, 0, 0},
      {"negative n", centre, 20, 4, -3, 0},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.what);
    // Refilled for each case, so that results of the case before aren't taken for new ones.
    std::fill(out.begin(), out.end(), r_splitter{-9, 0, 0, 0});
    EXPECT_EQ(fE_lev1findsplitter(c.centre, c.radius, std::span(out.data(), c.capacity), c.n), c.expected);
    // Only the span is empty here; the vector behind it still has 4 elements, so reading the first
    // one is valid.
    if (c.capacity == 0) {
      EXPECT_EQ(out[0].solid, -9) << "nothing written beyond the capacity";
    }
  }
  ASSERT_EQ(fE_lev1findsplitter(centre, 1, out, 4), 1);
  // The record gives the solid as an index into the level's own solids, so its position can be
  // compared with the source.
  const TXlev1Solid& pane = level.lv.view().solids()[out[0].solid];
  EXPECT_FLOAT_EQ(out[0].x, pane.centre[0]);
  EXPECT_FLOAT_EQ(out[0].z, 8);
}

TEST(LevelQueryNatives, BadIndicesAndNoLevelDoNothing) {
  r_vector p{128, -64, 128}, d{0, 0, 64};
  r_lev1material m{7, 7, 7};
  r_plane plane{};
  float fraction = 0;
  int entity = 0;
  std::vector<r_splitter> out(2);
  SLstr<8> text;
  {
    Current level(tools::lev1WithDoor());
    const struct {
      const char* what;
      std::function<int()> call;
      int expected;
    } bad[] = {
        {"class of no entity", [] { return int(fB_lev1entityclass(3)); }, 0},
        {"object of no entity", [] { return int(fB_lev1entitygetdescr(-1)); }, 0},
        {"midpoint of no entity", [&] { return fC_lev1entitygetmidpoint(4, p); }, 0},
        {"get of no material", [&] { return fC_lev1getmaterial(99, m); }, 0},
        {"set of no material", [&] { return fC_lev1setmaterial(-1, m); }, 0},
    };
    for (const auto& c : bad) {
      SCOPED_TRACE(c.what);
      testsupport::LogCapture log;
      EXPECT_EQ(c.call(), c.expected);
      EXPECT_FALSE(log.text().empty());
    }
    EXPECT_EQ(m.friction, 7) << "a failed get leaves the output";
  }
  // From here each native gives its own value for nothing: 0 for counts and tests, -1 for
  // searches, -2 for the ellipsoid.
  pLoaded = nullptr;
  testsupport::LogCapture log;
  EXPECT_EQ(fA_lev1entities(), 0);
  EXPECT_EQ(fC_lev1entityfindprop(1, -1), -1);
  EXPECT_EQ(fD_lev1entityfindpropvalue(1, *text.s(), -1), -1);
  EXPECT_EQ(fB_lev1findblock(p), -1);
  EXPECT_EQ(fB_lev1seekroom(1), -1);
  EXPECT_EQ(fB_lev1findmaterial(1), -1);
  EXPECT_EQ(fB_lev1findmaterialfrompos(p), -1);
  EXPECT_EQ(fC_lev1cdpointinlevel(p, ~0u), 0);
  EXPECT_EQ(fC_lev1cdpointinentity(0, p), 0);
  EXPECT_EQ(fD_lev1cdellipseinlevel(p, d, ~0u), -2);
  EXPECT_EQ(fG_lev1cdline(p, d, ~0u, plane, fraction, entity), 0);
  // The fraction began as 0, so a 1 here shows that a line without a level still fills its outputs
  // as for a miss.
  EXPECT_EQ(fraction, 1.0f);
  EXPECT_EQ(fH_lev1cdellipsemove(p, d, d, ~0u, plane, fraction, entity), 0);
  EXPECT_EQ(fE_lev1findsplitter(p, 5, out, 2), 0);
  EXPECT_TRUE(log.contains("no level loaded"));
}

TEST(MemoryNatives, ResidentMemoryFollowsWhatIsTouched) {
  const int before = fA_getcommittedmemory();
  EXPECT_GT(before, 0);
  constexpr size_t kBlock = 32u << 20;
  auto block = std::make_unique<char[]>(kBlock);
  // One write every 4096 bytes touches each page when pages are at least that large, so the memory
  // becomes resident and not just reserved.
  for (size_t i = 0; i < kBlock; i += 4096) block[i] = char(i);
  const int after = fA_getcommittedmemory();
  // The result is in bytes, and a rise of 16 MiB for the 32 MiB block is enough, which leaves room
  // for other memory given back in the meantime.
  EXPECT_GE(after - before, int(kBlock / 2)) << "the touched pages count";
  // The stored value is 0, as the low byte of 4096 is 0. Reading it keeps the block in use until
  // after the second measurement.
  EXPECT_NE(block[4096], 1);
}

}  // namespace
