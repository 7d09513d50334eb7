// Lights: which lights an object gets (range, switched off, the strongest three positional ones, repeat for a new
// transform) and the lit colours of normals worked by hand for every light type, two-sided materials, spot cones
// and highlights.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "model/xlight.h"

namespace {

TXlightSource light(uint32_t type, CXvec3 position = {0, 0, 0}, CXvec3 direction = {0, 0, -1}) {
  TXlightSource l{};
  l.type = type;
  l.position = position;
  l.direction = direction;
  l.ambient = {0.5f, 0.5f, 0.5f};
  l.diffuse = {0.8f, 0.8f, 0.8f};
  l.specular = {0.5f, 0.5f, 0.5f};
  l.attenuation[0] = 1, l.attenuation[2] = 0.25f;
  l.range = 1e6f;
  l.spotCutoff = 0.9f, l.spotExponent = 2;
  return l;
}

TXlightMaterial material(bool twoSided = false) {
  TXlightMaterial m{};
  m.base = {0.1f, 0.1f, 0.1f};
  m.ambient = {0.4f, 0.4f, 0.4f};
  m.diffuse = {0.5f, 0.5f, 0.5f};
  m.specular = {0.2f, 0.2f, 0.2f};
  m.alpha = 1;
  m.power = 8;
  m.twoSided = twoSided ? 1 : 0;
  return m;
}

CXmatTransform3 placedAt(const CXvec3& at) {
  CXmatTransform3 t;
  t.init(CXmat4::T(at), nullptr);
  return t;
}

struct Lights {
  std::vector<TXlightSource> sources;
  std::vector<TXlightSource*> pointers;
  void set(const CXmatTransform3& object) {
    pointers.clear();
    for (TXlightSource& l : sources) pointers.push_back(&l);
    GLlightSet(pointers.data(), static_cast<int>(pointers.size()), object);
  }
  std::vector<const TXlightSource*> chosen() const {
    std::vector<const TXlightSource*> out;
    for (int i = 0; i < GLlightCount(); ++i) out.push_back(GLlightChosen(i));
    return out;
  }
};

TEST(LightChoice, TheThreeStrongestPositionalLightsStayWithAmbientAndDirectional) {
  Lights ls;
  ls.sources = {light(kLightPoint, {0, 0, 4}), light(kLightAmbient),     light(kLightPoint, {0, 0, 1}),
                light(kLightPoint, {0, 0, 5}), light(kLightDirectional), light(kLightPoint, {0, 0, 2}),
                light(kLightSpot, {0, 0, 3})};
  ls.set(placedAt({0, 0, 0}));
  const auto& s = ls.sources;
  EXPECT_EQ(ls.chosen(), (std::vector<const TXlightSource*>{&s[1], &s[4], &s[2], &s[5], &s[6]}));
}

TEST(LightChoice, EqualStrengthsKeepTheirOrder) {
  Lights ls;
  for (float x : {3.0f, -3.0f, 0.0f, 1.0f, 0.0f}) ls.sources.push_back(light(kLightPoint, {x, x == 0 ? 3.0f : 0, 0}));
  ls.set(placedAt({0, 0, 0}));
  const auto& s = ls.sources;
  EXPECT_EQ(ls.chosen(), (std::vector<const TXlightSource*>{&s[3], &s[0], &s[1]}));
}

TEST(LightChoice, SwitchedOffAndOutOfRangeLightsAreDropped) {
  for (uint32_t type : {kLightAmbient, kLightAmbientAdd, kLightDirectional, kLightPoint, kLightSpot}) {
    Lights ls;
    ls.sources = {light(type | kLightOff, {0, 0, 1})};
    ls.set(placedAt({0, 0, 0}));
    EXPECT_EQ(GLlightCount(), 0) << type;
  }
  struct {
    float range;
    int count;
  } const ranges[] = {{4.0f, 1}, {3.99f, 0}, {4.01f, 1}};
  for (const auto& r : ranges) {
    Lights ls;
    ls.sources = {light(kLightPoint, {0, 0, 2})};
    ls.sources[0].range = r.range;
    ls.set(placedAt({0, 0, 0}));
    EXPECT_EQ(GLlightCount(), r.count) << r.range;
  }
  // The range is in world units whatever the object's scale.
  for (const auto& r : ranges) {
    Lights ls;
    ls.sources = {light(kLightPoint, {0, 0, 2})};
    ls.sources[0].range = r.range;
    CXmatTransform3 big;
    big.init(CXmat4::S({2, 2, 2}), nullptr);
    ls.set(big);
    EXPECT_EQ(GLlightCount(), r.count) << r.range;
  }
}

TEST(LightChoice, NegativeCountRepeatsTheLightsForANewTransform) {
  Lights ls;
  ls.sources = {light(kLightPoint, {0, 0, 2}), light(kLightAmbient)};
  const TXlightMaterial m = material();
  ls.set(placedAt({0, 0, 0}));
  GLlightMaterial(&m);
  TXcolor nearColour, farColour, desc;
  GLlightCalcGlobal({0, 0, 1}, nearColour, desc);
  GLlightSet(nullptr, -1, placedAt({0, 0, -2}));
  EXPECT_EQ(GLlightCount(), 2);
  GLlightMaterial(&m);
  GLlightCalcGlobal({0, 0, 1}, farColour, desc);
  EXPECT_LT(farColour.r, nearColour.r);
}

// ---------------------------------------------------------------------------------------------------------------
struct ColourCase {
  const char* name;
  TXlightSource light;
  bool twoSided;
  CXvec3 normal;
  float colour;
  float specular;
};

TEST(LightColour, WorkedByHand) {
  // Material: base 0.1, ambient 0.4, diffuse 0.5, specular 0.2. Light: ambient 0.5, diffuse 0.8, specular 0.5,
  // attenuation 1 / (1 + 0.25 d^2), so 0.5 at distance 2.
  const ColourCase cases[] = {
      {"ambient, modulated", light(kLightAmbient), false, {0, 0, 1}, 0.1f + 0.2f, 0.1f},
      {"ambient, added", light(kLightAmbientAdd), false, {0, 0, 1}, 0.1f + 0.5f, 0.5f},
      {"directional facing", light(kLightDirectional), false, {0, 0, 1}, 0.1f + 0.2f + 0.2f + 0.4f, 0},
      {"directional away", light(kLightDirectional, {}, {0, 0, 1}), false, {0, 0, 1}, 0.1f + 0.2f + 0.2f, 0},
      {"point with attenuation", light(kLightPoint, {0, 0, 2}), false, {0, 0, 1}, 0.1f + 0.1f + 0.2f, 0},
      {"point from behind", light(kLightPoint, {0, 0, -2}), false, {0, 0, 1}, 0.1f + 0.1f, 0},
      {"point from behind, two-sided", light(kLightPoint, {0, 0, -2}), true, {0, 0, 1}, 0.1f + 0.1f + 0.2f, 0},
      {"spot aimed at the object", light(kLightSpot, {0, 0, 2}, {0, 0, -1}), false, {0, 0, 1}, 0.4f, 0},
      // Aimed sideways: the surface faces along the spot, but the object is outside its cone.
      {"spot aimed past the object", light(kLightSpot, {0, 0, 2}, {1, 0, 0}), false, {-1, 0, 0}, 0.1f, 0},
  };
  // The light module keeps the material it was given until the next one, so it must outlive the test.
  static TXlightMaterial m;
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.name);
    Lights ls;
    ls.sources = {c.light};
    ls.set(placedAt({0, 0, 0}));
    m = material(c.twoSided);
    GLlightMaterial(&m);
    TXcolor colour, desc;
    GLlightCalcGlobal(c.normal, colour, desc);
    EXPECT_NEAR(colour.r, c.colour, 1e-5);
    EXPECT_NEAR(colour.b, c.colour, 1e-5);
    EXPECT_NEAR(desc.g, c.specular, 1e-5);
    // At the origin the local form agrees with the global one.
    TXcolor local, localSpec;
    GLlightCalcLocal({0, 0, 0}, c.normal, local, localSpec);
    EXPECT_NEAR(local.r, colour.r, 1e-5);
  }
}

TEST(LightColour, LocalFormFallsOffAtTheVertex) {
  Lights ls;
  ls.sources = {light(kLightPoint, {0, 0, 4})};
  ls.set(placedAt({0, 0, 0}));
  const TXlightMaterial m = material();
  GLlightMaterial(&m);
  TXcolor colour, desc;
  GLlightCalcLocal({0, 0, 2}, {0, 0, 1}, colour, desc);  // distance 2: attenuation 0.5
  EXPECT_NEAR(colour.r, 0.1f + 0.1f + 0.2f, 1e-5);
  // A spot's cone is taken towards the vertex.
  ls.sources = {light(kLightSpot, {0, 0, 2}, {0, 0, -1})};
  ls.set(placedAt({0, 0, 0}));
  GLlightMaterial(&m);
  GLlightCalcLocal({0, 0, 0}, {0, 0, 1}, colour, desc);
  EXPECT_NEAR(colour.r, 0.4f, 1e-5);
  GLlightCalcLocal({3, 0, 0}, {0, 0, 1}, colour, desc);
  EXPECT_NEAR(colour.r, 0.1f, 1e-5);
}

TEST(LightColour, HighlightIsGreatestWhereTheNormalBisectsLightAndEye) {
  // The eye looks along +z; the light travels along +x. Normals swept from facing the eye to facing the light.
  Lights ls;
  ls.sources = {light(kLightDirectional | kLightSpecular, {}, {1, 0, 0})};
  ls.set(placedAt({0, 0, 0}));
  TXlightMaterial m = material();
  m.power = 200;  // a sharp highlight: the falling diffuse factor does not move its peak
  GLlightMaterial(&m);
  int best = -1;
  float bestValue = -1;
  for (int degrees = 0; degrees <= 90; degrees += 5) {
    const float a = static_cast<float>(degrees) * 3.14159265f / 180;
    TXcolor colour, desc;
    GLlightCalcGlobal({-std::sin(a), 0, -std::cos(a)}, colour, desc);
    if (desc.r > bestValue) bestValue = desc.r, best = degrees;
  }
  EXPECT_EQ(best, 45);
  EXPECT_NEAR(bestValue, std::sqrt(0.5f) * 0.1f, 1e-5);
  // Without the highlight bit nothing shines.
  ls.sources[0].type = kLightDirectional;
  ls.set(placedAt({0, 0, 0}));
  GLlightMaterial(&m);
  TXcolor colour, desc;
  GLlightCalcGlobal(CXvec3(-1, 0, -1).normalized(), colour, desc);
  EXPECT_EQ(desc.r, 0.0f);
}

}  // namespace

namespace {

TEST(LightMaterial, IsKeptAsACopyThatALaterLightSetFoldsInAgain) {
  TXlightSource ambient{};
  ambient.type = kLightAmbient;
  ambient.ambient = {1, 1, 1};
  TXlightSource* list[] = {&ambient};
  CXmatTransform3 t;
  t.init(CXmat4::_I, nullptr);
  GLlightSet(list, 1, t);
  {
    auto material = std::make_unique<TXlightMaterial>();
    material->ambient = {0.5f, 0.25f, 0.125f};
    GLlightMaterial(material.get());
    material->ambient = {9, 9, 9};  // changed, then freed: the light module must not look at it again
  }
  GLlightSet(nullptr, -1, t);
  EXPECT_FLOAT_EQ(GLlightBaseCol.r, 0.5f);
  EXPECT_FLOAT_EQ(GLlightBaseCol.g, 0.25f);
  EXPECT_FLOAT_EQ(GLlightBaseCol.b, 0.125f);
}

}  // namespace
