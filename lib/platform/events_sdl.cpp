// Event pump, SDL2 backend: SDL's event queue as the pump's source.
#include "platform/events_sdl.h"

#include <SDL.h>

#include "platform/input_sdl.h"
#include "platform/text_1252.h"

namespace platform {

// Translates SDL's events into pump events. Each poll fills the one SDL_Event the source owns and
// points the pump event's native field at it, so that pointer shows the right event only until the
// next poll.
struct SdlEventSource::Current {
  SDL_Event event;
};

SdlEventSource::SdlEventSource() : current_(std::make_unique<Current>()) {}
SdlEventSource::~SdlEventSource() = default;

bool SdlEventSource::poll(PumpEvent& out) {
  SDL_Event& e = current_->event;
  if (!SDL_PollEvent(&e)) return false;
  // The pump reuses one PumpEvent, so without this reset the last event's text, key or repeat flag
  // would carry over.
  out = PumpEvent{};
  out.native = &e;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out.type = e.type == SDL_KEYDOWN ? PumpEvent::Type::keyDown : PumpEvent::Type::keyUp;
      out.key = keyCodeOfScancode(e.key.keysym.scancode);
      out.repeat = e.key.repeat != 0;
      break;
    case SDL_TEXTINPUT:
      out.type = PumpEvent::Type::text;
      out.text = utf8ToWindows1252(e.text.text);
      break;
    case SDL_QUIT:
      out.type = PumpEvent::Type::quit;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          out.type = PumpEvent::Type::quit;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
          out.type = PumpEvent::Type::focus;
          out.active = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          out.type = PumpEvent::Type::focus;
          out.active = false;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  // True even for untranslated events, since false would tell the pump that the queue is empty.
  return true;
}

// With a null event SDL leaves what arrived in its queue, where poll then finds it.
void SdlEventSource::wait(int timeoutMs) { SDL_WaitEventTimeout(nullptr, timeoutMs); }

void SdlEventSource::textInput(bool on) {
  if (on)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

void installSdlEvents() {
  // Static, because the seam is given its address.
  static SdlEventSource source;
  eventSourceSeam().install(&source);
}

}  // namespace platform
