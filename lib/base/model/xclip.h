// View-space clipping: the clipper's camera values, vertex outcodes, polygon and segment clipping against the view
// pyramid, the near and far distances and the user planes, clipping against one arbitrary plane, and the
// interpolation and projection of clip vertices.
#pragma once

#include <cstdint>

#include "math/xvector.h"

struct D3DTLVERTEX;

// Outcode bits of a clip vertex.
inline constexpr unsigned kClipRight = 0x1;         // x > z (projected: x > 1)
inline constexpr unsigned kClipLeft = 0x2;          // x < -z (projected: x < -1)
inline constexpr unsigned kClipTop = 0x4;           // y > z (projected: y > 1)
inline constexpr unsigned kClipBottom = 0x8;        // y < -z (projected: y < -1)
inline constexpr unsigned kClipNear = 0x10;         // z < near, or z not a number
inline constexpr unsigned kClipFar = 0x20;          // z > far
inline constexpr unsigned kClipProjected = 0x80;    // projected for the driver; never part of a clip decision
inline constexpr unsigned kClipUser0 = 0x100;       // user plane k is 0x100 << k
inline constexpr unsigned kClipUserMask = 0xff00;   // all eight user planes
inline constexpr unsigned kClipPlane = 0x80000000;  // outside the single plane of the plane form
inline constexpr int kClipUserPlanes = 8;

// Interpolation flags of the clip functions.
inline constexpr unsigned kClipLerpUV = 0x1;
inline constexpr unsigned kClipLerpColor = 0x2;
inline constexpr unsigned kClipKeepSpecular = 0x4;  // the specular colour is not interpolated
inline constexpr unsigned kClipHaveOutcodes = 0x8;  // outcodes already stored in the vertices
inline constexpr unsigned kClipLerpUV2 = 0x10;
inline constexpr unsigned kClipProjectedForm = 0x40;  // x and y already divided by z

// The largest polygon a caller may hand in (a level polygon's vertex limit) and the room of a result: one new
// vertex per clip plane on top of that.
inline constexpr int kClipMaxInputVertices = 90;
inline constexpr int kClipPolyCapacity = kClipMaxInputVertices + 6 + kClipUserPlanes;

// A clip vertex, 16 words. Colours are blue, green, red, alpha with 1.0 full.
struct TXclipVec {
  CXvec3 p;
  float u, v;
  float u2, v2;
  float color[4];
  float specular[4];
  uint32_t outcode;

  // Projects the vertex for the driver with the camera's projection values: u, v with flag 1, colour with flag 2,
  // specular colour with flag 4. Sets outcode bit 0x80.
  void toD3D(D3DTLVERTEX* out, const CXmatCamera* camera, unsigned flags);
  // Packs four floats (1.0 = 255, clamped) into one word, the first lowest.
  static void toUnsigned(unsigned* out, const float* channels);
};
static_assert(sizeof(TXclipVec) == 16 * 4);

// A polygon (or a segment: two vertices) as a count and vertex pointers.
struct TXclipPoly {
  int n;
  TXclipVec* v[kClipPolyCapacity];
};
static_assert(sizeof(TXclipPoly) == 8 + kClipPolyCapacity * sizeof(TXclipVec*));

// The clipper's state: set from the camera, user planes set by a caller that wants them.
extern float GLclipNear;
extern float GLclipFar;
extern CXvec3 GLclipCamAdd;     // projection offsets x, y, depth
extern CXvec3 GLclipCamInvMul;  // reciprocals of the projection scales x, y, depth
extern unsigned GLclipUserOn;   // bits 8..15 switch user planes 0..7 on; 0 = none
extern CXvec3 GLclipUserN[kClipUserPlanes];
extern float GLclipUserD[kClipUserPlanes];

void GLclipSetCamera(const CXmatCamera* camera);

// Bits 0..5 of a view-space point, with the user-plane bits when user planes are on.
unsigned GLclipCalcOutcode(const CXvec3& p);
// The same for a point in projected form.
unsigned GLclipCalcOutcodeProjected(const CXvec3& p);
// Bit 0x100 << k for each switched-on user plane k the point lies outside (N . p + D >= 0); 0 when none is on.
unsigned GLclipCalcOutcodeUser(const CXvec3& p);

// The polygon clipped to the view: the input itself when wholly inside, null when nothing (or fewer than three
// vertices) remains, when it has more than kClipMaxInputVertices vertices or when it would outgrow the clipper's
// room. A result stays valid until the next call.
TXclipPoly* GLclipPoly(TXclipPoly* poly, unsigned flags);
// The same for a segment (two vertices).
TXclipPoly* GLclipLines(TXclipPoly* segment, unsigned flags);
// The part of the polygon with normal . p + d > 0. Six results of this form may be held at once.
TXclipPoly* GLclipPoly(TXclipPoly* poly, const CXvec3& normal, float d, unsigned flags);

// out = a + t (b - a) for the position and the attributes the flags name.
void GLclipCalcPoint(TXclipVec* out, const TXclipVec* a, const TXclipVec* b, float t, unsigned flags);
// The intersection of edge a-b with the plane of planeBit, snapped onto it (view planes), outcode recomputed.
void GLclipCalcPoint(TXclipVec* out, const TXclipVec* a, const TXclipVec* b, unsigned planeBit, unsigned flags);
