// 2D buffers over surfaces and the sprite blits into them. Every blit clips to the buffer (and to a clip
// rectangle where given), so nothing is written outside the locked pixels.
#include "render/xbuf.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <list>
#include <vector>

#include "core/xmem.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "render/xbuf_palrows.h"
#include "render/xrender_entries.h"

namespace xbuf {
namespace {

// Shared by lockAt() and fillAt(): each attempt that finds the surface lost restores it and tries
// again, and after the fourth the call gives up with a log line.
constexpr int kLockRetries = 4;
// Borrowed, not owned: GLblitBuf() sets it, and the blits without a buffer argument draw into it
// or do nothing while it is null.
const CXbuf* gBlitBuf = nullptr;

struct TXblitPalette {
  unsigned number;
  TXdxhelpColor color;
  std::array<uint32_t, 256> colors;
  TXblitPalPlanes planes;  // the colours' bytes, for the rows that hold the palette in registers
};
// A deque, because push_back leaves references to existing elements valid: palRecord() hands out
// references that callers keep while further palettes are converted.
std::deque<TXblitPalette>& palettes() {
  static std::deque<TXblitPalette> p;
  return p;
}

// A palettised image converted to a buffer's format, index 0 turned into a key no other index converts to, so it
// is blitted as a keyed image. The record holds a lock on the image's entry: the cache cannot evict it, and any
// release of it (a free, a flush, a wipe) nulls `entry`, which marks the conversion stale.
struct TXblitConverted {
  unsigned char* entry = nullptr;
  TXdxhelpColor color;
  uint32_t key = 0;
  std::vector<unsigned char> pixels;
  // Stamp from gConvertedUses, renewed on each hit; the record with the smallest stamp is dropped
  // first.
  uint64_t lastUse = 0;
  // Length of the pinned cache entry, summed over the records so that the conversions cannot hold
  // too much of the cache locked.
  size_t entryBytes = 0;
};
constexpr size_t kConvertedMax = 16;                // lock records the conversions may hold
constexpr size_t kConvertedPixelBytes = 16u << 20;  // converted pixels kept at most
std::list<TXblitConverted>& converted() {           // a list: lock records point at the members
  static std::list<TXblitConverted> c;
  return c;
}
uint64_t gConvertedUses = 0;

// Unlocks before erasing, since the lock refers to a member of the list node. A stale record has a
// null entry and no lock left to give back.
void dropConverted(std::list<TXblitConverted>::iterator at) {
  if (at->entry) GLmemUnlock(&at->entry);
  converted().erase(at);
}

// A source block placed in a buffer: the visible part, in destination and source coordinates.
struct Placed {
  int dx, dy;  // first destination pixel
  int sx, sy;  // first source pixel and row
  int w, h;    // visible pixels and rows
};

CXrect bufRect(const CXbuf& buf) { return {0, 0, buf.width, buf.height}; }

// Rectangles that do not meet give one with right below left or bottom below top; place() turns
// that into "nothing visible".
CXrect intersect(const CXrect& a, const CXrect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Places a w x h block at p inside clip; false when nothing is visible.
bool place(const CXrect& clip, const CXpoint& p, int w, int h, Placed& out) {
  if (w <= 0 || h <= 0) return false;
  if (p.x >= clip.right || p.y >= clip.bottom) return false;
  // The sums are 64-bit because a position near the int limit plus the block size would overflow.
  if (int64_t(p.x) + w <= clip.left || int64_t(p.y) + h <= clip.top) return false;
  const int x0 = std::max(p.x, clip.left), y0 = std::max(p.y, clip.top);
  const int x1 = static_cast<int>(std::min<int64_t>(int64_t(p.x) + w, clip.right));
  const int y1 = static_cast<int>(std::min<int64_t>(int64_t(p.y) + h, clip.bottom));
  // With clip 0..100, p.x = -5 and w = 20, x0 is 0 and x1 is 15, so the copy starts at source
  // pixel 5 and is 15 wide. The differences fit an int because the tests above leave x0 - p.x
  // below w.
  out = {x0, y0, x0 - p.x, y0 - p.y, x1 - x0, y1 - y0};
  return out.w > 0 && out.h > 0;
}

// lockAt() sets data and unlock() clears it, so a blit into a buffer that is not locked draws
// nothing. bpp counts bytes per pixel here and must be positive before anything divides by it.
bool ready(const CXbuf& buf) { return buf.data != nullptr && buf.color.bpp > 0; }

// x and y must not be negative, as they are widened to unsigned. place() ensures that when its
// clip was cut to bufRect() first.
unsigned char* dest(const CXbuf& buf, int x, int y) {
  return buf.data + size_t(y) * buf.pitch + size_t(x) * unsigned(buf.color.bpp);
}

// Copies the low bytes of v, which come first in memory on x86; this is how 3-byte pixels are
// written without touching the neighbour. At most 4 bytes may be asked for.
void storePixel(unsigned char* d, uint32_t v, int bytes) { std::memcpy(d, &v, size_t(bytes)); }

// Keeps the destination where the source equals the key: d = key ? d : s, on 16 bytes at a time.
__m128i keep(__m128i isKey, __m128i s, __m128i d) {
  // andnot inverts its first operand. Each mask lane has to be all ones or all zeros, as the
  // compare instructions leave it, or bits of both pixels would mix.
  return _mm_or_si128(_mm_and_si128(isKey, d), _mm_andnot_si128(isKey, s));
}

// Unaligned access, since a clipped row can start at any pixel.
__m128i load16(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void store16(unsigned char* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Keyed rows read 16 bytes of source and destination, blend by a compare mask and write them back; the last
// pixels of a row go one by one. The key lives in a local, so the byte stores cannot make it reload.
template <class Pixel>
void keyedRowOf(unsigned char* d, const unsigned char* s, int n, Pixel key) {
  // 16, 8 or 4 pixels a step. A row of 19 two-byte pixels takes two steps of 8 and leaves 3 for
  // the loop at the end.
  constexpr int kStep = 16 / int(sizeof(Pixel));
  const __m128i k = sizeof(Pixel) == 1   ? _mm_set1_epi8(static_cast<char>(key))
                    : sizeof(Pixel) == 2 ? _mm_set1_epi16(static_cast<short>(key))
                                         : _mm_set1_epi32(static_cast<int>(key));
  int i = 0;
  for (; i + kStep <= n; i += kStep) {
    const size_t at = size_t(i) * sizeof(Pixel);
    const __m128i v = load16(s + at);
    // The lane width must equal the pixel size: a bytewise compare would mask half a pixel
    // wherever just one of its bytes matched the key.
    const __m128i isKey = sizeof(Pixel) == 1   ? _mm_cmpeq_epi8(v, k)
                          : sizeof(Pixel) == 2 ? _mm_cmpeq_epi16(v, k)
                                               : _mm_cmpeq_epi32(v, k);
    store16(d + at, keep(isKey, v, load16(d + at)));
  }
  for (; i < n; ++i) {
    Pixel v;
    std::memcpy(&v, s + size_t(i) * sizeof(Pixel), sizeof v);
    if (v != key) std::memcpy(d + size_t(i) * sizeof(Pixel), &v, sizeof v);
  }
}

// The key is cut to the pixel size, so 0xFFFFF81F is compared as 0xF81F in a 16-bit buffer.
void keyedRow(unsigned char* d, const unsigned char* s, int n, int bytes, uint32_t key) {
  switch (bytes) {
    case 1:
      keyedRowOf<uint8_t>(d, s, n, uint8_t(key));
      break;
    case 2:
      keyedRowOf<uint16_t>(d, s, n, uint16_t(key));
      break;
    case 4:
      keyedRowOf<uint32_t>(d, s, n, key);
      break;
    default:
      break;  // 24-bit buffers take no keyed rows
  }
}

// Eight palette colours gathered into registers (no round trip through memory, which would stall the load
// behind eight narrow stores): one register of 16-bit pixels, or two of 32-bit ones.
void gather8(const unsigned char* s, const std::array<uint32_t, 256>& pal, __m128i& lo, __m128i& hi, uint16_t) {
  lo = _mm_setr_epi16(short(pal[s[0]]), short(pal[s[1]]), short(pal[s[2]]), short(pal[s[3]]), short(pal[s[4]]),
                      short(pal[s[5]]), short(pal[s[6]]), short(pal[s[7]]));
  // Only set so that hi has a value; with 16-bit pixels palRowOf() uses a single register.
  hi = lo;
}
// The unnamed last parameter selects the overload by pixel type; its value is not used.
void gather8(const unsigned char* s, const std::array<uint32_t, 256>& pal, __m128i& lo, __m128i& hi, uint32_t) {
  lo = _mm_setr_epi32(int(pal[s[0]]), int(pal[s[1]]), int(pal[s[2]]), int(pal[s[3]]));
  hi = _mm_setr_epi32(int(pal[s[4]]), int(pal[s[5]]), int(pal[s[6]]), int(pal[s[7]]));
}

// Palettised rows, eight pixels a step: the colours are gathered, and with index 0 transparent the widened
// indices give the compare mask of a keyed row.
template <class Pixel, bool Key0>
void palRowOf(unsigned char* d, const unsigned char* s, int n, const std::array<uint32_t, 256>& pal) {
  constexpr int kStep = 16 / int(sizeof(Pixel));
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  // Eight indices a step for both pixel sizes, stored as one register of 16-bit pixels or two of
  // 32-bit ones.
  for (; i + 8 <= n; i += 8) {
    __m128i colours[2];
    gather8(s + i, pal, colours[0], colours[1], Pixel{});
    uint64_t idx8;
    // Loads exactly the 8 index bytes of this step; a 16-byte load could read past the end of the
    // source row.
    std::memcpy(&idx8, s + i, 8);
    const __m128i idx16 = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(idx8)), zero);
    for (int part = 0; part < 8 / kStep; ++part) {
      unsigned char* at = d + size_t(i + part * kStep) * sizeof(Pixel);
      // Opaque rows store at once and need no read of the destination.
      if (!Key0) {
        store16(at, colours[part]);
        continue;
      }
      // The indices are widened to the pixel size so that each lane of the mask covers one pixel.
      // For 32-bit pixels part 0 takes indices 0 to 3 and part 1 takes 4 to 7.
      const __m128i isKey =
          sizeof(Pixel) == 2
              ? _mm_cmpeq_epi16(idx16, zero)
              : _mm_cmpeq_epi32(part ? _mm_unpackhi_epi16(idx16, zero) : _mm_unpacklo_epi16(idx16, zero), zero);
      store16(at, keep(isKey, colours[part], load16(at)));
    }
  }
  for (; i < n; ++i) {
    if (Key0 && s[i] == 0) continue;
    const Pixel v = static_cast<Pixel>(pal[s[i]]);
    std::memcpy(d + size_t(i) * sizeof(Pixel), &v, sizeof v);
  }
}

void palRow(unsigned char* d, const unsigned char* s, int n, int bytes, const std::array<uint32_t, 256>& pal,
            bool key0) {
  if (bytes == 2) return key0 ? palRowOf<uint16_t, true>(d, s, n, pal) : palRowOf<uint16_t, false>(d, s, n, pal);
  if (bytes == 4) return key0 ? palRowOf<uint32_t, true>(d, s, n, pal) : palRowOf<uint32_t, false>(d, s, n, pal);
  // Other pixel sizes, such as 24-bit, go one pixel at a time.
  for (int i = 0; i < n; ++i, d += bytes)
    if (!key0 || s[i] != 0) storePixel(d, pal[s[i]], bytes);
}

// For solid and keyed the source is already in the buffer's pixel format; for pal and palKey0 it
// holds one index byte per pixel, and palKey0 leaves the destination alone at index 0.
enum class RowKind { solid, keyed, pal, palKey0 };

// The one block copier: a source of `w` pixels x `rows` rows, `step` bytes apart, into buf inside clip.
void blitBlock(const CXbuf& buf, const CXrect& clip, const CXpoint& p, const unsigned char* src, int w, int rows,
               int step, int srcBytes, RowKind kind, uint32_t key, const std::array<uint32_t, 256>* pal) {
  Placed pl;
  // The clip is cut to the buffer here, whatever the caller passed, so the row routines need no
  // bounds checks of their own.
  if (!ready(buf) || !place(intersect(clip, bufRect(buf)), p, w, rows, pl)) return;
  const int bytes = buf.color.bpp;
  for (int r = 0; r < pl.h; ++r) {
    // Clipped rows and pixels are skipped in the source as well; sx counts pixels, so it is scaled
    // by the source pixel size, not the buffer's.
    const unsigned char* s = src + size_t(pl.sy + r) * size_t(step) + size_t(pl.sx) * size_t(srcBytes);
    unsigned char* d = dest(buf, pl.dx, pl.dy + r);
    switch (kind) {
      case RowKind::solid:
        // memmove, so a source row may overlap the destination row, as when the source lies in the
        // same buffer.
        std::memmove(d, s, size_t(pl.w) * bytes);
        break;
      case RowKind::keyed:
        keyedRow(d, s, pl.w, bytes, key);
        break;
      case RowKind::pal:
      case RowKind::palKey0:
        // pal is dereferenced for the palettised kinds alone; callers with solid or keyed rows
        // pass null.
        palRow(d, s, pl.w, bytes, *pal, kind == RowKind::palKey0);
        break;
    }
  }
}

void rawBlit(const CXbuf& buf, const CXrect& clip, const CXpoint& p, const void* data, int rowBytes, int rows, int step,
             RowKind kind, unsigned key) {
  if (!ready(buf) || data == nullptr) return;
  const int bytes = buf.color.bpp;
  // The division drops an incomplete last pixel: 7 bytes in a 16-bit buffer make 3 pixels. ready()
  // has already ruled out a zero divisor.
  blitBlock(buf, clip, p, static_cast<const unsigned char*>(data), rowBytes / bytes, rows, step, bytes, kind, key,
            nullptr);
}

// Declared ahead for palBlit(). The reference it returns holds until GLblitFlushPalettes() clears
// the records.
const TXblitPalette& palRecord(const TXdxhelpColor& color, unsigned palette);

void palBlit(const CXbuf& buf, const CXrect& clip, const CXpoint& p, const void* data, int width, int rows, int step,
             unsigned palette, bool key0) {
  // Buffers of one byte per pixel are left out: there is no converted colour to store in them.
  if (!ready(buf) || data == nullptr || buf.color.bpp < 2) return;
  const TXblitPalette& pal = palRecord(buf.color, palette);
  const auto* src = static_cast<const unsigned char*>(data);
  Placed pl;
  const int bytes = buf.color.bpp;
  // This path bypasses blitBlock() and hands over the whole visible block, so it has to do the
  // same clipping itself. It reads the palette from the byte planes, not from colors.
  if (GLblitHasAvx512() && (bytes == 2 || bytes == 4)) {
    if (!place(intersect(clip, bufRect(buf)), p, width, rows, pl)) return;
    GLblitPalRowsAvx512(dest(buf, pl.dx, pl.dy), buf.pitch, src + size_t(pl.sy) * size_t(step) + size_t(pl.sx),
                        size_t(step), pl.w, pl.h, bytes, pal.planes, key0);
    return;
  }
  blitBlock(buf, clip, p, src, width, rows, step, 1, key0 ? RowKind::palKey0 : RowKind::pal, 0, &pal.colors);
}

void runLengthBlit(const CXbuf& buf, const CXrect& clipIn, const CXpoint& p, std::span<const unsigned char> data,
                   int rows) {
  if (!ready(buf)) return;
  // After this cut the clip edges are not negative, so a row and byte offset that pass the tests
  // below can index the buffer directly.
  const CXrect clip = intersect(clipIn, bufRect(buf));
  const int64_t bytes = buf.color.bpp;
  // Columns are counted in bytes, not pixels, because the runs in the data are byte counts.
  const int64_t left = clip.left * bytes, right = clip.right * bytes;
  size_t i = 0;
  for (int r = 0; r < rows && i < data.size(); ++r) {
    const int64_t y = int64_t(p.y) + r;
    // A row outside the clip is still decoded without being stored; otherwise i would not reach
    // the start of the next row.
    const bool rowVisible = y >= clip.top && y < clip.bottom;
    int64_t x = p.x * bytes;
    while (i < data.size()) {
      // A count byte of 0 ends the row, one with the top bit set skips its low 7 bits, and any
      // other is followed by that many literal bytes. So 83 02 A B 00 (hex counts) leaves 3 bytes
      // alone, writes A and B at offsets 3 and 4, and ends the row.
      const unsigned c = data[i++];
      if (c == 0) break;
      if (c & 0x80) {
        x += c & 0x7F;
        continue;
      }
      // The size test stops a run that claims more bytes than the data holds.
      for (unsigned k = 0; k < c && i < data.size(); ++k, ++i, ++x)
        if (rowVisible && x >= left && x < right) buf.data[size_t(y) * buf.pitch + size_t(x)] = data[i];
    }
  }
}

// The keyed form of the palettised image in view e (w x h texels at px) for a 16- or 32-bit format: found among
// the conversions, or made now; null when it would not fit the budget. Stale conversions are forgotten first,
// then the least recently used until the new one fits.
const TXblitConverted* convertedImage(const CXrenderEntry& e, const TXdxhelpColor& color, unsigned w, unsigned h,
                                      const unsigned char* px) {
  auto& list = converted();
  for (auto it = list.begin(); it != list.end();) {
    // Taken before the erase below, which invalidates it.
    const auto next = std::next(it);
    if (!it->entry) {
      // Erased directly: the null entry shows that the lock went with the release.
      list.erase(it);
    } else if (it->entry == e.data() && it->color == color) {
      // The address is enough to identify the image, because a locked entry cannot be evicted and
      // its address reused while the record still points at it.
      it->lastUse = ++gConvertedUses;
      return &*it;
    }
    it = next;
  }
  const size_t bytes = size_t(color.bpp), pixelBytes = size_t(w) * h * bytes;
  const size_t entryBytes = GLmemLength(e.data()), pinnedMax = GLmemLargestItem() / 8;
  // One image may take a quarter of the pixel budget, 4 MiB: 1024 x 1024 at 4 bytes just fits.
  // Refusing larger ones up front also means the eviction below succeeds at the latest when the
  // list is empty.
  if (pixelBytes > kConvertedPixelBytes / 4 || entryBytes > pinnedMax) return nullptr;
  // Returns converted pixel bytes first and pinned entry bytes second, counted anew after each
  // drop.
  const auto totals = [&list] {
    std::pair<size_t, size_t> t{};
    for (const TXblitConverted& c : list) t.first += c.pixels.size(), t.second += c.entryBytes;
    return t;
  };
  for (auto t = totals();
       !list.empty() && (list.size() >= kConvertedMax || t.first + pixelBytes > kConvertedPixelBytes ||
                         t.second + entryBytes > pinnedMax);
       t = totals())
    dropConverted(
        std::min_element(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.lastUse < b.lastUse; }));

  const auto& pal = GLblitGetPal(color, e.palette());
  // Colours are compared as they will be stored; two that differ only above bit 15 are the same
  // 16-bit pixel.
  const uint32_t mask = bytes == 4 ? ~0u : 0xFFFFu;
  // Index 0 is left out, since its pixels take the key in place of its colour.
  std::vector<uint32_t> taken(pal.begin() + 1, pal.end());
  for (uint32_t& v : taken) v &= mask;
  std::sort(taken.begin(), taken.end());
  // Walks the sorted colours: with 0, 1, 1, 3 the key rises to 2, the second 1 is passed over, and
  // 3 ends the search. At most 255 values are taken, so the key is at most 255 and fits a 16-bit
  // pixel.
  uint32_t key = 0;  // the smallest value no index but 0 converts to
  for (const uint32_t v : taken)
    if (v == key)
      ++key;
    else if (v > key)
      break;
  // Built in place in the list, so that the address of entry given to GLmemLock() below is the
  // final one.
  TXblitConverted& c = list.emplace_back();
  c.color = color;
  c.key = key;
  c.entryBytes = entryBytes;
  c.lastUse = ++gConvertedUses;
  c.pixels.resize(pixelBytes);
  for (size_t i = 0; i < size_t(w) * h; ++i) storePixel(&c.pixels[i * bytes], px[i] ? pal[px[i]] : key, int(bytes));
  c.entry = const_cast<unsigned char*>(e.data());
  GLmemLock(&c.entry);
  return &c;
}

// Kind and class to fetch an entry as: what GLbitGetType knows, else an image (so a missing one is reported).
void entryType(unsigned id, unsigned key, unsigned& kind, unsigned& cls) {
  kind = 0, cls = kBitAny;
  if (!GLbitGetType(id, key, &kind, &cls)) kind = 0, cls = kBitAny;
  // Kind 4, the textures of entryBlit(), is fetched as class 12 whatever class was found.
  if (kind == 4) cls = 12;
}

// Images of BIT entries; the entry stays locked while it is drawn (converting a palette may allocate).
void entryBlit(const CXbuf& buf, const CXrect& clip, const CXpoint& p, unsigned id, unsigned key, bool transparent) {
  if (!ready(buf)) return;
  unsigned kind, cls;
  entryType(id, key, kind, cls);
  const CXrenderEntry e(id, key, kind, cls);
  if (!e.valid()) return;
  const int bytes = buf.color.bpp;
  if (e.kind() == 0) {
    if (e.cls() == 3) return;  // run-coded images are not drawn
    const unsigned w = e.u16(0), h = e.u16(2);
    // Palette number 255 marks pixels stored as direct values of bpp bytes; with any other number
    // each pixel is one index byte.
    const unsigned ebpp = e.palette() == 255 ? std::max(e.bpp(), 1u) : 1;
    // Width and height come from the entry itself, so they are checked against its size before any
    // pixel is read. The pixels start 24 bytes into the payload.
    if (!e.has(24, size_t(w) * h * ebpp)) D_crash("Bild #%08x: %ux%u Pixel passen nicht in den Eintrag", id, w, h);
    const unsigned char* px = e.payload().data() + 24;
    // These pixels are copied unconverted. In an 8-bit buffer the indices of a palettised image
    // are drawn as they are, with index 0 as the key.
    if (e.palette() == 255 || bytes == 1) {
      if (int(ebpp) != bytes) {
        D_safelog("blit: Bild #%08x hat %u Bytes pro Pixel, der Puffer %i\n", id, ebpp, bytes);
        return;
      }
      blitBlock(buf, clip, p, px, int(w), int(h), int(w * ebpp), bytes, transparent ? RowKind::keyed : RowKind::solid,
                ebpp == 1 && e.palette() != 255 ? 0 : e.key(), nullptr);
      return;
    }
    // Palettised images are converted once per format and then drawn as keyed ones (opaque too, where index 0
    // converts to the key 0 it then stands for).
    if (bytes == 2 || bytes == 4)
      if (const TXblitConverted* c = convertedImage(e, buf.color, w, h, px); c && (transparent || c->key == 0)) {
        blitBlock(buf, clip, p, c->pixels.data(), int(w), int(h), int(w) * bytes, bytes,
                  transparent ? RowKind::keyed : RowKind::solid, c->key, nullptr);
        return;
      }
    // Reached by 24-bit buffers, by images too large to keep converted, and by opaque draws whose
    // conversion has a key other than 0. The palette is looked up per pixel on each draw.
    const auto& pal = GLblitGetPal(buf.color, e.palette());
    blitBlock(buf, clip, p, px, int(w), int(h), int(w), 1, transparent ? RowKind::palKey0 : RowKind::pal, 0, &pal);
    return;
  }
  if (e.kind() == 4) {
    TXdxhelpTexHdr t;
    if (!t.read(e.payload()) || !e.has(t.level0, size_t(t.width) * t.height))
      D_crash("Textur #%08x: %ux%u Texel passen nicht in den Eintrag", id, t.width, t.height);
    if (t.flags & kTexFlagTwoByte) return;
    // Index 0 is transparent only if the caller asks for it and the texture is flagged so;
    // otherwise it is drawn like any other index.
    const bool key0 = transparent && (t.flags & kTexFlagKey0);
    const unsigned char* px = e.payload().data() + t.level0;
    if (e.palette() == 255 || bytes == 1) {
      // Texels without a palette have no colours to convert, so they go into 8-bit buffers only.
      if (bytes != 1) return;
      blitBlock(buf, clip, p, px, int(t.width), int(t.height), int(t.width), 1, key0 ? RowKind::keyed : RowKind::solid,
                0, nullptr);
      return;
    }
    const auto& pal = GLblitGetPal(buf.color, e.palette());
    blitBlock(buf, clip, p, px, int(t.width), int(t.height), int(t.width), 1, key0 ? RowKind::palKey0 : RowKind::pal, 0,
              &pal);
    return;
  }
  D_safelog("blit: Eintrag #%08x ist kein Bild (Art %u)\n", id, e.kind());
}

// The clip for calls without one; blitBlock() and the others cut it down to the buffer. With
// halved limits even right - left fits an int: 1073741823 + 1073741824 = 2147483647.
const CXrect kEverywhere{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};

}  // namespace
}  // namespace xbuf

platform::PixelFormat GLbufFormat(const TXdxhelpColor& c) {
  if (c.palettised()) return platform::PixelFormat::indexed8();
  // bpp is in bytes and the platform format in bits; a colour without a size is taken as 16-bit.
  const int bits = c.bpp > 0 ? c.bpp * 8 : 16;
  return {bits, c.redMask(), c.greenMask(), c.blueMask(), c.alphaMask()};
}

// The reverse of GLbufFormat(); a palettised format has no channel masks, so they are passed as 0
// with 8 bits.
TXdxhelpColor GLbufColor(const platform::PixelFormat& f) {
  if (f.palettised()) return TXdxhelpColor::fromMasks(0, 0, 0, 0, 8);
  return TXdxhelpColor::fromMasks(f.red, f.green, f.blue, f.alpha, f.bits);
}

// Takes the pixel format of the display; the unnamed third argument has no effect.
CXbuf::CXbuf(int w, int h, unsigned long) {
  surface = std::make_shared<platform::Surface>(w, h, platform::displayFormat());
  create();
}

// Shares the surface with the caller, so it lives until the last holder lets go.
CXbuf::CXbuf(std::shared_ptr<platform::Surface> s) : surface(std::move(s)) { create(); }

// Without a colour format the pixels are taken as 8-bit palettised.
CXbuf::CXbuf(int w, int h, void* pixels, unsigned p)
    : CXbuf(w, h, pixels, p, TXdxhelpColor::fromMasks(0, 0, 0, 0, 8)) {}

CXbuf::CXbuf(int w, int h, void* pixels, unsigned p, const TXdxhelpColor& c) {
  surface = std::make_shared<platform::Surface>(w, h, GLbufFormat(c), pixels, p);
  create();
}

CXbuf::CXbuf(int w, int h, const TXdxhelpColor& c) {
  surface = std::make_shared<platform::Surface>(w, h, GLbufFormat(c));
  create();
}

CXbuf::CXbuf(unsigned bitId, unsigned key) {
  texEntry_ = static_cast<unsigned char*>(GLbitGet(bitId, key, kBitKindTexture, kBitClassTexture));
  if (!texEntry_) return;  // missing, with GLbitNoError: a buffer without surface
  const size_t length = GLmemLength(texEntry_);
  // Byte 0 of an entry is the length of its header, after which the texture header follows. It is
  // read only once the entry is known to hold 12 bytes.
  const size_t head = length >= 12 ? texEntry_[0] : 0;
  TXdxhelpTexHdr t;
  // The order of the tests matters: head and level0 are compared with what remains before they are
  // subtracted, as these unsigned differences would otherwise wrap to huge values.
  if (length < 12 || head < 12 || head > length || texEntry_[1] != 4 || !t.read({texEntry_ + head, length - head}) ||
      t.level0 > length - head || size_t(t.width) * t.height > length - head - t.level0)
    D_crash("Textur #%08x.%08x fehlt oder ist beschädigt", key, bitId);
  // The lock is given the address of the member, so that a release of the entry nulls texEntry_,
  // which live() checks for.
  GLmemLock(&texEntry_);
  // Remembers that the surface lies over a cache entry: a null texEntry_ then means "freed" and
  // not "never had one".
  overEntry_ = true;
  // level0 counts from the texture header, not from the start of the entry.
  unsigned char* texels = texEntry_ + head + t.level0;
  surface = std::make_shared<platform::Surface>(int(t.width), int(t.height), platform::PixelFormat::indexed8(), texels,
                                                t.width);
  create();
}

// The surface goes before the entry lock because its pixels may be the texels inside that entry;
// unlocked first, they could be evicted under it.
CXbuf::~CXbuf() {
  if (data) unlock();
  surface.reset();
  if (texEntry_) GLmemUnlock(&texEntry_);
}

// Copies size and format out of the surface. Each constructor calls it once the surface is set,
// since the blits read width, height and color from the buffer.
void CXbuf::create() {
  if (!surface) return;
  width = surface->width();
  height = surface->height();
  color = GLbufColor(surface->format());
}

// Called before the surface is locked, filled or copied. After the entry is freed it drops the
// surface, and clearing overEntry_ makes the message appear once.
bool CXbuf::live() {
  if (overEntry_ && !texEntry_) {
    // The cache freed the texture entry (and nulled texEntry_): its texels now belong to someone else.
    D_safelog("CXbuf: Textur aus dem Cache entfernt\n");
    surface.reset();
    overEntry_ = false;
  }
  return surface != nullptr;
}

bool CXbuf::lock() { return lockAt(nullptr); }

bool CXbuf::lock(const CXrect& region) { return lockAt(&region); }

// The result does not tell whether the lock worked: true means the surface was lost and restored
// on the way, so its contents need drawing again. Success shows in data being non-null.
bool CXbuf::lockAt(const CXrect* region) {
  using namespace xbuf;
  // Cleared first, so that after a failure ready() is false and the blits draw nothing.
  data = nullptr;
  if (!live()) return false;
  bool restored = false;
  for (int i = 0; i < kLockRetries; ++i) {
    unsigned char* p = nullptr;
    unsigned pt = 0;
    const auto r = region ? surface->lock(p, pt, {region->left, region->top, region->right, region->bottom})
                          : surface->lock(p, pt);
    if (r == platform::SurfaceResult::ok) {
      data = p, pitch = pt;
      return restored;
    }
    // Only a lost surface is worth another attempt; any other failure ends the loop.
    if (r != platform::SurfaceResult::lost) break;
    restored = true;
    surface->restore();
  }
  D_safelog("CXbuf: Fläche bleibt verloren\n");
  return restored;
}

// Clears data even without a surface, which live() may have dropped since the lock.
void CXbuf::unlock() {
  if (surface) surface->unlock();
  data = nullptr;
}

void CXbuf::transp(unsigned colour) {
  if (surface) surface->setColorKey(colour);
}

// Copies from surface to surface and does not use the data pointers, unlike the GLblit functions,
// which need the target locked.
void CXbuf::blit(const CXpoint& dst, CXbuf& src, const CXrect& r, bool transparent) {
  if (!live() || !src.live()) return;
  surface->bltFast(dst.x, dst.y, *src.surface, {r.left, r.top, r.right, r.bottom}, transparent);
}

// A null rect fills the whole surface. Any result but "lost" ends the call, so other errors are
// not reported.
void CXbuf::fillAt(const platform::SurfaceRect* rect, unsigned colour) {
  using namespace xbuf;
  if (!live()) return;
  for (int i = 0; i < kLockRetries; ++i) {
    if (surface->fill(rect, colour) != platform::SurfaceResult::lost) return;
    surface->restore();
  }
  D_safelog("CXbuf: Fläche bleibt verloren\n");
}

void CXbuf::fill(const CXrect& r, unsigned colour) {
  const platform::SurfaceRect sr{r.left, r.top, r.right, r.bottom};
  fillAt(&sr, colour);
}

void CXbuf::fill(unsigned colour) { fillAt(nullptr, colour); }

// The source is already in the buffer's pixel format: rowBytes is the visible row length in bytes,
// step the distance from one row to the next.
void GLblitSolid(const CXbuf& buf, const CXpoint& p, const void* data, int rowBytes, int rows, int step) {
  using namespace xbuf;
  rawBlit(buf, kEverywhere, p, data, rowBytes, rows, step, RowKind::solid, 0);
}
void GLblitSolid(const CXbuf& buf, const CXrect& clip, const CXpoint& p, const void* data, int rowBytes, int rows,
                 int step) {
  using namespace xbuf;
  rawBlit(buf, clip, p, data, rowBytes, rows, step, RowKind::solid, 0);
}
// The trailing palette number makes the source one index byte per pixel, so width counts pixels
// here, not bytes in the buffer's format.
void GLblitSolid(const CXbuf& buf, const CXpoint& p, const void* data, int width, int rows, int step,
                 unsigned palette) {
  using namespace xbuf;
  palBlit(buf, kEverywhere, p, data, width, rows, step, palette, false);
}
void GLblitSolid(const CXbuf& buf, const CXrect& clip, const CXpoint& p, const void* data, int width, int rows,
                 int step, unsigned palette) {
  using namespace xbuf;
  palBlit(buf, clip, p, data, width, rows, step, palette, false);
}
// The key is a pixel value in the buffer's format; source pixels equal to it leave the destination
// unchanged.
void GLblit(const CXbuf& buf, const CXpoint& p, const void* data, int rowBytes, int rows, int step, unsigned key) {
  using namespace xbuf;
  rawBlit(buf, kEverywhere, p, data, rowBytes, rows, step, RowKind::keyed, key);
}
void GLblit(const CXbuf& buf, const CXrect& clip, const CXpoint& p, const void* data, int rowBytes, int rows, int step,
            unsigned key) {
  using namespace xbuf;
  rawBlit(buf, clip, p, data, rowBytes, rows, step, RowKind::keyed, key);
}
// Like GLblitSolid() with a palette, but index 0 is transparent.
void GLblitPal(const CXbuf& buf, const CXpoint& p, const void* data, int width, int rows, int step, unsigned palette) {
  using namespace xbuf;
  palBlit(buf, kEverywhere, p, data, width, rows, step, palette, true);
}
void GLblitPal(const CXbuf& buf, const CXrect& clip, const CXpoint& p, const void* data, int width, int rows, int step,
               unsigned palette) {
  using namespace xbuf;
  palBlit(buf, clip, p, data, width, rows, step, palette, true);
}
// A span as source selects the run-coded form, where the skips in the data take the place of a
// key.
void GLblit(const CXbuf& buf, const CXpoint& p, std::span<const unsigned char> data, int rows) {
  using namespace xbuf;
  runLengthBlit(buf, kEverywhere, p, data, rows);
}
void GLblit(const CXbuf& buf, const CXrect& clip, const CXpoint& p, std::span<const unsigned char> data, int rows) {
  using namespace xbuf;
  runLengthBlit(buf, clip, p, data, rows);
}
void GLblitSolid(const CXbuf& buf, const CXpoint& p, unsigned bitId, unsigned key) {
  using namespace xbuf;
  entryBlit(buf, kEverywhere, p, bitId, key, false);
}
void GLblitSolid(const CXbuf& buf, const CXrect& clip, const CXpoint& p, unsigned bitId, unsigned key) {
  using namespace xbuf;
  entryBlit(buf, clip, p, bitId, key, false);
}
// Images leave out their key and textures index 0 if flagged for it; GLblitSolid() draws those
// pixels too.
void GLblit(const CXbuf& buf, const CXpoint& p, unsigned bitId, unsigned key) {
  using namespace xbuf;
  entryBlit(buf, kEverywhere, p, bitId, key, true);
}
void GLblit(const CXbuf& buf, const CXrect& clip, const CXpoint& p, unsigned bitId, unsigned key) {
  using namespace xbuf;
  entryBlit(buf, clip, p, bitId, key, true);
}
void GLblitSolid(const CXpoint& p, unsigned bitId, unsigned key) {
  using namespace xbuf;
  if (gBlitBuf) GLblitSolid(*gBlitBuf, p, bitId, key);
}
void GLblitSolid(const CXrect& clip, const CXpoint& p, unsigned bitId, unsigned key) {
  using namespace xbuf;
  if (gBlitBuf) GLblitSolid(*gBlitBuf, clip, p, bitId, key);
}
void GLblit(const CXpoint& p, unsigned bitId, unsigned key) {
  using namespace xbuf;
  if (gBlitBuf) GLblit(*gBlitBuf, p, bitId, key);
}
void GLblit(const CXrect& clip, const CXpoint& p, unsigned bitId, unsigned key) {
  using namespace xbuf;
  if (gBlitBuf) GLblit(*gBlitBuf, clip, p, bitId, key);
}
// Keeps the pointer only, so the buffer must outlive its use or be replaced by null. Its lock is
// checked at each blit, not here.
void GLblitBuf(const CXbuf* buf) {
  using namespace xbuf;
  gBlitBuf = buf;
}

namespace xbuf {
namespace {

const TXblitPalette& palRecord(const TXdxhelpColor& color, unsigned palette) {
  // A palette is converted once per pixel format, so the same number can have several records.
  for (const auto& p : palettes())
    if (p.number == palette && p.color == color) return p;
  const unsigned id = GLdxhelpPaletteId(palette);
  const CXrenderEntry e(id, 0, 1, 0);
  // 256 colours of 3 bytes. The check must come before first(768), which requires that many bytes.
  if (!e.has(0, 768)) D_crash("Palette #%08x: zu kurz (%zu Bytes)", id, e.payload().size());
  TXdxhelpPalette conv;
  conv.color = color;
  conv.loadPal(e.payload().first(768));
  // The planes are made from the converted colours, so both forms of the palette describe the same
  // pixels.
  palettes().push_back({palette, color, conv.colors, GLblitPalPlanes(conv.colors)});
  return palettes().back();
}

}  // namespace
}  // namespace xbuf

// The reference ends with GLblitFlushPalettes(); do not keep it across that call.
const std::array<uint32_t, 256>& GLblitGetPal(const TXdxhelpColor& color, unsigned palette) {
  using namespace xbuf;
  return palRecord(color, palette).colors;
}

// One pixel at a time for any pixel size, with the same result as the vector rows.
void GLblitPalRowPlain(unsigned char* d, const unsigned char* s, int n, int bytes, const std::array<uint32_t, 256>& pal,
                       bool key0) {
  using namespace xbuf;
  for (int i = 0; i < n; ++i)
    if (!key0 || s[i] != 0) storePixel(d + size_t(i) * size_t(bytes), pal[s[i]], bytes);
}

// Makes the file's own palRow() callable from outside.
void GLblitPalRowSse2(unsigned char* d, const unsigned char* s, int n, int bytes, const std::array<uint32_t, 256>& pal,
                      bool key0) {
  using namespace xbuf;
  palRow(d, s, n, bytes, pal, key0);
}

void GLblitFlushPalettes() {
  using namespace xbuf;
  // The converted images hold colours of these palettes, so they are dropped too, each giving back
  // its lock on the cache entry.
  palettes().clear();
  while (!converted().empty()) dropConverted(converted().begin());
}

void* GLbufCreateTexture(int width, int height, unsigned flags, unsigned id, unsigned key, unsigned palette) {
  if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF || size_t(width) * size_t(height) > 0xFFFF0000u)
    D_crash("GLbufCreateTexture #%08x: %ix%i", id, width, height);
  // Multiplied as unsigned: 65535 x 65535 would overflow an int but fits 32 bits, even with the 26
  // header bytes added.
  const unsigned texels = unsigned(width) * unsigned(height);
  // 26 is the 12-byte entry header plus the 14-byte texture header; the texels follow directly.
  auto* e = static_cast<unsigned char*>(GLmemAlloc(texels + 26, id, key));
  GLmemUse(e);
  const TXbitEntryHdr hdr{12, kBitKindTexture, kBitClassTexture, static_cast<uint8_t>(palette), 0, 1, {}};
  std::memcpy(e, &hdr, sizeof hdr);
  unsigned char* t = e + 12;
  // Writes the low byte first and needs no alignment: a width of 300 (0x012C) becomes 2C 01.
  const auto put = [&t](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) *t++ = static_cast<unsigned char>(v >> (8 * i));
  };
  put(unsigned(width), 2);
  put(unsigned(height), 2);
  put(1, 2);
  put(flags, 4);
  // The offset of the texels from the texture header, equal to its own length: 2 + 2 + 2 + 4 + 4 =
  // 14. The texture constructor of CXbuf reads it back as level0.
  put(14, 4);
  std::memset(e + 26, 0, texels);
  return e;
}
