// Fuzz target: the game host's scripted input reader (--input) on arbitrary text. A refused text leaves no
// event; an accepted one gives events whose fields are in range, window key-downs each followed by their key-up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/host/Gamemain_input.h"
#include "platform/input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<TXhostInputEvent> events;
  std::string error;
  using Type = platform::PumpEvent::Type;
  if (!GLhostReadInput(text, events, error)) {
    if (!events.empty() || error.rfind("line ", 0) != 0) __builtin_trap();
    return 0;
  }
  for (size_t i = 0; i < events.size(); ++i) {
    const TXhostInputEvent& e = events[i];
    if (e.frame < 0) __builtin_trap();
    switch (e.target) {
      case EXhostInputTarget::key:
        if (e.code < 1 || e.code > 255) __builtin_trap();
        continue;
      case EXhostInputTarget::mouseButton:
        if (e.code < 0 || e.code > 3) __builtin_trap();
        continue;
      case EXhostInputTarget::mouseMove:
        if (std::abs(e.dx) > kHostInputMaxMouseStep || std::abs(e.dy) > kHostInputMaxMouseStep) __builtin_trap();
        continue;
      case EXhostInputTarget::padAxis:
        if (!(e.position >= -1 && e.position <= 1)) __builtin_trap();
        continue;
      case EXhostInputTarget::padButton:
        if (e.code < 0 || e.code >= platform::kPadButtons) __builtin_trap();
        continue;
      case EXhostInputTarget::window:
        break;
    }
    if (e.event.type == Type::keyDown &&
        (e.event.key == 0 || i + 1 >= events.size() || events[i + 1].event.type != Type::keyUp))
      __builtin_trap();
    if (e.event.type == Type::text && (e.event.text.empty() || e.event.text.find('\n') != std::string::npos))
      __builtin_trap();
  }
  return 0;
}
