// Input layer, SDL2 backend.
#include "platform/input_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <string>

#include "platform/clock.h"
#include "platform/events_sdl.h"
#include "platform/input_keys.h"

namespace platform {

// Turns SDL events into a queue of timestamped input events per device, which the input layer
// reads through device handles. SdlInput::inputEvent sorts events to the keyboard, the mouse or an
// opened joystick, and push records them in that device's SdlDeviceState, which SdlInput and the
// SdlDevice handles share. While a device is not acquired nothing is queued for it; losing the
// window focus empties the queues and saves the releases still owed for the next acquire. The
// pushSdl and virtual pad functions at the end feed the same path from a script, by way of SDL
// itself.
struct SdlDeviceState {
  InputDeviceInfo info;
  std::vector<InputObject> objects;
  std::deque<InputEvent> buffer;
  uint8_t keys[256] = {};  // buttons and keys down, by offset
  // Offsets that were down when the focus was lost; the next successful acquire queues a release
  // for each and empties the list.
  std::vector<uint32_t> releaseOnAcquire;
  bool acquired = false;
  // Set when the joystick is unplugged and not cleared again, so acquire keeps failing on handles
  // that still hold this state.
  bool removed = false;
  // Joysticks and game controllers.
  SDL_Joystick* joystick = nullptr;
  // Set only when SDL knows the device as a game controller. It also decides which family of SDL
  // events the device listens to, see axisEvent.
  SDL_GameController* controller = nullptr;
  // Axis settings are applied when an event comes in, so events already in the buffer keep the
  // scaling they were queued with.
  int32_t rangeMin = -10000, rangeMax = 10000;
  uint32_t deadZone = 0, saturation = 10000;

  ~SdlDeviceState() {
    // The state can outlive SDL's joystick part, as the backend is a static object destroyed at
    // program exit; the handles must not be closed after that part has shut down.
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return;
    if (controller) SDL_GameControllerClose(controller);
    // A controller's joystick belongs to the controller and is closed along with it, so only a
    // joystick opened directly is closed here.
    if (joystick && !controller) SDL_JoystickClose(joystick);
  }

  const InputObject* objectAt(uint32_t offset) const {
    for (const InputObject& o : objects)
      if (o.offset == offset) return &o;
    return nullptr;
  }

  // The default time is evaluated at each call, so a caller that passes none stamps the event with
  // the current clock.
  void push(uint32_t offset, uint32_t data, uint32_t timeMs = clock().milliseconds()) {
    if (!acquired || removed) return;
    const InputObject* button = objectAt(offset);
    // The held state is updated before the buffer is checked, so a release lost to a full buffer
    // still clears the key. Only declared push buttons count; axis offsets leave the table alone.
    if (button && offset < 256 && button->kind == InputObjectKind::pushButton) keys[offset] = data & kDataDown;
    const InputEvent event{offset, data, timeMs};
    if (buffer.size() < kInputBufferSize) {
      buffer.push_back(event);
      return;
    }
    // Full: motion joins the last event of its axis; other events are lost.
    const InputObject* o = button;
    if (!o || o->kind != InputObjectKind::relativeAxis) return;
    for (auto it = buffer.rbegin(); it != buffer.rend(); ++it)
      if (it->offset == offset) {
        // Motion is a signed step kept in unsigned bits, and wrapping addition sums it correctly:
        // 5 joined by -3 (0xFFFFFFFD) gives 2. The joined event keeps its older time stamp.
        it->data += data;
        return;
      }
  }
};

namespace {

// Events the program put into SDL's queue itself (scripted runs) carry this mark in a field SDL leaves alone: the
// mouse id, or the key's unused word.
constexpr uint32_t kPushedMark = 0x51E1D0F7;

// Only key, mouse motion and mouse button events can carry the mark; for other types the answer is
// false, so they count as happening now.
bool pushedByProgram(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return e.key.keysym.unused == kPushedMark;
    case SDL_MOUSEMOTION:
      return e.motion.which == kPushedMark;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return e.button.which == kPushedMark;
    default:
      return false;
  }
}

// A player's event happens when it comes in. A pushed one is stamped a minute back, which the input update takes as
// the moment of its previous update, as the scripted devices of headless runs are: a key pushed on a frame counts
// as held for that whole frame, however long the frame took.
uint32_t stampOf(const SDL_Event& e) {
  // With the clock at 100000, a pushed event is stamped 40000 and a player's event 100000.
  constexpr uint32_t kPushedBeforeMs = 60000;
  return clock().milliseconds() - (pushedByProgram(e) ? kPushedBeforeMs : 0);
}

struct ScanCode {
  SDL_Scancode scancode;
  uint8_t code;
};

// SDL scancodes paired with the input layer's key codes, used in both directions. Two scancodes
// may share a code, as both backslash entries give 43; pushSdlKey goes from code to scancode and
// takes the first match, so their order matters.
constexpr ScanCode kScanCodes[] = {
    {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_W, 17},
    {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},
    {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_NONUSHASH, 43},
    {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_PRINTSCREEN, 183},
    {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_HOME, 199},
    {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_DELETE, 211},
    {SDL_SCANCODE_END, 207},
    {SDL_SCANCODE_PAGEDOWN, 209},
    {SDL_SCANCODE_RIGHT, 205},
    {SDL_SCANCODE_LEFT, 203},
    {SDL_SCANCODE_DOWN, 208},
    {SDL_SCANCODE_UP, 200},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_ENTER, 156},
    {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86},
    {SDL_SCANCODE_APPLICATION, 221},
    {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_LGUI, 219},
    {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_RGUI, 220},
};

// Spreads the pairs into an array indexed by scancode, so a key event needs no search. Entries
// without a pair stay 0, which means no key code; no real key may therefore use code 0.
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> makeScanTable() {
  std::array<uint8_t, SDL_NUM_SCANCODES> table{};
  for (const ScanCode& s : kScanCodes) table[s.scancode] = s.code;
  return table;
}

constexpr std::array<uint8_t, SDL_NUM_SCANCODES> kScanTable = makeScanTable();

// Indexed by axis offset / 4, like kAxisNames below: each axis takes four bytes in the joystick
// format, so offset 8 is entry 2, the Z axis. The two tables must keep the same order.
constexpr InputObjectClass kAxisClasses[] = {
    InputObjectClass::xAxis,     InputObjectClass::yAxis,     InputObjectClass::zAxis,  InputObjectClass::xRotation,
    InputObjectClass::yRotation, InputObjectClass::zRotation, InputObjectClass::slider, InputObjectClass::slider};
constexpr const char* kAxisNames[] = {"X Axis",     "Y Axis",     "Z Axis",   "X Rotation",
                                      "Y Rotation", "Z Rotation", "Slider 0", "Slider 1"};
// The length of both tables above; axes beyond it are neither declared nor reported.
constexpr int kJoyAxes = 8;

// Controller axes in the joystick format: left stick X/Y, triggers as Z and Z rotation, right stick as the
// X and Y rotations.
uint32_t controllerAxisOffset(int axis) {
  // controllerAxisOfOffset searches this mapping for the reverse direction, so each axis needs an
  // offset of its own.
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      return kPadLeftX;
    case SDL_CONTROLLER_AXIS_LEFTY:
      return kPadLeftY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      return kPadLeftTrigger;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      return kPadRightX;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      return kPadRightY;
    default:
      return kPadRightTrigger;
  }
}
// A controller button's number is its place after kJoyButton0: SDL's order is the pad layout's.
static_assert(SDL_CONTROLLER_BUTTON_A == int(PadButton::a) && SDL_CONTROLLER_BUTTON_START == int(PadButton::start) &&
              SDL_CONTROLLER_BUTTON_LEFTSHOULDER == int(PadButton::leftShoulder) &&
              SDL_CONTROLLER_BUTTON_DPAD_RIGHT == int(PadButton::dpadRight));

// SDL numbers the middle button before the right one, while the layer wants left, right, middle,
// extra. Buttons past these four give -1 and are ignored by the caller. pushSdlMouseButton holds
// the same order in reverse.
int mouseButtonIndex(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    case SDL_BUTTON_X1:
      return 3;
    default:
      return -1;
  }
}

InputGuid toGuid(SDL_JoystickGUID guid) {
  InputGuid out;
  std::copy(std::begin(guid.data), std::end(guid.data), out.begin());
  return out;
}

// The SDL GUID names a model; the n-th pad of the same model gets n folded into its last byte.
std::vector<InputGuid> joystickGuids() {
  std::vector<InputGuid> models, guids;
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    const InputGuid model = toGuid(SDL_JoystickGetDeviceGUID(i));
    InputGuid guid = model;
    // The model is counted before it is added to the list, so the first pad keeps its GUID
    // unchanged. With a last byte of 5, the first pad of a model gets 5, the second 5 ^ 1 = 4, the
    // third 5 ^ 2 = 7.
    guid[15] = static_cast<uint8_t>(guid[15] ^ std::count(models.begin(), models.end(), model));
    models.push_back(model);
    guids.push_back(guid);
  }
  // Entry i belongs to SDL device index i; devices and create rely on that.
  return guids;
}

// A thin handle on shared state. Handles created for the keyboard, or for the mouse, use one
// state, so events read through one are gone for the other. The SdlInput is held by reference and
// must outlive the handle.
class SdlDevice final : public InputDevice {
 public:
  SdlDevice(std::shared_ptr<SdlDeviceState> state, const SdlInput& input) : state_(std::move(state)), input_(input) {}
  const InputDeviceInfo& info() const override { return state_->info; }
  const std::vector<InputObject>& objects() const override { return state_->objects; }
  void setAxisRange(int32_t minimum, int32_t maximum) override {
    state_->rangeMin = minimum;
    state_->rangeMax = maximum;
  }
  void setDeadZone(uint32_t deadZone) override { state_->deadZone = deadZone; }
  void setSaturation(uint32_t saturation) override { state_->saturation = saturation; }
  // Nothing to fetch: events reach the buffer through SdlInput::inputEvent as the pump delivers
  // them.
  void poll() override {}
  bool acquire() override {
    // A failed attempt also clears the flag, so later reads report notAcquired.
    state_->acquired = input_.focused() && !state_->removed;
    if (!state_->acquired) return false;
    // Relative mode keeps motion coming when the pointer would stop at a screen edge; setFocus
    // turns it off again.
    if (state_->info.type == InputDeviceType::mouse) SDL_SetRelativeMouseMode(SDL_TRUE);
    // This must follow setting acquired, since push drops events on a device that is not acquired.
    for (const uint32_t offset : state_->releaseOnAcquire) state_->push(offset, 0);
    state_->releaseOnAcquire.clear();
    return true;
  }
  InputRead read(std::span<InputEvent> out, size_t& count, bool peek) override {
    count = 0;
    if (!state_->acquired) return InputRead::notAcquired;
    auto& buffer = state_->buffer;
    // Takes the oldest events that fit: with five queued and room for three, three are copied and
    // two remain for the next read. With peek all five remain.
    count = std::min(out.size(), buffer.size());
    std::copy_n(buffer.begin(), count, out.begin());
    if (!peek) buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
    return InputRead::ok;
  }
  InputRead keyboardState(std::span<uint8_t, 256> out) override {
    if (!state_->acquired) return InputRead::notAcquired;
    // The table follows events as they are queued, not as they are read, so it can be ahead of
    // what read has returned so far.
    std::copy_n(state_->keys, 256, out.begin());
    return InputRead::ok;
  }

 private:
  std::shared_ptr<SdlDeviceState> state_;
  const SdlInput& input_;
};

std::shared_ptr<SdlDeviceState> makeKeyboard() {
  auto state = std::make_shared<SdlDeviceState>();
  state->info = {InputDeviceType::keyboard, 0, "Keyboard", "Keyboard", kSystemKeyboardGuid};
  state->objects = keyboardObjects();
  return state;
}

std::shared_ptr<SdlDeviceState> makeMouse() {
  auto state = std::make_shared<SdlDeviceState>();
  state->info = {InputDeviceType::mouse, 0, "Mouse", "Mouse", kSystemMouseGuid};
  state->objects = {{kMouseX, InputObjectKind::relativeAxis, InputObjectClass::xAxis, "X Axis"},
                    {kMouseY, InputObjectKind::relativeAxis, InputObjectClass::yAxis, "Y Axis"},
                    {kMouseWheel, InputObjectKind::relativeAxis, InputObjectClass::zAxis, "Wheel"}};
  // Button b sits at kMouseButton0 + b, the same sum inputEvent uses for button events.
  for (int b = 0; b < kMouseButtons; ++b)
    state->objects.push_back(
        {kMouseButton0 + b, InputObjectKind::pushButton, InputObjectClass::button, "Button " + std::to_string(b)});
  return state;
}

// Declares what the device can report; the offsets must match those axisEvent and buttonEvent
// compute. The controller or joystick must already be open. A controller uses the pad layout, a
// plain joystick its axes and buttons in SDL's order.
void addJoystickObjects(SdlDeviceState& state) {
  if (state.controller) {
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
      const uint32_t offset = controllerAxisOffset(a);
      state.objects.push_back(
          {offset, InputObjectKind::absoluteAxis, kAxisClasses[offset / 4], kAxisNames[offset / 4]});
    }
    for (int b = 0; b < std::min<int>(SDL_CONTROLLER_BUTTON_MAX, kJoyButtons); ++b) {
      // SDL may have no name for a button, in which case it is called by its number.
      const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b));
      state.objects.push_back({kJoyButton0 + b, InputObjectKind::pushButton, InputObjectClass::button,
                               name ? name : "Button " + std::to_string(b)});
    }
    return;
  }
  // A stick with ten axes declares the first eight; axisEvent ignores the other two.
  const int axes = std::min(SDL_JoystickNumAxes(state.joystick), kJoyAxes);
  for (int a = 0; a < axes; ++a)
    state.objects.push_back({uint32_t(4 * a), InputObjectKind::absoluteAxis, kAxisClasses[a], kAxisNames[a]});
  const int buttons = std::min(SDL_JoystickNumButtons(state.joystick), kJoyButtons);
  for (int b = 0; b < buttons; ++b)
    state.objects.push_back(
        {kJoyButton0 + b, InputObjectKind::pushButton, InputObjectClass::button, "Button " + std::to_string(b)});
}

}  // namespace

uint8_t keyCodeOfScancode(int scancode) {
  // The check keeps an out-of-range scancode from reading outside the table; it gets 0, like a key
  // without a code.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return kScanTable[scancode];
}

// Keyboard and mouse states exist for the backend's whole life, whereas joystick states are made
// in create.
SdlInput::SdlInput() : keyboard_(makeKeyboard()), mouse_(makeMouse()) {}

SdlInput::~SdlInput() = default;

void SdlInput::start(void* window) {
  // Acquisition follows the focus here; SDL must not drop pad events on its own while we lack it.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
  // A new window's flags say where the focus is; after that its focus events do.
  if (window == window_) return;
  window_ = window;
  SDL_Window* w = static_cast<SDL_Window*>(window);
  // Without a window, focus on any of the program's windows counts.
  focused_ = w ? (SDL_GetWindowFlags(w) & SDL_WINDOW_INPUT_FOCUS) != 0 : SDL_GetKeyboardFocus() != nullptr;
}

// The list is built anew from SDL on each call, keyboard and mouse first, so a pad plugged in
// later shows up without any bookkeeping here.
std::vector<InputDeviceInfo> SdlInput::devices() {
  std::vector<InputDeviceInfo> list = {keyboard_->info, mouse_->info};
  const std::vector<InputGuid> guids = joystickGuids();
  for (int i = 0; i < static_cast<int>(guids.size()); ++i) {
    InputDeviceInfo info;
    info.type = SDL_IsGameController(i) ? InputDeviceType::gamepad : InputDeviceType::joystick;
    const char* name = SDL_JoystickNameForIndex(i);
    info.product = name ? name : "Joystick";
    // The number counts from 1 across all joysticks, not per model: a pad at SDL index 1 ends in
    // #2.
    info.instance = info.product + " #" + std::to_string(i + 1);
    info.guid = guids[i];
    list.push_back(info);
  }
  return list;
}

// Returns null for a GUID that is not listed now or a device SDL cannot open. Joystick GUIDs are
// computed the same way as in devices, so one taken from that list matches here while the set of
// devices is unchanged.
std::unique_ptr<InputDevice> SdlInput::create(const InputGuid& guid) {
  if (guid == kSystemKeyboardGuid) return std::make_unique<SdlDevice>(keyboard_, *this);
  if (guid == kSystemMouseGuid) return std::make_unique<SdlDevice>(mouse_, *this);
  const std::vector<InputGuid> guids = joystickGuids();
  for (int i = 0; i < static_cast<int>(guids.size()); ++i) {
    if (guids[i] != guid) continue;
    auto state = std::make_shared<SdlDeviceState>();
    for (const InputDeviceInfo& info : devices())
      if (info.guid == guid) state->info = info;
    if (SDL_IsGameController(i)) {
      state->controller = SDL_GameControllerOpen(i);
      // A failed open leaves joystick null, so the single check below covers both kinds of device.
      state->joystick = state->controller ? SDL_GameControllerGetJoystick(state->controller) : nullptr;
    } else {
      state->joystick = SDL_JoystickOpen(i);
    }
    if (!state->joystick) return nullptr;
    addJoystickObjects(*state);
    // A joystick opened while the window has the focus collects events right away; keyboard and
    // mouse wait for acquire.
    state->acquired = focused_;
    // Keyed by instance id because SDL's events name the device by it; the index i is only a place
    // in the current list and can shift when devices come or go.
    joysticks_[SDL_JoystickInstanceID(state->joystick)] = state;
    return std::make_unique<SdlDevice>(state, *this);
  }
  return nullptr;
}

// Gaining the focus only sets the flag; each device stays unacquired until its handle's acquire is
// called. Losing it takes effect at once on all devices.
void SdlInput::setFocus(bool focused) {
  focused_ = focused;
  if (focused) return;
  // Losing the focus unacquires every device. The releases of what was held never come, so they are sent
  // when the device is acquired again; held signals do not stick.
  auto unacquire = [](SdlDeviceState& state) {
    state.acquired = false;
    state.buffer.clear();
    // The held offsets must be collected before the table is cleared below. If key 30 was down,
    // the next acquire queues offset 30 with data 0.
    for (uint32_t offset = 0; offset < 256; ++offset)
      if (state.keys[offset]) state.releaseOnAcquire.push_back(offset);
    std::fill(std::begin(state.keys), std::end(state.keys), 0);
  };
  unacquire(*keyboard_);
  unacquire(*mouse_);
  for (auto& [id, state] : joysticks_) unacquire(*state);
  if (SDL_GetRelativeMouseMode()) SDL_SetRelativeMouseMode(SDL_FALSE);
}

// Null for an instance that create has not opened; its events are then ignored.
std::shared_ptr<SdlDeviceState> SdlInput::joystickState(int32_t instance) const {
  const auto it = joysticks_.find(instance);
  return it == joysticks_.end() ? nullptr : it->second;
}

void SdlInput::axisEvent(int32_t instance, int axis, int32_t raw, bool controller) {
  const auto state = joystickState(instance);
  // SDL reports a controller's motion twice, as a joystick event and as a controller event. Only
  // the family that fits the opened device passes, so a motion is queued once and with the right
  // offset.
  if (!state || (state->controller != nullptr) != controller) return;
  uint32_t offset;
  if (controller) {
    offset = controllerAxisOffset(axis);
  } else {
    if (axis >= kJoyAxes) return;
    offset = uint32_t(4 * axis);
  }
  const int32_t value =
      scaleAxis(raw, -32768, 32767, state->rangeMin, state->rangeMax, state->deadZone, state->saturation);
  // The scaled value can be negative and travels as its unsigned bit pattern; a reader casts it
  // back to int32_t.
  state->push(offset, static_cast<uint32_t>(value));
}

void SdlInput::buttonEvent(int32_t instance, int button, bool down, bool controller) {
  const auto state = joystickState(instance);
  // The same choice of event family as in axisEvent. Buttons past kJoyButtons have no declared
  // object and are dropped.
  if (!state || (state->controller != nullptr) != controller || button >= kJoyButtons) return;
  state->push(kJoyButton0 + button, down ? kDataDown : 0);
}

// Returns true for input events even when they queue nothing, such as key repeats or events of an
// unopened pad, and false for the rest, including the window events it acts on.
bool SdlInput::inputEvent(const PumpEvent& event) {
  if (!event.native) return false;
  const SDL_Event& e = *static_cast<const SDL_Event*>(event.native);
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Repeats are dropped, so a held key gives one down event and one release.
      if (e.key.repeat) return true;
      const uint8_t code = keyCodeOfScancode(e.key.keysym.scancode);
      if (!code || !keyboard_->acquired) return true;
      keyboard_->push(code, e.type == SDL_KEYDOWN ? kDataDown : 0, stampOf(e));
      return true;
    }
    case SDL_MOUSEMOTION:
      // One SDL motion becomes up to two events, one per axis, with unmoved axes left out. A step
      // of -3 is stored as 0xFFFFFFFD.
      if (e.motion.xrel) mouse_->push(kMouseX, static_cast<uint32_t>(e.motion.xrel), stampOf(e));
      if (e.motion.yrel) mouse_->push(kMouseY, static_cast<uint32_t>(e.motion.yrel), stampOf(e));
      return true;
    case SDL_MOUSEWHEEL: {
      // A flipped wheel reports its steps with reversed sign, so they are turned back to give the
      // same direction on either setting.
      const int32_t notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (notches) mouse_->push(kMouseWheel, static_cast<uint32_t>(notches * kWheelNotch));
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int index = mouseButtonIndex(e.button.button);
      if (index >= 0) mouse_->push(kMouseButton0 + index, e.type == SDL_MOUSEBUTTONDOWN ? kDataDown : 0, stampOf(e));
      return true;
    }
    case SDL_JOYAXISMOTION:
      axisEvent(e.jaxis.which, e.jaxis.axis, e.jaxis.value, false);
      return true;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      buttonEvent(e.jbutton.which, e.jbutton.button, e.type == SDL_JOYBUTTONDOWN, false);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      axisEvent(e.caxis.which, e.caxis.axis, e.caxis.value, true);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      buttonEvent(e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN, true);
      return true;
    case SDL_JOYDEVICEREMOVED:
      if (const auto state = joystickState(e.jdevice.which)) {
        // The state stays in the map and in its handles, but removed blocks both push and acquire
        // from here on.
        state->removed = true;
        state->acquired = false;
      }
      return true;
    // No work is needed for added devices, as devices and create ask SDL for the current list.
    // Balls and hats are not part of the declared objects.
    case SDL_JOYDEVICEADDED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEREMAPPED:
    case SDL_JOYBALLMOTION:
    case SDL_JOYHATMOTION:
      return true;
    case SDL_WINDOWEVENT:
      // The host sees window events too; the focus decides acquisition.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) setFocus(true);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) setFocus(false);
      return false;
    default:
      return false;
  }
}

// Queues a marked key event that comes back through inputEvent like a real one. Only the fields
// read there, plus state and time, are filled in. A code missing from the table gives false.
bool pushSdlKey(uint8_t code, bool down) {
  for (const ScanCode& k : kScanCodes)
    if (k.code == code) {
      SDL_Event e{};
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.scancode = k.scancode;
      e.key.keysym.unused = kPushedMark;
      e.key.timestamp = SDL_GetTicks();
      // SDL_PushEvent returns 1 when the event was queued, 0 when a filter took it out and a
      // negative value on error; only 1 counts as success.
      return SDL_PushEvent(&e) == 1;
    }
  return false;
}

bool pushSdlMouseMove(int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  e.motion.which = kPushedMark;
  e.motion.timestamp = SDL_GetTicks();
  return SDL_PushEvent(&e) == 1;
}

bool pushSdlMouseButton(int index, bool down) {
  // The inverse of mouseButtonIndex: index 1 is the right button and comes back from there as 1.
  constexpr uint8_t kButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1};
  if (index < 0 || index >= 4) return false;
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = kButtons[index];
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.which = kPushedMark;
  e.button.timestamp = SDL_GetTicks();
  return SDL_PushEvent(&e) == 1;
}

// Changes only this layer's idea of the focus, when inputEvent handles the event; SDL's own focus
// state is not touched.
bool pushSdlFocus() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  e.window.timestamp = SDL_GetTicks();
  return SDL_PushEvent(&e) == 1;
}

namespace {
// The one virtual pad of the program, null until attached. It is returned by reference so that
// attachSdlVirtualPad can store into it.
SDL_Joystick*& virtualPad() {
  static SDL_Joystick* pad = nullptr;
  return pad;
}
// Inverse of controllerAxisOffset, or -1 for an offset that is no controller axis.
int controllerAxisOfOffset(uint32_t offset) {
  for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
    if (controllerAxisOffset(a) == offset) return a;
  return -1;
}
}  // namespace

// May be called again: once a pad is attached, further calls just return true.
bool attachSdlVirtualPad() {
  if (virtualPad()) return true;
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return false;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = kPadButtons;
  // One bit per axis present: six axes give 0x3F.
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  desc.button_mask = (1u << kPadButtons) - 1;
  desc.name = "Scripted pad";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index < 0) return false;
  // The pad must be open before the trigger calls below, which fail while virtualPad is null.
  virtualPad() = SDL_JoystickOpen(index);
  if (!virtualPad()) return false;
  // The triggers rest at the bottom of their axis.
  setSdlVirtualPadAxis(kPadLeftTrigger, 0);
  setSdlVirtualPadAxis(kPadRightTrigger, 0);
  return true;
}

bool setSdlVirtualPadAxis(uint32_t axisOffset, float position) {
  const int axis = controllerAxisOfOffset(axisOffset);
  if (!virtualPad() || axis < 0) return false;
  const bool trigger = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  const float p = std::clamp(position, trigger ? 0.0f : -1.0f, 1.0f);
  // Sticks use two factors because the 16-bit range is uneven: -1 gives -32768 and 1 gives 32767.
  // A trigger spreads 0..1 over the whole range, so 0 gives -32768 and 1 gives 32767. The clamp
  // above keeps the result within Sint16.
  const float raw = trigger ? -32768.0f + p * 65535.0f : (p < 0 ? p * 32768.0f : p * 32767.0f);
  return SDL_JoystickSetVirtualAxis(virtualPad(), axis, Sint16(std::lround(raw))) == 0;
}

bool setSdlVirtualPadButton(int button, bool down) {
  if (!virtualPad() || button < 0 || button >= kPadButtons) return false;
  return SDL_JoystickSetVirtualButton(virtualPad(), button, down ? SDL_PRESSED : SDL_RELEASED) == 0;
}

void installSdlInput() {
  // Static because the seam and the event pump keep using it after this function returns; later
  // calls install the same object again.
  static SdlInput sdl;
  inputSeam().install(&sdl);
  setInputEventSink(&sdl);
  installSdlEvents();
}

}  // namespace platform
