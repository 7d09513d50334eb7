// Vector and matrix value types of the engine (2D/3D vectors, 3x3 and affine 4x4 matrices), the camera
// record and the cached object/camera transform chain.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// Axis numbers used by decompose orders and plane dominant axes.
enum : unsigned { kAxisX = 0, kAxisY = 1, kAxisZ = 2 };

// Rotation orders for decompose: three axis nibbles, first at bits 8..11.
constexpr unsigned kOrderXYZ = 0x012;  // R(x) · R(y) · R(z)
constexpr unsigned kOrderYXZ = 0x102;  // R(y) · R(x) · R(z)

// ---------------------------------------------------------------------------------------------------------------
class CXvec2 {
 public:
  float x, y;

  CXvec2() = default;
  constexpr CXvec2(float ax, float ay) : x(ax), y(ay) {}

  constexpr CXvec2 operator+(const CXvec2& b) const { return {x + b.x, y + b.y}; }
  constexpr CXvec2 operator-(const CXvec2& b) const { return {x - b.x, y - b.y}; }
  constexpr CXvec2 operator-() const { return {-x, -y}; }
  constexpr CXvec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr float operator*(const CXvec2& b) const { return x * b.x + y * b.y; }  // dot product
  CXvec2& operator+=(const CXvec2& b) { return *this = *this + b; }
  CXvec2& operator-=(const CXvec2& b) { return *this = *this - b; }
  CXvec2& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const CXvec2&) const = default;

  float length() const { return std::sqrt(x * x + y * y); }
  // Cheap monotonic stand-in for atan2(y, x) mapped to [0, 2π); (0, 0) gives 0.
  float angle() const;
};

// ---------------------------------------------------------------------------------------------------------------
// Three floats; the script record r_vector has exactly this layout.
class CXvec3 {
 public:
  float x, y, z;

  CXvec3() = default;
  constexpr CXvec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

  constexpr CXvec3 operator+(const CXvec3& b) const { return {x + b.x, y + b.y, z + b.z}; }
  constexpr CXvec3 operator-(const CXvec3& b) const { return {x - b.x, y - b.y, z - b.z}; }
  constexpr CXvec3 operator-() const { return {-x, -y, -z}; }
  constexpr CXvec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr CXvec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr float operator*(const CXvec3& b) const { return x * b.x + y * b.y + z * b.z; }  // dot product
  CXvec3& operator+=(const CXvec3& b) { return *this = *this + b; }
  CXvec3& operator-=(const CXvec3& b) { return *this = *this - b; }
  CXvec3& operator*=(float s) { return *this = *this * s; }
  CXvec3& operator/=(float s) { return *this = *this / s; }
  constexpr bool operator==(const CXvec3&) const = default;

  // Component by axis number (0 = x, 1 = y, anything else = z).
  constexpr float operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
  constexpr float& operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }

  constexpr float dot(const CXvec3& b) const { return *this * b; }
  constexpr CXvec3 cross(const CXvec3& b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
  constexpr float length2() const { return x * x + y * y + z * z; }
  float length() const { return std::sqrt(length2()); }
  // Scales to unit length and returns the old length; a zero vector stays zero.
  float normalize() {
    const float len = length();
    if (len > 0.0f) *this /= len;
    return len;
  }
  CXvec3 normalized() const {
    CXvec3 v = *this;
    v.normalize();
    return v;
  }
};

constexpr CXvec3 operator*(float s, const CXvec3& v) { return v * s; }

static_assert(sizeof(CXvec3) == 12 && std::is_standard_layout_v<CXvec3> && std::is_trivial_v<CXvec3>);
static_assert(offsetof(CXvec3, x) == 0 && offsetof(CXvec3, y) == 4 && offsetof(CXvec3, z) == 8);
static_assert(sizeof(CXvec2) == 8 && std::is_trivial_v<CXvec2>);

// ---------------------------------------------------------------------------------------------------------------
// 2x2 matrix, row-major: element (r, c) is m[2r + c].
class CXmat2 {
 public:
  float m[4];

  static const CXmat2 _I;

  CXmat2() = default;
  constexpr CXmat2(float a00, float a01, float a10, float a11) : m{a00, a01, a10, a11} {}

  // out = M · v
  void mulL(CXvec2& out, const CXvec2& v) const { out = CXvec2(m[0] * v.x + m[1] * v.y, m[2] * v.x + m[3] * v.y); }
};
inline constexpr CXmat2 CXmat2::_I{1, 0, 0, 1};

// ---------------------------------------------------------------------------------------------------------------
// 3x3 matrix, row-major: element (r, c) is m[3r + c]; vectors are columns (M · v).
class CXmat3 {
 public:
  float m[9];

  static const CXmat3 _I;

  CXmat3() = default;
  constexpr CXmat3(float a00, float a01, float a02, float a10, float a11, float a12, float a20, float a21, float a22)
      : m{a00, a01, a02, a10, a11, a12, a20, a21, a22} {}

  constexpr float operator()(int r, int c) const { return m[3 * r + c]; }
  constexpr float& operator()(int r, int c) { return m[3 * r + c]; }

  static CXmat3 Rx(float a);
  static CXmat3 Ry(float a);
  static CXmat3 Rz(float a);
  // Rotation about axis 0, 1 or 2.
  static CXmat3 R(unsigned axis, float a);

  constexpr CXmat3 operator*(const CXmat3& b) const {
    CXmat3 r{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        r.m[3 * i + j] = m[3 * i] * b.m[j] + m[3 * i + 1] * b.m[3 + j] + m[3 * i + 2] * b.m[6 + j];
    return r;
  }
  void mulR(const CXmat3& b) { *this = *this * b; }  // this = this · B
  void mulL(const CXmat3& b) { *this = b * *this; }  // this = B · this
  // out = M · v (out may be v)
  void mulL(CXvec3& out, const CXvec3& v) const {
    out = CXvec3(m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
                 m[6] * v.x + m[7] * v.y + m[8] * v.z);
  }
  constexpr CXmat3 transposed() const { return {m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]}; }

  // Splits M = R(first) · R(second) · R(third) · diag(scale) for the order word (axis nibbles, first at bits 8..11).
  // Angles are derived for kOrderXYZ and kOrderYXZ; for other orders the angles passed in are used as given.
  void decompose(CXvec3& angles, CXvec3& scale, unsigned order) const;
};
inline constexpr CXmat3 CXmat3::_I{1, 0, 0, 0, 1, 0, 0, 0, 1};

// ---------------------------------------------------------------------------------------------------------------
// Affine 4x4 matrix, row-major: element (r, c) is m[4r + c]; translation in column 3 (m[3], m[7], m[11]); bottom
// row (0, 0, 0, 1).
class CXmat4 {
 public:
  float m[16];

  static const CXmat4 _I;

  CXmat4() = default;
  constexpr CXmat4(float a00, float a01, float a02, float a03, float a10, float a11, float a12, float a13, float a20,
                   float a21, float a22, float a23, float a30, float a31, float a32, float a33)
      : m{a00, a01, a02, a03, a10, a11, a12, a13, a20, a21, a22, a23, a30, a31, a32, a33} {}
  // Upper 3x3 from a CXmat3, translation t.
  constexpr CXmat4(const CXmat3& r, const CXvec3& t)
      : m{r.m[0], r.m[1], r.m[2], t.x, r.m[3], r.m[4], r.m[5], t.y, r.m[6], r.m[7], r.m[8], t.z, 0, 0, 0, 1} {}

  constexpr float operator()(int r, int c) const { return m[4 * r + c]; }
  constexpr float& operator()(int r, int c) { return m[4 * r + c]; }

  static CXmat4 Rx(float a) { return CXmat4(CXmat3::Rx(a), CXvec3(0, 0, 0)); }
  static CXmat4 Ry(float a) { return CXmat4(CXmat3::Ry(a), CXvec3(0, 0, 0)); }
  static CXmat4 Rz(float a) { return CXmat4(CXmat3::Rz(a), CXvec3(0, 0, 0)); }
  static constexpr CXmat4 T(const CXvec3& t) { return {1, 0, 0, t.x, 0, 1, 0, t.y, 0, 0, 1, t.z, 0, 0, 0, 1}; }
  static constexpr CXmat4 S(const CXvec3& s) { return {s.x, 0, 0, 0, 0, s.y, 0, 0, 0, 0, s.z, 0, 0, 0, 0, 1}; }

  constexpr CXvec3 translation() const { return {m[3], m[7], m[11]}; }
  void setTranslation(const CXvec3& t) { m[3] = t.x, m[7] = t.y, m[11] = t.z; }
  constexpr CXmat3 upper3x3() const { return {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]}; }

  // Full 4x4 product.
  constexpr CXmat4 operator*(const CXmat4& b) const {
    CXmat4 r{};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        r.m[4 * i + j] =
            m[4 * i] * b.m[j] + m[4 * i + 1] * b.m[4 + j] + m[4 * i + 2] * b.m[8 + j] + m[4 * i + 3] * b.m[12 + j];
    return r;
  }
  void mulR(const CXmat4& b) { *this = *this * b; }  // this = this · B
  void mulL(const CXmat4& b) { *this = b * *this; }  // this = B · this

  // out = M · (v, 1): a point, translation included (out may be v).
  void mulL(CXvec3& out, const CXvec3& v) const {
    out = CXvec3(m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3], m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7],
                 m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11]);
  }
  // out = upper 3x3 · v: a direction, no translation (out may be v).
  void mulL3x3(CXvec3& out, const CXvec3& v) const {
    out = CXvec3(m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
                 m[8] * v.x + m[9] * v.y + m[10] * v.z);
  }
  // out = transpose(upper 3x3) · v: the inverse rotation of an orthonormal matrix (out may be v).
  void mulLinv3x3(CXvec3& out, const CXvec3& v) const {
    out = CXvec3(m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                 m[2] * v.x + m[6] * v.y + m[10] * v.z);
  }
  CXvec3 operator*(const CXvec3& v) const {
    CXvec3 r;
    mulL(r, v);
    return r;
  }

  // Upper 3x3 becomes diag(|column 0|, |column 1|, |column 2|); translation kept (faces the viewer, keeps scale).
  void rotateOff();

  // translation = column 3; the upper 3x3 as CXmat3::decompose.
  void decompose(CXvec3& translation, CXvec3& angles, CXvec3& scale, unsigned order) const;
};
inline constexpr CXmat4 CXmat4::_I{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// out = inverse of the affine M (out may be M). An upper 3x3 with |det| < 1e-15 gives the identity.
void GLvectorMatInv(CXmat4& out, const CXmat4& m);

// ---------------------------------------------------------------------------------------------------------------
// The camera of a view, floats by index. Default construction leaves it uninitialised.
class CXmatCamera {
 public:
  static constexpr int kW2C = 0;           // 0..11 world-to-camera 3x4, row-major; 12..15 its bottom row (0,0,0,1)
  static constexpr int kW2V = 16;          // 16..27 world-to-view 3x4 (W2C with the view's y scale and z offset)
  static constexpr int kNear = 32;         // near distance
  static constexpr int kFar = 33;          // far distance
  static constexpr int kZOffset = 34;      // z offset added by the view transform
  static constexpr int kScaleX = 35;       // x projection scale
  static constexpr int kOffsetX = 36;      // x projection offset (screen centre x)
  static constexpr int kScaleY = 37;       // y projection scale
  static constexpr int kOffsetY = 38;      // y projection offset (screen centre y)
  static constexpr int kDepthScale = 39;   // depth = (1 / z) · scale + offset
  static constexpr int kDepthOffset = 40;  //
  static constexpr int kYSize = 41;        // y size of a camera-facing square of unit x size (aspect)
  static constexpr int kFloats = 42;

  float f[kFloats];

  CXmatCamera() = default;

  float& operator[](int i) { return f[i]; }
  float operator[](int i) const { return f[i]; }

  // Floats 0..11 as an affine matrix (bottom row 0, 0, 0, 1).
  CXmat4 w2c() const;
  // Stores the world-to-camera matrix into floats 0..15 and rebuilds the world-to-view floats.
  void setW2c(const CXmat4& w2c);
  // Rebuilds floats 16..31 from floats 0..11: row 0 as is, row 1 times the y size, row 2 with the z offset added
  // to its translation.
  void updateW2V();
};

// A view's rectangle on the screen, in pixels.
struct TXviewport {
  float x, y, width, height;
};

// Fills a camera as the host does for one view: the world-to-camera matrix from the eye and the angles (radians;
// the world turned about y, then x, then z), the projection from the viewport (scales are the half sizes, offsets
// the centre, y size the aspect width / height), and the depth terms of near and far compressed into 0.2 .. 1.
void GLvectorCameraSetup(CXmatCamera& camera, const CXvec3& eye, const CXvec3& angles, const TXviewport& viewport,
                         float nearDistance, float farDistance);

// ---------------------------------------------------------------------------------------------------------------
// An object placement (O2W) seen through a camera, with the derived matrices computed on demand and cached.
// The r*/l* operations change O2W and clear every valid flag; update() recomputes what is asked for.
// Default construction leaves it uninitialised (init() or the host fills it).
class CXmatTransform3 {
 public:
  static constexpr unsigned kO2C = 0x01;  // valid-flag bits
  static constexpr unsigned kO2V = 0x02;
  static constexpr unsigned kC2O = 0x10;
  static constexpr unsigned kV2O = 0x20;
  static constexpr unsigned kW2O = 0x40;

  CXmat4 O2W;                 // object to world: what the r*/l* operations build
  const CXmatCamera* camera;  // the view: W2C in floats 0..11, z offset 34, y scale 41
  uint32_t flags;             // valid bits
  CXmat4 O2C;                 // object to camera
  CXmat4 O2V;                 // object to view
  CXmat4 C2O;                 // camera to object
  CXmat4 V2O;                 // view to object
  CXmat4 W2O;                 // world to object

  CXmatTransform3() = default;

  // O2W and camera set, nothing valid.
  void init(const CXmat4& o2w, const CXmatCamera* cam) {
    O2W = o2w;
    camera = cam;
    flags = 0;
  }

  // Object-space operations: O2W = O2W · X.
  void rRx(float a);
  void rRy(float a);
  void rRz(float a);
  void rS(const CXvec3& s);
  void rT(const CXvec3& t);
  // World-space operations: O2W = X · O2W.
  void lRx(float a);
  void lRy(float a);
  void lT(const CXvec3& t);

  // The camera must be set before anything that needs O2C.
  // Makes the wanted matrices valid (C2O needs O2C, V2O and O2V need O2C and O2V); does nothing when all already
  // are. Otherwise every wanted matrix is recomputed in the order O2C, O2V, C2O, V2O, W2O.
  void update(unsigned wanted);
  // Single steps: compute one matrix from the current inputs (no dependency check) and mark it valid.
  void updateO2C();
  void updateO2V();
  void updateC2O();
  void updateV2O();
  void updateW2O();
};

static_assert(std::is_trivially_default_constructible_v<CXmatTransform3>);
static_assert(std::is_trivially_default_constructible_v<CXmatCamera>);
static_assert(std::is_trivially_copyable_v<CXmatTransform3> && std::is_trivially_copyable_v<CXmatCamera>);
static_assert(sizeof(CXmatCamera) == 42 * 4 && std::is_standard_layout_v<CXmatCamera>);
static_assert(sizeof(CXmat4) == 64 && sizeof(CXmat3) == 36 && std::is_trivial_v<CXmat4>);

// ---------------------------------------------------------------------------------------------------------------
// Inline bodies.

inline CXmat3 CXmat3::Rx(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {1, 0, 0, 0, c, -s, 0, s, c};
}
inline CXmat3 CXmat3::Ry(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {c, 0, s, 0, 1, 0, -s, 0, c};
}
inline CXmat3 CXmat3::Rz(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {c, -s, 0, s, c, 0, 0, 0, 1};
}
inline CXmat3 CXmat3::R(unsigned axis, float a) { return axis == kAxisX ? Rx(a) : axis == kAxisY ? Ry(a) : Rz(a); }

inline float CXvec2::angle() const {
  constexpr float kQuarterPi = 0.7853982f;
  float v;
  if (x == 0.0f && y == 0.0f) return 0.0f;
  if (y >= 0.0f) {
    if (x >= 0.0f)
      v = x > y ? y / x : 2.0f - x / y;
    else
      v = y < -x ? 4.0f + y / x : 2.0f - x / y;
  } else {
    if (x < 0.0f)
      v = -x > -y ? 4.0f + y / x : 6.0f - x / y;
    else
      v = x <= -y ? 6.0f - x / y : 8.0f + y / x;
  }
  // Just below the +x axis 8 + y/x rounds to 8: that is the start of the circle again.
  return v >= 8.0f ? 0.0f : v * kQuarterPi;
}

inline void GLvectorMatInv(CXmat4& out, const CXmat4& a) {
  const float* m = a.m;
  const float c00 = m[5] * m[10] - m[6] * m[9];
  const float c01 = m[6] * m[8] - m[4] * m[10];
  const float c02 = m[4] * m[9] - m[5] * m[8];
  const float det = m[0] * c00 + m[1] * c01 + m[2] * c02;
  if (!(std::fabs(det) >= 1e-15f)) {
    out = CXmat4::_I;
    return;
  }
  const float r = 1.0f / det;
  // Inverse 3x3 = adjugate / det (adjugate = transposed cofactors).
  const float i00 = c00 * r, i01 = (m[2] * m[9] - m[1] * m[10]) * r, i02 = (m[1] * m[6] - m[2] * m[5]) * r;
  const float i10 = c01 * r, i11 = (m[0] * m[10] - m[2] * m[8]) * r, i12 = (m[2] * m[4] - m[0] * m[6]) * r;
  const float i20 = c02 * r, i21 = (m[1] * m[8] - m[0] * m[9]) * r, i22 = (m[0] * m[5] - m[1] * m[4]) * r;
  const float tx = m[3], ty = m[7], tz = m[11];
  out = CXmat4(i00, i01, i02, -(i00 * tx + i01 * ty + i02 * tz), i10, i11, i12, -(i10 * tx + i11 * ty + i12 * tz), i20,
               i21, i22, -(i20 * tx + i21 * ty + i22 * tz), 0, 0, 0, 1);
}
