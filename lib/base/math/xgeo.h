// Geometry helpers on top of the vector types: the plane with its dominant axis, and point-to-line distances.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "math/xvector.h"

// A plane n·p + d = 0 (n·p + d > 0 is outside). Its first four floats lie as in the level's plane record.
class CXgeoPlane {
 public:
  CXvec3 n;      // normal, not necessarily unit length
  float d;       // distance term
  int32_t axis;  // dominant axis: the normal component of the largest magnitude (ties keep the lower axis)

  CXgeoPlane() = default;
  constexpr CXgeoPlane(const CXvec3& normal, float dist, int32_t dominant) : n(normal), d(dist), axis(dominant) {}

  // The plane through a, b, c: n = (a - b) × (c - b) (not normalised), d = -(n·a), dominant axis of n.
  void initNN(const CXvec3& a, const CXvec3& b, const CXvec3& c);
  // Three points of the plane spanning it, ordered so that initNN of them faces the same way as this plane.
  // A zero normal gives three fixed points; the result is never NaN for a finite plane.
  void calcTri(CXvec3& a, CXvec3& b, CXvec3& c) const;
  // n·p + d
  constexpr float distance(const CXvec3& p) const { return n * p + d; }
};

// Axis of the largest |component|: 1 if |y| > |x| else 0, then 2 if |z| is larger still; ties keep the lower axis.
int32_t GLgeoDominantAxis(const CXvec3& n);

static_assert(sizeof(CXgeoPlane) == 20 && std::is_standard_layout_v<CXgeoPlane> && std::is_trivial_v<CXgeoPlane>);
static_assert(offsetof(CXgeoPlane, n) == 0 && offsetof(CXgeoPlane, d) == 12 && offsetof(CXgeoPlane, axis) == 16);

// Nearest point of the unbounded line p0 + t·dir to q: writes it and (when t is not null) its parameter
// t = dir·(q - p0) / (dir·dir); returns |nearest - q|. A zero direction gives t = 0, nearest = p0.
float GLgeoLinePointPoint(const CXvec3& p0, const CXvec3& dir, const CXvec3& q, CXvec3& nearest, float* t);
// Distance of q from the unbounded line p0 + t·dir.
float GLgeoLinePointDist(const CXvec3& p0, const CXvec3& dir, const CXvec3& q);
