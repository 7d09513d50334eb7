// Script transform natives: each operation against the matrix product it stands for, and the stale marks.
#include <gtest/gtest.h>

#include <cmath>

#include "math/xvector.h"
#include "natives/xsl_natives.h"

namespace {

// Row times column, so with a(i, k) read as row and column, b is applied to a point first and a
// after it.
CXmat4 product(const CXmat4& a, const CXmat4& b) {
  CXmat4 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a(i, k) * b(k, j);
      r(i, j) = s;
    }
  return r;
}

// Right-handed rotation for column vectors, with the values listed row by row. Any axis other than
// 0 or 1 means z.
CXmat4 rotation(int axis, float degrees) {
  const float c = std::cos(degrees * float(M_PI) / 180), s = std::sin(degrees * float(M_PI) / 180);
  if (axis == 0) return {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1};
  if (axis == 1) return {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1};
  return {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// A start matrix that is not the identity, so every column matters.
void start() {
  fA_vecmatinit();
  r_vector t{1, 2, 3}, s{2, 3, 4};
  fB_vecmatmove(t);
  fB_vecmatscalexyz(s);
  fB_vecmatrotx(20);
  fC_vecmatsheary(0.5f, 0.25f);
}

TEST(ScriptTransform, EachOperationIsAProductInObjectSpace) {
  struct Case {
    const char* what;
    void (*apply)();
    CXmat4 factor;
  };
  // Static because the lambdas in the table are plain function pointers and can't capture locals.
  static r_vector mv{-1, 0.5f, 2}, sv{0.5f, 2, -1};
  // The two shear amounts follow the axes in cyclic order: shearx puts them in y and z, sheary in
  // z and x, shearz in x and y. So sheary(0.5, -2) has 0.5 in the z row and -2 in the x row.
  const Case cases[] = {
      {"rotx", [] { fB_vecmatrotx(35); }, rotation(0, 35)},
      {"roty", [] { fB_vecmatroty(-70); }, rotation(1, -70)},
      {"rotz", [] { fB_vecmatrotz(120); }, rotation(2, 120)},
      {"move", [] { fB_vecmatmove(mv); }, CXmat4::T(CXvec3(mv.x, mv.y, mv.z))},
      {"scale", [] { fB_vecmatscale(1.5f); }, CXmat4::S(CXvec3(1.5f, 1.5f, 1.5f))},
      {"scalexyz", [] { fB_vecmatscalexyz(sv); }, CXmat4::S(CXvec3(sv.x, sv.y, sv.z))},
      {"shearx", [] { fC_vecmatshearx(0.5f, -2); }, {1, 0, 0, 0, 0.5f, 1, 0, 0, -2, 0, 1, 0, 0, 0, 0, 1}},
      {"sheary", [] { fC_vecmatsheary(0.5f, -2); }, {1, -2, 0, 0, 0, 1, 0, 0, 0, 0.5f, 1, 0, 0, 0, 0, 1}},
      {"shearz", [] { fC_vecmatshearz(0.5f, -2); }, {1, 0, 0.5f, 0, 0, 1, -2, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    start();
    const CXmat4 before = GLslcppTransform().O2W;
    // Every bit is set beforehand, so the zero found later must come from the operation itself.
    GLslcppTransform().flags = 0xFF;
    c.apply();
    // The factor stands on the right, which makes the operation act in object space; on the left
    // it would act in world space.
    const CXmat4 want = product(before, c.factor);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(GLslcppTransform().O2W.m[i], want.m[i], 1e-4f) << c.what << " " << i;
    EXPECT_EQ(GLslcppTransform().flags, 0u) << c.what;
  }
}

TEST(ScriptTransform, InitIsTheIdentityAndAPointMovesAsExpected) {
  start();
  fA_vecmatinit();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(GLslcppTransform().O2W.m[i], CXmat4::_I.m[i]);
  r_vector t{1, 2, 3};
  fB_vecmatmove(t);
  fB_vecmatrotz(90);
  // The object's x axis now points along world y: (1, 0, 0) lands at (1, 3, 3).
  const CXmat4& m = GLslcppTransform().O2W;
  // Column 0 plus column 3 is the image of (1, 0, 0): 0 + 1, 1 + 2 and 0 + 3.
  EXPECT_NEAR(m(0, 0) + m(0, 3), 1, 1e-5f);
  EXPECT_NEAR(m(1, 0) + m(1, 3), 3, 1e-5f);
  EXPECT_NEAR(m(2, 0) + m(2, 3), 3, 1e-5f);
}

}  // namespace
