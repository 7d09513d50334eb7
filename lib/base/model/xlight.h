// Per-vertex lighting of one object at a time: the lights that reach it chosen and moved into its frame, a
// material folded into them, and the lit and specular colour of a normal.
#pragma once

#include <cstdint>

#include "math/xvector.h"

// Word 3 of a light: the type in the low byte and these bits.
inline constexpr uint32_t kLightAmbient = 1;     // ambient, modulated by the material
inline constexpr uint32_t kLightAmbientAdd = 2;  // ambient added as it is
inline constexpr uint32_t kLightDirectional = 3;
inline constexpr uint32_t kLightPoint = 4;
inline constexpr uint32_t kLightSpot = 5;
inline constexpr uint32_t kLightTypeMask = 0xff;
inline constexpr uint32_t kLightDynamicLevel = 0x20000000;  // a dynamic level light (block drawing selects these)
inline constexpr uint32_t kLightSpecular = 0x40000000;      // the light makes highlights
inline constexpr uint32_t kLightOff = 0x80000000;           // switched off

// The most positional (point and spot) lights kept for one object.
inline constexpr int kLightMaxPosSpot = 3;

struct TXcolor {
  float r, g, b;
};
static_assert(sizeof(TXcolor) == 12);

// A light as the caller keeps it, 22 words.
struct TXlightSource {
  CXvec3 position;   // world
  uint32_t type;     // kLight* type and bits
  CXvec3 direction;  // world, for directional and spot lights
  TXcolor ambient;
  TXcolor diffuse;
  TXcolor specular;
  float spotExponent;
  float spotCutoff;      // cosine of the cut-off angle
  float attenuation[3];  // constant, linear, quadratic
  float range;           // largest squared distance at which the light still counts
};
static_assert(sizeof(TXlightSource) == 22 * 4);

// A material's reflectances: 14 floats and the two-sided flag.
struct TXlightMaterial {
  TXcolor base;
  TXcolor ambient;
  TXcolor diffuse;
  TXcolor specular;
  float alpha;
  float power;  // specular power
  uint8_t twoSided;
};

// The part of the light that does not depend on the normal, set by GLlightMaterial.
extern TXcolor GLlightBaseCol;
extern TXcolor GLlightBaseSpec;

// Chooses the lights for one object: moved into its frame, switched-off and out-of-range lights dropped, at most
// kLightMaxPosSpot positional lights kept (those with the largest attenuation factor; equal factors keep their
// order). n < 0 reuses the previous call's lights for this transform. The transform's camera gives the view
// direction (none: the camera looks along world +z).
void GLlightSet(TXlightSource** lights, int n, const CXmatTransform3& object);
// Folds a material into the chosen lights.
void GLlightMaterial(const TXlightMaterial* material);
// Lit and specular colour of an object-space normal, light directions taken at the object's origin.
void GLlightCalcGlobal(const CXvec3& normal, TXcolor& colour, TXcolor& specular);
// The same with directions and falloff taken at the vertex.
void GLlightCalcLocal(const CXvec3& position, const CXvec3& normal, TXcolor& colour, TXcolor& specular);

// The chosen lights of the last GLlightSet, in list order.
int GLlightCount();
const TXlightSource* GLlightChosen(int i);
