// The engine's text output for the HUD screens and the seam tests replace it through; the lines put during the
// views, kept until the frame can take them.
#include "game/scripts/menu/sl_hud_text.h"

#include <memory>
#include <string>
#include <vector>

#include "data/xbit.h"
#include "render/xbuf.h"
#include "render/xfont.h"
#include "render/xrender.h"

namespace sl_hud_text {
namespace {

struct KeptLine {
  int font, x, y;
  float scaleX, scaleY;
  std::string text;
};
// A frame's lines; more than a screen could hold means nobody writes them out (a view drawn without a frame).
constexpr size_t kKeptLinesMax = 512;
std::vector<KeptLine>& kept() {
  static std::vector<KeptLine> lines;
  return lines;
}
float gScaleX = 1.0f, gScaleY = 1.0f;  // the scale last set through the output

// Into the frame the game font draws through colour table 0: a run without it (a bare test level) shows no text.
void enginePuts(int font, int x, int y, TXslString& text) {
  if (!CXfont::curDefault) {
    if (kept().size() < kKeptLinesMax) kept().push_back({font, x, y, gScaleX, gScaleY, {text.text(), text.length}});
    return;
  }
  if (!GLbitExist(kBitColourTableId, 0)) return;
  fE_fontputs(font, x, y, text);
}
void engineScale(float x, float y) {
  gScaleX = x, gScaleY = y;
  fC_fontsetscale(x, y);
}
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
}  // namespace sl_hud_text

const TXhudTextOut& GLhudTextOut() { return *sl_hud_text::gOut; }
void GLhudSetTextOut(const TXhudTextOut* out) {
  using namespace sl_hud_text;
  gOut = out ? out : &kEngine;
}

void GLhudGridScale(float heightFactor) {
  using namespace sl_hud_text;
  unsigned w = 0, h = 0;
  gOut->screenSize(w, h);
  gOut->setScale(float(w) / kHudGridWidth, float(h) * heightFactor / kHudGridHeight);
}

size_t GLhudKeptTextCount() { return sl_hud_text::kept().size(); }

void GLhudWriteKeptText() {
  using namespace sl_hud_text;
  std::vector<KeptLine>& lines = kept();
  if (lines.empty()) return;
  std::unique_ptr<CXbuf> buf = GLrenderFunc.GetBackBuffer();
  if (buf && GLbitExist(kBitColourTableId, 0)) {
    buf->lock();
    CXfont::curDefault = buf.get();
    for (const KeptLine& line : lines) {
      fC_fontsetscale(line.scaleX, line.scaleY);
      fE_fontputs(line.font, line.x, line.y, *SL_strtemp(line.text.data(), line.text.size()));
    }
    fC_fontsetscale(gScaleX, gScaleY);
    CXfont::curDefault = nullptr;
    buf->unlock();
  }
  lines.clear();
}
