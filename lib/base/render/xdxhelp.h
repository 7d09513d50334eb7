// Pixel-format helpers shared by the drivers and the 2D code: colour records, mask decoding, the vertex-size
// table, palette conversion and the layout of texture images.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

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
