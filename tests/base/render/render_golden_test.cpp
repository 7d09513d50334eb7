// Golden images: 64 x 48 frames of the recording driver in 16 and 8 bits with blits and both font kinds, dumped
// through the driver's Dump slot and compared pixel by pixel with tests/base/render/golden. UPDATE_GOLDENS=1 rewrites
// them; a mismatch leaves the actual image and a diff in the build folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "golden_check.h"
#include "render/xfont.h"
#include "render/xscrdump.h"
#include "render_fixture.h"
#include "support/temp_dir.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/render/font_entries.h"

namespace {

using tools::Bytes;

// Draws one fixed scene through the recording driver and compares its dump with a stored image,
// once in 16 and once in 8 bits. SetUp serves the palette, images and fonts from memory and
// registers the driver; a test then chooses the pixel format, starts the 64 x 48 mode, draws and
// checks. The format has to be set before the start, and any change to the entries or the scene
// changes both images.
class Golden : public ::testing::Test, public rendertest::EntryFixture {
 protected:
  void SetUp() override {
    entries.serve(GLdxhelpPaletteId(3), tools::buildColourTable(tools::testPalette()));
    Bytes img(10 * 8);
    // Texels where x + y is a multiple of 5 get index 0, the others 20 + i: texel 1 is 21, texel 5
    // is 0 and texel 79 is 99.
    for (size_t i = 0; i < img.size(); ++i)
      img[i] = static_cast<unsigned char>((i % 10 + i / 10) % 5 == 0 ? 0 : 20 + i);
    entries.serve(0x10, tools::buildImage({.cls = 2, .width = 10, .height = 8, .texels = img, .colourIndex = 3}));
    // Same texels as 0x10, but with the key flag for index 0.
    entries.serve(0x11,
                  tools::buildTexture(
                      {.width = 10, .height = 8, .flags = kTexFlagKey0, .texels = img, .given = {}, .colourIndex = 3}));
    entries.serve(0x20, tools::makeFontKind1(tools::glyphsFrom4x8(1, 1), 8));
    entries.serve(0x21, tools::makeFontKind8(tools::glyphsFrom4x8(1, 200), 8, 0, 3, kTexFlagKey0));
    GLrenderRecReset();
    GLrenderRecRegister();
    GLrenderInit(0u);
  }
  void TearDown() override {
    GLrenderExit();
    GLrenderRecUnregister();
    GLrenderRecReset();
  }

  void drawScene(uint32_t background, uint32_t ink4x8) {
    std::unique_ptr<CXbuf> back = GLrenderFunc.GetBackBuffer();
    ASSERT_NE(back, nullptr);
    back->fill(background);
    back->lock();
    GLblitSolid(*back, CXpoint{2, 2}, 0x10, 0);
    GLblit(*back, CXpoint{14, 2}, 0x10, 0);
    GLblit(*back, CXpoint{58, 44}, 0x11, 0);  // cut at the corner
    // The rectangle ends at x = 40, so six of the ten columns starting at 34 are drawn.
    GLblit(*back, CXrect{0, 0, 40, 48}, CXpoint{34, 2}, 0x11, 0);
    CXfont f1(0x20, 3);
    f1.color(9, 1);
    f1.puts(*back, CXpoint{2, 12}, "Quelm 1!");
    CXfont f8(0x21, 0);
    const char* wrapped = "Wrap at 60 px: a second line";
    // Without a line break the golden image would no longer cover wrapping; 60 is the width of the
    // box from 2 to 62 below.
    EXPECT_GT(f8.height(wrapped, -1, 60, 0), f8.lineHeight()) << "the text must wrap in its 60 px box";
    f8.puts(*back, CXrect{2, 22, 62, 48}, wrapped, 0);
    GLfontPuts4x8(*back, CXpoint{1, 40}, "4x8 \xe4\xf6\xfc\xdf", ink4x8, background);
    back->unlock();
    GLrenderFunc.Swap(0, 0);
  }

  static void check(const std::string& name) { rendertest::checkGolden(name); }

  // Declared before cwd, which needs its path and is destroyed first, so the working directory is
  // left before the folder goes.
  testsupport::TempDir dir;
  testsupport::ScopedWorkingDir cwd{dir.path()};
};

TEST_F(Golden, SixteenBitFrame) {
  GLrenderRec().format = platform::PixelFormat::rgb565();
  ASSERT_TRUE(GLrenderInit(nullptr, GLrenderFind("REC"), 2, 0));
  drawScene(0x2104, 0xFFE0);
  check("frame16");
}

TEST_F(Golden, EightBitFrame) {
  GLrenderRec().format = platform::PixelFormat::indexed8();
  ASSERT_TRUE(GLrenderInit(nullptr, GLrenderFind("REC"), 2, 0));
  const Bytes rgb = tools::testPalette();
  // Packs three palette bytes into 0xRRGGBB, so 1, 2, 3 becomes 0x010203. The colours passed to
  // drawScene below are indices into this palette.
  for (size_t i = 0; i < 256; ++i)
    GLrenderRec().front->palette()[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  drawScene(17, 201);
  check("frame8");
}

}  // namespace
