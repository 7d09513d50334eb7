// Debug drawing of the navigation graph: points as flat squares, edges as clipped lines, through the driver table.
#include "level/xnav_draw.h"

#include <algorithm>

#include "level/xnav.h"
#include "model/xclip.h"
#include "render/xrender.h"

namespace xnav_draw {
namespace {

// Renders the navigation graph straight from the GLnavPoint and GLnavEdge tables. GLnavDraw brings
// a copy of the camera transform up to date, hands its camera to the clipper, sets opaque
// untextured drawing, then makes one pass for the squares and one for the lines. drawSquare
// projects and clamps by hand, while drawLine leaves the cutting to the clipper, so the clip
// camera must be set before the first line. Only squareColor lives on between calls.
constexpr uint32_t kColorFlip = 0x00FF00FFu;

uint32_t squareColor = 0xFF00FFFFu;  // cyan and yellow by turns

D3DTLVERTEX screenVertex(float sx, float sy, float sz, float rhw, uint32_t color) {
  return {sx, sy, sz, rhw, color, 0u, 0.0f, 0.0f};
}

// The square of a view-space point: half a unit on each side in camera space (the view's y is scaled by the
// camera's y size), clamped to the screen rectangle. Nothing when the clamp leaves no area.
void drawSquare(const CXvec3& v, const CXmatCamera& c, uint32_t color) {
  const float rhw = 1.0f / v.z;
  const float scaleX = c[CXmatCamera::kScaleX], offsetX = c[CXmatCamera::kOffsetX];
  const float scaleY = c[CXmatCamera::kScaleY], offsetY = c[CXmatCamera::kOffsetY];
  const float halfY = 0.5f * c[CXmatCamera::kYSize];
  const float x0 = std::max((v.x - 0.5f) * rhw * scaleX + offsetX, offsetX - scaleX);
  const float x1 = std::min((v.x + 0.5f) * rhw * scaleX + offsetX, offsetX + scaleX);
  const float y0 = std::max((v.y - halfY) * rhw * scaleY + offsetY, offsetY - scaleY);
  const float y1 = std::min((v.y + halfY) * rhw * scaleY + offsetY, offsetY + scaleY);
  // A square wholly left of the screen has x1 below the clamped x0 and is dropped here.
  if (!(x0 < x1) || !(y0 < y1)) return;
  const float sz = rhw * c[CXmatCamera::kDepthScale] + c[CXmatCamera::kDepthOffset];
  D3DTLVERTEX quad[4] = {screenVertex(x0, y0, sz, rhw, color), screenVertex(x1, y0, sz, rhw, color),
                         screenVertex(x1, y1, sz, rhw, color), screenVertex(x0, y1, sz, rhw, color)};
  GLrenderFunc.Draw(kPrimTriangleFan, quad, 4);
}

bool hasEdgeTo(int from, int to) {
  const TXnavPoint& p = GLnavPoint[from];
  for (int k = 0; k < p.edgeCount; ++k)
    if (GLnavEdge[p.firstEdge + k].target == to) return true;
  return false;
}

void drawLine(const CXvec3& a, const CXvec3& b, const CXmatCamera& c, uint32_t color) {
  TXclipVec ends[2]{};
  ends[0].p = a;
  ends[1].p = b;
  TXclipPoly segment{};
  segment.n = 2;
  segment.v[0] = &ends[0];
  segment.v[1] = &ends[1];
  // The ends are read back through the returned polygon, not from ends[], so the clipped positions
  // are the ones drawn.
  const TXclipPoly* kept = GLclipLines(&segment, 0);
  if (kept == nullptr) return;
  D3DTLVERTEX line[2];
  for (int i = 0; i < 2; ++i) {
    kept->v[i]->toD3D(&line[i], &c, 0);
    line[i].color = color;
    line[i].specular = 0;
    line[i].tu = line[i].tv = 0.0f;
  }
  GLrenderFunc.Draw(kPrimLineList, line, 2);
}

}  // namespace
}  // namespace xnav_draw

void GLnavDraw(const CXmatTransform3& camera) {
  using namespace xnav_draw;
  // The XOR turns 0xFF00FFFF into 0xFFFFFF00 and back; the alpha byte stays 0xFF.
  squareColor ^= kColorFlip;
  CXmatTransform3 t = camera;
  t.update(CXmatTransform3::kO2V);
  const CXmatCamera& c = *t.camera;
  GLclipSetCamera(&c);
  GLrenderFunc.StateZWrite(true);
  GLrenderFunc.StateTexture(0, 0);
  GLrenderFunc.StateAlphaBlend(kBlendOne, kBlendZero);
  GLrenderFunc.StateShading(false);

  const int n = GLnavPointCount();
  for (int i = 0; i < n; ++i) {
    const CXvec3 inCamera = t.O2C * GLnavPoint[i].pos;
    // This test must come before drawSquare, which divides by the depth.
    if (inCamera.z < c[CXmatCamera::kNear] || inCamera.z > c[CXmatCamera::kFar]) continue;
    drawSquare(t.O2V * GLnavPoint[i].pos, c, squareColor);
  }
  for (int i = 0; i < n; ++i) {
    const TXnavPoint& p = GLnavPoint[i];
    for (int k = 0; k < p.edgeCount; ++k) {
      const TXnavEdge& e = GLnavEdge[p.firstEdge + k];
      if (e.target < 0 || e.target >= n) continue;
      // With edges 2 to 5 and 5 to 2, the line was already drawn at i = 2, so it is skipped at i =
      // 5; its colour therefore comes from the flags of the edge leaving point 2.
      if (e.target < i && hasEdgeTo(e.target, i)) continue;
      const uint32_t color = e.flags != 0 ? kNavDrawFlaggedEdge : kNavDrawPlainEdge;
      drawLine(t.O2V * p.pos, t.O2V * GLnavPoint[e.target].pos, c, color);
    }
  }
}
