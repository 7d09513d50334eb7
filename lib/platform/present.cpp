// Presenter layer: the backend slot and the headless presenter that keeps the last frame.
#include "platform/present.h"

#include "platform/window.h"

namespace platform {
namespace {

class HeadlessPresenter final : public Presenter {
 public:
  HeadlessPresenter(HeadlessPresenterProvider& owner, NativeWindow* window) : owner_(owner), window_(window) {
    if (!window_) return;
    window_->readFrame = [this](int& w, int& h, std::vector<uint32_t>& px) {
      if (!shown_) return false;
      w = owner_.width, h = owner_.height, px = owner_.lastFrame;
      return true;
    };
  }
  ~HeadlessPresenter() override {
    if (window_) window_->readFrame = nullptr;
  }

  void present(const Surface& frame) override {
    surfaceToArgb(frame, owner_.lastFrame);
    owner_.width = frame.width(), owner_.height = frame.height();
    ++owner_.presented;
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

HeadlessPresenterProvider& headlessPresenterProvider() {
  static HeadlessPresenterProvider headless;
  return headless;
}

Seam<PresenterProvider>& presenterSeam() {
  static Seam<PresenterProvider> seam(headlessPresenterProvider());
  return seam;
}

}  // namespace platform
