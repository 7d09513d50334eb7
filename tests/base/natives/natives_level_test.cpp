// Level-change, decal and texture-animation natives: each on the current level with good arguments, and with a bad
// entity, block or slot, or no level at all, doing nothing, giving 0 and logging.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "../level/cd_level_support.h"
#include "core/xcrc32.h"
#include "current_level.h"
#include "level/xlev1_decal.h"
#include "level/xlev1_entity.h"
#include "model/xspr3_texanim.h"
#include "natives/xsl_natives.h"
#include "support/log_capture.h"
#include "tools/lib/level/lev1_fixtures.h"

namespace {

using cdtest::Level;

using nativestest::Current;

// Drives the natives that change a level and reads the result back from the level data. The
// natives take no level argument: they work on the current one, so each level test sets up a
// fixture first and the test without a level clears pLoaded. Inside one block the calls build on
// each other, so an expected value includes the effect of the calls before it. The decal table and
// the texture-animation slots are global, and their tests clear or restore them. The helper here
// copies the level's bytes for comparing before and after.
std::vector<uint8_t> bytesOf(const Level& lv) { return {lv.view().bytes().begin(), lv.view().bytes().end()}; }

TEST(LevelNatives, BadArgumentsDoNothingGiveZeroAndLog) {
  r_vector x{1, 0, 0}, off{0.5f, 0, 0}, nowhere{-500, 0, 0};
  const struct {
    const char* name;
    std::function<int()> call;
  } cases[] = {
      {"entity without geometry", [] { return fD_lev1entitysetmaterial(99, 1, 2); }},
      {"negative entity", [] { return fD_lev1entitysetmaterial(-1, 1, 2); }},
      {"border of no block", [&] { return fE_lev1moveroomborder(40, x, off, 0); }},
      {"mirror where no face is", [&] { return fB_lev1destroymirror(nowhere); }},
      {"texture move of no block", [] { return fE_lev1movetexturemove(-3, 1, 0.5f, 0); }},
      {"texture scale of no block", [] { return fE_lev1movetexturescale(7, 1, 2, 2); }},
      {"texture turn of no block", [] { return fD_lev1movetexturerotate(7, 1, 90); }},
  };
  Current level(tools::lev1ThinRooms());
  // Taken before the first call, so one comparison after the loop covers every case: a level byte
  // that a refused call leaves changed fails the test.
  const std::vector<uint8_t> before = bytesOf(level.lv);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case, so a line logged by an earlier case can't satisfy this one.
    testsupport::LogCapture log;
    EXPECT_EQ(c.call(), 0);
    EXPECT_FALSE(log.text().empty());
  }
  EXPECT_EQ(bytesOf(level.lv), before);
  EXPECT_EQ(level.lv.loaded.movedCount, 0);
}

TEST(LevelNatives, WithoutALevelNothingHappens) {
  pLoaded = nullptr;
  r_vector p{1, 1, 1}, d{1, 0, 0};
  testsupport::LogCapture log;
  EXPECT_EQ(fD_lev1entitysetmaterial(0, 1, 2), 0);
  EXPECT_EQ(fE_lev1moveroomborder(0, d, d, 0), 0);
  EXPECT_EQ(fB_lev1destroymirror(p), 0);
  EXPECT_EQ(fE_lev1movetexturemove(0, 1, 1, 1), 0);
  // Adding a decal fails with -1 and not 0, because 0 is a valid slot number.
  EXPECT_EQ(fH_lev1decaladd(p, 1, 2, 3, 0, 100, 0), -1);
  EXPECT_TRUE(log.contains("no level loaded"));
}

TEST(LevelNatives, GoodArgumentsReachTheLevel) {
  {
    Current level(tools::lev1ThinRooms());
    const CXlev1View& v = level.lv.view();
    r_vector x{1, 0, 0}, off{0.5f, 0, 0};
    EXPECT_EQ(fE_lev1moveroomborder(0, x, off, 0), 1);
    EXPECT_EQ(level.lv.loaded.movedCount, 2);
    // Reads the vertex afresh at each use, so it shows all changes so far, while t0 below is a
    // copy of the starting state.
    const auto texOf = [&] { return v.texVertices()[v.blockPolygons(v.blocks()[0])[0].firstTexVertex]; };
    const TXlev1TexVertex t0 = texOf();
    EXPECT_EQ(fE_lev1movetexturemove(0, GLcrc32("wall"), 0.25f, -1), 1);
    EXPECT_FLOAT_EQ(texOf().u, t0.u + 0.25f);
    EXPECT_FLOAT_EQ(texOf().v, t0.v - 1);
    EXPECT_EQ(fE_lev1movetexturescale(0, GLcrc32("wall"), 2, 3), 1);
    EXPECT_FLOAT_EQ(texOf().u, 2 * (t0.u + 0.25f));
    EXPECT_EQ(fD_lev1movetexturerotate(0, GLcrc32("wall"), 90), 1);
    // With t0 at (0, 0) the move gives (0.25, -1), the scale (0.5, -3), and the quarter turn makes
    // the new u the negated old v, which is 3.
    EXPECT_NEAR(texOf().u, -3 * (t0.v - 1), 1e-4f);
  }
  {
    Current level(tools::lev1WithDoor());
    TXlev1EntityInfo door{};
    // The entity has no geometry until its info is created, so this must come before the native
    // that changes the geometry's materials.
    door.create(level.lv.loaded, &level.lv.loaded.entities, 0);
    EXPECT_EQ(fD_lev1entitysetmaterial(0, GLcrc32("metal"), GLcrc32("stone")), 1);
    for (const TXlev1Border& p : GLlev1GeometryGet(door)->planes()) EXPECT_EQ(p.material, 0);
    // The info was created on this level's data, so it is destroyed while the level still exists.
    door.destroy();
  }
  {
    tools::Lev1Builder b = tools::lev1WithMirror();
    Current level(b);
    r_vector inFront{128, -64, 247.5f};
    EXPECT_EQ(fB_lev1destroymirror(inFront), 1);
    const CXlev1View& v = level.lv.view();
    // The material is reached in steps: the portal names a polygon, the polygon a plane, and the
    // plane holds the material index.
    const TXlev1Portal& portal = v.blockPortals(v.blocks()[0])[0];
    EXPECT_EQ(v.planes()[v.polygons()[portal.polygon].plane].material, 2) << "glass became broken";
  }
}

TEST(LevelNatives, DecalsTakeDegreesAndTheTableChoosesTheSlot) {
  Current level(tools::lev1OneRoom());
  // The table is global and may hold decals from elsewhere; emptied, it gives slots 0 and 1 to the
  // next two calls.
  fA_lev1decalclear();
  r_vector floor{128, -8.5f, 128};
  EXPECT_EQ(fH_lev1decaladd(floor, 5, 0x00FF00u, 2, 90, 1000, 0.01f), 0);
  EXPECT_EQ(fH_lev1decaladd(floor, 5, 0x00FF00u, 2, 0, 1000, 0.01f), 1);
  // An edge of the decal of size 2 is 4 long and, turned by 90 degrees, runs along z. Taken as
  // radians, 90 would be about 117 degrees and leave roughly 1.8 in x.
  const CXvec3 turned = GLlev1Decal[0].corner[1] - GLlev1Decal[0].corner[0];
  EXPECT_NEAR(turned.x, 0.0f, 1e-4f);
  EXPECT_NEAR(std::fabs(turned.z), 4.0f, 1e-4f);
  fA_lev1decalclear();
  EXPECT_EQ(GLlev1Decal[0].texture, 0u);
  EXPECT_EQ(GLlev1DecalCursor(), 0);
}

TEST(TexAnimNatives, GlobalSlotsCopyFiveWords) {
  // Slot 255 is the last valid one and is shared by the whole program, so its contents are kept
  // and put back at the end.
  const TXspr3GlobalTexAnim saved = GLspr3GlobalTexAnim[255];
  // Five different values, so two words swapped in the copy would show up.
  const TXspr3GlobalTexAnim in{1.5f, 4, 2, 6, 1};
  EXPECT_EQ(fC_spr3setglobaltexanim(255, in), 1);
  TXspr3GlobalTexAnim out{};
  EXPECT_EQ(fC_spr3getglobaltexanim(255, out), 1);
  EXPECT_EQ(std::memcmp(&out, &in, sizeof in), 0);
  for (const int bad : {-1, 256}) {
    testsupport::LogCapture log;
    TXspr3GlobalTexAnim untouched{9, 9, 9, 9, 9};
    EXPECT_EQ(fC_spr3getglobaltexanim(bad, untouched), 0);
    EXPECT_EQ(untouched.phase, 9.0f);
    EXPECT_EQ(fC_spr3setglobaltexanim(bad, in), 0);
    EXPECT_TRUE(log.contains("no texture animation slot"));
  }
  GLspr3GlobalTexAnim[255] = saved;
}

}  // namespace
