// Input layer, SDL2 backend: the system keyboard and mouse and every joystick or game controller, fed by the
// event pump (events.h); devices count as acquired while the window has the input focus.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "platform/events.h"
#include "platform/input.h"

namespace platform {

struct SdlDeviceState;

class SdlInput final : public Input, public InputEventSink {
 public:
  SdlInput();
  ~SdlInput() override;
  void start(void* window) override;
  std::vector<InputDeviceInfo> devices() override;
  std::unique_ptr<InputDevice> create(const InputGuid& guid) override;
  bool inputEvent(const PumpEvent& event) override;

  bool focused() const { return focused_; }

 private:
  void setFocus(bool focused);
  std::shared_ptr<SdlDeviceState> joystickState(int32_t instance) const;
  void axisEvent(int32_t instance, int axis, int32_t raw, bool controller);
  void buttonEvent(int32_t instance, int button, bool down, bool controller);

  void* window_ = nullptr;
  bool focused_ = false;
  std::shared_ptr<SdlDeviceState> keyboard_, mouse_;
  std::map<int32_t, std::shared_ptr<SdlDeviceState>> joysticks_;  // by SDL instance id
};

// The SDL key scancode's key code, 0 for none.
uint8_t keyCodeOfScancode(int scancode);

// Input put into SDL's event queue as the window system puts it there (scripted runs of the real program): a key of
// the input layer's table going down or up, a mouse step, mouse button 0..3, the window gaining the focus (the
// keyboard counts only while the window has it). False when SDL takes no event or the key has no scancode.
bool pushSdlKey(uint8_t code, bool down);
bool pushSdlMouseMove(int dx, int dy);
bool pushSdlMouseButton(int index, bool down);
bool pushSdlFocus();

// A virtual game controller on SDL's joystick layer for scripted runs of the real program (SDL's joystick parts are
// started for it): attached before the input layer lists its devices, it is read as a player's pad would be. Its
// axes are set by the pad layout's offsets (sticks -1..1, triggers 0..1), its buttons 0..14 in the layout's order.
// False when SDL refuses or no pad is attached.
bool attachSdlVirtualPad();
bool setSdlVirtualPadAxis(uint32_t axisOffset, float position);
bool setSdlVirtualPadButton(int button, bool down);

// Starts SDL's joystick and controller parts, installs the SDL backend in the input layer and as the pump's
// input sink, and SDL's event queue as the pump's source.
void installSdlInput();

}  // namespace platform
