// Input natives: the assign forms against the sources they set, signal values and keys through the scripted
// keyboard, the last key pushed, object and signal enumeration, object codes back to indices, device
// configuration, and bad signal and device numbers refused with a log line.
#include <functional>
#include <string>

#include "../input/input_support.h"
#include "natives/xsl_natives.h"
#include "platform/input.h"
#include "script/xsl_kit.h"
#include "support/crash_hook.h"

namespace {

using namespace inputtest;

class InputNatives : public InputTest {};

TEST_F(InputNatives, AssignFormsSetTheirSourcesWithMinusOneForWhatTheyLack) {
  struct Case {
    const char* what;
    void (*assign)();
    // The sources as they should read back. The f forms put their last code into the third source,
    // so assign1f leaves the second one at kInputNone.
    uint32_t s1, s2, s3;
  };
  const Case cases[] = {
      {"assign1", [] { fC_sigassign1(5, 0x1000010); }, 0x1000010, kInputNone, kInputNone},
      {"assign1f", [] { fD_sigassign1f(5, 0x1000011, 0x100002A); }, 0x1000011, kInputNone, 0x100002A},
      {"assign2", [] { fD_sigassign2(5, 0x1000012, 0x2000004); }, 0x1000012, 0x2000004, kInputNone},
      {"assign2f", [] { fE_sigassign2f(5, 0x1000013, 0x1000014, 0x100001D); }, 0x1000013, 0x1000014, 0x100001D},
  };
  for (const Case& c : cases) {
    // All rows write to signal 5, so each must also clear what the row before left: assign2 has to
    // remove the third source 0x100002A that assign1f set.
    c.assign();
    // Zero is a different value from kInputNone, so a source that fE_sigget did not write would
    // fail the check.
    uint32_t a = 0, b = 0, d = 0;
    fE_sigget(5, a, b, d);
    EXPECT_EQ(a, c.s1) << c.what;
    EXPECT_EQ(b, c.s2) << c.what;
    EXPECT_EQ(d, c.s3) << c.what;
  }
}

TEST_F(InputNatives, SignalValuesAndKeys) {
  SLstr<16> name;
  name = "jump";
  fD_sigdef(7, *name.s(), kInputHeld);
  fC_sigassign1(7, key(platform::kKeyA));
  fC_sigactive(7, 1);
  // Events carry their own time. The press at 5 falls before the update at 10, which therefore
  // takes it in; signal and key states are read only after that update.
  keyboard->press(platform::kKeyA, t0 + 5);
  updateAt(10);
  EXPECT_EQ(fB_sigquery(7), 1.0f);
  // Signal numbers just outside the table read as 0 instead of reaching past it.
  EXPECT_EQ(fB_sigquery(-1), 0.0f);
  EXPECT_EQ(fB_sigquery(kInputSignals), 0.0f);
  EXPECT_EQ(fB_keydown(key(platform::kKeyA)), 1);
  EXPECT_EQ(fB_keypushed(key(platform::kKeyA)), 1);
  EXPECT_EQ(fB_keydown(key(platform::kKeyRight)), 0);
  EXPECT_EQ(fB_keydown(platform::kKeyA), 0) << "a code without the key base is no key";
  EXPECT_EQ(fB_keydown(mouse(0)), 0);
  keyboard->release(platform::kKeyA, t0 + 15);
  updateAt(20);
  updateAt(30);
  EXPECT_EQ(fB_sigquery(7), 0.0f);
  EXPECT_EQ(fB_keydown(key(platform::kKeyA)), 0);
  fC_sigactive(7, 0);
  fA_sigclear();
}

TEST_F(InputNatives, DevicesAndTheirConfiguration) {
  SLstr<64> name;
  uint32_t type = 99;
  std::vector<std::string> names;
  // The native ends the loop by giving 0 for the first index without a device. That last call also
  // empties the name and sets the type to 0, which is checked after the loop.
  for (int i = 0; fD_inputdevenum(i, *name.s(), type); ++i) {
    unsigned direct = 0;
    ASSERT_NE(GLinputDevEnum(i, direct), nullptr);
    EXPECT_EQ(type, direct);
    names.push_back(name.str());
  }
  EXPECT_EQ(names.size(), 3u);
  EXPECT_EQ(name.length, 0);
  EXPECT_EQ(type, 0u);
  fF_inputdevsetcfg(2, 0.5f, 1.5f, 0.25f, 2);
  float a = 0, b = 0, c = 0, d = 0, da = 1, db = 1, dc = 1, dd = 1;
  fF_inputdevgetcfg(2, a, b, c, d);
  // The native's reading is compared with the module's own, not with the numbers passed in. The
  // two sets of variables start at 0 and 1, so values that were never written would not match.
  GLinputDevGetConfig(2, da, db, dc, dd);
  EXPECT_EQ(a, da);
  EXPECT_EQ(b, db);
  EXPECT_EQ(c, dc);
  EXPECT_EQ(d, dd);
}

TEST_F(InputNatives, LastKeyPushedIsTheLaterOfAnUpdateAndClearsWithTheNext) {
  EXPECT_EQ(fA_keypushedlast(), 0u);
  keyboard->press(platform::kKeyA, t0 + 3);
  // Two presses within one update: A at 3 and Space at 6. Only the later one is kept.
  keyboard->press(platform::kKeySpace, t0 + 6);
  updateAt(10);
  EXPECT_EQ(fA_keypushedlast(), key(platform::kKeySpace));
  keyboard->release(platform::kKeySpace, t0 + 12);
  updateAt(20);
  EXPECT_EQ(fA_keypushedlast(), 0u) << "a release pushes nothing";
  keyboard->press(platform::kKeyEscape, t0 + 25);
  updateAt(30);
  EXPECT_EQ(fA_keypushedlast(), key(platform::kKeyEscape));
  // Escape is still held, but this update brings no new press, so the last key goes back to 0: it
  // lasts for one update.
  updateAt(40);
  EXPECT_EQ(fA_keypushedlast(), 0u);
}

TEST_F(InputNatives, ObjectEnumerationMatchesTheModuleAndCodesFindTheirIndexAgain) {
  for (int dev = 0; dev < 3; ++dev) {
    SLstr<64> name;
    uint32_t cls = 99, code = 99;
    int i = 0;
    for (; fF_inputobjenum(dev, i, *name.s(), cls, code); ++i) {
      unsigned dcls = 0, dcode = 0;
      const char* direct = GLinputObjectEnum(dev, i, dcls, dcode);
      ASSERT_NE(direct, nullptr) << dev << "/" << i;
      EXPECT_EQ(name.str(), direct) << dev << "/" << i;
      EXPECT_EQ(cls, dcls) << dev << "/" << i;
      EXPECT_EQ(code, dcode) << dev << "/" << i;
      // A full source code has the device number plus one in its top byte: code 4 on device 1
      // gives 0x2000004. Turning it back must yield the index that the enumeration used.
      EXPECT_EQ(fB_siggetobj(uint32_t(dev + 1) << 24 | code), i) << dev << "/" << i << " " << direct;
    }
    // Makes sure that the loop really ran; with an empty enumeration all the checks inside it
    // would be skipped.
    EXPECT_GT(i, 2) << dev;
    EXPECT_EQ(name.length, 0) << "past the end the name is emptied";
    EXPECT_EQ(cls, 0u);
    EXPECT_EQ(code, 0u);
  }
  // The mouse: -X (code 2) is object 0, +X (code 0) object 1, button 0 (code 12) object 6; a bound relative axis
  // may carry the integrate bit.
  const struct {
    // Codes 1 and 3 are +X and -X with the lowest bit set and give the same objects as 0 and 2. An
    // index of 0 is ambiguous: it is the first object, but also the answer for a code without an
    // object, such as mouse(0xFF0), and for kInputNone.
    uint32_t code;
    int index;
  } cases[] = {{mouse(2), 0}, {mouse(0), 1},     {mouse(12), 6}, {mouse(1), 1}, {mouse(3), 0},
               {mouse(5), 3}, {mouse(0xFF0), 0}, {pad(4), 3},    {pad(6), 2},   {kInputNone, 0}};
  for (const auto& c : cases) EXPECT_EQ(fB_siggetobj(c.code), c.index) << std::hex << c.code;
}

TEST_F(InputNatives, SignalEnumerationInNumberOrder) {
  SLstr<16> name;
  name = "turn";
  // Signal 700 is defined before signal 3, so the order found below must come from the numbers and
  // not from the order of definition.
  fD_sigdef(700, *name.s(), kInputDirect);
  fC_sigactive(700, 0);
  name = "jump";
  fD_sigdef(3, *name.s(), kInputPressed);
  int sig = -1, mode = -1, active = -1;
  ASSERT_EQ(fF_inputsigenum(0, *name.s(), sig, mode, active), 1);
  EXPECT_EQ(name.str(), "jump");
  EXPECT_EQ(sig, 3);
  EXPECT_EQ(mode, kInputPressed);
  // Signal 3 was only defined and never switched on, so a new signal starts active; 700 reads 0
  // because it was switched off above.
  EXPECT_EQ(active, 1);
  ASSERT_EQ(fF_inputsigenum(1, *name.s(), sig, mode, active), 1);
  EXPECT_EQ(name.str(), "turn");
  EXPECT_EQ(sig, 700);
  EXPECT_EQ(mode, kInputDirect);
  EXPECT_EQ(active, 0);
  SLstr<2> shortName;
  ASSERT_EQ(fF_inputsigenum(1, *shortName.s(), sig, mode, active), 1);
  EXPECT_EQ(shortName.str(), "tu") << "cut to the capacity";
  // Two signals are defined, so 2 is the first index past the end. On failure every output is
  // cleared, so nothing is left over from the call before.
  for (const int n : {2, -1}) {
    EXPECT_EQ(fF_inputsigenum(n, *name.s(), sig, mode, active), 0) << n;
    EXPECT_EQ(name.length, 0) << n;
    EXPECT_EQ(sig, 0) << n;
    EXPECT_EQ(mode, 0) << n;
    EXPECT_EQ(active, 0) << n;
  }
}

TEST_F(InputNatives, BadSignalAndDeviceNumbersDoNothingAndLog) {
  testsupport::ThrowingCrashHook hook;
  SLstr<16> name;
  name = "x";
  for (const int sig : {-1, kInputSignals, 0x7FFFFFFF}) {
    // Start at 0 so that the checks after the loop show fE_sigget writing kInputNone even for a
    // signal number it refuses.
    uint32_t a = 0, b = 0, c = 0;
    const std::function<void()> calls[] = {
        [&] { fD_sigdef(sig, *name.s(), kInputHeld); },
        [&] { fC_sigassign1(sig, key(platform::kKeyA)); },
        [&] { fD_sigassign1f(sig, key(platform::kKeyA), key(platform::kKeyLeftShift)); },
        [&] { fD_sigassign2(sig, key(platform::kKeyA), mouse(12)); },
        [&] { fE_sigassign2f(sig, key(platform::kKeyA), mouse(12), key(platform::kKeyLeftShift)); },
        [&] { fC_sigactive(sig, 1); },
        [&] { EXPECT_EQ(fB_sigquery(sig), 0.0f); },
        [&] { fE_sigget(sig, a, b, c); },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
      // One catcher for each call: every native has to report the bad number itself.
      LogCatcher log;
      EXPECT_NO_THROW(calls[i]()) << "signal " << sig << " call " << i;
      EXPECT_TRUE(log.contains("signal " + std::to_string(sig))) << "signal " << sig << " call " << i;
    }
    EXPECT_EQ(a, kInputNone);
    EXPECT_EQ(b, kInputNone);
    EXPECT_EQ(c, kInputNone);
  }
  // Devices 0 to 2 exist here, so 3 is the first number without one; the outputs must be cleared,
  // as they are past the last object.
  for (const int dev : {-1, 3, kInputDevices, 1000}) {
    LogCatcher log;
    uint32_t cls = 7, code = 7;
    EXPECT_EQ(fF_inputobjenum(dev, 0, *name.s(), cls, code), 0) << dev;
    EXPECT_EQ(name.length, 0) << dev;
    EXPECT_EQ(cls, 0u);
    EXPECT_TRUE(log.contains("no input device " + std::to_string(dev))) << dev;
  }
  // The top byte holds the device plus one, so these codes stand for no device at all, for device
  // 3 and for device 32. Each gives 0 and exactly one log line.
  for (const uint32_t code : {0u, 0x04000000u, 0x21000001u}) {
    LogCatcher log;
    EXPECT_EQ(fB_siggetobj(code), 0) << std::hex << code;
    EXPECT_EQ(log.lines().size(), 1u) << std::hex << code;
  }
  LogCatcher quiet;
  EXPECT_EQ(fB_siggetobj(kInputNone), 0);
  EXPECT_TRUE(quiet.lines().empty()) << "an unbound source is no fault";
}

}  // namespace
