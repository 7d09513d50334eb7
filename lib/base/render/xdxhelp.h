// Pixel-format helpers shared by the drivers and the 2D code: colour records, mask decoding, the vertex-size
// table, palette conversion and the layout of texture images.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gpu.h"
#include "render/xrendertypes.h"

// A pixel format as shifts and losses per channel: a channel value v (0..255) becomes (v >> loss) << shift.
struct TXdxhelpColor {
  int rShift = 0, gShift = 0, bShift = 0, aShift = 0;
  int rLoss = 0, gLoss = 0, bLoss = 0, aLoss = 0;
  int bpp = 0;  // bytes per pixel; 0 when unknown

  // From channel masks and a bit count; an all-zero mask set is the 8-bit palettised format.
  static TXdxhelpColor fromMasks(uint32_t r, uint32_t g, uint32_t b, uint32_t a, int bits);
  uint32_t redMask() const { return (255u >> rLoss) << rShift; }
  uint32_t greenMask() const { return (255u >> gLoss) << gShift; }
  uint32_t blueMask() const { return (255u >> bLoss) << bShift; }
  uint32_t alphaMask() const { return aLoss >= 8 ? 0u : (255u >> aLoss) << aShift; }
  bool palettised() const { return rLoss == 0 && gLoss == 0 && bLoss == 0 && rShift == 0 && gShift == 0; }
  uint32_t convert(unsigned r, unsigned g, unsigned b, unsigned a = 255) const;
  bool operator==(const TXdxhelpColor&) const = default;
};

// The formats the 2D code and the drivers use.
TXdxhelpColor GLdxhelpColor565();
TXdxhelpColor GLdxhelpColor555();
TXdxhelpColor GLdxhelpColor888();   // 3 bytes per pixel
TXdxhelpColor GLdxhelpColor8888();  // 4 bytes per pixel, alpha on top
TXdxhelpColor GLdxhelpColor8();     // palettised

// Shift = zero bits below the lowest set bit, bits = positions from there to the highest set bit.
void GLdxhelpConvertMask(unsigned mask, int& shift, int& bits);

// Non-texture 32-bit words of a flexible vertex, indexed by (fvf >> 2) & 63.
extern const std::array<unsigned char, 64> GLdxhelpFVFcount;
// Words of one vertex of that format, texture sets included.
inline unsigned GLdxhelpFVFwords(unsigned fvf) { return GLdxhelpFVFcount[(fvf >> 2) & 63] + 2 * ((fvf >> 8) & 15); }

// The colour-table entry id of palette number n of an image or font.
constexpr unsigned GLdxhelpPaletteId(unsigned n) { return 0xFFFF0400u + n; }

// A colour record with 256 colours converted to it.
struct TXdxhelpPalette {
  TXdxhelpColor color;
  std::array<uint32_t, 256> colors{};
  // rgb: 256 triplets red, green, blue; colour 0 stays 0 (transparent).
  void loadPal(std::span<const unsigned char> rgb);
  // Converts a source image of 8-bit indices into dst (2 or 4 bytes per pixel by the record), scaling by
  // nearest neighbour when the sizes differ.
  void upload(unsigned dstPitch, void* dst, unsigned srcWidth, unsigned srcHeight, unsigned dstWidth,
              unsigned dstHeight, unsigned srcPitch, const unsigned char* src) const;
  // The same over two-byte texels (index, alpha): the colour with its alpha bits replaced by the texel's.
  void uploadATXR(unsigned dstPitch, void* dst, unsigned srcWidth, unsigned srcHeight, unsigned dstWidth,
                  unsigned dstHeight, unsigned srcPitch, const unsigned char* src) const;
};

// Texture image header (kinds 4 and 8): fields read from the entry payload.
struct TXdxhelpTexHdr {
  unsigned width = 0, height = 0, levels = 0;
  uint32_t flags = 0;
  uint32_t level0 = 0;  // offset of the first level's texels from the header start
  // Reads the header from a payload; false when it is shorter than the header and one level offset.
  bool read(std::span<const unsigned char> payload);
};
inline constexpr uint32_t kTexFlagKey0 = 1;     // index 0 is transparent
inline constexpr uint32_t kTexFlagTwoByte = 2;  // two bytes per texel (index, alpha)
inline constexpr uint32_t kTexFlag565 = 0x10000, kTexFlag1555 = 0x20000, kTexFlag4444 = 0x40000, kTexFlag8888 = 0x80000;

// Bytes of one texel of an image with these flags.
unsigned GLdxhelpTexelBytes(uint32_t flags);

// ---- device support: version, window start, texture formats, texture creation

// The installed device interface version (major << 8 | minor); 0x600 here.
unsigned GLdxhelpGetVersion();
// Test hook: the version GLdxhelpGetVersion reports (0: the real one).
void GLdxhelpSetVersion(unsigned version);
// Starts the display for a driver: exits with code 200 after a notice when the version is below 6; else sets the
// window up (in a window at width x height, or covering the desktop), hands it to the crash hook and hides the
// cursor. A null window only hands on.
void GLdxhelpInitDD(HWND hwnd, bool window, unsigned width, unsigned height);
// The window the crash hook leaves full screen in; GLxassertDD(null) forgets it.
extern HWND GLassertDD;
void GLxassertDD(HWND hwnd);

// Texture kinds wanted (TXdxhelpFormat): 0, 1 and 6 palettised images; 2 to 5 direct colour (565, 1555, 4444,
// 8888 sources).
using TXdxhelpFormat = int;
// Device texture capability bits.
inline constexpr unsigned kTexCapsPow2 = 0x2, kTexCapsAlpha = 0x4, kTexCapsTransparency = 0x8,
                          kTexCapsSquareOnly = 0x20;
// Score of an offered format for a kind (smaller is better); -1 when the format is rejected.
int GLdxhelpScoreFormat(TXdxhelpFormat kind, const platform::GpuTextureFormat& f, bool keysAllowed, bool alphaCounted);
// The best of the offered formats (ties keep the earlier one), counting alpha on a second pass when nothing
// fitted; false when nothing fits even then.
bool GLdxhelpFindTextureFormat(TXdxhelpFormat kind, std::span<const platform::GpuTextureFormat> offered,
                               unsigned texCaps, platform::GpuTextureFormat& out);

// Surface size for an image level range on a device (square-only, powers of two, at least 8 a side).
void GLdxhelpTextureSize(unsigned imageWidth, unsigned imageHeight, int from, int to, unsigned texCaps, unsigned& width,
                         unsigned& height);

// Creates a device texture from a texture entry (the whole entry, its header byte first) over the image levels
// from..to: palettised images through the palette record, direct-colour images converted to the format.
// firstLevel gets the first image level used. 0 when the device has no memory for it, no level fits or the entry
// is short; `outOfMemory` (when given) tells the first apart, the one failure that freeing textures can mend.
platform::GpuTexture GLdxhelpCreateTexture(platform::Gpu& gpu, int maxTexture, unsigned texCaps,
                                           const platform::GpuTextureFormat& format, const TXdxhelpPalette& pal,
                                           std::span<const unsigned char> entry, int& firstLevel, int from, int to,
                                           bool* outOfMemory = nullptr);
platform::GpuTexture GLdxhelpCreateTexture(platform::Gpu& gpu, int maxTexture, unsigned texCaps,
                                           const platform::GpuTextureFormat& format,
                                           std::span<const unsigned char> entry, int& firstLevel, int from, int to,
                                           bool* outOfMemory = nullptr);
// Converts w x h direct-colour texels of the source kind (flags) into the format, scaling by nearest neighbour
// from sw x sh.
void GLdxhelpConvertDirect(uint32_t srcFlags, const unsigned char* src, unsigned sw, unsigned sh,
                           const platform::GpuTextureFormat& format, unsigned char* dst, unsigned w, unsigned h);
