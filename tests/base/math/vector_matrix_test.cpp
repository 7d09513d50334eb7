// Matrices: storage order, rotation signs, product order, point and direction transforms, rotateOff, the affine
// inverse and decomposition into angles and scale.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "math/xvector.h"

namespace {

constexpr float kMatrixPi = std::numbers::pi_v<float>;

void expectVecNear(const CXvec3& a, const CXvec3& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Elements are numbered row by row, so a failure at element 7 means row 1, column 3. A tolerance
// of 0 demands equal values, which the aliasing and singular tests rely on.
void expectMatNear(const CXmat4& a, const CXmat4& b, float tol) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

TEST(Mat4, StorageIsRowMajorWithTranslationInColumnThree) {
  // Each element holds its own index, so m(r, c) must read 4r + c: (1, 2) gives 6 and (2, 3) gives
  // 11. For the 3x3 it is 3r + c, so (2, 1) gives 7.
  const CXmat4 m(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  EXPECT_EQ(m(1, 2), 6.0f);
  EXPECT_EQ(m(2, 3), 11.0f);
  EXPECT_EQ(m.translation(), CXvec3(3, 7, 11));
  const CXmat3 r(0, 1, 2, 3, 4, 5, 6, 7, 8);
  EXPECT_EQ(r(2, 1), 7.0f);

  CXvec3 p;
  CXmat4::T(CXvec3(1, -2, 3)).mulL(p, CXvec3(10, 20, 30));
  EXPECT_EQ(p, CXvec3(11, 18, 33));
}

// Quarter turns about each axis move one basis vector onto the next, right-handed.
TEST(Mat4, RotationsAreRightHanded) {
  struct Case {
    const char* name;
    CXmat3 r3;
    CXmat4 r4;
    CXvec3 in, out;
  };
  // Each axis is tried with both basis vectors it moves, so a wrong sign in only one of the two
  // sine terms still fails. The results are compared with a tolerance because the float nearest
  // π/2 has a cosine that is not quite 0.
  const Case cases[] = {
      {"Rx", CXmat3::Rx(kMatrixPi / 2), CXmat4::Rx(kMatrixPi / 2), {0, 1, 0}, {0, 0, 1}},
      {"Rx", CXmat3::Rx(kMatrixPi / 2), CXmat4::Rx(kMatrixPi / 2), {0, 0, 1}, {0, -1, 0}},
      {"Ry", CXmat3::Ry(kMatrixPi / 2), CXmat4::Ry(kMatrixPi / 2), {0, 0, 1}, {1, 0, 0}},
      {"Ry", CXmat3::Ry(kMatrixPi / 2), CXmat4::Ry(kMatrixPi / 2), {1, 0, 0}, {0, 0, -1}},
      {"Rz", CXmat3::Rz(kMatrixPi / 2), CXmat4::Rz(kMatrixPi / 2), {1, 0, 0}, {0, 1, 0}},
      {"Rz", CXmat3::Rz(kMatrixPi / 2), CXmat4::Rz(kMatrixPi / 2), {0, 1, 0}, {-1, 0, 0}},
      {"Rz negative", CXmat3::Rz(-kMatrixPi / 2), CXmat4::Rz(-kMatrixPi / 2), {1, 0, 0}, {0, -1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CXvec3 v3, v4;
    c.r3.mulL(v3, c.in);
    c.r4.mulL(v4, c.in);
    expectVecNear(v3, c.out, 1e-6f);
    expectVecNear(v4, c.out, 1e-6f);
    EXPECT_EQ(c.r4.translation(), CXvec3(0, 0, 0));
  }
}

// T · Rz applies the rotation first; Rz · T the translation first.
TEST(Mat4, MulRAppendsOnTheRightAndMulLOnTheLeft) {
  const CXmat4 t = CXmat4::T(CXvec3(1, 0, 0));
  const CXmat4 r = CXmat4::Rz(kMatrixPi / 2);
  CXvec3 p;

  CXmat4 right = t;
  right.mulR(r);  // T · R
  // (1, 0, 0) turns to (0, 1, 0) and is then shifted to (1, 1, 0).
  right.mulL(p, CXvec3(1, 0, 0));
  expectVecNear(p, CXvec3(1, 1, 0), 1e-6f);

  CXmat4 left = t;
  left.mulL(r);  // R · T
  // The same point is first shifted to (2, 0, 0) and then turned to (0, 2, 0), so the two products
  // cannot be confused.
  left.mulL(p, CXvec3(1, 0, 0));
  expectVecNear(p, CXvec3(0, 2, 0), 1e-6f);

  CXmat3 r3 = CXmat3::Rx(kMatrixPi / 2);
  r3.mulR(CXmat3::Rz(kMatrixPi / 2));  // Rx · Rz: z-turn first
  CXvec3 q;
  // The z-turn takes x to y and the x-turn takes y to z. In the opposite order x would survive the
  // x-turn and end at (0, 1, 0).
  r3.mulL(q, CXvec3(1, 0, 0));
  expectVecNear(q, CXvec3(0, 0, 1), 1e-6f);
}

TEST(Mat4, DirectionTransformsIgnoreTranslationAndTransposeUndoesRotation) {
  CXmat4 m = CXmat4::Ry(0.7f);
  m.mulR(CXmat4::Rx(-1.1f));
  // A translation far from zero makes a direction transform that wrongly adds it miss by several
  // units.
  m.setTranslation(CXvec3(5, 6, 7));
  const CXvec3 v(0.3f, -2, 4);
  CXvec3 turned, back, aliased = v;
  m.mulL3x3(turned, v);
  // The round trip holds for a transpose because the upper 3x3 is a pure rotation. With a scale in
  // the matrix the transpose would no longer be the inverse.
  m.mulLinv3x3(back, turned);
  expectVecNear(back, v, 1e-5f);
  // A product that stored x before computing y and z from the old x would fail here.
  m.mulL(aliased, aliased);  // output may be the input
  expectVecNear(aliased, turned + CXvec3(5, 6, 7), 1e-5f);
}

TEST(Mat4, RotateOffKeepsColumnLengthsAndTranslation) {
  CXmat4 m = CXmat4::Rz(0.4f);
  m.mulR(CXmat4::Rx(1.3f));
  // Multiplying S on the right scales the columns, so their lengths become 2, 3 and 0.5 whatever
  // the rotation before it.
  m.mulR(CXmat4::S(CXvec3(2, -3, 0.5f)));
  m.setTranslation(CXvec3(1, 2, 3));
  m.rotateOff();
  // Lengths carry no sign, so the -3 comes back as 3 on the diagonal: a mirror is lost along with
  // the rotation.
  expectMatNear(m, CXmat4(2, 0, 0, 1, 0, 3, 0, 2, 0, 0, 0.5f, 3, 0, 0, 0, 1), 1e-5f);
}

// ---------------------------------------------------------------------------------------------------------------

CXmat4 randomAffine(std::mt19937& rng) {
  // The scales bound the determinant's magnitude between 0.2³ = 0.008 and 5³ = 125, far above the
  // threshold where the inverse gives up. Widening the range towards 0 would make the fixed
  // tolerances below fail.
  std::uniform_real_distribution<float> angle(-kMatrixPi, kMatrixPi), scale(0.2f, 5.0f), shift(-100, 100), shear(-1, 1);
  std::bernoulli_distribution flip(0.25);
  CXmat4 m = CXmat4::T(CXvec3(shift(rng), shift(rng), shift(rng)));
  m.mulR(CXmat4::Rz(angle(rng)));
  m.mulR(CXmat4::Ry(angle(rng)));
  m.mulR(CXmat4::Rx(angle(rng)));
  // A unit upper triangle has determinant 1 but leaves the columns no longer perpendicular, so an
  // inverse that merely transposed and rescaled would be caught.
  m.mulR(CXmat4(1, shear(rng), 0, 0, 0, 1, shear(rng), 0, 0, 0, 1, 0, 0, 0, 0, 1));
  // About a quarter of the matrices are mirrored and have a negative determinant, so a singularity
  // check that forgot the absolute value would fail.
  m.mulR(CXmat4::S(CXvec3(scale(rng) * (flip(rng) ? -1 : 1), scale(rng), scale(rng))));
  return m;
}

TEST(MatInverse, SeededRandomAffinesInvertBothWays) {
  std::mt19937 rng(20261212);
  for (int i = 0; i < 200; ++i) {
    SCOPED_TRACE(i);
    const CXmat4 m = randomAffine(rng);
    CXmat4 inv;
    GLvectorMatInv(inv, m);
    expectMatNear(m * inv, CXmat4::_I, 2e-3f);
    expectMatNear(inv * m, CXmat4::_I, 2e-3f);
    // The bottom row is compared exactly, since the inverse of an affine matrix ends in 0 0 0 1
    // without any rounding.
    EXPECT_EQ(inv(3, 0), 0.0f);
    EXPECT_EQ(inv(3, 3), 1.0f);

    CXmat4 inPlace = m;  // output may alias the input
    GLvectorMatInv(inPlace, inPlace);
    expectMatNear(inPlace, inv, 0.0f);
  }
}

TEST(MatInverse, SingularUpperThreeByThreeGivesIdentity) {
  struct Case {
    const char* name;
    CXmat4 m;
  };
  // In the third case row 1 is twice row 0, so the determinant is 0. In the last it is (1e-6)³ =
  // 1e-18, non-zero but under the threshold.
  const Case cases[] = {
      {"zero", CXmat4(0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0, 1)},
      {"flattened", CXmat4::S(CXvec3(1, 1, 0))},
      {"dependent columns", CXmat4(1, 2, 3, 9, 2, 4, 6, 9, 1, 1, 1, 9, 0, 0, 0, 1)},
      {"det below 1e-15", CXmat4::S(CXvec3(1e-6f, 1e-6f, 1e-6f))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from a translation shows that the identity is really written, not that the output
    // was left alone.
    CXmat4 inv = CXmat4::T(CXvec3(1, 1, 1));
    GLvectorMatInv(inv, c.m);
    expectMatNear(inv, CXmat4::_I, 0.0f);
  }
  // Just above the threshold still inverts.
  CXmat4 inv;
  // Here the determinant is (1e-4)³ = 1e-12, and the diagonal of the inverse is 1 / 1e-4 = 1e4.
  GLvectorMatInv(inv, CXmat4::S(CXvec3(1e-4f, 1e-4f, 1e-4f)));
  EXPECT_NEAR(inv(0, 0), 1e4f, 1.0f);
}

// ---------------------------------------------------------------------------------------------------------------

CXmat3 compose(unsigned order, const CXvec3& angles, const CXvec3& scale) {
  // The order is read as three hex digits from the top, each naming an axis: 0x210 builds Rz · Ry
  // · Rx, so the x-turn reaches a vector first. The scale goes on the far right and so becomes the
  // column lengths.
  CXmat3 m = CXmat3::_I;
  for (int shift = 8; shift >= 0; shift -= 4) {
    const unsigned axis = (order >> shift) & 0xF;
    m.mulR(CXmat3::R(axis, angles[static_cast<int>(axis)]));
  }
  m.mulR(CXmat3(scale.x, 0, 0, 0, scale.y, 0, 0, 0, scale.z));
  return m;
}

void expectMat3Near(const CXmat3& a, const CXmat3& b, float tol) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

TEST(Decompose, RandomAnglesAndScalesRoundTripForBothOrders) {
  std::mt19937 rng(7);
  // The outer angles stay inside ±π so that none comes back wrapped by a full turn, and the middle
  // one stays clear of ±π/2 ≈ 1.5708. Scales are positive because a negative one could come back
  // as a different rotation.
  std::uniform_real_distribution<float> outer(-3.1f, 3.1f), middle(-1.5f, 1.5f), scale(0.25f, 4.0f);
  for (const unsigned order : {kOrderXYZ, kOrderYXZ}) {
    for (int i = 0; i < 100; ++i) {
      // The middle rotation (y for XYZ, x for YXZ) comes back from asin, inside (-π/2, π/2).
      CXvec3 angles = order == kOrderXYZ ? CXvec3(outer(rng), middle(rng), outer(rng))
                                         : CXvec3(middle(rng), outer(rng), outer(rng));
      const CXvec3 s(scale(rng), scale(rng), scale(rng));
      const CXmat3 m = compose(order, angles, s);
      CXvec3 gotAngles(0, 0, 0), gotScale;
      m.decompose(gotAngles, gotScale, order);
      SCOPED_TRACE(testing::Message() << "order " << order << " case " << i);
      expectVecNear(gotAngles, angles, 2e-3f);
      expectVecNear(gotScale, s, 2e-3f);
    }
  }
}

// At the gimbal lock the angles are not unique, but they must rebuild the same matrix.
TEST(Decompose, GimbalLockRebuildsTheMatrix) {
  struct Case {
    unsigned order;
    CXvec3 angles;
    int zeroed;  // the axis the decomposition sets to 0
  };
  const Case cases[] = {
      {kOrderXYZ, {0.4f, kMatrixPi / 2, 0.9f}, kAxisZ},
      {kOrderXYZ, {-1.2f, -kMatrixPi / 2, 0.3f}, kAxisZ},
      {kOrderYXZ, {kMatrixPi / 2, 0.6f, -0.8f}, kAxisY},
      {kOrderYXZ, {-kMatrixPi / 2, 2.0f, 1.1f}, kAxisY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "order " << c.order << " angles " << c.angles.x << " " << c.angles.y);
    const CXmat3 m = compose(c.order, c.angles, CXvec3(1, 1, 1));
    // The 9s make sure that the zeroed angle is written, not just left at 0.
    CXvec3 angles(9, 9, 9), scale;
    m.decompose(angles, scale, c.order);
    EXPECT_EQ(angles[c.zeroed], 0.0f);
    // With y at +π/2 only the sum of the x and z angles matters: 0.4 and 0.9 may come back as 1.3
    // and 0. Hence the matrices are compared, not the angles.
    expectMat3Near(compose(c.order, angles, CXvec3(1, 1, 1)), m, 1e-5f);
    expectVecNear(scale, CXvec3(1, 1, 1), 1e-5f);
  }
}

TEST(Decompose, OtherOrdersUseTheGivenAnglesAndMat4AddsTranslation) {
  const unsigned zyx = 0x210;
  const CXvec3 angles(0.3f, -0.7f, 1.9f), s(2, 3, 4);
  const CXmat3 r = compose(zyx, angles, s);

  // For an order it does not solve, decompose takes the angles as input: they must come back
  // unchanged, and the scale is what remains once that rotation is undone.
  CXvec3 given = angles, scale;
  r.decompose(given, scale, zyx);
  EXPECT_EQ(given, angles);
  expectVecNear(scale, s, 1e-5f);

  CXvec3 none(0, 0, 0);
  // Zero angles mean no rotation to undo, so the scale is simply the diagonal, even though r is in
  // fact rotated.
  r.decompose(none, scale, zyx);
  EXPECT_EQ(none, CXvec3(0, 0, 0));
  EXPECT_EQ(scale, CXvec3(r(0, 0), r(1, 1), r(2, 2)));

  const CXmat4 m(r, CXvec3(-4, 5, 6));
  CXvec3 t, a(0, 0, 0), sc;
  // The same rotation has different angles in YXZ order, so only the rebuilt matrix can be
  // compared with r.
  m.decompose(t, a, sc, kOrderYXZ);
  EXPECT_EQ(t, CXvec3(-4, 5, 6));
  expectMat3Near(compose(kOrderYXZ, a, sc), r, 1e-4f);
}

}  // namespace
