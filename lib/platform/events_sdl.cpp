// Event pump over SDL's event queue.
#include <SDL.h>

#include "platform/events.h"

namespace platform {
namespace {

struct PumpState {
  InputEventSink* sink = nullptr;
  std::function<void(const SDL_Event&)> host;
  std::string text;
  bool quit = false;
};

PumpState& pump() {
  static PumpState state;
  return state;
}

}  // namespace

void setInputEventSink(InputEventSink* sink) { pump().sink = sink; }

void setHostEventHandler(std::function<void(const SDL_Event&)> handler) { pump().host = std::move(handler); }

void pumpEvents() {
  PumpState& state = pump();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (state.sink && state.sink->inputEvent(event)) continue;
    switch (event.type) {
      case SDL_TEXTINPUT:
        state.text += utf8ToWindows1252(event.text.text);
        break;
      case SDL_QUIT:
        state.quit = true;
        break;
      default:
        if (state.host) state.host(event);
        break;
    }
  }
}

std::string takeTextInput() {
  std::string text;
  text.swap(pump().text);
  return text;
}

bool takeQuitRequest() {
  const bool quit = pump().quit;
  pump().quit = false;
  return quit;
}

}  // namespace platform
