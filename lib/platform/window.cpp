// Window layer: the backend slot, the headless window system and the mode-list rule both backends share.
#include "platform/window.h"

#include <algorithm>

namespace platform {

// Builds the list of display modes and provides a window system that only keeps records in memory.
// Its windows live in a list it owns, and its mode calls just update their fields. The seam at the
// end starts with this system, and another backend can be installed in its place.
std::vector<DisplayMode> withStandardModes(std::vector<DisplayMode> modes, const DisplayMode& desktop) {
  // A 1280 x 720 desktop gets 640 x 480 and 800 x 600, but not 1024 x 768, which is too tall.
  for (const DisplayMode m : {DisplayMode{640, 480}, DisplayMode{800, 600}, DisplayMode{1024, 768}})
    if (m.width <= desktop.width && m.height <= desktop.height) modes.push_back(m);
  std::stable_sort(modes.begin(), modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
    return a.width != b.width ? a.width > b.width : a.height > b.height;
  });
  // Removes only neighbouring duplicates, so it relies on the sort above.
  modes.erase(std::unique(modes.begin(), modes.end()), modes.end());
  return modes;
}

std::vector<DisplayMode> HeadlessWindowSystem::displayModes() { return withStandardModes({}, desktop()); }

NativeWindow* HeadlessWindowSystem::create(const char*, int width, int height, bool visible) {
  auto w = std::make_unique<NativeWindow>();
  w->width = width, w->height = height;
  w->shown = visible;
  windows_.push_back(std::move(w));
  // The pointer stays valid as the list grows, since the list holds owning pointers, not the
  // windows themselves.
  return windows_.back().get();
}

void HeadlessWindowSystem::destroy(NativeWindow* window) {
  std::erase_if(windows_, [&](const std::unique_ptr<NativeWindow>& w) { return w.get() == window; });
}

void HeadlessWindowSystem::setWindowed(NativeWindow& window, int width, int height) {
  window.fullscreen = false;
  window.shown = true;
  window.width = width, window.height = height;
}

void HeadlessWindowSystem::setFullscreen(NativeWindow& window) {
  window.fullscreen = true;
  window.shown = true;
  window.x = window.y = 0;
  window.width = desktop().width, window.height = desktop().height;
}

void HeadlessWindowSystem::drawableSize(const NativeWindow& window, int& width, int& height) {
  width = window.width, height = window.height;
}

Seam<WindowSystem>& windowSeam() {
  // Declared before the seam, which is built on it, and therefore destroyed after it.
  static HeadlessWindowSystem headless;
  static Seam<WindowSystem> seam(headless);
  return seam;
}

}  // namespace platform
