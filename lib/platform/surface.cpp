// Memory surfaces with a lost state driven by display mode changes; the flip chain of a primary surface.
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

SurfaceResult Surface::bltStretch2(Surface& src, const SurfaceRect& rect) {
  if (lost() || src.lost()) return SurfaceResult::lost;
  const int bytes = format_.bytes();
  if (src.format_.bytes() != bytes) return SurfaceResult::failed;
  const int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
  const int w = std::min({rect.right, src.width_}) - left, h = std::min({rect.bottom, src.height_}) - top;
  const int dw = std::min(2 * w, width_), dh = std::min(2 * h, height_);
  for (int y = 0; y < dh; ++y) {
    const unsigned char* s = src.pixels_ + size_t(top + y / 2) * src.pitch_ + size_t(left) * bytes;
    unsigned char* d = pixels_ + size_t(y) * pitch_;
    for (int x = 0; x < dw; ++x) std::memcpy(d + size_t(x) * bytes, s + size_t(x / 2) * bytes, size_t(bytes));
  }
  return SurfaceResult::ok;
}

bool Surface::swapPixels(Surface& other) {
  if (other.width_ != width_ || other.height_ != height_ || !(other.format_ == format_)) return false;
  std::swap(own_, other.own_);
  std::swap(pixels_, other.pixels_);
  std::swap(pitch_, other.pitch_);
  return true;
}

FlipChain::FlipChain(int width, int height, const PixelFormat& format, int backBuffers, Show show)
    : show_(std::make_shared<Show>(std::move(show))) {
  const int n = std::clamp(backBuffers, 1, 2) + 1;
  for (int i = 0; i < n; ++i) surfaces_.push_back(std::make_shared<Surface>(width, height, format));
  // Drawing into the front outside the frame loop (the debug console) shows at once.
  std::weak_ptr<Show> weak = show_;
  front()->setOwner({nullptr, [weak](Surface& s) {
                       if (auto show = weak.lock(); show && *show) (*show)(s);
                     }});
}

FlipChain::~FlipChain() { *show_ = nullptr; }

SurfaceResult FlipChain::flip() {
  if (lost()) return SurfaceResult::lost;
  for (const auto& s : surfaces_)
    if (s->locked()) return SurfaceResult::failed;
  for (size_t i = 1; i < surfaces_.size(); ++i) surfaces_[i - 1]->swapPixels(*surfaces_[i]);
  present();
  return SurfaceResult::ok;
}

void FlipChain::present() const {
  if (*show_) (*show_)(*front());
}

bool FlipChain::lost() const {
  return std::any_of(surfaces_.begin(), surfaces_.end(), [](const auto& s) { return s->lost(); });
}

bool FlipChain::restore() {
  bool ok = true;
  for (const auto& s : surfaces_)
    if (s->lost() && !s->restore()) ok = false;
  return ok;
}

void FlipChain::setPalette(const std::array<uint32_t, 256>& palette) {
  for (const auto& s : surfaces_) s->palette() = palette;
  present();
}

namespace {

// A pixel of an RGB format as 0xFFRRGGBB: each channel's bits moved to the top of its byte.
uint32_t rgbToArgb(const PixelFormat& f, uint32_t p) {
  const auto channel = [p](uint32_t mask) {
    if (!mask) return 0u;
    int shift = 0, bits = 0;
    while (!((mask >> shift) & 1)) ++shift;
    while ((mask >> (shift + bits)) & 1) ++bits;
    const uint32_t v = (p & mask) >> shift;
    return bits >= 8 ? (v >> (bits - 8)) & 0xFF : (v << (8 - bits)) & 0xFF;
  };
  return 0xFF000000u | channel(f.red) << 16 | channel(f.green) << 8 | channel(f.blue);
}

}  // namespace

void ArgbConverter::convert(const Surface& surface, std::vector<uint32_t>& pixels) {
  const PixelFormat& f = surface.format();
  const int w = surface.width(), h = surface.height(), bytes = f.bytes();
  pixels.resize(size_t(w) * h);
  unsigned pitch = 0;
  const unsigned char* px = surface.view(pitch);
  const uint32_t* table = nullptr;
  if (f.palettised()) {
    table_.resize(256);
    for (size_t i = 0; i < 256; ++i) table_[i] = 0xFF000000u | (surface.palette()[i] & 0xFFFFFF);
    tableFormat_.reset();  // the palette may change before the next frame
    table = table_.data();
  } else if (bytes <= 2) {
    if (tableFormat_ != f) {
      table_.resize(size_t(1) << (8 * bytes));
      for (size_t i = 0; i < table_.size(); ++i) table_[i] = rgbToArgb(f, uint32_t(i));
      tableFormat_ = f;
    }
    table = table_.data();
  }
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = px + size_t(y) * pitch;
    uint32_t* out = pixels.data() + size_t(y) * w;
    for (int x = 0; x < w; ++x) {
      const uint32_t p = loadPixel(row + size_t(x) * bytes, bytes);
      out[x] = table ? table[p] : rgbToArgb(f, p);
    }
  }
}

void surfaceToArgb(const Surface& surface, std::vector<uint32_t>& pixels) { ArgbConverter().convert(surface, pixels); }

}  // namespace platform
