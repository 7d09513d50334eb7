// Natives: the script transform. Each call changes the object-to-world matrix in object space (its basis
// columns r0, r1, r2 and translation r3) and marks every derived matrix stale.
#include <cmath>

#include "math/xvector.h"
#include "natives/xsl_natives.h"

namespace xsl_nat_transform {
namespace {
constexpr TXslNativeName kNames[] = {
    {"fA_vecmatinit", SL_nativeArity(&fA_vecmatinit)},         {"fB_vecmatrotx", SL_nativeArity(&fB_vecmatrotx)},
    {"fB_vecmatroty", SL_nativeArity(&fB_vecmatroty)},         {"fB_vecmatrotz", SL_nativeArity(&fB_vecmatrotz)},
    {"fB_vecmatmove", SL_nativeArity(&fB_vecmatmove)},         {"fB_vecmatscale", SL_nativeArity(&fB_vecmatscale)},
    {"fB_vecmatscalexyz", SL_nativeArity(&fB_vecmatscalexyz)}, {"fC_vecmatshearx", SL_nativeArity(&fC_vecmatshearx)},
    {"fC_vecmatsheary", SL_nativeArity(&fC_vecmatsheary)},     {"fC_vecmatshearz", SL_nativeArity(&fC_vecmatshearz)},
};
static_assert(SL_nativeNamesFit(kNames));

CXmatTransform3& script() {
  static CXmatTransform3 t = [] {
    CXmatTransform3 x;
    x.init(CXmat4::_I, nullptr);
    return x;
  }();
  return t;
}

// Column i of the object-to-world matrix (basis vector i, or the translation for 3).
struct Col {
  float x, y, z;
};
Col col(int i) {
  const CXmat4& m = script().O2W;
  return {m.m[i], m.m[4 + i], m.m[8 + i]};
}
void setCol(int i, Col c) {
  CXmat4& m = script().O2W;
  m.m[i] = c.x, m.m[4 + i] = c.y, m.m[8 + i] = c.z;
  script().flags = 0;
}
Col mix(float a, Col p, float b, Col q) { return {a * p.x + b * q.x, a * p.y + b * q.y, a * p.z + b * q.z}; }

// Turns columns i and j: ci' = c ci + s cj, cj' = c cj - s ci.
void turn(int i, int j, float degrees) {
  const float c = std::cos(degrees * kSlDegToRad), s = std::sin(degrees * kSlDegToRad);
  const Col ci = col(i), cj = col(j);
  setCol(i, mix(c, ci, s, cj));
  setCol(j, mix(c, cj, -s, ci));
}
}  // namespace
}  // namespace xsl_nat_transform

CXmatTransform3& GLslcppTransform() {
  using namespace xsl_nat_transform;
  return script();
}

void fA_vecmatinit() {
  using namespace xsl_nat_transform;
  script().O2W = CXmat4::_I;
  script().flags = 0;
}
void fB_vecmatrotx(float degrees) {
  using namespace xsl_nat_transform;
  turn(1, 2, degrees);
}
void fB_vecmatroty(float degrees) {
  using namespace xsl_nat_transform;
  turn(2, 0, degrees);
}
void fB_vecmatrotz(float degrees) {
  using namespace xsl_nat_transform;
  turn(0, 1, degrees);
}
void fB_vecmatmove(r_vector& v) {
  using namespace xsl_nat_transform;
  Col t = col(3);
  for (int i = 0; i < 3; ++i) t = mix(1, t, (&v.x)[i], col(i));
  setCol(3, t);
}
void fB_vecmatscale(float k) {
  using namespace xsl_nat_transform;
  for (int i = 0; i < 3; ++i) setCol(i, mix(k, col(i), 0, col(i)));
}
void fB_vecmatscalexyz(r_vector& v) {
  using namespace xsl_nat_transform;
  for (int i = 0; i < 3; ++i) setCol(i, mix((&v.x)[i], col(i), 0, col(i)));
}
void fC_vecmatshearx(float a, float b) {
  using namespace xsl_nat_transform;
  setCol(0, mix(1, col(0), 1, mix(a, col(1), b, col(2))));
}
void fC_vecmatsheary(float a, float b) {
  using namespace xsl_nat_transform;
  setCol(1, mix(1, col(1), 1, mix(a, col(2), b, col(0))));
}
void fC_vecmatshearz(float a, float b) {
  using namespace xsl_nat_transform;
  setCol(2, mix(1, col(2), 1, mix(a, col(0), b, col(1))));
}
