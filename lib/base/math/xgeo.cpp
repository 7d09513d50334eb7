// Plane construction, three spanning points of a plane, and point-to-line distances.
#include "math/xgeo.h"

#include <bit>
#include <cmath>
#include <utility>

namespace {

constexpr float kMinComponent = 1e-8f;

// |f| as its bit pattern: compares magnitudes of non-NaN floats exactly.
uint32_t magnitudeBits(float f) { return std::bit_cast<uint32_t>(f) & 0x7FFFFFFFu; }

// Double-precision helpers for the fallback, so tiny normals neither underflow nor lose their direction.
struct Dvec {
  double x, y, z;
  Dvec(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
  explicit Dvec(const CXvec3& v) : x(v.x), y(v.y), z(v.z) {}
  Dvec operator*(double s) const { return {x * s, y * s, z * s}; }
  double dot(const Dvec& b) const { return x * b.x + y * b.y + z * b.z; }
  Dvec cross(const Dvec& b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
  CXvec3 toFloat() const { return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}; }
};

// Points from the axis intercepts: the intercept of each axis with a usable component, the others offset by 1
// from the intercept of the highest usable axis.
void interceptPoints(const CXgeoPlane& plane, CXvec3 (&p)[3]) {
  int highest = -1;
  for (int i = 0; i < 3; ++i) {
    p[i] = CXvec3(0, 0, 0);
    if (std::fabs(plane.n[i]) >= kMinComponent) {
      p[i][i] = -plane.d / plane.n[i];
      highest = i;
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(plane.n[i]) < kMinComponent) {
      p[i] = p[highest];
      p[i][i] += 1.0f;
    }
  }
}

// True when a, b, c really span the plane: not crowded together (twice the triangle's area at least 1e-4), not
// far out compared with the plane's distance from the origin (tiny components put intercepts out of float
// range), and their triangle's normal points along n to within a small angle.
bool spansPlane(const CXvec3& a, const CXvec3& b, const CXvec3& c, const CXgeoPlane& plane) {
  const Dvec dn(plane.n);
  const double reach = 1000.0 * (1.0 + std::fabs(plane.d) / std::sqrt(dn.dot(dn)));
  for (const CXvec3* p : {&a, &b, &c})
    if (!(std::fabs(p->x) <= reach && std::fabs(p->y) <= reach && std::fabs(p->z) <= reach)) return false;
  const Dvec cr = Dvec(a - b).cross(Dvec(c - b));
  const double along = cr.dot(dn);
  return cr.dot(cr) >= 1e-8 && along * along >= 0.999 * cr.dot(cr) * dn.dot(dn);
}

// The foot of the origin on the plane and two unit tangents t1, t2 with t1 × t2 along n.
void tangentPoints(const CXgeoPlane& plane, CXvec3& a, CXvec3& b, CXvec3& c) {
  const Dvec n(plane.n);
  const double len = std::sqrt(n.dot(n));
  const Dvec u = n * (1.0 / len);
  const Dvec p0 = u * (-static_cast<double>(plane.d) / len);
  // The axis least aligned with n gives a well-conditioned first tangent.
  int least = 0;
  if (std::fabs(plane.n.y) < std::fabs(plane.n[least])) least = 1;
  if (std::fabs(plane.n.z) < std::fabs(plane.n[least])) least = 2;
  const Dvec e(least == 0 ? 1 : 0, least == 1 ? 1 : 0, least == 2 ? 1 : 0);
  Dvec t1 = u.cross(e);
  t1 = t1 * (1.0 / std::sqrt(t1.dot(t1)));
  const Dvec t2 = u.cross(t1);
  a = Dvec(p0.x + t1.x, p0.y + t1.y, p0.z + t1.z).toFloat();
  b = p0.toFloat();
  c = Dvec(p0.x + t2.x, p0.y + t2.y, p0.z + t2.z).toFloat();
}

}  // namespace

int32_t GLgeoDominantAxis(const CXvec3& n) {
  int32_t axis = magnitudeBits(n.y) > magnitudeBits(n.x) ? 1 : 0;
  if (magnitudeBits(n.z) > magnitudeBits(n[axis])) axis = 2;
  return axis;
}

void CXgeoPlane::initNN(const CXvec3& a, const CXvec3& b, const CXvec3& c) {
  n = (a - b).cross(c - b);
  d = -(n * a);
  axis = GLgeoDominantAxis(n);
}

void CXgeoPlane::calcTri(CXvec3& a, CXvec3& b, CXvec3& c) const {
  const double len2 = Dvec(n).dot(Dvec(n));
  if (!(len2 > 0.0) || !std::isfinite(len2) || !std::isfinite(d)) {
    // No usable normal: three fixed points in the z = 0 plane.
    a = CXvec3(1, 0, 0), b = CXvec3(0, 0, 0), c = CXvec3(0, 1, 0);
    return;
  }
  CXvec3 p[3];
  const bool anyComponent =
      std::fabs(n.x) >= kMinComponent || std::fabs(n.y) >= kMinComponent || std::fabs(n.z) >= kMinComponent;
  if (anyComponent) {
    interceptPoints(*this, p);
    a = p[0], b = p[1], c = p[2];
  }
  // Planes through the origin make the intercepts coincide; tiny components push them out of reach of floats.
  if (!anyComponent || !spansPlane(a, b, c, *this)) tangentPoints(*this, a, b, c);
  if ((a - b).cross(c - b) * n < 0.0f) std::swap(a, c);
}

float GLgeoLinePointPoint(const CXvec3& p0, const CXvec3& dir, const CXvec3& q, CXvec3& nearest, float* t) {
  const float dd = dir * dir;
  float s = dd > 0.0f ? (dir * q - dir * p0) / dd : 0.0f;
  if (!std::isfinite(s)) s = 0.0f;
  nearest = p0 + dir * s;
  if (t) *t = s;
  return (nearest - q).length();
}

float GLgeoLinePointDist(const CXvec3& p0, const CXvec3& dir, const CXvec3& q) {
  CXvec3 nearest;
  return GLgeoLinePointPoint(p0, dir, q, nearest, nullptr);
}
