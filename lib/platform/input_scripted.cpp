// Input layer, scripted backend.
#include "platform/input_scripted.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "platform/input_keys.h"

namespace platform {
namespace {

// Plays queued events back as if devices had produced them. A test adds devices and queues stamped
// events on them; create wraps a device in a handle that shares its state. The handle's poll, read
// and keyboardState first move events that are due by the clock from the pending queue to the
// buffer, and an event is discarded if the device is not acquired at that moment. The due test
// reads the wrapped difference as signed, so it survives clock overflow: stamp 5 against now
// 0xFFFFFFF0 gives 21, not yet due.
bool due(uint32_t timeMs, uint32_t now) { return static_cast<int32_t>(timeMs - now) <= 0; }

}  // namespace

// The layer's view of a scripted device; it shares the script's state, so it may outlive the test's backend.
class ScriptedDeviceHandle final : public InputDevice {
 public:
  explicit ScriptedDeviceHandle(std::shared_ptr<ScriptedInputDevice> device) : device_(std::move(device)) {}
  const InputDeviceInfo& info() const override { return device_->info_; }
  const std::vector<InputObject>& objects() const override { return device_->objects_; }
  void setAxisRange(int32_t minimum, int32_t maximum) override {
    // Stored on the shared device and used by later moveAxis calls; axis events already queued
    // keep the scale they were made with.
    device_->rangeMin = minimum;
    device_->rangeMax = maximum;
  }
  void setDeadZone(uint32_t deadZone) override { device_->deadZone = deadZone; }
  void setSaturation(uint32_t saturation) override { device_->saturation = saturation; }
  void poll() override {
    ++device_->polls;
    device_->deliverDue();
  }
  bool acquire() override {
    ++device_->acquires;
    // A failed attempt also ends an earlier acquisition.
    device_->acquired_ = !device_->acquireFails_;
    return device_->acquired_;
  }
  InputRead read(std::span<InputEvent> out, size_t& count, bool peek) override {
    // Set before the early return so that a caller that is not acquired sees zero events.
    count = 0;
    device_->deliverDue();
    if (!device_->acquired_) return InputRead::notAcquired;
    auto& buffer = device_->buffer_;
    count = std::min(out.size(), buffer.size());
    std::copy_n(buffer.begin(), count, out.begin());
    // Removes just what was copied: with 50 events buffered and room for 16, the oldest 16 go and
    // 34 stay for the next read.
    if (!peek) buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
    return InputRead::ok;
  }
  InputRead keyboardState(std::span<uint8_t, 256> out) override {
    device_->deliverDue();
    if (!device_->acquired_) return InputRead::notAcquired;
    std::copy_n(device_->keys_, 256, out.begin());
    return InputRead::ok;
  }

 private:
  std::shared_ptr<ScriptedInputDevice> device_;
};

ScriptedInputDevice& ScriptedInputDevice::object(uint32_t offset, InputObjectKind kind, InputObjectClass objectClass,
                                                 std::string name) {
  objects_.push_back({offset, kind, objectClass, std::move(name)});
  return *this;
}

// Queue in time order: delivery stops at the first event not yet due, so a late stamp holds back
// whatever was queued after it.
void ScriptedInputDevice::queue(uint32_t offset, uint32_t data, uint32_t timeMs) {
  pending_.push_back({offset, data, timeMs});
}

void ScriptedInputDevice::moveAxis(uint32_t offset, float position, uint32_t timeMs) {
  constexpr int32_t kTravel = 32767;
  // Position 0.5 becomes 16384, which a -1000..1000 range without dead zone and with saturation
  // 10000 turns into 500.
  const int32_t raw = static_cast<int32_t>(std::lround(std::clamp(position, -1.0f, 1.0f) * kTravel));
  const int32_t value = scaleAxis(raw, -kTravel, kTravel, rangeMin, rangeMax, deadZone, saturation);
  // Negative values travel as two's complement, so -1000 is queued as 4294966296 and a reader must
  // cast back to signed.
  queue(offset, static_cast<uint32_t>(value), timeMs);
}

void ScriptedInputDevice::deliverDue() {
  // Read once, so the whole batch is measured against the same time.
  const uint32_t now = clock().milliseconds();
  while (!pending_.empty() && due(pending_.front().timeMs, now)) {
    const InputEvent event = pending_.front();
    pending_.pop_front();
    if (!acquired_) continue;  // nobody listened: the event is lost
    buffer(event);
  }
}

void ScriptedInputDevice::buffer(const InputEvent& event) {
  // Done before the capacity check, so the key state stays current even when the event itself is
  // dropped. The offset test keeps the index inside the 256 bytes.
  if (info_.type == InputDeviceType::keyboard && event.offset < 256) keys_[event.offset] = event.data & kDataDown;
  if (buffer_.size() < kInputBufferSize) {
    buffer_.push_back(event);
    return;
  }
  // Full: relative motion joins the last event of its axis, anything else is dropped.
  const InputObject* object = nullptr;
  for (const InputObject& o : objects_)
    if (o.offset == event.offset) object = &o;
  if (!object || object->kind != InputObjectKind::relativeAxis) return;
  // Searches from the newest event back and keeps that event's stamp. Unsigned addition handles
  // negative motion: 3 plus 0xFFFFFFFB (-5) is 0xFFFFFFFE, or -2. If the axis has no event in the
  // buffer, the motion is dropped.
  for (auto it = buffer_.rbegin(); it != buffer_.rend(); ++it)
    if (it->offset == event.offset) {
      it->data += event.data;
      return;
    }
}

ScriptedInputDevice& ScriptedInput::addDevice(InputDeviceType type, std::string product, std::string instance,
                                              InputGuid guid) {
  InputDeviceInfo info;
  info.type = type;
  info.rawType = static_cast<uint32_t>(type);
  info.product = std::move(product);
  info.instance = std::move(instance);
  info.guid = guid;
  // The list holds shared pointers, so the returned reference stays good while more devices are
  // added.
  devices_.push_back(std::make_shared<ScriptedInputDevice>(std::move(info)));
  return *devices_.back();
}

ScriptedInputDevice& ScriptedInput::addKeyboard() {
  ScriptedInputDevice& keyboard = addDevice(InputDeviceType::keyboard, "Keyboard", "Keyboard", kSystemKeyboardGuid);
  for (InputObject& key : keyboardObjects()) keyboard.object(key.offset, key.kind, key.objectClass, key.name);
  return keyboard;
}

ScriptedInputDevice& ScriptedInput::addMouse() {
  ScriptedInputDevice& mouse = addDevice(InputDeviceType::mouse, "Mouse", "Mouse", kSystemMouseGuid);
  mouse.object(kMouseX, InputObjectKind::relativeAxis, InputObjectClass::xAxis, "X Axis")
      .object(kMouseY, InputObjectKind::relativeAxis, InputObjectClass::yAxis, "Y Axis")
      .object(kMouseWheel, InputObjectKind::relativeAxis, InputObjectClass::zAxis, "Wheel");
  for (int b = 0; b < kMouseButtons; ++b)
    mouse.object(kMouseButton0 + b, InputObjectKind::pushButton, InputObjectClass::button,
                 "Button " + std::to_string(b));
  return mouse;
}

ScriptedInputDevice& ScriptedInput::addJoystick(InputGuid guid, std::string product, int buttons) {
  ScriptedInputDevice& joystick = addDevice(InputDeviceType::joystick, product, product, guid);
  joystick.object(kJoyX, InputObjectKind::absoluteAxis, InputObjectClass::xAxis, "X Axis")
      .object(kJoyY, InputObjectKind::absoluteAxis, InputObjectClass::yAxis, "Y Axis");
  for (int b = 0; b < buttons; ++b)
    joystick.object(kJoyButton0 + b, InputObjectKind::pushButton, InputObjectClass::button,
                    "Button " + std::to_string(b));
  return joystick;
}

ScriptedInputDevice& ScriptedInput::addGamepad(InputGuid guid, std::string product) {
  ScriptedInputDevice& pad = addDevice(InputDeviceType::gamepad, product, product, guid);
  pad.object(kPadLeftX, InputObjectKind::absoluteAxis, InputObjectClass::xAxis, "leftx")
      .object(kPadLeftY, InputObjectKind::absoluteAxis, InputObjectClass::yAxis, "lefty")
      .object(kPadLeftTrigger, InputObjectKind::absoluteAxis, InputObjectClass::zAxis, "lefttrigger")
      .object(kPadRightX, InputObjectKind::absoluteAxis, InputObjectClass::xRotation, "rightx")
      .object(kPadRightY, InputObjectKind::absoluteAxis, InputObjectClass::yRotation, "righty")
      .object(kPadRightTrigger, InputObjectKind::absoluteAxis, InputObjectClass::zRotation, "righttrigger");
  // Buttons take consecutive offsets from kJoyButton0, so these 15 run from 48 to 62.
  for (int b = 0; b < kPadButtons; ++b)
    pad.object(padButtonOffset(PadButton(b)), InputObjectKind::pushButton, InputObjectClass::button,
               "Button " + std::to_string(b));
  return pad;
}

void ScriptedInput::remove(const InputGuid& guid) {
  // Only takes the device off the list; a handle created earlier still owns a share and goes on
  // working.
  std::erase_if(devices_, [&](const auto& d) { return d->info().guid == guid; });
}

std::vector<InputDeviceInfo> ScriptedInput::devices() {
  std::vector<InputDeviceInfo> list;
  for (const auto& d : devices_) list.push_back(d->info());
  return list;
}

std::unique_ptr<InputDevice> ScriptedInput::create(const InputGuid& guid) {
  for (const auto& d : devices_)
    if (d->info().guid == guid) {
      // A device set to fail ends the search, so the caller gets the same null as for an unknown
      // guid.
      if (d->createFails()) return nullptr;
      // Handles for the same device share one buffer and one acquired flag, so an event read
      // through one is gone for the others.
      return std::make_unique<ScriptedDeviceHandle>(d);
    }
  return nullptr;
}

}  // namespace platform
