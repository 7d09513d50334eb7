// Pieces both software drivers share: display sizes, the display, bounded surface restores, flexible vertices.
#include "render/soft/xrender_softdrv.h"

#include <cstring>
#include <optional>

#include "debug/lib/libmain.h"
#include "platform/present.h"
#include "platform/surface.h"
#include "platform/window.h"
#include "render/xdxhelp.h"
#include "render/xrender.h"

namespace XSoft {

namespace {

constexpr int kLostRetries = 3;

// The list is built on first use. An empty optional means no list was set, while a set list with
// no entries still counts as set, so displaySizes then returns no sizes at all.
std::optional<std::vector<std::pair<unsigned, unsigned>>>& setSizes() {
  static std::optional<std::vector<std::pair<unsigned, unsigned>>> s;
  return s;
}

}  // namespace

std::vector<std::pair<unsigned, unsigned>> displaySizes() {
  if (setSizes()) return *setSizes();
  std::vector<std::pair<unsigned, unsigned>> sizes;
  // Sizes of zero or less are dropped before the cast, since a negative one would become a huge
  // unsigned value.
  for (const platform::DisplayMode& m : platform::windowSystem().displayModes())
    if (m.width > 0 && m.height > 0) sizes.emplace_back(unsigned(m.width), unsigned(m.height));
  return sizes;
}

void setDisplaySizes(std::vector<std::pair<unsigned, unsigned>> sizes) { setSizes() = std::move(sizes); }

Display::Display() = default;
// At program end only the chain and the presenter go (in that order); the window layer may be gone already.
Display::~Display() = default;

void Display::open(HWND hwnd, bool windowed, int width, int height, const platform::PixelFormat& format, int flags) {
  close();
  GLdxhelpInitDD(hwnd, windowed, unsigned(width), unsigned(height));
  if (windowed) platform::windowSystem().showCursor(true);
  // The presenter must exist before the chain, whose callback reaches it through this object; the
  // Display must therefore outlive its chain.
  presenter_ = platform::presenterProvider().open(hwnd, width, height, format);
  chain_ = std::make_unique<platform::FlipChain>(width, height, format, (flags & kRenderTriple) ? 2 : 1,
                                                 [this](const platform::Surface& s) { presenter_->present(s); });
}

void Display::close() {
  // Without a chain there is nothing to undo, so open can call this the first time and repeated
  // calls do nothing.
  if (!chain_) return;
  // The chain goes first because its callback dereferences presenter_.
  chain_.reset();
  presenter_.reset();
  GLxassertDD(nullptr);
  platform::windowSystem().showCursor(true);
}

bool lockSurface(platform::Surface& s, unsigned char*& px, unsigned& pitch, const char* driverName) {
  for (int i = 0; i < kLostRetries; ++i) {
    const platform::SurfaceResult r = s.lock(px, pitch);
    if (r == platform::SurfaceResult::ok) return true;
    // Only a lost surface is worth restoring; any other failure ends the attempts at once.
    if (r != platform::SurfaceResult::lost) break;
    s.restore();
  }
  D_safelog("%s: Fläche bleibt verloren, Bild ausgelassen\n", driverName);
  return false;
}

bool restoreSurface(platform::Surface& s) {
  for (int i = 0; i < kLostRetries && s.lost(); ++i) s.restore();
  return !s.lost();
}

D3DTLVERTEX* whiteForViewMode2(D3DTLVERTEX* v) {
  if (XRender::viewMode == 2) v->color = 0x08FFFFFF, v->specular = 0;
  return v;
}

std::vector<D3DTLVERTEX> fromFlexible(unsigned fvf, const void* vertices, unsigned count) {
  std::vector<D3DTLVERTEX> out;
  fromFlexible(fvf, vertices, count, out);
  return out;
}

void fromFlexible(unsigned fvf, const void* vertices, unsigned count, std::vector<D3DTLVERTEX>& out) {
  // Clearing before the checks means rejected input leaves an empty list, not the previous call's
  // vertices.
  out.clear();
  if ((fvf & 0xE) != kFvfXyzRhw || !vertices) return;
  out.reserve(count);
  const unsigned words = GLdxhelpFVFwords(fvf);
  const auto* w = static_cast<const uint32_t*>(vertices);
  for (unsigned i = 0; i < count; ++i, w += words) {
    D3DTLVERTEX v{};
    std::memcpy(&v.sx, w, 16);
    // Optional fields follow the four position words in a fixed order: with diffuse and specular
    // the colour is word 4, the specular word 5 and the texture pair starts at word 6; without
    // both it starts at word 4.
    unsigned at = 4;
    v.color = 0xFFFFFFFF;
    if (fvf & kFvfDiffuse) v.color = w[at++];
    if (fvf & kFvfSpecular) v.specular = w[at++];
    if (((fvf >> kFvfTexCountShift) & 15) > 0) std::memcpy(&v.tu, w + at, 8);
    out.push_back(v);
  }
}

}  // namespace XSoft
