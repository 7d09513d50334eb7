// Event pump, SDL2 backend: reads SDL's event queue; key events carry the key code of input_keys.h and the
// SDL_Event as their native event.
#pragma once

#include <memory>

#include "platform/events.h"

namespace platform {

class SdlEventSource final : public EventSource {
 public:
  SdlEventSource();
  ~SdlEventSource() override;
  bool poll(PumpEvent& event) override;
  void wait(int timeoutMs) override;
  void textInput(bool on) override;

 private:
  struct Current;
  std::unique_ptr<Current> current_;  // the event being handed on
};

// Installs SDL's event queue as the pump's source (SDL's video part must be started).
void installSdlEvents();

}  // namespace platform
