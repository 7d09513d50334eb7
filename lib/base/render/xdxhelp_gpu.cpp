// Device support for the hardware driver: version probe, display start and the crash hook's window, texture
// format choice, texture creation from texture entries with their level conversions.
#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "debug/lib/libmain.h"
#include "platform/notifier.h"
#include "platform/window.h"
#include "render/xdxhelp.h"

// Null means there is no window for crashFunc to take out of full screen.
HWND GLassertDD = nullptr;

namespace xdxhelp_gpu {
namespace {

unsigned gVersionOverride = 0;

// Leaves full screen before the crash message shows; a window the host has hidden for the message stays hidden.
void crashFunc() {
  if (!GLassertDD) return;
  // Read before setWindowed, which may change it.
  const bool shown = GLassertDD->shown;
  platform::windowSystem().setWindowed(*GLassertDD, GLassertDD->width, GLassertDD->height);
  if (!shown) platform::windowSystem().hide(*GLassertDD);
  platform::windowSystem().showCursor(true);
  // Forgotten afterwards, so a second run of the hook returns at once.
  GLassertDD = nullptr;
}

// Nearest-neighbour walk from sw x sh to dw x dh: columns by the scaled position, rows by an accumulator that
// starts at half the source height. put(dx, dy, sx, sy).
template <class Put>
void walk(unsigned sw, unsigned sh, unsigned dw, unsigned dh, Put&& put) {
  // An empty source has no pixel to pick, so put is not called and the target keeps its contents.
  if (sw == 0 || sh == 0) return;
  unsigned acc = sh / 2, sy = 0;
  for (unsigned y = 0; y < dh; ++y) {
    for (unsigned k = 0; k < dw; ++k) {
      // Equal widths map column k to itself without floating point. Shrinking 4 to 2 takes columns
      // 0 and 2.
      const unsigned sx = sw == dw ? k : unsigned(0.5 / dw + double(k) * sw / dw);
      // The clamps guarantee put a position inside the source, whatever the scaling arithmetic
      // gives.
      put(k, y, std::min(sx, sw - 1), std::min(sy, sh - 1));
    }
    // Each target row adds the source height, and each whole dh in the sum steps one source row.
    // Growing 2 rows to 4 starts at acc = 1 and takes rows 0, 0, 1, 1; shrinking 4 to 2 takes rows
    // 0 and 3.
    acc += sh;
    while (acc >= dh) acc -= dh, ++sy;
  }
}

// memcpy allows an unaligned p, which a pitch or texel offset may produce.
void storePixel(unsigned char* p, uint32_t v, int bytes) {
  if (bytes == 2) {
    const uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(p, &w, 2);
  } else {
    std::memcpy(p, &v, 4);
  }
}

uint32_t loadTexel(const unsigned char* p, unsigned bytes) {
  // Starts at 0 so that the bytes above a short texel are clear when the masks are applied.
  uint32_t v = 0;
  std::memcpy(&v, p, bytes);
  return v;
}

struct Masks {
  uint32_t a, r, g, b;
};
Masks sourceMasks(uint32_t flags) {
  if (flags & kTexFlag8888) return {0xFF000000u, 0xFF0000, 0xFF00, 0xFF};
  if (flags & kTexFlag4444) return {0xF000, 0xF00, 0xF0, 0xF};
  if (flags & kTexFlag1555) return {0x8000, 0x7C00, 0x3E0, 0x1F};
  // An image without any of the direct-colour flags tested above is read as 565, which has no
  // alpha.
  return {0, 0xF800, 0x7E0, 0x1F};
}

// A channel widened to 8 bits (all ones stays all ones); an absent channel is 255.
unsigned expand(uint32_t v, uint32_t mask) {
  // For alpha this makes a source without that channel fully opaque.
  if (!mask) return 255;
  int shift = 0, bits = 0;
  GLdxhelpConvertMask(mask, shift, bits);
  const uint32_t top = (1u << bits) - 1;
  // Scales by the channel's largest value: 16 of 31 becomes 16 * 255 / 31 = 131.
  return unsigned(((v & mask) >> shift) * 255u / top);
}
uint32_t narrow(unsigned v8, uint32_t mask) {
  if (!mask) return 0;
  int shift = 0, bits = 0;
  GLdxhelpConvertMask(mask, shift, bits);
  // Keeps the top bits, for channels of up to 8 bits: 131 narrowed to 5 bits is 131 >> 3 = 16, the
  // value expand started from.
  return (uint32_t(v8) >> (8 - bits)) << shift;
}

// A level's side: halves rounded up, as the levels are built.
unsigned levelSide(unsigned side, int level) {
  // Side 5 goes 5, 3, 2, 1, where a plain shift would give 5, 2, 1. Level sizes and row strides in
  // the image depend on this rounding.
  for (int i = 0; i < level; ++i) side = (side + 1) / 2;
  return std::max(side, 1u);
}

// A parsed texture entry with bounded access to its levels.
struct TexEntry {
  // The constructor parses once and sets ok; level() then hands out checked slices. image is a
  // view, so the entry's bytes must outlive this object.
  TXdxhelpTexHdr hdr;
  std::span<const unsigned char> image;  // from the image header on
  unsigned palette = 0;
  bool ok = false;

  explicit TexEntry(std::span<const unsigned char> entry) {
    // The first byte is the length of the entry header. It must be at least 4, since byte 3 is
    // read below, and must not exceed the entry.
    if (entry.size() < 12 || entry[0] < 4 || entry[0] > entry.size()) return;
    palette = entry[3];
    image = entry.subspan(entry[0]);
    // Requiring a level lets createTexture use levels - 1 as a valid last index.
    ok = hdr.read(image) && hdr.levels > 0;
  }
  // Texels of a level, or empty when the entry does not hold them all.
  std::span<const unsigned char> level(int i) const {
    if (i < 0 || unsigned(i) >= hdr.levels) return {};
    // The offset table starts at byte 10 of the image header with four bytes per level, so level
    // 2's offset is at 18.
    const size_t at = 10 + 4 * size_t(i);
    if (image.size() < at + 4) return {};
    const uint32_t off = image[at] | image[at + 1] << 8 | image[at + 2] << 16 | uint32_t(image[at + 3]) << 24;
    const size_t need = size_t(levelSide(hdr.width, i)) * levelSide(hdr.height, i) * GLdxhelpTexelBytes(hdr.flags);
    // off is checked first so the subtraction can't wrap; adding off and need instead could
    // overflow where size_t is 32 bits.
    if (off > image.size() || need > image.size() - off) return {};
    return image.subspan(off, need);
  }
};

using Fill = void (*)(const void* ctx, const TexEntry& e, int imageLevel, const platform::GpuTextureFormat& f,
                      unsigned char* dst, unsigned w, unsigned h);

// Carries the palette through the untyped ctx of Fill, so createTexture can serve palettised and
// direct images alike.
struct PalCtx {
  const TXdxhelpPalette* pal;
};

// Three routes: a palettised format gets the raw indices, two-byte texels go through uploadATXR,
// plain indices through upload. The palette record's pixel size has to match f, because the pitch
// comes from f while the uploads write by the record.
void fillPalettised(const void* ctx, const TexEntry& e, int lv, const platform::GpuTextureFormat& f, unsigned char* dst,
                    unsigned w, unsigned h) {
  const auto src = e.level(lv);
  // The level then stays at the zeros createTexture put into the buffer.
  if (src.empty()) return;
  const unsigned sw = levelSide(e.hdr.width, lv), sh = levelSide(e.hdr.height, lv);
  const TXdxhelpPalette& pal = *static_cast<const PalCtx*>(ctx)->pal;
  const unsigned bytes = unsigned(f.bits + 7) / 8;
  if (f.flags & platform::kPfPalette8) {
    const unsigned step = GLdxhelpTexelBytes(e.hdr.flags);
    walk(sw, sh, w, h, [&](unsigned x, unsigned y, unsigned sx, unsigned sy) {
      // step is 2 for texels with an alpha byte, so just the index is copied.
      dst[size_t(y) * w + x] = src[(size_t(sy) * sw + sx) * step];
    });
  } else if (e.hdr.flags & kTexFlagTwoByte) {
    pal.uploadATXR(w * bytes, dst, sw, sh, w, h, 2 * sw, src.data());
  } else {
    pal.upload(w * bytes, dst, sw, sh, w, h, sw, src.data());
  }
}

void fillDirect(const void*, const TexEntry& e, int lv, const platform::GpuTextureFormat& f, unsigned char* dst,
                unsigned w, unsigned h) {
  const auto src = e.level(lv);
  if (src.empty()) return;
  GLdxhelpConvertDirect(e.hdr.flags, src.data(), levelSide(e.hdr.width, lv), levelSide(e.hdr.height, lv), f, dst, w, h);
}

// Picks a level range, asks the device for a texture of that size, and on "too big" retries with
// smaller levels. After success each device level is filled in a scratch buffer and uploaded. fill
// decides how texels are converted.
platform::GpuTexture createTexture(platform::Gpu& gpu, int maxTexture, unsigned texCaps,
                                   const platform::GpuTextureFormat& format, std::span<const unsigned char> entry,
                                   int& firstLevel, int from, int to, Fill fill, const void* ctx, bool* outOfMemory) {
  if (outOfMemory) *outOfMemory = false;
  const TexEntry e(entry);
  if (!e.ok) {
    D_safelog("texture: entry too short\n");
    return 0;
  }
  const int last = int(e.hdr.levels) - 1;
  to = std::min(to, last);
  // The inner max keeps the clamp's bounds in order when to is negative.
  from = std::clamp(from, 0, std::max(to, 0));
  // Skips levels over the device limit up front: a 1024-wide image with limit 256 starts at level
  // 2 if to allows it. The last level of the range is still offered to the device.
  while (from < to && ((e.hdr.width >> from) > unsigned(maxTexture) || (e.hdr.height >> from) > unsigned(maxTexture)))
    ++from;
  for (;;) {
    if (from > last) {
      D_safelog("texture %ux%u: too big for the device at every level\n", e.hdr.width, e.hdr.height);
      return 0;
    }
    // Keeps at least one level in the range and none beyond the image, also after a retry has
    // moved from.
    to = std::min(std::max(to, from), last);
    platform::GpuTextureDesc desc;
    unsigned w = 0, h = 0;
    GLdxhelpTextureSize(e.hdr.width, e.hdr.height, from, to, texCaps, w, h);
    desc.width = int(w), desc.height = int(h), desc.levels = to - from + 1, desc.format = format;
    platform::GpuTexture t = 0;
    switch (gpu.createTexture(desc, t)) {
      case platform::GpuResult::ok: {
        // Written on success alone; on other paths the caller's value is unchanged.
        firstLevel = from;
        const unsigned bytes = unsigned(format.bits + 7) / 8;
        std::vector<unsigned char> pixels;
        for (int k = 0; k < desc.levels; ++k) {
          // Device levels halve rounding down from the texture size, while image levels round up
          // and may differ in size; fill scales between the two.
          const unsigned lw = std::max(1u, w >> k), lh = std::max(1u, h >> k);
          // Cleared for every level, because fill writes nothing when the entry lacks the texels.
          pixels.assign(size_t(lw) * lh * bytes, 0);
          fill(ctx, e, from + k, format, pixels.data(), lw, lh);
          gpu.uploadLevel(t, k, pixels.data(), lw * bytes);
        }
        return t;
      }
      case platform::GpuResult::outOfMemory:
        if (outOfMemory) *outOfMemory = true;
        return 0;
      case platform::GpuResult::tooBig:
        // A range of one level moves down whole, 2..2 to 3..3; a wider one loses its largest
        // level, 1..3 to 2..3. Since from grows each time, the retries end once it passes the last
        // level.
        if (from == to) ++to;
        ++from;
        break;
      case platform::GpuResult::failed:
        D_safelog("surface descriptor:\n  flags 0x%08x\n  caps  0x%08x/0x%08x\n  size  %i x %i\n  mip   %i\n",
                  format.flags, 0x1000u, desc.levels > 1 ? 0x400008u : 0u, desc.width, desc.height, desc.levels);
        D_crash("lpDD->CreateSurface failed");
        return 0;
    }
  }
}

}  // namespace
}  // namespace xdxhelp_gpu

unsigned GLdxhelpTexelBytes(uint32_t flags) {
  // Tested first, in the same order as sourceMasks, so texel size and masks agree if several flags
  // are set.
  if (flags & kTexFlag8888) return 4;
  if (flags & (kTexFlag565 | kTexFlag1555 | kTexFlag4444 | kTexFlagTwoByte)) return 2;
  return 1;
}

unsigned GLdxhelpGetVersion() {
  using namespace xdxhelp_gpu;
  return gVersionOverride ? gVersionOverride : 0x600;
}
void GLdxhelpSetVersion(unsigned version) {
  using namespace xdxhelp_gpu;
  gVersionOverride = version;
}

void GLxassertDD(HWND hwnd) {
  using namespace xdxhelp_gpu;
  // The hook is registered once and reads GLassertDD when it runs, so later calls need just to
  // change the window.
  static bool init = false;
  GLassertDD = hwnd;
  if (!init) {
    init = true;
    D_addcrash(crashFunc, "GLxassertDD", true);
  }
}

void GLdxhelpInitDD(HWND hwnd, bool window, unsigned width, unsigned height) {
  // Checked before the window is touched, so the notice appears without a switch to full screen.
  if (GLdxhelpGetVersion() < 0x600) {
    platform::notifier().show("Dieses Programm benötigt DirectX Version 6.00\noder höher.", "Fataler Fehler",
                              platform::NoticeIcon::error);
    std::exit(200);
  }
  if (hwnd) {
    if (window)
      platform::windowSystem().setWindowed(*hwnd, int(width), int(height));
    else
      platform::windowSystem().setFullscreen(*hwnd);
  }
  GLxassertDD(hwnd);
  platform::windowSystem().showCursor(false);
}

int GLdxhelpScoreFormat(TXdxhelpFormat kind, const platform::GpuTextureFormat& f, bool keysAllowed, bool alphaCounted) {
  using namespace platform;
  constexpr unsigned rejectFlags =
      kPfAlpha | kPfFourCC | kPfPalette4 | kPfYuv | kPfZBuffer | kPfPalette1 | kPfPalette2 | kPfZPixels;
  if (f.flags & rejectFlags) return -1;
  // Formats that are not RGB pass at exactly 8 bits, given the next test.
  if (!(f.flags & kPfRgb) && f.bits > 8) return -1;
  if (f.bits < 8) return -1;
  int sh = 0, abits = 0;
  GLdxhelpConvertMask(f.alpha, sh, abits);
  // Sixteen bits with 8 of alpha leave just 8 for colour.
  if (f.bits == 16 && abits == 8) return -1;
  int score = -1;
  if (f.flags & kPfPalette8) {
    // Raw indices are accepted for kind 0 alone, and then only when the device supports
    // transparency.
    score = kind == 0 && keysAllowed ? 0 : -1;
  } else if (f.flags & kPfRgb) {
    int rb = 0, gb = 0, bb = 0;
    GLdxhelpConvertMask(f.red, sh, rb);
    GLdxhelpConvertMask(f.green, sh, gb);
    GLdxhelpConvertMask(f.blue, sh, bb);
    const int a = alphaCounted ? abits : 0;
    // Rounds the counted bits up to bytes. 565 gives 2. An 8888 format gives 4 with alpha counted
    // but 3 without, which neither branch below takes, so it stays rejected until alpha counts.
    const int n = (rb + gb + bb + a + 7) / 8;
    if (n == 2) {
      switch (kind) {
        case 0:
        case 2:
          // Fewer alpha bits win: none scores 1 if keys are allowed, 1555 scores 2 and 4444 scores
          // 5.
          score = a > 0 ? a + 1 : (keysAllowed ? 1 : -1);
          break;
        case 1:
          score = a > 0 ? a + 1 : -1;
          break;
        case 3:
          score = a == 1 ? 0 : a > 1 ? 2 : -1;
          break;
        case 4:
          // An exact 4444 scores 0; 1555 scores 6, ahead of the 9 that 8888 gets in the four-byte
          // branch.
          score = a == 4 ? 0 : a > 0 ? a + 5 : -1;
          break;
        case 5:
          // Sixteen-bit formats start at 9 here, so 8888 with its 8 in the other branch is
          // preferred.
          score = a > 0 ? a + 8 : -1;
          break;
        case 6:
          // Here more alpha is better: 565 scores 16, 4444 scores 12, and 8888 gets 9 below.
          score = 16 - a;
          break;
        default:
          break;
      }
    } else if (n == 4) {
      switch (kind) {
        case 0:
        case 1:
        case 2:
          score = a > 0 ? 20 : -1;
          break;
        case 3:
          score = a > 0 ? 1 : -1;
          break;
        case 4:
          score = a > 0 ? a + 1 : -1;
          break;
        case 5:
          score = a > 0 ? a : -1;
          break;
        case 6:
          score = a > 0 ? 17 - a : -1;
          break;
        default:
          break;
      }
    }
  }
  // The addend is far above the scores given here, so an accepted compressed format beats any
  // uncompressed one.
  if (score >= 0 && !(f.flags & kPfCompressed)) score += 0x10000;
  return score;
}

bool GLdxhelpFindTextureFormat(TXdxhelpFormat kind, std::span<const platform::GpuTextureFormat> offered,
                               unsigned texCaps, platform::GpuTextureFormat& out) {
  const bool keys = texCaps & kTexCapsTransparency;
  bool alpha = texCaps & kTexCapsAlpha;
  for (int pass = 0; pass < 2; ++pass) {
    int best = INT_MAX;
    const platform::GpuTextureFormat* found = nullptr;
    for (const auto& f : offered) {
      const int s = GLdxhelpScoreFormat(kind, f, keys, alpha);
      if (s >= 0 && s < best) best = s, found = &f;
    }
    if (found) {
      // Left untouched when the function returns false.
      out = *found;
      return true;
    }
    // With alpha already counted, a second pass would repeat the first.
    if (alpha) break;
    alpha = true;
  }
  return false;
}

void GLdxhelpTextureSize(unsigned iw, unsigned ih, int from, int to, unsigned texCaps, unsigned& w, unsigned& h) {
  w = iw >> from, h = ih >> from;
  // The longer side wins, so neither direction loses resolution.
  if (texCaps & kTexCapsSquareOnly) w = h = std::max(w, h);
  w = std::max(w, 8u), h = std::max(h, 8u);
  // A range of several levels gets powers of two even without the capability bit. A 300 x 20 image
  // from level 1 to 3 starts as 150 x 10 and becomes 256 x 16. The cap of 4096 applies in this
  // branch alone.
  if ((texCaps & kTexCapsPow2) || from < to) {
    w = std::min(std::bit_ceil(w), 4096u);
    h = std::min(std::bit_ceil(h), 4096u);
  }
}

platform::GpuTexture GLdxhelpCreateTexture(platform::Gpu& gpu, int maxTexture, unsigned texCaps,
                                           const platform::GpuTextureFormat& format, const TXdxhelpPalette& pal,
                                           std::span<const unsigned char> entry, int& firstLevel, int from, int to,
                                           bool* outOfMemory) {
  using namespace xdxhelp_gpu;
  // A local is enough, as createTexture has finished every fill when it returns.
  const PalCtx ctx{&pal};
  return createTexture(gpu, maxTexture, texCaps, format, entry, firstLevel, from, to, fillPalettised, &ctx,
                       outOfMemory);
}

platform::GpuTexture GLdxhelpCreateTexture(platform::Gpu& gpu, int maxTexture, unsigned texCaps,
                                           const platform::GpuTextureFormat& format,
                                           std::span<const unsigned char> entry, int& firstLevel, int from, int to,
                                           bool* outOfMemory) {
  using namespace xdxhelp_gpu;
  return createTexture(gpu, maxTexture, texCaps, format, entry, firstLevel, from, to, fillDirect, nullptr, outOfMemory);
}

void GLdxhelpConvertDirect(uint32_t srcFlags, const unsigned char* src, unsigned sw, unsigned sh,
                           const platform::GpuTextureFormat& f, unsigned char* dst, unsigned w, unsigned h) {
  using namespace xdxhelp_gpu;
  const Masks m = sourceMasks(srcFlags);
  const unsigned sb = GLdxhelpTexelBytes(srcFlags), db = unsigned(f.bits + 7) / 8;
  // Equal layouts copy texels unchanged and skip the widening and narrowing.
  const bool same = m.a == f.alpha && m.r == f.red && m.g == f.green && m.b == f.blue && sb == db;
  walk(sw, sh, w, h, [&](unsigned x, unsigned y, unsigned sx, unsigned sy) {
    const uint32_t v = loadTexel(src + (size_t(sy) * sw + sx) * sb, sb);
    const uint32_t out = same ? v
                              : narrow(expand(v, m.a), f.alpha) | narrow(expand(v, m.r), f.red) |
                                    narrow(expand(v, m.g), f.green) | narrow(expand(v, m.b), f.blue);
    storePixel(dst + (size_t(y) * w + x) * db, out, int(db));
  });
}

void TXdxhelpPalette::upload(unsigned dstPitch, void* dst, unsigned sw, unsigned sh, unsigned dw, unsigned dh,
                             unsigned srcPitch, const unsigned char* src) const {
  using namespace xdxhelp_gpu;
  // Any record that is not two bytes per pixel is written as four, so dst must have room for that.
  const int bytes = color.bpp == 2 ? 2 : 4;
  auto* out = static_cast<unsigned char*>(dst);
  walk(sw, sh, dw, dh, [&](unsigned x, unsigned y, unsigned sx, unsigned sy) {
    storePixel(out + size_t(y) * dstPitch + size_t(x) * bytes, colors[src[size_t(sy) * srcPitch + sx]], bytes);
  });
}

// Index 0 (colour 0) gets the texel's alpha like every other index.
void TXdxhelpPalette::uploadATXR(unsigned dstPitch, void* dst, unsigned sw, unsigned sh, unsigned dw, unsigned dh,
                                 unsigned srcPitch, const unsigned char* src) const {
  using namespace xdxhelp_gpu;
  const int bytes = color.bpp == 2 ? 2 : 4;
  // loadPal converts with alpha 255, so these bits are set in most colours and must be cleared
  // before the texel's go in. With aLoss 4 and aShift 12, texel alpha 0x9C becomes 0x9000. With
  // aLoss 8 the mask is 0 and the colour passes unchanged.
  const uint32_t alphaBits = (255u >> color.aLoss) << color.aShift;
  auto* out = static_cast<unsigned char*>(dst);
  walk(sw, sh, dw, dh, [&](unsigned x, unsigned y, unsigned sx, unsigned sy) {
    const unsigned char* t = src + size_t(sy) * srcPitch + 2 * size_t(sx);
    const uint32_t v = (colors[t[0]] & ~alphaBits) | ((uint32_t(t[1]) >> color.aLoss) << color.aShift);
    storePixel(out + size_t(y) * dstPitch + size_t(x) * bytes, v, bytes);
  });
}
