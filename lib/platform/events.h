// Event pump: the one reader of SDL's event queue. Input events go to the input layer's SDL backend; text
// input (as Windows-1252) and the quit request wait for whoever reads them; other events go to the host.
#pragma once

#include <functional>
#include <string>
#include <string_view>

union SDL_Event;

namespace platform {

// Takes the input events of the pump; true when the event was consumed.
class InputEventSink {
 public:
  virtual ~InputEventSink() = default;
  virtual bool inputEvent(const SDL_Event& event) = 0;
};

// The sink that receives input events (null: none).
void setInputEventSink(InputEventSink* sink);
// Events that are neither input, text nor quit (window events and the like).
void setHostEventHandler(std::function<void(const SDL_Event&)> handler);

// Empties SDL's event queue, handing each event on.
void pumpEvents();
// The text typed since the last call, in Windows-1252.
std::string takeTextInput();
// True when a quit was requested since the last call.
bool takeQuitRequest();

// UTF-8 to Windows-1252; characters it cannot hold (and broken sequences) become '?'.
std::string utf8ToWindows1252(std::string_view utf8);

}  // namespace platform
