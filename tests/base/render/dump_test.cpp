// Screen dumps and AVI capture: numbered names, TGA run-length packets and round trips through the tools reader,
// write failures, 16-bit to 24-bit conversion and the RIFF structure of captures.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "render/xscrdump.h"
#include "render_fixture.h"
#include "support/temp_dir.h"
#include "tools/lib/render/tga.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The uint8_t casts keep a char of 0x80 or more from being sign-extended over the higher bytes,
// and the last byte is widened first so that shifting it by 24 cannot reach the sign bit of an
// int.
uint32_t le32(const std::string& s, size_t at) {
  return uint8_t(s[at]) | uint8_t(s[at + 1]) << 8 | uint8_t(s[at + 2]) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}

class Dumps : public ::testing::Test {
 protected:
  // Must stay above cwd, whose initialiser uses dir.path(). Members are destroyed in reverse
  // order, so cwd goes while dir still exists.
  testsupport::TempDir dir;
  testsupport::ScopedWorkingDir cwd{dir.path()};
  // The capture and its limit are global. The limit test ends with a capture open and a limit of
  // 296 bytes, which would otherwise reach the next test.
  void TearDown() override {
    GLscrdumpAVIClose();
    GLscrdumpAVISetLimit(uint64_t(1) << 30);
  }
  tools::TgaImage read(const std::string& name) {
    tools::TgaImage img;
    std::string err;
    EXPECT_TRUE(tools::readTgaFile(dir.file(name), img, err)) << err;
    return img;
  }
};

TEST_F(Dumps, NamesTakeTheFirstFreeNumberAndSixDigitsFromOneThousand) {
  EXPECT_EQ(GLscrdumpGenName(".\\dump", ".tga"), ".\\dump001.tga");
  dir.write("dump001.tga", "");
  // Capitals must count as taken too, even where the file system tells case apart.
  dir.write("DUMP002.TGA", "");
  EXPECT_EQ(GLscrdumpGenName(".\\dump", ".tga"), ".\\dump003.tga");
  for (int n = 3; n <= 999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "dump%03i.tga", n);
    dir.write(name, "");
  }
  EXPECT_EQ(GLscrdumpGenName(".\\dump", ".tga"), ".\\dump001000.tga");
  EXPECT_EQ(GLscrdumpGenName(".\\dump", ".avi"), ".\\dump001.avi");
}

// A packet starts with a byte whose top bit marks a run and whose low seven bits hold the pixel
// count less one. So 0x02 leads three literal pixels, and 0x82 leads one pixel to be repeated
// three times.
TEST(DumpRunLength, RowsBecomeRunAndLiteralPackets) {
  const struct {
    const char* name;
    Bytes row;
    Bytes want;
  } cases[] = {
      {"three different", {1, 2, 3}, {0x02, 1, 2, 3}},
      {"pair", {7, 7}, {0x81, 7}},
      {"literal then run", {1, 2, 5, 5, 5}, {0x01, 1, 2, 0x82, 5}},
      {"run then single", {5, 5, 9}, {0x81, 5, 0x00, 9}},
      {"empty", {}, {}},
  };
  for (const auto& c : cases) {
    Bytes out;
    GLscrdumpEncodeRow(c.row.data(), unsigned(c.row.size()), 1, out);
    EXPECT_EQ(out, c.want) << c.name;
  }
  // 130 equal pixels exceed the 128 a packet can hold: 0xFF covers 128 and 0x81 the last two.
  // Whole pixels have to be compared, since the bytes inside each one differ.
  Bytes same(130 * 3);
  for (size_t i = 0; i < same.size(); i += 3) same[i] = 1, same[i + 1] = 2, same[i + 2] = 3;
  Bytes out;
  GLscrdumpEncodeRow(same.data(), 130, 3, out);
  EXPECT_EQ(out, (Bytes{0xFF, 1, 2, 3, 0x81, 1, 2, 3}));
  // Neighbours differ even where the values wrap from 255 to 0, so the row splits into literals of
  // 128, 128 and 44 pixels. Their count bytes stand at 0, 129 and 258, the last being 44 - 1 = 43.
  Bytes distinct(300);
  for (size_t i = 0; i < distinct.size(); ++i) distinct[i] = static_cast<unsigned char>(i);
  out.clear();
  GLscrdumpEncodeRow(distinct.data(), 300, 1, out);
  ASSERT_EQ(out.size(), 303u);
  EXPECT_EQ(out[0], 0x7F);
  EXPECT_EQ(out[129], 0x7F);
  EXPECT_EQ(out[258], 43);
}

// The 565 channels are shifted up with zeros below: 0x0821 has 1 in each channel and gives
// 0x080408. The top byte of 32-bit sources is left out of the comparison.
TEST_F(Dumps, DirectColourDumpsReadBackWithThePitchSkipped) {
  // 3 x 2 pixels with a pitch of 5 pixels; the bytes beyond each row must not reach the file.
  const struct {
    TXdxhelpColor c;
    std::vector<uint32_t> px;  // top row first
    std::vector<uint32_t> want;
  } cases[] = {
      {GLdxhelpColor565(),
       {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x0821},
       {0xF80000, 0x00FC00, 0x0000F8, 0xF8FCF8, 0, 0x080408}},
      {GLdxhelpColor8888(),
       {0x01123456, 0x02ABCDEF, 0x03000000, 0x04FFFFFF, 0x05010203, 0x06102030},
       {0x123456, 0xABCDEF, 0, 0xFFFFFF, 0x010203, 0x102030}},
      {GLdxhelpColor888(),
       {0x123456, 0xABCDEF, 0, 0xFFFFFF, 0x010203, 0x102030},
       {0x123456, 0xABCDEF, 0, 0xFFFFFF, 0x010203, 0x102030}},
  };
  for (const auto& k : cases) {
    const int bpp = k.c.bpp;
    Bytes mem(size_t(5 * bpp * 2) + 8, 0xEE);
    // At 2 bytes a pixel, pixel 4 is row 1, column 1 and starts at 10 + 2 = 12. Copying only bpp
    // bytes of a uint32_t relies on the low byte being stored first.
    for (int i = 0; i < 6; ++i)
      std::memcpy(mem.data() + size_t((i / 3) * 5 * bpp + (i % 3) * bpp), &k.px[size_t(i)], size_t(bpp));
    ASSERT_TRUE(GLscrdumpDumpTGA(mem.data(), 3, 2, unsigned(5 * bpp), k.c, "shot.tga"));
    const tools::TgaImage img = read("shot.tga");
    ASSERT_EQ(img.pixels.size(), 6u);
    EXPECT_EQ(img.type, 10u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(img.pixels[i] & 0xFFFFFF, k.want[i]) << "bpp " << bpp << " pixel " << i;
  }
}

TEST_F(Dumps, PalettisedDumpKeepsIndicesAndMap) {
  Bytes rgb(768);
  // The factor 7 makes the bytes of an entry differ, so swapped channels show: entry 2 is 42, 49,
  // 56, expected as 0x2A3138.
  for (size_t i = 0; i < 768; ++i) rgb[i] = static_cast<unsigned char>(i * 7);
  const Bytes px = {1, 2, 3, 0, 9, 9, 9, 0, 255, 4, 4, 0};  // 3 x 3 with a pitch of 4
  ASSERT_TRUE(GLscrdumpDumpTGA(px.data(), 3, 3, 4, rgb.data(), nullptr));
  const tools::TgaImage img = read("dump001.tga");
  EXPECT_EQ(img.type, 9u);
  EXPECT_EQ(img.indices, (Bytes{1, 2, 3, 9, 9, 9, 255, 4, 4}));
  EXPECT_EQ(img.palette[2] & 0xFFFFFF, uint32_t(rgb[6]) << 16 | uint32_t(rgb[7]) << 8 | rgb[8]);
}

TEST_F(Dumps, UnwritablePlacesGiveFalseALogLineAndNoCapture) {
  rendertest::CapturedLog log;
  const uint16_t px[4] = {};
  EXPECT_FALSE(GLscrdumpDumpTGA(px, 2, 2, 4, GLdxhelpColor565(), "missing/dir/shot.tga"));
  EXPECT_NE(log.text().find("shot.tga"), std::string::npos);
  log.clear();
  EXPECT_FALSE(GLscrdumpAVIBegin(2, 2, 15, "missing/dir/cap.avi"));
  EXPECT_FALSE(GLscrdumpAVIActive());
  EXPECT_NE(log.text().find("cap.avi"), std::string::npos);
  // No capture is open, so this call must do nothing.
  GLscrdumpAVIAdd(px, 4, GLdxhelpColor565());
}

TEST_F(Dumps, CaptureWritesRiffSizesCountsIndexAndWidenedPixels) {
  ASSERT_TRUE(GLscrdumpAVIBegin(2, 2, 15, nullptr));
  EXPECT_TRUE(GLscrdumpAVIActive());
  const uint16_t frame[4] = {uint16_t(31 << 11), uint16_t(1 << 11 | 63 << 5), 0x001F, 0x0001};  // top row first
  for (int i = 0; i < 3; ++i) GLscrdumpAVIAdd(frame, 4, GLdxhelpColor565());
  GLscrdumpAVIClose();
  EXPECT_FALSE(GLscrdumpAVIActive());
  const std::string f = testsupport::readFile(dir.file("dump001.avi"));
  ASSERT_GT(f.size(), 224u);
  EXPECT_EQ(f.substr(0, 4), "RIFF");
  EXPECT_EQ(le32(f, 4), f.size() - 8);
  EXPECT_EQ(f.substr(8, 4), "AVI ");
  EXPECT_EQ(le32(f, 48), 3u);  // avih frames
  EXPECT_EQ(f.substr(108, 4), "vids");
  EXPECT_EQ(le32(f, 132), 15u);  // rate
  EXPECT_EQ(le32(f, 140), 3u);   // strh length
  EXPECT_EQ(f.substr(220, 4), "movi");
  // The list size counts the word movi, 4 bytes, and three chunks, each an 8-byte header with 2 x
  // 2 x 4 = 16 bytes of pixels: 76 in all.
  EXPECT_EQ(le32(f, 216), 4u + 3 * (8 + 16));
  const size_t idx = 224 + 3 * 24;
  ASSERT_EQ(f.substr(idx, 4), "idx1");
  EXPECT_EQ(le32(f, idx + 4), 3u * 16);
  for (int i = 0; i < 3; ++i) {
    // An index entry takes 16 bytes, with the flags at 4 and the offset at 8. The offset counts
    // from the word movi at 220, not from the start of the file; flag 0x10 marks a key frame.
    const uint32_t off = le32(f, idx + 8 + 16 * size_t(i) + 8);
    EXPECT_EQ(f.substr(220 + off, 4), "00db") << i;
    EXPECT_EQ(le32(f, idx + 8 + 16 * size_t(i) + 4), 0x10u);
  }
  // Bottom row first: (0x001F, 0x0001), then (red 31, red 1 + green 63).
  const size_t px = 224 + 8;
  // A full channel is widened to 0xFF here, where the TGA dump gives 0xF8; a 5-bit 1 becomes 8 in
  // both.
  EXPECT_EQ(le32(f, px), 0xFF0000FFu);
  EXPECT_EQ(le32(f, px + 4), 0xFF000008u);
  EXPECT_EQ(le32(f, px + 8), 0xFFFF0000u);
  EXPECT_EQ(le32(f, px + 12), 0xFF08FF00u);
}

TEST_F(Dumps, CapturedPixelsAreOpaqueWhateverTheFourthByteOfTheSource) {
  ASSERT_TRUE(GLscrdumpAVIBegin(2, 1, 15, "alpha.avi"));
  const uint32_t frame[2] = {0x00123456u, 0x7F000000u};  // the display's fourth byte: 0 and half
  GLscrdumpAVIAdd(frame, 8, GLdxhelpColor8888());
  GLscrdumpAVIClose();
  const std::string f = testsupport::readFile(dir.file("alpha.avi"));
  ASSERT_GT(f.size(), 224u + 8 + 8);
  EXPECT_EQ(le32(f, 224 + 8), 0xFF123456u);
  EXPECT_EQ(le32(f, 224 + 12), 0xFF000000u);
  EXPECT_EQ(uint8_t(f[186]), 32) << "the stream stays 32-bit";
}

TEST_F(Dumps, CaptureGoesOnInTheNextFileAtTheLimit) {
  // A file of n such frames takes 224 + 8 + n * (8 + 4 + 16) bytes, index included: 288 for two
  // and 316 for three. The limit of 296 lies between, so five frames split into 2, 2 and 1.
  GLscrdumpAVISetLimit(224 + 8 + 2 * (8 + 16) + 16);
  ASSERT_TRUE(GLscrdumpAVIBegin(1, 1, 15, "cap.avi"));
  const uint32_t px = 0x123456;
  for (int i = 0; i < 5; ++i) GLscrdumpAVIAdd(&px, 4, GLdxhelpColor8888());
  EXPECT_EQ(GLscrdumpAVIFile(), "cap002.avi");
  GLscrdumpAVIClose();
  EXPECT_EQ(le32(testsupport::readFile(dir.file("cap.avi")), 48), 2u);
  EXPECT_EQ(le32(testsupport::readFile(dir.file("cap001.avi")), 48), 2u);
  EXPECT_EQ(le32(testsupport::readFile(dir.file("cap002.avi")), 48), 1u);
  // The limit still holds, so the third frame opens a new file, and a capture begun without a name
  // goes on under the next free dump number.
  ASSERT_TRUE(GLscrdumpAVIBegin(1, 1, 15, nullptr));
  for (int i = 0; i < 3; ++i) GLscrdumpAVIAdd(&px, 4, GLdxhelpColor8888());
  EXPECT_EQ(GLscrdumpAVIFile(), ".\\dump002.avi");
}

TXcrashFunc gCrashCallback = nullptr;
void recordCallback(TXcrashFunc fn, const char*, bool) { gCrashCallback = fn; }

TEST_F(Dumps, CrashCallbackClosesAnOpenCapture) {
  auto* previous = D_addcrash;
  // The hook is swapped only while the capture begins, which is when the callback is registered,
  // and put back before the first ASSERT, since a failing one leaves the test at once.
  D_addcrash = recordCallback;
  const bool ok = GLscrdumpAVIBegin(1, 1, 15, "crash.avi");
  D_addcrash = previous;
  ASSERT_TRUE(ok);
  ASSERT_NE(gCrashCallback, nullptr);
  const uint32_t px = 0;
  GLscrdumpAVIAdd(&px, 4, GLdxhelpColor8888());
  gCrashCallback();
  EXPECT_FALSE(GLscrdumpAVIActive());
  EXPECT_EQ(le32(testsupport::readFile(dir.file("crash.avi")), 48), 1u);
}

}  // namespace
