// Lens flares (pixel test against the drawn frame or a line test through the level) and particle squares cut to
// the screen.
#include "level/xlev1_flare.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "debug/lib/libmain.h"
#include "level/xlev1_cd.h"
#include "level/xlev1_draw.h"
#include "level/xlev1_drawblock.h"
#include "model/xclip.h"
#include "render/xbuf.h"
#include "render/xrender.h"

namespace xlev1_flare {
namespace {

// A flare that may be seen this frame.
struct Candidate {
  CXvec3 view;
  // Half the width of the square per unit of depth, so multiplying it by a distance gives the half
  // width there.
  float size;
  // Pixel to probe; stays 0, 0 for a flare off the screen, which the pixel test skips.
  int x, y;
  // What the frame held at that pixel before the marker was written.
  uint32_t saved;
  bool onScreen, visible;
  CXvec3 eye, point;  // room space, for the line test
  uint32_t texture;
  // Copied as a pointer from the block's transform, so that camera must stay alive until the
  // flares are drawn.
  const CXmatCamera* camera;
};

// Starts from 0 so that a 2-byte pixel leaves the upper half clear and compares equal to 0xFFFF.
// The offset counts from the frame's origin, although a single pixel is locked.
uint32_t readPixel(const CXbuf& b, int x, int y, int bytes) {
  uint32_t v = 0;
  std::memcpy(&v, b.data + size_t(y) * b.pitch + size_t(x) * size_t(bytes), size_t(bytes));
  return v;
}
void writePixel(CXbuf& b, int x, int y, int bytes, uint32_t v) {
  std::memcpy(b.data + size_t(y) * b.pitch + size_t(x) * size_t(bytes), &v, size_t(bytes));
}

// Gathers the flares of one room block that lie between the near and far planes and have a size.
// Those outside the screen are kept too, because their square may still reach into it.
void collect(const TXlev1Loaded& loaded, const TXlev1BlockInfo& info, std::vector<Candidate>& out) {
  const CXlev1View& v = loaded.level;
  if (!v.blocks().has(info.block) || info.block >= v.header().roomBlocks) return;
  const TXlev1Block& b = v.blocks()[info.block];
  if (b.flareCount <= 0) return;
  CXmatTransform3 t = info.transform;
  // Works on a copy of the transform, so the caller's block info is not changed by the update.
  t.flags = 0;
  t.update(CXmatTransform3::kO2C | CXmatTransform3::kO2V | CXmatTransform3::kC2O);
  const CXmatCamera& c = *t.camera;
  // A point is on screen while x / z lies between -1 and 1, so the edges are offset minus and plus
  // scale: 320 and 320 give 0 to 640.
  const float left = c[CXmatCamera::kOffsetX] - c[CXmatCamera::kScaleX];
  const float right = c[CXmatCamera::kOffsetX] + c[CXmatCamera::kScaleX];
  const float top = c[CXmatCamera::kOffsetY] - c[CXmatCamera::kScaleY];
  const float bottom = c[CXmatCamera::kOffsetY] + c[CXmatCamera::kScaleY];
  for (const TXlev1Flare& f : v.flares().range(b.firstFlare, b.flareCount)) {
    const TXlev1Vertex& p = v.vertices()[f.vertex];
    const CXvec3 point{p.x, p.y, p.z};
    const CXvec3 view = t.O2V * point;
    // The negated form also drops a NaN depth, and the divisions by view.z below rely on this
    // test.
    if (!(view.z > c[CXmatCamera::kNear] && view.z < c[CXmatCamera::kFar])) continue;
    const float s = GLlev1FlareSize(f, view.z);
    if (!(s > 0.0f)) continue;
    // With scale and offset 320, a point at x = 1 and z = 2 lands at 0.5 * 320 + 320 = 480.
    const float sx = view.x / view.z * c[CXmatCamera::kScaleX] + c[CXmatCamera::kOffsetX];
    const float sy = view.y / view.z * c[CXmatCamera::kScaleY] + c[CXmatCamera::kOffsetY];
    Candidate k{};
    k.view = view, k.size = s;
    // Right and bottom edges are excluded, as a pixel at x = 640 would lie outside a frame 640
    // wide.
    k.onScreen = sx >= left && sx < right && sy >= top && sy < bottom;
    // Converted just for flares on screen: a float far outside the range of int has no defined
    // conversion.
    k.x = k.onScreen ? int(sx) : 0, k.y = k.onScreen ? int(sy) : 0;
    k.eye = t.C2O.translation(), k.point = point;
    k.texture = f.texture, k.camera = t.camera;
    out.push_back(k);
  }
}

// The probe's pixel alone is locked: on a driver whose back buffer stands for a GPU target a whole-frame lock
// moves the frame both ways, twice a frame.
bool lockProbe(CXbuf& back, const Candidate& c) {
  back.lock(CXrect{c.x, c.y, c.x + 1, c.y + 1});
  return back.data != nullptr;
}

// False when the back buffer's pixels cannot answer (a format other than 16 or 32 bits).
bool pixelTest(std::vector<Candidate>& cs) {
  // Works in three passes: mark the flare's pixel with all ones, draw a black point there at the
  // flare's depth, then see whether the marker is gone. The middle pass has to run with the pixels
  // unlocked, since it draws into the same buffer.
  std::unique_ptr<CXbuf> back = GLrenderFunc.GetBackBuffer();
  const int bytes = back && back->surface ? back->surface->format().bytes() : 0;
  // Without a back buffer the result is true and `visible` stays false, so flares on screen are
  // not drawn; an unsuitable pixel size gives false and sends them to the line test.
  if (bytes != 2 && bytes != 4) return !(back && back->surface);
  const uint32_t ones = bytes == 2 ? 0xFFFFu : 0xFFFFFFFFu;
  const auto inside = [&](const Candidate& c) {
    return c.x >= 0 && c.y >= 0 && c.x < back->width && c.y < back->height;
  };
  for (Candidate& c : cs) {
    if (!c.onScreen || !inside(c)) continue;
    if (!lockProbe(*back, c)) return true;
    c.saved = readPixel(*back, c.x, c.y, bytes), writePixel(*back, c.x, c.y, bytes, ones);
    back->unlock();
  }
  GLrenderFunc.StateFog(0);
  GLrenderFunc.StateAlphaBlend(2, 1);
  GLrenderFunc.StateZRead(4);
  GLrenderFunc.StateZWrite(false);
  GLrenderFunc.alphaSort(0);
  GLrenderFunc.StateAlphaTest(5, -1);
  GLrenderFunc.StateTexture(0, 0);
  for (const Candidate& c : cs) {
    if (!c.onScreen || !inside(c)) continue;
    const CXmatCamera& cam = *c.camera;
    // Brought one unit nearer so that the surface the flare sits on does not hide its own probe,
    // but never in front of the near plane.
    const float z = std::max(c.view.z - 1.0f, cam[CXmatCamera::kNear]);
    D3DTLVERTEX p{};
    p.sx = float(c.x), p.sy = float(c.y);
    p.rhw = 1.0f / z;
    p.sz = p.rhw * cam[CXmatCamera::kDepthScale] + cam[CXmatCamera::kDepthOffset];
    // Black, because it has to differ from the all-ones marker in both pixel sizes.
    p.color = 0xFF000000u;
    GLrenderFunc.Draw(kPrimPointList, &p, 1);
  }
  for (Candidate& c : cs) {
    if (!c.onScreen || !inside(c)) continue;
    if (!lockProbe(*back, c)) return true;
    // A changed pixel means the point passed the depth comparison, so nothing drawn earlier covers
    // the flare.
    c.visible = readPixel(*back, c.x, c.y, bytes) != ones;
    writePixel(*back, c.x, c.y, bytes, c.saved);
    back->unlock();
  }
  return true;
}

// Draws a square facing the camera on the near plane. Only the texture is set here; blending and
// depth states must already be in place from GLlev1DrawLensflares().
void drawFlare(const Candidate& c) {
  const CXmatCamera& cam = *c.camera;
  const float nearDistance = cam[CXmatCamera::kNear];
  // Sliding the centre along its line of sight keeps its place on screen: (2, 1, 4) with near 1
  // becomes (0.5, 0.25, 1).
  const CXvec3 centre = c.view * (nearDistance / c.view.z);
  const float half = c.size * nearDistance, halfY = half * cam[CXmatCamera::kYSize];
  TXclipVec v[4];
  TXclipPoly poly;
  poly.n = 4;
  const float dx[4] = {-1, 1, 1, -1}, dy[4] = {-1, -1, 1, 1};
  for (int k = 0; k < 4; ++k) {
    v[k] = TXclipVec{};
    v[k].p = {centre.x + dx[k] * half, centre.y + dy[k] * halfY, nearDistance};
    v[k].u = dx[k] > 0 ? 1.0f : 0.0f, v[k].v = dy[k] > 0 ? 1.0f : 0.0f;
    std::fill(v[k].color, v[k].color + 4, 1.0f);
    poly.v[k] = &v[k];
  }
  // The clipper works with the camera set last, so this has to come before the clip call.
  GLclipSetCamera(c.camera);
  const TXclipPoly* r = GLclipPoly(&poly, kClipLerpUV | kClipLerpColor);
  // Nothing is left of a square that lies wholly outside the view.
  if (!r) return;
  D3DTLVERTEX out[kClipPolyCapacity];
  for (int k = 0; k < r->n; ++k) {
    r->v[k]->toD3D(&out[k], c.camera, 3);
    out[k].specular = 0;
  }
  GLrenderFunc.StateTexture(c.texture, 0);
  GLrenderFunc.Draw(kPrimTriangleFan, out, unsigned(r->n));
}

}  // namespace
}  // namespace xlev1_flare

// Linear between depths 1 and 10, constant below 1 and falling as 1 / z beyond 10, with no jump at
// either joint. For size1 = 2 and size10 = 0.5, depth 4 gives 2 - 1.5 * 3 / 9 = 1.5 and depth 20
// gives 0.25.
float GLlev1FlareSize(const TXlev1Flare& f, float z) {
  if (z <= 1.0f) return f.size1;
  if (z > 10.0f) return f.size10 * 10.0f / z;
  return f.size1 + (f.size10 - f.size1) * (z - 1.0f) / 9.0f;
}

int GLlev1DrawLensflares(const TXlev1Loaded& loaded, const TXlev1BlockInfo* blocks, int count) {
  using namespace xlev1_flare;
  std::vector<Candidate> cs;
  for (int b = 0; b < count; ++b) collect(loaded, blocks[b], cs);
  // Leaves before any render state is touched.
  if (cs.empty()) return 0;
  // A back buffer of another pixel format (KRX's 8-bit indices) cannot hold the probe's marker: there flares on
  // screen take the line test too, as those off screen do.
  bool lineTestOnScreen = false;
  // The back buffer is fetched and locked only if some flare has a pixel to probe.
  if (std::any_of(cs.begin(), cs.end(), [](const Candidate& c) { return c.onScreen; }))
    lineTestOnScreen = !pixelTest(cs);
  // A result of 1 or more means the line from the eye got all the way to the flare.
  for (Candidate& c : cs)
    if (!c.onScreen || lineTestOnScreen)
      c.visible = GLlev1CDlineThroughLevel(loaded, c.eye, c.point - c.eye, 0, nullptr, nullptr, nullptr) >= 1.0f;
  // Set after the visibility tests, because the pixel test leaves its own states behind.
  GLrenderFunc.StateFog(0);
  GLrenderFunc.StateAlphaBlend(2, 2);
  GLrenderFunc.StateZRead(8);
  GLrenderFunc.StateZWrite(false);
  GLrenderFunc.StateTexAddress(1);
  GLrenderFunc.alphaSort(2);
  GLrenderFunc.StateAlphaTest(5, -1);
  int drawn = 0;
  // Counts the flares found visible, including one whose square is then clipped away entirely.
  for (const Candidate& c : cs)
    if (c.visible) drawFlare(c), ++drawn;
  return drawn;
}

namespace xlev1_flare {
namespace {

// Shared by all particle calls: vertices collect here until flush() hands them over, so states
// must not change while any are waiting.
D3DTLVERTEX batch[kParticleBatch];
int batchUsed = 0;

void flush() {
  if (batchUsed) GLrenderFunc.Draw(kPrimTriangleList, batch, unsigned(batchUsed));
  batchUsed = 0;
}

// Translucent squares leave the depth buffer alone so that they do not cut holes into each other
// where they overlap. The inverse alpha flag has an effect in that case only.
void particleStates(unsigned texture, unsigned flags) {
  const bool translucent = (GLlev1TextureFlags(texture) & kTextureTranslucent) || (flags & kParticleForceBlend);
  if (translucent) {
    GLrenderFunc.StateZWrite(false);
    GLrenderFunc.StateAlphaBlend(5, flags & kParticleInverseAlpha ? 6 : 2);
  } else {
    GLrenderFunc.StateZWrite(true);
    GLrenderFunc.StateAlphaBlend(2, 1);
  }
  GLrenderFunc.StateZRead(4);
  GLrenderFunc.StateTexture(texture, 0);
  GLrenderFunc.StateShading(false);
  GLrenderFunc.StateVertexAlpha(true);
  GLrenderFunc.alphaSort(2);
  GLrenderFunc.StateAlphaTest(5, -1);
  GLrenderFunc.StateFog(0);
}

// One edge range [a, b] of the square cut to [lo, hi] with its texture range moved in proportion.
bool cut(float& a, float& b, float& ta, float& tb, float lo, float hi) {
  // Ranges that merely touch the limit count as outside. Past this line a cut side implies b > a,
  // so the divisions below never meet a zero span.
  if (b <= lo || a >= hi) return false;
  // The starting values are kept because both cuts must use the uncut range. Cutting -10 to 30 to
  // the limits 0 to 20, with texture 0 to 1, gives 10 / 40 = 0.25 and 30 / 40 = 0.75.
  const float a0 = a, ta0 = ta, span = b - a, dt = tb - ta;
  if (a0 < lo) ta = ta0 + dt * (lo - a0) / span, a = lo;
  if (b > hi) tb = ta0 + dt * (hi - a0) / span, b = hi;
  return true;
}

}  // namespace
}  // namespace xlev1_flare

void GLparticleDraw(unsigned textureId, float size, unsigned colour, unsigned flags, const CXmatTransform3& placement,
                    int count, const float* particles, int stride) {
  using namespace xlev1_flare;
  // Two argument values act as switches: colour 0xFFFFFFFF and a negative size mean that the
  // particles bring their own.
  const bool ownColour = colour == 0xFFFFFFFFu, ownSize = size < 0.0f;
  // Floats read per particle, 3 to 5: position, then colour if present, then size if present. The
  // stride is counted in floats too and may be larger.
  const int record = 3 + int(ownColour) + int(ownSize);
  if (count <= 0 || !particles) return;
  if (stride < record) {
    D_safelog("GLparticleDraw: stride %i shorter than a particle of %i floats\n", stride, record);
    return;
  }
  particleStates(textureId, flags);
  CXmatTransform3 t = placement;
  t.update(CXmatTransform3::kO2C | CXmatTransform3::kO2V);
  const CXmatCamera& c = *t.camera;
  const float left = c[CXmatCamera::kOffsetX] - c[CXmatCamera::kScaleX];
  const float right = c[CXmatCamera::kOffsetX] + c[CXmatCamera::kScaleX];
  const float top = c[CXmatCamera::kOffsetY] - c[CXmatCamera::kScaleY];
  const float bottom = c[CXmatCamera::kOffsetY] + c[CXmatCamera::kScaleY];
  batchUsed = 0;
  // Runs from the last particle to the first, so the first in the array is drawn last.
  for (int i = count - 1; i >= 0; --i) {
    const float* p = particles + size_t(i) * size_t(stride);
    const CXvec3 view = t.O2V * CXvec3{p[0], p[1], p[2]};
    if (!(view.z >= c[CXmatCamera::kNear] && view.z <= c[CXmatCamera::kFar])) continue;
    uint32_t col = colour;
    // The slot holds the bits of a packed colour, not a number, so they are copied unconverted.
    if (ownColour) std::memcpy(&col, p + 3, 4);
    // Sits at index 4 behind an own colour, otherwise at index 3. It is half the width of the
    // square.
    const float h = ownSize ? p[3 + int(ownColour)] : size;
    const float hy = h * c[CXmatCamera::kYSize];
    // Skips squares outside the view before the division: x = -5 with h = 1 at z = 3 has its right
    // edge at -4, left of -3.
    if (view.x + h < -view.z || view.x - h > view.z || view.y + hy < -view.z || view.y - hy > view.z) continue;
    const float w = 1.0f / view.z;
    float x0 = (view.x - h) * w * c[CXmatCamera::kScaleX] + c[CXmatCamera::kOffsetX];
    float x1 = (view.x + h) * w * c[CXmatCamera::kScaleX] + c[CXmatCamera::kOffsetX];
    float y0 = (view.y - hy) * w * c[CXmatCamera::kScaleY] + c[CXmatCamera::kOffsetY];
    float y1 = (view.y + hy) * w * c[CXmatCamera::kScaleY] + c[CXmatCamera::kOffsetY];
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    // The square faces the camera at one depth, so cutting its screen edges is enough and no
    // polygon clipping is needed.
    if (!cut(x0, x1, u0, u1, left, right) || !cut(y0, y1, v0, v1, top, bottom)) continue;
    const float depth = w * c[CXmatCamera::kDepthScale] + c[CXmatCamera::kDepthOffset];
    const auto vertex = [&](float x, float y, float u, float v) { return D3DTLVERTEX{x, y, depth, w, col, 0, u, v}; };
    // Two triangles that share the corners (x0, y0) and (x1, y1).
    const D3DTLVERTEX quad[6] = {vertex(x0, y0, u0, v0), vertex(x1, y0, u1, v0), vertex(x1, y1, u1, v1),
                                 vertex(x0, y0, u0, v0), vertex(x1, y1, u1, v1), vertex(x0, y1, u0, v1)};
    // Keeps the copy below inside the array even if its capacity is not a multiple of 6.
    if (batchUsed + 6 > kParticleBatch) flush();
    std::copy(quad, quad + 6, batch + batchUsed);
    batchUsed += 6;
    if (batchUsed == kParticleBatch) flush();
  }
  // Sends the remainder; without it the last squares would be lost, since the next call starts by
  // emptying the batch.
  flush();
}
