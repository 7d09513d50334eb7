// Pieces both software drivers share: the display sizes they offer, the display (window, flip chain and
// presenter), locking a surface with a bounded number of restores, and turning list, strip and fan calls (plain
// and flexible vertices) into single triangles.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "render/xrendertypes.h"

namespace platform {
class Surface;
class FlipChain;
class Presenter;
struct PixelFormat;
}  // namespace platform

namespace XSoft {

// A software driver's display: the window in full screen (or windowed), the flip chain of its primary surface,
// and the presenter that shows the chain's front in the window.
class Display {
 public:
  Display();
  ~Display();
  // Takes the window (full screen unless windowed) and makes a chain of width x height with 1 back buffer, or
  // 2 with the triple-buffering flag.
  void open(HWND hwnd, bool windowed, int width, int height, const platform::PixelFormat& format, int flags);
  // Lets the window go: the chain and the presenter end, the cursor shows again.
  void close();
  bool opened() const { return chain_ != nullptr; }
  platform::FlipChain& chain() { return *chain_; }

 private:
  std::unique_ptr<platform::Presenter> presenter_;
  std::unique_ptr<platform::FlipChain> chain_;
};

// Display sizes the software drivers enumerate: the window layer's modes unless a list was set.
std::vector<std::pair<unsigned, unsigned>> displaySizes();
void setDisplaySizes(std::vector<std::pair<unsigned, unsigned>> sizes);

// Locks a surface, restoring it a few times when lost; false (logged with the driver's name) when it stays lost.
bool lockSurface(platform::Surface& s, unsigned char*& px, unsigned& pitch, const char* driverName);
// Restores a lost surface a few times; false when it stays lost.
bool restoreSurface(platform::Surface& s);

// In view mode 2 every vertex is drawn white (written into the caller's vertex).
D3DTLVERTEX* whiteForViewMode2(D3DTLVERTEX* v);

// Triangles of a list, strip or fan over n vertex positions; a list's incomplete last triangle is ignored, and
// so is a triangle with a vertex the caller does not have (at gives null).
template <class Vertex, class Triangle>
void primitives(D3DPRIMITIVETYPE type, unsigned long n, Vertex&& at, Triangle&& triangle) {
  const auto draw = [&](unsigned long a, unsigned long b, unsigned long c) {
    const D3DTLVERTEX *va = at(a), *vb = at(b), *vc = at(c);
    if (va && vb && vc) triangle(*va, *vb, *vc);
  };
  if (type == kPrimTriangleList) {
    for (unsigned long i = 0; i + 2 < n; i += 3) draw(i, i + 1, i + 2);
  } else if (type == kPrimTriangleStrip && n > 2) {
    for (unsigned long i = 0; i + 2 < n; ++i) draw(i, i + 1, i + 2);
  } else if (type == kPrimTriangleFan && n > 2) {
    for (unsigned long i = 0; i + 2 < n; ++i) draw(0, i + 1, i + 2);
  }
}

// Draw and DrawIndex over a triangle function.
template <class Triangle>
void drawPlain(D3DPRIMITIVETYPE type, D3DTLVERTEX* v, unsigned long n, Triangle&& triangle) {
  if (!v) return;
  primitives(
      type, n, [&](unsigned long i) { return whiteForViewMode2(&v[i]); }, triangle);
}
template <class Triangle>
void drawIndexed(D3DPRIMITIVETYPE type, D3DTLVERTEX* v, unsigned long nv, unsigned short* idx, unsigned long ni,
                 Triangle&& triangle) {
  if (!v || !idx) return;
  primitives(
      type, ni, [&](unsigned long i) -> D3DTLVERTEX* { return idx[i] < nv ? whiteForViewMode2(&v[idx[i]]) : nullptr; },
      triangle);
}

// Flexible vertices with transformed positions as plain vertices with their first texture set; empty for other
// formats.
std::vector<D3DTLVERTEX> fromFlexible(unsigned fvf, const void* vertices, unsigned count);
// The same into `out` (its old contents replaced), so that a caller drawing many primitives reuses one buffer.
void fromFlexible(unsigned fvf, const void* vertices, unsigned count, std::vector<D3DTLVERTEX>& out);

}  // namespace XSoft
