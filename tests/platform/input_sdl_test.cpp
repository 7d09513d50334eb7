// Input layer, SDL2 backend under the dummy video driver: keys, mouse and a virtual joystick pushed through
// SDL come out of the layer (and the input module) with the right codes and values.
#include "platform/input_sdl.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/xtime.h"
#include "input/xinput.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/events_sdl.h"
#include "platform/input_keys.h"

namespace {

using platform::InputEvent;

// Feeds hand-made SDL events through the SDL input backend and compares what its devices and the
// input module report. SetUp installs the SDL event source and an SdlInput behind their seams and
// makes the SdlInput the event sink. A pushed event then waits in SDL's queue until
// platform::pumpEvents hands it on, so each test pushes, pumps and only then reads. The device
// tests read the backend directly; the last two go on through GLinputInit, signal definitions and
// GLinputUpdate.
class SdlInputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Has to come before SDL_Init, which picks the video driver; the last argument overwrites a
    // value already set. The dummy driver needs no display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }

  // The focus event comes last because it needs the window's id and a sink to receive it. Without
  // the focus a device cannot be acquired, as the key test shows.
  void SetUp() override {
    window = SDL_CreateWindow("input test", 0, 0, 64, 64, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    events = std::make_unique<platform::ScopedBackend<platform::EventSource>>(platform::eventSourceSeam(), source);
    sdl = std::make_unique<platform::SdlInput>();
    scope = std::make_unique<platform::ScopedBackend<platform::Input>>(platform::inputSeam(), *sdl);
    platform::setInputEventSink(sdl.get());
    sdl->start(window);
    focus(true);
  }
  // The seam and the sink are cleared before sdl is deleted, so nothing still points at it, and
  // the window goes after the backend that was started with it.
  void TearDown() override {
    GLinputInit(nullptr, nullptr);  // the module lets go of this backend's devices
    scope.reset();
    platform::setInputEventSink(nullptr);
    sdl.reset();
    SDL_DestroyWindow(window);
    // Text and quit requests are kept outside the fixture, so what one test leaves unread would
    // turn up in the next.
    platform::takeTextInput();
    platform::takeQuitRequest();
    events.reset();
  }

  // Takes the event by value, so stamping it leaves the caller's copy alone. SDL_PushEvent gives 1
  // only when the event was queued; 0 means a filter took it out, which fails the test too.
  void push(SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  // Pumps at once, so the new focus state holds on return. Events pushed earlier and not yet
  // pumped are delivered first.
  void focus(bool on) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window);
    e.window.event = on ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    push(e);
    platform::pumpEvents();
  }
  // Only queues the event; the caller pumps. The scancode is set and keysym.sym stays 0, so the
  // code can come from the scancode alone.
  void keyEvent(SDL_Scancode scancode, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = scancode;
    e.key.repeat = repeat;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    push(e);
  }
  // Offers room for a full device buffer and cuts the result to the count that read reports. The
  // local vector hides the fixture member of the same name.
  std::vector<InputEvent> drain(platform::InputDevice& device) {
    std::vector<InputEvent> events(platform::kInputBufferSize);
    size_t count = 0;
    EXPECT_EQ(device.read(events, count, false), platform::InputRead::ok);
    events.resize(count);
    return events;
  }

  SDL_Window* window = nullptr;
  platform::SdlEventSource source;
  std::unique_ptr<platform::ScopedBackend<platform::EventSource>> events;
  std::unique_ptr<platform::SdlInput> sdl;
  std::unique_ptr<platform::ScopedBackend<platform::Input>> scope;
};

TEST_F(SdlInputTest, ScancodesMapToTheKeyCodesTheGameUses) {
  // The last case stands for keys without a code: they map to 0, which the loop below takes as
  // unmapped and skips.
  const std::pair<SDL_Scancode, int> cases[] = {
      {SDL_SCANCODE_ESCAPE, 1},        {SDL_SCANCODE_A, 30},     {SDL_SCANCODE_SPACE, 57},
      {SDL_SCANCODE_LSHIFT, 42},       {SDL_SCANCODE_LGUI, 219}, {SDL_SCANCODE_RGUI, 220},
      {SDL_SCANCODE_PRINTSCREEN, 183}, {SDL_SCANCODE_UP, 200},   {SDL_SCANCODE_LEFT, 203},
      {SDL_SCANCODE_RIGHT, 205},       {SDL_SCANCODE_DOWN, 208}, {SDL_SCANCODE_KP_ENTER, 156},
      {SDL_SCANCODE_RCTRL, 157},       {SDL_SCANCODE_F12, 88},   {SDL_SCANCODE_AUDIOPLAY, 0},
  };
  for (const auto& [scancode, code] : cases) EXPECT_EQ(platform::keyCodeOfScancode(scancode), code) << scancode;
  // Every mapped key has a name in the shared table.
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
    if (const uint8_t code = platform::keyCodeOfScancode(s)) {
      EXPECT_NE(platform::keyName(code), nullptr) << s;
    }
}

// Four key events go in and three come out: A down (30, 0x80), the left GUI key down (219) and A
// up (30, 0). The repeated A is dropped.
TEST_F(SdlInputTest, KeysComeOutWithCodesAndWithoutAutoRepeat) {
  auto keyboard = sdl->create(platform::kSystemKeyboardGuid);
  ASSERT_TRUE(keyboard->acquire());
  keyEvent(SDL_SCANCODE_A, true);
  keyEvent(SDL_SCANCODE_A, true, true);
  keyEvent(SDL_SCANCODE_LGUI, true);
  keyEvent(SDL_SCANCODE_A, false);
  platform::pumpEvents();
  const auto events = drain(*keyboard);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].offset, 30u);
  EXPECT_EQ(events[0].data, 0x80u);
  EXPECT_EQ(events[1].offset, 219u);
  EXPECT_EQ(events[2].offset, 30u);
  EXPECT_EQ(events[2].data, 0u);
  std::array<uint8_t, 256> keys{};
  ASSERT_EQ(keyboard->keyboardState(keys), platform::InputRead::ok);
  // The state array is indexed by key code, and the GUI key, pressed but not released, still shows
  // 0x80.
  EXPECT_EQ(keys[219], 0x80);
  EXPECT_EQ(keys[30], 0);
  // Without the focus the device is not acquired and held keys are let go.
  focus(false);
  EXPECT_FALSE(keyboard->acquire());
  EXPECT_EQ(keyboard->keyboardState(keys), platform::InputRead::notAcquired);
  focus(true);
  ASSERT_TRUE(keyboard->acquire());
  ASSERT_EQ(keyboard->keyboardState(keys), platform::InputRead::ok);
  EXPECT_EQ(keys[219], 0);
  // The release missed while away comes on acquiring, so a held signal does not stick.
  const auto released = drain(*keyboard);
  // Only the GUI key gets a late release; A was already up when the focus went.
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0].offset, 219u);
  EXPECT_EQ(released[0].data, 0u);
}

// Seven events come from six SDL events, since one motion splits into an x event at offset 0 and a
// y event at offset 4.
TEST_F(SdlInputTest, MouseMotionWheelAndButtonsAtTheMouseFormatOffsets) {
  auto mouse = sdl->create(platform::kSystemMouseGuid);
  ASSERT_TRUE(mouse->acquire());
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = 5;
  e.motion.yrel = -3;
  push(e);
  // Clears the whole union, so no motion field is left over to be read as part of the wheel event.
  e = {};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = -2;
  push(e);
  for (const uint8_t button : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1}) {
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = button;
    e.button.state = SDL_PRESSED;
    push(e);
  }
  platform::pumpEvents();
  const auto events = drain(*mouse);
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(events[0].offset, 0u);
  EXPECT_EQ(int32_t(events[0].data), 5);
  EXPECT_EQ(events[1].offset, 4u);
  EXPECT_EQ(int32_t(events[1].data), -3);
  EXPECT_EQ(events[2].offset, 8u);
  // One wheel step counts 120, so -2 steps give -240.
  EXPECT_EQ(int32_t(events[2].data), -240);
  for (int b = 0; b < 4; ++b) {
    // Left, right, middle and X1 land at 12, 13, 14 and 15. SDL numbers middle before right, so
    // the backend has to swap these two.
    EXPECT_EQ(events[3 + b].offset, 12u + b);
    EXPECT_EQ(events[3 + b].data, 0x80u);
  }
}

// The data of the last event shows how the sum is made up: 49 events of 1 and a last one of 11,
// the 50th motion and the ten after it, give 60.
TEST_F(SdlInputTest, AFullMouseBufferAddsMotionToItsLastEvent) {
  auto mouse = sdl->create(platform::kSystemMouseGuid);
  ASSERT_TRUE(mouse->acquire());
  for (int i = 0; i < 60; ++i) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = 1;
    push(e);
  }
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  push(e);
  platform::pumpEvents();
  const auto events = drain(*mouse);
  ASSERT_EQ(events.size(), platform::kInputBufferSize);
  int32_t total = 0;
  for (const InputEvent& event : events) total += int32_t(event.data);
  // A button event in the buffer would have added 0x80, that is 128, to this sum.
  EXPECT_EQ(total, 60) << "no motion lost; the button after the full buffer is";
  EXPECT_EQ(events.back().data, 11u);
}

TEST_F(SdlInputTest, TextAndQuitWaitForTheirReader) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC\xE4\xB8\x80");
  push(e);
  e = {};
  e.type = SDL_QUIT;
  push(e);
  platform::pumpEvents();
  // Each character that fits becomes one byte, so C3 BC turns into FC and E2 82 AC into 80, while
  // E4 B8 80 leaves nothing behind.
  EXPECT_EQ(platform::takeTextInput(), "Gr\xFC\xDF \x80") << "a character outside Windows-1252 is dropped";
  // Taking empties the store, so a second reader gets nothing; the quit request below works the
  // same way.
  EXPECT_EQ(platform::takeTextInput(), "");
  EXPECT_TRUE(platform::takeQuitRequest());
  EXPECT_FALSE(platform::takeQuitRequest());
}

TEST_F(SdlInputTest, KeysReachTheInputModuleSignals) {
  platform::ManualClock clock(500);
  platform::ScopedBackend<platform::Clock> clockScope(platform::clockSeam(), clock);
  GLtimeDelta(0);
  GLinputInit(nullptr, window);
  GLinputSigDef(1, "jump", kInputPressed);
  // The top byte names the device, 1 for the keyboard and 2 for the mouse, and the low part the
  // offset in it. In 0x200000C that is 12, the left button.
  GLinputSigDef(1, 0x1000000u | platform::kKeySpace, kInputNone, kInputNone);
  GLinputSigDef(2, "click", kInputHeld);
  GLinputSigDef(2, 0x200000Cu, kInputNone, kInputNone);
  GLinputUpdate();  // acquires
  keyEvent(SDL_SCANCODE_SPACE, true);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  push(e);
  platform::pumpEvents();
  clock.advance(10);
  GLinputUpdate();
  EXPECT_EQ(GLinputGet()[1], 1);
  EXPECT_EQ(GLinputGet()[2], 1);
  EXPECT_EQ(GLinputKeyboardDown()[platform::kKeySpace], 1);
  EXPECT_TRUE(GLinputKeyboard()[platform::kKeySpace] & 0x80);
}

// A virtual joystick: raw SDL values scaled to -10000..10000 with dead zone 1000 and saturation 9500.
TEST_F(SdlInputTest, VirtualJoystickShowsScalingDeadZoneAndSaturation) {
  // Two axes, three buttons and no hat. The stick is attached before GLinputInit so that the
  // module finds it when it lists the devices.
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 3, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  GLinputInit(nullptr, window);
  int dev = -1;
  unsigned type = 0;
  for (int i = 1; i < kInputDevices; ++i)
    if (GLinputDevEnum(i, type) && (type == kInputTypeJoystick || type == kInputTypeGamepad)) dev = i;
  ASSERT_GE(dev, 0);
  // SDL returns a joystick here only if it is already open, so this also shows that the input
  // layer opened the stick.
  SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(joystick, nullptr);
  GLinputSigDef(1, "stick", kInputDirect);
  GLinputSigDef(1, unsigned(dev + 1) << 24 | platform::kJoyX, unsigned(dev + 1) << 24 | platform::kJoyX | 2,
                kInputNone);
  GLinputSigDef(2, "button", kInputHeld);
  GLinputSigDef(2, unsigned(dev + 1) << 24 | (platform::kJoyButton0 + 2), kInputNone, kInputNone);
  GLinputUpdate();

  // For 16384 the scaled value is 5000, and (5000 - 1000) / (9500 - 1000) gives 0.4706. 3000
  // scales to about 915, inside the dead zone, and 31500 to about 9613, past the saturation, so it
  // reads 1.
  const std::pair<int16_t, float> cases[] = {
      {32767, 1.0f},    {-32768, -1.0f}, {3000, 0},          {-3000, 0},
      {16384, 0.4706f}, {31500, 1.0f},   {-16384, -0.4706f}, {0, 0},
  };
  for (const auto& [raw, expected] : cases) {
    SDL_JoystickSetVirtualAxis(joystick, 0, raw == 0 ? 1 : 0);  // a change, so an event comes
    platform::pumpEvents();
    SDL_JoystickSetVirtualAxis(joystick, 0, raw);
    platform::pumpEvents();
    GLinputUpdate();
    EXPECT_NEAR(GLinputGet()[1], expected, 2e-4) << raw;
  }
  platform::ManualClock clock(500);
  platform::ScopedBackend<platform::Clock> clockScope(platform::clockSeam(), clock);
  // Runs one update at the manual clock's 500 before the press, so the press falls between two
  // updates 10 ms apart.
  GLinputUpdate();
  SDL_JoystickSetVirtualButton(joystick, 2, SDL_PRESSED);
  platform::pumpEvents();
  clock.advance(10);
  GLinputUpdate();
  EXPECT_EQ(GLinputGet()[2], 1);
  // Lets the module release its devices before the stick under them is detached.
  GLinputInit(nullptr, nullptr);
  SDL_JoystickDetachVirtual(index);
}

}  // namespace
