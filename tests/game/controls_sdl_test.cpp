// The game's set-ups on the real input backend (SDL under its dummy video driver): keys, mouse motion and buttons
// pushed through SDL's queue reach the walking, turning, jumping and fire signals of the mouse-and-keyboard set-up,
// and a virtual game controller's sticks, triggers and buttons those of the gamepad set-up.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "core/xtime.h"
#include "game/scripts/menu/sl_controls.h"
#include "input/xinput.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/events_sdl.h"
#include "platform/input_sdl.h"

namespace controls_sdl_test {
namespace {

// The signals a player walks (3), turns (1), jumps (40) and punches (39) with.
constexpr int kWalk = 3, kTurn = 1, kJump = 40, kFire = 39, kDuck = 8;

class ControlsOnSdl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }

  void SetUp() override {
    window = SDL_CreateWindow("controls test", 0, 0, 64, 64, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    events = std::make_unique<platform::ScopedBackend<platform::EventSource>>(platform::eventSourceSeam(), source);
    sdl = std::make_unique<platform::SdlInput>();
    scope = std::make_unique<platform::ScopedBackend<platform::Input>>(platform::inputSeam(), *sdl);
    platform::setInputEventSink(sdl.get());
    sdl->start(window);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    platform::pumpEvents();
  }
  void TearDown() override {
    GLinputInit(nullptr, nullptr);
    scope.reset();
    platform::setInputEventSink(nullptr);
    sdl.reset();
    SDL_DestroyWindow(window);
    platform::takeTextInput();
    platform::takeQuitRequest();
    events.reset();
  }
  // The events so far reach the signals of the next update.
  void update() {
    platform::pumpEvents();
    clock.advance(33);
    GLinputUpdate();
  }
  float signal(int n) const { return GLinputGet()[n]; }

  platform::ManualClock clock{1000};
  platform::ScopedBackend<platform::Clock> clockScope{platform::clockSeam(), clock};
  SDL_Window* window = nullptr;
  platform::SdlEventSource source;
  std::unique_ptr<platform::ScopedBackend<platform::EventSource>> events;
  std::unique_ptr<platform::SdlInput> sdl;
  std::unique_ptr<platform::ScopedBackend<platform::Input>> scope;
};

TEST_F(ControlsOnSdl, KeysMouseAndButtonsThroughTheMouseAndKeyboardSetUp) {
  GLinputInit(nullptr, window);
  fA_ctrlmouse();
  update();
  EXPECT_EQ(signal(kWalk), 0);
  platform::pushSdlKey(0xC8, true);  // up arrow
  platform::pushSdlMouseMove(30, 0);
  platform::pushSdlMouseButton(1, true);
  update();
  EXPECT_EQ(signal(kWalk), 1) << "walking";
  EXPECT_GT(signal(kTurn), 0) << "turning right";
  EXPECT_EQ(signal(kJump), 1) << "jumping";
  platform::pushSdlMouseButton(1, false);
  platform::pushSdlMouseButton(0, true);
  update();
  EXPECT_EQ(signal(kFire), 1) << "punching";
  update();  // a button let go counts in the frame it was held in
  EXPECT_EQ(signal(kJump), 0);
  platform::pushSdlKey(0xC8, false);
  platform::pushSdlMouseButton(0, false);
  update();
  update();
  EXPECT_EQ(signal(kWalk), 0);
  EXPECT_EQ(signal(kFire), 0);
}

TEST_F(ControlsOnSdl, AVirtualControllerThroughTheGamepadSetUp) {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = 15;
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  desc.button_mask = (1u << 15) - 1;
  desc.name = "virtual pad";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  ASSERT_TRUE(SDL_IsGameController(index)) << "a controller, so the layer lists a gamepad";
  GLinputInit(nullptr, window);
  fA_ctrlGamepad();
  SDL_Joystick* pad = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(pad, nullptr);
  // The triggers rest at the bottom of the virtual axis.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  update();
  EXPECT_EQ(signal(kWalk), 0);
  EXPECT_EQ(signal(kJump), 0);

  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  update();
  EXPECT_EQ(signal(kWalk), 1) << "the left stick pushed forward walks";
  EXPECT_NEAR(signal(kTurn), 1.0f, 1e-3f) << "the right stick fully right turns";
  EXPECT_EQ(signal(kJump), 1) << "the left trigger jumps";

  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  update();
  EXPECT_EQ(signal(kFire), 1) << "the right trigger punches";
  EXPECT_EQ(signal(kJump), 0);
  EXPECT_EQ(signal(kDuck), 1) << "A ducks";

  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 0);
  update();
  EXPECT_EQ(signal(kWalk), 0) << "the stick let go";
  EXPECT_EQ(signal(kTurn), 0);
  GLinputInit(nullptr, nullptr);
  SDL_JoystickDetachVirtual(index);
}

// A scripted run pushes its keys on fixed-step frames; how long the program then takes before the input update
// (a loaded machine) must not change what the keys do, or its frames differ from run to run. The keyboard set-up
// turns by the arrow keys, by the share of the frame they were held.
TEST_F(ControlsOnSdl, PushedKeysActTheSameHoweverLongTheFrameTakes) {
  GLinputInit(nullptr, window);
  fA_ctrlkbd();
  GLtimeDelta(33);
  auto turnWithDelay = [&](uint32_t delayMs) {
    std::vector<float> turn;
    for (int frame = 0; frame < 6; ++frame) {
      if (frame == 1) platform::pushSdlKey(0xCD, true);  // right arrow
      if (frame == 4) platform::pushSdlKey(0xCD, false);
      platform::pumpEvents();
      clock.advance(delayMs);
      GLtimeStep();
      GLinputUpdate();
      turn.push_back(signal(kTurn));
    }
    return turn;
  };
  const std::vector<float> quick = turnWithDelay(1);
  EXPECT_EQ(std::vector<float>(quick.begin(), quick.begin() + 4), (std::vector<float>{0, 1, 1, 1}))
      << "held for the whole frames it was down in";
  EXPECT_LT(quick[4], 0.1f) << "let go at the start of its frame";
  EXPECT_EQ(quick[5], 0);
  EXPECT_EQ(turnWithDelay(25), quick);
  EXPECT_EQ(turnWithDelay(200), quick);
  GLtimeDelta(0);
}

}  // namespace
}  // namespace controls_sdl_test
