// Render drivers in a window of their own: start-up windowed or full screen, and the read-back of the window.
#include "render/xrender_window.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "render/xrender.h"

// 32-bit true-colour TGA, top row first, 8 alpha bits; pixels 0xAARRGGBB.
bool GLrenderWriteTga32(const std::string& path, unsigned width, unsigned height, const std::vector<uint32_t>& pixels) {
  std::vector<unsigned char> b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Sizes are stored as 16 bits, low byte first: 640 is 0x280 and becomes 0x80, 0x02.
  b.push_back(static_cast<unsigned char>(width)), b.push_back(static_cast<unsigned char>(width >> 8));
  b.push_back(static_cast<unsigned char>(height)), b.push_back(static_cast<unsigned char>(height >> 8));
  b.push_back(32), b.push_back(0x28);
  // Stops at the end of pixels, so a short vector is never overrun. Each pixel goes out low byte
  // first, which is blue, green, red, alpha: 0x11223344 is written as 44 33 22 11.
  for (size_t i = 0; i < size_t(width) * height && i < pixels.size(); ++i)
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(pixels[i] >> (8 * k)));
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  // fclose is evaluated first, so the file is closed even after a short write; its result counts
  // because buffered data may fail only then.
  return std::fclose(f) == 0 && ok;
}

bool GLrenderStartWindow(const char* title, int driver, unsigned width, unsigned height, bool windowed, int flags,
                         platform::NativeWindow*& window, std::string& error) {
  const TXrenderInfo* info = GLrenderEnum(driver);
  // An unknown driver number still gives a usable error text.
  const std::string name = info ? info->name : "?";
  window = platform::windowSystem().create(title, int(width), int(height), true);
  bool ok = false;
  if (windowed) {
    ok = GLrenderInitWindow(window, driver, width, height, flags);
  } else {
    const int mode = GLrenderFind(driver, width, height);
    // The window exists by now and is left to the caller, as on every other failure here.
    if (mode < 0) {
      error = name + " has no mode " + std::to_string(width) + "x" + std::to_string(height);
      return false;
    }
    ok = GLrenderInit(window, driver, mode, flags);
  }
  if (!ok) error = name + " did not start";
  return ok;
}

bool GLrenderWriteWindowFrame(platform::NativeWindow& window, const std::string& path, std::string& error) {
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
  // readFrame is an optional callback, so it is tested before it is called.
  if (!window.readFrame || !window.readFrame(w, h, pixels)) {
    error = "the window has no frame to read";
    return false;
  }
  if (!GLrenderWriteTga32(path, unsigned(w), unsigned(h), pixels)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}
