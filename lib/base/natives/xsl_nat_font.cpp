// Natives: bitmap fonts in ten script slots (made, measured, coloured, drawn, destroyed), the 4x8 debug font and
// the texture scale of font drawing through the driver. An empty or unknown slot does nothing and gives 0.
#include <algorithm>
#include <memory>

#include "debug/lib/libmain.h"
#include "natives/xsl_natives.h"
#include "render/xfont.h"

namespace xsl_nat_font {
namespace {
// Gives scripts bitmap fonts by slot number. fD_fontcreatepal fills a slot, and the measuring,
// colouring and drawing calls then fetch the font through font(), which logs a missing one so that
// the caller can return early. Colours, tabs and fixed width are set on the font object, so they
// are lost when the slot is filled again. The debug font and the texture scale need no slot.
constexpr TXslNativeName kNames[] = {
    {"fC_fontcreate", SL_nativeArity(&fC_fontcreate)},       {"fD_fontcreatepal", SL_nativeArity(&fD_fontcreatepal)},
    {"fB_fontdestroy", SL_nativeArity(&fB_fontdestroy)},     {"fC_fontstrwidth", SL_nativeArity(&fC_fontstrwidth)},
    {"fB_fontstrheight", SL_nativeArity(&fB_fontstrheight)}, {"fE_fontparaheight", SL_nativeArity(&fE_fontparaheight)},
    {"fE_fontputs", SL_nativeArity(&fE_fontputs)},           {"fI_fontputsclip", SL_nativeArity(&fI_fontputsclip)},
    {"fD_fontcolor", SL_nativeArity(&fD_fontcolor)},         {"fJ_fontcolor6", SL_nativeArity(&fJ_fontcolor6)},
    {"fC_fontfixed", SL_nativeArity(&fC_fontfixed)},         {"fG_fonttabs", SL_nativeArity(&fG_fonttabs)},
    {"fG_fontputspara", SL_nativeArity(&fG_fontputspara)},   {"fF_fontputs4x8", SL_nativeArity(&fF_fontputs4x8)},
    {"fC_fontsetscale", SL_nativeArity(&fC_fontsetscale)},
};
static_assert(SL_nativeNamesFit(kNames));

// Owns the fonts; a null entry is an empty slot. Pointers from GLslcppFontSlot are borrowed and
// end with the next create or destroy on that slot.
std::unique_ptr<CXfont> gFonts[kSlFontSlots];

bool inRange(int slot) { return slot >= 0 && slot < kSlFontSlots; }
// The font of a slot; an empty or unknown slot is logged and gives null.
CXfont* font(const char* native, int slot) {
  CXfont* f = GLslcppFontSlot(slot);
  if (!f) D_safelog("%s: no font in slot %i\n", native, slot);
  return f;
}
}  // namespace
}  // namespace xsl_nat_font

// The silent lookup: a bad slot number and an empty slot both give null, without a log line.
CXfont* GLslcppFontSlot(int slot) {
  using namespace xsl_nat_font;
  return inRange(slot) ? gFonts[slot].get() : nullptr;
}

// Palette 0 goes to the shared create call, which also checks the slot.
void fC_fontcreate(int slot, uint32_t id) { fD_fontcreatepal(slot, id, 0); }
void fD_fontcreatepal(int slot, uint32_t id, uint32_t palette) {
  using namespace xsl_nat_font;
  if (!inRange(slot)) {
    D_safelog("fontcreate: font slot %i not in 0..%i\n", slot, kSlFontSlots - 1);
    return;
  }
  // Destroys the old font before the new one is built, so the two never exist together. Assigning
  // alone would construct the new font first.
  gFonts[slot].reset();
  gFonts[slot] = std::make_unique<CXfont>(id, palette);
}
void fB_fontdestroy(int slot) {
  using namespace xsl_nat_font;
  // Destroying an empty slot is harmless, and a number out of range is ignored without a log line.
  if (inRange(slot)) gFonts[slot].reset();
}
int fC_fontstrwidth(int slot, TXslString& text) {
  using namespace xsl_nat_font;
  CXfont* f = font("fontstrwidth", slot);
  return f ? f->width(text.text(), text.length) : 0;
}
int fB_fontstrheight(int slot) {
  using namespace xsl_nat_font;
  CXfont* f = font("fontstrheight", slot);
  return f ? f->lineHeight() : 0;
}
int fE_fontparaheight(int slot, TXslString& text, int width, int flags) {
  using namespace xsl_nat_font;
  CXfont* f = font("fontparaheight", slot);
  return f ? f->height(text.text(), text.length, unsigned(width), flags) : 0;
}
int fE_fontputs(int slot, int x, int y, TXslString& text) {
  using namespace xsl_nat_font;
  CXfont* f = font("fontputs", slot);
  return f ? f->puts(CXpoint{x, y}, text.text(), text.length) : 0;
}
int fI_fontputsclip(int slot, int x, int y, TXslString& text, int left, int top, int right, int bottom) {
  using namespace xsl_nat_font;
  CXfont* f = font("fontputsclip", slot);
  return f ? f->puts(CXpoint{x, y}, text.text(), CXrect{left, top, right, bottom}, text.length) : 0;
}
void fD_fontcolor(int slot, int index, int colourSlot) {
  using namespace xsl_nat_font;
  // The cast keeps the low 8 bits of the index, so 256 becomes 0.
  if (CXfont* f = font("fontcolor", slot)) f->color(uint8_t(index), colourSlot);
}
void fJ_fontcolor6(int slot, int i0, int i1, int i2, int i3, int i4, int i5, int n, int firstSlot) {
  using namespace xsl_nat_font;
  CXfont* f = font("fontcolor6", slot);
  if (!f) return;
  // The array below has six entries, so a larger n would make the font read past its end. With n =
  // 2 just i0 and i1 count.
  if (n < 0 || n > 6) {
    D_safelog("fontcolor6: count %i not in 0..6\n", n);
    return;
  }
  // All six are narrowed to bytes, whatever n is; the font is told how many to use.
  const unsigned char indices[6] = {uint8_t(i0), uint8_t(i1), uint8_t(i2), uint8_t(i3), uint8_t(i4), uint8_t(i5)};
  f->color(indices, n, firstSlot);
}
void fC_fontfixed(int slot, int flag) {
  using namespace xsl_nat_font;
  // Any nonzero flag turns fixed width on.
  if (CXfont* f = font("fontfixed", slot)) f->fixedWidth = flag != 0;
}
void fG_fonttabs(int slot, int count, int t0, int t1, int t2, int t3) {
  using namespace xsl_nat_font;
  CXfont* f = font("fonttabs", slot);
  if (!f) return;
  // The count says how many of the four tab arguments matter: count 2 with 40, 80, 0, 0 sets the
  // tabs {40, 80}. Count 0 passes an empty list.
  switch (count) {
    case 0:
      return f->setTab({});
    case 1:
      return f->setTab({t0});
    case 2:
      return f->setTab({t0, t1});
    case 3:
      return f->setTab({t0, t1, t2});
    case 4:
      return f->setTab({t0, t1, t2, t3});
    default:
      // A bad count leaves the font's present tabs in place.
      D_safelog("fonttabs: count %i not in 0..4\n", count);
  }
}
int fG_fontputspara(int slot, int x, int y, TXslString& text, int width, int flags) {
  using namespace xsl_nat_font;
  CXfont* f = font("fontputspara", slot);
  if (!f) return 0;
  // Starts as an empty rectangle at (x, y). The script supplies a width but no height, hence the 0
  // given to extent.
  CXrect box{x, y, x, y};
  box.extent(width, 0);
  return f->puts(box, text.text(), unsigned(flags), text.length);
}
void fF_fontputs4x8(int x, int y, TXslString& text, uint32_t colour, uint32_t background) {
  // The driver call takes a C string rather than a text with a length, so the script string is
  // converted first.
  GLfontPuts4x8(CXpoint{x, y}, TXslCText(text), colour, background);
}
void fC_fontsetscale(float x, float y) {
  // These are static members of CXfont: the scale applies to every slot, not to one font, and
  // stays until the next call.
  CXfont::texScaleX = x;
  CXfont::texScaleY = y;
}
