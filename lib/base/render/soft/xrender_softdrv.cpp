// Pieces both software drivers share: display sizes, bounded surface restores, flexible vertices.
#include "render/soft/xrender_softdrv.h"

#include <cstring>

#include "debug/lib/libmain.h"
#include "platform/surface.h"
#include "render/xdxhelp.h"
#include "render/xrender.h"

namespace XSoft {

namespace {
constexpr int kLostRetries = 3;
}

std::vector<std::pair<unsigned, unsigned>>& displaySizes() {
  static std::vector<std::pair<unsigned, unsigned>> s = {{640, 480}, {800, 600},  {1024, 768},
                                                         {640, 400}, {1280, 720}, {1920, 1080}};
  return s;
}

bool lockSurface(platform::Surface& s, unsigned char*& px, unsigned& pitch, const char* driverName) {
  for (int i = 0; i < kLostRetries; ++i) {
    const platform::SurfaceResult r = s.lock(px, pitch);
    if (r == platform::SurfaceResult::ok) return true;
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
  if ((fvf & 0xE) != kFvfXyzRhw || !vertices) return out;
  const unsigned words = GLdxhelpFVFwords(fvf);
  const auto* w = static_cast<const uint32_t*>(vertices);
  for (unsigned i = 0; i < count; ++i, w += words) {
    D3DTLVERTEX v{};
    std::memcpy(&v.sx, w, 16);
    unsigned at = 4;
    v.color = 0xFFFFFFFF;
    if (fvf & kFvfDiffuse) v.color = w[at++];
    if (fvf & kFvfSpecular) v.specular = w[at++];
    if (((fvf >> kFvfTexCountShift) & 15) > 0) std::memcpy(&v.tu, w + at, 8);
    out.push_back(v);
  }
  return out;
}

}  // namespace XSoft
