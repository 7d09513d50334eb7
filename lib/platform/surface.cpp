// Memory surfaces with a lost state driven by display mode changes; the flip chain of a primary surface.
#include "platform/surface.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// Keeps pixel memory behind lock, fill and blit calls, chains surfaces for flipping and converts
// frames to 0xFFRRGGBB. A surface remembers the generation counter from when it was made or last
// restored; a display mode change raises the counter, and from then on the surface counts as lost
// and refuses locks, fills and blits until restored. A flip moves pixel storage between surfaces,
// not the surface objects, then hands the front one to the show callback. Conversion picks a row
// loop by pixel size and channel masks, and a converter carries its lookup table from one frame to
// the next.
PixelFormat gDisplayFormat = PixelFormat::rgb565();
unsigned gGeneration = 0;

// The word starts at zero, so the bytes a short pixel does not fill stay zero and values compare
// cleanly. bytes may be at most 4, the size of the word.
uint32_t loadPixel(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  std::memcpy(&v, p, static_cast<size_t>(bytes));
  return v;
}

// Pixel loads and stores of a fixed size: each is one machine load or store, where a copy of a run-time byte
// count is a library call per pixel. Values are the low bytes of a little-endian word, as loadPixel reads them.
template <int Bytes>
uint32_t loadFixed(const unsigned char* p) {
  if constexpr (Bytes == 1) {
    return *p;
  } else if constexpr (Bytes == 2) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  } else if constexpr (Bytes == 3) {
    // Three single bytes, because a four-byte load would read past the last pixel of a row.
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
  } else {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
}

template <int Bytes>
void fillRowFixed(unsigned char* row, int count, uint32_t value) {
  if constexpr (Bytes == 1) {
    std::memset(row, static_cast<int>(value & 0xFF), size_t(count));
  } else if constexpr (Bytes == 2) {
    const auto v = static_cast<uint16_t>(value);
    for (int x = 0; x < count; ++x) std::memcpy(row + size_t(x) * 2, &v, 2);
  } else if constexpr (Bytes == 3) {
    const unsigned char b[3] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                static_cast<unsigned char>(value >> 16)};
    for (int x = 0; x < count; ++x) {
      unsigned char* d = row + size_t(x) * 3;
      d[0] = b[0], d[1] = b[1], d[2] = b[2];
    }
  } else {
    for (int x = 0; x < count; ++x) std::memcpy(row + size_t(x) * 4, &value, 4);
  }
}

void fillRow(unsigned char* row, int count, int bytes, uint32_t value) {
  switch (bytes) {
    case 1:
      return fillRowFixed<1>(row, count, value);
    case 2:
      return fillRowFixed<2>(row, count, value);
    case 3:
      return fillRowFixed<3>(row, count, value);
    case 4:
      return fillRowFixed<4>(row, count, value);
    default:
      // Any other size stores at most the four bytes that value has; the rest of a wider pixel
      // keeps its contents.
      for (int x = 0; x < count; ++x)
        std::memcpy(row + size_t(x) * bytes, &value, std::min<size_t>(size_t(bytes), sizeof value));
  }
}

}  // namespace

PixelFormat displayFormat() { return gDisplayFormat; }
void setDisplayFormat(const PixelFormat& format) { gDisplayFormat = format; }
void displayModeChanged() { ++gGeneration; }

// Negative sizes become 0, and rows are packed: 10 pixels of 2 bytes give a pitch of 20. The
// initialisers read width_, height_, pitch_ and own_, so the class must declare these members
// before the ones computed from them.
Surface::Surface(int width, int height, const PixelFormat& format)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      format_(format),
      pitch_(static_cast<unsigned>(width_ * format.bytes())),
      own_(size_t(pitch_) * height_),
      pixels_(own_.data()),
      generation_(gGeneration) {}

// Works in the caller's memory without copying it, so that memory must outlive its use here. pitch
// is in bytes and may be larger than a packed row.
Surface::Surface(int width, int height, const PixelFormat& format, void* pixels, unsigned pitch)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      format_(format),
      pitch_(pitch),
      pixels_(static_cast<unsigned char*>(pixels)),
      generation_(gGeneration) {}

bool Surface::lost() const { return generation_ != gGeneration; }

// Only takes over the current generation: the pixels are neither cleared nor reallocated. While
// holdLost_ is set the surface stays as it is.
bool Surface::restore() {
  if (holdLost_) return false;
  generation_ = gGeneration;
  return true;
}

SurfaceResult Surface::lock(unsigned char*& pixels, unsigned& pitch) {
  // Checked before anything changes, so a refused lock leaves the outputs and the depth alone and
  // needs no unlock.
  if (lost()) return SurfaceResult::lost;
  pixels = pixels_;
  pitch = pitch_;
  // Locks nest: only the outermost lock and unlock reach the owner, so an owner that reads or writes the pixels
  // itself while a caller holds the lock does not end that caller's lock.
  if (lockDepth_++ == 0) {
    // No region means the whole surface. It is cleared before the owner is called, which may look
    // at it.
    lockRegion_.reset();
    if (owner_.locked) owner_.locked(*this);
  }
  return SurfaceResult::ok;
}

SurfaceResult Surface::lock(unsigned char*& pixels, unsigned& pitch, const SurfaceRect& region) {
  // Inside another lock the region is ignored, and the outermost lock's region stays in force.
  if (lockDepth_ > 0) return lock(pixels, pitch);
  if (lost()) return SurfaceResult::lost;
  // Clipped to the surface: on 640x480, {-10, 20, 100, 500} becomes {0, 20, 100, 480}.
  SurfaceRect r{std::max(region.left, 0), std::max(region.top, 0), std::min(region.right, width_),
                std::min(region.bottom, height_)};
  // A region wholly outside becomes empty instead of negative: left 700, right 800 on a width of
  // 640 is first cut to right 640, then raised to 700.
  r.right = std::max(r.right, r.left), r.bottom = std::max(r.bottom, r.top);
  // The pointer is to the surface's first pixel, not the region's corner, so callers address
  // pixels the same way after either kind of lock.
  pixels = pixels_;
  pitch = pitch_;
  ++lockDepth_;
  lockRegion_ = r;
  if (owner_.locked) owner_.locked(*this);
  return SurfaceResult::ok;
}

void Surface::unlock() {
  // An unlock without a lock is ignored, which keeps the depth from going below zero.
  if (lockDepth_ == 0) return;
  if (--lockDepth_ == 0) {
    // The owner is told before the region is cleared, so it can still see which part was locked.
    // The depth is already 0 here: a lock taken inside this callback counts as an outermost one
    // and calls the owner again.
    if (owner_.unlocked) owner_.unlocked(*this);
    lockRegion_.reset();
  }
}

SurfaceResult Surface::fill(const SurfaceRect* rect, uint32_t value) {
  if (lost()) return SurfaceResult::lost;
  SurfaceRect r = rect ? *rect : SurfaceRect{0, 0, width_, height_};
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, width_);
  r.bottom = std::min(r.bottom, height_);
  // Nothing left after clipping counts as success. Leaving here also keeps negative sizes out of
  // the unsigned arithmetic below.
  if (r.right <= r.left || r.bottom <= r.top) return SurfaceResult::ok;
  const int bytes = format_.bytes();
  const size_t rowBytes = size_t(r.right - r.left) * size_t(bytes);
  unsigned char* first = pixels_ + size_t(r.top) * pitch_ + size_t(r.left) * bytes;
  fillRow(first, r.right - r.left, bytes, value);
  // The other rows copy the first: one block copy a row instead of a store a pixel.
  for (int y = r.top + 1; y < r.bottom; ++y) std::memcpy(first + size_t(y - r.top) * pitch_, first, rowBytes);
  return SurfaceResult::ok;
}

SurfaceResult Surface::bltFast(int x, int y, Surface& src, const SurfaceRect& rect, bool keyed) {
  if (lost() || src.lost()) return SurfaceResult::lost;
  const int bytes = format_.bytes();
  // Pixels are copied as raw bytes without conversion, so only the pixel size has to agree, not
  // the channel masks.
  if (src.format_.bytes() != bytes) return SurfaceResult::failed;
  SurfaceRect r = rect;
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, src.width_);
  r.bottom = std::min(r.bottom, src.height_);
  // What the source clip cuts off at the left or top moves the destination by as much: rect.left
  // -4 with x 10 becomes left 0 with x 14.
  x += r.left - rect.left;
  y += r.top - rect.top;
  // A destination left of the surface skips source pixels instead: x -3 with left 5 becomes x 0
  // with left 8.
  if (x < 0) r.left -= x, x = 0;
  if (y < 0) r.top -= y, y = 0;
  r.right = std::min(r.right, r.left + (width_ - x));
  r.bottom = std::min(r.bottom, r.top + (height_ - y));
  const bool useKey = keyed && src.colorKey_.has_value();
  for (int row = r.top; row < r.bottom; ++row) {
    const unsigned char* s = src.pixels_ + size_t(row) * src.pitch_ + size_t(r.left) * bytes;
    unsigned char* d = pixels_ + size_t(y + row - r.top) * pitch_ + size_t(x) * bytes;
    const int n = r.right - r.left;
    // With no width left there is nothing to copy in any row, and a negative n must not reach the
    // size_t casts below.
    if (n <= 0) break;
    if (!useKey) {
      // src may be this very surface, where the two runs of a row can overlap; memcpy does not
      // allow that.
      std::memmove(d, s, size_t(n) * bytes);
      continue;
    }
    // The key is compared with the whole raw pixel, so it must be given in the source's format;
    // for 4-byte pixels that includes bits outside the channel masks.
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
  // The doubled area starts at the destination's top left corner and is cut at its edges. Halving
  // x and y picks the source pixel: a source 3 wide on a destination 5 wide reads columns 0, 0, 1,
  // 1, 2.
  const int dw = std::min(2 * w, width_), dh = std::min(2 * h, height_);
  for (int y = 0; y < dh; ++y) {
    const unsigned char* s = src.pixels_ + size_t(top + y / 2) * src.pitch_ + size_t(left) * bytes;
    unsigned char* d = pixels_ + size_t(y) * pitch_;
    for (int x = 0; x < dw; ++x) std::memcpy(d + size_t(x) * bytes, s + size_t(x / 2) * bytes, size_t(bytes));
  }
  return SurfaceResult::ok;
}

// Swapping the vectors leaves their buffers where they are, so the swapped pointers stay valid,
// for owned and for borrowed memory. Palette, owner and generation stay with each object, while a
// pixel pointer taken earlier now belongs to the other surface.
bool Surface::swapPixels(Surface& other) {
  if (other.width_ != width_ || other.height_ != height_ || !(other.format_ == format_)) return false;
  std::swap(own_, other.own_);
  std::swap(pixels_, other.pixels_);
  std::swap(pitch_, other.pitch_);
  return true;
}

FlipChain::FlipChain(int width, int height, const PixelFormat& format, int backBuffers, Show show)
    : show_(std::make_shared<Show>(std::move(show))) {
  // One or two back buffers plus the front: a request for 0 still gives two surfaces, a request
  // for 5 gives three.
  const int n = std::clamp(backBuffers, 1, 2) + 1;
  for (int i = 0; i < n; ++i) surfaces_.push_back(std::make_shared<Surface>(width, height, format));
  // Drawing into the front outside the frame loop (the debug console) shows at once.
  std::weak_ptr<Show> weak = show_;
  // The weak pointer lets the front surface outlive the chain: once show_ is gone, an unlock shows
  // nothing.
  front()->setOwner({nullptr, [weak](Surface& s) {
                       if (auto show = weak.lock(); show && *show) (*show)(s);
                     }});
}

FlipChain::~FlipChain() { *show_ = nullptr; }

SurfaceResult FlipChain::flip() {
  if (lost()) return SurfaceResult::lost;
  // A lock holder has a pointer into the pixels, which a swap would put under another surface.
  for (const auto& s : surfaces_)
    if (s->locked()) return SurfaceResult::failed;
  // Swapping neighbours in turn rotates the chain: pixels A, B, C become B, A, C and then B, C, A.
  // The first back buffer is shown and the old front becomes the last back buffer.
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
  // Goes on after a failure, so every surface that can come back does, even when the result is
  // false.
  for (const auto& s : surfaces_)
    if (s->lost() && !s->restore()) ok = false;
  return ok;
}

void FlipChain::setPalette(const std::array<uint32_t, 256>& palette) {
  // Each surface needs the palette because swapPixels leaves palettes in place. Showing the front
  // again recolours the picture already on display.
  for (const auto& s : surfaces_) s->palette() = palette;
  present();
}

namespace {

// One channel of an RGB format: where its bits sit and how they move to the top of an 8-bit value.
struct Channel {
  uint32_t mask = 0;
  int shift = 0, bits = 0;
  // Finds the lowest set bit and the run of ones above it: 0xF800 gives shift 11 and bits 5. An
  // empty mask leaves early, as the search for a set bit would not end; the limit of 32 stops a
  // run that reaches the top bit.
  explicit Channel(uint32_t m) : mask(m) {
    if (!mask) return;
    while (!((mask >> shift) & 1)) ++shift;
    while (shift + bits < 32 && ((mask >> (shift + bits)) & 1)) ++bits;
  }
  uint32_t byteOf(uint32_t p) const {
    if (!mask) return 0;
    const uint32_t v = (p & mask) >> shift;
    // Narrow channels are not stretched to the full range: 31 in 5 bits becomes 248, not 255.
    // Wider ones keep their top 8 bits, so 1023 in 10 bits becomes 255.
    return bits >= 8 ? (v >> (bits - 8)) & 0xFF : (v << (8 - bits)) & 0xFF;
  }
};

// A pixel of an RGB format as 0xFFRRGGBB: each channel's bits moved to the top of its byte.
struct RgbToArgb {
  Channel red, green, blue;
  explicit RgbToArgb(const PixelFormat& f) : red(f.red), green(f.green), blue(f.blue) {}
  uint32_t operator()(uint32_t p) const {
    return 0xFF000000u | red.byteOf(p) << 16 | green.byteOf(p) << 8 | blue.byteOf(p);
  }
  // Red, green and blue as whole bytes in the low 24 bits: the pixel's low 24 bits are the answer.
  bool plain() const { return red.mask == 0xFF0000 && green.mask == 0xFF00 && blue.mask == 0xFF; }
};

template <int Bytes>
void convertRowsTable(const unsigned char* px, unsigned pitch, int w, int h, const uint32_t* table, uint32_t* out,
                      size_t outPitch) {
  for (int y = 0; y < h; ++y, out += outPitch) {
    const unsigned char* row = px + size_t(y) * pitch;
    // The lookup is unchecked: the table needs 256 entries for 1-byte pixels and 65536 for 2-byte
    // ones.
    for (int x = 0; x < w; ++x) out[x] = table[loadFixed<Bytes>(row + size_t(x) * Bytes)];
  }
}

template <int Bytes>
void convertRowsPlain(const unsigned char* px, unsigned pitch, int w, int h, uint32_t* out, size_t outPitch) {
  for (int y = 0; y < h; ++y, out += outPitch) {
    const unsigned char* row = px + size_t(y) * pitch;
    // The top byte of a 4-byte pixel may hold anything, so it is masked off before the opaque
    // alpha is set.
    for (int x = 0; x < w; ++x) out[x] = 0xFF000000u | (loadFixed<Bytes>(row + size_t(x) * Bytes) & 0xFFFFFF);
  }
}

template <int Bytes>
void convertRowsMasks(const unsigned char* px, unsigned pitch, int w, int h, const RgbToArgb& rgb, uint32_t* out,
                      size_t outPitch) {
  for (int y = 0; y < h; ++y, out += outPitch) {
    const unsigned char* row = px + size_t(y) * pitch;
    for (int x = 0; x < w; ++x) out[x] = rgb(loadFixed<Bytes>(row + size_t(x) * Bytes));
  }
}

// A 16-bit format whose channels have at most 8 bits each: a channel's byte is its masked bits moved by one
// shift, so eight pixels convert at once on 32-bit lanes without the table.
struct ShiftedChannels {
  uint32_t mask[3] = {};
  int left[3] = {}, right[3] = {};
  static bool fits(const RgbToArgb& rgb) {
    // More than 8 bits would spill into the neighbouring byte, since nothing is cut off after the
    // shift.
    for (const Channel* c : {&rgb.red, &rgb.green, &rgb.blue})
      if (c->bits > 8 || (c->mask >> 16) != 0) return false;
    return true;
  }
  explicit ShiftedChannels(const RgbToArgb& rgb) {
    const Channel* channels[3] = {&rgb.red, &rgb.green, &rgb.blue};
    for (int i = 0; i < 3; ++i) {
      const Channel& c = *channels[i];
      mask[i] = c.mask;
      // Distance from the channel's place to the top of its output byte, positive to the left. For
      // 565, red moves 16+3-11=8, green 8+2-5=5 and blue 0+3-0=3. Blue at shift 11 would give
      // 0+3-11=-8, a move right by 8.
      const int move = (16 - 8 * i) + (8 - c.bits) - c.shift;
      left[i] = std::max(move, 0), right[i] = std::max(-move, 0);
    }
  }
  uint32_t operator()(uint32_t p) const {
    uint32_t out = 0xFF000000u;
    // At least one of the two shifts is 0, so doing both moves either way without a branch.
    for (int i = 0; i < 3; ++i) out |= ((p & mask[i]) << left[i]) >> right[i];
    return out;
  }
};

void convertRowsShifted(const unsigned char* px, unsigned pitch, int w, int h, const ShiftedChannels& s, uint32_t* out,
                        size_t outPitch) {
  for (int y = 0; y < h; ++y, out += outPitch) {
    const unsigned char* row = px + size_t(y) * pitch;
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(int(0xFF000000u));
    // Each channel spelled out: the three stay in registers.
    const __m128i mask0 = _mm_set1_epi32(int(s.mask[0])), mask1 = _mm_set1_epi32(int(s.mask[1]));
    const __m128i mask2 = _mm_set1_epi32(int(s.mask[2]));
    const __m128i left0 = _mm_cvtsi32_si128(s.left[0]), left1 = _mm_cvtsi32_si128(s.left[1]);
    const __m128i left2 = _mm_cvtsi32_si128(s.left[2]), right0 = _mm_cvtsi32_si128(s.right[0]);
    const __m128i right1 = _mm_cvtsi32_si128(s.right[1]), right2 = _mm_cvtsi32_si128(s.right[2]);
    const auto four = [&](__m128i p) {
      const __m128i r = _mm_srl_epi32(_mm_sll_epi32(_mm_and_si128(p, mask0), left0), right0);
      const __m128i g = _mm_srl_epi32(_mm_sll_epi32(_mm_and_si128(p, mask1), left1), right1);
      const __m128i b = _mm_srl_epi32(_mm_sll_epi32(_mm_and_si128(p, mask2), left2), right2);
      return _mm_or_si128(_mm_or_si128(opaque, r), _mm_or_si128(g, b));
    };
    // Interleaving with zeros widens eight 16-bit pixels to 32-bit lanes, the low four first, then
    // the high four. Loads and stores are unaligned because rows may start at any address.
    for (; x + 8 <= w; x += 8) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * size_t(x)));
      auto* to = reinterpret_cast<__m128i*>(out + x);
      _mm_storeu_si128(to, four(_mm_unpacklo_epi16(p, zero)));
      _mm_storeu_si128(to + 1, four(_mm_unpackhi_epi16(p, zero)));
    }
#endif
    // Finishes what does not fill a group of eight, the last 5 pixels of a width of 13, or the
    // whole row without SSE2.
    for (; x < w; ++x) out[x] = s(loadFixed<2>(row + 2 * size_t(x)));
  }
}

// The frame into rows of outPitch pixels, with the table of the 16-bit format last converted.
void convertFrame(const Surface& surface, uint32_t* out, size_t outPitch, std::optional<PixelFormat>& tableFormat,
                  std::vector<uint32_t>& table) {
  const PixelFormat& f = surface.format();
  const int w = surface.width(), h = surface.height(), bytes = f.bytes();
  unsigned pitch = 0;
  const unsigned char* px = surface.view(pitch);
  const RgbToArgb rgb(f);
  if (!f.palettised() && bytes == 2 && ShiftedChannels::fits(rgb))
    return convertRowsShifted(px, pitch, w, h, ShiftedChannels(rgb), out, outPitch);
  if (f.palettised()) {
    table.resize(256);
    for (size_t i = 0; i < 256; ++i) table[i] = 0xFF000000u | (surface.palette()[i] & 0xFFFFFF);
    // The table now holds palette colours, so a later format that needs a computed table must not
    // find its old entry still marked as current.
    tableFormat.reset();  // the palette may change before the next frame
  } else if (bytes <= 2) {
    // Rebuilt only when the format differs from the last one; an empty tableFormat differs from
    // every format.
    if (tableFormat != f) {
      table.resize(size_t(1) << (8 * bytes));
      for (size_t i = 0; i < table.size(); ++i) table[i] = rgb(uint32_t(i));
      tableFormat = f;
    }
  }
  if (bytes < 1) {
    for (int y = 0; y < h; ++y) std::fill_n(out + size_t(y) * outPitch, w, 0xFF000000u);
    return;
  }
  if (bytes == 1) return convertRowsTable<1>(px, pitch, w, h, table.data(), out, outPitch);
  // Palettised frames are kept out because their table has only 256 entries, too few for a 16-bit
  // index.
  if (!f.palettised() && bytes == 2) return convertRowsTable<2>(px, pitch, w, h, table.data(), out, outPitch);
  if (bytes == 3)
    return rgb.plain() ? convertRowsPlain<3>(px, pitch, w, h, out, outPitch)
                       : convertRowsMasks<3>(px, pitch, w, h, rgb, out, outPitch);
  if (bytes == 4)
    return rgb.plain() ? convertRowsPlain<4>(px, pitch, w, h, out, outPitch)
                       : convertRowsMasks<4>(px, pitch, w, h, rgb, out, outPitch);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      out[size_t(y) * outPitch + x] = rgb(loadPixel(px + size_t(y) * pitch + size_t(x) * bytes, std::min(bytes, 4)));
}

}  // namespace

void ArgbConverter::convert(const Surface& surface, std::vector<uint32_t>& pixels) {
  pixels.resize(size_t(surface.width()) * size_t(surface.height()));
  convertFrame(surface, pixels.data(), size_t(surface.width()), tableFormat_, table_);
}

// outPitch counts pixels, not bytes, and may exceed the width; the gap at the end of each row is
// left untouched.
void ArgbConverter::convert(const Surface& surface, uint32_t* out, size_t outPitch) {
  convertFrame(surface, out, outPitch, tableFormat_, table_);
}

// The temporary converter starts without a table, so repeated frames are better served by one
// ArgbConverter that is kept.
void surfaceToArgb(const Surface& surface, std::vector<uint32_t>& pixels) { ArgbConverter().convert(surface, pixels); }

}  // namespace platform
