// Presenter: shows the frames of the software render drivers in the window. The real backend draws them
// through an SDL2 renderer scaled to the window; the headless one keeps the last frame. Either lets the window's
// screenshot read-back take what is shown.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/seam.h"
#include "platform/surface.h"

namespace platform {

struct NativeWindow;

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Shows a frame of the size and format the presenter was opened for (16-bit RGB, or 8-bit indices through the
  // surface's palette).
  virtual void present(const Surface& frame) = 0;
};

class PresenterProvider {
 public:
  virtual ~PresenterProvider() = default;
  // A presenter for frames of width x height in that format, shown in the window (null: shown nowhere). Until it
  // is destroyed the window's readFrame gives what it shows.
  virtual std::unique_ptr<Presenter> open(NativeWindow* window, int width, int height, const PixelFormat& format) = 0;
};

// Headless: keeps a copy of the last frame; the window's read-back gives it at the frame's size.
class HeadlessPresenterProvider final : public PresenterProvider {
 public:
  std::unique_ptr<Presenter> open(NativeWindow* window, int width, int height, const PixelFormat& format) override;

  // Keeps a copy of the frame.
  void keep(const Surface& frame);
  // The last frame as 0xFFRRGGBB pixels (rows top-down); false when none was shown.
  bool lastFrame(int& width, int& height, std::vector<uint32_t>& pixels) const;

  int opened = 0, presented = 0;  // presenters opened, frames shown

 private:
  std::unique_ptr<Surface> last_;
};

Seam<PresenterProvider>& presenterSeam();
inline PresenterProvider& presenterProvider() { return presenterSeam().get(); }
HeadlessPresenterProvider& headlessPresenterProvider();

// Installs the SDL2 presenter (real backend); windows without an SDL window behind them present headless.
void installSdlPresenter();
// Whether presenters opened from now on wait for the display's vertical retrace (on by default: a frame faster
// than the display only burns the processor; timed runs and tests turn it off).
void setPresentVsync(bool on);
bool presentVsync();

}  // namespace platform
