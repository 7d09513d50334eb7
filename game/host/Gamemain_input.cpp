// Game host, scripted input: the event file reader and the feed into the queued event source.
#include "game/host/Gamemain_input.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "game/host/Gamemain.h"
#include "platform/clock.h"
#include "platform/input_scripted.h"

namespace {

// Largest frame number a line may name; it fits a 32-bit int.
constexpr int kMaxFrame = 100000000;

// Events loaded but not yet fed, in ascending frame order. GLhostLoadInput replaces the list and
// GLhostFeedInput removes entries from its front, relying on that order.
std::vector<TXhostInputEvent>& pending() {
  static std::vector<TXhostInputEvent> events;
  return events;
}

// Borrowed pointers, null until GLhostUseScriptedDevices sets them; feedDevice tests each one
// before use.
struct ScriptedDevices {
  platform::ScriptedInputDevice* keyboard = nullptr;
  platform::ScriptedInputDevice* mouse = nullptr;
  platform::ScriptedInputDevice* pad = nullptr;
};

ScriptedDevices& devices() {
  static ScriptedDevices d;
  return d;
}

// While this is non-null it takes precedence over the scripted devices in feedDevice.
TXhostDeviceFeed& deviceFeed() {
  static TXhostDeviceFeed feed = nullptr;
  return feed;
}

// Skips leading blanks, returns the next word and leaves `rest` at the blank behind it: "12 key
// 30" yields "12" and leaves " key 30". An empty result means the line is used up. The word is a
// view into the caller's text, not a copy.
std::string_view nextWord(std::string_view& rest) {
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  size_t n = 0;
  while (n < rest.size() && rest[n] != ' ' && rest[n] != '\t') ++n;
  const std::string_view word = rest.substr(0, n);
  rest.remove_prefix(n);
  return word;
}

bool number(std::string_view text, int& value, int min, int max) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole word has to be consumed, so "12x" fails, and so does the empty word of a missing
  // argument. `value` may already hold an out-of-range number when this returns false.
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && value >= min && value <= max;
}

bool position(std::string_view text, float& value) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  // Written as two positive comparisons, the range test also turns down a NaN, which from_chars
  // can parse.
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && value >= -1 && value <= 1;
}

// "pad <axis> <position>" or "pad button <n> down|up", after the word pad.
std::string readPad(std::string_view& rest, TXhostInputEvent& e) {
  const std::string_view what = nextWord(rest);
  if (what == "button") {
    e.target = EXhostInputTarget::padButton;
    if (!number(nextWord(rest), e.code, 0, platform::kPadButtons - 1)) return "bad pad button";
    const std::string_view state = nextWord(rest);
    if (state != "down" && state != "up") return "pad button takes down or up";
    e.down = state == "down";
    return {};
  }
  uint32_t offset = 0;
  if (!platform::padAxisOffset(what, offset)) return "unknown pad axis";
  e.target = EXhostInputTarget::padAxis;
  // The axis travels as its device offset, which feedDevice hands back to moveAxis.
  e.code = int(offset);
  if (!position(nextWord(rest), e.position)) return "pad axis takes a position of -1..1";
  return {};
}

// One line into events; an empty string on success, else what is wrong.
std::string readLine(std::string_view line, std::vector<TXhostInputEvent>& events) {
  using Type = platform::PumpEvent::Type;
  // The file is read in binary mode, so a CRLF ending leaves a '\r' here that would otherwise
  // stick to the last word and make "quit" an unknown event.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::string_view rest = line;
  const std::string_view first = nextWord(rest);
  if (first.empty() || first.front() == '#') return {};
  // The target defaults to window, so the key, text, focus and quit branches fill in only the
  // event.
  TXhostInputEvent e;
  if (!number(first, e.frame, 0, kMaxFrame)) return "bad frame number";
  const std::string_view kind = nextWord(rest);
  if (kind == "key") {
    int code = 0;
    if (!number(nextWord(rest), code, 1, 255)) return "bad key code";
    e.event.type = Type::keyDown;
    e.event.key = uint8_t(code);
    // The key-down is stored here and the key-up by the shared push at the end, both with the same
    // frame. If extra words then fail the line, GLhostReadInput discards the whole list, including
    // this half.
    events.push_back(e);
    e.event.type = Type::keyUp;
  } else if (kind == "text") {
    // Only the one separating blank goes; further blanks belong to the text, so "5 text  a" types
    // " a".
    if (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (rest.empty()) return "text without characters";
    e.event.type = Type::text;
    e.event.text = std::string(rest);
    // The text has used the whole line; emptying `rest` lets it pass the check for extra words.
    rest = {};
  } else if (kind == "focus") {
    int on = 0;
    if (!number(nextWord(rest), on, 0, 1)) return "focus takes 0 or 1";
    e.event.type = Type::focus;
    e.event.active = on == 1;
  } else if (kind == "quit") {
    e.event.type = Type::quit;
  } else if (kind == "down" || kind == "up") {
    e.target = EXhostInputTarget::key;
    e.down = kind == "down";
    if (!number(nextWord(rest), e.code, 1, 255)) return "bad key code";
  } else if (kind == "mouse") {
    e.target = EXhostInputTarget::mouseMove;
    if (!number(nextWord(rest), e.dx, -kHostInputMaxMouseStep, kHostInputMaxMouseStep) ||
        !number(nextWord(rest), e.dy, -kHostInputMaxMouseStep, kHostInputMaxMouseStep))
      return "mouse takes two movements of -100000..100000";
  } else if (kind == "button") {
    e.target = EXhostInputTarget::mouseButton;
    if (!number(nextWord(rest), e.code, 0, platform::kMouseButtons - 1)) return "bad mouse button";
    const std::string_view state = nextWord(rest);
    if (state != "down" && state != "up") return "button takes down or up";
    e.down = state == "down";
  } else if (kind == "pad") {
    if (std::string fault = readPad(rest, e); !fault.empty()) return fault;
  } else {
    return "unknown event";
  }
  if (!nextWord(rest).empty()) return "extra words";
  events.push_back(std::move(e));
  return {};
}

}  // namespace

bool GLhostReadInput(std::string_view text, std::vector<TXhostInputEvent>& events, std::string& error) {
  // Lines collect in a local list, so the caller gets either all events or none.
  std::vector<TXhostInputEvent> out;
  int lineNumber = 0;
  while (!text.empty()) {
    // Blank and comment lines count too, so the reported number matches the file.
    ++lineNumber;
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A last line without a newline gives npos; adding 1 to that would wrap to 0, remove nothing
    // and loop forever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (const std::string fault = readLine(line, out); !fault.empty()) {
      error = "line " + std::to_string(lineNumber) + ": " + fault;
      events.clear();
      return false;
    }
  }
  events = std::move(out);
  return true;
}

// A failure leaves the previously loaded events in place, while an empty file loads successfully
// as no events.
bool GLhostLoadInput(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<TXhostInputEvent> events;
  if (!GLhostReadInput(text.str(), events, error)) {
    error = path + ": " + error;
    return false;
  }
  // Lines may name frames in any order. The sort must be stable: events of one frame keep their
  // file order, so a key-down stays ahead of its key-up.
  std::stable_sort(events.begin(), events.end(),
                   [](const TXhostInputEvent& a, const TXhostInputEvent& b) { return a.frame < b.frame; });
  pending() = std::move(events);
  return true;
}

bool GLhostInputMovesAPad() {
  // Looks only at events still waiting, so the answer can change from true to false once pad
  // events have been fed.
  for (const TXhostInputEvent& e : pending())
    if (e.target == EXhostInputTarget::padAxis || e.target == EXhostInputTarget::padButton) return true;
  return false;
}

void GLhostInstallScriptedInput() {
  // The statics create the devices once and keep them for the rest of the run; a repeated call
  // installs the same ones again.
  static platform::ScriptedInput input;
  static platform::ScriptedInputDevice& keyboard = input.addKeyboard();
  static platform::ScriptedInputDevice& mouse = input.addMouse();
  static platform::ScriptedInputDevice& pad = input.addGamepad(platform::kScriptedPadGuid, "Scripted pad");
  platform::inputSeam().install(&input);
  GLhostUseScriptedDevices(&keyboard, &mouse, &pad);
}

void GLhostUseDeviceFeed(TXhostDeviceFeed feed) { deviceFeed() = feed; }

void GLhostUseScriptedDevices(platform::ScriptedInputDevice* keyboard, platform::ScriptedInputDevice* mouse,
                              platform::ScriptedInputDevice* pad) {
  devices() = {keyboard, mouse, pad};
}

namespace {

// Stamped well before the pass: the input update takes them as happening at its previous update, so a key that goes
// down on a frame counts as held for that whole frame, as it would for a player who pressed it during the frame
// before.
constexpr uint32_t kStampBeforeMs = 60000;

void feedDevice(const TXhostInputEvent& e) {
  if (TXhostDeviceFeed feed = deviceFeed()) {
    feed(e);
    return;
  }
  // Despite its name this is the backdated stamp: a clock of 75000 gives 15000.
  const uint32_t now = platform::clock().milliseconds() - kStampBeforeMs;
  const ScriptedDevices& d = devices();
  switch (e.target) {
    // GLhostFeedInput routes window events itself, so this case only completes the switch.
    case EXhostInputTarget::window:
      return;
    case EXhostInputTarget::key:
      if (d.keyboard) d.keyboard->queue(uint32_t(e.code), e.down ? platform::kDataDown : 0, now);
      return;
    case EXhostInputTarget::mouseMove:
      if (!d.mouse) return;
      // Each axis is queued separately and a zero movement is left out. A negative step keeps its
      // two's complement bits: -5 is passed as 4294967291.
      if (e.dx) d.mouse->queue(platform::kMouseX, uint32_t(e.dx), now);
      if (e.dy) d.mouse->queue(platform::kMouseY, uint32_t(e.dy), now);
      return;
    case EXhostInputTarget::mouseButton:
      if (d.mouse) d.mouse->queue(platform::kMouseButton0 + uint32_t(e.code), e.down ? platform::kDataDown : 0, now);
      return;
    case EXhostInputTarget::padAxis:
      if (d.pad) d.pad->moveAxis(uint32_t(e.code), e.position, now);
      return;
    case EXhostInputTarget::padButton:
      if (d.pad) d.pad->queue(platform::kJoyButton0 + uint32_t(e.code), e.down ? platform::kDataDown : 0, now);
      return;
  }
}

}  // namespace

void GLhostFeedInput(int frame) {
  // Null when the current event source is of another kind; window events are then dropped but
  // still count as taken.
  auto* queued = dynamic_cast<platform::QueuedEventSource*>(&platform::eventSourceSeam().get());
  std::vector<TXhostInputEvent>& events = pending();
  if (events.empty()) return;
  size_t taken = 0;
  // Takes everything due up to this frame, not just exact matches: with events at 3, 5 and 9, a
  // call for frame 6 feeds the first two.
  for (; taken < events.size() && events[taken].frame <= frame; ++taken) {
    const TXhostInputEvent& e = events[taken];
    if (e.target != EXhostInputTarget::window)
      feedDevice(e);
    else if (queued)
      queued->push(e.event);
  }
  // Erasing once after the loop keeps the indices and `e` valid while feeding, and ensures that no
  // event is fed twice.
  events.erase(events.begin(), events.begin() + std::ptrdiff_t(taken));
}
