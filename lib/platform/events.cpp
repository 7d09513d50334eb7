// Event pump: dispatch to the input sink, the text queue, the quit flag and the host; the queued backend.
#include "platform/events.h"

namespace platform {
namespace {

// Moves events from the installed source to whoever consumes them. Pumping polls the source until
// it is empty and dispatches each event before polling the next. An event the sink does not
// consume ends in the text buffer, the quit flag or the host's handler, all held in one shared
// state. The take functions clear what they return, so typed text and a quit request are handed
// out once.
struct PumpState {
  InputEventSink* sink = nullptr;
  std::function<void(const PumpEvent&)> host;
  std::string text;
  bool quit = false;
  bool textInput = false;
};

PumpState& pump() {
  static PumpState state;
  return state;
}

void dispatch(const PumpEvent& event) {
  PumpState& state = pump();
  // These two types reach the host even when the sink consumes them. The default branch tests the
  // flag again, so that an unconsumed key-down is not handed over twice.
  const bool seenByHost = event.type == PumpEvent::Type::keyDown || event.type == PumpEvent::Type::text;
  if (seenByHost && state.host) state.host(event);
  // A consumed event stops here: its text is not buffered, and a consumed quit does not raise the
  // flag.
  if (state.sink && state.sink->inputEvent(event)) return;
  switch (event.type) {
    case PumpEvent::Type::text:
      state.text += event.text;
      break;
    case PumpEvent::Type::quit:
      state.quit = true;
      break;
    default:
      if (state.host && !seenByHost) state.host(event);
      break;
  }
}

}  // namespace

void QueuedEventSource::pushKey(uint8_t key) {
  PumpEvent event;
  event.type = PumpEvent::Type::keyDown;
  event.key = key;
  push(event);
  // The first push queued a copy, so the same object can be turned into the key-up.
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

void QueuedEventSource::pushFocus(bool active) {
  PumpEvent event;
  event.type = PumpEvent::Type::focus;
  event.active = active;
  push(event);
}

// Text at the front is discarded, not held back, while text input is off; switching it on later
// does not bring it back.
bool QueuedEventSource::poll(PumpEvent& event) {
  // Text arrives only while text input is on, as from the window system.
  while (!queue_.empty() && !text_ && queue_.front().type == PumpEvent::Type::text) queue_.pop_front();
  if (queue_.empty()) return false;
  event = std::move(queue_.front());
  queue_.pop_front();
  return true;
}

void QueuedEventSource::wait(int) {
  // Returns at once whatever the timeout; the quit gives the pump that follows something to
  // dispatch.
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

void setTextInput(bool on) {
  // Recorded here because an EventSource can be told the setting but not asked for it.
  pump().textInput = on;
  eventSourceSeam().get().textInput(on);
}

bool textInputOn() { return pump().textInput; }

// A moved-from std::function has an unspecified value, so the handler is cleared explicitly for
// dispatch's test to fail.
HostHandlerHold::HostHandlerHold() : held_(std::move(pump().host)) { pump().host = nullptr; }

// Overwrites any handler set during the hold, so nested holds must end in reverse order.
HostHandlerHold::~HostHandlerHold() { pump().host = std::move(held_); }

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

uint8_t virtualKeyOfKey(uint8_t key) {
  // Set-1 key codes 0..88 in order, then the extended keys (code 128 + their second byte).
  static constexpr uint8_t kMain[89] = {
      0,    0x1B, '1',  '2',  '3',  '4',  '5',  '6',  '7',  '8',  '9',  '0',  0xBD, 0xBB, 0x08, 0x09, 'Q',  'W',
      'E',  'R',  'T',  'Y',  'U',  'I',  'O',  'P',  0xDB, 0xDD, 0x0D, 0x11, 'A',  'S',  'D',  'F',  'G',  'H',
      'J',  'K',  'L',  0xBA, 0xDE, 0xC0, 0x10, 0xDC, 'Z',  'X',  'C',  'V',  'B',  'N',  'M',  0xBC, 0xBE, 0xBF,
      0x10, 0x6A, 0x12, 0x20, 0x14, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x90, 0x91, 0x67,
      0x68, 0x69, 0x6D, 0x64, 0x65, 0x66, 0x6B, 0x61, 0x62, 0x63, 0x60, 0x6E, 0,    0,    0xE2, 0x7A, 0x7B};
  // Key 30 gives 'A' from the table; key 200 lies past its end and gives 0x26 from the switch.
  if (key < sizeof kMain) return kMain[key];
  switch (key) {
    case 156:
      return 0x0D;  // keypad Enter
    case 157:
      return 0x11;  // right Ctrl
    case 181:
      return 0x6F;  // keypad /
    case 183:
      return 0x2C;  // Print Screen
    case 184:
      return 0x12;  // right Alt
    case 197:
      return 0x13;  // Pause
    case 199:
      return 0x24;  // Home
    case 200:
      return 0x26;  // Up
    case 201:
      return 0x21;  // Page Up
    case 203:
      return 0x25;  // Left
    case 205:
      return 0x27;  // Right
    case 207:
      return 0x23;  // End
    case 208:
      return 0x28;  // Down
    case 209:
      return 0x22;  // Page Down
    case 210:
      return 0x2D;  // Insert
    case 211:
      return 0x2E;  // Delete
    case 219:
      return 0x5B;  // left Windows
    case 220:
      return 0x5C;  // right Windows
    case 221:
      return 0x5D;  // Menu
    default:
      return 0;
  }
}

}  // namespace platform
