// Presenter, real backend. A frame of the window's own size goes into the window's surface (under X a shared
// memory image the server copies: no GL, whose software rasterizer would draw a textured quad each frame and
// swizzle each upload; measured in bench/present it costs a seventh of the renderer path under Xvfb). Any other
// size goes through an SDL2 renderer on the window with an ARGB8888 streaming texture of the frame's size, drawn
// at the frame's logical size with nearest scaling (aspect kept, bars black). Frames are converted as screen
// dumps convert them (8-bit ones through their palette), so a screenshot of the window matches a dump of the same
// frame. The renderer goes with the presenter, so an OpenGL driver started afterwards has the window to itself.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/present.h"
#include "platform/window.h"

namespace platform {
namespace {

class SdlPresenter final : public Presenter {
 public:
  SdlPresenter(NativeWindow& window, SDL_Renderer* renderer, SDL_Texture* texture, int w, int h)
      : window_(window), renderer_(renderer), texture_(texture), width_(w), height_(h) {
    window_.readFrame = [this](int& fw, int& fh, std::vector<uint32_t>& px) { return readBack(fw, fh, px); };
  }
  ~SdlPresenter() override {
    window_.readFrame = nullptr;
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
  }

  void present(const Surface& frame) override {
    if (frame.width() != width_ || frame.height() != height_) return;
    converter_.convert(frame, argb_);
    SDL_UpdateTexture(texture_, nullptr, argb_.data(), width_ * 4);
    draw();
    SDL_RenderPresent(renderer_);
  }

 private:
  void draw() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  }

  // The renderer's output as it is drawn, before it is presented.
  bool readBack(int& w, int& h, std::vector<uint32_t>& px) {
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    draw();
    px.resize(size_t(w) * h);
    // Read the whole output: the logical-size viewport would cut the bars away.
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    SDL_RenderSetViewport(renderer_, nullptr);
    const int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4);
    SDL_RenderSetLogicalSize(renderer_, width_, height_);
    if (rc != 0) return false;
    for (uint32_t& p : px) p |= 0xFF000000u;
    return true;
  }

  NativeWindow& window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_;
  int width_, height_;
  ArgbConverter converter_;
  std::vector<uint32_t> argb_;
};

// A frame of the window's size copied into the window's surface and shown from there.
class SurfacePresenter final : public Presenter {
 public:
  SurfacePresenter(NativeWindow& window, SDL_Window* sdlWindow, int w, int h)
      : window_(window), sdlWindow_(sdlWindow), width_(w), height_(h), vsync_(presentVsync()) {
    SDL_DisplayMode mode{};
    const int hz = SDL_GetWindowDisplayMode(sdlWindow, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    interval_ = std::chrono::microseconds(1000000 / hz);
    window_.readFrame = [this](int& fw, int& fh, std::vector<uint32_t>& px) { return readBack(fw, fh, px); };
  }
  ~SurfacePresenter() override { window_.readFrame = nullptr; }

  // Whether the window's surface takes frames of that size as they are: its size, 32-bit XRGB.
  static bool fits(SDL_Window* window, int w, int h) {
    int ww = 0, wh = 0;
    SDL_GetWindowSizeInPixels(window, &ww, &wh);
    if (ww != w || wh != h) return false;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const SDL_Surface* surface = SDL_GetWindowSurface(window);
    return surface && surface->w == w && surface->h == h && surface->format->BytesPerPixel == 4 &&
           surface->format->Rmask == 0xFF0000u && surface->format->Gmask == 0xFF00u && surface->format->Bmask == 0xFFu;
  }

  // The frame is converted straight into the surface's rows.
  void present(const Surface& frame) override {
    if (frame.width() != width_ || frame.height() != height_) return;
    SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow_);
    if (!surface || surface->w != width_ || surface->h != height_ || surface->pitch % 4 != 0 ||
        SDL_LockSurface(surface) != 0)
      return;
    converter_.convert(frame, static_cast<uint32_t*>(surface->pixels), size_t(surface->pitch) / 4);
    SDL_UnlockSurface(surface);
    shown_ = true;
    SDL_UpdateWindowSurface(sdlWindow_);
    if (vsync_) keepPace();
  }

 private:
  // The frame last shown, as the window's surface holds it.
  bool readBack(int& w, int& h, std::vector<uint32_t>& px) {
    w = width_, h = height_;
    px.assign(size_t(w) * size_t(h), 0xFF000000u);
    SDL_Surface* surface = shown_ ? SDL_GetWindowSurface(sdlWindow_) : nullptr;
    if (!surface || surface->w != width_ || surface->h != height_ || SDL_LockSurface(surface) != 0) return true;
    for (int y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const unsigned char*>(surface->pixels) +
                                                          size_t(y) * size_t(surface->pitch));
      for (int x = 0; x < w; ++x) px[size_t(y) * size_t(w) + size_t(x)] = row[x] | 0xFF000000u;
    }
    SDL_UnlockSurface(surface);
    return true;
  }

  // The window's surface does not wait for the display's retrace: frames keep to its refresh interval instead.
  void keepPace() {
    const auto now = std::chrono::steady_clock::now();
    next_ = std::max(next_ + interval_, now - interval_);
    if (next_ > now) std::this_thread::sleep_until(next_);
  }

  NativeWindow& window_;
  SDL_Window* sdlWindow_;
  int width_, height_;
  bool vsync_;
  std::chrono::microseconds interval_{16667};
  std::chrono::steady_clock::time_point next_{};
  bool shown_ = false;
  ArgbConverter converter_;
};

class SdlPresenterProvider final : public PresenterProvider {
 public:
  std::unique_ptr<Presenter> open(NativeWindow* window, int width, int height, const PixelFormat& format) override {
    auto* sdlWindow = window ? static_cast<SDL_Window*>(window->handle) : nullptr;
    if (!sdlWindow) return headlessPresenterProvider().open(window, width, height, format);
    if (SurfacePresenter::fits(sdlWindow, width, height))
      return std::make_unique<SurfacePresenter>(*window, sdlWindow, width, height);
    SDL_Renderer* renderer = SDL_CreateRenderer(sdlWindow, -1, presentVsync() ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (!renderer) {
      std::fprintf(stderr, "presenter: no SDL renderer (%s); frames are not shown\n", SDL_GetError());
      return headlessPresenterProvider().open(window, width, height, format);
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_RenderSetLogicalSize(renderer, width, height);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture) {
      std::fprintf(stderr, "presenter: no %ix%i texture (%s); frames are not shown\n", width, height, SDL_GetError());
      SDL_DestroyRenderer(renderer);
      return headlessPresenterProvider().open(window, width, height, format);
    }
    return std::make_unique<SdlPresenter>(*window, renderer, texture, width, height);
  }
};

}  // namespace

void installSdlPresenter() {
  static SdlPresenterProvider sdl;
  presenterSeam().install(&sdl);
}

}  // namespace platform
