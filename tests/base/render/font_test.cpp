// Bitmap fonts: glyph mapping, measuring, word wrap, colours, 4x8 text at every depth, driver-drawn text and
// corrupt font entries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/xfont.h"
#include "render_fixture.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/render/font_entries.h"

namespace {

using tools::Bytes;
using tools::GlyphBitmap;

constexpr unsigned kFont1 = 0x100, kFont8 = 0x200;

// Glyphs 4 pixels wide and 2 high, all ink of slot `ink`; the space is 2 wide and empty.
std::vector<GlyphBitmap> blockGlyphs(unsigned char ink, bool emptySpace) {
  // Each glyph starts as 4 x 2 pixels, so Bytes(8, ink) holds one byte per pixel, every one set to
  // `ink`.
  std::vector<GlyphBitmap> g(kFontGlyphs);
  for (auto& x : g) x = {4, Bytes(8, ink)};
  // Glyph 0 is the space. With emptySpace it has width 0 and no pixels at all, which is why the
  // kind 8 tests expect a space to add nothing to the advance.
  g[0] = {emptySpace ? 0 : 2, Bytes(emptySpace ? 0 : 4, 0)};
  return g;
}

class Fonts : public ::testing::Test, public rendertest::EntryFixture {
 protected:
  void SetUp() override {
    // The colour table goes under the id of palette 3. The colour tests read the same
    // testPalette() to work out the pixel values they expect.
    entries.serve(GLdxhelpPaletteId(3), tools::buildColourTable(tools::testPalette()));
    entries.serve(kFont1, tools::makeFontKind1(blockGlyphs(1, false), 2));
    entries.serve(kFont8, tools::makeFontKind8(blockGlyphs(5, true), 2, 6, 3, kTexFlagKey0));
    GLrenderRecReset();
  }
  // curDefault is static and outlives the fonts, which are locals of each test. Clearing it keeps
  // a pointer from one test out of the next.
  void TearDown() override { CXfont::curDefault = nullptr; }

  // Renders text into an 8-bit 60 x 12 buffer and returns each 2-pixel line's ink row as '#' and '.'.
  std::vector<std::string> render(CXfont& f, const char* text, int boxWidth, unsigned flags, int* bottom = nullptr) {
    // The buffer is 60 pixels wide although 40 columns are read back, so the widest box used here
    // (40) fits without clipping at the buffer edge.
    std::vector<unsigned char> px(60 * 12, 0);
    CXbuf buf(60, 12, px.data(), 60);
    buf.lock();
    CXrect box{0, 0, 0, 12};
    box.right = boxWidth;
    const int y = f.puts(buf, box, text, flags);
    if (bottom) *bottom = y;
    std::vector<std::string> lines;
    // Glyphs are 2 pixels high and both rows are alike, so the upper row of each line stands for
    // the whole line. The loop also stops at row 12, the end of the buffer, should the text run
    // further down.
    for (int row = 0; row < y && row < 12; row += 2) {
      std::string s;
      for (int x = 0; x < 40; ++x) s += px[size_t(row) * 60 + size_t(x)] ? '#' : '.';
      while (!s.empty() && s.back() == '.') s.pop_back();
      // Trailing dots have been stripped by now, so an empty text line comes back as "" and still
      // counts as a line.
      lines.push_back(s);
    }
    return lines;
  }
};

TEST(FontConv, CharactersMapThroughTheOemPage) {
  // The expected glyph is the OEM code minus 32: 'A' is 65 and gives 33, e acute is 130 and gives
  // 98. Control characters such as 1 and newline share glyph 95, and so does a character whose OEM
  // code has no glyph. 223 is an exception that lands on 137, the last glyph.
  const struct {
    unsigned char c;
    int glyph;
  } cases[] = {{'A', 33},  {1, 95},    {'\n', 95}, {223, 137},
               {' ', 0},   {'z', 90},  {127, 95},  {233, 98},   // e acute -> OEM 130
               {228, 100}, {214, 121}, {191, 136}, {174, 95}};  // registered sign: OEM 169, past the glyphs
  // The character is printed as a number because several of the cases are not printable.
  for (const auto& k : cases) EXPECT_EQ(CXfont::conv(k.c), k.glyph) << int(k.c);
}

TEST_F(Fonts, WidthAddsSpacingBetweenCharactersOnly) {
  CXfont f(kFont1, 3);
  const struct {
    const char* text;
    int n;
    bool fixed;
    int width;
  } cases[] = {{"", -1, false, 0},  {"A", -1, false, 4}, {"AB", -1, false, 9}, {"A B", -1, false, 12},
               {"AB", 1, false, 4}, {"AB", -1, true, 8}, {"A B", -1, true, 12}};
  // This font puts 1 pixel between characters and none after the last: "A B" is 4 + 1 + 2 + 1 + 4
  // = 12. With fixedWidth each character takes the widest glyph's 4 pixels and the spacing is
  // dropped, so "AB" is 8. A count of -1 measures the whole text.
  for (const auto& k : cases) {
    f.fixedWidth = k.fixed;
    EXPECT_EQ(f.width(k.text, k.n), k.width) << k.text << " n " << k.n;
  }
  EXPECT_EQ(f.maxwidth(), 4);
  CXfont g(kFont8, 0);
  EXPECT_EQ(g.width("AB"), 8);  // kind 8: no spacing
  g.fixedWidth = true;
  // The fixed cell of this font is 6 although its glyphs are 4 wide, so two characters take 12.
  EXPECT_EQ(g.width("AB"), 12);
  EXPECT_EQ(g.maxwidth(), 6);
}

TEST_F(Fonts, WordWrapBreaksAtSpacesNewlinesAndTabs) {
  CXfont f(kFont1, 3);
  // The tab stops are pixel positions. In "A\tB" the A ends at 4 and B starts at 10, which leaves
  // six dots.
  f.setTab({10, 20});
  // "ABCD" in a box of 10 splits after AB, which takes 9, because a third glyph would end at 14. A
  // box of 3 still gets one glyph per line, so wrapping moves forward even when nothing fits. "AB"
  // is 9 wide, so in a box of 20 it starts at 20 - 9 = 11 when right-aligned and at 11 / 2 = 5
  // when centred.
  const struct {
    const char* name;
    const char* text;
    int width;
    unsigned flags;
    std::vector<std::string> lines;
  } cases[] = {
      {"break at the space", "AB CD", 12, 0, {"####.####", "####.####"}},
      {"box narrower than a word", "ABCD", 10, 0, {"####.####", "####.####"}},
      {"box narrower than a glyph", "AB", 3, 0, {"####", "####"}},
      {"newline", "A\nB", 40, 0, {"####", "####"}},
      {"empty line", "A\n\nB", 40, 0, {"####", "", "####"}},
      {"tab", "A\tB", 40, 0, {"####......####"}},
      {"wrapped line after a tab starts left", "A\tBC DE", 22, 0, {"####......####.####", "####.####"}},
      {"flag 4 keeps the tab", "A\tBC DE", 22, kFontKeepTab, {"####......####.####", "..........####.####"}},
      {"flag 4 after newline starts left", "A\tB\nC", 22, kFontKeepTab, {"####......####", "####"}},
      {"right", "AB", 20, kFontRight, {"...........####.####"}},
      {"centred", "AB", 20, kFontCentre, {".....####.####"}},
  };
  for (const auto& k : cases) {
    int bottom = 0;
    EXPECT_EQ(render(f, k.text, k.width, k.flags, &bottom), k.lines) << k.name;
    // height() has to wrap exactly as puts() does, since callers can measure a box before drawing
    // into it. The same text, width and flags must give the bottom that drawing returned.
    EXPECT_EQ(f.height(k.text, -1, unsigned(k.width), int(k.flags)), bottom) << k.name;
    // An empty line counts as well: "A\n\nB" is three lines and ends at 6.
    EXPECT_EQ(bottom, 2 * int(k.lines.size())) << k.name;
  }
  EXPECT_EQ(f.height("", -1, 10, 0), 0);
}

TEST_F(Fonts, PutsAtAPointReturnsTheEndAndClipsToTheBuffer) {
  CXfont f(kFont1, 3);
  std::vector<unsigned char> mem(20 * 6, 0xA5);
  // The 8 x 2 buffer sits inside a 20 x 6 block, starting at row 2, column 6. The 0xA5 bytes
  // around it show any write past an edge.
  CXbuf buf(8, 2, mem.data() + 2 * 20 + 6, 20);
  buf.lock();
  // The end is returned as if nothing had been clipped: seven glyphs of 4 plus six gaps of 1 make
  // 34, counted from x = -3.
  EXPECT_EQ(f.puts(buf, CXpoint{-3, -1}, "ABCDEFG"), -3 + 34);
  for (size_t i = 0; i < mem.size(); ++i) {
    const size_t row = i / 20, col = i % 20;
    if (row < 2 || row >= 4 || col < 6 || col >= 14) {
      ASSERT_EQ(mem[i], 0xA5) << i;
    }
  }
}

TEST_F(Fonts, SlotColoursFollowTheTargetFormatAndIgnoreBadSlots) {
  CXfont f(kFont1, 3);
  // Glyph pixels hold slot 1, which is given palette colour 7 here. The following calls name slots
  // outside 0 to 255 and must leave slot 1 as it is.
  f.color(7, 1);
  f.color(9, 300);
  f.color(9, -1);
  const unsigned char many[10] = {11, 11, 11, 11, 11, 11, 11, 11, 11, 11};
  f.color(many, 10, 250);  // slots 250..255 only
  const Bytes rgb = tools::testPalette();
  for (const TXdxhelpColor& c : {GLdxhelpColor565(), GLdxhelpColor555(), GLdxhelpColor8888()}) {
    std::vector<uint32_t> px(16, 0);
    CXbuf buf(8, 2, px.data(), 32, c);
    buf.lock();
    f.puts(buf, CXpoint{0, 0}, "A");
    uint32_t v = 0;
    std::memcpy(&v, px.data(), size_t(c.bpp));
    // Palette colour 7 starts at byte 7 * 3 = 21. The value is compared in the target's own
    // format, so 565 and 555 are told apart although both take 2 bytes.
    EXPECT_EQ(v, c.convert(rgb[21], rgb[22], rgb[23])) << "bpp " << c.bpp << " green shift " << c.gShift;
  }
  std::vector<unsigned char> p8(8 * 2, 0);
  CXbuf b8(8, 2, p8.data(), 8);
  b8.lock();
  f.puts(b8, CXpoint{0, 0}, "A");
  // An 8-bit target gets the palette index itself, with no conversion.
  EXPECT_EQ(p8[0], 7);
}

TEST_F(Fonts, KindEightGlyphsKeepIndexZeroTransparent) {
  CXfont f(kFont8, 0);
  std::vector<uint16_t> px(8 * 2, 0x4444);
  CXbuf buf(8, 2, px.data(), 16, GLdxhelpColor565());
  buf.lock();
  // The empty space adds nothing, so the end is the start plus the 4 pixels of the A.
  EXPECT_EQ(f.puts(buf, CXpoint{1, 0}, "A "), 1 + 4);
  const Bytes rgb = tools::testPalette();
  EXPECT_EQ(px[0], 0x4444);
  EXPECT_EQ(px[1], GLdxhelpColor565().convert(rgb[15], rgb[16], rgb[17]));
  EXPECT_EQ(px[5], 0x4444);
}

TEST_F(Fonts, DriverDrawnTextSetsStatesAndDrawsAFanPerGlyph) {
  GLrenderRecRegister();
  GLrenderInit(0u);
  ASSERT_TRUE(GLrenderInit(nullptr, GLrenderFind("REC"), 2, 0));
  CXfont f(kFont8, 0);
  CXfont::texScaleX = 2.0f;
  // Starting the driver may record calls of its own, so the list is cleared to leave just those
  // made by the text.
  GLrenderRec().calls.clear();
  EXPECT_EQ(f.puts(CXpoint{10, 20}, "A A"), 10 + 8);
  // The scale is static, so it is put back before the first ASSERT, which could leave the test
  // early.
  CXfont::texScaleX = 1.0f;
  const auto& calls = GLrenderRec().calls;
  // Five state calls, one fan for each A and a final depth state make eight. The empty space draws
  // nothing.
  ASSERT_EQ(calls.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 5),
            (std::vector<std::string>{"StateTexture 00000200 0", "StateZRead 8", "StateZWrite 1", "StateAlphaBlend 5 6",
                                      "StateAlphaTest 5 8"}));
  // 'A' is glyph 33, the first of the second row of the 128 x 10 glyph image (glyph 0 is empty): at (0, 2).
  char want[512];
  // Texture coordinates are divided by the image size less one, 127 across and 9 down. Glyphs 1 to
  // 32 fill the first 128 pixels, so glyph 33 spans 0 to 4 in x and 2 to 4 in y.
  auto u = [](double v) { return v / 127.0; };
  auto v = [](double x) { return x / 9.0; };
  std::snprintf(want, sizeof want,
                "Draw 6 4 (20,20,0,1,ffffffff,00000000,%g,%g) (28,20,0,1,ffffffff,00000000,%g,%g)"
                " (28,22,0,1,ffffffff,00000000,%g,%g) (20,22,0,1,ffffffff,00000000,%g,%g)",
                double(float(u(0))), double(float(v(2))), double(float(u(4))), double(float(v(2))), double(float(u(4))),
                double(float(v(4))), double(float(u(0))), double(float(v(4))));
  EXPECT_EQ(calls[5], want);
  // The second A starts at (10 + 4) * 2 = 28. The scale applies to the vertices, while puts()
  // returned the unscaled 18.
  EXPECT_EQ(calls[6].substr(0, 13), "Draw 6 4 (28,");
  EXPECT_EQ(calls[7], "StateZRead 4");
  GLrenderExit();
  GLrenderRecUnregister();
}

TEST_F(Fonts, OpaqueKindEightFontBlendsOneZero) {
  entries.serve(kFont8 + 1, tools::makeFontKind8(blockGlyphs(5, true), 2, 6, 3, 0));
  GLrenderRecRegister();
  GLrenderInit(0u);
  ASSERT_TRUE(GLrenderInit(nullptr, GLrenderFind("REC"), 2, 0));
  CXfont f(kFont8 + 1, 0);
  GLrenderRec().calls.clear();
  f.puts(CXpoint{0, 0}, "A");
  // The prefix also matches StateAlphaTest, so this shows that a font without the key flag sets no
  // alpha test either.
  EXPECT_EQ(GLrenderRec().callsNamed("StateAlpha"), (std::vector<std::string>{"StateAlphaBlend 2 1"}));
  GLrenderExit();
  GLrenderRecUnregister();
}

TEST_F(Fonts, CorruptFontsAreFatalNamingTheId) {
  // Payloads that unpack fine but whose glyphs or image run past the entry.
  Bytes cut = tools::fontKind1Payload(blockGlyphs(1, false), 2);
  cut.resize(cut.size() - 3);
  entries.serve(0xABC1, tools::storeEntry(0, 1, 6, 255, {}, cut));
  Bytes outside = tools::fontKind8Payload(blockGlyphs(5, true), 2, 6, 0);
  // Glyph records are 12 bytes each after a 16-byte header, with x at offset 4. Here 127 + 4 = 131
  // passes the image width of 128.
  outside[16 + 12 * 40 + 4] = 127;  // glyph 40 at x 127 with width 4
  entries.serve(0xABC2, tools::storeEntry(0, 8, 16, 3, {}, outside));
  Bytes shortImage = tools::fontKind8Payload(blockGlyphs(5, true), 2, 6, 0);
  shortImage.resize(kFont8Texels + 10);
  entries.serve(0xABC3, tools::storeEntry(0, 8, 16, 3, {}, shortImage));
  // This one is a valid entry, but an image instead of a font. 0xABC5 in the loop below is not
  // served at all.
  entries.serve(0xABC4, tools::buildImage({.cls = 2, .width = 1, .height = 1, .texels = {1}, .colourIndex = 3}));
  for (unsigned id : {0xABC1u, 0xABC2u, 0xABC3u, 0xABC4u, 0xABC5u}) {
    try {
      CXfont f(id, 3);
      FAIL() << "no crash for " << std::hex << id;
    } catch (const testsupport::CrashError& e) {
      // The text searched for is "0000abc", the id in eight digits without its last one, so one
      // check serves all five ids.
      EXPECT_NE(std::string(e.what()).find(std::to_string(0) + "000abc"), std::string::npos) << e.what();
    }
  }
}

TEST_F(Fonts, FontKeepsItsEntryLocked) {
  {
    CXfont f(kFont1, 3);
    EXPECT_EQ(locks(kFont1, 0), 1);
    GLmemFlush();  // a locked font survives a flush
    EXPECT_EQ(f.width("AB"), 4 + 1 + 4);
  }
  EXPECT_EQ(locks(kFont1, 0), 0);
}

TEST(Font4x8, DrawsCellsAtEveryDepth) {
  const unsigned char* a = GLfont4x8Glyphs[unsigned('A')];
  for (int bpp = 1; bpp <= 4; ++bpp) {
    TXdxhelpColor c = bpp == 1   ? GLdxhelpColor8()
                      : bpp == 2 ? GLdxhelpColor565()
                      : bpp == 3 ? GLdxhelpColor888()
                                 : GLdxhelpColor8888();
    std::vector<unsigned char> px(size_t(12 * 10 * bpp), 0);
    CXbuf buf(12, 10, px.data(), unsigned(12 * bpp), c);
    buf.lock();
    // The start at (1, 1) leaves a border row and column, and px[0] must stay 0. Both colours are
    // raw pixel values, cut to the depth's low bytes.
    GLfontPuts4x8(buf, CXpoint{1, 1}, "A", 0x11223344u, 0x55667788u);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 4; ++x) {
        uint32_t v = 0;
        std::memcpy(&v, px.data() + size_t(((y + 1) * 12 + x + 1) * bpp), size_t(bpp));
        // The highest bit of a glyph row is its leftmost pixel, so the upper four bits hold the
        // cell.
        const uint32_t full = (a[y] & (0x80 >> x)) ? 0x11223344u : 0x55667788u;
        // Four bytes are handled apart because shifting a 32-bit value by 32 is undefined. For 3
        // bytes the mask is 0xFFFFFF.
        const uint32_t want = bpp == 4 ? full : full & ((1u << (8 * bpp)) - 1);
        ASSERT_EQ(v, want) << "bpp " << bpp << " at " << x << "," << y;
      }
    EXPECT_EQ(px[0], 0);
  }
}

TEST(Font4x8, LongTextsAreDrawnWholeAndClipped) {
  std::string text(700, 'A');
  text[650] = '|';
  std::vector<unsigned char> mem(size_t(2700) * 12, 0xA5);
  // 700 characters of 4 pixels need 2800, more than the 2640 of the buffer, so the text is cut at
  // the right as well as by the start at -2.
  CXbuf buf(2640, 8, mem.data() + 2 * 2700 + 20, 2700);
  buf.lock();
  GLfontPuts4x8(buf, CXpoint{-2, 0}, text.c_str(), 1, 0);
  // Starting at y = -4 cuts off the upper half of the 8-pixel cells. It covers x 3 to 10, well
  // away from the bar checked below.
  GLfontPuts4x8(buf, CXpoint{3, -4}, "AB", 1, 0);
  EXPECT_EQ(mem[size_t(2 + 2) * 2700 + 20 + 650 * 4 - 2 + 1], 1);  // the bar of '|', far past 504 characters
  for (size_t i = 0; i < mem.size(); ++i) {
    const size_t row = i / 2700, col = i % 2700;
    if (row < 2 || row >= 10 || col < 20 || col >= 2660) {
      ASSERT_EQ(mem[i], 0xA5) << row << "," << col;
    }
  }
}

}  // namespace

namespace {

TEST(FontSource, TextGlyphsBecomeBitmapsAndBadSourcesAreRefused) {
  std::string err;
  // After each "glyph number width" line come as many rows as the font is high, here 2. A dot is 0
  // and a digit is that slot number. Glyphs may come in any order, and those left out get width 0.
  const auto glyphs = tools::glyphsFromText("# a\nglyph 33 3\n.1.\n2.9\nglyph 0 1\n.\n.\n", 2, err);
  ASSERT_EQ(glyphs.size(), size_t(kFontGlyphs)) << err;
  EXPECT_EQ(glyphs[33].width, 3);
  EXPECT_EQ(glyphs[33].pixels, (Bytes{0, 1, 0, 2, 0, 9}));
  EXPECT_EQ(glyphs[0].width, 1);
  EXPECT_EQ(glyphs[1].width, 0);
  const struct {
    const char* name;
    const char* source;
    const char* error;
  } bad[] = {{"glyph past the font", "glyph 138 2\n..\n..\n", "line 1"},
             {"width too big", "glyph 1 256\n", "line 1"},
             {"rows missing", "glyph 1 2\n..\n", "too few rows"},
             {"not a glyph line", "glif 1 2\n", "line 1"}};
  // A refused source gives an empty list plus a message, so callers can tell failure by the list
  // alone.
  for (const auto& b : bad) {
    err.clear();
    EXPECT_TRUE(tools::glyphsFromText(b.source, 2, err).empty()) << b.name;
    EXPECT_NE(err.find(b.error), std::string::npos) << b.name << ": " << err;
  }
}

}  // namespace
