// --timedemo: the option's parsing, the frame statistics, and a timed run of the host: empty frames of the driver
// first, then the demo's frames at the fixed step without the banner, and the printed report.
#include <gtest/gtest.h>

#include <regex>

#include "core/xtime.h"
#include "game/host/Gamemain.h"
#include "support/HostHarness.h"

namespace {

// Follows a timed run from its arguments to the printed report. Parsing, statistics and report are
// checked on fixed values, and the last test then drives a whole host: its first pass draws as
// many empty frames as the demo has frames, the later ones run and time the demo, and the end of
// the loop prints the report. parsed() compares the parser's success with ok, so the same helper
// serves good and bad arguments.
TXhostOptions parsed(std::vector<std::string> args, bool ok = true) {
  TXhostOptions o;
  std::string error;
  EXPECT_EQ(GLhostParseArgs(args, o, error), ok) << error;
  return o;
}

TEST(Timedemo, OptionSetsTheFixedStepAndTheFrameCount) {
  // The step of 10 is there to be overridden: --timedemo puts its own fixed step in place, and its
  // 7 becomes the frame limit too.
  const TXhostOptions o = parsed({"--headless", "--step", "10", "--timedemo", "7"});
  EXPECT_EQ(o.timedemo, 7);
  EXPECT_EQ(o.step, kTimedemoStepMs);
  EXPECT_EQ(o.frames, 7);
  for (const char* bad : {"0", "-3", "x", "5x"}) parsed({"--timedemo", bad}, false);
  parsed({"--timedemo"}, false);
}

TEST(Timedemo, MeanMedianAndNearestRank95thPercentile) {
  std::vector<float> twenty;
  for (int i = 1; i <= 20; ++i) twenty.push_back(float(21 - i));  // unsorted on purpose
  // The percentile is a value from the list and is not interpolated: 95 % of 20 is rank 19, and 95
  // % of 3 is 2.85, rounded up to rank 3, which gives 9 for {9, 1, 5}.
  const struct {
    const char* what;
    std::vector<float> values;
    TXtimedemoStats stats;
  } cases[] = {
      {"none", {}, {0, 0, 0}},
      {"one", {4}, {4, 4, 4}},
      {"odd count", {9, 1, 5}, {5, 5, 9}},
      {"even count: the middle two's mean", {4, 1, 3, 2}, {2.5f, 2.5f, 4}},
      {"twenty: the 19th", twenty, {10.5f, 10.5f, 19}},
  };
  for (const auto& c : cases) {
    const TXtimedemoStats s = GLtimedemoStats(c.values);
    EXPECT_FLOAT_EQ(s.mean, c.stats.mean) << c.what;
    EXPECT_FLOAT_EQ(s.median, c.stats.median) << c.what;
    EXPECT_FLOAT_EQ(s.p95, c.stats.p95) << c.what;
  }
}

TEST(Timedemo, ReportGivesTheFrameFiguresThePhaseMeansAndTheRatioToEmptyFrames) {
  TXtimedemo t;
  t.empty = {1, 1};
  // A frame holds its total, then render, swap, physics and logic. Logic averages (0.25 + 0.75) /
  // 2 = 0.5, and the ratio divides the mean total of 5 by the empty frames' mean of 1.
  t.frames = {{4, 2, 1, 0.5f, 0.25f}, {6, 4, 1, 0.5f, 0.75f}};
  const std::string report = GLtimedemoReport(t, "KRZ", 640, 480);
  EXPECT_EQ(report,
            "timedemo: 2 frames, KRZ 640x480\n"
            "timedemo: frame ms: mean 5.000, median 5.000, 95th percentile 6.000\n"
            "timedemo: phase ms (mean): render 3.000, swap 1.000, physics 0.500, logic 0.500\n"
            "timedemo: empty frame ms: mean 1.000 (2 frames)\n"
            "timedemo: ratio to empty frames: 5.00\n");
}

TEST(Timedemo, EmptyFramesFirstThenTheDemoAtTheFixedStepWithoutTheBanner) {
  testsupport::HostHarness h(parsed({"--headless", "--timedemo", "4"}));
  ASSERT_EQ(h.startCode(), -1);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(h.pass());
  const std::vector<std::string> calls = h.renderer().calls;
  ASSERT_GE(calls.size(), 16u);
  // Four empty frames of four calls each are the last 16 calls; counting from the end leaves out
  // whatever the host drew before them.
  for (size_t i = calls.size() - 16; i < calls.size(); i += 4) {
    EXPECT_EQ(calls[i], "Begin");
    EXPECT_EQ(calls[i + 1], "Clear 0") << "the whole screen";
    EXPECT_EQ(calls[i + 2], "End");
    EXPECT_EQ(calls[i + 3].rfind("Swap", 0), 0u) << calls[i + 3];
  }
  EXPECT_EQ(GLtimedemo().empty.size(), 4u);
  EXPECT_EQ(h.host().nFrameCounter, 0) << "empty frames are not the game's frames";

  // Both readings take subTick off the clock, and they must lie exactly four fixed steps apart,
  // however long the frames really took.
  const unsigned before = GLtimeGet() - h.host().subTick;
  // 100 is just an upper bound. The pass that ends the loop is not counted, so four timed frames
  // give 3.
  EXPECT_EQ(h.passes(100), 3) << "the fourth timed frame ends the loop";
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(GLtimeGet() - h.host().subTick - before, 4u * kTimedemoStepMs);
  EXPECT_EQ(GLtimedemo().frames.size(), 4u);
  EXPECT_FALSE(h.host().bBanner);

  // Measured times differ from run to run, so the pattern fixes the wording and the counts and
  // leaves the figures open.
  const std::regex form(
      "timedemo: 4 frames, REC 640x480\n"
      "timedemo: frame ms: mean [0-9.]+, median [0-9.]+, 95th percentile [0-9.]+\n"
      "timedemo: phase ms \\(mean\\): render [0-9.]+, swap [0-9.]+, physics [0-9.]+, logic [0-9.]+\n"
      "timedemo: empty frame ms: mean [0-9.]+ \\(4 frames\\)\n"
      "timedemo: ratio to empty frames: [0-9.]+\n");
  EXPECT_TRUE(std::regex_match(out, form)) << out;
}

}  // namespace
