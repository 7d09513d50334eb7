// The object/camera transform chain against a camera stub: what update() computes, what it caches, what the
// r*/l* operations do to the placement.
#include <gtest/gtest.h>

#include <functional>

#include "math/xvector.h"

namespace {

void expectTransformNear(const CXmat4& a, const CXmat4& b, float tol) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

// A camera turned and moved, with a y scale and z offset that are easy to spot.
CXmatCamera cameraStub() {
  CXmatCamera cam;
  for (float& f : cam.f) f = -999.0f;  // nothing the chain must not read is sensible
  CXmat4 w2c = CXmat4::Rx(0.3f);
  w2c.mulR(CXmat4::Ry(-1.1f));
  w2c.setTranslation(CXvec3(2, -3, 40));
  cam.f[CXmatCamera::kZOffset] = 0.5f;
  cam.f[CXmatCamera::kYSize] = 1.25f;
  cam.setW2c(w2c);
  return cam;
}

CXmat4 placement() {
  CXmat4 m = CXmat4::T(CXvec3(10, 20, 30));
  m.mulR(CXmat4::Rz(0.8f));
  m.mulR(CXmat4::S(CXvec3(2, 2, 2)));
  return m;
}

// O2V = O2C with row 1 times the y size and the z offset added at (2, 3).
CXmat4 expectedO2V(const CXmat4& o2c, const CXmatCamera& cam) {
  CXmat4 v = o2c;
  for (int c = 0; c < 4; ++c) v(1, c) *= cam.f[CXmatCamera::kYSize];
  v(2, 3) += cam.f[CXmatCamera::kZOffset];
  return v;
}

class TransformChain : public ::testing::Test {
 protected:
  CXmatCamera cam = cameraStub();
  CXmatTransform3 t;
  void SetUp() override { t.init(placement(), &cam); }
};

TEST_F(TransformChain, ViewToObjectBringsInObjectToCameraAndView) {
  t.update(CXmatTransform3::kV2O);
  EXPECT_EQ(t.flags, CXmatTransform3::kO2C | CXmatTransform3::kO2V | CXmatTransform3::kV2O);

  const CXmat4 o2c = cam.w2c() * placement();
  expectTransformNear(t.O2C, o2c, 1e-4f);
  expectTransformNear(t.O2V, expectedO2V(o2c, cam), 1e-4f);
  expectTransformNear(t.O2V * t.V2O, CXmat4::_I, 1e-5f);
}

TEST_F(TransformChain, EachWantedBitBringsOnlyItsInputs) {
  struct Case {
    unsigned wanted, valid;
  };
  const Case cases[] = {
      {CXmatTransform3::kO2C, 0x01}, {CXmatTransform3::kO2V, 0x03}, {CXmatTransform3::kC2O, 0x11},
      {CXmatTransform3::kV2O, 0x23}, {CXmatTransform3::kW2O, 0x40}, {0x73, 0x73},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wanted);
    t.init(placement(), &cam);
    t.update(c.wanted);
    EXPECT_EQ(t.flags, c.valid);
  }
  t.update(CXmatTransform3::kC2O | CXmatTransform3::kW2O);
  expectTransformNear(t.C2O * t.O2C, CXmat4::_I, 1e-5f);
  expectTransformNear(t.W2O * t.O2W, CXmat4::_I, 1e-5f);
}

// Derived matrices follow the placement, not the camera: a changed camera shows only after an r*/l* operation.
TEST_F(TransformChain, CachedMatricesSurviveCameraChangesUntilThePlacementChanges) {
  t.update(CXmatTransform3::kV2O);
  const CXmat4 o2c = t.O2C, o2v = t.O2V, v2o = t.V2O;

  cam.f[CXmatCamera::kYSize] = 3.0f;
  cam.f[CXmatCamera::kZOffset] = -7.0f;
  CXmat4 moved = cam.w2c();
  moved.mulL(CXmat4::T(CXvec3(100, 0, 0)));
  cam.setW2c(moved);

  t.update(CXmatTransform3::kV2O);
  t.update(CXmatTransform3::kO2C);
  expectTransformNear(t.O2C, o2c, 0.0f);
  expectTransformNear(t.O2V, o2v, 0.0f);
  expectTransformNear(t.V2O, v2o, 0.0f);

  t.lT(CXvec3(0, 0, 0));  // any r*/l* operation invalidates, even one that changes nothing
  EXPECT_EQ(t.flags, 0u);
  t.update(CXmatTransform3::kV2O);
  const CXmat4 fresh = cam.w2c() * placement();
  expectTransformNear(t.O2C, fresh, 1e-4f);
  expectTransformNear(t.O2V, expectedO2V(fresh, cam), 1e-4f);
  EXPECT_NEAR(t.O2V(2, 3), fresh(2, 3) - 7.0f, 1e-4f);
}

TEST_F(TransformChain, SingleStepsComputeWithoutCheckingTheirInputs) {
  t.updateO2C();
  EXPECT_EQ(t.flags, CXmatTransform3::kO2C);
  t.O2C.rotateOff();  // what a camera-facing part does: O2C edited, flags set to O2C only
  t.flags = CXmatTransform3::kO2C;
  t.update(CXmatTransform3::kO2C);
  EXPECT_EQ(t.O2C(0, 1), 0.0f);  // kept, not recomputed
  t.updateO2V();
  expectTransformNear(t.O2V, expectedO2V(t.O2C, cam), 1e-6f);
}

// Object-space operations multiply on the right, world-space ones on the left, and all clear the valid flags.
TEST_F(TransformChain, PlacementOperationsMatchTheirMatrixProducts) {
  struct Case {
    const char* name;
    std::function<void(CXmatTransform3&)> apply;
    std::function<CXmat4(const CXmat4&)> expected;
  };
  const CXvec3 v(1.5f, -2, 0.25f);
  const Case cases[] = {
      {"rRx", [](auto& x) { x.rRx(0.7f); }, [](const CXmat4& m) { return m * CXmat4::Rx(0.7f); }},
      {"rRy", [](auto& x) { x.rRy(0.7f); }, [](const CXmat4& m) { return m * CXmat4::Ry(0.7f); }},
      {"rRz", [](auto& x) { x.rRz(-0.7f); }, [](const CXmat4& m) { return m * CXmat4::Rz(-0.7f); }},
      {"rS", [&](auto& x) { x.rS(v); }, [&](const CXmat4& m) { return m * CXmat4::S(v); }},
      {"rT", [&](auto& x) { x.rT(v); }, [&](const CXmat4& m) { return m * CXmat4::T(v); }},
      {"lRx", [](auto& x) { x.lRx(0.7f); }, [](const CXmat4& m) { return CXmat4::Rx(0.7f) * m; }},
      {"lRy", [](auto& x) { x.lRy(-1.3f); }, [](const CXmat4& m) { return CXmat4::Ry(-1.3f) * m; }},
      {"lT", [&](auto& x) { x.lT(v); }, [&](const CXmat4& m) { return CXmat4::T(v) * m; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.init(placement(), &cam);
    t.update(0x73);
    c.apply(t);
    EXPECT_EQ(t.flags, 0u);
    expectTransformNear(t.O2W, c.expected(placement()), 1e-4f);
  }
}

TEST(Camera, ViewFloatsScaleRowOneAndOffsetDepth) {
  CXmatCamera cam;
  cam.f[CXmatCamera::kYSize] = 0.75f;
  cam.f[CXmatCamera::kZOffset] = 2.0f;
  cam.setW2c(CXmat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 1));
  const float expected[16] = {1, 2, 3, 4, 3.75f, 4.5f, 5.25f, 6, 9, 10, 11, 14, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(cam.f[CXmatCamera::kW2V + i], expected[i]) << i;
  EXPECT_EQ(cam.f[15], 1.0f);
  EXPECT_EQ(cam.w2c()(2, 3), 12.0f);
}

}  // namespace
