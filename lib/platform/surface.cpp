// Memory surfaces with a lost state driven by display mode changes.
#include "platform/surface.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

PixelFormat gDisplayFormat = PixelFormat::rgb565();
unsigned gGeneration = 0;

uint32_t loadPixel(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  std::memcpy(&v, p, static_cast<size_t>(bytes));
  return v;
}

}  // namespace

PixelFormat displayFormat() { return gDisplayFormat; }
void setDisplayFormat(const PixelFormat& format) { gDisplayFormat = format; }
void displayModeChanged() { ++gGeneration; }

Surface::Surface(int width, int height, const PixelFormat& format)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      format_(format),
      pitch_(static_cast<unsigned>(width_ * format.bytes())),
      own_(size_t(pitch_) * height_),
      pixels_(own_.data()),
      generation_(gGeneration) {}

Surface::Surface(int width, int height, const PixelFormat& format, void* pixels, unsigned pitch)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      format_(format),
      pitch_(pitch),
      pixels_(static_cast<unsigned char*>(pixels)),
      generation_(gGeneration) {}

bool Surface::lost() const { return generation_ != gGeneration; }

bool Surface::restore() {
  if (holdLost_) return false;
  generation_ = gGeneration;
  return true;
}

SurfaceResult Surface::lock(unsigned char*& pixels, unsigned& pitch) {
  if (lost()) return SurfaceResult::lost;
  pixels = pixels_;
  pitch = pitch_;
  // Locks nest: only the outermost lock and unlock reach the owner, so an owner that reads or writes the pixels
  // itself while a caller holds the lock does not end that caller's lock.
  if (lockDepth_++ == 0 && owner_.locked) owner_.locked(*this);
  return SurfaceResult::ok;
}

void Surface::unlock() {
  if (lockDepth_ == 0) return;
  if (--lockDepth_ == 0 && owner_.unlocked) owner_.unlocked(*this);
}

SurfaceResult Surface::fill(const SurfaceRect* rect, uint32_t value) {
  if (lost()) return SurfaceResult::lost;
  SurfaceRect r = rect ? *rect : SurfaceRect{0, 0, width_, height_};
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, width_);
  r.bottom = std::min(r.bottom, height_);
  const int bytes = format_.bytes();
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      std::memcpy(pixels_ + size_t(y) * pitch_ + size_t(x) * bytes, &value, static_cast<size_t>(bytes));
  return SurfaceResult::ok;
}

SurfaceResult Surface::bltFast(int x, int y, Surface& src, const SurfaceRect& rect, bool keyed) {
  if (lost() || src.lost()) return SurfaceResult::lost;
  const int bytes = format_.bytes();
  if (src.format_.bytes() != bytes) return SurfaceResult::failed;
  SurfaceRect r = rect;
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, src.width_);
  r.bottom = std::min(r.bottom, src.height_);
  x += r.left - rect.left;
  y += r.top - rect.top;
  if (x < 0) r.left -= x, x = 0;
  if (y < 0) r.top -= y, y = 0;
  r.right = std::min(r.right, r.left + (width_ - x));
  r.bottom = std::min(r.bottom, r.top + (height_ - y));
  const bool useKey = keyed && src.colorKey_.has_value();
  for (int row = r.top; row < r.bottom; ++row) {
    const unsigned char* s = src.pixels_ + size_t(row) * src.pitch_ + size_t(r.left) * bytes;
    unsigned char* d = pixels_ + size_t(y + row - r.top) * pitch_ + size_t(x) * bytes;
    const int n = r.right - r.left;
    if (n <= 0) break;
    if (!useKey) {
      std::memmove(d, s, size_t(n) * bytes);
      continue;
    }
    for (int i = 0; i < n; ++i)
      if (loadPixel(s + i * bytes, bytes) != *src.colorKey_) std::memcpy(d + i * bytes, s + i * bytes, size_t(bytes));
  }
  return SurfaceResult::ok;
}

}  // namespace platform
