// Render drivers in a window of their own: start-up windowed or full screen, and the read-back of the window.
#include "tools/lib/render/window_driver.h"

#include <cstdint>
#include <vector>

#include "render/xrender.h"
#include "tools/lib/render/tga.h"

namespace tools {

// Creates a window, starts a render driver in it, and can save the window's current frame as a TGA
// file. The window is handed out before the driver starts, so a caller gets it even when start-up
// fails.
bool startDriverWindow(const char* title, int driver, unsigned width, unsigned height, bool windowed, int flags,
                       platform::NativeWindow*& window, std::string& error) {
  const TXrenderInfo* info = GLrenderEnum(driver);
  const std::string name = info ? info->name : "?";
  window = platform::windowSystem().create(title, int(width), int(height), true);
  bool ok = false;
  if (windowed) {
    ok = GLrenderInitWindow(window, driver, width, height, flags);
  } else {
    // Full screen needs a mode of exactly this size. The early return keeps this message from
    // being replaced by the general one below.
    const int mode = GLrenderFind(driver, width, height);
    if (mode < 0) {
      error = name + " has no mode " + std::to_string(width) + "x" + std::to_string(height);
      return false;
    }
    ok = GLrenderInit(window, driver, mode, flags);
  }
  if (!ok) error = name + " did not start";
  return ok;
}

bool writeWindowFrame(platform::NativeWindow& window, const std::string& path, std::string& error) {
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
  // readFrame may be unset, so it is tested before it is called.
  if (!window.readFrame || !window.readFrame(w, h, pixels)) {
    error = "the window has no frame to read";
    return false;
  }
  if (!writeTgaFile(path, unsigned(w), unsigned(h), pixels)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace tools
