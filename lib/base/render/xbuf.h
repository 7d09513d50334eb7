// 2D pixel buffers (CXbuf) over surfaces, and the sprite blits into a locked buffer: raw rows, keyed rows,
// palettised rows, run-length rows and images of BIT entries, with a cache of converted palettes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/surface.h"
#include "render/xdxhelp.h"

// Integer rectangle; right and bottom are exclusive.
struct CXrect {
  int left = 0, top = 0, right = 0, bottom = 0;
  void extent(int w, int h) {
    right = left + w;
    bottom = top + h;
  }
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

struct CXpoint {
  int x = 0, y = 0;
};

class CXbuf {
 public:
  TXdxhelpColor color;  // pixel format
  int width = 0, height = 0;
  unsigned char* data = nullptr;  // pixels while locked
  unsigned pitch = 0;             // bytes per row while locked
  std::shared_ptr<platform::Surface> surface;

  // Off-screen surface in the display format (caps are accepted for the drivers and ignored).
  CXbuf(int width, int height, unsigned long caps);
  // Wraps a surface, sharing it.
  explicit CXbuf(std::shared_ptr<platform::Surface> surface);
  // Over memory the caller owns: 8-bit palettised, or the colour's format.
  CXbuf(int width, int height, void* pixels, unsigned pitch);
  CXbuf(int width, int height, void* pixels, unsigned pitch, const TXdxhelpColor& color);
  // A surface of its own in the colour's format.
  CXbuf(int width, int height, const TXdxhelpColor& color);
  // Over the first level of a texture entry (8-bit); the entry stays locked while the buffer lives.
  CXbuf(unsigned bitId, unsigned key);
  ~CXbuf();
  CXbuf(const CXbuf&) = delete;
  CXbuf& operator=(const CXbuf&) = delete;

  // Locks the whole surface; true when it had been lost and was restored (contents lost). A surface that stays
  // lost, none at all, or a texture entry the cache took away, leaves no pixel pointer.
  bool lock();
  // The same for a region only: pixels outside it are not brought up to date nor written back (a driver whose
  // surface stands for a GPU target moves just those).
  bool lock(const CXrect& region);
  void unlock();
  // Source colour key.
  void transp(unsigned colour);
  // Copies a rectangle of src to dst, opaque or skipping src's colour key.
  void blit(const CXpoint& dst, CXbuf& src, const CXrect& srcRect, bool transparent);
  void fill(const CXrect& rect, unsigned colour);
  void fill(unsigned colour);

 private:
  void create();
  // False without a surface; drops a surface whose texture entry the cache took away.
  bool live();
  void fillAt(const platform::SurfaceRect* rect, unsigned colour);
  bool lockAt(const CXrect* region);
  unsigned char* texEntry_ = nullptr;  // the texture entry, locked in the cache while the buffer lives
  bool overEntry_ = false;             // the surface wraps texEntry_'s texels
};

// An empty one-level 8-bit texture entry (kind 4, class 12) of width x height zero texels in the cache under
// (id, key), found by GLbitGet like any other texture; the texels start 26 bytes into the returned entry.
void* GLbufCreateTexture(int width, int height, unsigned flags, unsigned id, unsigned key, unsigned palette);

// Surface format <-> colour record.
platform::PixelFormat GLbufFormat(const TXdxhelpColor& color);
TXdxhelpColor GLbufColor(const platform::PixelFormat& format);

// Raw rows: copy rowBytes bytes of each of `rows` rows, `step` bytes apart in the source.
void GLblitSolid(const CXbuf& buf, const CXpoint& p, const void* data, int rowBytes, int rows, int step);
void GLblitSolid(const CXbuf& buf, const CXrect& clip, const CXpoint& p, const void* data, int rowBytes, int rows,
                 int step);
// 8-bit indices through a palette's converted colours (16- and 32-bit buffers).
void GLblitSolid(const CXbuf& buf, const CXpoint& p, const void* data, int width, int rows, int step, unsigned palette);
void GLblitSolid(const CXbuf& buf, const CXrect& clip, const CXpoint& p, const void* data, int width, int rows,
                 int step, unsigned palette);
// Keyed raw rows: pixels equal to key are skipped (8-, 16- and 32-bit buffers).
void GLblit(const CXbuf& buf, const CXpoint& p, const void* data, int rowBytes, int rows, int step, unsigned key);
void GLblit(const CXbuf& buf, const CXrect& clip, const CXpoint& p, const void* data, int rowBytes, int rows, int step,
            unsigned key);
// Palettised with index 0 transparent.
void GLblitPal(const CXbuf& buf, const CXpoint& p, const void* data, int width, int rows, int step, unsigned palette);
void GLblitPal(const CXbuf& buf, const CXrect& clip, const CXpoint& p, const void* data, int width, int rows, int step,
               unsigned palette);
// Run-length rows: per row, a byte with bit 7 set skips (byte & 0x7F) destination bytes, another byte n copies
// the next n bytes, 0 ends the row.
void GLblit(const CXbuf& buf, const CXpoint& p, std::span<const unsigned char> data, int rows);
void GLblit(const CXbuf& buf, const CXrect& clip, const CXpoint& p, std::span<const unsigned char> data, int rows);
// Images of BIT entries (kind 0 images and kind 4 textures), opaque or transparent.
void GLblitSolid(const CXbuf& buf, const CXpoint& p, unsigned bitId, unsigned key);
void GLblitSolid(const CXbuf& buf, const CXrect& clip, const CXpoint& p, unsigned bitId, unsigned key);
void GLblit(const CXbuf& buf, const CXpoint& p, unsigned bitId, unsigned key);
void GLblit(const CXbuf& buf, const CXrect& clip, const CXpoint& p, unsigned bitId, unsigned key);
// The same into the buffer set by GLblitBuf.
void GLblitSolid(const CXpoint& p, unsigned bitId, unsigned key);
void GLblitSolid(const CXrect& clip, const CXpoint& p, unsigned bitId, unsigned key);
void GLblit(const CXpoint& p, unsigned bitId, unsigned key);
void GLblit(const CXrect& clip, const CXpoint& p, unsigned bitId, unsigned key);
void GLblitBuf(const CXbuf* buf);

// Converted colours of palette number n for a buffer's format (cached by number and whole format).
const std::array<uint32_t, 256>& GLblitGetPal(const TXdxhelpColor& color, unsigned palette);
// Palettised rows by each of their paths, so that each can be checked on its own: n 8-bit indices at s through
// pal into 2- or 4-byte pixels at d, index 0 left alone when key0. A plain loop; 8 pixels a step with the colours
// gathered into SSE2 registers; 64 a step with the palette in AVX-512 registers (does nothing unless
// GLblitHasAvx512()). GLblitPal and GLblitSolid take the AVX-512 rows where the processor has them.
void GLblitPalRowPlain(unsigned char* d, const unsigned char* s, int n, int bytes, const std::array<uint32_t, 256>& pal,
                       bool key0);
void GLblitPalRowSse2(unsigned char* d, const unsigned char* s, int n, int bytes, const std::array<uint32_t, 256>& pal,
                      bool key0);
void GLblitPalRowAvx512(unsigned char* d, const unsigned char* s, int n, int bytes,
                        const std::array<uint32_t, 256>& pal, bool key0);
// AVX-512 with byte permutes (AVX512-VBMI) on this processor.
bool GLblitHasAvx512();
// Forgets the converted palettes and the images converted with them (after the palette entries changed, and
// before the memory cache is replaced).
void GLblitFlushPalettes();
