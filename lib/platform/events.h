// Event pump: the one reader of the window system's event queue. Each event goes first to the input sink (the
// input layer's backend, or a modal reader such as the console); text (in Windows-1252) and the quit request then
// wait for whoever reads them; other events go to the host. Where events come from is a backend: a queue the test
// fills (headless) or SDL's event queue (events_sdl).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/seam.h"

namespace platform {

// One event in the project's own terms.
struct PumpEvent {
  enum class Type { other, keyDown, keyUp, text, quit, focus };
  Type type = Type::other;
  bool active = false;  // focus: the window gained the input focus (lost it, or was minimised, when false)
  uint8_t key = 0;      // keyDown, keyUp: key code of input_keys.h (0: a key without one)
  bool repeat = false;  // keyDown: repeated while held
  std::string text;     // text: the typed characters in Windows-1252 (those it cannot hold are dropped)
  // The window system's own event while this one is handed on (an SDL_Event under SDL), for the backends that
  // read it; null for queued events.
  const void* native = nullptr;
};

// Where the pump's events come from.
class EventSource {
 public:
  virtual ~EventSource() = default;
  // The next waiting event; false when none waits.
  virtual bool poll(PumpEvent& event) = 0;
  // Blocks until an event may be waiting, at most timeoutMs.
  virtual void wait(int timeoutMs) = 0;
  // Switches the delivery of text events on or off.
  virtual void textInput(bool on) = 0;
};

// Headless: events queued by a test. Waiting with nothing queued raises a quit, as no one will ever type.
class QueuedEventSource final : public EventSource {
 public:
  void push(PumpEvent event) { queue_.push_back(std::move(event)); }
  void pushKey(uint8_t key);  // a key-down and its key-up
  void pushText(std::string windows1252);
  void pushQuit();
  void pushFocus(bool active);
  bool textInputOn() const { return text_; }

  bool poll(PumpEvent& event) override;
  void wait(int timeoutMs) override;
  void textInput(bool on) override { text_ = on; }

 private:
  std::deque<PumpEvent> queue_;
  bool text_ = false;
};

Seam<EventSource>& eventSourceSeam();

// Takes the input events of the pump; true when the event was consumed.
class InputEventSink {
 public:
  virtual ~InputEventSink() = default;
  virtual bool inputEvent(const PumpEvent& event) = 0;
};

// The sink that receives input events first (null: none); returns the one it replaced.
InputEventSink* setInputEventSink(InputEventSink* sink);
// The host's handler: it sees every key-down and text event (before the input sink, in arrival order, so a
// key queue keeps the window system's order), focus changes, and the events that are neither consumed input,
// text nor quit.
void setHostEventHandler(std::function<void(const PumpEvent&)> handler);

// Holds the host handler back for its lifetime, so that a modal reader (the console's line input) keeps the keys
// it takes; the handler in place before comes back at the end.
class HostHandlerHold {
 public:
  HostHandlerHold();
  ~HostHandlerHold();
  HostHandlerHold(const HostHandlerHold&) = delete;
  HostHandlerHold& operator=(const HostHandlerHold&) = delete;

 private:
  std::function<void(const PumpEvent&)> held_;
};

// Empties the source's queue, handing each event on.
void pumpEvents();
// Waits at most timeoutMs for an event, then pumps.
void waitEvents(int timeoutMs);
// Text events on or off, and whether they are on.
void setTextInput(bool on);
bool textInputOn();
// The text typed since the last call, in Windows-1252.
std::string takeTextInput();
// True when a quit was requested since the last call (and clears it); quitRequested only looks.
bool takeQuitRequest();
bool quitRequested();

// The window system's virtual-key code of a key code of input_keys.h (0 for a key without one).
uint8_t virtualKeyOfKey(uint8_t key);

}  // namespace platform
