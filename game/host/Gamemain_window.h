// Game host, window side: the messages the window system sends (close, activation, key-down, character), the
// key queue scripts read for text entry and press-a-key prompts, and hiding the window before a fatal message.
#pragma once

#include <cstdint>

#include "platform/events.h"

// The window messages the host handles.
enum class EXhostMessage { close, activateApp, keyDown, character };

// The window procedure: close quits, activation keeps inactive time out of the game time, key-downs and
// characters fill the key queue.
void GLhostWndProc(EXhostMessage message, uint32_t wParam, uint32_t lParam);
// Turns one pump event into window messages (key-downs give virtual-key codes; text gives its characters, and
// Backspace, Tab, Enter and Esc also queue 8, 9, 13 and 27 after their key-down).
void GLhostWindowEvent(const platform::PumpEvent& event);

// The key queue: 64 entries, first in first out; a character stores its code, a key-down its virtual-key code
// shifted left by 16.
inline constexpr int kSyskbdSize = 64;
void GLsyskbdFlush();
int GLsyskbdCount();
// The oldest entry: a character code, or virtual key + 256; 0 when empty.
int f_syskbdgetch();

// Hides the game window (registered as an early crash callback).
void hideWindow();
