// View-space clipping of polygons and segments, outcodes, interpolation of new vertices and projection.
#include "model/xclip.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "debug/lib/libmain.h"
#include "render/xrendertypes.h"

// Clips polygons and segments against the view volume, optional user planes or one given plane,
// and projects vertices to the screen. Each vertex gets an outcode with one bit per plane it lies
// outside of; shared bits reject the whole shape, no bits return the input itself, and otherwise
// it is cut plane by plane. Results point to input vertices as well as new ones, and live in
// static storage that later calls reuse, so they must be used up first. Planes and buffers are
// shared by all callers, so calls must not overlap.
float GLclipNear = 1.0f;
float GLclipFar = 1e9f;
CXvec3 GLclipCamAdd{0, 0, 0};
CXvec3 GLclipCamInvMul{1, 1, 1};
// One bit per user plane, with normal and distance at the same index. Points with N · p + D >= 0
// are outside, the opposite sense to the plane form of GLclipPoly.
unsigned GLclipUserOn = 0;
CXvec3 GLclipUserN[kClipUserPlanes];
float GLclipUserD[kClipUserPlanes];

namespace {

constexpr unsigned kViewBits = 0x3f;
// New vertices one call may make; a non-convex polygon gains some at every crossing.
constexpr int kPoolVertices = 4 * kClipPolyCapacity;
// A result of the plane form lasts until the sixth later call that really cuts something.
constexpr int kPlaneResults = 6;

// Where new vertices of one call go; every write checks the room.
struct VertexPool {
  std::array<TXclipVec, kPoolVertices> vertices;
  int used = 0;

  TXclipVec* take() { return used < kPoolVertices ? &vertices[used++] : nullptr; }
};

// The frustum form: its pool and its two polygon buffers used in turn.
VertexPool framePool;
// Two are needed because each cut reads one polygon while writing the next.
TXclipPoly frameBuffers[2];
// The segment form.
VertexPool linePool;
TXclipPoly lineResult;
// The plane form: six results in turn, each with its own new vertices.
struct PlaneResult {
  TXclipPoly poly;
  VertexPool pool;
};
std::array<PlaneResult, kPlaneResults> planeResults;
int planeNext = 0;

// Bits that take part in a clip decision now.
unsigned activeBits() { return GLclipUserOn != 0 ? kViewBits | (GLclipUserOn & kClipUserMask) : kViewBits; }

// In the projected form x and y are already divided by z and are compared with ±1; z is still the
// distance.
unsigned outcodeOf(const CXvec3& p, unsigned flags) {
  return (flags & kClipProjectedForm) != 0 ? GLclipCalcOutcodeProjected(p) : GLclipCalcOutcode(p);
}

unsigned depthBits(float z) {
  // Written as a negation so that a NaN depth counts as nearer than the near plane.
  if (!(z >= GLclipNear)) return kClipNear;
  return z > GLclipFar ? kClipFar : 0;
}

float clampParameter(float t) {
  // Also turns NaN, as from 0 / 0, into 0.
  if (!(t >= 0.0f)) return 0.0f;
  return std::min(t, 1.0f);
}

void lerp4(float* out, const float* a, const float* b, float t) {
  for (int i = 0; i < 4; ++i) out[i] = a[i] + t * (b[i] - a[i]);
}

bool tooLarge(const TXclipPoly* poly) {
  // The limit must not exceed kClipPolyCapacity, since the plane form keeps one distance per input
  // vertex in an array of that size.
  if (poly->n <= kClipMaxInputVertices) return false;
  D_safelog("clip: polygon of %i vertices refused, at most %i\n", poly->n, kClipMaxInputVertices);
  return true;
}

bool dropFull() {
  D_safelog("clip: polygon dropped, the clipper's room is full\n");
  return false;
}

// Cuts `in` by one view or user plane into `out`; false when the room ran out.
bool clipByBit(const TXclipPoly& in, TXclipPoly& out, unsigned bit, unsigned flags, unsigned& runningOr) {
  out.n = 0;
  // Starting from the last vertex covers the closing edge. Each edge emits its start if inside,
  // then its crossing: with A and B inside and C outside, the result is CA, A, B, BC.
  const TXclipVec* prev = in.v[in.n - 1];
  for (int i = 0; i < in.n; ++i) {
    TXclipVec* cur = in.v[i];
    const bool prevOut = (prev->outcode & bit) != 0;
    const bool curOut = (cur->outcode & bit) != 0;
    if (!prevOut) {
      if (out.n >= kClipPolyCapacity) return dropFull();
      out.v[out.n++] = const_cast<TXclipVec*>(prev);
    }
    if (prevOut != curOut) {
      TXclipVec* made = framePool.take();
      if (made == nullptr || out.n >= kClipPolyCapacity) return dropFull();
      GLclipCalcPoint(made, prev, cur, bit, flags);
      runningOr |= made->outcode;
      out.v[out.n++] = made;
    }
    prev = cur;
  }
  return true;
}

// Plane bits in clipping order, highest first.
// The running OR is read as it grows: a new vertex may bring a plane that comes later in the order.
template <typename Visit>
bool forEachPlane(const unsigned& runningOr, Visit visit) {
  // Higher bits are cut first. A visit that returns false ends the whole clip.
  const unsigned top = GLclipUserOn != 0 ? 0x8000u : kClipFar;
  for (unsigned bit = top; bit != 0; bit >>= 1)
    if ((activeBits() & bit) != 0 && (runningOr & bit) != 0 && !visit(bit)) return false;
  return true;
}

TXclipPoly* clipFrustum(TXclipPoly* poly, unsigned flags, unsigned runningOr) {
  // Hands the vertices of the previous result out again, which ends that result's life.
  framePool.used = 0;
  TXclipPoly* in = poly;
  int target = 0;
  const bool kept = forEachPlane(runningOr, [&](unsigned bit) {
    TXclipPoly& out = frameBuffers[target];
    // runningOr is the same variable that forEachPlane reads, so bits of new vertices reach the
    // planes still to come.
    if (!clipByBit(*in, out, bit, flags, runningOr) || out.n < 3) return false;
    in = &out;
    // Switches buffers, so the polygon just written becomes the input of the next cut and the
    // caller's vertex list is never changed.
    target ^= 1;
    return true;
  });
  return kept ? in : nullptr;
}

}  // namespace

void GLclipSetCamera(const CXmatCamera* camera) {
  const CXmatCamera& c = *camera;
  GLclipNear = c[CXmatCamera::kNear];
  GLclipFar = c[CXmatCamera::kFar];
  // Together with the reciprocals below this reverses toD3D: with a 640 wide view at x = 0, sx =
  // 480 gives (480 - 320) / 320 = 0.5, which is x / z. The values are copies, so a changed camera
  // must be set again.
  GLclipCamAdd = CXvec3(c[CXmatCamera::kOffsetX], c[CXmatCamera::kOffsetY], c[CXmatCamera::kDepthOffset]);
  GLclipCamInvMul =
      CXvec3(1.0f / c[CXmatCamera::kScaleX], 1.0f / c[CXmatCamera::kScaleY], 1.0f / c[CXmatCamera::kDepthScale]);
}

unsigned GLclipCalcOutcodeUser(const CXvec3& p) {
  if (GLclipUserOn < 256) return 0;
  unsigned code = 0;
  for (int k = 0; k < kClipUserPlanes; ++k) {
    const unsigned bit = kClipUser0 << k;
    if ((GLclipUserOn & bit) != 0 && GLclipUserN[k] * p + GLclipUserD[k] >= 0.0f) code |= bit;
  }
  return code;
}

unsigned GLclipCalcOutcode(const CXvec3& p) {
  // Visible points satisfy |x| <= z and |y| <= z, the planes included. Behind the eye the first
  // test wins: (0, 0, -1) is marked right and top.
  unsigned code = p.x > p.z ? kClipRight : p.x < -p.z ? kClipLeft : 0;
  code |= p.y > p.z ? kClipTop : p.y < -p.z ? kClipBottom : 0;
  code |= depthBits(p.z);
  return GLclipUserOn != 0 ? code | GLclipCalcOutcodeUser(p) : code;
}

unsigned GLclipCalcOutcodeProjected(const CXvec3& p) {
  unsigned code = p.x > 1.0f ? kClipRight : p.x < -1.0f ? kClipLeft : 0;
  code |= p.y > 1.0f ? kClipTop : p.y < -1.0f ? kClipBottom : 0;
  code |= depthBits(p.z);
  return GLclipUserOn != 0 ? code | GLclipCalcOutcodeUser(p) : code;
}

void GLclipCalcPoint(TXclipVec* out, const TXclipVec* a, const TXclipVec* b, float t, unsigned flags) {
  const TXclipVec from = *a;  // out may be a or b
  const TXclipVec to = *b;
  out->p = from.p + (to.p - from.p) * t;
  if ((flags & kClipLerpUV) != 0) {
    out->u = from.u + t * (to.u - from.u);
    out->v = from.v + t * (to.v - from.v);
  } else {
    out->u = from.u, out->v = from.v;
  }
  if ((flags & kClipLerpUV2) != 0) {
    out->u2 = from.u2 + t * (to.u2 - from.u2);
    out->v2 = from.v2 + t * (to.v2 - from.v2);
  } else {
    out->u2 = from.u2, out->v2 = from.v2;
  }
  if ((flags & kClipLerpColor) != 0)
    lerp4(out->color, from.color, to.color, t);
  else
    std::copy_n(from.color, 4, out->color);
  // Works the other way round from the flags above: specular is interpolated unless the flag asks
  // to keep that of a.
  if ((flags & kClipKeepSpecular) == 0)
    lerp4(out->specular, from.specular, to.specular, t);
  else
    std::copy_n(from.specular, 4, out->specular);
  // Only a provisional value; both callers here replace it with the outcode of the new position.
  out->outcode = from.outcode;
}

void GLclipCalcPoint(TXclipVec* out, const TXclipVec* a, const TXclipVec* b, unsigned planeBit, unsigned flags) {
  const CXvec3 pa = a->p;
  const CXvec3 d = b->p - a->p;
  const bool projected = (flags & kClipProjectedForm) != 0;
  float t = 0.0f;
  // Solves for the point where the edge meets the plane. For x = z, a = (0, 0, 2) and b = (4, 0,
  // 2) give t = 2 / 4 = 0.5 and the point (2, 0, 2). The ends must lie on different sides, or the
  // divisor can be zero.
  switch (planeBit) {
    case kClipRight:
      t = projected ? (1.0f - pa.x) / d.x : (pa.z - pa.x) / (d.x - d.z);
      break;
    case kClipLeft:
      t = projected ? (-1.0f - pa.x) / d.x : (pa.x + pa.z) / (-d.x - d.z);
      break;
    case kClipTop:
      t = projected ? (1.0f - pa.y) / d.y : (pa.z - pa.y) / (d.y - d.z);
      break;
    case kClipBottom:
      t = projected ? (-1.0f - pa.y) / d.y : (pa.y + pa.z) / (-d.y - d.z);
      break;
    case kClipNear:
      t = (GLclipNear - pa.z) / d.z;
      break;
    case kClipFar:
      t = (GLclipFar - pa.z) / d.z;
      break;
    default: {
      int k = 0;
      while (k < kClipUserPlanes - 1 && (kClipUser0 << k) != planeBit) ++k;
      const float da = GLclipUserN[k] * pa + GLclipUserD[k];
      // This is da / (da - db): distances -1 and 3 give t = 0.25.
      t = da / (da - GLclipUserN[k] * b->p - GLclipUserD[k]);
    }
  }
  // The float argument selects the interpolating overload; an unsigned one would call this
  // function again.
  GLclipCalcPoint(out, a, b, clampParameter(t), flags);
  CXvec3& p = out->p;
  // Puts the coordinate exactly on the plane, since rounding could leave it just outside and the
  // outcode below would mark it again. User planes get no such correction.
  switch (planeBit) {
    case kClipRight:
      p.x = projected ? 1.0f : p.z;
      break;
    case kClipLeft:
      p.x = projected ? -1.0f : -p.z;
      break;
    case kClipTop:
      p.y = projected ? 1.0f : p.z;
      break;
    case kClipBottom:
      p.y = projected ? -1.0f : -p.z;
      break;
    case kClipNear:
      p.z = GLclipNear;
      break;
    case kClipFar:
      p.z = GLclipFar;
      break;
    default:
      break;
  }
  out->outcode = outcodeOf(p, flags);
}

TXclipPoly* GLclipPoly(TXclipPoly* poly, unsigned flags) {
  if (poly == nullptr || poly->n < 3 || tooLarge(poly)) return nullptr;
  // Without the flag the outcodes are written into the caller's vertices; with it they are used as
  // they stand.
  if ((flags & kClipHaveOutcodes) == 0)
    for (int i = 0; i < poly->n; ++i) poly->v[i]->outcode = outcodeOf(poly->v[i]->p, flags);
  const unsigned mask = activeBits();
  // Starts from the active planes, so a bit of any other kind shared by all vertices cannot reject
  // the polygon.
  unsigned all = mask;
  unsigned any = 0;
  for (int i = 0; i < poly->n; ++i) {
    all &= poly->v[i]->outcode;
    any |= poly->v[i]->outcode & mask;
  }
  if (all != 0) return nullptr;
  if (any == 0) return poly;
  return clipFrustum(poly, flags, any);
}

TXclipPoly* GLclipLines(TXclipPoly* segment, unsigned flags) {
  if (segment == nullptr || segment->n != 2) return nullptr;
  TXclipVec* a = segment->v[0];
  TXclipVec* b = segment->v[1];
  if ((flags & kClipHaveOutcodes) == 0) {
    a->outcode = outcodeOf(a->p, flags);
    b->outcode = outcodeOf(b->p, flags);
  }
  const unsigned mask = activeBits();
  if ((a->outcode & b->outcode & mask) != 0) return nullptr;
  unsigned any = (a->outcode | b->outcode) & mask;
  if (any == 0) return segment;
  linePool.used = 0;
  const bool kept = forEachPlane(any, [&](unsigned bit) {
    const bool aOut = (a->outcode & bit) != 0;
    const bool bOut = (b->outcode & bit) != 0;
    // Can happen after an earlier cut, when the replaced end lies outside this plane too; nothing
    // of the segment is left.
    if (aOut && bOut) return false;
    if (!aOut && !bOut) return true;
    TXclipVec* made = linePool.take();
    if (made == nullptr) return dropFull();
    GLclipCalcPoint(made, a, b, bit, flags);
    any |= made->outcode & mask;
    (aOut ? a : b) = made;
    return true;
  });
  if (!kept) return nullptr;
  // Cut ends replace a or b in their own place, so the segment keeps its direction.
  lineResult.n = 2;
  lineResult.v[0] = a;
  lineResult.v[1] = b;
  return &lineResult;
}

TXclipPoly* GLclipPoly(TXclipPoly* poly, const CXvec3& normal, float d, unsigned flags) {
  if (poly == nullptr || poly->n < 3 || tooLarge(poly)) return nullptr;
  std::array<float, kClipPolyCapacity> dist;
  int inside = 0;
  for (int i = 0; i < poly->n; ++i) {
    TXclipVec* v = poly->v[i];
    dist[i] = normal * v->p + d;
    // Only the strictly positive side is kept; a vertex exactly on the plane counts as outside.
    // The bit is recorded in the caller's vertices.
    if (dist[i] > 0.0f) {
      v->outcode &= ~kClipPlane;
      ++inside;
    } else {
      v->outcode |= kClipPlane;
    }
  }
  // Returning before a slot is taken leaves the earlier results alone.
  if (inside == poly->n) return poly;
  if (inside == 0) return nullptr;
  PlaneResult& result = planeResults[planeNext];
  planeNext = (planeNext + 1) % kPlaneResults;
  result.pool.used = 0;
  TXclipPoly& out = result.poly;
  out.n = 0;
  int prev = poly->n - 1;
  for (int i = 0; i < poly->n; ++i) {
    const bool prevIn = dist[prev] > 0.0f;
    if (prevIn) {
      if (out.n >= kClipPolyCapacity) {
        dropFull();
        return nullptr;
      }
      out.v[out.n++] = poly->v[prev];
    }
    if (prevIn != (dist[i] > 0.0f)) {
      TXclipVec* made = result.pool.take();
      if (made == nullptr || out.n >= kClipPolyCapacity) {
        dropFull();
        return nullptr;
      }
      // Distances 3 and -1 give t = 3 / 4, measured from the previous vertex.
      GLclipCalcPoint(made, poly->v[prev], poly->v[i], clampParameter(dist[prev] / (dist[prev] - dist[i])), flags);
      made->outcode = outcodeOf(made->p, flags);
      out.v[out.n++] = made;
    }
    prev = i;
  }
  return out.n >= 3 ? &out : nullptr;
}

void TXclipVec::toUnsigned(unsigned* out, const float* channels) {
  unsigned packed = 0;
  // Channel 3 ends up in the top byte and channel 0 in the lowest: {1, 0, 0.5, 1} packs to
  // 0xFF8000FF. Values are rounded and held to 0..255, and NaN becomes 0.
  for (int i = 3; i >= 0; --i) {
    const float c = channels[i] * 255.0f + 0.5f;
    const unsigned byte = c >= 255.0f ? 255u : c >= 0.0f ? static_cast<unsigned>(c) : 0u;
    packed = (packed << 8) | byte;
  }
  *out = packed;
}

void TXclipVec::toD3D(D3DTLVERTEX* out, const CXmatCamera* camera, unsigned flags) {
  const CXmatCamera& c = *camera;
  // z must not be 0 here; clipping at a positive near distance ensures that.
  const float rhw = 1.0f / p.z;
  out->rhw = rhw;
  out->sx = p.x * rhw * c[CXmatCamera::kScaleX] + c[CXmatCamera::kOffsetX];
  out->sy = p.y * rhw * c[CXmatCamera::kScaleY] + c[CXmatCamera::kOffsetY];
  out->sz = rhw * c[CXmatCamera::kDepthScale] + c[CXmatCamera::kDepthOffset];
  // Parts whose flag is absent keep what the output vertex already held.
  if ((flags & 1) != 0) out->tu = u, out->tv = v;
  if ((flags & 2) != 0) toUnsigned(&out->color, color);
  if ((flags & 4) != 0) toUnsigned(&out->specular, specular);
  outcode |= kClipProjected;
}
