// Presenter, real backend: an SDL2 renderer on the window with an ARGB8888 streaming texture of the frame's size,
// drawn at the frame's logical size with nearest scaling (aspect kept, bars black). Frames are converted as screen
// dumps convert them (8-bit ones through their palette), so a screenshot of the window matches a dump of the same
// frame. The renderer goes with the presenter, so an OpenGL driver started afterwards has the window to itself.
#include <SDL.h>

#include <cstdio>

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

class SdlPresenterProvider final : public PresenterProvider {
 public:
  std::unique_ptr<Presenter> open(NativeWindow* window, int width, int height, const PixelFormat& format) override {
    auto* sdlWindow = window ? static_cast<SDL_Window*>(window->handle) : nullptr;
    if (!sdlWindow) return headlessPresenterProvider().open(window, width, height, format);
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
