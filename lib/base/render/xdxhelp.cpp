// Pixel-format helpers: colour records, mask decoding, vertex sizes, palette conversion, texture headers.
#include "render/xdxhelp.h"

#include <bit>

namespace xdxhelp {
namespace {

// Index i stands for bits 2 to 7 of the vertex format, hence the shift back. Format 0x1C4 gives
// index 49, which is 0xC4 again: 4 + 1 + 1 = 6 words, and GLdxhelpFVFwords adds 2 for its one
// texture set.
constexpr std::array<unsigned char, 64> makeFvfCount() {
  std::array<unsigned char, 64> t{};
  for (unsigned i = 0; i < 64; ++i) {
    const unsigned fvf = i << 2;
    unsigned n = 0;
    if (fvf & 0x4) n += 4;
    if (fvf & 0x10) n += 3;
    if (fvf & 0x40) n += 1;
    if (fvf & 0x80) n += 1;
    t[i] = static_cast<unsigned char>(n);
  }
  return t;
}

unsigned readU16(std::span<const unsigned char> p, size_t o) { return p[o] | (p[o + 1] << 8); }
uint32_t readU32(std::span<const unsigned char> p, size_t o) {
  return p[o] | (p[o + 1] << 8) | (p[o + 2] << 16) | (uint32_t(p[o + 3]) << 24);
}

}  // namespace
}  // namespace xdxhelp

const std::array<unsigned char, 64> GLdxhelpFVFcount = xdxhelp::makeFvfCount();

void GLdxhelpConvertMask(unsigned mask, int& shift, int& bits) {
  using namespace xdxhelp;
  // Handled apart because counting the zeros of 0 gives 32, which is no usable shift.
  if (mask == 0) {
    shift = bits = 0;
    return;
  }
  shift = std::countr_zero(mask);
  // Mask 0x7E0 has 5 zeros below and 21 above, so shift is 5 and bits is 32 - 21 - 5 = 6.
  bits = 32 - std::countl_zero(mask) - shift;
}

TXdxhelpColor TXdxhelpColor::fromMasks(uint32_t r, uint32_t g, uint32_t b, uint32_t a, int bits) {
  TXdxhelpColor c;
  c.bpp = (bits + 7) / 8;
  // Shifts and losses stay 0, which is what palettised() tests for.
  if (r == 0 && g == 0 && b == 0) return c;
  int n = 0;
  GLdxhelpConvertMask(r, c.rShift, n);
  // Five bits lose 3; a channel with no bits gets loss 8, which marks absent alpha.
  c.rLoss = 8 - n;
  GLdxhelpConvertMask(g, c.gShift, n);
  c.gLoss = 8 - n;
  GLdxhelpConvertMask(b, c.bShift, n);
  c.bLoss = 8 - n;
  GLdxhelpConvertMask(a, c.aShift, n);
  c.aLoss = 8 - n;
  return c;
}

uint32_t TXdxhelpColor::convert(unsigned r, unsigned g, unsigned b, unsigned a) const {
  uint32_t v = ((r & 255) >> rLoss) << rShift | ((g & 255) >> gLoss) << gShift | ((b & 255) >> bLoss) << bShift;
  if (aLoss < 8) v |= ((a & 255) >> aLoss) << aShift;
  return v;
}

TXdxhelpColor GLdxhelpColor565() { return TXdxhelpColor::fromMasks(0xF800, 0x7E0, 0x1F, 0, 16); }
TXdxhelpColor GLdxhelpColor555() { return TXdxhelpColor::fromMasks(0x7C00, 0x3E0, 0x1F, 0, 16); }
TXdxhelpColor GLdxhelpColor888() { return TXdxhelpColor::fromMasks(0xFF0000, 0xFF00, 0xFF, 0, 24); }
TXdxhelpColor GLdxhelpColor8888() { return TXdxhelpColor::fromMasks(0xFF0000, 0xFF00, 0xFF, 0xFF000000u, 32); }
TXdxhelpColor GLdxhelpColor8() { return TXdxhelpColor::fromMasks(0, 0, 0, 0, 8); }

void TXdxhelpPalette::loadPal(std::span<const unsigned char> rgb) {
  colors[0] = 0;
  for (size_t i = 1; i < 256; ++i) {
    // Colour i needs bytes 3i to 3i + 2. A 30-byte span fills colours 1 to 9 and the rest become
    // 0.
    if (rgb.size() < 3 * i + 3) {
      colors[i] = 0;
      continue;
    }
    colors[i] = color.convert(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 255);
  }
}

bool TXdxhelpTexHdr::read(std::span<const unsigned char> p) {
  using namespace xdxhelp;
  // Ten bytes of fields plus the first four-byte level offset. On failure the members keep their
  // values.
  if (p.size() < 14) return false;
  width = readU16(p, 0);
  height = readU16(p, 2);
  levels = readU16(p, 4);
  flags = readU32(p, 6);
  level0 = readU32(p, 10);
  return true;
}
