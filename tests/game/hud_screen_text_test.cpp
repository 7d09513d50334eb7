// Screen texts put during a camera's view (goal lines, subtitles, the countdown, the status log step there) reach
// the frame: the font has no frame to write into while the 3D scene is drawn, so the HUD's text output keeps the
// lines and the display writes them once the views are drawn, also long after the 2D pass has stopped running.
#include <gtest/gtest.h>

#include "game/host/Display.h"
#include "game/scripts/menu/sl_hud_text.h"
#include "game/scripts/root/sl_root.h"
#include "game/natives/sl_func.h"
#include "hud_text_room.h"
#include "support/HostHarness.h"

namespace hud_screen_text_test {

TEST(ScreenText, ALinePutDuringAViewIsWrittenIntoTheFrameOnceTheViewsAreDrawn) {
  testsupport::HostHarness h;
  const hud_text_room::PlayingRoom room(h, 0x7471);
  ASSERT_TRUE(room.playing());
  static bool put = false;
  // The camera's view puts the line as a goal screen stepped there does.
  GLhostHooks().drawCamView = [](uint32_t, bool, unsigned) {
    if (!put) return;
    GLhudGridScale();
    GLhudTextOut().puts(3, 100, 200, *SL_strtemp("ZIEL 019", 8));
  };
  h.pass();
  EXPECT_EQ(h.litPixels(100, 200, 40, 8), 0) << "no text yet";
  put = true;
  h.pass();
  EXPECT_GT(h.litPixels(100, 200, 40, 8), 20) << "the line reached the frame";
  EXPECT_EQ(h.litPixels(0, 0, 640, 190), 0) << "nothing elsewhere";
  EXPECT_EQ(GLhudKeptTextCount(), 0u) << "written once, not kept for the next frame";
}

}  // namespace hud_screen_text_test
