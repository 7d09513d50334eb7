// The engine's text output for the HUD screens and the seam tests replace it through.
#include "game/scripts/menu/sl_hud_text.h"

#include "data/xbit.h"
#include "render/xfont.h"
#include "render/xrender.h"

namespace {

// Into the frame the game font draws through colour table 0: a run without it (a bare test level) shows no text.
void enginePuts(int font, int x, int y, TXslString& text) {
  if (CXfont::curDefault && !GLbitExist(kBitColourTableId, 0)) return;
  fE_fontputs(font, x, y, text);
}
void engineScale(float x, float y) { fC_fontsetscale(x, y); }
void engineSize(unsigned& width, unsigned& height) {
  width = unsigned(kHudGridWidth), height = unsigned(kHudGridHeight);
  unsigned w = 0, h = 0;
  if (GLrenderFunc.Size) GLrenderFunc.Size(w, h);
  if (w != 0 && h != 0) width = w, height = h;  // a driver not yet started keeps the grid's size
}
int engineHeight(int font) { return GLslcppFontSlot(font) ? fB_fontstrheight(font) : 0; }

constexpr TXhudTextOut kEngine{&enginePuts, &engineScale, &engineSize, &engineHeight};
const TXhudTextOut* gOut = &kEngine;

}  // namespace

const TXhudTextOut& GLhudTextOut() { return *gOut; }
void GLhudSetTextOut(const TXhudTextOut* out) { gOut = out ? out : &kEngine; }

void GLhudGridScale(float heightFactor) {
  unsigned w = 0, h = 0;
  gOut->screenSize(w, h);
  gOut->setScale(float(w) / kHudGridWidth, float(h) * heightFactor / kHudGridHeight);
}
