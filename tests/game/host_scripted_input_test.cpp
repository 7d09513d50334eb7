// The host's scripted keyboard and mouse: the input file's keyboard and mouse lines, and the harness's own calls,
// reach the input signals on the frames they name.
#include <gtest/gtest.h>

#include <string>

#include "game/host/Gamemain_input.h"
#include "input/xinput.h"
#include "support/HostHarness.h"

namespace {

// Signals of the test's own (far above the game's), bound to the mouse and a key.
constexpr int kTurn = 900, kButton = 901, kKey = 902;
constexpr unsigned kNone = kInputNone;

void bindTestSignals() {
  GLinputSigDef(kTurn, "test_turn", kInputDirect);
  GLinputSigDef(kTurn, 0x2000000u, 0x2000002u, kNone);
  GLinputSigDef(kButton, "test_button", kInputHeld);
  GLinputSigDef(kButton, 0x200000Du, kNone, kNone);
  GLinputSigDef(kKey, "test_key", kInputHeld);
  GLinputSigDef(kKey, 0x1000044u, kNone, kNone);
}

TEST(HostScriptedInput, HarnessMouseMovesAndButtonsReachTheSignals) {
  testsupport::HostHarness h;
  h.passes(2);
  bindTestSignals();
  h.moveMouse(40, 0);
  h.holdButton(1, true);
  h.pass();
  EXPECT_GT(GLinputGet()[kTurn], 0.0f);
  EXPECT_NE(GLinputGet()[kButton], 0.0f);
  h.moveMouse(-40, 0);
  h.pass();
  EXPECT_LT(GLinputGet()[kTurn], 0.0f) << "the other direction turns the other way";
  EXPECT_NE(GLinputGet()[kButton], 0.0f) << "a held button stays held";
  h.holdButton(1, false);
  h.pass();
  EXPECT_EQ(GLinputGet()[kTurn], 0.0f) << "no movement, no turn";
  // The frame of the release still counts the time held before it.
  h.pass();
  EXPECT_EQ(GLinputGet()[kButton], 0.0f);
  EXPECT_THROW(h.holdButton(4, true), std::out_of_range);
}

TEST(HostScriptedInput, InputFileLinesArriveOnTheirFrames) {
  testsupport::HostHarness h;
  h.passes(2);
  bindTestSignals();
  const int start = h.host().nFrameCounter;
  const std::string at = [&](int d) { return std::to_string(start + d); }(2);
  const std::string later = std::to_string(start + 4);
  h.dir().write("input.txt", at + " down 68\n" + at + " mouse 30 0\n" + at + " button 1 down\n" + later + " up 68\n" +
                                 later + " button 1 up\n");
  std::string error;
  ASSERT_TRUE(GLhostLoadInput((h.dir().path() / "input.txt").string(), error)) << error;
  h.pass();
  h.pass();
  EXPECT_EQ(GLinputGet()[kKey], 0.0f) << "nothing before the named frame";
  h.pass();
  EXPECT_NE(GLinputGet()[kKey], 0.0f);
  EXPECT_NE(GLinputKeyboard()[68] & 0x80, 0);
  EXPECT_GT(GLinputGet()[kTurn], 0.0f);
  EXPECT_NE(GLinputGet()[kButton], 0.0f);
  h.pass();
  EXPECT_NE(GLinputGet()[kKey], 0.0f) << "held until its up line";
  h.pass();
  h.pass();
  EXPECT_EQ(GLinputGet()[kKey], 0.0f);
  EXPECT_EQ(GLinputGet()[kButton], 0.0f);
}

}  // namespace
