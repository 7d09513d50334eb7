// scenedraw on a container written from a built level: the blocks reached from a given eye, the call summary, the
// call log on request, bad command lines, and frames drawn through the software drivers.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "render/xdxhelp.h"
#include "support/temp_dir.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/bit/bit_writer.h"
#include "tools/lib/level/lev1_bit.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "tools/lib/level/scene_draw.h"
#include "tools/lib/level/sw_world_scene.h"
#include "tools/lib/render/font_entries.h"
#include "tools/lib/render/tga.h"

namespace {

TEST(SceneDraw, ReportsTheBlocksReachedAndTheCalls) {
  testsupport::TempDir dir;
  const tools::Lev1Output level = tools::lev1ThreeInARow().build();
  ASSERT_TRUE(
      tools::writeFile(dir.file("l.bit"), tools::writeReleaseBit(tools::lev1BitEntries(level, 0x4000, 1, "l.txt"))));
  std::ostringstream out, err;
  ASSERT_EQ(tools::scenedrawMain({dir.file("l.bit"), "--eye", "40,-64,128", "--angles", "0,-1.5707964,0"}, out, err), 0)
      << err.str();
  EXPECT_NE(out.str().find("blocks 3\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("  block 2 rect"), std::string::npos);
  EXPECT_NE(out.str().find("Draw2="), std::string::npos);
  EXPECT_EQ(out.str().find("StateFog 0\n"), std::string::npos);

  std::ostringstream logged, err2;
  ASSERT_EQ(tools::scenedrawMain({dir.file("l.bit"), "--log"}, logged, err2), 0) << err2.str();
  EXPECT_NE(logged.str().find("StateFog 0\n"), std::string::npos);
}

TEST(SceneDraw, BadCommandLinesAndMissingFiles) {
  std::ostringstream out, err;
  EXPECT_EQ(tools::scenedrawMain({}, out, err), 2);
  EXPECT_EQ(tools::scenedrawMain({"x.bit", "--eye", "1,2"}, out, err), 2);
  EXPECT_EQ(tools::scenedrawMain({"x.bit", "--angles", "a,b,c"}, out, err), 2);
  EXPECT_EQ(tools::scenedrawMain({"/nonexistent/x.bit"}, out, err), 1);
  EXPECT_EQ(tools::scenedrawMain({"x.bit", "--driver", "KRZ"}, out, err), 2);
  EXPECT_EQ(tools::scenedrawMain({"x.bit", "--tga", "x.tga"}, out, err), 2);
  EXPECT_EQ(tools::scenedrawMain({"x.bit", "--driver", "OpenGL", "--tga", "x.tga"}, out, err), 2);
}

// The level with its textures and colour lookup in the same container, through each software driver into a TGA
// file: the frame's size and a picture of more than a few colours; KRX draws through the container's colour lookup.
TEST(SceneDraw, SoftwareDriversWriteTheFrame) {
  testsupport::TempDir dir;
  std::vector<tools::BitEntry> entries = tools::lev1BitEntries(tools::lev1ThreeInARow().build(), 0x4000, 1, "l.txt");
  for (const auto& [id, stored] : tools::swWorldStoredEntries())
    entries.push_back({.id = id, .stored = stored, .name = {}});
  // The flare (now seen on both drivers) has no texture entry; the one made in its place reads colour table 0.
  entries.push_back({.id = GLdxhelpPaletteId(0), .stored = tools::buildColourTable(tools::testPalette()), .name = {}});
  ASSERT_TRUE(tools::writeFile(dir.file("l.bit"), tools::writeReleaseBit(entries)));
  for (const char* driver : {"KRZ", "KRX"}) {
    SCOPED_TRACE(driver);
    std::ostringstream out, err;
    const std::string tga = dir.file(std::string(driver) + ".tga");
    ASSERT_EQ(tools::scenedrawMain({dir.file("l.bit"), "--eye", "40,-64,128", "--angles", "0,-1.5707964,0", "--driver",
                                    driver, "--tga", tga},
                                   out, err),
              0)
        << err.str();
    EXPECT_NE(out.str().find("blocks 3\n"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("clut #007e0011\n") != std::string::npos, std::string(driver) == "KRX") << out.str();
    tools::TgaImage image;
    std::string error;
    ASSERT_TRUE(tools::readTgaFile(tga, image, error)) << error;
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 480u);
    const std::set<uint32_t> colours(image.pixels.begin(), image.pixels.end());
    EXPECT_GT(colours.size(), 4u);
  }
}

// KRX's colour lookup: the one --clut names, and none at all (an error naming the way out); --clut without a
// driver is a bad command line.
TEST(SceneDraw, KrxColourLookupChosenOrMissing) {
  testsupport::TempDir dir;
  const tools::Lev1Output level = tools::lev1ThreeInARow().build();
  std::vector<tools::BitEntry> bare = tools::lev1BitEntries(level, 0x4000, 1, "l.txt"), second = bare;
  for (const auto& [id, stored] : tools::swWorldStoredEntries()) {
    if (id != tools::kSwWorldLookup) bare.push_back({.id = id, .stored = stored, .name = {}});
    second.push_back({.id = id, .stored = stored, .name = {}});
    if (id == tools::kSwWorldLookup) second.push_back({.id = id + 1, .stored = stored, .name = {}});
  }
  ASSERT_TRUE(tools::writeFile(dir.file("bare.bit"), tools::writeReleaseBit(bare)));
  ASSERT_TRUE(tools::writeFile(dir.file("two.bit"), tools::writeReleaseBit(second)));
  struct Case {
    const char* container;
    std::vector<std::string> extra;
    int code;
    const char* says;
  };
  const Case cases[] = {
      {"two.bit", {}, 0, "clut #007e0011\n"},
      {"two.bit", {"--clut", "0x7E0012"}, 0, "clut #007e0012\n"},
      {"bare.bit", {}, 1, "holds no colour lookup for KRX; give one with --clut ID"},
      {"bare.bit", {"--clut", "0x7E0011"}, 1, "not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.container) + (c.extra.empty() ? "" : " " + c.extra[1]));
    std::vector<std::string> args = {dir.file(c.container), "--driver", "KRX", "--tga", dir.file("x.tga")};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    std::ostringstream out, err;
    EXPECT_EQ(tools::scenedrawMain(args, out, err), c.code) << err.str();
    EXPECT_NE((out.str() + err.str()).find(c.says), std::string::npos) << out.str() << err.str();
  }
  std::ostringstream out, err;
  EXPECT_EQ(tools::scenedrawMain({dir.file("two.bit"), "--clut", "0x7E0011"}, out, err), 2);
}

}  // namespace
