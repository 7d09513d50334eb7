// Level light, water and fog natives: layer colours and their change stamps, block contents above and below the
// water, class fog, rain and samples, the fog-volume table, and bad indices doing nothing.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "../level/cd_level_support.h"
#include "level/xlev1_drawblock.h"
#include "natives/xsl_natives.h"
#include "support/log_capture.h"
#include "tools/lib/level/lev1_fixtures.h"

namespace {

// lev1ThreeInARow with block 1 in the water class (content 1, fog 16..16) and the rest without a class.
struct LightCurrent {
  // The natives take no level argument and work on whatever pLoaded points to, so it must be set
  // before the first call.
  LightCurrent() : lv(build()) { pLoaded = &lv.loaded; }
  ~LightCurrent() {
    // This body runs before lv is destroyed, so pLoaded never points at a dead level. Water and
    // fog volumes are not kept in the level and would otherwise carry over into the next test.
    pLoaded = nullptr;
    GLlev1GlobalWater(false);
    fA_lev1volfogclear();
  }
  static tools::Lev1Builder build() {
    tools::Lev1Builder b = tools::lev1ThreeInARow();
    // Added behind the class the level already has, so mud is class 1, the index the tests below
    // use.
    b.addMedium({.name = "mud", .content = 5, .rain = 3, .sample = 77, .param1 = 4, .param2 = 6});
    return b;
  }
  cdtest::Level lv;
};

TEST(Lev1LightNatives, LayerColourChangeTakesTheNextStampOnlyWhenItChanges) {
  LightCurrent c;
  r_vector red{1, 0, 0};
  fC_lev1setlightcolor(3, red);
  const uint32_t first = c.lv.loaded.layers[3].stamp;
  EXPECT_GT(first, 0u);
  // Setting the same colour again must not take a new stamp, or the layer would count as changed
  // without reason.
  fC_lev1setlightcolor(3, red);
  EXPECT_EQ(c.lv.loaded.layers[3].stamp, first);
  r_vector blue{0, 0, 1};
  fC_lev1setlightcolor(3, blue);
  EXPECT_GT(c.lv.loaded.layers[3].stamp, first);
  // Stamps belong to single layers: the neighbour has never been set and stays at 0.
  EXPECT_EQ(c.lv.loaded.layers[4].stamp, 0u);
  r_vector got{9, 9, 9};
  fC_lev1getlightcolor(3, got);
  EXPECT_EQ(got.z, 1.0f);
  EXPECT_EQ(got.x, 0.0f);
}

TEST(Lev1LightNatives, BlockContentAboveAndBelowTheWater) {
  LightCurrent c;
  // Takes every block out of its class first, so that the 5 can only come from the mud given to
  // block 1 below.
  for (TXlev1Block& b : c.lv.view().blocks()) b.medium = -1;
  c.lv.view().blocks()[1].medium = 1;  // mud
  struct Case {
    const char* name;
    bool water;
    float level;
    int block;
    // y grows downwards: with the water level at 0, -10 is above the water and 10 below it.
    float y;
    // Below the water the content is 1, whatever the class says (5 for mud). A block without a
    // class stays at 0 even there, and so does block -1.
    int content;
  } cases[] = {{"water off: the class content", false, 0, 1, 50, 5},
               {"above the water", true, 0, 1, -10, 5},
               {"below the water", true, 0, 1, 10, 1},
               {"no class", true, 0, 0, 10, 0},
               {"outside every block", true, 0, -1, 10, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    fB_lev1globalwater(k.water);
    fB_lev1globalwaterset(k.level);
    EXPECT_EQ(fC_lev1getblockcontent(k.block, k.y), k.content);
  }
  fB_lev1globalwater(0);
  // With water off the level reads as 1e20, so far down that no y in a level comes below it.
  EXPECT_EQ(fA_lev1globalwaterget(), 1e20f);
  // The first index past the last block is fatal, unlike -1, which means no block and gives 0. The
  // death test runs the call in a child process, so this test goes on.
  EXPECT_DEATH(fC_lev1getblockcontent(int(c.lv.view().blocks().size()), 0), "#1200/");
}

TEST(Lev1LightNatives, ClassFogRainAndSample) {
  LightCurrent c;
  c.lv.view().blocks()[2].medium = 1;
  int p1 = 0, p2 = 0;
  EXPECT_EQ(fD_lev1getdefaultsample(2, p1, p2), 77);
  // Both parameters come back negated: 4 and 6 in the class become -4 and -6.
  EXPECT_EQ(p1, -4);
  EXPECT_EQ(p2, -6);
  EXPECT_EQ(fB_lev1classrainget(1), 3);
  r_vector colour{0.5f, 0.25f, 1};
  fE_lev1classfogset(1, colour, 10, 30);
  // The scale is one over the fog range: 1 / (30 - 10) = 0.05.
  EXPECT_FLOAT_EQ(c.lv.view().media()[1].fog.scale, 0.05f);
  // An empty range would divide by zero; the scale becomes 0 instead, while near and far are still
  // stored and read back as 10.
  fE_lev1classfogset(1, colour, 10, 10);
  EXPECT_EQ(c.lv.view().media()[1].fog.scale, 0.0f);
  r_vector got{};
  float n = 0, f = 0;
  fE_lev1classfogget(1, got, n, f);
  EXPECT_EQ(got.y, 0.25f);
  EXPECT_EQ(n, 10.0f);
  EXPECT_EQ(f, 10.0f);
}

TEST(Lev1LightNatives, FogVolumesAreAddedReusedDeletedAndBounded) {
  LightCurrent c;
  EXPECT_EQ(fA_lev1volfogadd(), 0);
  EXPECT_EQ(fA_lev1volfogadd(), 1);
  EXPECT_EQ(fA_lev1volfogadd(), 2);
  r_vector centre{1, 2, 3}, colour{0.1f, 0.2f, 0.3f};
  fF_lev1volfogset(1, centre, 5, colour, 0.5f);
  r_vector gotCentre{}, gotColour{};
  float radius = 0, density = 0;
  fF_lev1volfogget(1, gotCentre, radius, gotColour, density);
  EXPECT_EQ(gotCentre.z, 3.0f);
  EXPECT_EQ(radius, 5.0f);
  EXPECT_EQ(density, 0.5f);
  fB_lev1volfogdelete(1);
  // Volume 2 is still in use behind the freed one, so the count has to stay at 3 to cover it.
  EXPECT_EQ(GLlev1NrFogVolume, 3);
  EXPECT_EQ(fA_lev1volfogadd(), 1);  // the free record is reused
  fB_lev1volfogdelete(2);
  // Record 1 is in use again, so only the last record drops off and the count becomes 2.
  EXPECT_EQ(GLlev1NrFogVolume, 2);  // trailing free records leave the count
  fA_lev1volfogclear();
  // After the clear, numbering starts at 0 again; the loop fills the table so that the next add
  // has no record left.
  for (int k = 0; k < kLev1FogVolumes; ++k) ASSERT_EQ(fA_lev1volfogadd(), k);
  testsupport::LogCapture log;
  EXPECT_EQ(fA_lev1volfogadd(), -1);
  EXPECT_TRUE(log.contains("fog volumes"));
}

TEST(Lev1LightNatives, BadIndicesDoNothingAndLog) {
  LightCurrent c;
  // A copy of all level bytes, compared at the end, so a bad index that writes anywhere in the
  // level is noticed.
  const std::vector<std::byte> before(
      reinterpret_cast<std::byte*>(c.lv.view().bytes().data()),
      reinterpret_cast<std::byte*>(c.lv.view().bytes().data()) + c.lv.view().bytes().size());
  r_vector v{1, 1, 1};
  float a = 7, b = 7;
  int i = 7, j = 7;
  // No fog volume is added in this test, so even index 0 is bad for fF_lev1volfogget; the others
  // lie outside their tables.
  const std::function<void()> calls[] = {[&] { fC_lev1setlightcolor(256, v); },
                                         [&] { fC_lev1getlightcolor(-1, v); },
                                         [&] { EXPECT_EQ(fB_lev1classrainget(99), 0); },
                                         [&] { fE_lev1classfogset(-1, v, 1, 2); },
                                         [&] { fE_lev1classfogget(99, v, a, b); },
                                         [&] { EXPECT_EQ(fD_lev1getdefaultsample(99, i, j), 0); },
                                         [&] { fB_lev1volfogdelete(5); },
                                         [&] { fF_lev1volfogget(0, v, a, v, b); },
                                         [&] { fF_lev1volfogset(-1, v, 1, v, 1); }};
  for (const auto& call : calls) {
    testsupport::LogCapture log;
    call();
    EXPECT_FALSE(log.text().empty());
  }
  // The outputs keep their 7s and 1s: on a bad index these natives leave the caller's variables
  // alone and do not clear them.
  EXPECT_EQ(a, 7.0f);
  EXPECT_EQ(i, 7);
  EXPECT_EQ(v.x, 1.0f);
  const std::vector<std::byte> after(
      reinterpret_cast<std::byte*>(c.lv.view().bytes().data()),
      reinterpret_cast<std::byte*>(c.lv.view().bytes().data()) + c.lv.view().bytes().size());
  EXPECT_EQ(before, after);
}

}  // namespace
