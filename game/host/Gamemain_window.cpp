// Game host, window side: window messages, the key queue, the activation gap.
#include "game/host/Gamemain_window.h"

#include <array>

#include "core/xtime.h"
#include "game/host/Gamemain.h"

namespace {

// Translates platform events into a small set of window messages and applies them to the host
// state and to one shared key queue. Keys and text end up as packed entries that readers take out
// oldest first; focus and quit events only change the host state.
struct KeyQueue {
  std::array<uint32_t, kSyskbdSize> value{};
  int count = 0;
};

KeyQueue& queue() {
  static KeyQueue q;
  return q;
}

void push(uint32_t entry) {
  KeyQueue& q = queue();
  // A full queue drops the new entry and keeps the older ones.
  if (q.count < kSyskbdSize) q.value[size_t(q.count++)] = entry;
}

// Keys that also type a control character after their key-down.
uint32_t controlCharacter(uint8_t virtualKey) {
  switch (virtualKey) {
    case 0x08:
    case 0x09:
    case 0x0D:
    case 0x1B:
      return virtualKey;
    default:
      return 0;
  }
}

}  // namespace

void GLhostWndProc(EXhostMessage message, uint32_t wParam, uint32_t lParam) {
  TXhostState& h = GLhost();
  switch (message) {
    case EXhostMessage::close:
      h.quit = true;
      break;
    case EXhostMessage::activateApp: {
      const bool active = wParam == 1;
      // Only the step from inactive to active adds the gap, so a repeated activation counts it once.
      if (!active && h.isActive) h.inactiveAt = GLtimeGet();
      // Leaving at 1000 and returning at 1500 adds 500 to subTick. The zero test skips an
      // activation with no recorded start.
      if (active && !h.isActive && h.inactiveAt != 0) h.subTick += GLtimeGet() - h.inactiveAt;
      h.isActive = active;
      break;
    }
    case EXhostMessage::keyDown:
      // The low byte stays 0, which is how f_syskbdgetch tells a key from a character.
      push((wParam & 0xFF) << 16);
      break;
    case EXhostMessage::character:
      push(wParam != 0 ? wParam : lParam & 0xFF0000);
      break;
  }
}

void GLhostWindowEvent(const platform::PumpEvent& event) {
  using Type = platform::PumpEvent::Type;
  switch (event.type) {
    case Type::keyDown: {
      const uint8_t vk = platform::virtualKeyOfKey(event.key);
      // An unmapped key is dropped here; queued, it would read back as 256.
      if (vk == 0) break;
      GLhostWndProc(EXhostMessage::keyDown, vk, 0);
      // Enter therefore reads back as 269 (13 + 256) and then as 13.
      if (const uint32_t c = controlCharacter(vk)) GLhostWndProc(EXhostMessage::character, c, 0);
      break;
    }
    case Type::text:
      for (const char c : event.text) GLhostWndProc(EXhostMessage::character, static_cast<unsigned char>(c), 0);
      break;
    case Type::focus:
      GLhostWndProc(EXhostMessage::activateApp, event.active ? 1 : 0, 0);
      break;
    case Type::quit:
      GLhostWndProc(EXhostMessage::close, 0, 0);
      break;
    default:
      break;
  }
}

void GLsyskbdFlush() { queue().count = 0; }

int GLsyskbdCount() { return queue().count; }

int f_syskbdgetch() {
  KeyQueue& q = queue();
  if (q.count == 0) return 0;
  const uint32_t entry = q.value[0];
  // Index 0 is always the oldest entry, so taking it moves the rest down by one.
  for (int i = 1; i < q.count; ++i) q.value[size_t(i - 1)] = q.value[size_t(i)];
  --q.count;
  return (entry & 0xFF) != 0 ? int(entry & 0xFF) : int(entry >> 16) + 256;
}

void hideWindow() {
  if (platform::NativeWindow* w = GLhost().hWnd) platform::windowSystem().hide(*w);
}
