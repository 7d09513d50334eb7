// Flip chains of a primary surface, region locks, the 1:2 stretch, fill, the ARGB conversion of a surface and
// the headless presenter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/present.h"
#include "platform/surface.h"
#include "platform/window.h"

namespace {

using platform::FlipChain;
using platform::PixelFormat;
using platform::Surface;
using platform::SurfaceResult;

// Fills every pixel of a 16-bit surface with one value.
void paint(Surface& s, uint16_t value) { ASSERT_EQ(s.fill(nullptr, value), SurfaceResult::ok); }

// Copies the two bytes out with memcpy, so the row needs no particular alignment. It is only right
// for 16-bit surfaces, and nothing checks x and y against the surface size, so callers must pass a
// pixel inside it.
uint16_t pixelAt(const Surface& s, int x, int y) {
  unsigned pitch = 0;
  const unsigned char* p = s.view(pitch);
  uint16_t v = 0;
  std::memcpy(&v, p + size_t(y) * pitch + size_t(x) * 2, 2);
  return v;
}

// The surfaces keep their place in the chain and their contents move between them, so a pointer to
// the front or back buffer taken before a flip must still name the front or back after it.
TEST(FlipChain, FlipRotatesTheContentsAndShowsTheNewFront) {
  struct Case {
    int backBuffers;
    std::vector<uint16_t> frontAfterFlips;  // what the front holds after each flip, the back painted anew each time
  };
  // With one back buffer the old front comes back as the back buffer; with two it comes back a flip later.
  const Case cases[] = {{1, {1, 2, 3}}, {2, {1, 2, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.backBuffers);
    std::vector<uint16_t> shown;
    // The show callback samples (3, 1), the last pixel of the 4 by 2 surface, so each entry in
    // shown is the value the front held when that flip presented it.
    FlipChain chain(4, 2, PixelFormat::rgb565(), c.backBuffers,
                    [&](const Surface& s) { shown.push_back(pixelAt(s, 3, 1)); });
    EXPECT_EQ(chain.backBuffers(), c.backBuffers);
    // Raw pointers are kept to compare object identity after the flips, apart from the contents,
    // which do change.
    const Surface* front = chain.front().get();
    const Surface* back = chain.back().get();
    // With two back buffers, flip 1 shows 1, flip 2 shows 2 and leaves 1 last in the chain, and
    // flip 3 shows 3 and brings 1 up as the next back buffer. With one back buffer the third flip
    // swaps 3 with 2, so the back holds 2.
    for (uint16_t frame = 1; frame <= 3; ++frame) {
      paint(*chain.back(), frame);
      ASSERT_EQ(chain.flip(), SurfaceResult::ok);
    }
    EXPECT_EQ(shown, c.frontAfterFlips);
    EXPECT_EQ(chain.front().get(), front) << "the surface objects stay";
    EXPECT_EQ(chain.back().get(), back);
    // The back buffer now holds the frame shown one (or two) flips ago.
    EXPECT_EQ(pixelAt(*chain.back(), 0, 0), c.backBuffers == 1 ? 2 : 1);
  }
}

TEST(FlipChain, RefusesToFlipWhileLostOrLockedAndRestoresEverySurface) {
  int shows = 0;
  // The callback counts presentations, which lets the test tell a refused flip from one that
  // showed something.
  FlipChain chain(2, 2, PixelFormat::rgb565(), 2, [&](const Surface&) { ++shows; });
  unsigned char* px = nullptr;
  unsigned pitch = 0;
  // A lock on one back buffer is enough to refuse the flip for the whole chain. The result is
  // failed and not lost, so a caller can tell that restoring would not help.
  ASSERT_EQ(chain.back()->lock(px, pitch), SurfaceResult::ok);
  EXPECT_EQ(chain.flip(), SurfaceResult::failed);
  chain.back()->unlock();
  platform::displayModeChanged();
  EXPECT_TRUE(chain.lost());
  EXPECT_EQ(chain.flip(), SurfaceResult::lost);
  // Holding only the front lost makes restore report false: the chain counts as restored when each
  // of its surfaces has come back, not just some of them.
  chain.front()->holdLost(true);
  EXPECT_FALSE(chain.restore());
  chain.front()->holdLost(false);
  EXPECT_TRUE(chain.restore());
  EXPECT_FALSE(chain.lost());
  // Neither the refused flips nor the two restore calls presented a frame; the next successful
  // flip is the first to do so.
  EXPECT_EQ(shows, 0);
  EXPECT_EQ(chain.flip(), SurfaceResult::ok);
  EXPECT_EQ(shows, 1);
}

TEST(FlipChain, UnlockingTheFrontShowsItAgainUntilTheChainIsGone) {
  int shows = 0;
  // Declared outside the inner scope so that this shared pointer keeps the front surface alive
  // after the chain is destroyed.
  std::shared_ptr<Surface> front;
  {
    FlipChain chain(2, 2, PixelFormat::rgb565(), 1, [&](const Surface&) { ++shows; });
    front = chain.front();
    unsigned char* px = nullptr;
    unsigned pitch = 0;
    // Locks nest and are counted: two locks need two unlocks, and the pixels count as finished
    // only when the outermost one is released.
    ASSERT_EQ(front->lock(px, pitch), SurfaceResult::ok);
    ASSERT_EQ(front->lock(px, pitch), SurfaceResult::ok);
    front->unlock();
    EXPECT_EQ(shows, 0) << "only the outermost unlock shows";
    front->unlock();
    EXPECT_EQ(shows, 1);
  }
  // A holder of the front (a 2D buffer) outlives the chain: unlocking shows nothing any more.
  unsigned char* px = nullptr;
  unsigned pitch = 0;
  // The surface can still be locked without its chain. The chain's callback must no longer run
  // here, because whatever it belonged to is gone, so the count stays at 1.
  ASSERT_EQ(front->lock(px, pitch), SurfaceResult::ok);
  front->unlock();
  EXPECT_EQ(shows, 1);
}

TEST(FlipChain, APaletteReachesEverySurfaceAndIsShownAtOnce) {
  std::vector<uint32_t> shown;
  // Each show replaces the stored pixels, so the check below sees the latest frame only.
  FlipChain chain(2, 1, PixelFormat::indexed8(), 2, [&](const Surface& s) {
    std::vector<uint32_t> argb;
    platform::surfaceToArgb(s, argb);
    shown = argb;
  });
  // Both pixels take index 7. Their colour comes from the palette at conversion time, so a new
  // palette changes the picture without any pixel being written.
  ASSERT_EQ(chain.front()->fill(nullptr, 7), SurfaceResult::ok);
  std::array<uint32_t, 256> palette{};
  palette[7] = 0x123456;
  chain.setPalette(palette);
  // No flip happens here, so setPalette itself has to present the front. The conversion adds an
  // opaque top byte: entry 0x123456 comes out as 0xFF123456.
  EXPECT_EQ(shown, (std::vector<uint32_t>{0xFF123456, 0xFF123456}));
  // The back buffer has received the same entry, stored as given without the opaque byte;
  // otherwise the next flip would show the old colours.
  EXPECT_EQ(chain.back()->palette()[7], 0x123456u);
}

TEST(SurfaceLock, ARegionLockTellsItsOwnerTheClippedRegionAndNestedLocksKeepIt) {
  Surface s(8, 8, PixelFormat::rgb565());
  std::vector<std::string> seen;
  // Turns a callback into one line of text: the word, then left, top, right and bottom of the
  // locked region, or "all" when the surface reports no region.
  const auto text = [&](const char* what, const Surface& surface) {
    const auto& r = surface.lockRegion();
    seen.push_back(std::string(what) + (r ? " " + std::to_string(r->left) + "," + std::to_string(r->top) + "," +
                                                std::to_string(r->right) + "," + std::to_string(r->bottom)
                                          : " all"));
  };
  // The owner gets one callback for locking and one for unlocking, and both read the region from
  // the surface itself, so it has to be set before the first and still be there during the second.
  s.setOwner({[&](Surface& x) { text("locked", x); }, [&](Surface& x) { text("unlocked", x); }});
  unsigned char* px = nullptr;
  unsigned pitch = 0;
  // Clipped to the 8 by 8 surface, left -2 becomes 0 and bottom 20 becomes 8, which gives 0,3,4,8.
  ASSERT_EQ(s.lock(px, pitch, {-2, 3, 4, 20}), SurfaceResult::ok);
  ASSERT_EQ(s.lock(px, pitch), SurfaceResult::ok);  // nested: the outer region stands
  s.unlock();
  s.unlock();
  // The region is dropped once the outermost unlock is done, so it cannot leak into the next lock.
  EXPECT_FALSE(s.lockRegion().has_value());
  ASSERT_EQ(s.lock(px, pitch), SurfaceResult::ok);
  ASSERT_EQ(s.lock(px, pitch, {1, 1, 2, 2}), SurfaceResult::ok);  // nested in a whole lock: the whole lock
  s.unlock();
  s.unlock();
  // Four locks and four unlocks leave only four entries, because the owner hears of the outermost
  // pair alone.
  EXPECT_EQ(seen, (std::vector<std::string>{"locked 0,3,4,8", "unlocked 0,3,4,8", "locked all", "unlocked all"}));
}

TEST(SurfaceStretch, EachPixelBecomesATwoByTwoBlockClippedToTheTarget) {
  Surface src(3, 2, PixelFormat::rgb565());
  unsigned char* px = nullptr;
  unsigned pitch = 0;
  ASSERT_EQ(src.lock(px, pitch), SurfaceResult::ok);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      // Row 0 holds 1, 2, 3 and row 1 holds 11, 12, 13, so a wrong row or column shows in the
      // value.
      const uint16_t v = uint16_t(10 * y + x + 1);
      std::memcpy(px + size_t(y) * pitch + size_t(x) * 2, &v, 2);
    }
  src.unlock();
  // Doubling 3 by 2 pixels needs 6 by 4, one column more than the target has, so the third source
  // pixel keeps only the left half of its block.
  Surface dst(5, 4, PixelFormat::rgb565());
  ASSERT_EQ(dst.bltStretch2(src, {0, 0, 3, 2}), SurfaceResult::ok);
  const uint16_t want[4][5] = {{1, 1, 2, 2, 3}, {1, 1, 2, 2, 3}, {11, 11, 12, 12, 13}, {11, 11, 12, 12, 13}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(pixelAt(dst, x, y), want[y][x]) << x << "," << y;
  // A part of the source: its first pixel lands at (0, 0).
  ASSERT_EQ(dst.bltStretch2(src, {1, 1, 3, 2}), SurfaceResult::ok);
  // The part holds just 12 and 13, which cover columns 0 to 3 of rows 0 and 1.
  EXPECT_EQ(pixelAt(dst, 0, 0), 12);
  EXPECT_EQ(pixelAt(dst, 3, 1), 13);
  // A 16-bit source is refused by a 32-bit target: the stretch copies pixels and does not convert
  // formats.
  Surface wide(4, 4, PixelFormat::rgb32());
  EXPECT_EQ(wide.bltStretch2(src, {0, 0, 3, 2}), SurfaceResult::failed);
}

// Bits are shifted up and the low bits stay zero, with no scaling to the full range. Full 5-bit
// red gives 0x1F << 3 = 0xF8 and full 6-bit green gives 0x3F << 2 = 0xFC, so 16-bit white becomes
// 0xFFF8FCF8 and not 0xFFFFFFFF.
TEST(SurfaceToArgb, ChannelBitsMoveToTheTopOfTheirByteAsScreenDumpsHaveThem) {
  struct Case {
    PixelFormat format;
    uint32_t pixel, argb;
  };
  const Case cases[] = {
      {PixelFormat::rgb565(), 0xFFFF, 0xFFF8FCF8}, {PixelFormat::rgb565(), 0xF800, 0xFFF80000},
      {PixelFormat::rgb565(), 0x0020, 0xFF000400}, {PixelFormat::rgb555(), 0x7C00, 0xFFF80000},
      {PixelFormat::rgb555(), 0x0001, 0xFF000008}, {PixelFormat::rgb32(), 0x00ABCDEF, 0xFFABCDEF},
  };
  for (const Case& c : cases) {
    Surface s(1, 1, c.format);
    ASSERT_EQ(s.fill(nullptr, c.pixel), SurfaceResult::ok);
    std::vector<uint32_t> argb;
    platform::surfaceToArgb(s, argb);
    EXPECT_EQ(argb, std::vector<uint32_t>{c.argb}) << std::hex << c.pixel;
  }
}

// The plain per-pixel model of the conversion: each channel's bits moved to the top of its byte.
uint32_t channelByte(uint32_t p, uint32_t mask) {
  // An absent channel reads as 0. The test is also needed by the first loop below, which looks for
  // a set bit and would never find one in an empty mask.
  if (!mask) return 0;
  // shift is the number of zero bits below the mask and bits the length of its run of ones. The
  // mask must be one unbroken run; the upper bound of 32 stops the count for a mask that reaches
  // the top bit.
  int shift = 0, bits = 0;
  while (!((mask >> shift) & 1)) ++shift;
  while (shift + bits < 32 && ((mask >> (shift + bits)) & 1)) ++bits;
  const uint32_t v = (p & mask) >> shift;
  // A wide channel loses its low bits and a narrow one gains zeros: mask 0xFFC0 has ten bits and
  // is shifted down by 2, while mask 0x38 has three, so a full value 7 becomes 0xE0.
  return bits >= 8 ? (v >> (bits - 8)) & 0xFF : (v << (8 - bits)) & 0xFF;
}

TEST(SurfaceFillAndConvert, MatchAPerPixelModelForEveryPixelSizeOnRandomRectangles) {
  // Besides the named formats the list has swapped channel orders, channels of two, three, four
  // and ten bits, and one with a mask in the top four bits, so no shortcut for a common layout can
  // pass for the general case.
  const PixelFormat formats[] = {PixelFormat::indexed8(),
                                 PixelFormat::rgb565(),
                                 PixelFormat::rgb555(),
                                 PixelFormat::rgb24(),
                                 PixelFormat::rgb32(),
                                 PixelFormat{32, 0xFF, 0xFF00, 0xFF0000, 0},
                                 PixelFormat{24, 0x3F000, 0xFC0, 0x3F, 0},
                                 PixelFormat{8, 0xE0, 0x1C, 0x3, 0},
                                 PixelFormat{16, 0x1F, 0x7E0, 0xF800, 0},
                                 PixelFormat{16, 0xF00, 0xF0, 0xF, 0xF000},
                                 PixelFormat{16, 0xFFC0, 0x38, 0x7, 0}};
  // The fixed seed repeats the same sizes, bytes and rectangles on each run, so a failure can be
  // reproduced. Adding or removing an rng call changes everything drawn after it.
  std::mt19937 rng(5);
  for (const PixelFormat& f : formats) {
    SCOPED_TRACE(f.bits);
    const int bytes = f.bytes(), w = 1 + int(rng() % 37), h = 1 + int(rng() % 9);
    // Up to six spare bytes follow each row, so rows may start at odd addresses and the pitch need
    // not be a multiple of the pixel size.
    const unsigned pitch = unsigned(w * bytes + int(rng() % 7));
    std::vector<unsigned char> memory(size_t(pitch) * size_t(h));
    for (auto& b : memory) b = static_cast<unsigned char>(rng());
    std::vector<unsigned char> model = memory;
    // The surface works directly on the test's own buffer, which lets the fills be checked byte by
    // byte without a lock. The buffer must stay in place as long as the surface is used.
    Surface s(w, h, f, memory.data(), pitch);
    for (size_t i = 0; i < 256; ++i) s.palette()[i] = uint32_t(rng());
    for (int round = 0; round < 20; ++round) {
      // Left and right run from -5 to 44, top and bottom from -3 to 10, so rectangles may stick
      // out, miss the surface or have their edges reversed. fill must still return ok and write
      // nothing for the empty ones, just as the model's loops then do no work.
      const platform::SurfaceRect r{int(rng() % 50) - 5, int(rng() % 14) - 3, int(rng() % 50) - 5, int(rng() % 14) - 3};
      const uint32_t value = uint32_t(rng());
      ASSERT_EQ(s.fill(&r, value), SurfaceResult::ok);
      for (int y = std::max(r.top, 0); y < std::min(r.bottom, h); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, w); ++x)
          std::memcpy(model.data() + size_t(y) * pitch + size_t(x) * bytes, &value, size_t(bytes));
      // Compares the whole buffer, including the spare bytes after each row, so a fill that runs
      // past the row's end is caught.
      ASSERT_EQ(memory, model) << "fill " << round;
    }
    std::vector<uint32_t> argb;
    // Lives across all three passes on purpose, since a table kept from one conversion must still
    // be right for the next.
    platform::ArgbConverter converter;
    // The second pass reuses the converter's table; the third writes rows wider than the frame, as into a
    // window's own image, and leaves the pixels beyond the frame alone.
    for (int pass = 0; pass < 3; ++pass) {
      // This pitch counts pixels, unlike the surface's pitch, which counts bytes.
      size_t outPitch = size_t(w);
      if (pass < 2) {
        converter.convert(s, argb);
        ASSERT_EQ(argb.size(), size_t(w) * size_t(h));
      } else {
        outPitch = size_t(w) + 3;
        // The marker's top byte is 0x5A while a converted pixel has 0xFF there, so a stray write
        // beyond the frame cannot look like an untouched marker.
        argb.assign(outPitch * size_t(h), 0x5A5A5A5Au);
        converter.convert(s, argb.data(), outPitch);
        for (int y = 0; y < h; ++y)
          for (size_t x = size_t(w); x < outPitch; ++x) ASSERT_EQ(argb[size_t(y) * outPitch + x], 0x5A5A5A5Au);
      }
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // Starts at zero because the copy fills only the pixel's own bytes; the rest would
          // otherwise be undefined.
          uint32_t p = 0;
          std::memcpy(&p, memory.data() + size_t(y) * pitch + size_t(x) * bytes, size_t(bytes));
          // The random palette entries carry a random top byte, which must be replaced by 0xFF.
          // The index is a single byte here, so it stays within the 256 entries.
          const uint32_t expected = f.palettised() ? 0xFF000000u | (s.palette()[p] & 0xFFFFFF)
                                                   : 0xFF000000u | channelByte(p, f.red) << 16 |
                                                         channelByte(p, f.green) << 8 | channelByte(p, f.blue);
          ASSERT_EQ(argb[size_t(y) * outPitch + size_t(x)], expected) << x << "," << y << " pass " << pass;
        }
    }
  }
}

TEST(HeadlessPresenter, KeepsTheLastFrameForTheWindowsReadBackUntilItIsGone) {
  platform::HeadlessPresenterProvider provider;
  platform::NativeWindow window;
  // Opening the presenter installs readFrame on the window. The provider and window are declared
  // first and therefore outlive the presenter.
  auto presenter = provider.open(&window, 2, 1, PixelFormat::rgb565());
  ASSERT_TRUE(window.readFrame);
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  EXPECT_FALSE(window.readFrame(w, h, px)) << "nothing shown yet";
  Surface frame(2, 1, PixelFormat::rgb565());
  // Only the five blue bits are set, which the read-back gives as 0x1F << 3 = 0xF8.
  ASSERT_EQ(frame.fill(nullptr, 0x001F), SurfaceResult::ok);
  presenter->present(frame);
  ASSERT_TRUE(window.readFrame(w, h, px));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(px, (std::vector<uint32_t>{0xFF0000F8, 0xFF0000F8}));
  EXPECT_EQ(provider.presented, 1);
  // The presenter takes its callback back when it goes, so the window is not left calling into a
  // destroyed object.
  presenter.reset();
  EXPECT_FALSE(window.readFrame);
}

}  // namespace
