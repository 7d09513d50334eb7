// Presenter layer: the backend slot and the headless presenter that keeps the last frame.
#include "platform/present.h"

#include <cstring>

#include "platform/window.h"

namespace platform {
namespace {

class HeadlessPresenter final : public Presenter {
 public:
  // The hook captures this, so the destructor must clear it before the window can call it again.
  // The destructor clears whatever hook is set, so a window's old presenter must be gone before
  // its next one opens.
  HeadlessPresenter(HeadlessPresenterProvider& owner, NativeWindow* window) : owner_(owner), window_(window) {
    if (!window_) return;
    window_->readFrame = [this](int& w, int& h, std::vector<uint32_t>& px) {
      // The provider keeps its frame across presenters; shown_ stops a new one from handing out a
      // frame presented by an earlier one.
      return shown_ && owner_.lastFrame(w, h, px);
    };
  }
  ~HeadlessPresenter() override {
    if (window_) window_->readFrame = nullptr;
  }

  void present(const Surface& frame) override {
    owner_.keep(frame);
    shown_ = true;
  }

 private:
  HeadlessPresenterProvider& owner_;
  NativeWindow* window_;
  bool shown_ = false;
};

}  // namespace

std::unique_ptr<Presenter> HeadlessPresenterProvider::open(NativeWindow* window, int, int, const PixelFormat&) {
  ++opened;
  return std::make_unique<HeadlessPresenter>(*this, window);
}

void HeadlessPresenterProvider::keep(const Surface& frame) {
  ++presented;
  // The copy is reallocated only when size or format changes.
  if (!last_ || last_->width() != frame.width() || last_->height() != frame.height() ||
      !(last_->format() == frame.format()))
    last_ = std::make_unique<Surface>(frame.width(), frame.height(), frame.format());
  unsigned fromPitch = 0, toPitch = 0;
  const unsigned char* from = frame.view(fromPitch);
  unsigned char* to = nullptr;
  // On failure the frame still counts in presented, but its pixels and palette are not taken.
  if (!last_->restore() || last_->lock(to, toPitch) != SurfaceResult::ok) return;
  // Rows are copied one by one because the pitches may differ: 640 pixels of 16 bits are 1280
  // bytes, whatever padding follows.
  const size_t rowBytes = size_t(frame.width()) * frame.format().bytes();
  for (int y = 0; y < frame.height(); ++y)
    std::memcpy(to + size_t(y) * toPitch, from + size_t(y) * fromPitch, rowBytes);
  last_->unlock();
  // Copied with each frame, since 8-bit indices only have meaning through the palette they were
  // shown with.
  last_->palette() = frame.palette();
}

bool HeadlessPresenterProvider::lastFrame(int& width, int& height, std::vector<uint32_t>& pixels) const {
  if (!last_) return false;
  width = last_->width(), height = last_->height();
  surfaceToArgb(*last_, pixels);
  return true;
}

HeadlessPresenterProvider& headlessPresenterProvider() {
  static HeadlessPresenterProvider headless;
  return headless;
}

Seam<PresenterProvider>& presenterSeam() {
  static Seam<PresenterProvider> seam(headlessPresenterProvider());
  return seam;
}

namespace {
bool vsyncWanted = true;
}  // namespace

void setPresentVsync(bool on) { vsyncWanted = on; }
bool presentVsync() { return vsyncWanted; }

}  // namespace platform
