// Render front end over the recording driver: option retries, freeze frame, view mode, registry queries and the
// crash stub of empty slots.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "render_fixture.h"
#include "support/log_capture.h"

namespace {

// Drives the render front end with the recording driver registered and reads back from that
// driver's log what the front end passed on. SetUp fills the registry and keeps the driver's
// index; the tests then start that driver, or one they add themselves, and call it through the
// shared table GLrenderFunc. Registry, table and view mode outlive a single test, so the fixture
// resets the driver's record before and after each one.
class RenderFrontEnd : public ::testing::Test {
 protected:
  // Registration has to come before GLrenderInit(0u), which runs the enumerators and so fills the
  // registry GLrenderFind searches. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    GLrenderRecReset();
    GLrenderRecRegister();
    GLrenderInit(0u);
    driver = GLrenderFind("REC");
    ASSERT_GE(driver, 0);
  }
  // Stops the driver first, while its record is still in place. The view mode is static and would
  // otherwise carry over into the cycle test, which expects to start at 0.
  void TearDown() override {
    GLrenderExit();
    GLrenderRecUnregister();
    GLrenderRecReset();
    XRender::viewMode = 0;
  }
  // Takes the text after the last blank of each logged Init, which is the option mask. The blank
  // in "Init " keeps InitWindow entries out.
  std::vector<std::string> initFlags() const {
    std::vector<std::string> out;
    for (const auto& c : GLrenderRec().callsNamed("Init ")) out.push_back(c.substr(c.rfind(' ') + 1));
    return out;
  }
  testsupport::ThrowingCrashHook crash;
  int driver = -1;
};

TEST_F(RenderFrontEnd, FailingInitTriesEightMasksDroppingTripleThenDeepZThenTrueColour) {
  GLrenderRec().initAnswer = [](int) { return false; };
  EXPECT_FALSE(GLrenderInit(nullptr, driver, 0, 0x63));
  // Bit 0x20 of 0x63 is gone from the first try on, which leaves 0x43. Bit 0x01 then changes
  // fastest, 0x40 next and 0x02 slowest, so 0x02 is given up only after the four masks that hold
  // it.
  EXPECT_EQ(initFlags(), (std::vector<std::string>{"0x43", "0x42", "0x03", "0x02", "0x41", "0x40", "0x01", "0x00"}));
  EXPECT_EQ(GLrenderFreezeBuffer(), nullptr);
}

TEST_F(RenderFrontEnd, SuccessStopsTheRetriesAndFreezeFlagMakesABufferOfTheDriverSize) {
  int calls = 0;
  // Refuses three tries and accepts the fourth, which carries mask 0x02.
  GLrenderRec().initAnswer = [&](int) { return ++calls == 4; };
  ASSERT_TRUE(GLrenderInit(nullptr, driver, 2, 0x63));
  EXPECT_EQ(initFlags(), (std::vector<std::string>{"0x43", "0x42", "0x03", "0x02"}));
  ASSERT_NE(GLrenderFreezeBuffer(), nullptr);
  EXPECT_EQ(GLrenderFreezeBuffer()->width, 64);
  EXPECT_EQ(GLrenderFreezeBuffer()->height, 48);
  GLrenderExit();
  EXPECT_EQ(GLrenderFreezeBuffer(), nullptr);
  // Three refused starts and one good one leave a single Exit: a refused Init is not followed by
  // the driver's Exit.
  EXPECT_EQ(GLrenderRec().callsNamed("Exit").size(), 1u);
}

TEST_F(RenderFrontEnd, WindowStartPassesNoFreezeFlagAndMakesNoBuffer) {
  ASSERT_TRUE(GLrenderInitWindow(nullptr, driver, 32, 24, 0x33));
  // 0x33 without bit 0x20 is 0x13; the other bits reach the driver unchanged.
  EXPECT_EQ(GLrenderRec().callsNamed("InitWindow"), (std::vector<std::string>{"InitWindow 0 32 24 0x13"}));
  EXPECT_EQ(GLrenderFreezeBuffer(), nullptr);
}

TEST_F(RenderFrontEnd, RunningInfoLosesZBufferWithoutTheDepthOption) {
  ASSERT_TRUE(GLrenderInit(nullptr, driver, 2, 0));
  EXPECT_FALSE(GLrenderInfo()->zBuffer);
  // Same driver and mode as before, so the option alone makes the difference in the running info.
  ASSERT_TRUE(GLrenderInit(nullptr, driver, 2, kRenderZBuffer));
  EXPECT_TRUE(GLrenderInfo()->zBuffer);
  EXPECT_STREQ(GLrenderInfo()->name, "REC");
}

// Enumerator for a driver that fills just Init and Size, enough to be started; its other slots
// stay null.
void recordOnlyInit(unsigned) {
  XRender::tRenderer* r = XRender::add();
  std::snprintf(r->name, sizeof r->name, "PART");
  XRender::addMode(*r, 64, 48, kDepth16);
  r->info.functions.Init = GLrenderRecTable().Init;
  r->info.functions.Size = GLrenderRecTable().Size;
}

TEST_F(RenderFrontEnd, EmptySlotsAreNamedAtStartAndACallIntoOneIsFatalNamingIt) {
  GLrenderAddEnumerator(2000, 0, recordOnlyInit);
  GLrenderInit(0u);
  // PART stays in the registry after this, since it was added during the enumeration above;
  // removing the enumerator keeps it out of later ones.
  GLrenderRemoveEnumerator(recordOnlyInit);
  const int part = GLrenderFind("part");
  ASSERT_GE(part, 0);
  // The capture has to be in place before the start, which is when the empty slots are logged.
  testsupport::LogCapture log;
  ASSERT_TRUE(GLrenderInit(nullptr, part, 0, 0));
  EXPECT_TRUE(log.contains("render: Treiber PART ohne InitWindow, ReInit, Exit, Dump, Clear")) << log.text();
  EXPECT_TRUE(log.contains("GetBackBuffer, GetFrontBuffer, Flush,")) << "the front end's own slots are filled";
  const struct {
    const char* slot;
    std::function<void()> call;
  } cases[] = {
      {"Flush", [] { GLrenderFunc.Flush(); }},
      {"Begin", [] { GLrenderFunc.Begin(); }},
      {"GetBackBuffer", [] { GLrenderFunc.GetBackBuffer(); }},
      {"StateZWrite", [] { GLrenderFunc.StateZWrite(true); }},
      {"preload", [] { GLrenderFunc.preload(1, 2); }},
  };
  // The hook turns each crash into a CrashError, so the loop can go on to the next slot and
  // compare the full message.
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.slot << ": no crash";
    } catch (const testsupport::CrashError& e) {
      EXPECT_EQ(std::string(e.what()), "RenderFunc " + std::string(c.slot) + " not implemented");
    }
  }
  // The front-end slots are there without the driver.
  GLrenderFunc.ViewMode(1);
  EXPECT_EQ(GLrenderFunc.GetViewMode(), 1);
  // PART has no Exit of its own, and stopping it through the empty slot would crash; the recording
  // driver's Exit takes its place.
  GLrenderFunc.Exit = GLrenderRecTable().Exit;
  // Where empty slots are fatal (the tests' setting), the start itself fails naming them.
  GLrenderEmptySlotsFatal(true);
  try {
    GLrenderInit(nullptr, part, 0, 0);
    ADD_FAILURE() << "no crash";
  } catch (const testsupport::CrashError& e) {
    EXPECT_NE(std::string(e.what()).find("render: Treiber PART ohne InitWindow"), std::string::npos) << e.what();
  }
  // The setting outlasts this start, so it is switched back before other tests run.
  GLrenderEmptySlotsFatal(false);
  // Filled again for the GLrenderExit in TearDown.
  GLrenderFunc.Exit = GLrenderRecTable().Exit;
}

TEST_F(RenderFrontEnd, TheRecordingDriverFillsEverySlotButTheFrontEnds) {
  // With empty slots fatal, one missing slot would throw at the start, so a start without an
  // exception shows that the table is complete. ViewMode and FreezeShow are null in the driver's
  // table and still do not count as missing.
  GLrenderEmptySlotsFatal(true);
  EXPECT_NO_THROW(EXPECT_TRUE(GLrenderInit(nullptr, driver, 2, 0)));
  EXPECT_NO_THROW(EXPECT_TRUE(GLrenderInitWindow(nullptr, driver, 32, 24, 0)));
  GLrenderEmptySlotsFatal(false);
  EXPECT_EQ(GLrenderRecTable().ViewMode, nullptr) << "the front end's slots stay the front end's";
  EXPECT_EQ(GLrenderRecTable().FreezeShow, nullptr);
}

TEST_F(RenderFrontEnd, ViewModeCyclesThroughThreeModesAndStoresOtherValues) {
  ASSERT_TRUE(GLrenderInit(nullptr, driver, 2, 0));
  // -1 steps on from the current mode and wraps from 2 to 0; any other value is stored as it is,
  // even 5, which the cycle never reaches.
  const struct { int set, expect; } steps[] = {{-1, 1}, {-1, 2}, {-1, 0}, {5, 5}, {0, 0}, {2, 2}, {-1, 0}};
  for (const auto& s : steps) {
    GLrenderFunc.ViewMode(s.set);
    EXPECT_EQ(GLrenderFunc.GetViewMode(), s.expect) << "after " << s.set;
  }
}

// Reads one pixel of a 16-bit surface; x and y must lie inside it. Rows are pitch bytes apart,
// which may be more than the width needs, and memcpy avoids an unaligned read: (63, 2) is at byte
// 2 * pitch + 126.
uint16_t pixelAt(platform::Surface& s, int x, int y) {
  unsigned char* p = nullptr;
  unsigned pitch = 0;
  s.lock(p, pitch);
  uint16_t v;
  std::memcpy(&v, p + size_t(y) * pitch + size_t(x) * 2, 2);
  s.unlock();
  return v;
}

TEST_F(RenderFrontEnd, FreezeStoreThenShowRestoresTheBackBuffer) {
  ASSERT_TRUE(GLrenderInit(nullptr, driver, 2, kRenderFreeze));
  auto& back = *GLrenderRec().back;
  // A colour of its own for each line, 0x1000 to 0x102F, so that a copy with shifted or swapped
  // lines would show.
  for (int y = 0; y < 48; ++y) {
    const platform::SurfaceRect row{0, y, 64, y + 1};
    back.fill(&row, uint32_t(0x1000 + y));
  }
  GLrenderFunc.FreezeStore();
  // Overwrites the picture, so what is read below can come only from the freeze buffer.
  back.fill(nullptr, 0xFFFF);
  GLrenderFunc.FreezeShow();
  for (int y = 0; y < 48; y += 7) EXPECT_EQ(pixelAt(back, 63, y), 0x1000 + y);
}

TEST_F(RenderFrontEnd, FreezeWithoutABufferDoesNothing) {
  ASSERT_TRUE(GLrenderInit(nullptr, driver, 2, 0));
  GLrenderRec().back->fill(nullptr, 0x1234);
  GLrenderFunc.FreezeStore();
  GLrenderFunc.FreezeShow();
  // Without a buffer the front end does not even ask the driver for its back buffer.
  EXPECT_TRUE(GLrenderRec().callsNamed("GetBackBuffer").empty());
  EXPECT_EQ(pixelAt(*GLrenderRec().back, 5, 5), 0x1234);
}

TEST_F(RenderFrontEnd, RegistryQueriesAnswerOutOfRangeAndIgnoreCase) {
  unsigned w = 0, h = 0;
  EXPECT_EQ(GLrenderEnum(-1), nullptr);
  // nrRend is one past the last valid index.
  EXPECT_EQ(GLrenderEnum(XRender::nrRend), nullptr);
  ASSERT_NE(GLrenderEnum(driver), nullptr);
  EXPECT_STREQ(GLrenderEnum(driver)->description, "Recording driver");
  const struct {
    const char* name;
    // The whole name has to match apart from case, so neither a shorter nor a longer one finds the
    // driver.
    int expect;
  } names[] = {{"REC", driver}, {"rec", driver}, {"Rec", driver}, {"RE", -1}, {"RECX", -1}, {"", -1}};
  for (const auto& n : names) EXPECT_EQ(GLrenderFind(n.name), n.expect) << n.name;
  const struct {
    int driver, mode;
    bool ok;
    unsigned w, h;
  } modes[] = {{driver, 0, true, 640, 480},      {driver, 1, true, 800, 600}, {driver, 2, true, 64, 48},
               {driver, 3, false, 0, 0},         {driver, -1, false, 0, 0},   {-1, 0, false, 0, 0},
               {XRender::nrRend, 0, false, 0, 0}};
  for (const auto& m : modes) {
    w = h = 0;
    EXPECT_EQ(GLrenderEnum(m.driver, m.mode, w, h), m.ok) << m.driver << "/" << m.mode;
    if (m.ok) {
      EXPECT_EQ(std::make_pair(w, h), std::make_pair(m.w, m.h));
    }
  }
  // The size has to match exactly; one line more finds no mode rather than the nearest.
  EXPECT_EQ(GLrenderFind(driver, 800, 600), 1);
  EXPECT_EQ(GLrenderFind(driver, 800, 601), -1);
  EXPECT_EQ(GLrenderFind(-1, 800, 600), -1);
}

TEST_F(RenderFrontEnd, ADriverWithoutModesFindsNone) {
  GLrenderRec().modeCount = 0;
  // The driver's modes are listed during enumeration, so the changed count needs a new one.
  GLrenderInit(0u);
  EXPECT_EQ(GLrenderFind(GLrenderFind("REC"), 640, 480), -1);
}

// Offers one driver more than the registry holds; add returns null once it is full.
void elevenDrivers(unsigned) {
  for (int i = 0; i < 11; ++i) {
    XRender::tRenderer* r = XRender::add();
    if (!r) return;
    std::snprintf(r->name, sizeof r->name, "D%i", i);
  }
}

TEST_F(RenderFrontEnd, TheRegistryHoldsTenDrivers) {
  // The recording driver would take one of the ten places and shift the indices, so it leaves
  // first.
  GLrenderRecUnregister();
  GLrenderAddEnumerator(1, 0, elevenDrivers);
  GLrenderInit(0u);
  GLrenderRemoveEnumerator(elevenDrivers);
  EXPECT_EQ(XRender::nrRend, 10);
  EXPECT_EQ(GLrenderFind("D9"), 9);
  EXPECT_EQ(GLrenderFind("D10"), -1);
  GLrenderFunc = TXrenderFunc{};
}

unsigned gSeenFlags = 0;
// The top bit marks that the enumerator ran, which tells a call with flags 0 from no call.
void flagged(unsigned flags) { gSeenFlags = flags | 0x80000000u; }

TEST_F(RenderFrontEnd, EnumeratorsRunOnlyForTheirFlag) {
  GLrenderAddEnumerator(10, 0x400, flagged);
  gSeenFlags = 0;
  GLrenderInit(0x200u);
  EXPECT_EQ(gSeenFlags, 0u);
  // 0x402 contains the enumerator's 0x400, and the whole value is handed on, not just the matching
  // bit.
  GLrenderInit(0x402u);
  EXPECT_EQ(gSeenFlags, 0x80000402u);
  GLrenderRemoveEnumerator(flagged);
}

}  // namespace
