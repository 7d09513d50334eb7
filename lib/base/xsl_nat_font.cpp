// Natives: bitmap fonts in ten script slots (made, measured, drawn, destroyed), the 4x8 debug font and the
// texture scale of font drawing through the driver.
#include <memory>

#include "base/xfont.h"
#include "base/xsl_natives.h"

namespace {
// Gives scripts bitmap fonts by slot number. Creating a font puts a CXfont in gFonts, which owns
// it. The measuring, drawing and colour natives reach it through font(), which raises the null
// error for an empty or out-of-range slot, while creating and destroying ignore a bad slot. The
// 4x8 text and the texture scale use no slot.
constexpr TXslNativeName kNames[] = {
    {"fC_fontcreate", SL_nativeArity(&fC_fontcreate)},       {"fD_fontcreatepal", SL_nativeArity(&fD_fontcreatepal)},
    {"fB_fontdestroy", SL_nativeArity(&fB_fontdestroy)},     {"fC_fontstrwidth", SL_nativeArity(&fC_fontstrwidth)},
    {"fB_fontstrheight", SL_nativeArity(&fB_fontstrheight)}, {"fE_fontparaheight", SL_nativeArity(&fE_fontparaheight)},
    {"fE_fontputs", SL_nativeArity(&fE_fontputs)},           {"fD_fontcolor", SL_nativeArity(&fD_fontcolor)},
    {"fF_fontputs4x8", SL_nativeArity(&fF_fontputs4x8)},     {"fC_fontsetscale", SL_nativeArity(&fC_fontsetscale)},
};
static_assert(SL_nativeNamesFit(kNames));

std::unique_ptr<CXfont> gFonts[kSlFontSlots];

bool inRange(int slot) { return slot >= 0 && slot < kSlFontSlots; }
// The font of a slot; an empty slot ends like a call on a null object.
CXfont& font(int slot) {
  CXfont* f = GLslcppFontSlot(slot);
  if (!f) SL_nullptr();
  return *f;
}
}  // namespace

// The slot keeps ownership: the pointer dangles once the slot is destroyed or filled again.
CXfont* GLslcppFontSlot(int slot) { return inRange(slot) ? gFonts[slot].get() : nullptr; }

void fC_fontcreate(int slot, uint32_t id) { fD_fontcreatepal(slot, id, 0); }
void fD_fontcreatepal(int slot, uint32_t id, uint32_t palette) {
  if (!inRange(slot)) return;
  // Frees the old font before the new one is built; assignment alone would have both alive for a
  // moment.
  gFonts[slot].reset();
  gFonts[slot] = std::make_unique<CXfont>(id, palette);
}
void fB_fontdestroy(int slot) {
  if (inRange(slot)) gFonts[slot].reset();
}
int fC_fontstrwidth(int slot, TXslString& text) { return font(slot).width(text.text(), text.length); }
int fB_fontstrheight(int slot) { return font(slot).lineHeight(); }
int fE_fontparaheight(int slot, TXslString& text, int width, int flags) {
  // A negative width wraps to a huge unsigned one: -1 becomes 4294967295.
  return font(slot).height(text.text(), text.length, unsigned(width), flags);
}
int fE_fontputs(int slot, int x, int y, TXslString& text) {
  return font(slot).puts(CXpoint{x, y}, text.text(), text.length);
}
// Only the low 8 bits of index survive, so 256 selects 0.
void fD_fontcolor(int slot, int index, int colourSlot) { font(slot).color(uint8_t(index), colourSlot); }
void fF_fontputs4x8(int x, int y, TXslString& text, uint32_t colour, uint32_t background) {
  GLfontPuts4x8(CXpoint{x, y}, TXslCText(text), colour, background);
}
void fC_fontsetscale(float x, float y) {
  // Static members: the scale belongs to no single slot.
  CXfont::texScaleX = x;
  CXfont::texScaleY = y;
}
