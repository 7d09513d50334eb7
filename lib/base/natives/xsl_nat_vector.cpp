// Natives: vector rotation about an axis by degrees, length, and the two angle functions.
#include <cmath>

#include "natives/xsl_natives.h"

namespace xsl_nat_vector {
namespace {
constexpr TXslNativeName kNames[] = {
    {"fC_vecrotx", SL_nativeArity(&fC_vecrotx)},   {"fC_vecroty", SL_nativeArity(&fC_vecroty)},
    {"fC_vecrotz", SL_nativeArity(&fC_vecrotz)},   {"fB_veclen", SL_nativeArity(&fB_veclen)},
    {"fC_vecangle", SL_nativeArity(&fC_vecangle)}, {"fC_vecangle2", SL_nativeArity(&fC_vecangle2)},
};
static_assert(SL_nativeNamesFit(kNames));

// Rotates the pair (a, b) by the angle: (c a - s b, s a + c b).
void turn(float& a, float& b, float degrees) {
  const float c = std::cos(degrees * kSlDegToRad), s = std::sin(degrees * kSlDegToRad);
  const float na = c * a - s * b, nb = s * a + c * b;
  a = na;
  b = nb;
}
}  // namespace
}  // namespace xsl_nat_vector

void fC_vecrotx(r_vector& v, float degrees) {
  using namespace xsl_nat_vector;
  turn(v.y, v.z, degrees);
}
// About y the pair is (x, z) turned the other way: (c x + s z, -s x + c z).
void fC_vecroty(r_vector& v, float degrees) {
  using namespace xsl_nat_vector;
  turn(v.x, v.z, -degrees);
}
void fC_vecrotz(r_vector& v, float degrees) {
  using namespace xsl_nat_vector;
  turn(v.x, v.y, degrees);
}
float fB_veclen(r_vector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A cheap angle in degrees, 45 x t with t piecewise linear per octant; (0, 0) gives 0.
float fC_vecangle(float x, float y) {
  if (x == 0.0f && y == 0.0f) return 0.0f;
  float t;
  if (x >= 0) {
    if (y >= 0) {
      t = x > y ? y / x : 2 - x / y;
    } else {
      t = x <= -y ? 6 - x / y : 8 + y / x;
    }
  } else {
    if (y >= 0) {
      t = y < -x ? 4 + y / x : 2 - x / y;
    } else {
      t = -x <= -y ? 6 - x / y : 4 + y / x;
    }
  }
  return 45.0f * t;
}

float fC_vecangle2(float x, float y) { return std::atan2(y, x) * kSlRadToDeg; }
