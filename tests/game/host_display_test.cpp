// Scene drawing: the split-screen grid and viewports, the clear decision, when the 2D pass runs, and a frame
// of the host with cameras and the banner.
#include <gtest/gtest.h>

#include <bit>

#include "game/host/Display.h"
#include "game/host/logwindow.h"
#include "game/scripts/root/sl_root.h"
#include "game/natives/sl_func.h"
#include "support/HostHarness.h"

namespace {

// One row of the grid table: n cameras and the columns and rows they must be given.
struct GridCase {
  int n, columns, rows;
};

class DisplayGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(DisplayGrid, ColumnsAndRows) {
  int c = 0, r = 0;
  GLdisplayGrid(GetParam().n, c, r);
  EXPECT_EQ(c, GetParam().columns) << GetParam().n;
  EXPECT_EQ(r, GetParam().rows) << GetParam().n;
}

// No cameras still give a 1 by 1 grid, so neither count is zero. Two cameras share one row, but
// from three on the grid is square: 5 and 6 cameras get 3 by 3 although 3 by 2 would hold them.
INSTANTIATE_TEST_SUITE_P(Cameras, DisplayGrid,
                         ::testing::Values(GridCase{0, 1, 1}, GridCase{1, 1, 1}, GridCase{2, 2, 1}, GridCase{3, 2, 2},
                                           GridCase{4, 2, 2}, GridCase{5, 3, 3}, GridCase{6, 3, 3}, GridCase{7, 3, 3},
                                           GridCase{9, 3, 3}));

// Expected rectangles for n cameras, listed in camera order; log tells whether the log window
// takes part of the screen.
struct ViewCase {
  const char* name;
  int n;
  bool log;
  std::vector<TXsplitView> views;
};

class DisplayViewports : public ::testing::TestWithParam<ViewCase> {};

TEST_P(DisplayViewports, At640x480) {
  const std::vector<TXsplitView> views = GLdisplayViewports(GetParam().n, 640, 480, GetParam().log);
  // The sizes must match before the loop, which indexes both lists by the same i.
  ASSERT_EQ(views.size(), GetParam().views.size());
  for (size_t i = 0; i < views.size(); ++i) {
    EXPECT_EQ(views[i], GetParam().views[i]) << GetParam().name << " camera " << i << ": " << views[i].x0 << ","
                                             << views[i].y0 << " " << views[i].width << "x" << views[i].height;
  }
}

// Cell edges are rounded down and a width is the distance between two edges, so no pixel column is
// lost. Three columns of 640 have edges 0, 213, 426 and 640, which makes the last one 214 wide.
// With the log window, nine cameras share the 320 by 240 quarter at x = 320: edges 320, 426, 533
// and 640 give widths 106, 107 and 107. One or two cameras keep 320 by 240 each beside the log.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayViewports,
    ::testing::Values(
        ViewCase{"None", 0, false, {}}, ViewCase{"One", 1, false, {{0, 0, 640, 480}}},
        ViewCase{"TwoSideBySide", 2, false, {{0, 0, 320, 480}, {320, 0, 320, 480}}},
        ViewCase{"ThreeInATwoByTwoGrid", 3, false, {{0, 0, 320, 240}, {320, 0, 320, 240}, {0, 240, 320, 240}}},
        ViewCase{"FiveInThreeColumns",
                 5,
                 false,
                 {{0, 0, 213, 160}, {213, 0, 213, 160}, {426, 0, 214, 160}, {0, 160, 213, 160}, {213, 160, 213, 160}}},
        ViewCase{"OneWithTheLogWindow", 1, true, {{320, 0, 320, 240}}},
        ViewCase{"TwoWithTheLogWindow", 2, true, {{0, 0, 320, 240}, {320, 0, 320, 240}}},
        ViewCase{"FourWithTheLogWindowInTheTopRightQuarter",
                 4,
                 true,
                 {{320, 0, 160, 120}, {480, 0, 160, 120}, {320, 120, 160, 120}, {480, 120, 160, 120}}},
        ViewCase{"NineWithTheLogWindow",
                 9,
                 true,
                 {{320, 0, 106, 80},
                  {426, 0, 107, 80},
                  {533, 0, 107, 80},
                  {320, 80, 106, 80},
                  {426, 80, 107, 80},
                  {533, 80, 107, 80},
                  {320, 160, 106, 80},
                  {426, 160, 107, 80},
                  {533, 160, 107, 80}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Inputs of the coverage decision; expected is true when the views leave no part of the screen
// uncovered.
struct ClearCase {
  const char* name;
  int n;
  bool level, drawLevel;
  int viewMode;
  bool log, expected;
};

class DisplayClear : public ::testing::TestWithParam<ClearCase> {};

TEST_P(DisplayClear, OnlyDepthWhenViewsCoverTheScreen) {
  const ClearCase& c = GetParam();
  EXPECT_EQ(GLdisplayViewsCoverScreen(c.n, c.level, c.drawLevel, c.viewMode, c.log), c.expected) << c.name;
}

// The first row is covered, and the others each break one condition. Three cameras leave a cell of
// the 2 by 2 grid empty. The log row uses four cameras, which fill that grid, so only the log
// window can make it false.
INSTANTIATE_TEST_SUITE_P(Cases, DisplayClear,
                         ::testing::Values(ClearCase{"Covered", 2, true, true, 0, false, true},
                                           ClearCase{"NoLevel", 2, false, true, 0, false, false},
                                           ClearCase{"LevelDrawingOff", 2, true, false, 0, false, false},
                                           ClearCase{"OtherViewMode", 2, true, true, 1, false, false},
                                           ClearCase{"EmptyCell", 3, true, true, 0, false, false},
                                           ClearCase{"LogWindow", 4, true, true, 0, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pass runs when level or drawLevel is false, or when banner or log is true.
struct PassCase {
  bool level, banner, log, drawLevel, expected;
};

class Display2DPass : public ::testing::TestWithParam<PassCase> {};

TEST_P(Display2DPass, RunsUnderAnyOfTheFourConditions) {
  const PassCase& c = GetParam();
  EXPECT_EQ(GLdisplay2DPass(c.level, c.banner, c.log, c.drawLevel), c.expected);
}

// In each of the first four rows exactly one condition holds, so each is shown to be enough alone;
// in the last none holds.
INSTANTIATE_TEST_SUITE_P(Cases, Display2DPass,
                         ::testing::Values(PassCase{false, false, false, true, true},
                                           PassCase{true, true, false, true, true},
                                           PassCase{true, false, true, true, true},
                                           PassCase{true, false, false, false, true},
                                           PassCase{true, false, false, true, false}));

// A priority-9 object that counts its steps.
struct o_stepcounter : o_loadsaveobject {
  int32_t steps;
};

void s1_stepcounter_start(o_stepcounter* self) { ++self->steps; }
o_stepcounter* fA_stepcounter__666init(o_stepcounter* self) { return self; }

// Kept outside the test so that the plain function below, which captures nothing, can read it
// while the test changes it.
bool levelShown = false;
bool levelLoaded() { return levelShown; }

void registerCounter() {
  SLclass<o_stepcounter>("stepcounter", 9)
      .init<&fA_stepcounter__666init>()
      .state<nullptr, &s1_stepcounter_start>("start")
      .add();
}

TEST(DisplayFrame, PriorityNineObjectsStepOnlyUnderTheFourConditions) {
  GLslcppAddClassRegistrar(&registerCounter);
  testsupport::HostHarness h;
  GLhostHooks().levelLoaded = &levelLoaded;
  // The world's start state runs 0.8 s and clears every object but its own on the way into the game: the
  // counter is made once the world plays.
  h.advanceMs = 100;
  const auto playing = [] { return fA_getworldobject() && fA_getworldobject()->stateCrc == GLcrc32("game"); };
  // The limit of 100 passes makes a world that never starts playing fail at the assertion below
  // instead of looping for ever.
  for (int i = 0; i < 100 && !playing(); ++i) h.pass();
  ASSERT_TRUE(playing());
  h.advanceMs = 20;
  auto* counter = SL_new<o_stepcounter>();
  // Kept for the last check: the lambda below reads the counter through a raw pointer, so its
  // numbers mean something only while the object is alive.
  const uint32_t handle = SL_handle(counter);
  // Runs one pass and returns how many steps it added, so the counter's starting value does not
  // matter.
  const auto steps = [&] {
    const int before = counter->steps;
    h.pass();
    return counter->steps - before;
  };
  EXPECT_EQ(steps(), 1) << "no level";
  // From here the missing level no longer counts, and the banner alone must keep the pass running.
  // This has to come before the clock is moved past the banner.
  levelShown = true;
  EXPECT_EQ(steps(), 1) << "banner time";
  // Ends the last condition still holding. The log window and level drawing are then switched one
  // at a time from this state, and each is put back before the next check.
  h.clock().advance(kBannerMs);
  EXPECT_EQ(steps(), 0) << "level drawn, banner over";
  GLlogwindowShow(true);
  EXPECT_EQ(steps(), 1) << "log window shown";
  GLlogwindowShow(false);
  h.host().bDrawLevel = false;
  EXPECT_EQ(steps(), 1) << "level drawing off";
  h.host().bDrawLevel = true;
  EXPECT_EQ(steps(), 0);
  EXPECT_EQ(SL_resolve(handle), counter) << "the counter lived through the test";
}

TEST(DisplayFrame, CamerasGetTheirViewsInObjectOrder) {
  testsupport::HostHarness h;
  // Static, so the hook's lambda can use them without a capture. They are not cleared between the
  // passes, so the count of two below covers both.
  static std::vector<std::pair<uint32_t, bool>> drawn;
  static std::vector<TXcamBase> bases;
  GLhostHooks().drawCamView = [](uint32_t camera, bool first, unsigned) {
    drawn.emplace_back(camera, first);
    bases.push_back(GLdisplayCamBase());
  };
  h.pass();
  auto* a = SL_new<o_camera>();
  // Word 10 of the camera, its x position, is an integer field holding float bits. A plain
  // assignment would convert 1.5 to 1.
  a->w7[3] = std::bit_cast<int32_t>(1.5f);
  auto* b = SL_new<o_camera>();
  h.pass();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0], std::make_pair(SL_handle(a), true));
  EXPECT_EQ(drawn[1], std::make_pair(SL_handle(b), false));
  // Two cameras split the 640 by 480 screen side by side: the second view spans x 320 to 640, so
  // its centre is 480 and its half height 240.
  EXPECT_FLOAT_EQ(bases[1].centreX, 480);
  EXPECT_FLOAT_EQ(bases[1].halfHeight, 240);
  EXPECT_FLOAT_EQ(bases[0].aspect, 320.0f / 480.0f);
  // The position is that of the first camera, although the second is drawn after it.
  EXPECT_FLOAT_EQ(GLdisplayPos().x, 1.5f);
  ASSERT_FALSE(h.renderer().callsNamed("Clear").empty());
  EXPECT_EQ(h.renderer().callsNamed("Clear").back(), "Clear 0") << "no level: the whole screen is cleared";
}

TEST(DisplayFrame, TheBannerShowsForTenSecondsOfGameTime) {
  testsupport::HostHarness h;
  h.pass();
  h.pass();
  // Counts lit pixels in the bottom right corner of the back buffer, a strip of 140 by 8 where the
  // banner is drawn.
  const auto bannerPixels = [&] {
    const platform::Surface& back = *h.renderer().back;
    return h.litPixels(back.width() - 140, back.height() - 8, 140, 8);
  };
  EXPECT_GT(bannerPixels(), 100);
  // Moving the clock does not redraw anything; the pass after it draws the frame without the
  // banner.
  h.clock().advance(kBannerMs);
  h.pass();
  EXPECT_EQ(bannerPixels(), 0);
}

}  // namespace
