// Vector and matrix math: decomposition into angles and scale, the camera record and the transform chain.
#include "math/xvector.h"

#include <algorithm>

namespace {

// Splits matrices into angles and scale, fills the camera record and keeps an object's placement
// with its cached derived matrices. Camera setup writes the projection floats, then the
// world-to-camera matrix, from which the world-to-view floats are rebuilt. The placement
// operations edit O2W in place and clear the flags; update() then multiplies by the camera's
// floats and inverts in dependency order. The flags follow changes of O2W only, so new camera
// floats leave them set.
constexpr float kGimbalCos = 0.000001f;

// asin that tolerates rounding just past ±1.
float clampedAsin(float s) { return std::asin(std::clamp(s, -1.0f, 1.0f)); }

// Angles of M = R(first) · R(second) · R(third) for the two supported orders; false for any other order.
bool anglesOf(const CXmat3& r, unsigned order, CXvec3& angles) {
  // Here r(0,2) is sin y, and the other elements read are products with cos y, which cancels
  // inside atan2 because asin keeps cos y from being negative.
  if (order == kOrderXYZ) {
    angles.y = clampedAsin(r(0, 2));
    // At a quarter turn of y, x and z turn about the same line and only their combination is
    // known, so z becomes 0 and x takes the whole turn.
    if (std::fabs(std::cos(angles.y)) > kGimbalCos) {
      angles.z = std::atan2(-r(0, 1), r(0, 0));
      angles.x = std::atan2(-r(1, 2), r(2, 2));
    } else {
      angles.z = 0.0f;
      angles.x = std::atan2(r(2, 1), r(1, 1));
    }
    return true;
  }
  if (order == kOrderYXZ) {
    // Row 1 is untouched by the leading y rotation, so r(1,2) is -sin x. The degenerate case gives
    // the shared turn to z.
    angles.x = clampedAsin(-r(1, 2));
    if (std::fabs(std::cos(angles.x)) > kGimbalCos) {
      angles.z = std::atan2(r(1, 0), r(1, 1));
      angles.y = std::atan2(r(0, 2), r(2, 2));
    } else {
      angles.y = 0.0f;
      angles.z = std::atan2(-r(0, 1), r(0, 0));
    }
    return true;
  }
  return false;
}

// The rotation part: each column divided by its length, so a scaled matrix yields the angles of its rotation.
CXmat3 unscaled(const CXmat3& m) {
  CXmat3 r = m;
  for (int c = 0; c < 3; ++c) {
    const float len = std::sqrt(m(0, c) * m(0, c) + m(1, c) * m(1, c) + m(2, c) * m(2, c));
    // A column of zero length stays zero instead of being divided.
    if (len > 0.0f)
      for (int row = 0; row < 3; ++row) r(row, c) = m(row, c) / len;
  }
  return r;
}

// Affine product of the 3x4 parts: out = a · b with bottom rows (0, 0, 0, 1).
void mulAffine(CXmat4& out, const float* a, const CXmat4& b) {
  // out must not be b, whose rows are still read after the first row of out is written.
  const float* n = b.m;
  for (int i = 0; i < 3; ++i) {
    const float r0 = a[4 * i], r1 = a[4 * i + 1], r2 = a[4 * i + 2], r3 = a[4 * i + 3];
    out.m[4 * i + 0] = r0 * n[0] + r1 * n[4] + r2 * n[8];
    out.m[4 * i + 1] = r0 * n[1] + r1 * n[5] + r2 * n[9];
    out.m[4 * i + 2] = r0 * n[2] + r1 * n[6] + r2 * n[10];
    out.m[4 * i + 3] = r0 * n[3] + r1 * n[7] + r2 * n[11] + r3;
  }
  out.m[12] = out.m[13] = out.m[14] = 0.0f;
  out.m[15] = 1.0f;
}

// Columns i and j of the upper 3x3 become (c·ci + s·cj, -s·ci + c·cj): right-multiplication by a rotation.
void rotateColumns(CXmat4& m, int i, int j, float a) {
  const float c = std::cos(a), s = std::sin(a);
  for (int r = 0; r < 3; ++r) {
    // Both old values are needed for both results. Column 3 is not touched, so the object turns in
    // place.
    const float vi = m(r, i), vj = m(r, j);
    m(r, i) = c * vi + s * vj;
    m(r, j) = -s * vi + c * vj;
  }
}

// Rows i and j (all four elements) become (c·ri - s·rj, s·ri + c·rj): left-multiplication by a rotation.
void rotateRows(CXmat4& m, int i, int j, float a) {
  const float c = std::cos(a), s = std::sin(a);
  // The translation turns too, so the object swings around the world origin.
  for (int k = 0; k < 4; ++k) {
    const float vi = m(i, k), vj = m(j, k);
    m(i, k) = c * vi - s * vj;
    m(j, k) = s * vi + c * vj;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

void CXmat3::decompose(CXvec3& angles, CXvec3& scale, unsigned order) const {
  anglesOf(unscaled(*this), order, angles);
  CXmat3 rest = *this;
  // Undoes the rotations from the left, first one first: 0x102 gives axes 1, 0, 2. What remains is
  // the scale.
  for (int shift = 8; shift >= 0; shift -= 4) {
    const unsigned axis = (order >> shift) & 0xF;
    rest.mulL(R(axis, -angles[static_cast<int>(axis)]));
  }
  // Read from the diagonal, so signs survive: diag(-1, 1, 1) in XYZ order gives half a turn about
  // z and scale (1, -1, 1).
  scale = CXvec3(rest(0, 0), rest(1, 1), rest(2, 2));
}

void CXmat4::decompose(CXvec3& translation, CXvec3& angles, CXvec3& scale, unsigned order) const {
  translation = this->translation();
  upper3x3().decompose(angles, scale, order);
}

void CXmat4::rotateOff() {
  float len[3];
  // All lengths are taken before the loop below overwrites the columns.
  for (int c = 0; c < 3; ++c) len[c] = std::sqrt(m[c] * m[c] + m[4 + c] * m[4 + c] + m[8 + c] * m[8 + c]);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[4 * r + c] = r == c ? len[c] : 0.0f;
}

// ---------------------------------------------------------------------------------------------------------------

CXmat4 CXmatCamera::w2c() const {
  const float* w = f + kW2C;
  return {w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11], 0, 0, 0, 1};
}

void CXmatCamera::setW2c(const CXmat4& w2c) {
  std::copy(w2c.m, w2c.m + 16, f + kW2C);
  updateW2V();
}

void GLvectorCameraSetup(CXmatCamera& camera, const CXvec3& eye, const CXvec3& angles, const TXviewport& viewport,
                         float nearDistance, float farDistance) {
  camera = CXmatCamera{};
  const float halfWidth = viewport.width * 0.5f;
  const float halfHeight = viewport.height * 0.5f;
  camera[CXmatCamera::kNear] = nearDistance;
  camera[CXmatCamera::kFar] = farDistance;
  camera[CXmatCamera::kZOffset] = 0.0f;
  camera[CXmatCamera::kScaleX] = halfWidth;
  camera[CXmatCamera::kOffsetX] = viewport.x + halfWidth;
  camera[CXmatCamera::kScaleY] = halfHeight;
  camera[CXmatCamera::kOffsetY] = viewport.y + halfHeight;
  const float range = farDistance - nearDistance;
  // Depth is a / z + b, 0 at near and 1 at far before the squeeze. Near 1 and far 5 give a =
  // -1.25, b = 1.25, stored as -1 and 1.2: z = 1 maps to 0.2 and z = 5 to 1. The two distances
  // must differ.
  const float a = -nearDistance * farDistance / range;
  const float b = farDistance / range;
  camera[CXmatCamera::kDepthScale] = a * 0.8f;
  camera[CXmatCamera::kDepthOffset] = b * 0.8f + 0.2f;
  camera[CXmatCamera::kYSize] = viewport.height > 0.0f ? viewport.width / viewport.height : 1.0f;
  const CXmat4 turn = CXmat4::Rz(angles.z) * CXmat4::Rx(angles.x) * CXmat4::Ry(angles.y);
  // Comes last because the view floats rebuilt here use the y size and z offset set above.
  camera.setW2c(turn * CXmat4::T(-eye));
}

void CXmatCamera::updateW2V() {
  const float* w = f + kW2C;
  float* v = f + kW2V;
  for (int k = 0; k < 4; ++k) {
    v[k] = w[k];
    // Makes both axes equal in pixels: at 640 x 480 the factor 4/3 times the y scale 240 is 320,
    // the x scale.
    v[4 + k] = w[4 + k] * f[kYSize];
    v[8 + k] = w[8 + k];
  }
  v[11] += f[kZOffset];
  v[12] = v[13] = v[14] = 0.0f;
  v[15] = 1.0f;
}

// ---------------------------------------------------------------------------------------------------------------

void CXmatTransform3::rRx(float a) {
  rotateColumns(O2W, 1, 2, a);
  flags = 0;
}
void CXmatTransform3::rRy(float a) {
  // The pair is (2, 0), not (0, 2); swapping it would reverse the turn.
  rotateColumns(O2W, 2, 0, a);
  flags = 0;
}
void CXmatTransform3::rRz(float a) {
  rotateColumns(O2W, 0, 1, a);
  flags = 0;
}

void CXmatTransform3::rS(const CXvec3& s) {
  for (int r = 0; r < 3; ++r) {
    O2W(r, 0) *= s.x;
    O2W(r, 1) *= s.y;
    O2W(r, 2) *= s.z;
  }
  flags = 0;
}

void CXmatTransform3::rT(const CXvec3& t) {
  CXvec3 moved;
  // The step passes through the object's rotation and scale: at scale 2, t = (1, 0, 0) moves it 2
  // units.
  O2W.mulL3x3(moved, t);
  O2W.setTranslation(O2W.translation() + moved);
  flags = 0;
}

void CXmatTransform3::lRx(float a) {
  rotateRows(O2W, 1, 2, a);
  flags = 0;
}
void CXmatTransform3::lRy(float a) {
  rotateRows(O2W, 2, 0, a);
  flags = 0;
}

void CXmatTransform3::lT(const CXvec3& t) {
  O2W.setTranslation(O2W.translation() + t);
  flags = 0;
}

void CXmatTransform3::update(unsigned wanted) {
  if (wanted & kC2O) wanted |= kO2C;
  // Must precede the kO2V test so that the needs cascade: 0x20 becomes 0x22, then 0x23.
  if (wanted & kV2O) wanted |= kO2V;
  if (wanted & kO2V) wanted |= kO2C;
  if ((wanted & ~flags) == 0) return;
  if (wanted & kO2C) updateO2C();
  if (wanted & kO2V) updateO2V();
  if (wanted & kC2O) updateC2O();
  if (wanted & kV2O) updateV2O();
  if (wanted & kW2O) updateW2O();
  flags |= wanted;
}

void CXmatTransform3::updateO2C() {
  mulAffine(O2C, camera->f + CXmatCamera::kW2C, O2W);
  flags |= kO2C;
}

void CXmatTransform3::updateO2V() {
  // Applies to O2C the same y scale and z offset as updateW2V applies to W2C; the two must stay in
  // step. O2C must be current.
  O2V = O2C;
  const float yScale = camera->f[CXmatCamera::kYSize];
  for (int k = 4; k < 8; ++k) O2V.m[k] *= yScale;
  O2V.m[11] += camera->f[CXmatCamera::kZOffset];
  flags |= kO2V;
}

void CXmatTransform3::updateC2O() {
  // A nearly singular O2C yields the identity, which is marked valid like any other result.
  GLvectorMatInv(C2O, O2C);
  flags |= kC2O;
}

void CXmatTransform3::updateV2O() {
  GLvectorMatInv(V2O, O2V);
  flags |= kV2O;
}

void CXmatTransform3::updateW2O() {
  GLvectorMatInv(W2O, O2W);
  flags |= kW2O;
}
