// Input signals: values by mode and source type, modifiers, Windows-key banks, acquisition, time stamps.
#include <gtest/gtest.h>

#include "input_support.h"
#include "support/crash_hook.h"

namespace {

using namespace inputtest;
using platform::kKeyA;

// In the two-source key cases kRight is the first source, which adds, and kLeft the second, which
// subtracts, so holding kLeft alone gives -1.
constexpr uint8_t kRight = platform::kKeyRight, kLeft = platform::kKeyLeft;

// One scripted device event. dev goes through InputTest::device(): 0 is the keyboard, 1 the mouse,
// anything else the joystick. For keys data is 0x80 for down and 0 for up; for the mouse it is a
// relative move, for the joystick an absolute position. offset names the physical object, so
// mouse(0) and mouse(2) both listen to offset 0 and differ only in the half they take.
struct Event {
  int dev;
  uint32_t offset;
  int32_t data;
  uint32_t at;  // ms after t0
};

// updates and expected run in parallel: the test loops over updates and indexes expected with the
// same i, so expected needs at least as many entries.
struct ModeCase {
  const char* what;
  int mode;
  unsigned src1, src2;
  std::vector<Event> events;
  std::vector<uint32_t> updates;  // ms after t0
  std::vector<float> expected;    // the signal after each update
};

// Updates are 10 ms apart unless a case says otherwise; mouse s1 = s3 = 0.001, joystick s2 = 1, all s0 = 1.
const ModeCase kModeCases[] = {
    {"held key is 1 while down",
     kInputHeld,
     key(kKeyA),
     kInputNone,
     {{0, kKeyA, 0x80, 5}, {0, kKeyA, 0, 25}},
     {10, 20, 30, 40},
     {1, 1, 1, 0}},
    {"held key tapped between updates is 1 for that update",
     kInputHeld,
     key(kKeyA),
     kInputNone,
     {{0, kKeyA, 0x80, 12}, {0, kKeyA, 0, 15}},
     {10, 20, 30},
     {0, 1, 0}},
    {"held key tapped inside one millisecond still counts",
     kInputHeld,
     key(kKeyA),
     kInputNone,
     {{0, kKeyA, 0x80, 15}, {0, kKeyA, 0, 15}},
     {10, 20},
     {0, 1}},
    {"pressed key is 1 only in the update it went down",
     kInputPressed,
     key(kKeyA),
     kInputNone,
     {{0, kKeyA, 0x80, 5}, {0, kKeyA, 0, 35}, {0, kKeyA, 0x80, 45}},
     {10, 20, 30, 40, 50},
     {1, 0, 0, 0, 1}},
    {"pressed key tapped between updates",
     kInputPressed,
     key(kKeyA),
     kInputNone,
     {{0, kKeyA, 0x80, 3}, {0, kKeyA, 0, 6}},
     {10, 20},
     {1, 0}},
    {"pressed mode ignores axes", kInputPressed, mouse(0), kInputNone, {{1, 0, 50, 5}}, {10}, {0}},
    {"toggle key flips on each press",
     kInputToggle,
     key(kKeyA),
     kInputNone,
     {{0, kKeyA, 0x80, 5}, {0, kKeyA, 0, 8}, {0, kKeyA, 0x80, 25}, {0, kKeyA, 0, 28}},
     {10, 20, 30},
     {1, 1, 0}},
    {"held relative axis, positive half moving up",
     kInputHeld,
     mouse(0),
     kInputNone,
     {{1, 0, 30, 5}},
     {10, 20},
     {1, 0}},
    {"held relative axis, positive half ignores moves down",
     kInputHeld,
     mouse(0),
     kInputNone,
     {{1, 0, -30, 5}},
     {10},
     {0}},
    {"held relative axis, negative half moving down", kInputHeld, mouse(2), kInputNone, {{1, 0, -30, 5}}, {10}, {1}},
    {"held relative axis below the rate threshold", kInputHeld, mouse(0), kInputNone, {{1, 0, 4, 5}}, {10}, {0}},
    {"held integrated axis", kInputHeld, mouse(1), kInputNone, {{1, 0, 1000, 5}}, {10, 20}, {1, 1}},
    {"held absolute axis beyond 5000",
     kInputHeld,
     pad(0),
     kInputNone,
     {{2, 0, 6000, 5}, {2, 0, 4000, 15}},
     {10, 20},
     {1, 0}},
    {"held absolute axis, negative half", kInputHeld, pad(2), kInputNone, {{2, 0, -6000, 5}}, {10}, {1}},
    {"toggle absolute axis flips once per excursion",
     kInputToggle,
     pad(0),
     kInputNone,
     {{2, 0, 6000, 5}, {2, 0, 0, 25}, {2, 0, 7000, 35}},
     {10, 20, 30, 40},
     {1, 1, 1, 0}},
    {"toggle relative axis flips once per run of movement",
     kInputToggle,
     mouse(0),
     kInputNone,
     {{1, 0, 30, 5}, {1, 0, 30, 15}, {1, 0, 30, 35}},
     {10, 20, 30, 40},
     {1, 1, 1, 0}},
    {"direct key: the share of the frame held",
     kInputDirect,
     key(kRight),
     key(kLeft),
     {{0, kRight, 0x80, 5}},
     {10, 20},
     {0.5f, 1}},
    {"direct key: the second source subtracts",
     kInputDirect,
     key(kRight),
     key(kLeft),
     {{0, kLeft, 0x80, 0}},
     {10},
     {-1}},
    {"direct relative axis: rate x s3",
     kInputDirect,
     mouse(0),
     mouse(2),
     {{1, 0, 5, 5}, {1, 0, -2, 15}},
     {10, 20},
     {0.5f, -0.2f}},
    {"direct absolute axis: value / 10000, second half subtracts",
     kInputDirect,
     pad(0),
     pad(2),
     {{2, 0, 3000, 5}, {2, 0, -4000, 15}},
     {10, 20},
     {0.3f, -0.4f}},
    {"direct value is clamped", kInputDirect, mouse(0), kInputNone, {{1, 0, 500, 5}}, {10}, {1}},
    {"integrated key ramps and stops at 1",
     kInputIntegrated,
     key(kRight),
     key(kLeft),
     {{0, kRight, 0x80, 5}},
     {10, 20, 30},
     {0.5f, 1, 1}},
    {"integrated key: the second source runs it back",
     kInputIntegrated,
     key(kRight),
     key(kLeft),
     {{0, kRight, 0x80, 0}, {0, kRight, 0, 10}, {0, kLeft, 0x80, 15}},
     {10, 20, 30},
     {1, 0.5f, -0.5f}},
    {"integrated relative axis: sum of moves x s3",
     kInputIntegrated,
     mouse(0),
     mouse(2),
     {{1, 0, 100, 5}, {1, 0, -300, 15}},
     {10, 20},
     {0.1f, -0.2f}},
    {"integrated absolute axis: value x s2, clamped",
     kInputIntegrated,
     pad(0),
     pad(2),
     {{2, 0, 3000, 5}, {2, 0, -2000, 15}},
     {10, 20},
     {1, -1}},
};

// Each table row runs on a fresh fixture, with its own clock and devices and the signals reset, so
// no toggle or integrated value carries over from one row to the next.
class ModeTable : public InputTest, public ::testing::WithParamInterface<ModeCase> {};

// Values depend on the frame length, here 10 ms. A key pressed at 5 and still down at 10 was held
// for 5 of 10 ms, so direct mode gives 0.5. A mouse move of 5 in 10 ms is a rate of 500 per
// second, and times s3 = 0.001 that is 0.5 as well.
TEST_P(ModeTable, SignalValueAfterEachUpdate) {
  const ModeCase& c = GetParam();
  // One overload sets name and mode, the other the sources. The fixture left all signals inactive
  // and nothing here calls GLinputSigActive, so the definition has to switch the signal on for the
  // expected values to appear.
  GLinputSigDef(7, "sig", c.mode);
  GLinputSigDef(7, c.src1, c.src2, kInputNone);
  // The whole script is queued before the first update. The expected values therefore also rely on
  // events stamped later than an update staying out of it. Negative moves pass through uint32_t
  // with their bits unchanged.
  for (const Event& e : c.events) device(e.dev).queue(e.offset, uint32_t(e.data), t0 + e.at);
  for (size_t i = 0; i < c.updates.size(); ++i) {
    updateAt(c.updates[i]);
    EXPECT_NEAR(value(7), c.expected[i], 1e-4) << c.what << ", update " << i;
  }
}

// Rows become tests numbered by their position, so a row inserted in the middle renumbers those
// after it; c.what in the failure message identifies the case.
INSTANTIATE_TEST_SUITE_P(Input, ModeTable, ::testing::ValuesIn(kModeCases));

TEST_F(InputTest, IntegratedKeyRampsByS0PerFullyHeldUpdate) {
  // s0 = 0.25 is the step for a fully held update: five updates would sum to 1.25, and the limit
  // of 1 holds the last value at 1.
  GLinputDevSetConfig(0, 0.25f, 0, 0, 0);
  GLinputSigDef(3, "ramp", kInputIntegrated);
  GLinputSigDef(3, key(kRight), kInputNone, kInputNone);
  // The press carries the time of the fixture's own update, the very start of the first frame, so
  // that frame already counts as fully held and yields the whole 0.25.
  keyboard->press(kRight, t0);
  const float expected[] = {0.25f, 0.5f, 0.75f, 1, 1};
  for (int i = 0; i < 5; ++i) {
    updateAt(10 * (i + 1));
    EXPECT_NEAR(value(3), expected[i], 1e-5) << i;
  }
}

TEST_F(InputTest, ShiftAGoesOnlyToTheModifiedSignal) {
  GLinputSigDef(1, "shiftA", kInputHeld);
  // The third source is the modifier. Signals 1 and 2 share the A key, and only this argument
  // tells them apart.
  GLinputSigDef(1, key(kKeyA), kInputNone, key(platform::kKeyLeftShift));
  GLinputSigDef(2, "A", kInputHeld);
  GLinputSigDef(2, key(kKeyA), kInputNone, kInputNone);
  // Shift goes down before A within the same frame, so a single update has to see both and still
  // give A to the modified signal alone.
  keyboard->press(platform::kKeyLeftShift, t0 + 2);
  keyboard->press(kKeyA, t0 + 5);
  updateAt(10);
  EXPECT_EQ(value(1), 1);
  EXPECT_EQ(value(2), 0);
  // No new events here: the key that is still down must stay with the signal that took it and not
  // spill over to the plain one.
  updateAt(20);
  EXPECT_EQ(value(1), 1);
  EXPECT_EQ(value(2), 0);
  // A alone goes to the plain signal.
  keyboard->release(kKeyA, t0 + 22);
  // Shift is released after A, so A is never down without shift until the new press at 35.
  keyboard->release(platform::kKeyLeftShift, t0 + 24);
  keyboard->press(kKeyA, t0 + 35);
  // This update handles only the two releases; the press stamped 35 belongs to the next one, at
  // 40.
  updateAt(30);
  updateAt(40);
  EXPECT_EQ(value(1), 0);
  EXPECT_EQ(value(2), 1);
}

// A key pressed while a Windows key is down is recorded 256 entries higher for the left one and
// 512 higher for the right one, and its plain entry stays clear.
TEST_F(InputTest, KeysHeldWithAWindowsKeyGoToTheirBank) {
  keyboard->press(platform::kKeyLeftWindows, t0 + 2);
  keyboard->press(kKeyA, t0 + 5);
  updateAt(10);
  const unsigned char* down = GLinputKeyboardDown();
  EXPECT_EQ(down[256 + kKeyA], 1);
  EXPECT_EQ(down[kKeyA], 0);
  // Entry 0 holds the code of the pressed key without its bank, since 256 + kKeyA would not fit an
  // unsigned char.
  EXPECT_EQ(down[0], kKeyA);
  const signed char* state = GLinputKeyboard();
  EXPECT_TRUE(state[256 + kKeyA] & 0x80);
  EXPECT_FALSE(state[kKeyA] & 0x80);
  // The Windows key itself is kept in its plain entry, with all bits set rather than just 0x80.
  EXPECT_EQ(state[platform::kKeyLeftWindows], -1);

  keyboard->release(platform::kKeyLeftWindows, t0 + 12);
  keyboard->release(kKeyA, t0 + 13);
  // The left key and A are both up before the right key goes down, so the banks do not overlap.
  // The pointers taken above are read again after the next update, so both tables must stay in
  // place.
  keyboard->press(platform::kKeyRightWindows, t0 + 14);
  keyboard->press(platform::kKeyUp, t0 + 15);
  updateAt(20);
  EXPECT_EQ(down[512 + platform::kKeyUp], 1);
  EXPECT_TRUE(state[512 + platform::kKeyUp] & 0x80);
  EXPECT_EQ(down[256 + kKeyA], 0) << "cleared each update";
}

TEST_F(InputTest, KeyDownIsMarkedEvenWithoutSignalsAndClearedByGLinputClear) {
  keyboard->press(platform::kKeySpace, t0 + 5);
  updateAt(10);
  EXPECT_EQ(GLinputKeyboardDown()[platform::kKeySpace], 1);
  EXPECT_TRUE(GLinputKeyboard()[platform::kKeySpace] & 0x80);
  // Both tables must be zero straight after this call, without an update in between, although the
  // key was never released.
  GLinputClear();
  EXPECT_EQ(GLinputKeyboardDown()[platform::kKeySpace], 0);
  EXPECT_EQ(GLinputKeyboard()[platform::kKeySpace], 0);
}

TEST_F(InputTest, FailingAcquireGivesNoEventsThenEventsFlowAgain) {
  GLinputSigDef(5, "fire", kInputPressed);
  GLinputSigDef(5, key(kKeyA), kInputNone, kInputNone);
  // The failure is armed before the acquisition is lost; in the other order the state would be the
  // same, but both must hold before the update at 10, or it could acquire again and see the press.
  keyboard->setAcquireFails(true);
  keyboard->loseAcquisition();
  keyboard->press(kKeyA, t0 + 5);
  updateAt(10);
  EXPECT_EQ(value(5), 0);
  EXPECT_EQ(GLinputKeyboardDown()[kKeyA], 0);
  EXPECT_EQ(GLinputKeyboard()[kKeyA], 0);
  keyboard->setAcquireFails(false);
  updateAt(15);  // acquires again; what happened in between is lost
  // The release and new press give a fresh down event after the device is back, inside the frame
  // from 15 to 20, which is what pressed mode needs to report 1.
  keyboard->release(kKeyA, t0 + 16);
  keyboard->press(kKeyA, t0 + 17);
  updateAt(20);
  EXPECT_EQ(value(5), 1);
  EXPECT_EQ(GLinputKeyboardDown()[kKeyA], 1);
}

TEST_F(InputTest, InactiveSignalsAndUnboundFirstSourcesStayZero) {
  GLinputSigDef(4, "held", kInputHeld);
  GLinputSigDef(4, key(kKeyA), kInputNone, kInputNone);
  GLinputSigActive(4, false);
  GLinputSigDef(6, "second only", kInputDirect);
  // Only the second source is bound. Its key goes down below, yet the signal stays 0, because
  // without a first source the second is not evaluated.
  GLinputSigDef(6, kInputNone, key(kKeyA), kInputNone);
  keyboard->press(kKeyA, t0 + 5);
  updateAt(10);
  EXPECT_EQ(value(4), 0);
  EXPECT_EQ(value(6), 0);
  // Activation alone does not pick up a key that is already down: the signal changes only with the
  // next press, at 26.
  GLinputSigActive(4, true);
  updateAt(20);
  EXPECT_EQ(value(4), 0) << "the press was not served while inactive";
  keyboard->release(kKeyA, t0 + 25);
  keyboard->press(kKeyA, t0 + 26);
  updateAt(30);
  EXPECT_EQ(value(4), 1);
}

// Under a fixed step the clock and the engine time part: event spacing is kept on the engine time.
TEST_F(InputTest, StampsAreShiftedOntoTheEngineTimeAndKeptInsideTheFrame) {
  // With s0 at 0.5 a full frame integrates to 0.5, well below the limit of 1, so a wrong share of
  // the frame would show in the result.
  GLinputDevSetConfig(0, 0.5f, 0, 0, 0);
  GLinputSigDef(2, "direct", kInputDirect);
  GLinputSigDef(2, key(kRight), kInputNone, kInputNone);
  GLinputSigDef(3, "integrated", kInputIntegrated);
  GLinputSigDef(3, key(kLeft), kInputNone, kInputNone);
  GLtimeDelta(66);  // stepped time = clock = t0
  GLinputUpdate();  // lastTime = t0
  clock.advance(10);
  GLtimeStep();                      // engine t0 + 66, clock t0 + 10: shift 56
  keyboard->press(kLeft, t0 - 500);  // long before: clamped to the last update, the whole frame
  keyboard->press(kRight, t0 + 5);   // engine t0 + 61: 5 of 66 ms held
  GLinputUpdate();
  // The press lands at engine time t0 + 61 and the frame ends at t0 + 66, so the value is 0.5 x 5
  // / 66, about 0.038.
  EXPECT_NEAR(value(2), 0.5f * 5 / 66, 1e-5);
  EXPECT_NEAR(value(3), 0.5f, 1e-5);
}

// A second update in the same fixed-step frame (cut-scene loop) must neither wait nor divide by zero.
TEST_F(InputTest, SecondUpdateInAFixedStepFrameTakesOneMillisecond) {
  GLinputSigDef(2, "direct", kInputDirect);
  GLinputSigDef(2, mouse(0), kInputNone, kInputNone);
  GLtimeDelta(66);
  GLinputUpdate();
  mouseDev->queue(0, 1, t0);
  GLinputUpdate();  // same engine time as the last update
  // The frame length would be 0, so 1 ms is used: one count in 1 ms is 1000 per second, and times
  // s3 = 0.001 that gives 1.
  EXPECT_NEAR(value(2), 1 * 0.001f * 1.0f * 1000, 1e-5);
}

TEST_F(InputTest, SignalNumbersOutsideTheTableAreFatal) {
  // While the hook lives, a fatal error arrives as a CrashError exception, so the test can observe
  // it and go on to the next call.
  testsupport::ThrowingCrashHook hook;
  unsigned a, b, c;
  // kInputSignals is one past the last valid number, the nearest value that must be refused.
  EXPECT_THROW(GLinputSigDef(kInputSignals, "x", 0), testsupport::CrashError);
  EXPECT_THROW(GLinputSigDef(-1, 1u, 2u, 3u), testsupport::CrashError);
  EXPECT_THROW(GLinputSigGet(1024, a, b, c), testsupport::CrashError);
  EXPECT_THROW(GLinputSigActive(5000, true), testsupport::CrashError);
}

TEST_F(InputTest, SourceCodesReadBackWithTheirHalfAndIntegrateBits) {
  GLinputSigDef(9, "mix", kInputDirect);
  // The top byte of a source is the device index plus 1. In an axis code bit 0 means integrated
  // and bit 1 the negative half, so mouse(3) is both and pad(2) is the negative half only.
  GLinputSigDef(9, mouse(3), pad(2), key(kKeyA));
  unsigned a, b, c;
  GLinputSigGet(9, a, b, c);
  EXPECT_EQ(a, mouse(3));
  EXPECT_EQ(b, pad(2));
  EXPECT_EQ(c, key(kKeyA));
  LogCatcher log;
  // Mouse button 13 is a button of its own, not an axis code with bit 0; object 0x54 is no key; device 9 is absent.
  GLinputSigDef(9, mouse(13), key(0x54), 0x0A000000u);
  // A source that cannot be resolved reads back as kInputNone, while the valid one in the same
  // call is kept. 0x0A in the top byte is 10, hence device 9.
  GLinputSigGet(9, a, b, c);
  EXPECT_EQ(a, mouse(13));
  EXPECT_EQ(b, kInputNone);
  EXPECT_EQ(c, kInputNone);
  EXPECT_TRUE(log.contains("has no such object"));
  EXPECT_TRUE(log.contains("no device"));
}

TEST_F(InputTest, EveryOneOfTheThreeThousandSourcesIsDispatched) {
  for (int i = 0; i < kInputSignals; ++i) {
    GLinputSigDef(i, ("s" + std::to_string(i)).c_str(), kInputHeld);
    // All signals share the same sources, so one press of A with shift has to reach the whole
    // table. Space is never pressed and adds nothing.
    GLinputSigDef(i, key(kKeyA), key(platform::kKeySpace), key(platform::kKeyLeftShift));
  }
  keyboard->press(platform::kKeyLeftShift, t0 + 1);
  keyboard->press(kKeyA, t0 + 5);
  updateAt(10);
  for (int i = 0; i < kInputSignals; ++i) ASSERT_EQ(value(i), 1) << i;
}

TEST_F(InputTest, EnumerationsListDevicesObjectsAndSignals) {
  unsigned type = 0;
  EXPECT_STREQ(GLinputDevEnum(0, type), "Keyboard/Keyboard");
  EXPECT_EQ(type, kInputTypeKeyboard);
  EXPECT_STREQ(GLinputDevEnum(1, type), "Mouse/Mouse");
  EXPECT_EQ(type, kInputTypeMouse);
  EXPECT_STREQ(GLinputDevEnum(2, type), "Pad/Pad");
  EXPECT_EQ(type, kInputTypeJoystick);
  // Index 3 is the first unused slot; 32 and -1 lie outside the slots. Enumeration answers all of
  // these with null, unlike signal numbers, which are fatal when out of range.
  EXPECT_EQ(GLinputDevEnum(3, type), nullptr);
  EXPECT_EQ(GLinputDevEnum(32, type), nullptr);
  EXPECT_EQ(GLinputDevEnum(-1, type), nullptr);

  unsigned cls = 0, code = 0;
  // An axis is listed as two entries, the negative half first: index 0 is -X with code 2, index 1
  // is +X with code 0. Three mouse axes take indices 0 to 5, so Button 0 follows at 6.
  EXPECT_STREQ(GLinputObjectEnum(1, 0, cls, code), "-X Axis");
  EXPECT_EQ(cls, 0x10000u | 8);
  EXPECT_EQ(code, 2u);
  EXPECT_STREQ(GLinputObjectEnum(1, 1, cls, code), "+X Axis");
  EXPECT_EQ(code, 0u);
  EXPECT_STREQ(GLinputObjectEnum(1, 6, cls, code), "Button 0");
  EXPECT_EQ(cls, 0x80000u | 1);
  EXPECT_EQ(code, 12u);
  EXPECT_STREQ(GLinputObjectEnum(2, 3, cls, code), "+Y Axis");
  EXPECT_EQ(cls, 0x20000u | 4);
  EXPECT_EQ(GLinputObjectEnum(1, 10, cls, code), nullptr);
  EXPECT_STREQ(GLinputObjectEnum(0, 0, cls, code), "Esc");
  EXPECT_EQ(cls, 0x90000u | 1);

  GLinputSigDef(3, "jump", kInputPressed);
  GLinputSigDef(700, "turn", kInputDirect);
  GLinputSigActive(700, false);
  int sig = 0, mode = 0;
  bool active = false;
  // The index counts listed signals, not signal numbers: 3 comes at index 0 and 700 at index 1.
  // Being inactive does not remove a signal from the list.
  EXPECT_STREQ(GLinputSigEnum(0, sig, mode, active), "jump");
  EXPECT_EQ(sig, 3);
  EXPECT_STREQ(GLinputSigEnum(1, sig, mode, active), "turn");
  EXPECT_EQ(sig, 700);
  EXPECT_EQ(mode, kInputDirect);
  EXPECT_FALSE(active);
  EXPECT_EQ(GLinputSigEnum(2, sig, mode, active), nullptr);
}

TEST_F(InputTest, DeviceSettingsDefaultsAndTheirOrder) {
  float a, b, c, d;
  GLinputDevGetConfig(1, a, b, c, d);
  EXPECT_FLOAT_EQ(a, 1.0f);
  EXPECT_FLOAT_EQ(b, 0.001f);
  EXPECT_FLOAT_EQ(c, 0.001f);
  EXPECT_FLOAT_EQ(d, 0);
  GLinputDevGetConfig(2, a, b, c, d);
  EXPECT_FLOAT_EQ(d, 1.0f);
  // Initialisation gives the joystick this range, which is why the direct mode cases divide by
  // 10000: a position of 3000 reads as 0.3.
  EXPECT_EQ(joystick->rangeMin, -10000);
  EXPECT_EQ(joystick->rangeMax, 10000);
  EXPECT_EQ(joystick->deadZone, 1000u);
  EXPECT_EQ(joystick->saturation, 9500u);
  GLinputDevSetConfig(2, 1, 2, 3, 4);
  GLinputDevGetConfig(2, a, b, c, d);
  EXPECT_EQ(std::vector<float>({a, b, c, d}), std::vector<float>({1, 2, 3, 4}));
}

// This test does not use InputTest, because its devices must be registered before GLinputInit runs
// and the fixture would already have opened its own set.
TEST(InputDevices, SlotsUnknownTypesFailedCreationAndAFullObjectTable) {
  platform::ManualClock clock(10);
  platform::ScopedBackend<platform::Clock> clockScope(platform::clockSeam(), clock);
  platform::ScriptedInput input;
  platform::ScopedBackend<platform::Input> inputScope(platform::inputSeam(), input);
  input.addJoystick(kPadGuid, "Stick");
  input.addDevice(platform::InputDeviceType::other, "Wheel", "Wheel", {9});
  input.addDevice(platform::InputDeviceType::gamepad, "Pad", "Pad", {7}).setCreateFails(true);
  auto& big = input.addDevice(platform::InputDeviceType::gamepad, "Big", "Big", {8});
  // 2100 buttons exceed the 2048 entries that all devices share, so this device fills whatever
  // room is left.
  for (uint32_t b = 0; b < 2100; ++b)
    big.object(b, platform::InputObjectKind::pushButton, platform::InputObjectClass::button, "b");
  // Keyboard and mouse are added last on purpose, yet they must end up in slots 0 and 1.
  input.addKeyboard();
  input.addMouse();
  LogCatcher log;
  GLinputInit(nullptr, nullptr);
  unsigned type;
  EXPECT_STREQ(GLinputDevEnum(0, type), "Keyboard/Keyboard");
  EXPECT_STREQ(GLinputDevEnum(1, type), "Mouse/Mouse");
  EXPECT_STREQ(GLinputDevEnum(2, type), "Stick/Stick");
  // The unknown type and the device whose creation failed take no slot, so Big follows Stick
  // directly.
  EXPECT_STREQ(GLinputDevEnum(3, type), "Big/Big");
  EXPECT_EQ(type, kInputTypeGamepad);
  EXPECT_EQ(GLinputDevEnum(4, type), nullptr);
  EXPECT_TRUE(log.contains("input dev type 00000004 unknown"));
  EXPECT_TRUE(log.contains("object table full"));
  unsigned cls, code;
  int objects = 0;
  while (GLinputObjectEnum(3, objects, cls, code)) ++objects;
  // The keyboard and the stick came first; the mouse, after the full table, has none.
  EXPECT_EQ(objects, 2048 - int(platform::keyboardObjects().size()) - 8);
  // The mouse still has its slot and name; only its object list is empty.
  EXPECT_EQ(GLinputObjectEnum(1, 0, cls, code), nullptr);
  GLinputInit(nullptr, nullptr);  // releases before opening again
  // Big is in slot 3 again after the second initialisation, so the devices were not appended
  // behind the earlier ones.
  EXPECT_STREQ(GLinputDevEnum(3, type), "Big/Big");
}

}  // namespace
