// Window layer: the SDL2 window system with OpenGL 3.3 core contexts.
#include <SDL.h>

#include <cstring>

#include "platform/window.h"

namespace platform {
namespace {

void setIcon(SDL_Window* window) {
  constexpr int kIconSize = 64;
  std::vector<uint32_t> px;
  if (!windowIconPixels(kIconSize, px)) return;
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(px.data(), kIconSize, kIconSize, 32, kIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

SDL_Window* sdlWindow(const NativeWindow& w) { return static_cast<SDL_Window*>(w.handle); }

bool windowlessDriver(const char* driver) {
  return !driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
}

// Brings up SDL's video. With an X display named and no driver asked for, SDL falls back to a driver without
// windows when the display refuses its connection for a moment (a busy X server does): the game would then run
// unseen. Such a fallback is asked again a few times before it stands.
bool startVideo() {
  constexpr int kTries = 5;
  constexpr Uint32 kPauseMs = 200;
  const char* display = SDL_getenv("DISPLAY");
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const bool expectWindows = display && *display && !(asked && *asked);
  for (int attempt = 1;; ++attempt) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      if (!expectWindows || attempt >= kTries) return false;
    } else if (!expectWindows || !windowlessDriver(SDL_GetCurrentVideoDriver()) || attempt >= kTries) {
      return true;
    } else {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Delay(kPauseMs);
  }
}

class SdlWindowSystem final : public WindowSystem {
 public:
  // The video subsystem stays up until the process ends: desktop full screen changes no display mode, and
  // keeping SDL's libraries loaded lets leak reports name them.
  SdlWindowSystem() { videoUp_ = startVideo(); }

  DisplayMode desktop() override {
    SDL_Rect r{0, 0, 640, 480};
    if (videoUp_) SDL_GetDisplayBounds(0, &r);
    return {r.w, r.h};
  }

  std::vector<DisplayMode> displayModes() override {
    std::vector<DisplayMode> modes;
    const int n = videoUp_ ? SDL_GetNumDisplayModes(0) : 0;
    for (int i = 0; i < n; ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(0, i, &m) == 0) modes.push_back({m.w, m.h});
    }
    return withStandardModes(std::move(modes), desktop());
  }

  NativeWindow* create(const char* title, int width, int height, bool visible) override {
    if (!videoUp_) return nullptr;
    Uint32 flags = visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (openGlCapable()) {
      flags |= SDL_WINDOW_OPENGL;
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
      SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
      SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    }
    SDL_Window* s = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!s) return nullptr;
    setIcon(s);
    auto* w = new NativeWindow;
    w->handle = s;
    w->width = width, w->height = height;
    w->shown = visible;
    SDL_GetWindowPosition(s, &w->x, &w->y);
    return w;
  }

  void destroy(NativeWindow* window) override {
    if (!window) return;
    destroyGlContext(*window);
    SDL_DestroyWindow(sdlWindow(*window));
    delete window;
  }

  // The host creates its window hidden (nothing shows before a driver is chosen); both modes show it.
  void setWindowed(NativeWindow& window, int width, int height) override {
    SDL_SetWindowFullscreen(sdlWindow(window), 0);
    SDL_SetWindowSize(sdlWindow(window), width, height);
    SDL_ShowWindow(sdlWindow(window));
    window.shown = true;
    window.fullscreen = false;
    window.width = width, window.height = height;
    SDL_GetWindowPosition(sdlWindow(window), &window.x, &window.y);
  }

  // Without a window manager (Xvfb) the full-screen request alone moves nothing: place the window on the
  // desktop's bounds first.
  void setFullscreen(NativeWindow& window) override {
    SDL_Rect r{0, 0, 640, 480};
    SDL_GetDisplayBounds(0, &r);
    SDL_SetWindowPosition(sdlWindow(window), r.x, r.y);
    SDL_SetWindowSize(sdlWindow(window), r.w, r.h);
    SDL_SetWindowFullscreen(sdlWindow(window), SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowWindow(sdlWindow(window));
    window.shown = true;
    window.fullscreen = true;
    window.x = r.x, window.y = r.y, window.width = r.w, window.height = r.h;
  }

  void showCursor(bool show) override {
    if (videoUp_) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  }

  void hide(NativeWindow& window) override {
    SDL_HideWindow(sdlWindow(window));
    window.shown = false;
  }

  void grabKeyboard(NativeWindow& window, bool grab) override {
    SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, grab ? "1" : "0");
    SDL_SetWindowGrab(sdlWindow(window), grab ? SDL_TRUE : SDL_FALSE);
  }

  bool openGlCapable() override {
    if (!videoUp_) return false;
    return !windowlessDriver(SDL_GetCurrentVideoDriver());
  }

  bool createGlContext(NativeWindow& window) override {
    if (window.glContext) return true;
    window.glContext = SDL_GL_CreateContext(sdlWindow(window));
    return window.glContext != nullptr;
  }

  void destroyGlContext(NativeWindow& window) override {
    if (!window.glContext) return;
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(window.glContext));
    window.glContext = nullptr;
  }

  void makeCurrent(NativeWindow& window) override {
    SDL_GL_MakeCurrent(sdlWindow(window), static_cast<SDL_GLContext>(window.glContext));
  }

  void setSwapInterval(int interval) override { SDL_GL_SetSwapInterval(interval); }
  void swapBuffers(NativeWindow& window) override { SDL_GL_SwapWindow(sdlWindow(window)); }

  void drawableSize(const NativeWindow& window, int& width, int& height) override {
    SDL_GL_GetDrawableSize(sdlWindow(window), &width, &height);
  }

 private:
  bool videoUp_ = false;
};

}  // namespace

void installSdlWindowSystem() {
  static SdlWindowSystem sdl;
  windowSeam().install(&sdl);
}

}  // namespace platform
