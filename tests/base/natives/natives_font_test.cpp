// Font natives: script slots made and destroyed (a destroyed slot holds null and draws nothing), measures,
// colours, fixed pitch, tab stops, paragraphs and drawing against the direct calls on the same font, the 4x8
// font and the texture scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "../input/input_support.h"
#include "../render/render_fixture.h"
#include "natives/xsl_natives.h"
#include "render/xdxhelp.h"
#include "render/xfont.h"
#include "script/xsl_kit.h"
#include "support/crash_hook.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/render/font_entries.h"

namespace {

using tools::Bytes;
using tools::GlyphBitmap;

constexpr unsigned kFont = 0x100;

class FontNatives : public ::testing::Test, public rendertest::EntryFixture {
 protected:
  void SetUp() override {
    entries.serve(GLdxhelpPaletteId(3), tools::buildColourTable(tools::testPalette()));
    // Widths cycle through 2, 3 and 4 and each glyph has two bytes per column, all 1: glyph 2 is 4
    // wide with 8 bytes. The unequal widths let fixed pitch show in a measure, and the single
    // pixel value 1 means that drawing uses colour slot 1 only.
    std::vector<GlyphBitmap> g(kFontGlyphs);
    for (size_t i = 0; i < g.size(); ++i) g[i] = {int(2 + i % 3), Bytes(size_t(2 * (2 + i % 3)), 1)};
    entries.serve(kFont, tools::makeFontKind1(g, 2));
  }
  void TearDown() override {
    // Slots and curDefault outlive a test. All slots are destroyed, also those never made, and the
    // default buffer is reset because it points at a local of the test that has just ended.
    for (int s = 0; s < kSlFontSlots; ++s) fB_fontdestroy(s);
    CXfont::curDefault = nullptr;
  }
  SLstr<40> text_;
  TXslString& text(const char* t) {
    text_ = t;
    return *text_.s();
  }
};

TEST_F(FontNatives, SlotsMeasuresAndDrawingMatchTheFont) {
  fD_fontcreatepal(3, kFont, 3);
  ASSERT_NE(GLslcppFontSlot(3), nullptr);
  // The reference font is built from the same entry and palette number as slot 3, so any
  // difference in measures or pixels comes from the native.
  CXfont direct(kFont, 3);
  EXPECT_EQ(fC_fontstrwidth(3, text("Hallo Welt")), direct.width("Hallo Welt"));
  EXPECT_EQ(fB_fontstrheight(3), direct.lineHeight());
  EXPECT_EQ(fE_fontparaheight(3, text("one two three four"), 20, 0), direct.height("one two three four", -1, 20, 0));

  std::vector<unsigned char> a(60 * 12, 0), b(60 * 12, 0);
  CXbuf bufA(60, 12, a.data(), 60, GLdxhelpColor8()), bufB(60, 12, b.data(), 60, GLdxhelpColor8());
  bufA.lock();
  bufB.lock();
  // fE_fontputs has no buffer argument and draws into curDefault. The direct call below uses the
  // default as well, so it has to be switched to bufB in between, or both would draw into bufA.
  CXfont::curDefault = &bufA;
  fD_fontcolor(3, 7, 1);
  const int endA = fE_fontputs(3, 1, 2, text("abc"));
  CXfont::curDefault = &bufB;
  direct.color(7, 1);
  const int endB = direct.puts(CXpoint{1, 2}, "abc");
  EXPECT_EQ(endA, endB);
  EXPECT_EQ(a, b);
  // Without this check two blank buffers would pass as equal.
  EXPECT_NE(a, std::vector<unsigned char>(60 * 12, 0));

  fB_fontdestroy(3);
  EXPECT_EQ(GLslcppFontSlot(3), nullptr) << "a destroyed slot holds null";
  inputtest::LogCatcher log;
  // The two numbers just outside the table, one on each side. Each call must log one line and make
  // nothing, which gives the count of 2 below.
  fC_fontcreate(-1, kFont);
  fC_fontcreate(kSlFontSlots, kFont);
  EXPECT_EQ(GLslcppFontSlot(kSlFontSlots), nullptr);
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(FontNatives, EmptyOrUnknownSlotsDrawNothingGiveZeroAndLog) {
  testsupport::ThrowingCrashHook hook;
  fC_fontcreate(3, kFont);
  fB_fontdestroy(3);
  std::vector<unsigned char> a(60 * 12, 0);
  CXbuf buf(60, 12, a.data(), 60, GLdxhelpColor8());
  buf.lock();
  CXfont::curDefault = &buf;
  // Slot 3 has been made and destroyed, so it is in range but null; the others lie outside the
  // table, the last at the int maximum.
  for (const int slot : {3, -1, kSlFontSlots, 0x7FFFFFFF}) {
    // The natives without a result are wrapped with a trailing 0, so one loop can hold every call
    // to the same rule: result 0 and a log line that names the slot.
    const std::function<int()> calls[] = {
        [&] { return fC_fontstrwidth(slot, text("abc")); },
        [&] { return fB_fontstrheight(slot); },
        [&] { return fE_fontparaheight(slot, text("abc"), 20, 0); },
        [&] { return fE_fontputs(slot, 1, 2, text("abc")); },
        [&] { return fI_fontputsclip(slot, 1, 2, text("abc"), 0, 0, 60, 12); },
        [&] { return fG_fontputspara(slot, 1, 2, text("abc"), 50, 0); },
        [&] { return fD_fontcolor(slot, 7, 1), 0; },
        [&] { return fJ_fontcolor6(slot, 1, 2, 3, 4, 5, 6, 6, 0), 0; },
        [&] { return fC_fontfixed(slot, 1), 0; },
        [&] { return fG_fonttabs(slot, 2, 10, 20, 0, 0), 0; },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
      // A new catcher for each call, so that a line logged by an earlier call cannot satisfy the
      // check.
      inputtest::LogCatcher log;
      EXPECT_EQ(calls[i](), 0) << "slot " << slot << " call " << i;
      EXPECT_TRUE(log.contains("no font in slot " + std::to_string(slot))) << "slot " << slot << " call " << i;
    }
  }
  // One check after all four slots and ten calls each: a single stray pixel from any of them would
  // show here.
  EXPECT_EQ(a, std::vector<unsigned char>(60 * 12, 0));
}

// Draws text with the font of slot 3 and with a direct font into two 80 x 24 buffers.
struct TwoBuffers {
  // The order of the members matters: b is copied from a, and the buffers below take the data
  // pointers of both, so the vectors must come first and must not be resized afterwards.
  std::vector<unsigned char> a = std::vector<unsigned char>(80 * 24, 0), b = a;
  CXbuf bufA{80, 24, a.data(), 80, GLdxhelpColor8()}, bufB{80, 24, b.data(), 80, GLdxhelpColor8()};
  TwoBuffers() {
    bufA.lock();
    bufB.lock();
  }
  bool blank() const { return a == std::vector<unsigned char>(a.size(), 0); }
};

TEST_F(FontNatives, SixColoursFixedPitchAndTabsActAsOnTheFont) {
  fD_fontcreatepal(3, kFont, 3);
  CXfont direct(kFont, 3);
  CXfont& slot = *GLslcppFontSlot(3);

  // Colours: the glyph pixels use slot 1, which a count of 1 from slot 0 leaves alone.
  fJ_fontcolor6(3, 9, 7, 5, 4, 3, 2, 1, 0);
  {
    // The count of 1 has put 9 into colour slot 0 only. The glyph pixels are 1, so they still come
    // out as 1, and the 7 given as second index must not appear.
    TwoBuffers t;
    CXfont::curDefault = &t.bufA;
    fE_fontputs(3, 0, 0, text("ab"));
    EXPECT_EQ(std::count(t.a.begin(), t.a.end(), 7), 0) << "only the first index is taken";
    EXPECT_NE(std::count(t.a.begin(), t.a.end(), 1), 0);
  }
  // With a count of 2, slot 0 takes 9 and slot 1 takes 7, so the glyph pixels now come out as 7;
  // the four values after them are ignored.
  fJ_fontcolor6(3, 9, 7, 5, 4, 3, 2, 2, 0);
  const unsigned char two[] = {9, 7};
  direct.color(two, 2, 0);
  {
    TwoBuffers t;
    CXfont::curDefault = &t.bufA;
    fE_fontputs(3, 0, 0, text("ab"));
    // This form of puts names its buffer, so curDefault can stay on bufA for the native.
    direct.puts(t.bufB, CXpoint{0, 0}, "ab");
    EXPECT_EQ(t.a, t.b);
    EXPECT_NE(std::count(t.a.begin(), t.a.end(), 7), 0) << "slot 1 took the second index";
  }
  // The last argument is the first slot to set: six indices from slot 1 fill slots 1 to 6, so the
  // glyph pixels become 11. Counted from slot 0 they would have been 12.
  fJ_fontcolor6(3, 11, 12, 13, 14, 15, 16, 6, 1);
  const unsigned char six[] = {11, 12, 13, 14, 15, 16};
  direct.color(six, 6, 1);
  {
    inputtest::LogCatcher log;
    // A refused count must change no colour at all. The drawing below therefore still has to show
    // 11 from the call before, and must match the direct font, which never got the 20s.
    fJ_fontcolor6(3, 20, 20, 20, 20, 20, 20, 7, 0);
    fJ_fontcolor6(3, 20, 20, 20, 20, 20, 20, -1, 0);
    EXPECT_EQ(log.lines().size(), 2u) << "counts outside 0..6";
    TwoBuffers t;
    CXfont::curDefault = &t.bufA;
    fE_fontputs(3, 0, 0, text("ab"));
    direct.puts(t.bufB, CXpoint{0, 0}, "ab");
    EXPECT_EQ(t.a, t.b);
    EXPECT_NE(std::count(t.a.begin(), t.a.end(), 11), 0);
  }

  // Fixed pitch.
  const int proportional = fC_fontstrwidth(3, text("aXi"));
  // Any nonzero value turns fixed pitch on, not just 1; the font keeps it as a bool.
  fC_fontfixed(3, 5);
  EXPECT_TRUE(slot.fixedWidth);
  direct.fixedWidth = true;
  EXPECT_EQ(fC_fontstrwidth(3, text("aXi")), direct.width("aXi"));
  EXPECT_NE(fC_fontstrwidth(3, text("aXi")), proportional);
  fC_fontfixed(3, 0);
  direct.fixedWidth = false;
  EXPECT_EQ(fC_fontstrwidth(3, text("aXi")), proportional);

  // Tab stops: the first count of four; the values after them are left out.
  const struct {
    // Each row pairs the native's count and four values with the setTab list that should have the
    // same effect. The 99s in the first row would move the third tab if the count were ignored,
    // and a count of 0 must equal an empty list.
    int count, t[4];
    void (*direct)(CXfont&);
  } tabs[] = {{2,
               {20, 40, 99, 99},
               [](CXfont& f) {
                 f.setTab({20, 40});
               }},
              {4,
               {8, 16, 24, 32},
               [](CXfont& f) {
                 f.setTab({8, 16, 24, 32});
               }},
              {1, {30, 5, 5, 5}, [](CXfont& f) { f.setTab({30}); }},
              {0, {30, 5, 5, 5}, [](CXfont& f) { f.setTab({}); }}};
  // Both fonts are kept from row to row, so each setting must replace the one before: after the
  // four stops 8 to 32, the count of 1 has to leave only the stop at 30.
  for (const auto& c : tabs) {
    fG_fonttabs(3, c.count, c.t[0], c.t[1], c.t[2], c.t[3]);
    c.direct(direct);
    TwoBuffers t;
    CXfont::curDefault = &t.bufA;
    // The text has three tabs, so the rows with 2, 1 and 0 stops also cover tabs for which no stop
    // is left.
    const int ya = fG_fontputspara(3, 0, 0, text("a\tb\tc\td"), 80, 0);
    const int yb = direct.puts(t.bufB, CXrect{0, 0, 80, 0}, "a\tb\tc\td", 0);
    EXPECT_EQ(ya, yb) << c.count;
    EXPECT_EQ(t.a, t.b) << c.count;
  }
  inputtest::LogCatcher log;
  fG_fonttabs(3, 5, 1, 2, 3, 4);
  fG_fonttabs(3, -1, 1, 2, 3, 4);
  EXPECT_EQ(log.lines().size(), 2u) << "counts outside 0..4";
}

TEST_F(FontNatives, ParagraphsWrapLikeTheFontAndMeasureAsParaheight) {
  fD_fontcreatepal(3, kFont, 3);
  CXfont direct(kFont, 3);
  const char* para = "one two three four five six";
  const struct {
    // The widths run from room for much of the text down to 1, which is less than the narrowest
    // glyph (2), so wrapping must come to an end even when nothing fits.
    int x, y, width, flags;
  } cases[] = {{0, 0, 30, 0}, {5, 3, 40, kFontRight}, {2, 1, 50, kFontCentre}, {0, 0, 80, 0}, {0, 2, 1, 0}};
  for (const auto& c : cases) {
    TwoBuffers t;
    CXfont::curDefault = &t.bufA;
    const int y = fG_fontputspara(3, c.x, c.y, text(para), c.width, c.flags);
    // The native takes a corner and a width, the font a box. For x 5, y 3, width 40 the box runs
    // from 5 to 45, with top and bottom both 3: its height does not limit the paragraph.
    const CXrect box{c.x, c.y, c.x + c.width, c.y};
    EXPECT_EQ(y, direct.puts(t.bufB, box, para, unsigned(c.flags))) << c.width;
    EXPECT_EQ(t.a, t.b) << c.width;
    EXPECT_FALSE(t.blank()) << c.width;
    // The result is the y below the paragraph, so taking off the top must give exactly what
    // fE_fontparaheight measures for the same width and flags.
    EXPECT_EQ(y - c.y, fE_fontparaheight(3, text(para), c.width, c.flags)) << c.width;
  }
  CXfont::curDefault = nullptr;
  EXPECT_EQ(fG_fontputspara(3, 4, 9, text(para), 30, 0), 9) << "no buffer: nothing drawn, the top back";
}

TEST_F(FontNatives, ClippedDrawingIsTheFontsOwnAndDrawsNothing) {
  fC_fontcreate(3, kFont);
  TwoBuffers t;
  CXfont::curDefault = &t.bufA;
  // The clip box covers the whole 80 x 24 buffer, so it is not clipping that keeps the buffer
  // blank.
  EXPECT_EQ(fI_fontputsclip(3, 1, 2, text("abc"), 0, 0, 80, 24), 0);
  EXPECT_TRUE(t.blank());
}

TEST_F(FontNatives, DebugFontAndScale) {
  std::vector<unsigned char> a(40 * 10, 0), b(40 * 10, 0);
  CXbuf bufA(40, 10, a.data(), 40, GLdxhelpColor8()), bufB(40, 10, b.data(), 40, GLdxhelpColor8());
  bufA.lock();
  bufB.lock();
  CXfont::curDefault = &bufA;
  // No slot has been made in this test: the 4x8 font does not depend on one, only on curDefault.
  fF_fontputs4x8(1, 1, text("OK 42"), 5, 0);
  GLfontPuts4x8(bufB, CXpoint{1, 1}, "OK 42", 5, 0);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, std::vector<unsigned char>(40 * 10, 0));
  // The scale is static and so shared by all fonts. TearDown does not reset it, so the old values
  // are saved here and put back at the end.
  const float sx = CXfont::texScaleX, sy = CXfont::texScaleY;
  fC_fontsetscale(0.5f, 2.0f);
  EXPECT_EQ(CXfont::texScaleX, 0.5f);
  EXPECT_EQ(CXfont::texScaleY, 2.0f);
  CXfont::texScaleX = sx, CXfont::texScaleY = sy;
}

}  // namespace
