// The key-configuration page's table is stepped in the camera's view, where the font has no frame: its rows reach
// the frame through the HUD's text output, placed in the 640 x 480 text grid as the other screen texts are.
#include <gtest/gtest.h>

#include "game/host/Display.h"
#include "game/host/Gamemain.h"
#include "game/scripts/menu/sl_hud_text.h"
#include "game/scripts/menu/sl_keyconfig.h"
#include "game/scripts/root/sl_root.h"
#include "game/natives/sl_func.h"
#include "hud_text_room.h"
#include "support/HostHarness.h"

namespace hud_keyconfig_text_test {

TXslObject* gTable = nullptr;
int gStepMs = 0;

TEST(KeyTableText, TheRowsSteppedInTheViewReachTheFrameInTheTextGrid) {
  testsupport::HostHarness h;
  const hud_text_room::PlayingRoom room(h, 0x7472);
  ASSERT_TRUE(room.playing());
  gTable = SL_newByName("custom_text");
  ASSERT_NE(gTable, nullptr);
  // The table is stepped only in the camera's view, as the display steps it.
  GLhostHooks().drawCamView = [](uint32_t, bool, unsigned) {
    gStepMs += 100;
    GLslcppStepObject(gTable, gStepMs);
  };
  h.pass();
  const size_t rowsBefore = size_t(h.litPixels(0, 0, 640, 480));
  EXPECT_EQ(rowsBefore, 0u) << "an empty table shows nothing";

  SL_call(gTable, slot_custom_text_insertText, 200, 150, 440, 490, 520, *SL_strtemp("vor", 3), *SL_strtemp("w", 1),
          *SL_strtemp("pfeil", 5), *SL_strtemp("", 0));
  h.pass();
  EXPECT_GT(h.litPixels(150, 200, 30, 8), 20) << "the row's name";
  EXPECT_GT(h.litPixels(440, 200, 10, 8), 4) << "the first column";
  EXPECT_GT(h.litPixels(490, 200, 30, 8), 20) << "the second column";
  EXPECT_EQ(h.litPixels(0, 0, 640, 190), 0) << "nothing above the row";
  EXPECT_EQ(GLhudKeptTextCount(), 0u) << "written once, not kept for the next frame";

  GLhostHooksReset();
  SL_die(gTable);
  gTable = nullptr;
}

}  // namespace hud_keyconfig_text_test
