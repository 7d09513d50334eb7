// Window layer: the program's one window (windowed or desktop full screen), the display's modes, the OpenGL
// context the window carries, and a read-back of the frame last shown in it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/seam.h"

namespace platform {

// The window behind the engine's opaque window handle.
struct NativeWindow {
  int x = 0, y = 0, width = 0, height = 0;  // client area on the desktop
  bool fullscreen = false;
  bool shown = false;         // mapped on the screen: windowed and full screen both show it
  void* handle = nullptr;     // the backend's window
  void* glContext = nullptr;  // the OpenGL context, while one exists
  // Reads the frame last shown (rows top-down, 0xAARRGGBB); set by whoever presents into the window.
  std::function<bool(int& width, int& height, std::vector<uint32_t>& pixels)> readFrame;
};

struct DisplayMode {
  int width = 0, height = 0;
  bool operator==(const DisplayMode&) const = default;
};

// Video memory every backend reports (the engine only sizes its texture options by it).
inline constexpr uint64_t kVideoMemoryBytes = 256ull << 20;

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // The desktop's size, and the mode sizes a full-screen start may pick (each once, largest first).
  virtual DisplayMode desktop() = 0;
  virtual std::vector<DisplayMode> displayModes() = 0;
  // A window of that client size; hidden windows serve off-screen drawing. Null when none can be made.
  virtual NativeWindow* create(const char* title, int width, int height, bool visible) = 0;
  virtual void destroy(NativeWindow* window) = 0;
  // Windowed at the given client size, or covering the desktop at its position and size.
  virtual void setWindowed(NativeWindow& window, int width, int height) = 0;
  virtual void setFullscreen(NativeWindow& window) = 0;
  virtual void showCursor(bool show) = 0;
  // Hides the window (before a fatal message is shown); keeps the keyboard to the window (full screen).
  virtual void hide(NativeWindow& window) { (void)window; }
  virtual void grabKeyboard(NativeWindow& window, bool grab) { (void)window, (void)grab; }
  // Whether windows can carry OpenGL (not under a dummy video driver); the context is 3.3 core.
  virtual bool openGlCapable() = 0;
  virtual bool createGlContext(NativeWindow& window) = 0;
  virtual void destroyGlContext(NativeWindow& window) = 0;
  virtual void makeCurrent(NativeWindow& window) = 0;
  // Swap interval 1 waits for the display, 0 does not.
  virtual void setSwapInterval(int interval) = 0;
  virtual void swapBuffers(NativeWindow& window) = 0;
  virtual void drawableSize(const NativeWindow& window, int& width, int& height) = 0;
  uint64_t videoMemory() const { return kVideoMemoryBytes; }
};

// Headless: a 1024 x 768 desktop with the modes 640x480, 800x600 and 1024x768; windows are records only and
// carry no OpenGL.
class HeadlessWindowSystem final : public WindowSystem {
 public:
  DisplayMode desktop() override { return {1024, 768}; }
  std::vector<DisplayMode> displayModes() override;
  NativeWindow* create(const char* title, int width, int height, bool visible) override;
  void destroy(NativeWindow* window) override;
  void setWindowed(NativeWindow& window, int width, int height) override;
  void setFullscreen(NativeWindow& window) override;
  void showCursor(bool show) override { cursorShown = show; }
  void hide(NativeWindow& window) override {
    ++hides;
    window.shown = false;
  }
  void grabKeyboard(NativeWindow&, bool grab) override { keyboardGrabbed = grab; }
  bool openGlCapable() override { return false; }
  bool createGlContext(NativeWindow&) override { return false; }
  void destroyGlContext(NativeWindow&) override {}
  void makeCurrent(NativeWindow&) override {}
  void setSwapInterval(int interval) override { swapInterval = interval; }
  void swapBuffers(NativeWindow&) override { ++swaps; }
  void drawableSize(const NativeWindow& window, int& width, int& height) override;

  bool cursorShown = true;
  bool keyboardGrabbed = false;
  int hides = 0;
  int swapInterval = 1;
  int swaps = 0;

 private:
  std::vector<std::unique_ptr<NativeWindow>> windows_;
};

Seam<WindowSystem>& windowSeam();
inline WindowSystem& windowSystem() { return windowSeam().get(); }

// The fixed extra sizes offered where they fit the desktop.
std::vector<DisplayMode> withStandardModes(std::vector<DisplayMode> modes, const DisplayMode& desktop);

// Installs the SDL2 window system (real backend).
void installSdlWindowSystem();
// The picture windows made from now on show as their icon (the real window system; a missing or unreadable file
// leaves the desktop's default), and that picture as size x size pixels 0xAARRGGBB (false: none).
void setWindowIconFile(const std::string& path);
bool windowIconPixels(int size, std::vector<uint32_t>& pixels);

}  // namespace platform
