// The profile switch on the host: F1 shows and hides the profile view, F2 and F3 move its page, which stays while
// the view is shown and goes back to the first bar only while it is hidden.
#include <gtest/gtest.h>

#include "core/xprofile_bar.h"
#include "game/host/Gamemain.h"
#include "input/xinput.h"
#include "script/xsl_kit.h"
#include "support/HostHarness.h"

namespace hud_profile_viewer_test {

constexpr unsigned char kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D;

class ProfileSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    h_.pass();
    viewer_ = SL_newByName("profile_viewer");
    ASSERT_NE(viewer_, nullptr);
    GLhost().bViewProf = false;
  }
  void TearDown() override { GLinputKeyboardDown()[0] = 0; }
  // One step of the switch with `key` pushed last in this update (0: none).
  void step(unsigned char key = 0) {
    GLinputKeyboardDown()[0] = key;
    now_ += 33;
    GLslcppStepObject(viewer_, now_);
    GLinputKeyboardDown()[0] = 0;
  }

  testsupport::HostHarness h_;
  CXprofileBar a_{"profile switch test a", 0, 1, 0, nullptr}, b_{"profile switch test b", 0, 1, 0, nullptr};
  TXslObject* viewer_ = nullptr;
  unsigned now_ = 100000;
};

TEST_F(ProfileSwitch, F1TogglesTheHostsProfileView) {
  step(kF1);
  EXPECT_TRUE(GLhost().bViewProf);
  step();
  EXPECT_TRUE(GLhost().bViewProf) << "no key changes nothing";
  step(kF1);
  EXPECT_FALSE(GLhost().bViewProf);
}

TEST_F(ProfileSwitch, F2AndF3MoveThePageWhichStaysWhileShownAndIsResetWhileHidden) {
  GLhost().profileBar = 1;
  step();
  EXPECT_EQ(GLhost().profileBar, 0) << "hidden: the first page";
  step(kF1);
  step(kF3);
  EXPECT_EQ(GLhost().profileBar, 1);
  step(kF3);
  step();
  step();
  EXPECT_EQ(GLhost().profileBar, 2) << "the page stays while the view is shown";
  step(kF2);
  EXPECT_EQ(GLhost().profileBar, 1);
  step(kF2);
  step(kF2);
  EXPECT_EQ(GLhost().profileBar, 0) << "not below the first bar";
  step(kF1);
  step(kF3);
  step();
  EXPECT_EQ(GLhost().profileBar, 0) << "hidden again: back to the first page";
}

}  // namespace hud_profile_viewer_test
