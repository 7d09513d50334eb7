// Input layer: keyboard, mouse and joystick devices with buffered events, as the engine's input module reads
// them. Backends: scripted (tests, headless runs) and SDL2 (input_sdl.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/seam.h"

namespace platform {

// A device's identity, in the 16-byte layout saved bindings store (u32, u16, u16, 8 bytes; little-endian).
using InputGuid = std::array<uint8_t, 16>;

enum class InputDeviceType { keyboard, mouse, joystick, gamepad, other };

enum class InputObjectKind { pushButton, toggleButton, relativeAxis, absoluteAxis };

enum class InputObjectClass { other, xAxis, yAxis, zAxis, xRotation, yRotation, zRotation, slider, button, key };

// One button, key or axis: its offset in the device's data format, which is what events carry.
struct InputObject {
  uint32_t offset = 0;
  InputObjectKind kind = InputObjectKind::pushButton;
  InputObjectClass objectClass = InputObjectClass::other;
  std::string name;
};

struct InputDeviceInfo {
  InputDeviceType type = InputDeviceType::other;
  uint32_t rawType = 0;  // the backend's own type number, for the log when the type is unknown
  std::string product, instance;
  InputGuid guid{};
};

// One buffered event: object offset, data (buttons: 0x80 down, 0 up; axes: value or movement), stamp in the
// clock layer's milliseconds.
struct InputEvent {
  uint32_t offset = 0;
  uint32_t data = 0;
  uint32_t timeMs = 0;
};

// Every device buffers this many events; a full buffer drops further ones (the mouse adds motion instead).
inline constexpr size_t kInputBufferSize = 50;

// Mouse and joystick data-format offsets.
inline constexpr uint32_t kMouseX = 0, kMouseY = 4, kMouseWheel = 8, kMouseButton0 = 12;
inline constexpr int kMouseButtons = 4;
inline constexpr int32_t kWheelNotch = 120;
inline constexpr uint32_t kJoyX = 0, kJoyY = 4, kJoyZ = 8, kJoyRx = 12, kJoyRy = 16, kJoyRz = 20, kJoySlider0 = 24,
                          kJoySlider1 = 28, kJoyButton0 = 48;
inline constexpr int kJoyButtons = 32;
inline constexpr uint32_t kDataDown = 0x80;

// A game controller in the joystick format, as every backend lays it out: the left stick on X and Y, the right
// stick on the X and Y rotations, the left trigger on Z and the right one on the Z rotation (a trigger rests at the
// centre of its range and goes positive when pulled); its buttons from kJoyButton0 in this order.
inline constexpr uint32_t kPadLeftX = kJoyX, kPadLeftY = kJoyY, kPadRightX = kJoyRx, kPadRightY = kJoyRy,
                          kPadLeftTrigger = kJoyZ, kPadRightTrigger = kJoyRz;
enum class PadButton : uint32_t {
  a,
  b,
  x,
  y,
  back,
  guide,
  start,
  leftStick,
  rightStick,
  leftShoulder,
  rightShoulder,
  dpadUp,
  dpadDown,
  dpadLeft,
  dpadRight
};
inline constexpr int kPadButtons = 15;
inline constexpr uint32_t padButtonOffset(PadButton b) { return kJoyButton0 + static_cast<uint32_t>(b); }
// The pad's axes by name ("leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"), false for another.
bool padAxisOffset(std::string_view name, uint32_t& offset);

// The fixed identities of the system keyboard and mouse (saved bindings name them).
inline constexpr InputGuid kSystemKeyboardGuid = {0x01, 0x00, 0x4c, 0x51, 0x55, 0x45, 0x4d, 0x4b,
                                                  'q',  'u',  'e',  'l',  'm',  'k',  'b',  'd'};
inline constexpr InputGuid kSystemMouseGuid = {0x02, 0x00, 0x4c, 0x51, 0x55, 0x45, 0x4d, 0x4d,
                                               'q',  'u',  'e',  'l',  'm',  'm',  's',  'e'};

enum class InputRead { ok, notAcquired };

class InputDevice {
 public:
  virtual ~InputDevice() = default;
  virtual const InputDeviceInfo& info() const = 0;
  // Buttons and keys once, axes once, in the device's own order.
  virtual const std::vector<InputObject>& objects() const = 0;
  // Absolute axes report values in [minimum, maximum]; dead zone and saturation in 1/10000 of the half range.
  virtual void setAxisRange(int32_t minimum, int32_t maximum) = 0;
  virtual void setDeadZone(uint32_t deadZone) = 0;
  virtual void setSaturation(uint32_t saturation) = 0;
  virtual void poll() = 0;
  // May fail (no focus); events that happen while the device is not acquired are lost.
  virtual bool acquire() = 0;
  // Copies up to out.size() buffered events, oldest first; a peek leaves them in the buffer.
  virtual InputRead read(std::span<InputEvent> out, size_t& count, bool peek) = 0;
  // Keyboard only: 256 bytes by key code, 0x80 = down.
  virtual InputRead keyboardState(std::span<uint8_t, 256> out) = 0;

  const InputObject* objectAt(uint32_t offset) const;
};

class Input {
 public:
  virtual ~Input() = default;
  // The window whose focus the devices follow (null: none).
  virtual void start(void* window) = 0;
  // The attached devices, the system keyboard first.
  virtual std::vector<InputDeviceInfo> devices() = 0;
  // Null when the device cannot be created.
  virtual std::unique_ptr<InputDevice> create(const InputGuid& guid) = 0;
};

Seam<Input>& inputSeam();
inline Input& input() { return inputSeam().get(); }

// Scales a raw axis reading in [rawMin, rawMax] to [minimum, maximum] and applies dead zone and saturation
// (1/10000 of the half range around the centre).
int32_t scaleAxis(int32_t raw, int32_t rawMin, int32_t rawMax, int32_t minimum, int32_t maximum, uint32_t deadZone,
                  uint32_t saturation);

}  // namespace platform
