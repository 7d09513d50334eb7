// Input layer: the one table of keyboard key codes (PC set-1 codes, extended keys + 128) and their names,
// shared by every backend so that key names and saved bindings agree.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/input.h"

namespace platform {

// Key codes the engine and the game's default bindings use by number.
inline constexpr uint8_t kKeyEscape = 1, kKeyA = 30, kKeyLeftShift = 42, kKeySpace = 57, kKeyPrintScreen = 183,
                         kKeyUp = 200, kKeyLeft = 203, kKeyRight = 205, kKeyDown = 208, kKeyLeftWindows = 219,
                         kKeyRightWindows = 220;

// The key's name, or null for a code no key has.
const char* keyName(uint8_t code);
// One push-button object per named key, in code order.
std::vector<InputObject> keyboardObjects();

}  // namespace platform
