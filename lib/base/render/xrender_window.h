// Render drivers in a window of their own, for every program that shows pictures (the game and the viewing
// tools): a driver started windowed or full screen, and the window's last presented frame read back into a TGA file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window.h"

// Creates a window titled `title` and starts render driver `driver` in it: windowed at width x height, or full
// screen in the driver's mode of that size, with the flags (kRenderZBuffer ...). False with a message in `error`
// when the driver has no such mode or does not start; a window made is in `window` either way.
bool GLrenderStartWindow(const char* title, int driver, unsigned width, unsigned height, bool windowed, int flags,
                         platform::NativeWindow*& window, std::string& error);

// The frame the window presented last, read back and written as an uncompressed 32-bit TGA file (top row first);
// false with a message in `error`.
bool GLrenderWriteWindowFrame(platform::NativeWindow& window, const std::string& path, std::string& error);

// A 32-bit true-colour TGA, top row first, 8 alpha bits, from pixels 0xAARRGGBB; false when it cannot be written.
bool GLrenderWriteTga32(const std::string& path, unsigned width, unsigned height, const std::vector<uint32_t>& pixels);
