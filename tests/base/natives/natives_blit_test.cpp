// Blit natives: each form draws what the direct call with its clip rectangle draws on the current blit
// buffer; the screen forms stop at x 640.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "../render/render_fixture.h"
#include "natives/xsl_natives.h"
#include "render/xdxhelp.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/render/font_entries.h"

namespace {

using tools::Bytes;

// Pixels take two bytes each, so a row is w * 2 bytes. The 0x33 fill marks pixels that nothing has
// drawn on. `buf` draws straight into `mem`, so `mem` is declared first: it exists before the
// buffer is built and outlives it on destruction.
struct Target {
  int w, h;
  std::vector<unsigned char> mem;
  std::unique_ptr<CXbuf> buf;
  Target(int width, int height) : w(width), h(height), mem(size_t(width * height * 2), 0x33) {
    buf = std::make_unique<CXbuf>(w, h, mem.data(), unsigned(w * 2), GLdxhelpColor565());
    buf->lock();
  }
};

class BlitNatives : public ::testing::Test, public rendertest::EntryFixture {
 protected:
  static constexpr unsigned kImage = 130;
  void SetUp() override {
    // The colour table id must match the `colourIndex` of 3 given to the image below.
    entries.serve(GLdxhelpPaletteId(3), tools::buildColourTable(tools::testPalette()));
    Bytes px(5 * 4);
    // Every third texel is index 0 and the rest hold their own position (0, 1, 2, 0, 4, 5, 0,
    // ...), so both transparent and visible texels occur in the image.
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(i % 3 == 0 ? 0 : i);
    entries.serve(kImage, tools::buildImage({.cls = 2, .width = 5, .height = 4, .texels = px, .colourIndex = 3}));
  }
  void TearDown() override { GLblitBuf(nullptr); }
  // The pixels that fn draws on a fresh target of the size.
  static std::vector<unsigned char> drawn(int w, int h, const std::function<void()>& fn) {
    // The blit buffer is detached before `t` goes out of scope, so the global pointer never
    // outlives the target. The caller gets a copy of the pixels.
    Target t(w, h);
    GLblitBuf(t.buf.get());
    fn();
    GLblitBuf(nullptr);
    return t.mem;
  }
};

TEST_F(BlitNatives, EachFormMatchesItsDirectCall) {
  const CXrect screen{0, 0, 640, 480}, box{2, 1, 6, 5};
  // On the 8x6 target the 5x4 image lies fully inside at (0, 0) and (3, 2), is cut at the left and
  // top at (-2, -1), and is cut at the right and bottom at (6, 4).
  for (const CXpoint p : {CXpoint{0, 0}, CXpoint{3, 2}, CXpoint{-2, -1}, CXpoint{6, 4}}) {
    struct Case {
      const char* what;
      std::function<void()> native, direct;
    };
    const Case cases[] = {
        {"solid", [&] { fD_blitsolid(kImage, p.x, p.y); }, [&] { GLblitSolid(p, kImage, 0); }},
        {"solidscr", [&] { fD_blitsolidscr(kImage, p.x, p.y); }, [&] { GLblitSolid(screen, p, kImage, 0); }},
        {"solidclip", [&] { fH_blitsolidclip(kImage, p.x, p.y, 2, 1, 6, 5); }, [&] { GLblitSolid(box, p, kImage, 0); }},
        {"transp", [&] { fD_blittransp(kImage, p.x, p.y); }, [&] { GLblit(p, kImage, 0); }},
        {"transpscr", [&] { fD_blittranspscr(kImage, p.x, p.y); }, [&] { GLblit(screen, p, kImage, 0); }},
        {"transpclip", [&] { fH_blittranspclip(kImage, p.x, p.y, 2, 1, 6, 5); }, [&] { GLblit(box, p, kImage, 0); }},
    };
    for (const Case& c : cases) EXPECT_EQ(drawn(8, 6, c.native), drawn(8, 6, c.direct)) << c.what << " " << p.x;
  }
  // Solid and transparent differ (index 0 is transparent), and the clip form keeps inside its box.
  EXPECT_NE(drawn(8, 6, [] { fD_blitsolid(kImage, 1, 1); }), drawn(8, 6, [] { fD_blittransp(kImage, 1, 1); }));
  const auto clipped = drawn(8, 6, [] { fH_blitsolidclip(kImage, 0, 0, 2, 1, 6, 5); });
  EXPECT_EQ(clipped[0], 0x33) << "left of the box untouched";
}

TEST_F(BlitNatives, ScreenFormsStopAtTheScreenEdge) {
  // Five columns from x 637 cover 637 to 641, so the target is 645 wide to leave room past the
  // screen edge. Column 639, at byte 1278, must be drawn, while 640 and 641 must keep the fill.
  const auto scr = drawn(645, 2, [] { fD_blitsolidscr(kImage, 637, 0); });
  const auto all = drawn(645, 2, [] { fD_blitsolid(kImage, 637, 0); });
  EXPECT_NE(scr[2 * 639], 0x33);
  EXPECT_EQ(scr[2 * 640], 0x33);
  EXPECT_EQ(scr[2 * 641 + 1], 0x33);
  EXPECT_NE(all, scr);
}

TEST_F(BlitNatives, SizesOfImagesAndTexturesOnly) {
  tools::TextureSpec texture;
  texture.width = 8;
  texture.height = 2;
  texture.flags = 0x10000;
  texture.texels = Bytes(8 * 2 * 2, 7);
  entries.serve(131, tools::buildTexture(texture));
  entries.serve(132, tools::makeStoredEntry(0, 1, 11, 255, {}, Bytes{9, 0, 9, 0, 0, 0, 0, 0}));
  const struct {
    const char* what;
    unsigned id;
    int width, height;
  } cases[] = {
      {"image", kImage, 5, 4},
      {"texture", 131, 8, 2},
      {"another kind leaves the outputs", 132, -1, -1},
      {"an absent id leaves the outputs", 999, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The native writes through references, so -1 shows whether it touched them at all.
    int width = -1, height = -1;
    fD_blitsize(c.id, width, height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
}

}  // namespace
