// Golden texts: numbers within 0.01, text exact, the first differing line named, NAME.actual left beside the
// golden on a mismatch and removed on a match.
#include "support/golden_text.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

// Each row isolates one rule: -2.509 is 0.009 from -2.5 and passes, 1.02 is 0.02 from 1.000 and
// fails. Extra text after a matching number fails too, and "-.5" equals "-0.5" because values are
// compared, not spelling.
TEST(GoldenText, NumbersMatchWithinAHundredthAndTextExactly) {
  const struct {
    const char* want;
    const char* got;
    bool match;
  } cases[] = {
      {"frame 3: x 1.000 y -2.5", "frame 3: x 1.004 y -2.509", true},
      {"frame 3: x 1.000", "frame 3: x 1.02", false},
      {"frame 3: x 1.000", "frame 4: x 1.000", false},
      {"state game", "state gameX", false},
      {"a-b 2", "a-b 2.001", true},
      {"level 16", "level 16 more", false},
      {"-.5", "-0.5", true},
  };
  for (const auto& c : cases) EXPECT_EQ(testsupport::goldenLinesMatch(c.want, c.got), c.match) << c.want;
}

TEST(GoldenText, AMismatchNamesTheFirstDifferingLineAndLeavesTheActualText) {
  testsupport::TempDir dir;
  dir.write("log.golden", "one 1\ntwo 2\nthree 3\n");
  const std::filesystem::path golden = dir.path() / "log.golden";
  const std::string error = testsupport::compareGoldenText(golden, "one 1\ntwo 2.5\nthree 4\n");
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  EXPECT_EQ(testsupport::readFile(dir.path() / "log.golden.actual"), "one 1\ntwo 2.5\nthree 4\n");
  EXPECT_NE(testsupport::compareGoldenText(golden, "one 1\ntwo 2\n").find("line 3"), std::string::npos)
      << "a missing line is a difference";
  // This match has to follow the mismatches: they leave log.golden.actual on disk, so its absence
  // afterwards proves removal.
  EXPECT_EQ(testsupport::compareGoldenText(golden, "one 1.001\ntwo 2\nthree 3\n"), "");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "log.golden.actual"));
}

}  // namespace
