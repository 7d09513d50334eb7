// Event pump: dispatch to the input sink, the text queue, the quit flag and the host; the queued backend.
#include "platform/events.h"

namespace platform {
namespace {

struct PumpState {
  InputEventSink* sink = nullptr;
  std::function<void(const PumpEvent&)> host;
  std::string text;
  bool quit = false;
};

PumpState& pump() {
  static PumpState state;
  return state;
}

void dispatch(const PumpEvent& event) {
  PumpState& state = pump();
  if (state.sink && state.sink->inputEvent(event)) return;
  switch (event.type) {
    case PumpEvent::Type::text:
      state.text += event.text;
      break;
    case PumpEvent::Type::quit:
      state.quit = true;
      break;
    default:
      if (state.host) state.host(event);
      break;
  }
}

}  // namespace

void QueuedEventSource::pushKey(uint8_t key) {
  PumpEvent event;
  event.type = PumpEvent::Type::keyDown;
  event.key = key;
  push(event);
  event.type = PumpEvent::Type::keyUp;
  push(event);
}

void QueuedEventSource::pushText(std::string windows1252) {
  PumpEvent event;
  event.type = PumpEvent::Type::text;
  event.text = std::move(windows1252);
  push(std::move(event));
}

void QueuedEventSource::pushQuit() {
  PumpEvent event;
  event.type = PumpEvent::Type::quit;
  push(event);
}

bool QueuedEventSource::poll(PumpEvent& event) {
  // Text arrives only while text input is on, as from the window system.
  while (!queue_.empty() && !text_ && queue_.front().type == PumpEvent::Type::text) queue_.pop_front();
  if (queue_.empty()) return false;
  event = std::move(queue_.front());
  queue_.pop_front();
  return true;
}

void QueuedEventSource::wait(int) {
  if (queue_.empty()) pushQuit();
}

Seam<EventSource>& eventSourceSeam() {
  static QueuedEventSource queued;
  static Seam<EventSource> seam(queued);
  return seam;
}

InputEventSink* setInputEventSink(InputEventSink* sink) {
  InputEventSink* previous = pump().sink;
  pump().sink = sink;
  return previous;
}

void setHostEventHandler(std::function<void(const PumpEvent&)> handler) { pump().host = std::move(handler); }

void pumpEvents() {
  EventSource& source = eventSourceSeam().get();
  PumpEvent event;
  while (source.poll(event)) dispatch(event);
}

void waitEvents(int timeoutMs) {
  eventSourceSeam().get().wait(timeoutMs);
  pumpEvents();
}

void setTextInput(bool on) { eventSourceSeam().get().textInput(on); }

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

bool quitRequested() { return pump().quit; }

}  // namespace platform
