// Input tests: a fixture with the manual clock, scripted keyboard, mouse and joystick, and a log catcher.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "core/xtime.h"
#include "debug/lib/libmain.h"
#include "input/xinput.h"
#include "platform/clock.h"
#include "platform/input_keys.h"
#include "platform/input_scripted.h"
#include "support/log_capture.h"

namespace inputtest {

// Collects the log lines written while it lives.
using LogCatcher = testsupport::LogCapture;

inline constexpr platform::InputGuid kPadGuid = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

inline unsigned key(uint8_t code) { return 0x1000000u | code; }
inline unsigned mouse(uint32_t object) { return 0x2000000u | object; }
inline unsigned pad(uint32_t object) { return 0x3000000u | object; }

// Keyboard as device 0, mouse 1, joystick 2; time starts at t0 with one update done (devices acquired).
class InputTest : public ::testing::Test {
 protected:
  static constexpr uint32_t t0 = 1000;
  platform::ManualClock clock{t0};
  platform::ScopedBackend<platform::Clock> clockScope{platform::clockSeam(), clock};
  platform::ScriptedInput input;
  platform::ScopedBackend<platform::Input> inputScope{platform::inputSeam(), input};
  platform::ScriptedInputDevice* keyboard = nullptr;
  platform::ScriptedInputDevice* mouseDev = nullptr;
  platform::ScriptedInputDevice* joystick = nullptr;

  void SetUp() override {
    GLtimeDelta(0);
    keyboard = &input.addKeyboard();
    mouseDev = &input.addMouse();
    joystick = &input.addJoystick(kPadGuid, "Pad");
    init();
  }
  void TearDown() override { GLtimeDelta(0); }

  void init() {
    GLinputInit(nullptr, nullptr);
    for (int i = 0; i < kInputSignals; ++i) {
      GLinputSigDef(i, "", 0);
      GLinputSigActive(i, false);
    }
    GLinputUpdate();
  }
  platform::ScriptedInputDevice& device(int index) {
    return index == 0 ? *keyboard : (index == 1 ? *mouseDev : *joystick);
  }
  // Runs the clock to t0 + at and updates.
  void updateAt(uint32_t at) {
    clock.set(t0 + at);
    GLinputUpdate();
  }
  float value(int sig) { return GLinputGet()[sig]; }
};

}  // namespace inputtest
