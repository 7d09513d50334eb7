// Window layer: the mode list rule and the headless window system.
#include "platform/window.h"

#include <gtest/gtest.h>

namespace {

using platform::DisplayMode;

TEST(WindowModes, StandardSizesJoinWhereTheyFitTheDesktopLargestFirstEachOnce) {
  struct Case {
    std::vector<DisplayMode> offered;
    DisplayMode desktop;
    std::vector<DisplayMode> expected;
  };
  const Case cases[] = {
      {{{1280, 1024}}, {1280, 1024}, {{1280, 1024}, {1024, 768}, {800, 600}, {640, 480}}},
      {{{800, 600}}, {800, 600}, {{800, 600}, {640, 480}}},
      {{{1024, 768}, {640, 480}}, {1024, 768}, {{1024, 768}, {800, 600}, {640, 480}}},
      {{}, {640, 480}, {{640, 480}}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::withStandardModes(c.offered, c.desktop), c.expected);
}

TEST(HeadlessWindow, FullScreenCoversTheDesktopAndWindowedTakesTheClientSize) {
  platform::HeadlessWindowSystem ws;
  platform::NativeWindow* w = ws.create("t", 320, 200, true);
  ASSERT_NE(w, nullptr);
  ws.setFullscreen(*w);
  EXPECT_TRUE(w->fullscreen);
  EXPECT_EQ(w->width, 1024);
  EXPECT_EQ(w->height, 768);
  ws.setWindowed(*w, 320, 200);
  int dw = 0, dh = 0;
  ws.drawableSize(*w, dw, dh);
  EXPECT_FALSE(w->fullscreen);
  EXPECT_EQ(dw, 320);
  EXPECT_EQ(dh, 200);
  EXPECT_FALSE(ws.openGlCapable());
  EXPECT_EQ(ws.videoMemory(), 256ull << 20);
  ws.destroy(w);
}

// The host creates its window hidden until a driver and mode are chosen: either mode must then show it, and a
// hide (before a fatal message) takes it away again.
TEST(HeadlessWindow, WindowedAndFullScreenBothShowAHiddenWindow) {
  platform::HeadlessWindowSystem ws;
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    platform::NativeWindow* w = ws.create("t", 320, 200, false);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->shown);
    if (full)
      ws.setFullscreen(*w);
    else
      ws.setWindowed(*w, 320, 200);
    EXPECT_TRUE(w->shown);
    ws.hide(*w);
    EXPECT_FALSE(w->shown);
    ws.destroy(w);
  }
}

}  // namespace
