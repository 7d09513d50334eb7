// Memory surfaces: pixel blocks with a format, pitch, palette and colour key that stand in for display
// surfaces, and the flip chain of a primary surface with its back buffers. A display mode change marks every
// surface lost until it is restored.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// Pixel format of a surface by channel masks; all masks 0 is the 8-bit palettised format.
struct PixelFormat {
  int bits = 16;
  uint32_t red = 0xF800, green = 0x7E0, blue = 0x1F, alpha = 0;
  int bytes() const { return (bits + 7) / 8; }
  bool palettised() const { return red == 0 && green == 0 && blue == 0; }
  bool operator==(const PixelFormat&) const = default;

  static PixelFormat indexed8() { return {8, 0, 0, 0, 0}; }
  static PixelFormat rgb565() { return {16, 0xF800, 0x7E0, 0x1F, 0}; }
  static PixelFormat rgb555() { return {16, 0x7C00, 0x3E0, 0x1F, 0}; }
  static PixelFormat rgb24() { return {24, 0xFF0000, 0xFF00, 0xFF, 0}; }
  static PixelFormat rgb32() { return {32, 0xFF0000, 0xFF00, 0xFF, 0}; }
};

struct SurfaceRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

enum class SurfaceResult { ok, lost, failed };

class Surface;

// Callbacks of a surface's owner (a render driver), run when the surface is locked and unlocked. They let code
// outside the frame loop (the debug console) draw into a driver's front surface: the driver brings the surface
// up to date with the screen when it is locked and shows it at once when it is unlocked. Either may be empty.
struct SurfaceOwner {
  std::function<void(Surface&)> locked;    // after a successful lock, before the caller touches the pixels
  std::function<void(Surface&)> unlocked;  // after a lock is released
};

class Surface {
 public:
  // A surface with its own memory, cleared to 0.
  Surface(int width, int height, const PixelFormat& format);
  // A surface over memory the caller owns (pitch in bytes).
  Surface(int width, int height, const PixelFormat& format, void* pixels, unsigned pitch);
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  const PixelFormat& format() const { return format_; }

  // Pixel pointer and pitch, or lost while the surface is lost.
  // The owner's locked callback runs after a successful lock, its unlocked callback when a lock is released.
  // Locks nest; the callbacks run for the outermost pair only.
  SurfaceResult lock(unsigned char*& pixels, unsigned& pitch);
  // The same for a region (clipped to the surface): the owner brings only that part up to date and writes only
  // it back, so the caller touches no pixel outside it. Nested inside another lock it is that lock.
  SurfaceResult lock(unsigned char*& pixels, unsigned& pitch, const SurfaceRect& region);
  // The region of the outermost lock in force; none for a whole-surface lock (or no lock).
  const std::optional<SurfaceRect>& lockRegion() const { return lockRegion_; }
  void unlock();
  bool locked() const { return lockDepth_ > 0; }
  bool lost() const;
  // Clears the lost state (the contents are undefined afterwards); false when it stays lost.
  bool restore();
  // Installs the owner's callbacks (a driver, for its front surface).
  void setOwner(SurfaceOwner owner) { owner_ = std::move(owner); }
  // Test hook: restore keeps failing while set.
  void holdLost(bool hold) { holdLost_ = hold; }

  void setColorKey(uint32_t key) { colorKey_ = key; }
  std::optional<uint32_t> colorKey() const { return colorKey_; }
  std::array<uint32_t, 256>& palette() { return palette_; }
  const std::array<uint32_t, 256>& palette() const { return palette_; }

  // Fills a rectangle (clipped to the surface; null = all) with a pixel value of the surface's format.
  SurfaceResult fill(const SurfaceRect* rect, uint32_t value);
  // Copies a rectangle of src to (x, y), clipped to both; keyed: pixels equal to src's colour key are skipped.
  // Both surfaces must have the same bytes per pixel.
  SurfaceResult bltFast(int x, int y, Surface& src, const SurfaceRect& rect, bool keyed);
  // Copies a rectangle of src to (0, 0) at twice its size: each pixel becomes a 2 x 2 block (clipped).
  SurfaceResult bltStretch2(Surface& src, const SurfaceRect& rect);

  // The pixels for reading without a lock (presenters show them; the owner's callbacks do not run).
  const unsigned char* view(unsigned& pitch) const {
    pitch = pitch_;
    return pixels_;
  }
  // Exchanges the pixel memory of two surfaces of the same size and format (a flip); false otherwise.
  bool swapPixels(Surface& other);

 private:
  int width_, height_;
  PixelFormat format_;
  unsigned pitch_;
  std::vector<unsigned char> own_;
  unsigned char* pixels_;
  std::optional<uint32_t> colorKey_;
  std::array<uint32_t, 256> palette_{};
  unsigned generation_;
  unsigned lockDepth_ = 0;
  std::optional<SurfaceRect> lockRegion_;
  bool holdLost_ = false;
  SurfaceOwner owner_;
};

// A primary surface with 1 or 2 back buffers. Flip rotates the contents (the first back buffer becomes the
// front, the front the last back buffer) and shows the front; the surface objects stay. Unlocking the front
// after drawing into it (the owner's unlocked callback) shows it again. An 8-bit chain shares one palette.
class FlipChain {
 public:
  using Show = std::function<void(const Surface&)>;
  FlipChain(int width, int height, const PixelFormat& format, int backBuffers, Show show);
  ~FlipChain();
  FlipChain(const FlipChain&) = delete;
  FlipChain& operator=(const FlipChain&) = delete;

  const std::shared_ptr<Surface>& front() const { return surfaces_.front(); }
  const std::shared_ptr<Surface>& back() const { return surfaces_[1]; }
  int backBuffers() const { return int(surfaces_.size()) - 1; }

  // Lost when a surface is lost, failed while one is locked.
  SurfaceResult flip();
  // Shows the front as it is.
  void present() const;
  bool lost() const;
  // Restores every surface of the chain; false when one stays lost.
  bool restore();
  // Sets the palette of every surface (0x00RRGGBB entries) and shows the front with it.
  void setPalette(const std::array<uint32_t, 256>& palette);

 private:
  std::vector<std::shared_ptr<Surface>> surfaces_;
  std::shared_ptr<Show> show_;  // shared with the front's owner callback, emptied when the chain goes
};

// A surface's pixels as 0xFFRRGGBB, rows top-down: RGB formats by their masks (each channel's bits moved to the
// top of its byte, as screen dumps do), 8-bit ones through the surface's palette.
void surfaceToArgb(const Surface& surface, std::vector<uint32_t>& pixels);
// The same, keeping a table per 16-bit format across calls (presenters convert every frame).
class ArgbConverter {
 public:
  void convert(const Surface& surface, std::vector<uint32_t>& pixels);
  // Into rows of outPitch pixels (at least the surface's width).
  void convert(const Surface& surface, uint32_t* out, size_t outPitch);

 private:
  std::optional<PixelFormat> tableFormat_;
  std::vector<uint32_t> table_;
};

// The display: its pixel format (plain off-screen surfaces take it) and the mode-change counter.
PixelFormat displayFormat();
void setDisplayFormat(const PixelFormat& format);
// Marks every surface lost, as a display mode change does.
void displayModeChanged();

}  // namespace platform
