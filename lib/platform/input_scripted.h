// Input layer, scripted backend: the test declares devices and their objects, queues events stamped in clock
// milliseconds (delivered once the clock reaches them) and makes acquisition fail.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/input.h"

namespace platform {

// The scripted game controller's identity (headless runs and the test harness).
inline constexpr InputGuid kScriptedPadGuid = {0x04, 0x00, 0x4c, 0x51, 0x55, 0x45, 0x4d, 0x50,
                                               'q',  'u',  'e',  'l',  'm',  'p',  'a',  'd'};

// One scripted device; the test keeps a reference and drives it.
class ScriptedInputDevice {
 public:
  explicit ScriptedInputDevice(InputDeviceInfo info) : info_(std::move(info)) {}

  ScriptedInputDevice& object(uint32_t offset, InputObjectKind kind, InputObjectClass objectClass, std::string name);
  // An event that happens at timeMs (clock layer milliseconds).
  void queue(uint32_t offset, uint32_t data, uint32_t timeMs);
  void press(uint32_t offset, uint32_t timeMs) { queue(offset, kDataDown, timeMs); }
  void release(uint32_t offset, uint32_t timeMs) { queue(offset, 0, timeMs); }
  // An absolute axis moved to `position` (-1..1 of its travel), reported in the range, dead zone and saturation
  // the layer set, as a real pad reports it.
  void moveAxis(uint32_t offset, float position, uint32_t timeMs);
  // While set, acquire fails; clearing it lets the next acquire succeed.
  void setAcquireFails(bool fails) { acquireFails_ = fails; }
  // Input lost: the next read reports it and the layer must acquire again.
  void loseAcquisition() { acquired_ = false; }
  void setCreateFails(bool fails) { createFails_ = fails; }
  bool createFails() const { return createFails_; }

  const InputDeviceInfo& info() const { return info_; }
  const std::vector<InputObject>& objects() const { return objects_; }
  // What the layer set.
  int32_t rangeMin = 0, rangeMax = 0;
  uint32_t deadZone = 0, saturation = 10000;
  int polls = 0, acquires = 0;

 private:
  friend class ScriptedDeviceHandle;
  void deliverDue();
  void buffer(const InputEvent& event);

  InputDeviceInfo info_;
  std::vector<InputObject> objects_;
  std::deque<InputEvent> pending_, buffer_;
  uint8_t keys_[256] = {};
  bool acquired_ = false, acquireFails_ = false, createFails_ = false;
};

class ScriptedInput final : public Input {
 public:
  ScriptedInputDevice& addDevice(InputDeviceType type, std::string product, std::string instance, InputGuid guid);
  // The system keyboard (every key of the project's key table) and mouse (axes X, Y, wheel; 4 buttons).
  ScriptedInputDevice& addKeyboard();
  ScriptedInputDevice& addMouse();
  // A joystick with absolute axes X and Y and `buttons` buttons.
  ScriptedInputDevice& addJoystick(InputGuid guid, std::string product, int buttons = 4);
  // A game controller in the pad layout of input.h: six absolute axes and kPadButtons buttons.
  ScriptedInputDevice& addGamepad(InputGuid guid, std::string product);
  // Unplugs a device: it is no longer listed nor created.
  void remove(const InputGuid& guid);

  void start(void* window) override { window_ = window; }
  std::vector<InputDeviceInfo> devices() override;
  std::unique_ptr<InputDevice> create(const InputGuid& guid) override;

  void* window() const { return window_; }

 private:
  std::vector<std::shared_ptr<ScriptedInputDevice>> devices_;
  void* window_ = nullptr;
};

}  // namespace platform
