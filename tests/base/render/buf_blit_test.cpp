// 2D buffers and blits on 8-, 16- and 32-bit buffers: keyed copies, run-length rows, clipping, entry images,
// palette cache, lost surfaces, and that nothing is written outside the buffer.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "render/xrender_entries.h"
#include "render_fixture.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/render/font_entries.h"

namespace {

using tools::Bytes;

// Stored kind-0 image of 8-bit texels with colour table `palette`.
Bytes image(uint16_t w, uint16_t h, const Bytes& texels, uint8_t palette, uint8_t cls = 2) {
  return tools::buildImage({.cls = cls, .width = w, .height = h, .texels = texels, .colourIndex = palette});
}
// Stored one-level kind-4 texture.
Bytes texture(uint16_t w, uint16_t h, const Bytes& texels, uint32_t flags, uint8_t palette) {
  return tools::buildTexture(
      {.width = w, .height = h, .flags = flags, .texels = texels, .given = {}, .colourIndex = palette});
}

// A buffer over memory with guard rows and columns around it, so writes outside show up.
struct Guarded {
  // Member order matters: the constructor sizes mem from pitch, and buf points into mem, so pitch
  // comes before mem and mem before buf. A moved or resized mem would leave buf with a stale
  // address.
  static constexpr int kGuard = 8;
  static constexpr unsigned char kFill = 0xA5;
  int w, h, bpp;
  unsigned pitch;
  std::vector<unsigned char> mem;
  std::unique_ptr<CXbuf> buf;

  // The pitch counts the guard columns too. A 4 x 1 buffer of 2 bytes a pixel gets a pitch of (4 +
  // 16) * 2 = 40 bytes and 40 * 17 = 680 bytes of memory. buf is made in the body because origin()
  // needs mem filled in first. The buffer stays locked from here on, so tests can draw and read
  // without locking it themselves.
  Guarded(int width, int height, const TXdxhelpColor& c)
      : w(width),
        h(height),
        bpp(c.bpp),
        pitch(unsigned((width + 2 * kGuard) * c.bpp)),
        mem(size_t(pitch) * size_t(height + 2 * kGuard), kFill) {
    buf = std::make_unique<CXbuf>(w, h, origin(), pitch, c);
    buf->lock();
    clear();
  }
  unsigned char* origin() { return mem.data() + size_t(kGuard) * pitch + size_t(kGuard) * unsigned(bpp); }
  // Clears the visible rows one by one, since a single memset over the whole block would wipe the
  // guard bytes between them.
  void clear() {
    for (int y = 0; y < h; ++y) std::memset(origin() + size_t(y) * pitch, 0, size_t(w) * bpp);
  }
  // Copies just bpp bytes into a zeroed word, so a 16-bit pixel reads as 0x0000 to 0xFFFF and
  // compares directly with a masked colour.
  uint32_t at(int x, int y) {
    uint32_t v = 0;
    std::memcpy(&v, origin() + size_t(y) * pitch + size_t(x) * bpp, size_t(bpp));
    return v;
  }
  // True when every byte outside the buffer still holds the guard value.
  bool guardsIntact() {
    // Here y counts rows but x counts bytes, so x runs to (w + kGuard) * bpp. Offsets are signed
    // because the guards above and to the left lie before origin(); an unsigned product would wrap
    // for y = -8.
    for (int y = -kGuard; y < h + kGuard; ++y)
      for (int x = -kGuard * bpp; x < (w + kGuard) * bpp; ++x) {
        const bool inside = y >= 0 && y < h && x >= 0 && x < w * bpp;
        if (!inside && origin()[ptrdiff_t(y) * ptrdiff_t(pitch) + x] != kFill) return false;
      }
    return true;
  }
};

TEST(BufKeyedCopy, SixteenBitPairCopyMatchesPerPixelReferenceAtEveryAlignment) {
  std::mt19937 rng(7);
  const uint16_t key = 0xF81F;
  for (int dstX = 0; dstX < 4; ++dstX)
    for (int srcOff = 0; srcOff < 4; ++srcOff)
      for (int n = 0; n <= 9; ++n)
        for (int trial = 0; trial < 8; ++trial) {
          // Sixteen pixels leave room around the longest copy: with dstX 3 and n 9 the last pixel
          // written is 11. The pixels on both sides stay in the comparison, so a copy that runs
          // over either end fails.
          std::vector<uint16_t> src(16), dst(16), want(16);
          // About half the source is the key, so a pair of pixels comes up in each mix: both
          // drawn, left only, right only and neither.
          for (auto& v : src) v = (rng() & 1) ? key : uint16_t(rng());
          // The background runs from 0x0000 to 0x7777 and never equals the key, so a key pixel
          // that gets copied by mistake is visible.
          for (size_t i = 0; i < dst.size(); ++i) dst[i] = want[i] = uint16_t(0x1111 * (i & 7));
          for (int i = 0; i < n; ++i)
            if (src[size_t(srcOff + i)] != key) want[size_t(dstX + i)] = src[size_t(srcOff + i)];
          CXbuf buf(16, 1, dst.data(), 32, GLdxhelpColor565());
          buf.lock();
          // The width goes in as bytes (n * 2) while the height is in rows, and n = 0 must leave
          // the row as it was. srcOff moves the source by 2 bytes a step, so source and
          // destination meet at every combination of 8-byte alignment.
          GLblit(buf, CXpoint{dstX, 0}, src.data() + srcOff, n * 2, 1, 32, key);
          ASSERT_EQ(dst, want) << "dst x " << dstX << " src offset " << srcOff << " length " << n;
        }
}

TEST(BufKeyedCopy, ThreePixelRowWithKeyInTheMiddleWritesTheOuterPixels) {
  const uint16_t src[3] = {0x1234, 0x0000, 0x5678};
  // The two start columns are 2 bytes apart, so one of them lies off a 4-byte boundary. Three
  // pixels are a pair and a single one, and the key splits the row in either grouping.
  for (int x = 0; x < 2; ++x) {
    uint16_t dst[4] = {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA};
    CXbuf buf(4, 1, dst, 8, GLdxhelpColor565());
    buf.lock();
    GLblit(buf, CXpoint{x, 0}, src, 6, 1, 6, 0);
    EXPECT_EQ(dst[x], 0x1234);
    EXPECT_EQ(dst[x + 1], 0xAAAA);
    EXPECT_EQ(dst[x + 2], 0x5678);
  }
}

// The buffers start cleared, so a 0 read back means the pixel was skipped. Widths are in bytes
// again: four 8-bit pixels are 4, three 32-bit pixels are 12.
TEST(BufKeyedCopy, EightAndThirtyTwoBitBuffersSkipTheKey) {
  Guarded b8(4, 1, GLdxhelpColor8());
  const unsigned char s8[4] = {1, 9, 2, 9};
  GLblit(*b8.buf, CXpoint{0, 0}, s8, 4, 1, 4, 9);
  EXPECT_EQ(std::vector<uint32_t>({b8.at(0, 0), b8.at(1, 0), b8.at(2, 0), b8.at(3, 0)}),
            std::vector<uint32_t>({1, 0, 2, 0}));
  Guarded b32(3, 1, GLdxhelpColor8888());
  const uint32_t s32[3] = {0xFF00FF, 0x123456, 0xFF00FF};
  GLblit(*b32.buf, CXpoint{0, 0}, s32, 12, 1, 12, 0xFF00FF);
  EXPECT_EQ(b32.at(0, 0), 0u);
  EXPECT_EQ(b32.at(1, 0), 0x123456u);
  EXPECT_EQ(b32.at(2, 0), 0u);
}

// Every palettised row path the processor has, on the same random rows: lengths around each path's step,
// sources at every alignment, random palettes and destinations; each must match the plain loop bit for bit and
// leave the bytes past the row alone.
TEST(BufPalettisedRows, EveryPathMatchesThePlainLoopOnRandomRows) {
  using RowFn = void (*)(unsigned char*, const unsigned char*, int, int, const std::array<uint32_t, 256>&, bool);
  struct Path {
    const char* name;
    RowFn row;
  };
  // The SSE2 row is tested on each run, the AVX-512 row only where GLblitHasAvx512() reports it,
  // because calling it on a processor without those instructions would stop the test program.
  std::vector<Path> paths{{"sse2", &GLblitPalRowSse2}};
  if (GLblitHasAvx512()) paths.push_back({"avx512", &GLblitPalRowAvx512});
  std::mt19937 random(41);
  constexpr int kSlack = 72;  // bytes after the row that no path may touch
  for (int round = 0; round < 3000; ++round) {
    std::array<uint32_t, 256> pal;
    for (uint32_t& c : pal) c = uint32_t(random());
    // Pixel size alternates by round and key0 is off in each third round, so any six rounds in a
    // row cover the four combinations of both.
    const int bytes = round % 2 ? 4 : 2;
    const bool key0 = round % 3 != 0;
    // The first 400 rounds walk twice through the lengths 0 to 199, which includes the empty row
    // and the short tails. Later rounds draw lengths from 0 to 699.
    const int n = round < 400 ? round % 200 : int(random() % 700);
    const size_t offset = random() % 64;
    std::vector<unsigned char> src(offset + size_t(n) + 64);
    // A quarter of the indices is forced to 0. Left to chance, index 0 would turn up about once in
    // 256 texels and the transparent case would hardly be tested.
    for (unsigned char& b : src) b = static_cast<unsigned char>(random() % 4 == 0 ? 0 : random());
    // The row and its slack start from the same random bytes for each path. Comparing whole
    // vectors then checks the converted pixels, the transparent ones left alone and the bytes
    // after the row in one go.
    std::vector<unsigned char> before(size_t(n) * size_t(bytes) + kSlack);
    for (unsigned char& b : before) b = static_cast<unsigned char>(random());
    std::vector<unsigned char> want = before;
    GLblitPalRowPlain(want.data(), src.data() + offset, n, bytes, pal, key0);
    for (const Path& path : paths) {
      std::vector<unsigned char> got = before;
      path.row(got.data(), src.data() + offset, n, bytes, pal, key0);
      ASSERT_EQ(got, want) << path.name << " round " << round << ": " << n << " pixels of " << bytes << " bytes, key0 "
                           << key0 << ", source offset " << offset;
    }
  }
}

// Traced from column 1: 0x83 skips 3 columns to column 4, then 2 copies 0x41 and 0x42 into columns
// 4 and 5, and 0 ends the row. The second row starts at column 1 again, where 1 copies 0x43.
TEST(BufRunLength, SkipByteSkipsAndCountCopies) {
  Guarded b(8, 2, GLdxhelpColor8());
  const unsigned char rows[] = {0x83, 2, 0x41, 0x42, 0, 1, 0x43, 0};
  GLblit(*b.buf, CXpoint{1, 0}, rows, 2);
  EXPECT_EQ(b.at(1, 0), 0u);
  EXPECT_EQ(b.at(3, 0), 0u);
  EXPECT_EQ(b.at(4, 0), 0x41u);
  EXPECT_EQ(b.at(5, 0), 0x42u);
  EXPECT_EQ(b.at(6, 0), 0u);
  EXPECT_EQ(b.at(1, 1), 0x43u);
}

TEST(BufRunLength, RowsPastTheBufferAndDataAreCut) {
  Guarded b(4, 2, GLdxhelpColor565());
  // By the same coding 0xFF skips 127 columns, far past a 4 pixel row, and 0x10 announces 16
  // pixels where just 9 bytes follow. The calls ask for 40 rows, so the data ends long before the
  // row count does.
  const unsigned char rows[] = {0xFF, 0x10, 4, 1, 2, 3, 4, 0, 127, 9, 9};
  // The places are above and left of the buffer, its last row, far to the left and wholly below
  // it. What is drawn inside is not compared, since this test is about the bytes outside.
  for (const CXpoint p : {CXpoint{-3, -1}, CXpoint{2, 1}, CXpoint{-100, 0}, CXpoint{3, 5}}) GLblit(*b.buf, p, rows, 40);
  EXPECT_TRUE(b.guardsIntact());
}

TEST(BufClip, ClippedRawBlitCutsToTheRectangle) {
  // The right and bottom edges are exclusive: columns and rows 2 to 5 can be drawn, so an image
  // placed at column 6 shows nothing. On the left, a 3 pixel image at column -1 ends at column 1
  // and shows nothing either.
  const CXrect clip{2, 2, 6, 6};
  const struct {
    const char* name;
    CXpoint p;
    int firstX, firstY, lastX, lastY;  // drawn area, inclusive; firstX < 0: nothing
  } cases[] = {
      {"point at the right edge", {6, 3}, -1, 0, 0, 0},
      {"point at the bottom edge", {3, 6}, -1, 0, 0, 0},
      {"ends at the left edge", {-1, 3}, -1, 0, 0, 0},
      {"partly left", {0, 3}, 2, 3, 2, 5},
      {"partly above", {3, 0}, 3, 2, 5, 2},
      {"wholly inside", {2, 2}, 2, 2, 4, 4},
  };
  const unsigned char src[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (const auto& c : cases) {
    Guarded b(8, 8, GLdxhelpColor8());
    GLblitSolid(*b.buf, clip, c.p, src, 3, 3, 3);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool drawn = c.firstX >= 0 && x >= c.firstX && x <= c.lastX && y >= c.firstY && y <= c.lastY;
        // The source pixel follows from the unclipped position, so cutting the left or top must
        // also advance the source. For "partly left", the pixel at (2, 3) is source index (3 - 3)
        // * 3 + (2 - 0) = 2, value 3.
        const uint32_t want = drawn ? src[(y - c.p.y) * 3 + (x - c.p.x)] : 0;
        ASSERT_EQ(b.at(x, y), want) << c.name << " at " << x << "," << y;
      }
    EXPECT_TRUE(b.guardsIntact()) << c.name;
  }
}

class BufEntries : public ::testing::Test, public rendertest::EntryFixture {
 protected:
  // Images built with colour index 3 need this table for their conversion, so it is served before
  // any test body runs.
  void SetUp() override { entries.serve(GLdxhelpPaletteId(3), tools::buildColourTable(tools::testPalette())); }
  // Works out the expected pixel straight from the palette bytes, without the palette cache under
  // test. It does not fit index 0, which the cache holds as pixel 0 whatever the table says; the
  // tests write 0u for that one.
  static uint32_t palColour(const TXdxhelpColor& c, unsigned i) {
    const Bytes rgb = tools::testPalette();
    return c.convert(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  }
};

TEST_F(BufEntries, PalettisedImageIsConvertedOpaqueOrWithIndexZeroTransparent) {
  const Bytes px = {0, 5, 7, 0};
  entries.serve(100, image(2, 2, px, 3));
  entries.serve(101, texture(2, 2, px, kTexFlagKey0, 3));
  entries.serve(102, texture(2, 2, px, 0, 3));
  // Index 0 sits in two opposite corners of the 2 x 2 image and indices 5 and 7 in the others, so
  // one blit shows both the transparent and the drawn case.
  for (const TXdxhelpColor& c : {GLdxhelpColor565(), GLdxhelpColor8888()}) {
    const struct {
      unsigned id;
      bool transparent, zeroDrawn;
    } cases[] = {{100, false, true},
                 {100, true, false},
                 {101, false, true},
                 {101, true, false},
                 {102, true, true}};  // a texture without flag 1 is drawn opaque
    for (const auto& k : cases) {
      Guarded b(4, 4, c);
      // The background must not be 0, because an opaque index 0 draws pixel 0 and would look the
      // same as a skipped one.
      for (int y = 0; y < 4; ++y) std::memset(b.origin() + y * b.pitch, 0x33, size_t(4 * c.bpp));
      const uint32_t bg = b.at(0, 0);
      if (k.transparent)
        GLblit(*b.buf, CXpoint{1, 1}, k.id, 0);
      else
        GLblitSolid(*b.buf, CXpoint{1, 1}, k.id, 0);
      EXPECT_EQ(b.at(1, 1), k.zeroDrawn ? 0u : bg) << k.id << " bpp " << c.bpp;
      EXPECT_EQ(b.at(2, 1), palColour(c, 5)) << k.id;
      EXPECT_EQ(b.at(1, 2), palColour(c, 7)) << k.id;
      EXPECT_EQ(b.at(2, 2), k.zeroDrawn ? 0u : bg) << k.id;
      EXPECT_TRUE(b.guardsIntact());
    }
  }
}

TEST_F(BufEntries, PackedEntriesDrawAsStoredOnes) {
  Bytes px(6 * 5);
  // Every fourth texel is 9 and the others are their own position, which gives the packers some
  // repetition. No texel is 0, so palColour holds for the whole image.
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(i % 4 == 0 ? 9 : i);
  // The same id is served again for each packing method, and the drawn pixels must not depend on
  // the method.
  for (uint8_t method : {0, 1, 2, 3}) {
    entries.serve(
        105, tools::buildImage({.cls = 2, .width = 6, .height = 5, .texels = px, .colourIndex = 3, .method = method}));
    Guarded b(6, 5, GLdxhelpColor565());
    GLblitSolid(*b.buf, CXpoint{0, 0}, 105, 0);
    for (int i = 0; i < 30; ++i) ASSERT_EQ(b.at(i % 6, i / 6), palColour(GLdxhelpColor565(), px[size_t(i)])) << i;
  }
}

// In the true-colour display format images arrive converted to 16-bit pixels; colour 0 becomes a pixel value
// no visible colour has, and that value is the image's colour key.
TEST_F(BufEntries, ConvertedImageUsesItsColourKeyAndRunCodedImagesDrawNothing) {
  // The display format is shared by the whole program and is not part of the buffer. The checks
  // below are EXPECTs, so a failed one still reaches the GLbitSetFormat() at the end that drops
  // these masks again for later tests.
  GLbitSetFormat(0xF800, 0x07E0, 0x001F);
  entries.serve(110, image(2, 2, {5, 0, 0, 7}, 3));
  entries.serve(111, image(2, 2, {5, 0, 0, 7}, 3, 3));
  Guarded b(4, 4, GLdxhelpColor565());
  GLblit(*b.buf, CXpoint{0, 0}, 110, 0);
  EXPECT_EQ(b.at(0, 0), palColour(GLdxhelpColor565(), 5));
  EXPECT_EQ(b.at(1, 0), 0u);
  EXPECT_EQ(b.at(0, 1), 0u);
  EXPECT_EQ(b.at(1, 1), palColour(GLdxhelpColor565(), 7));
  // Fetching the entry gives the converted image's header. The test reads the key from colour0
  // there instead of fixing a number of its own.
  const auto* entry = static_cast<const TXbitEntryHdr*>(GLbitGet(110, 0, 0, 2));
  EXPECT_EQ(entry->texelBytes, 2);
  // At (2, 2) the image's texel (1, 0), which is colour 0, lands on (3, 2). The opaque blit copies
  // it like any other pixel, so the key value itself ends up in the buffer.
  GLblitSolid(*b.buf, CXpoint{2, 2}, 110, 0);
  EXPECT_EQ(b.at(3, 2), entry->colour0) << "opaque: colour 0 drawn as its key value";
  EXPECT_EQ(b.at(2, 2), palColour(GLdxhelpColor565(), 5));
  // The earlier blits left pixels behind, and without this clear a zero at (0, 0) would not show
  // that the run-coded image drew nothing.
  b.clear();
  GLblit(*b.buf, CXpoint{0, 0}, 111, 0);
  GLblitSolid(*b.buf, CXpoint{0, 0}, 111, 0);
  EXPECT_EQ(b.at(0, 0), 0u);
  GLbitSetFormat();
}

// The image names palette 3, but an 8-bit buffer stores indices, so 9 arrives as 9. Index 0 is
// still transparent and leaves the background 4.
TEST_F(BufEntries, EightBitBufferTakesIndicesUnconverted) {
  entries.serve(120, texture(2, 1, {0, 9}, kTexFlagKey0, 3));
  Guarded b(2, 1, GLdxhelpColor8());
  std::memset(b.origin(), 4, 2);
  GLblit(*b.buf, CXpoint{0, 0}, 120, 0);
  EXPECT_EQ(b.at(0, 0), 4u);
  EXPECT_EQ(b.at(1, 0), 9u);
}

TEST_F(BufEntries, ImagesPastEveryEdgeWriteNothingOutside) {
  Bytes px(5 * 4);
  // Texels run from 1 to 20 with no 0 among them, so transparency cannot hide a write outside the
  // buffer.
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(i + 1);
  entries.serve(130, image(5, 4, px, 3));
  entries.serve(131, texture(5, 4, px, 0, 3));
  // Sized for the widest format, 5 x 4 pixels of 4 bytes. Its bytes differ from the key 0 passed
  // below, so each pixel counts as drawn.
  const Bytes raw(5 * 4 * 4, 0x5A);
  for (const TXdxhelpColor& c : {GLdxhelpColor8(), GLdxhelpColor565(), GLdxhelpColor8888()}) {
    Guarded b(6, 5, c);
    // The rectangle is larger than the buffer on each side, so clipping to it is not enough and
    // the blit must cut to the buffer as well.
    const CXrect clip{-10, -10, 100, 100};
    // The first four places overlap one corner each; at (5, -3) and (-4, 4) a single pixel of the
    // 5 x 4 image is left. At (-5, -4) the image just touches the corner from outside and nothing
    // is left.
    for (const CXpoint p : {CXpoint{-3, -2}, CXpoint{4, 3}, CXpoint{-4, 4}, CXpoint{5, -3}, CXpoint{-5, -4}}) {
      GLblit(*b.buf, p, 130, 0);
      GLblitSolid(*b.buf, p, 131, 0);
      GLblit(*b.buf, clip, p, 130, 0);
      GLblitSolid(*b.buf, clip, p, 131, 0);
      GLblitPal(*b.buf, p, px.data(), 5, 4, 5, 3);
      GLblit(*b.buf, p, raw.data(), 5 * c.bpp, 4, 5 * c.bpp, 0);
    }
    EXPECT_TRUE(b.guardsIntact()) << "bpp " << c.bpp;
  }
}

// Stored entries whose image header promises more texels than the entry holds.
TEST_F(BufEntries, ImageLargerThanItsEntryIsFatalNamingTheId) {
  // Width and height are both 8, so the header asks for 64 texels while 10 follow. The texture
  // below does the same with its 14-byte header.
  Bytes header(24, 0);
  header[0] = 8, header[2] = 8;
  entries.serve(0x4711, tools::makeStoredEntry(0, 0, 2, 3, header, Bytes(10, 1)));
  const Bytes texHeader = {8, 0, 8, 0, 1, 0, 0, 0, 0, 0, 14, 0, 0, 0};
  entries.serve(0x4712, tools::makeStoredEntry(0, 4, 12, 3, texHeader, Bytes(10, 1)));
  Guarded b(4, 4, GLdxhelpColor565());
  // 0x4713 is not served at all, so a missing entry must be as fatal as the two that are too
  // short.
  for (unsigned id : {0x4711u, 0x4712u, 0x4713u}) {
    // The fatal error arrives as an exception, which lets one test go through several ids. FAIL()
    // is reached when the blit returns normally.
    try {
      GLblit(*b.buf, CXpoint{0, 0}, id, 0);
      FAIL() << "no crash for " << id;
    } catch (const testsupport::CrashError& err) {
      char want[16];
      // The message must hold the id as eight hex digits, such as 00004711. With its NUL that
      // takes 9 of the 16 bytes.
      std::snprintf(want, sizeof want, "%08x", id);
      EXPECT_NE(std::string(err.what()).find(want), std::string::npos) << err.what();
    }
  }
}

TEST_F(BufEntries, MissingImageDrawsNothingWhenMissingEntriesAreAllowed) {
  // This switch is global. It is put back at the end, since otherwise a test that expects a fatal
  // error for a missing entry would get none.
  GLbitNoError = true;
  Guarded b(4, 4, GLdxhelpColor565());
  GLblit(*b.buf, CXpoint{0, 0}, 0x4714, 0);
  EXPECT_EQ(b.at(0, 0), 0u);
  GLbitNoError = false;
}

// Keyed and palettised blits on random images, keys, widths and places (clipped at every edge) against a
// per-pixel reference loop; the guards show any write outside the buffer.
TEST_F(BufEntries, KeyedAndPalettisedBlitsMatchAPerPixelLoopOnRandomImages) {
  struct Case {
    const char* what;
    TXdxhelpColor color;
    bool palettised;
    bool key0;  // palettised: index 0 transparent
  };
  const Case cases[] = {
      {"keyed 8", GLdxhelpColor8(), false, false},
      {"keyed 16", GLdxhelpColor565(), false, false},
      {"keyed 32", GLdxhelpColor8888(), false, false},
      {"palettised 16", GLdxhelpColor565(), true, true},
      {"palettised 32", GLdxhelpColor8888(), true, true},
      {"opaque palette 16", GLdxhelpColor565(), true, false},
      {"opaque palette 32", GLdxhelpColor8888(), true, false},
  };
  constexpr int kW = 37, kH = 9;
  std::mt19937 random(29);
  for (const Case& c : cases) {
    // A palettised source has 1 byte a texel whatever the buffer holds; a keyed source has the
    // buffer's own pixel size.
    const int bpp = c.color.bpp, srcBpp = c.palettised ? 1 : bpp;
    const auto& pal = GLblitGetPal(c.color, 3);
    for (int round = 0; round < 300; ++round) {
      // The width runs from 0 to 39, so it can be empty or wider than the 37 pixel buffer. Columns
      // start between -10 and 46 and rows between -3 and 11, so some images lie wholly outside.
      const int w = int(random() % 40), h = 1 + int(random() % 5);
      const CXpoint at{int(random() % (kW + 20)) - 10, int(random() % (kH + 6)) - 3};
      // Up to two spare pixels follow each source row, so code that takes the width for the pitch
      // reads the wrong texels from the second row on.
      const int step = (w + int(random() % 3)) * srcBpp;
      // A third of the pixels are the key (or index 0); the rest random, some differing from it in one byte.
      const uint32_t key = c.palettised ? 0 : uint32_t(random()) & (bpp == 4 ? 0xFFFFFFFFu : (1u << (8 * bpp)) - 1);
      // The extra 4 bytes keep the vector from being empty when the width and the padding are both
      // 0.
      Bytes src(size_t(step) * size_t(h) + 4);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          uint32_t v = random() % 3 == 0 ? key : uint32_t(random());
          // Flips one whole byte of the key, giving a near miss such as 0x12CB for key 0x1234. A
          // comparison that looks at part of a pixel would skip it wrongly.
          if (random() % 8 == 0) v = key ^ (0xFFu << (8 * (random() % unsigned(srcBpp))));
          std::memcpy(&src[size_t(y * step + x * srcBpp)], &v, size_t(srcBpp));
        }
      Guarded got(kW, kH, c.color);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW * bpp; ++x) got.origin()[size_t(y) * got.pitch + size_t(x)] = uint8_t(random());
      // The expected picture starts as a copy of the random background, so a pixel the blit must
      // skip or never reaches is compared too.
      std::vector<uint32_t> want(size_t(kW) * kH);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) want[size_t(y * kW + x)] = got.at(x, y);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const int dx = at.x + x, dy = at.y + y;
          if (dx < 0 || dy < 0 || dx >= kW || dy >= kH) continue;
          uint32_t v = 0;
          std::memcpy(&v, &src[size_t(y * step + x * srcBpp)], size_t(srcBpp));
          // The palette holds 32-bit words while at() returns 16 bits in a 2-byte format, so the
          // upper half is masked off before comparing.
          if (c.palettised && (!c.key0 || v != 0)) want[size_t(dy * kW + dx)] = pal[v] & (bpp == 4 ? ~0u : 0xFFFFu);
          if (!c.palettised && v != key) want[size_t(dy * kW + dx)] = v;
        }
      // The keyed blit takes its width in bytes (w * bpp), the palettised ones take it in texels
      // (w).
      if (c.palettised && c.key0)
        GLblitPal(*got.buf, at, src.data(), w, h, step, 3);
      else if (c.palettised)
        GLblitSolid(*got.buf, at, src.data(), w, h, step, 3);
      else
        GLblit(*got.buf, at, src.data(), w * bpp, h, step, key);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          ASSERT_EQ(got.at(x, y), want[size_t(y * kW + x)])
              << c.what << " round " << round << " at " << x << "," << y << " (" << w << "x" << h << " at " << at.x
              << "," << at.y << ")";
      ASSERT_TRUE(got.guardsIntact()) << c.what << " round " << round;
    }
  }
}

// Palettised images are converted to the buffer's format once and then drawn as keyed ones: on random images
// at random places (clipped at every edge), the first blit (which converts) and the second (which reuses the
// conversion) both match a per-pixel loop, opaque and with index 0 transparent.
TEST_F(BufEntries, ConvertedPalettisedImagesMatchAPerPixelLoop) {
  constexpr int kW = 41, kH = 11;
  std::mt19937 random(31);
  for (const TXdxhelpColor& c : {GLdxhelpColor565(), GLdxhelpColor8888()}) {
    const auto& pal = GLblitGetPal(c, 3);
    const uint32_t mask = c.bpp == 4 ? ~0u : 0xFFFFu;
    for (int round = 0; round < 60; ++round) {
      const uint16_t w = uint16_t(1 + random() % 48), h = uint16_t(1 + random() % 8);
      Bytes px(size_t(w) * h);
      for (auto& v : px) v = random() % 3 == 0 ? 0 : uint8_t(random());
      // Seven ids are used in turn, so from round 7 on each new image replaces an older one under
      // the same id, mostly with another size. A conversion kept from the old image would show at
      // once.
      const unsigned id = 200 + unsigned(round % 7);
      entries.serve(id, image(w, h, px, 3));
      const bool transparent = random() % 2;
      const CXpoint at{int(random() % (kW + 20)) - 10, int(random() % (kH + 6)) - 3};
      // Each pass gets a fresh random background, so pixels left from the first pass cannot make
      // the second one match.
      for (int pass = 0; pass < 2; ++pass) {
        Guarded got(kW, kH, c);
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW * c.bpp; ++x) got.origin()[size_t(y) * got.pitch + size_t(x)] = uint8_t(random());
        std::vector<uint32_t> want(size_t(kW) * kH);
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x) want[size_t(y * kW + x)] = got.at(x, y);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const int dx = at.x + x, dy = at.y + y;
            const unsigned v = px[size_t(y * w + x)];
            if (dx >= 0 && dy >= 0 && dx < kW && dy < kH && (!transparent || v != 0))
              want[size_t(dy * kW + dx)] = pal[v] & mask;
          }
        if (transparent)
          GLblit(*got.buf, at, id, 0);
        else
          GLblitSolid(*got.buf, at, id, 0);
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x)
            ASSERT_EQ(got.at(x, y), want[size_t(y * kW + x)])
                << "bpp " << c.bpp << " round " << round << " pass " << pass << " at " << x << "," << y;
        ASSERT_TRUE(got.guardsIntact());
      }
    }
  }
}

// A conversion follows its image: a new image under the same id, a flushed cache and another buffer format
// each draw what they should, not what was converted before.
TEST_F(BufEntries, ConvertedImageFollowsItsEntryAndTheBufferFormat) {
  // Draws image 210 into a new cleared buffer and returns both pixels. A skipped pixel therefore
  // reads as 0 and cannot hold a colour from the call before.
  const auto drawn = [](const TXdxhelpColor& c) {
    Guarded b(2, 1, c);
    GLblit(*b.buf, CXpoint{0, 0}, 210, 0);
    return std::pair{b.at(0, 0), b.at(1, 0)};
  };
  entries.serve(210, image(2, 1, {5, 0}, 3));
  EXPECT_EQ(drawn(GLdxhelpColor565()), std::pair(palColour(GLdxhelpColor565(), 5), 0u));
  // The size stays 2 x 1 and only the texels change, so a conversion matched by id and size alone
  // would still draw the old picture.
  entries.serve(210, image(2, 1, {7, 9}, 3));
  EXPECT_EQ(drawn(GLdxhelpColor565()), std::pair(palColour(GLdxhelpColor565(), 7), palColour(GLdxhelpColor565(), 9)));
  // The image is not served again here. The second format needs its own conversion of the same
  // entry, with 4 bytes a pixel instead of 2.
  EXPECT_EQ(drawn(GLdxhelpColor8888()),
            std::pair(palColour(GLdxhelpColor8888(), 7), palColour(GLdxhelpColor8888(), 9)));
  GLmemFlush();
  entries.serve(210, image(2, 1, {0, 11}, 3));
  EXPECT_EQ(drawn(GLdxhelpColor565()), std::pair(0u, palColour(GLdxhelpColor565(), 11)));
}

// Conversions keep their images in the cache; many large images drawn in turn must still leave room for the
// next one instead of filling the cache with held entries.
TEST_F(BufEntries, ConversionsLeaveTheCacheRoomForNewImages) {
  // One image has 300,000 texels, so the 40 drawn below come to 12 million bytes before conversion
  // and twice that as 16-bit pixels.
  Bytes px(size_t(1500) * 200);
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 7);
  Guarded b(8, 8, GLdxhelpColor565());
  for (unsigned id = 300; id < 340; ++id) {
    entries.serve(id, image(1500, 200, px, 3));
    GLblit(*b.buf, CXpoint{-3, -3}, id, 0);
    // Drawn at (-3, -3), the image shows its texel (3, 3) at the buffer's origin. That is position
    // 4503, whose value is 4503 * 7 modulo 256 = 33, so it is not transparent.
    ASSERT_EQ(b.at(0, 0), palColour(GLdxhelpColor565(), px[3 * 1500 + 3])) << id;
  }
  GLblitFlushPalettes();
  // The last image drawn is the one checked, as a conversion still held would most likely be the
  // newest.
  EXPECT_EQ(locks(300 + 39, 0), 0) << "flushing the palettes lets the converted images go";
}

// Both formats have 2 bytes a pixel, so a cache that told them apart by size would return one
// table for both. The first reference is read after the second table is fetched, so fetching
// another format must leave it valid.
TEST_F(BufEntries, PaletteCacheKeysByTheWholeFormat) {
  const auto& p565 = GLblitGetPal(GLdxhelpColor565(), 3);
  const auto& p555 = GLblitGetPal(GLdxhelpColor555(), 3);
  EXPECT_EQ(p565[5], palColour(GLdxhelpColor565(), 5));
  EXPECT_EQ(p555[5], palColour(GLdxhelpColor555(), 5));
  EXPECT_NE(p565[5], p555[5]);
  EXPECT_EQ(p565[0], 0u);
}

TEST_F(BufEntries, TextureBufferKeepsItsEntryLockedWhileItLives) {
  entries.serve(140, texture(3, 2, {1, 2, 3, 4, 5, 6}, 0, 3));
  // Declared outside the block so that the entry's bytes can be read once the buffer is gone.
  unsigned char* entry = nullptr;
  {
    // The constructor takes the lock on the cache entry and the destructor gives it back, as the
    // two lock counts show. lock() further down is the separate step that hands out the texels.
    CXbuf b(140u, 2u);
    entry = static_cast<unsigned char*>(GLmemFind(140, 0));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(locks(140, 0), 1);
    EXPECT_EQ(b.width, 3);
    EXPECT_EQ(b.height, 2);
    ASSERT_FALSE(b.lock());
    // Rows are 3 bytes apart, so position 4 is texel (1, 1).
    EXPECT_EQ(b.data[4], 5);
    b.data[0] = 9;
    GLmemFlush();  // a locked entry survives a flush
    EXPECT_EQ(GLmemFind(140, 0), entry);
  }
  EXPECT_EQ(locks(140, 0), 0);
  // The texels start after 12 + 14 bytes of headers, so this is texel (0, 0). It holds the 9
  // written through b.data, which shows that the buffer draws into the entry itself and not into a
  // copy.
  EXPECT_EQ(entry[12 + 14], 9);
}

// A view kept over an entry that the cache frees must not read or write whatever item takes its space next.
TEST_F(BufEntries, AnEntryViewOfAFreedItemIsEmptyNotTheNextItem) {
  entries.serve(140, texture(3, 2, {1, 2, 3, 4, 5, 6}, 0, 3));
  const CXrenderEntry view(140, 2, 4, 12);
  ASSERT_TRUE(view.valid());
  void* const at = GLmemFind(140, 0);
  // The length is taken before the item is freed. Asking for the same length again is what lets
  // the new item land at the old address.
  const unsigned bytes = GLmemLength(at);
  GLmemFree(at);
  void* other = GLmemAlloc(bytes, 0x7777, 0);
  // The checks below mean something only if the space really was reused, so the test stops here
  // when it was not.
  ASSERT_EQ(other, at);
  std::memset(other, 0xAB, bytes);
  // The view must notice the change by itself, since nobody tells it. From then on it answers with
  // an empty payload, a null pointer and 0 for a byte, not with 0xAB.
  EXPECT_FALSE(view.valid());
  EXPECT_TRUE(view.payload().empty());
  EXPECT_EQ(view.u8(0), 0u);
  EXPECT_EQ(view.payloadData(), nullptr);
}

TEST_F(BufEntries, ATextureBufferOverAWipedEntryNeitherLocksNorDraws) {
  entries.serve(140, texture(3, 2, {1, 2, 3, 4, 5, 6}, 0, 3));
  CXbuf b(140u, 2u);
  void* const at = GLmemFind(140, 0);
  const unsigned bytes = GLmemLength(at);
  // Wipes the whole cache while b still refers to its entry. The next allocation then takes over
  // that memory under another id.
  GLmemReInit();
  auto* other = static_cast<unsigned char*>(GLmemAlloc(bytes, 0x7777, 0));
  ASSERT_EQ(other, at);
  std::memset(other, 0xAB, bytes);
  b.lock();
  // lock() leaves data null for an entry that is gone, and fill() and unlock() must then do
  // nothing. A lock count changed or a texel written would alter the 0xAB bytes of the new item.
  EXPECT_EQ(b.data, nullptr);
  b.fill(7);
  b.unlock();
  EXPECT_EQ(Bytes(other, other + bytes), Bytes(bytes, 0xAB)) << "the next item is untouched";
}

TEST_F(BufEntries, CreatedTextureIsFoundAsATextureAndDrawn) {
  auto* e = static_cast<unsigned char*>(GLbufCreateTexture(3, 2, kTexFlagKey0, 0x150, 7, 3));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(GLmemFind(0x150, 7), e);
  // The entry has at least 26 header bytes and 6 texels, 32 in all.
  EXPECT_GE(GLmemLength(e), 3u * 2u + 26u);
  const Bytes head(e, e + 26);
  // Bytes 9 to 11 are compared with themselves, so they are left open; the other 23 are fixed.
  EXPECT_EQ(head, (Bytes{12, 4, 12, 3, 0, 0, 0, 0, 1, head[9], head[10], head[11], 3,
                         0,  2, 0,  1, 0, 1, 0, 0, 0, 14,      0,        0,        0}));
  EXPECT_EQ(Bytes(e + 26, e + 32), Bytes(6, 0));
  EXPECT_EQ(GLbitGet(0x150, 7, 4, 12), e) << "the texture cache finds it like any other texture";
  e[26 + 1] = 5;  // texel (1, 0)
  {
    // The buffer looks the new texture up by its two ids and sees the texel just written, since
    // both work on the same entry.
    CXbuf over(0x150u, 7u);
    ASSERT_FALSE(over.lock());
    EXPECT_EQ(over.width, 3);
    EXPECT_EQ(over.data[1], 5);
  }
  Guarded b(3, 2, GLdxhelpColor565());
  for (int y = 0; y < 2; ++y) std::memset(b.origin() + y * b.pitch, 0x33, 6);
  GLblit(*b.buf, CXpoint{0, 0}, 0x150, 7);
  EXPECT_EQ(b.at(0, 0), 0x3333u) << "index 0 transparent";
  EXPECT_EQ(b.at(1, 0), palColour(GLdxhelpColor565(), 5));
}

TEST(BufSurface, MemoryBuffersFillTheirColourRecord) {
  // Eight bytes, enough for the one row of two pixels in the widest format, so the same memory and
  // pitch serve all four.
  uint16_t px[4];
  const struct {
    TXdxhelpColor c;
    int bpp;
  } cases[] = {{GLdxhelpColor565(), 2}, {GLdxhelpColor555(), 2}, {GLdxhelpColor8888(), 4}, {GLdxhelpColor8(), 1}};
  for (const auto& k : cases) {
    CXbuf a(2, 1, px, 8, k.c);
    EXPECT_EQ(a.color, k.c);
    EXPECT_EQ(a.color.bpp, k.bpp);
    CXbuf b(2, 2, k.c);
    EXPECT_EQ(b.color, k.c);
  }
  // The ul suffix picks the constructor without a colour record. The buffer must then take its
  // format from elsewhere, here 565.
  CXbuf off(4, 4, 0ul);
  EXPECT_EQ(off.color, GLdxhelpColor565());
}

// The result of lock() tells whether the contents were lost, not whether locking worked. After a
// mode change it is true once, with usable pixels, and false again on the next lock.
TEST(BufSurface, LockAfterAModeChangeRestoresAndReportsTheLoss) {
  CXbuf b(4, 4, GLdxhelpColor565());
  EXPECT_FALSE(b.lock());
  b.unlock();
  platform::displayModeChanged();
  EXPECT_TRUE(b.lock());
  EXPECT_NE(b.data, nullptr);
  b.unlock();
  EXPECT_FALSE(b.lock());
}

TEST(BufSurface, ASurfaceThatStaysLostGivesNoPixelsAndDrawingDoesNothing) {
  rendertest::CapturedLog log;
  CXbuf b(4, 4, GLdxhelpColor565());
  // Set before the mode change, so the restore that lock() tries has no effect and the surface
  // stays lost.
  b.surface->holdLost(true);
  platform::displayModeChanged();
  EXPECT_TRUE(b.lock());
  // lock() reports the loss and gives no pixels. Callers therefore have to test data before they
  // write.
  EXPECT_EQ(b.data, nullptr);
  b.fill(0x1234);
  const uint16_t src[2] = {1, 2};
  GLblitSolid(b, CXpoint{0, 0}, src, 4, 1, 4);
  EXPECT_NE(log.text().find("verloren"), std::string::npos);
  b.surface->holdLost(false);
}

TEST(BufSurface, BufferWithoutSurfaceCannotLock) {
  CXbuf b(std::shared_ptr<platform::Surface>{});
  // The result is false here although there are no pixels, because nothing was lost. It cannot be
  // used to tell whether data may be read.
  EXPECT_FALSE(b.lock());
  EXPECT_EQ(b.data, nullptr);
  b.fill(1);
}

TEST(BufSurface, FastBlitCopiesWithAndWithoutColourKey) {
  CXbuf src(3, 1, GLdxhelpColor565()), dst(4, 2, GLdxhelpColor565());
  src.lock();
  const uint16_t row[3] = {0x1111, 0xF81F, 0x3333};
  std::memcpy(src.data, row, 6);
  src.unlock();
  src.transp(0xF81F);
  dst.fill(0x7777);
  // With the key, 0x1111 and 0x3333 go to columns 1 and 3 of row 1, and column 2 keeps 0x7777.
  // Without it, the copy at column -1 loses its first pixel and puts 0xF81F and 0x3333 at columns
  // 0 and 1 of row 0.
  dst.blit(CXpoint{1, 1}, src, CXrect{0, 0, 3, 1}, true);
  dst.blit(CXpoint{-1, 0}, src, CXrect{0, 0, 3, 1}, false);  // cut at the left edge
  dst.lock();
  uint16_t out[8];
  // Both rows are read as one block, which relies on a pitch of 8 bytes for the 4 pixel wide
  // surface.
  std::memcpy(out, dst.data, 16);
  dst.unlock();
  EXPECT_EQ(std::vector<uint16_t>(out, out + 8),
            (std::vector<uint16_t>{0xF81F, 0x3333, 0x7777, 0x7777, 0x7777, 0x1111, 0x7777, 0x3333}));
}

TEST(BufDxhelp, MaskAndVertexTables) {
  const struct {
    unsigned mask;
    int shift, bits;
  } masks[] = {{0xF800, 11, 5}, {0, 0, 0}, {0x7E0, 5, 6}, {0xFF000000u, 24, 8}, {1, 0, 1}};
  for (const auto& m : masks) {
    int s = -1, b = -1;
    GLdxhelpConvertMask(m.mask, s, b);
    EXPECT_EQ(std::make_pair(s, b), std::make_pair(m.shift, m.bits)) << std::hex << m.mask;
  }
  EXPECT_EQ(GLdxhelpFVFcount[(0x1C4 >> 2) & 63], 6);
  EXPECT_EQ(GLdxhelpFVFwords(0x244), 9u);
  EXPECT_EQ(GLdxhelpFVFwords(kFvfXyzRhw | kFvfNormal), 7u);
  // The subtraction wraps around in unsigned arithmetic: 5 - 0xFC00 is 0xFFFF0405.
  EXPECT_EQ(GLdxhelpPaletteId(5), 5u - 0xFC00u);
}

TEST(BufDxhelp, LoadPalKeepsColourZeroAndAddsFullAlpha) {
  TXdxhelpPalette p;
  p.color = GLdxhelpColor8888();
  Bytes rgb(768, 0);
  // Colour 0 is given a light grey to show that it is ignored: the first entry must come out as 0
  // all the same, without alpha.
  rgb[0] = rgb[1] = rgb[2] = 200;
  rgb[3] = 0x12, rgb[4] = 0x34, rgb[5] = 0x56;
  p.loadPal(rgb);
  EXPECT_EQ(p.colors[0], 0u);
  EXPECT_EQ(p.colors[1], 0xFF123456u);
  // The same record is loaded again in another format, so loadPal must replace the old values. The
  // result is 2 << 11 | 13 << 5 | 10 = 0x11AA, with no alpha bits.
  p.color = GLdxhelpColor565();
  p.loadPal(rgb);
  EXPECT_EQ(p.colors[1], (0x12u >> 3) << 11 | (0x34u >> 2) << 5 | (0x56u >> 3));
}

}  // namespace
