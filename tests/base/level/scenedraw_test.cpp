// scenedraw on a container written from a built level: the blocks reached from a given eye, the call summary, the
// call log on request, and bad command lines.
#include <gtest/gtest.h>

#include <sstream>

#include "support/temp_dir.h"
#include "tools/lib/bit/bit_writer.h"
#include "tools/lib/level/lev1_bit.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "tools/lib/level/scene_draw.h"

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
}

}  // namespace
