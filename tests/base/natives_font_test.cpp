// Font natives: script slots made and destroyed (a destroyed slot holds null), measures and drawing against
// the direct calls on the same font, the 4x8 font and the texture scale.
#include <gtest/gtest.h>

#include <cstring>

#include "base/xdxhelp.h"
#include "base/xfont.h"
#include "base/xsl_kit.h"
#include "base/xsl_natives.h"
#include "render_fixture.h"
#include "tools/lib/bit_entries.h"
#include "tools/lib/font_entries.h"

namespace {

using tools::Bytes;
using tools::GlyphBitmap;

// Makes fonts in script slots and compares what the natives measure and draw with a CXfont made
// from the same entry. The fixture serves a small generated font and its palette. For drawing,
// each side gets its own zeroed buffer through CXfont::curDefault or as an argument, and the bytes
// are compared.
constexpr unsigned kFont = 0x100;

class FontNatives : public ::testing::Test, public rendertest::EntryFixture {
 protected:
  void SetUp() override {
    entries.serve(GLdxhelpPaletteId(3), tools::buildColourTable(tools::testPalette()));
    std::vector<GlyphBitmap> g(kFontGlyphs);
    // Widths cycle through 2, 3 and 4, so glyph 4 is 3 wide and holds 6 bytes of value 1. Uneven
    // widths make a measured text depend on its characters.
    for (size_t i = 0; i < g.size(); ++i) g[i] = {int(2 + i % 3), Bytes(size_t(2 * (2 + i % 3)), 1)};
    entries.serve(kFont, tools::makeFontKind1(g, 2));
  }
  void TearDown() override {
    // The slots and curDefault are global. Without this, a later test would find old fonts and a
    // pointer to a buffer that is gone.
    for (int s = 0; s < kSlFontSlots; ++s) fB_fontdestroy(s);
    CXfont::curDefault = nullptr;
  }
  SLstr<40> text_;
  // Every call overwrites the same string, so a result is good only until the next call.
  TXslString& text(const char* t) {
    text_ = t;
    return *text_.s();
  }
};

TEST_F(FontNatives, SlotsMeasuresAndDrawingMatchTheFont) {
  fD_fontcreatepal(3, kFont, 3);
  ASSERT_NE(GLslcppFontSlot(3), nullptr);
  CXfont direct(kFont, 3);
  EXPECT_EQ(fC_fontstrwidth(3, text("Hallo Welt")), direct.width("Hallo Welt"));
  EXPECT_EQ(fB_fontstrheight(3), direct.lineHeight());
  EXPECT_EQ(fE_fontparaheight(3, text("one two three four"), 20, 0), direct.height("one two three four", -1, 20, 0));

  std::vector<unsigned char> a(60 * 12, 0), b(60 * 12, 0);
  CXbuf bufA(60, 12, a.data(), 60, GLdxhelpColor8()), bufB(60, 12, b.data(), 60, GLdxhelpColor8());
  bufA.lock();
  bufB.lock();
  // The drawing calls take no buffer, so curDefault is switched before each one to keep the
  // outputs apart.
  CXfont::curDefault = &bufA;
  fD_fontcolor(3, 7, 1);
  const int endA = fE_fontputs(3, 1, 2, text("abc"));
  CXfont::curDefault = &bufB;
  direct.color(7, 1);
  const int endB = direct.puts(CXpoint{1, 2}, "abc");
  EXPECT_EQ(endA, endB);
  EXPECT_EQ(a, b);
  // Two untouched buffers would also be equal, so this demands that something was drawn.
  EXPECT_NE(a, std::vector<unsigned char>(60 * 12, 0));

  fB_fontdestroy(3);
  EXPECT_EQ(GLslcppFontSlot(3), nullptr) << "a destroyed slot holds null";
  testsupport::ThrowingCrashHook hook;
  // Measuring with an empty slot ends in the crash hook, here an exception. Creating in a slot
  // outside the range raises none.
  EXPECT_THROW(fC_fontstrwidth(3, text("x")), testsupport::CrashError);
  fC_fontcreate(-1, kFont);
  fC_fontcreate(kSlFontSlots, kFont);
  EXPECT_EQ(GLslcppFontSlot(kSlFontSlots), nullptr);
}

TEST_F(FontNatives, DebugFontAndScale) {
  std::vector<unsigned char> a(40 * 10, 0), b(40 * 10, 0);
  CXbuf bufA(40, 10, a.data(), 40, GLdxhelpColor8()), bufB(40, 10, b.data(), 40, GLdxhelpColor8());
  bufA.lock();
  bufB.lock();
  CXfont::curDefault = &bufA;
  fF_fontputs4x8(1, 1, text("OK 42"), 5, 0);
  GLfontPuts4x8(bufB, CXpoint{1, 1}, "OK 42", 5, 0);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, std::vector<unsigned char>(40 * 10, 0));
  // The scale is global, so it is saved here and put back at the end.
  const float sx = CXfont::texScaleX, sy = CXfont::texScaleY;
  fC_fontsetscale(0.5f, 2.0f);
  EXPECT_EQ(CXfont::texScaleX, 0.5f);
  EXPECT_EQ(CXfont::texScaleY, 2.0f);
  CXfont::texScaleX = sx, CXfont::texScaleY = sy;
}

}  // namespace
