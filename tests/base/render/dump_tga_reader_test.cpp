// The tools' TGA reader on uncompressed and run-length files of both kinds, and on files it must refuse.
#include <gtest/gtest.h>

#include <vector>

#include "support/temp_dir.h"
#include "tools/lib/render/tga.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Builds the 18-byte header with only the low byte of each size, so width and height must stay
// below 256; the huge case sets the high bytes 13 and 15 itself. Bit 0x20 of the descriptor means
// that the top row comes first.
Bytes header(unsigned type, unsigned w, unsigned h, unsigned bits, bool mapped, unsigned descriptor = 0) {
  Bytes b = {0,
             static_cast<unsigned char>(mapped),
             static_cast<unsigned char>(type),
             0,
             0,
             static_cast<unsigned char>(mapped ? 2 : 0),
             0,
             static_cast<unsigned char>(mapped ? 24 : 0),
             0,
             0,
             0,
             0,
             static_cast<unsigned char>(w),
             0,
             static_cast<unsigned char>(h),
             0,
             static_cast<unsigned char>(bits),
             static_cast<unsigned char>(descriptor)};
  if (mapped) b.insert(b.end(), {0x30, 0x20, 0x10, 0x03, 0x02, 0x01});  // map: 0x102030, 0x010203
  return b;
}

TEST(TgaReader, ReadsAllFourTypesBottomUpOrTopDown) {
  const struct {
    const char* name;
    Bytes file;
    std::vector<uint32_t> want;  // top row first
  } cases[] = {
      {"type 2, 24 bits, bottom up",
       [] {
         // Pixels are stored blue first and the bottom row leads, so bytes 7, 8, 9 open the top
         // row as 0xFF090807. Alpha is absent from the file and reads as 0xFF.
         Bytes b = header(2, 2, 2, 24, false);
         b.insert(b.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
         return b;
       }(),
       {0xFF090807, 0xFF0C0B0A, 0xFF030201, 0xFF060504}},
      {"type 2, 32 bits, top down",
       [] {
         Bytes b = header(2, 1, 2, 32, false, 0x20);
         b.insert(b.end(), {1, 2, 3, 0x80, 4, 5, 6, 0x40});
         return b;
       }(),
       {0x80030201, 0x40060504}},
      {"type 1",
       [] {
         Bytes b = header(1, 2, 1, 8, true);
         b.insert(b.end(), {1, 0});
         return b;
       }(),
       {0xFF010203, 0xFF102030}},
      {"type 9",
       [] {
         Bytes b = header(9, 3, 1, 8, true);
         b.insert(b.end(), {0x82, 1});
         return b;
       }(),
       {0xFF010203, 0xFF010203, 0xFF010203}},
      {"type 10, 16 bits",
       [] {
         Bytes b = header(10, 2, 1, 16, false);
         // 0x01 leads two literal pixels of five bits a channel, low byte first: 0x001F is full
         // blue and 0x7C00 full red. Their clear top bit must not turn alpha to 0.
         b.insert(b.end(), {0x01, 0x1F, 0x00, 0x00, 0x7C});
         return b;
       }(),
       {0xFF0000FF, 0xFFFF0000}},
  };
  for (const auto& c : cases) {
    tools::TgaImage img;
    std::string err;
    ASSERT_TRUE(tools::readTga(c.file, img, err)) << c.name << ": " << err;
    EXPECT_EQ(img.pixels, c.want) << c.name;
  }
}

TEST(TgaReader, RefusesCutAndUnknownFiles) {
  Bytes cut = header(2, 2, 2, 24, false);
  cut.insert(cut.end(), {1, 2, 3});
  // The single packet yields 128 of the 40000 pixels, so the data ends in the middle of the image.
  Bytes runCut = header(10, 200, 200, 24, false);
  runCut.insert(runCut.end(), {0xFF, 1, 2, 3});
  Bytes huge = header(10, 255, 255, 24, false);
  // Raises both sizes to 65535, more than four thousand million pixels with no data behind them.
  huge[13] = 0xFF, huge[15] = 0xFF;
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {{"empty", {}},
               {"header only half", Bytes(9, 0)},
               {"pixels cut", cut},
               {"run-length cut", runCut},
               {"larger than the data", huge},
               {"type 3", header(3, 1, 1, 8, false)},
               {"mapped 16 bits", header(1, 1, 1, 16, true)}};
  for (const auto& c : cases) {
    tools::TgaImage img;
    std::string err;
    EXPECT_FALSE(tools::readTga(c.file, img, err)) << c.name;
    EXPECT_FALSE(err.empty()) << c.name;
  }
}

TEST(TgaCompare, ToleranceIsPerChannelAndAFractionOfPixelsMayLieBeyond) {
  tools::TgaImage a, b;
  a.width = b.width = 4, a.height = b.height = 1;
  a.pixels = {0xFF102030u, 0xFF102030u, 0xFF102030u, 0xFF102030u};
  b.pixels = {0xFF102030u, 0xFF122030u, 0xFF102033u, 0x00102030u};
  struct Case {
    int tolerance;
    size_t beyond;
  };
  // One pixel differs by 2 in red and one by 3 in blue, and a difference equal to the tolerance
  // still passes. The last pixel differs in alpha alone, which does not count, hence 2 at
  // tolerance 0.
  const Case cases[] = {{0, 2}, {2, 1}, {3, 0}};
  std::vector<uint32_t> diff;
  for (const Case& c : cases) EXPECT_EQ(tools::compareImages(a, b, diff, c.tolerance), c.beyond) << c.tolerance;
  // 0.005 of 200 pixels is one, so one pixel beyond passes and two do not.
  EXPECT_TRUE(tools::imagesMatch(1, 200, 0.005));
  EXPECT_FALSE(tools::imagesMatch(2, 200, 0.005));
  // Images of different sizes count as wholly different, whatever the tolerance.
  b.width = 2;
  EXPECT_EQ(tools::compareImages(a, b, diff, 255), 4u);
}

// Runs of equal pixels, lone pixels, runs longer than a packet and a row break inside a run read back as
// they were written.
TEST(TgaRunLengthWriter, ReadsBackWhatItWrote) {
  const unsigned width = 200, height = 3;
  std::vector<uint32_t> pixels(size_t(width) * height, 0xFF808080u);
  for (unsigned x = 0; x < width; x += 3) pixels[x] = 0xFF000000u | x;     // row 0: raw pixels between pairs
  // The last pixel of row 0 and the first 150 of row 1 share one grey, so equal pixels cross a row
  // end and outnumber the 128 a packet holds. The alpha of 0x7F has to survive as well.
  for (unsigned x = 150; x < width; ++x) pixels[width + x] = 0x7F123456u;  // row 1 ends, row 2 starts alike
  pixels[2 * width + 199] = 0xFFFFFFFFu;
  testsupport::TempDir dir;
  const std::string path = dir.file("rle.tga");
  ASSERT_TRUE(tools::writeTgaRunLengthFile(path, width, height, pixels));
  tools::TgaImage img;
  std::string err;
  ASSERT_TRUE(tools::readTgaFile(path, img, err)) << err;
  EXPECT_EQ(img.type, 10u);
  EXPECT_EQ(img.width, width);
  EXPECT_EQ(img.height, height);
  EXPECT_EQ(img.pixels, pixels);
  // The vector holds 600 pixels and this height asks for 800.
  EXPECT_FALSE(tools::writeTgaRunLengthFile(path, width, height + 1, pixels)) << "too few pixels";
}

}  // namespace
