// The game's controls: which signals exist and which sources they get for each input device and cheat-key setting,
// the run signal's mode, quick save's second key, and the set-ups reachable by name.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

#include "game/scripts/menu/sl_controls.h"
#include "game/scripts/menu/sl_options.h"
#include "input/xinput.h"
#include "support/HostHarness.h"

namespace {

// Stands for an empty source slot, both as the default in Signal and as padding in the expected
// tables. An entry such as {0x10000C8, N} therefore also demands that the second source is unset.
constexpr unsigned N = kCtrlNone;

// The name is copied into a std::string, so a snapshot taken before a later set-up stays
// comparable whatever happens to the enumerator's own text.
struct Signal {
  std::string name;
  int mode = 0;
  unsigned first = N, second = N, third = N;
};

// Every named signal with its mode and sources.
std::map<int, Signal> definedSignals() {
  std::map<int, Signal> out;
  int sig = 0, mode = 0;
  bool active = false;
  // n is only the enumeration position; the signal's id comes back in sig, and that id, not n,
  // fetches the sources and keys the map. A null name ends the loop. Two entries with one id would
  // collapse into one, which the size check in the device test would show as a shortfall.
  for (int n = 0; const char* name = GLinputSigEnum(n, sig, mode, active); ++n) {
    Signal s{name, mode};
    GLinputSigGet(sig, s.first, s.second, s.third);
    out[sig] = s;
  }
  return out;
}

// The trace of a failing case prints these as numbers: mouse 0, keyboard 1, gamepad 2, joystick 3.
enum class Device { mouse, keyboard, gamepad, joystick };

// Each test gets a fresh harness that has run one pass before the body starts. A test then sets
// options, lets fB_selectInputDevice rebuild the controls, and compares the resulting signal table
// with the expected one. options() dereferences the options object unchecked, so it relies on one
// existing by then.
struct Controls : ::testing::Test {
  Controls() { h.pass(); }
  o_options& options() { return *GLoptionsObject(); }
  // Not gtest's SetUp: tests call this themselves, as often as they like. It turns on exactly one
  // device and clears the other three, because the selection honours every flag that is set. Other
  // options, such as switchable_run, are left as the test put them.
  std::map<int, Signal> setUp(Device d, int cheatKeys) {
    o_options& o = options();
    o.useMouseKeyboard = d == Device::mouse;
    o.useKeyboard = d == Device::keyboard;
    o.useGamepad = d == Device::gamepad;
    o.useJoystick = d == Device::joystick;
    o.cheat_keys = cheatKeys;
    fB_selectInputDevice(&o);
    return definedSignals();
  }
  testsupport::HostHarness h;
};

// Sources of the mouse-and-keyboard set-up (signals not listed have none).
const std::map<int, std::pair<unsigned, unsigned>> kMouseSources = {
    {1, {0x2000000, 0x2000002}},  {2, {0x2000006, 0x2000004}},  {3, {0x10000C8, N}},  {4, {0x10000D0, N}},
    {5, {0x10000CD, N}},          {6, {0x10000CB, N}},          {7, {0x1000036, N}},  {8, {0x100009D, N}},
    {9, {0x2000002, N}},          {10, {0x2000000, N}},         {11, {0x2000006, N}}, {12, {0x2000004, N}},
    {13, {0x1000001, N}},         {14, {0x200000C, N}},         {15, {0x200000C, N}}, {16, {0x200000D, N}},
    {17, {0x2000000, 0x2000002}}, {18, {0x2000006, 0x2000004}}, {19, {0x100003B, N}}, {20, {0x100003C, N}},
    {21, {0x100003D, N}},         {22, {0x100003E, N}},         {23, {0x100003F, N}}, {24, {0x1000040, N}},
    {25, {0x1000041, N}},         {26, {0x1000042, N}},         {27, {0x1000002, N}}, {28, {0x1000003, N}},
    {29, {0x1000004, N}},         {30, {0x1000005, N}},         {31, {0x1000006, N}}, {32, {0x1000007, N}},
    {33, {0x1000008, N}},         {34, {0x1000009, N}},         {35, {0x1000011, N}}, {36, {0x1000010, N}},
    {37, {0x100000A, N}},         {39, {0x200000C, N}},         {40, {0x200000D, N}}, {41, {0x1000032, N}},
    {42, {0x1000044, 0x1000058}}, {43, {0x1000043, N}},         {44, {0x100002D, N}}, {45, {0x100000F, N}},
};
// Order within a pair matters: the first source drives the signal up. For signal 1 that is
// 0x10000CD, the key code 0xCD (right arrow) on top of 0x1000000, and holding it gives a turn of
// +1.
const std::map<int, std::pair<unsigned, unsigned>> kKeyboardSources = {{1, {0x10000CD, 0x10000CB}},
                                                                       {2, {0x10000C8, 0x10000D0}}};
// For the joystick the signals must still exist, all 45 of them, but with every slot empty.
const std::map<int, std::pair<unsigned, unsigned>> kNoSources = {};
// The harness's pad is device 3; its sticks are axes 0/4 (left) and 12/16 (right), the triggers 8 (left) and 20
// (right), bit 1 the negative half; buttons from 48: A 48, B 49, Y 51, Start 54, shoulders 57 (left), 58 (right).
constexpr unsigned P = 0x4000000;
// Worked example: walking, signal 3, is P | 6, which is axis 4 with bit 1 set (4 + 2), the
// negative half of a left-stick axis; signal 4 takes the other half, P | 4.
const std::map<int, std::pair<unsigned, unsigned>> kPadSources = {
    {1, {P | 12, P | 14}}, {2, {P | 18, P | 16}},  {3, {P | 6, N}},        {4, {P | 4, N}},   {5, {P | 0, N}},
    {6, {P | 2, N}},       {7, {P | 49, N}},       {8, {P | 48, N}},       {9, {P | 14, N}},  {10, {P | 12, N}},
    {11, {P | 18, N}},     {12, {P | 16, N}},      {13, {P | 54, N}},      {14, {P | 20, N}}, {15, {P | 20, N}},
    {16, {P | 8, N}},      {17, {P | 12, P | 14}}, {18, {P | 18, P | 16}}, {35, {P | 58, N}}, {36, {P | 57, N}},
    {39, {P | 20, N}},     {40, {P | 8, N}},       {41, {P | 51, N}},
};

// All cases run on one harness, so each also checks that the previous one left nothing behind:
// keyboard without cheat keys follows mouse with them, and must show 45 signals and no mouse
// sources.
TEST_F(Controls, SignalsAndSourcesPerDeviceAndCheatKeySetting) {
  const struct {
    Device device;
    int cheatKeys;
    const std::map<int, std::pair<unsigned, unsigned>>& sources;
  } cases[] = {
      {Device::mouse, 0, kMouseSources},       {Device::mouse, 1, kMouseSources},
      {Device::keyboard, 0, kKeyboardSources}, {Device::keyboard, 1, kKeyboardSources},
      {Device::gamepad, 0, kPadSources},       {Device::gamepad, 1, kPadSources},
      {Device::joystick, 0, kNoSources},       {Device::joystick, 1, kNoSources},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("device " + std::to_string(int(c.device)) + " cheat keys " + std::to_string(c.cheatKeys));
    const std::map<int, Signal> sigs = setUp(c.device, c.cheatKeys);
    // The 24 extra signals are the developer ones, ids 46 to 69.
    EXPECT_EQ(sigs.size(), c.cheatKeys ? 69u : 45u);
    for (const auto& [sig, s] : sigs) {
      // The tables leave developer signals out, so without this skip their keys would be compared
      // with N and fail.
      if (sig >= kCtrlFirstCheatSignal) continue;
      const auto it = c.sources.find(sig);
      // A signal absent from the table must have no source, for instance 38 in the mouse set-up.
      const std::pair<unsigned, unsigned> want = it == c.sources.end() ? std::pair{N, N} : it->second;
      EXPECT_EQ(s.first, want.first) << "signal " << sig;
      EXPECT_EQ(s.second, want.second) << "signal " << sig;
      EXPECT_EQ(s.third, N) << "signal " << sig;
    }
    // The developer signals carry their keys exactly when they exist.
    for (int sig = kCtrlFirstCheatSignal; sig <= kCtrlLastCheatSignal; ++sig)
      EXPECT_EQ(sigs.count(sig), c.cheatKeys ? 1u : 0u) << "signal " << sig;
    if (c.cheatKeys) {
      EXPECT_EQ(sigs.at(46).name, "xc_fly_mode");
      EXPECT_EQ(sigs.at(46).first, 0x1000021u);
      EXPECT_EQ(sigs.at(49).mode, kInputHeld) << "xc_hoch is held";
      EXPECT_EQ(sigs.at(57).first, 0x100001Eu) << "xc_moreAmmo on A";
      EXPECT_EQ(sigs.at(62).first, 0x100000Du) << "xc_drohnencam on =";
      EXPECT_EQ(sigs.at(67).name, "xc_enemies_lahm");
      EXPECT_EQ(sigs.at(67).first, 0x1000018u);
      EXPECT_EQ(sigs.at(68).first, 0x1000025u) << "xc_enemies_toeten on K";
      EXPECT_EQ(sigs.at(69).first, 0x1000026u) << "xc_player_toeten on L";
    }
  }
}

// Rows are looked up by id because names are not unique: 14 and 16 are both "c_select".
TEST_F(Controls, NamesAndModesOfTheSignalTable) {
  const std::map<int, Signal> sigs = setUp(Device::mouse, 0);
  const std::tuple<int, const char*, int> rows[] = {
      {1, "m_Links_Drehen_Rechts_Drehen", kInputDirect},
      {3, "m_Vor", kInputHeld},
      {7, "m_Rennen", kInputHeld},
      {13, "c_esc", kInputPressed},
      {14, "c_select", kInputPressed},
      {15, "c_select_push", kInputHeld},
      {16, "c_select", kInputPressed},
      {18, "c_Maus_y", kInputDirect},
      {19, "d_Gehe_zu_Position", kInputPressed},
      {26, "d_Drohne_wegbeamen", kInputPressed},
      {34, "w_Repulsor", kInputPressed},
      {38, "c_shot_keyboard", kInputHeld},
      {41, "b_Quick_Menu", kInputHeld},
      {42, "b_Quick_Save", kInputPressed},
      {45, "b_Netzwerk_Status", kInputHeld},
  };
  for (const auto& [sig, name, mode] : rows) {
    // Stops the test on a missing id, before at() would throw.
    ASSERT_EQ(sigs.count(sig), 1u) << sig;
    EXPECT_EQ(sigs.at(sig).name, name) << sig;
    EXPECT_EQ(sigs.at(sig).mode, mode) << sig;
  }
}

// The option is read while the set-up runs, so it has to be set before setUp; the second half
// proves the mode also changes back.
TEST_F(Controls, SwitchableRunMakesTheRunSignalOnePerPress) {
  options().switchable_run = 1;
  EXPECT_EQ(setUp(Device::mouse, 0).at(7).mode, kInputPressed);
  options().switchable_run = 0;
  EXPECT_EQ(setUp(Device::mouse, 0).at(7).mode, kInputHeld);
}

TEST_F(Controls, CheatKeysSwitchedOffRemoveTheDeveloperSignalsOfAnEarlierSetUp) {
  setUp(Device::mouse, 1);
  // The signals must be gone from the enumeration, not merely left without keys.
  const std::map<int, Signal> sigs = setUp(Device::mouse, 0);
  for (int sig = kCtrlFirstCheatSignal; sig <= kCtrlLastCheatSignal; ++sig) EXPECT_EQ(sigs.count(sig), 0u) << sig;
}

TEST_F(Controls, TheLastChosenDeviceWins) {
  o_options& o = options();
  // Two devices at once, which setUp cannot produce.
  o.useMouseKeyboard = 1, o.useKeyboard = 1, o.useGamepad = 0, o.useJoystick = 0;
  fB_selectInputDevice(&o);
  unsigned a = 0, b = 0, c = 0;
  GLinputSigGet(3, a, b, c);
  // Signal 3 has a key in the mouse set-up and none in the keyboard one, so N proves the earlier
  // source was cleared as well as outvoted.
  EXPECT_EQ(a, N) << "the keyboard set-up runs after the mouse one";
  GLinputSigGet(1, a, b, c);
  EXPECT_EQ(a, 0x10000CDu);
  fB_selectInputDevice(nullptr);  // nothing for a null options object
}

TEST_F(Controls, SetUpsAreReachableByName) {
  for (const char* name : {"ctrldef", "ctrlmouse", "ctrlkbd", "ctrlGamepad", "ctrlJoy", "def_mouse_assigns_bewegung",
                           "def_mouse_assigns_bedienung", "def_mouse_assigns_waffen", "def_mouse_assigns_drohne",
                           "def_cheatKeys", "assign_cheatKeys"})
    EXPECT_NE(SL_getfunction<void()>(std::string_view(name)), nullptr) << name;
  // The signature is part of the lookup: it must be asked for with TXslObject*, not o_options*, or
  // the result is null.
  auto* select = SL_getfunction<void(TXslObject*)>(std::string_view("selectInputDevice"));
  ASSERT_NE(select, nullptr);
  options().useMouseKeyboard = 0, options().useKeyboard = 1;
  select(&options());
  unsigned a = 0, b = 0, c = 0;
  GLinputSigGet(2, a, b, c);
  // The mouse set-up would have left 0x2000006 here, so this value shows the call by name really
  // selected the keyboard.
  EXPECT_EQ(a, 0x10000C8u);
}

// A quick save must be possible although the host keeps F12 to itself (it quits before the frame runs).
TEST_F(Controls, QuickSaveHasAKeyTheHostDoesNotTake) {
  const std::map<int, Signal> sigs = setUp(Device::mouse, 0);
  EXPECT_EQ(sigs.at(42).first, 0x1000044u) << "F10, first: a key signal reads its first source only";
  EXPECT_EQ(sigs.at(42).second, 0x1000058u) << "F12";
}

}  // namespace
