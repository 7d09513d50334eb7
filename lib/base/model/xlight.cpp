// Per-vertex lighting: choosing the lights of an object, folding a material into them, lit colours of normals.
#include "model/xlight.h"

#include <algorithm>
#include <cmath>
#include <vector>

TXcolor GLlightBaseCol{0, 0, 0};
TXcolor GLlightBaseSpec{0, 0, 0};

namespace {

// One chosen light in the object's frame, with the current material's products.
struct LightEntry {
  // Points at the caller's record, not a copy: shading reads type, attenuation and spot values
  // through it, so the record must outlive the use of the chosen list.
  const TXlightSource* light;
  CXvec3 position;   // object space
  CXvec3 direction;  // object space, normalised
  CXvec3 toOrigin;   // from the light towards the object's origin, normalised
  float key;         // attenuation factor; 1e10 for lights without falloff
  TXcolor ambient, diffuse, specular;
};

constexpr float kNoFalloff = 1e10f;

std::vector<LightEntry> chosen;
// The caller's array itself is remembered, so it must still exist when GLlightSet is called with n
// < 0.
TXlightSource** previousLights = nullptr;
int previousCount = 0;
// Mean length of the object-to-world rows; turns object-space distances into world ones for range
// and falloff.
float objectScale = 1.0f;
CXvec3 viewDir{0, 0, 1};  // the camera's viewing direction in object space
// A copy of the last material folded in (callers pass records that may not outlive the call).
TXlightMaterial materialCopy;
// Null until the first GLlightMaterial, afterwards the address of materialCopy.
const TXlightMaterial* material = nullptr;

uint32_t typeOf(const TXlightSource& l) { return l.type & kLightTypeMask; }
bool positional(uint32_t type) { return type == kLightPoint || type == kLightSpot; }

TXcolor mul(const TXcolor& a, const TXcolor& b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
void addScaled(TXcolor& to, const TXcolor& c, float s) {
  to.r += c.r * s;
  to.g += c.g * s;
  to.b += c.b * s;
}

float rowLength(const CXmat4& m, int r) { return CXvec3(m(r, 0), m(r, 1), m(r, 2)).length(); }

// Takes a world distance. Factors 1, 0, 0.25 at distance 2 give 1 / (1 + 0 + 1) = 0.5.
float attenuation(const TXlightSource& l, float distance) {
  return 1.0f / (l.attenuation[0] + l.attenuation[1] * distance + l.attenuation[2] * distance * distance);
}

// Colour and highlight of one light whose direction of travel at the point is `towards` and whose strength
// there is `strength` (1 for directional lights).
void shade(const LightEntry& e, const CXvec3& normal, const CXvec3& towards, float strength, TXcolor& colour,
           TXcolor& specular) {
  float d = -(towards * normal);
  // A two-sided material lit from behind uses the mirrored cosine, so -0.6 counts as 0.6.
  if (d <= 0.0f && material != nullptr && material->twoSided != 0) d = -d;
  addScaled(colour, e.ambient, strength);
  if (d > 0.0f) addScaled(colour, e.diffuse, d * strength);
  const float factor = d * strength;
  // The negated comparison also rejects a NaN factor.
  if ((e.light->type & kLightSpecular) == 0 || !(factor > 0.0f) || material == nullptr) return;
  // Unnormalised half vector; dividing nh by its length below gives the cosine. With towards and
  // viewDir both (0,0,1) and normal (0,0,-1), h is (0,0,-2), nh is 2 and the ratio is 1, a full
  // highlight.
  const CXvec3 h = -towards - viewDir;  // to the light plus to the eye
  const float nh = normal * h;
  if (!(nh > 0.0f)) return;
  addScaled(specular, e.specular, factor * std::pow(nh / h.length(), material->power));
}

// Spot strength for a light travelling along `towards`: 0 outside the cone.
float spotStrength(const LightEntry& e, const CXvec3& towards) {
  // Both vectors have unit length, so this is a cosine and a larger spotCutoff means a narrower
  // cone. With cutoff 0.5 and exponent 2, a cosine of 0.8 gives 0.64 and one of 0.4 gives 0.
  const float cone = towards * e.direction;
  if (cone < e.light->spotCutoff) return 0.0f;
  return std::pow(cone, e.light->spotExponent);
}

void begin(TXcolor& colour, TXcolor& specular) {
  colour = GLlightBaseCol;
  specular = GLlightBaseSpec;
}

}  // namespace

void GLlightSet(TXlightSource** lights, int n, const CXmatTransform3& object) {
  if (n < 0) {
    lights = previousLights;
    n = previousCount;
  }
  previousLights = lights;
  previousCount = n;

  // Matrices are updated on a local copy, which leaves the caller's transform untouched.
  CXmatTransform3 t = object;
  t.update(CXmatTransform3::kW2O);
  const CXmat4& o2w = t.O2W;
  objectScale = (rowLength(o2w, 0) + rowLength(o2w, 1) + rowLength(o2w, 2)) * 0.33333334f;
  if (t.camera != nullptr) {
    t.update(CXmatTransform3::kO2C);
    viewDir = CXvec3(t.O2C(2, 0), t.O2C(2, 1), t.O2C(2, 2)).normalized();
  } else {
    // Column 2 of world-to-object is the world z axis seen from the object.
    viewDir = CXvec3(t.W2O(0, 2), t.W2O(1, 2), t.W2O(2, 2)).normalized();
  }

  chosen.clear();
  int positionalCount = 0;
  for (int i = 0; i < n; ++i) {
    const TXlightSource* l = lights[i];
    if (l == nullptr || (l->type & kLightOff) != 0) continue;
    const uint32_t type = typeOf(*l);
    LightEntry e{};
    e.light = l;
    e.key = kNoFalloff;
    if (type == kLightDirectional || type == kLightSpot) {
      // Only the 3x3 part applies, as a direction has no translation; the matrix may scale, hence
      // the normalising.
      t.W2O.mulL3x3(e.direction, l->direction);
      e.direction.normalize();
      e.toOrigin = e.direction;
    }
    if (positional(type)) {
      t.W2O.mulL(e.position, l->position);
      // Squared world distance from the light to the object's origin, comparable with range
      // without a root. Scale 2 and an object-space distance of 3 give 4 x 9 = 36.
      const float s = objectScale * objectScale * e.position.length2();
      if (!(s <= l->range)) continue;
      e.key = attenuation(*l, std::sqrt(s));
      e.toOrigin = (-e.position).normalized();
      ++positionalCount;
    } else if (type != kLightAmbient && type != kLightAmbientAdd && type != kLightDirectional) {
      continue;
    }
    chosen.push_back(e);
  }
  // Lights without falloff carry the key 1e10 and so sort ahead of positional ones with smaller
  // factors; cutting the tail then drops the weakest positional lights. Two directional and five
  // point lights make 7 entries, and 7 - 5 + 3 = 5 remain.
  if (positionalCount > kLightMaxPosSpot) {
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const LightEntry& a, const LightEntry& b) { return a.key > b.key; });
    chosen.resize(chosen.size() - positionalCount + kLightMaxPosSpot);
  }
  // The new entries have zero products, so the last material is folded in again; callers need not
  // repeat GLlightMaterial for each object.
  if (material != nullptr) GLlightMaterial(material);
}

// Restarts both base colours before adding to them, so repeated calls do not accumulate. m must
// not be null, but may be the stored copy itself, as when GLlightSet calls this.
void GLlightMaterial(const TXlightMaterial* m) {
  materialCopy = *m;
  material = &materialCopy;
  GLlightBaseCol = m->base;
  GLlightBaseSpec = TXcolor{0, 0, 0};
  for (LightEntry& e : chosen) {
    const TXlightSource& l = *e.light;
    switch (typeOf(l)) {
      // Both ambient types go wholly into the base colours; the per-normal functions start from
      // those and skip these entries.
      case kLightAmbient:
        addScaled(GLlightBaseCol, mul(m->ambient, l.ambient), 1);
        addScaled(GLlightBaseSpec, mul(l.specular, m->specular), 1);
        break;
      case kLightAmbientAdd:
        addScaled(GLlightBaseCol, l.ambient, 1);
        addScaled(GLlightBaseSpec, l.specular, 1);
        break;
      default:
        e.ambient = mul(m->ambient, l.ambient);
        e.diffuse = mul(l.diffuse, m->diffuse);
        e.specular = mul(m->specular, l.specular);
        if (typeOf(l) == kLightDirectional) addScaled(GLlightBaseCol, e.ambient, 1);
    }
  }
}

// Uses the direction and attenuation GLlightSet stored for the object's origin, so vertices with
// equal normals get equal colours. This saves a root and a division per light compared with
// GLlightCalcLocal.
void GLlightCalcGlobal(const CXvec3& normal, TXcolor& colour, TXcolor& specular) {
  begin(colour, specular);
  for (const LightEntry& e : chosen) {
    const uint32_t type = typeOf(*e.light);
    if (type == kLightDirectional) {
      shade(e, normal, e.direction, 1.0f, colour, specular);
    } else if (type == kLightPoint) {
      shade(e, normal, e.toOrigin, e.key, colour, specular);
    } else if (type == kLightSpot) {
      const float f = spotStrength(e, e.toOrigin);
      if (f > 0.0f) shade(e, normal, e.toOrigin, f * e.key, colour, specular);
    }
  }
}

void GLlightCalcLocal(const CXvec3& position, const CXvec3& normal, TXcolor& colour, TXcolor& specular) {
  begin(colour, specular);
  for (const LightEntry& e : chosen) {
    const uint32_t type = typeOf(*e.light);
    if (type == kLightDirectional) {
      shade(e, normal, e.direction, 1.0f, colour, specular);
      continue;
    }
    if (!positional(type)) continue;
    CXvec3 towards = position - e.position;
    // normalize() also yields the former length, here in object units, which objectScale converts
    // to world units for the attenuation.
    const float distance = towards.normalize() * objectScale;
    float strength = attenuation(*e.light, distance);
    if (type == kLightSpot) strength *= spotStrength(e, towards);
    if (strength > 0.0f) shade(e, normal, towards, strength, colour, specular);
  }
}

int GLlightCount() { return static_cast<int>(chosen.size()); }

// An index outside the list gives null. Once the positional limit was exceeded, the index follows
// the sorted order, strongest first.
const TXlightSource* GLlightChosen(int i) { return i >= 0 && i < GLlightCount() ? chosen[i].light : nullptr; }
