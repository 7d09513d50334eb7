// Game host: start-up results, the frame loop's time keeping, activation, developer keys, the deferred world save
// and load, and quitting when the world goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xoptions.h"
#include "core/xprofile_bar.h"
#include "core/xregistry.h"
#include "core/xtime.h"
#include "cutscene/xcut1.h"
#include "game/host/Gamemain.h"
#include "game/host/Gamemain_window.h"
#include "game/host/logwindow.h"
#include "game/scripts/world/sl_initexit.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "natives/xsl_natives.h"
#include "render/xdxhelp.h"
#include "render/xrender_choose.h"
#include "support/HostHarness.h"
#include "support/crash_hook.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using testsupport::HostHarness;

// Parses the words as the program's command line would be parsed. A refused line is recorded as a
// failure with its message, and the options are still returned.
TXhostOptions options(std::initializer_list<const char*> words) {
  TXhostOptions o;
  std::string error;
  std::vector<std::string> args(words.begin(), words.end());
  EXPECT_TRUE(GLhostParseArgs(args, o, error)) << error;
  return o;
}

TEST(HostStartup, ATooOldDeviceInterfaceIsNamedAndEndsWithTen) {
  // Has to be set before the harness is made, since its constructor already starts the host.
  GLdxhelpSetVersion(0x400);
  HostHarness h(options({"--headless"}));
  EXPECT_EQ(h.startCode(), 10);
  ASSERT_EQ(h.notices().notices().size(), 1u);
  EXPECT_EQ(h.notices().notices()[0].text, "Bitte DirectX 5 oder höher installieren");
  EXPECT_EQ(h.notices().notices()[0].caption, "Fataler Fehler");
  EXPECT_EQ(h.notices().notices()[0].icon, platform::NoticeIcon::error);
  EXPECT_FALSE(h.host().started) << "no engine module was started";
  // The version is shared by the whole program; left at 0x400 it would stop the start-up of later
  // tests too.
  GLdxhelpSetVersion(0);
}

TEST(HostStartup, ANamedDriverThatDoesNotExistIsRefusedAndStartsNothing) {
  // Not taken for a cancelled choice (exit 0, nothing said): the command line asked for something that is not there.
  HostHarness h(options({"--headless", "--driver", "NONE", "--mode", "640x480"}));
  EXPECT_EQ(h.startCode(), kHostExitRefused);
  EXPECT_FALSE(h.host().started);
  // One report alone means start-up ended before "Pre loop", the report that comes next in a full
  // start.
  EXPECT_EQ(h.host().memoryReports, std::vector<std::string>{"WinMain init"});
}

// Both lines start the engine modules and then end with code 0; they differ in the flag they leave
// in GLrenderChooseSkip.
struct LwoCase {
  const char* line;
  bool skipsChoice;
};

class HostStartupLwo : public ::testing::TestWithParam<LwoCase> {};

TEST_P(HostStartupLwo, StartsEverythingAndEndsWithoutAFrame) {
  // Cleared first because an earlier lwo* run leaves it set, which would make the plain lwo case
  // fail.
  GLrenderChooseSkip = false;
  HostHarness h(options({"--headless", GetParam().line}));
  EXPECT_EQ(h.startCode(), 0);
  EXPECT_TRUE(h.host().started);
  EXPECT_TRUE(GLcut1Initialized()) << "cut scenes are set up with the other engine modules";
  EXPECT_FALSE(h.pass()) << "the loop does not run";
  EXPECT_EQ(h.host().nFrameCounter, 0);
  EXPECT_TRUE(h.renderer().callsNamed("Swap").empty());
  EXPECT_EQ(GLrenderChooseSkip, GetParam().skipsChoice);
}

INSTANTIATE_TEST_SUITE_P(Lines, HostStartupLwo, ::testing::Values(LwoCase{"lwo", false}, LwoCase{"lwo*", true}));

TEST(HostLoop, TheFirstPassCreatesTheWorldAndLaterPassesSwapFrames) {
  HostHarness h;
  // -1 stands for a start that goes on into the loop; 0 and above are exit codes.
  ASSERT_EQ(h.startCode(), -1);
  ASSERT_TRUE(h.pass());
  EXPECT_TRUE(h.host().scriptValid);
  ASSERT_NE(h.object(0), nullptr);
  // Object 0 is initexit and object 1 the world. Later tests rely on these places when they fetch
  // the world with h.object(1).
  EXPECT_TRUE(GLslcppObjectIsA(h.object(0), "initexit"));
  EXPECT_TRUE(GLslcppObjectIsA(h.object(1), "world"));
  EXPECT_EQ(fA_getworldobject(), h.object(1));
  EXPECT_EQ(h.host().nFrameCounter, 0) << "the creating pass draws nothing";
  h.passes(3);
  EXPECT_EQ(h.host().nFrameCounter, 3);
  EXPECT_EQ(h.renderer().callsNamed("Swap").size(), 3u);
  // The reports come in this exact order, which shows that the renderer is started inside the
  // first pass, after "Pre loop" and before the world is created.
  const std::vector<std::string> expected{"WinMain init",     "Pre loop",         "pre render find",  "pre render init",
                                          "post render init", "pre world-create", "post world-create"};
  EXPECT_EQ(h.host().memoryReports, expected);
  EXPECT_NE(GLslcppFontSlot(0), nullptr) << "initexit made the fonts";
  EXPECT_NE(GLslcppFontSlot(3), nullptr);
  EXPECT_NE(GLslcppFontSlot(4), nullptr);
}

TEST(HostLoop, ARenderStartFailingAtWorldCreationIsFatalAndNamesDriverSizeAndFlags) {
  HostHarness h;
  // Makes the recording renderer refuse to start. Nothing fails until the first pass, because the
  // renderer is started there and not at start-up.
  h.renderer().initAnswer = [](int) { return false; };
  // Turns the fatal error into an exception the test can catch, so its text can be compared and
  // the host looked at afterwards.
  testsupport::ThrowingCrashHook crash;
  try {
    h.pass();
    ADD_FAILURE() << "the pass ran on";
  } catch (const testsupport::CrashError& e) {
    EXPECT_STREQ(e.what(), "Grafiktreiber REC startet nicht (640x480, Flags 0x10)");
  }
  EXPECT_FALSE(h.host().scriptValid);
}

TEST(HostLoop, AFrameOfNoMeasurableTimeGivesNoRateSample) {
  HostHarness h;
  h.passes(3);
  // With the clock standing still two frames take 0 ms. A rate is a division by that time, so a
  // sample taken here would be infinite or not a number and stay in the bar's history.
  h.advanceMs = 0;
  h.passes(2);
  for (CXprofileBar* b = GLprofileBarFirst(); b; b = GLprofileBarNext(b))
    for (const float v : b->history) EXPECT_TRUE(std::isfinite(v)) << b->name;
}

TEST(HostLoop, FramesOptionQuitsAfterThatManySwaps) {
  HostHarness h(options({"--headless", "--frames", "5", "--step", "33"}));
  // The pass that ends the loop is not in the count: the creating pass and frames one to four go
  // on, which makes 5. The next pass draws the fifth frame and returns false, so the frame counter
  // reaches 5 as well.
  EXPECT_EQ(h.passes(100), 5) << "one pass creates the world, then five frames; the fifth pass ends the loop";
  EXPECT_EQ(h.host().nFrameCounter, 5);
}

TEST(HostLoop, AnUntilFileEndsTheRunAtTheFirstFrameThatFindsIt) {
  const testsupport::TempDir dir;
  const std::string file = dir.file("end");
  // The limit of 100 frames is far off, so the end seen below can come from the file alone.
  HostHarness h(options({"--headless", "--frames", "100", "--step", "33", "--until", file.c_str()}));
  ASSERT_EQ(h.passes(4), 4) << "without the file the run goes on: the world, then three frames";
  dir.write("end", "end\n");
  EXPECT_FALSE(h.pass()) << "the frame that finds the file ends the run";
  // The frame that finds the file is still finished and counted: three before it and this one.
  EXPECT_EQ(h.host().nFrameCounter, 4);
}

TEST(HostLoop, AFixedStepAdvancesGameTimeByTheStepEachPass) {
  HostHarness h(options({"--headless", "--step", "66"}));
  h.pass();
  // The clock reading less subTick, the time spent inactive, is game time. Comparing two such
  // values leaves out whatever the start took.
  const unsigned before = GLtimeGet() - h.host().subTick;
  h.passes(10);
  // Ten passes of 66 ms each, whatever the harness clock advances in between.
  EXPECT_EQ(GLtimeGet() - h.host().subTick - before, 660u);
}

TEST(HostLoop, AWorldThatEndsItselfEndsTheLoop) {
  HostHarness h;
  h.pass();
  // The state runs in the next pass, where the world destroys itself; the host finds no world left
  // and ends the loop in that same pass.
  SL_stateset(h.object(1), GLcrc32("exitAll"));
  EXPECT_FALSE(h.pass());
  EXPECT_EQ(fA_getworldobject(), nullptr);
  EXPECT_FALSE(h.host().scriptValid);
}

TEST(HostLoop, ACloseRequestQuits) {
  HostHarness h;
  h.pass();
  h.events().pushQuit();
  EXPECT_FALSE(h.pass());
}

// Between the two readings the clock moves 5000 ms by hand and 20 ms in each of three passes, 5060
// in all. The passes that lose focus and stay inactive put 5040 of these into subTick, and the
// pass that regains focus is a normal frame of 20.
TEST(HostActivation, InactiveTimeStaysOutOfGameTimeAndTheNextFrameIsOrdinary) {
  HostHarness h;
  h.advanceMs = 20;
  h.passes(3);
  const unsigned gameBefore = GLtimeGet() - h.host().subTick;
  const int framesBefore = h.host().nFrameCounter;
  h.events().pushFocus(false);
  h.pass();
  EXPECT_FALSE(h.host().isActive);
  h.clock().advance(5000);
  h.pass();
  EXPECT_EQ(h.host().nFrameCounter, framesBefore) << "no frame while inactive";
  h.events().pushFocus(true);
  h.pass();
  const unsigned gameAfter = GLtimeGet() - h.host().subTick;
  EXPECT_EQ(h.host().subTick, 5000u + 2 * 20u) << "the whole inactive stretch";
  EXPECT_EQ(gameAfter - gameBefore, 20u) << "game time moved by one ordinary frame";
  EXPECT_EQ(h.host().nFrameCounter, framesBefore + 1);
}

// Both activations arrive in one pass. The first one adds the gap of 3000 + 20 to subTick; the
// second finds the host already active and must add nothing.
TEST(HostActivation, ASecondActivationDoesNotAddTheGapAgain) {
  HostHarness h;
  h.pass();
  h.events().pushFocus(false);
  h.pass();
  h.clock().advance(3000);
  h.events().pushFocus(true);
  h.events().pushFocus(true);
  h.pass();
  EXPECT_EQ(h.host().subTick, 3000u + 20u);
}

// A loss of focus is ignored when --frames is given. Otherwise the run would draw no more frames
// and never reach its count.
TEST(HostActivation, ARunOfFixedFramesStaysActive) {
  HostHarness h(options({"--headless", "--frames", "4"}));
  h.pass();
  h.events().pushFocus(false);
  h.passes(10);
  EXPECT_EQ(h.host().nFrameCounter, 4);
}

// ---------------------------------------------------------------- developer keys

constexpr uint8_t kLeftWin = 219, kRightWin = 220;

// An exclusive key takes up the whole pass, so no frame is drawn in it; after the others the pass
// goes on and draws as usual.
struct DevKeyCase {
  const char* name;
  uint8_t modifier;  // 0 none
  uint8_t key;
  bool exclusive;
};

class HostDeveloperKeys : public ::testing::TestWithParam<DevKeyCase> {};

TEST_P(HostDeveloperKeys, ExclusiveKeysSkipThePassFrame) {
  HostHarness h;
  // The first pass creates the world and the second draws a frame. The keyboard is read from then
  // on, so a key pressed earlier would have no effect.
  h.passes(2);
  const int frames = h.host().nFrameCounter;
  const DevKeyCase& c = GetParam();
  if (c.modifier) h.holdKey(c.modifier, true);
  h.pressKey(c.key);
  h.pass();
  EXPECT_EQ(h.host().nFrameCounter, frames + (c.exclusive ? 0 : 1)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Keys, HostDeveloperKeys,
                         ::testing::Values(DevKeyCase{"F11", 0, 87, true}, DevKeyCase{"F12", 0, 88, true},
                                           DevKeyCase{"PrintScreen", 0, 183, true},
                                           DevKeyCase{"ScrollLock", 0, 70, true}, DevKeyCase{"F7", 0, 65, false},
                                           DevKeyCase{"LWin+F", kLeftWin, 33, false},
                                           DevKeyCase{"LWin+L", kLeftWin, 38, false}),
                         [](const auto& info) {
                           // Test names may not contain a plus sign, so those cases are named by
                           // their place in the list: LWin+F is Win5 and LWin+L is Win6.
                           return std::string(info.param.name).find('+') == std::string::npos
                                      ? std::string(info.param.name)
                                      : std::string("Win") + std::to_string(info.index);
                         });

TEST(HostDeveloperKeyEffects, ToggleSwitchesAndTheLogWindow) {
  HostHarness h;
  h.passes(2);  // the keyboard is read from the first frame on
  // The modifier stays held for the rest of the test, so the second press of L needs no new one.
  h.holdKey(kLeftWin, true);
  h.pressKey(33);  // F: all profile bars
  h.pressKey(49);  // N: navigation graph
  h.pressKey(25);  // P: level option 0x20
  h.pressKey(21);  // Y: level option 1
  h.pressKey(38);  // L: log window
  h.pass();
  EXPECT_TRUE(h.host().bViewProf);
  EXPECT_TRUE(h.host().bNavDraw);
  // Each of the two keys flips its own bit: 0x20 | 0x01 = 0x21. All keys pressed before one pass
  // take effect in it.
  EXPECT_EQ(h.host().lev1Opt, 0x21u);
  EXPECT_TRUE(GLlogwindowVisible());
  h.pressKey(38);
  h.pass();
  EXPECT_FALSE(GLlogwindowVisible());
}

TEST(HostDeveloperKeyEffects, F12Quits) {
  HostHarness h;
  h.passes(2);  // the keyboard is read from the first frame on
  h.pressKey(88);
  EXPECT_FALSE(h.pass());
}

// The restart takes two passes. The one with the key destroys all objects, and the next creates
// the world again as a first pass does, keeping the driver and the size from the command line.
TEST(HostDeveloperKeyEffects, F11RestartsWithFreshRootObjectsOnTheSameDriverAndMode) {
  HostHarness h(options({"--headless", "--mode", "800x600", "--driver", "REC"}));
  h.passes(3);
  const uint32_t oldWorld = SL_handle(h.object(1));
  h.pressKey(87);
  h.pass();
  EXPECT_EQ(GLslcppObjectCount(), 0) << "every object destroyed";
  EXPECT_FALSE(h.host().scriptValid);
  // Emptied so that the Init found below belongs to the restart and not to the first start.
  h.renderer().calls.clear();
  h.pass();
  ASSERT_TRUE(h.host().scriptValid);
  // The new world sits in the same place as the old one, so the handle is what tells them apart.
  EXPECT_NE(SL_handle(h.object(1)), oldWorld);
  EXPECT_TRUE(GLslcppObjectIsA(h.object(0), "initexit"));
  EXPECT_TRUE(GLslcppObjectIsA(h.object(1), "world"));
  ASSERT_FALSE(h.renderer().callsNamed("Init").empty());
  EXPECT_EQ(h.host().resX, 800);
  EXPECT_EQ(h.host().resY, 600);
}

TEST(HostDeveloperKeyEffects, ShiftPrintScreenSwitchesFixedCaptureStepsOnAndOff) {
  HostHarness h;
  h.passes(2);  // the keyboard is read from the first frame on
  h.holdKey(42, true);
  h.pressKey(183);
  h.pass();
  EXPECT_TRUE(h.host().avi);
  // Read after the switching pass, so the three passes that follow are all measured with capture
  // on.
  const unsigned before = GLtimeGet();
  h.passes(3);
  EXPECT_EQ(GLtimeGet() - before, 3 * 66u) << "66 ms a frame while capturing";
  // Shift is still held, so this press is the same combination again and switches capture off.
  h.pressKey(183);
  h.pass();
  EXPECT_FALSE(h.host().avi);
  const unsigned real = GLtimeGet();
  h.pass();
  EXPECT_EQ(GLtimeGet() - real, h.advanceMs) << "real time again";
}

// Bars count from 0. With the left modifier F3 selects bar 2; the right one starts at 12, so F1
// selects 12 and F12 selects 23.
struct BarCase {
  const char* name;
  uint8_t modifier;
  uint8_t key;
  int bar;
};

class HostProfileBarKeys : public ::testing::TestWithParam<BarCase> {};

TEST_P(HostProfileBarKeys, SelectTheBarOrTheLastOne) {
  HostHarness h;
  h.passes(2);
  h.holdKey(GetParam().modifier, true);
  h.pressKey(GetParam().key);
  h.pass();
  int count = 0;
  for (CXprofileBar* b = GLprofileBarFirst(); b; b = GLprofileBarNext(b)) ++count;
  // A number beyond the last bar selects the last one, so the expectation depends on how many bars
  // exist now.
  EXPECT_EQ(h.host().profileBar, std::min(GetParam().bar, count - 1)) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Bars, HostProfileBarKeys,
                         ::testing::Values(BarCase{"LWinF3", kLeftWin, 0x3D, 2}, BarCase{"RWinF1", kRightWin, 0x3B, 12},
                                           BarCase{"RWinF12", kRightWin, 0x58, 23}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostDeveloperKeyEffects, MenuFlushesTheKeyQueueAndSwitchesLogInput) {
  HostHarness h;
  h.passes(2);  // the keyboard is read from the first frame on
  h.events().pushText("ab");
  h.pass();
  // The world took the queue this pass; queue more and press Menu in the same pass.
  h.events().pushText("xy");
  h.pressKey(221);
  h.pass();
  EXPECT_TRUE(GLlogwindowActive());
  EXPECT_EQ(GLsyskbdCount(), 0);
  // The flush must come before the log window takes its input. In the other order xy would appear
  // on the line that this very key switches on.
  EXPECT_EQ(GLlogwindowInput(), "") << "the flushed keys never reached the input line";
}

// ---------------------------------------------------------------- deferred world operations

void setName(SLstr<200>& s, const std::string& text) { s = text.c_str(); }

// Save and load are only requests when called; the next pass carries them out and sets nDoLoadSave
// back to 0. The test therefore needs a pass after each.
TEST(HostWorldStore, SaveThenLoadRestoresTheWorldAndItsFonts) {
  HostHarness h;
  h.passes(2);
  auto* world = static_cast<o_world*>(h.object(1));
  world->nextLevel = 17;
  SLstr<200> name;
  setName(name, "slot1");
  fB_interpretersave(*name.s());
  h.pass();
  EXPECT_EQ(h.host().nDoLoadSave, 0);
  EXPECT_NE(GLslcppFontSlot(0), nullptr) << "fonts back after the save";
  // Changed after the save, so the 17 seen at the end can only have come from the stored image.
  // The world is fetched anew after each operation and no old pointer is kept across a load.
  static_cast<o_world*>(h.object(1))->nextLevel = 99;
  h.passes(2);
  fB_interpreterload(*name.s());
  h.pass();
  ASSERT_NE(fA_getworldobject(), nullptr);
  EXPECT_EQ(static_cast<o_world*>(fA_getworldobject())->nextLevel, 17);
  EXPECT_NE(GLslcppFontSlot(0), nullptr) << "fonts made again after the load";
}

// There is one request slot, with 1 for a load and 2 for a save. The second call replaces both the
// kind and the name, so the save under "a" is not carried out.
TEST(HostWorldStore, TheLaterRequestOfAFrameWins) {
  HostHarness h;
  h.pass();
  SLstr<200> a, b;
  setName(a, "a");
  setName(b, "b");
  fB_interpretersave(*a.s());
  fB_interpreterload(*b.s());
  EXPECT_EQ(h.host().nDoLoadSave, 1);
  EXPECT_EQ(h.host().loadSaveName, "b");
}

TEST(HostWorldStore, AMissingNameClearsTheRequestAndKeepsTheWorld) {
  HostHarness h;
  h.pass();
  const uint32_t world = SL_handle(h.object(1));
  SLstr<200> name;
  setName(name, "never-saved");
  fB_interpreterload(*name.s());
  h.pass();
  EXPECT_EQ(h.host().nDoLoadSave, 0);
  // An equal handle shows that this is the same world, not one created anew after a failed load.
  EXPECT_EQ(SL_handle(h.object(1)), world);
}

TEST(HostWorldStore, ACorruptImageIsRefusedAndTheWorldKept) {
  HostHarness h;
  h.pass();
  const uint32_t world = SL_handle(h.object(1));
  const unsigned char junk[64] = {1, 2, 3, 4, 5, 6, 7, 8};
  GLregistryWrite("Interpreter", "bad", junk, sizeof junk, 3);
  GLslcppFontSlot(0);
  SLstr<200> name;
  setName(name, "bad");
  // Empties the slot beforehand. A load that went through would fill it again, so finding it empty
  // afterwards shows that the refusal came before that step.
  fB_fontdestroy(0);
  fB_interpreterload(*name.s());
  h.pass();
  EXPECT_EQ(SL_handle(h.object(1)), world);
  EXPECT_EQ(GLslcppFontSlot(0), nullptr) << "no loadEnd ran (it would have made the fonts)";
}

TEST(HostWorldStore, AWorldAbove256KilobytesRoundTrips) {
  HostHarness h;
  h.pass();
  auto* world = static_cast<o_world*>(h.object(1));
  // Objects enough for an image above 256 KB.
  for (int i = 0; i < 1200; ++i) SL_create(GLslcppClassFind(GLcrc32("world")));
  world->nextLevel = 5;
  SLstr<200> name;
  setName(name, "big");
  fB_interpretersave(*name.s());
  h.pass();
  unsigned size = 0, type = 0;
  // Without a buffer the read is there to ask for the size, so a false result is accepted as long
  // as a size came back.
  ASSERT_TRUE(GLregistryRead("Interpreter", "big", nullptr, &size, &type) || size > 0);
  EXPECT_GT(size, 0x40000u);
  // A different value than the saved 5, so a load that silently did nothing would be noticed.
  static_cast<o_world*>(h.object(1))->nextLevel = 6;
  fB_interpreterload(*name.s());
  h.pass();
  EXPECT_EQ(static_cast<o_world*>(h.object(1))->nextLevel, 5);
}

// A byte flipped in a plain word passes the image's structural check; the checksum after the image refuses it,
// naming the save, and the running world stays.
TEST(HostWorldStore, AStoredImageWithOneFlippedByteIsRefusedByItsChecksumNamingTheSave) {
  HostHarness h;
  h.pass();
  static_cast<o_world*>(h.object(1))->nextLevel = 5;
  SLstr<200> name;
  setName(name, "flip");
  fB_interpretersave(*name.s());
  h.pass();
  unsigned size = 0, type = 0;
  GLregistryRead("Interpreter", "flip", nullptr, &size, &type);
  // The stored value is read as 32-bit words. All but the last are the image; the last is its
  // checksum, which is why the checks below use size() - 1.
  std::vector<uint32_t> value(size / 4);
  ASSERT_TRUE(GLregistryRead("Interpreter", "flip", value.data(), &size, &type));
  ASSERT_EQ(value.back(), GLslcppImageCrc(value.data(), value.size() - 1)) << "the image ends with its checksum";
  TXslImageLayout layout;
  ASSERT_TRUE(GLslcppImageCheck(nullptr, value.data(), value.size() - 1, layout));
  const uint32_t worldClass = GLslcppClassFind(GLcrc32("world"));
  const auto world = std::find_if(layout.objects.begin(), layout.objects.end(),
                                  [&](const TXslImageObject& o) { return o.classIndex == worldClass; });
  ASSERT_NE(world, layout.objects.end());
  // pos counts words and the object's fields begin one word after it, so the byte offset of
  // nextLevel is divided by 4. The assert on 5 confirms that this is the right word before it is
  // changed.
  uint32_t& word = value[world->pos + 1 + offsetof(o_world, nextLevel) / 4];
  ASSERT_EQ(word, 5u);
  word ^= 0x02u;  // 7: a plain word the structural check cannot judge
  // The structural check still accepts the changed image, so the refusal below can come from
  // nothing but the checksum.
  ASSERT_TRUE(GLslcppImageCheck(nullptr, value.data(), value.size() - 1, layout));
  // The last word is written back unchanged and still belongs to the image from before the flip.
  ASSERT_TRUE(GLregistryWrite("Interpreter", "flip", value.data(), size, type));

  static_cast<o_world*>(h.object(1))->nextLevel = 6;
  testsupport::LogCapture log;
  // Asks about the save without requesting a load. The load that follows must come to the same
  // answer by itself.
  EXPECT_FALSE(GLslcppStoreLoadable("flip"));
  fB_interpreterload(*name.s());
  h.pass();
  EXPECT_EQ(static_cast<o_world*>(h.object(1))->nextLevel, 6) << "the running world stays";
  EXPECT_TRUE(log.contains("SL: Spielstand flip abgelehnt: Pruefsumme passt nicht\n")) << log.text();
}

TEST(HostWorldStore, NamesOverOneHundredTwentySevenCharactersAreRefused) {
  HostHarness h;
  h.pass();
  SLstr<200> name;
  // The string type holds both lengths, so the limit of 127 is set by the save request itself. A
  // longer name is refused at the call and leaves no request for the next pass.
  setName(name, std::string(128, 'n'));
  fB_interpretersave(*name.s());
  EXPECT_EQ(h.host().nDoLoadSave, 0);
  setName(name, std::string(127, 'n'));
  fB_interpretersave(*name.s());
  EXPECT_EQ(h.host().nDoLoadSave, 2);
  EXPECT_EQ(h.host().loadSaveName.size(), 127u);
}

TEST(HostWorldStore, AWorldDestroyedEndsTheLoop) {
  HostHarness h;
  h.pass();
  // Here the world is destroyed from outside and not by its own state; the next pass notices it in
  // the same way and ends the loop.
  SL_die(h.object(1));
  EXPECT_FALSE(h.pass());
  EXPECT_FALSE(h.host().scriptValid);
}

// Earlier tests of a program leave their named options behind; a harness starts from an empty table, as a new
// process does, so a full table never keeps a later test's options undefined.
TEST(HostHarnessOptions, AHarnessStartsWithAnEmptyOptionsTable) {
  // Fills the table to its limit. If the harness did not clear it, the GLoptionsDefine call below
  // would find no free place and return a negative number.
  for (int i = 0; i < kOptionsMax; ++i) GLoptionsDefine(("left_behind_" + std::to_string(i)).c_str());
  HostHarness h;
  EXPECT_EQ(GLoptionsGet("left_behind_0"), kOptionUndefined);
  ASSERT_GE(GLoptionsDefine("render_tex_size"), 0);
  GLoptionsSet("render_tex_size", 2);
  EXPECT_EQ(GLoptionsGet("render_tex_size"), 2);
}

}  // namespace
