// Tools: the sample model scene.
#include "tools/lib/model/spr3_scene.h"

#include <cmath>

#include "tools/lib/model/spr3_fixtures.h"

namespace tools {

namespace {

// A small deterministic generator, so every run places the same scene.
class Sequence {
 public:
  // Seed 0 gives state 1. A state of 0 would stay 0 through all the shifts in next().
  explicit Sequence(uint32_t seed) : state_(seed * 2654435761u + 1) {}
  float next() {
    state_ ^= state_ << 13, state_ ^= state_ >> 17, state_ ^= state_ << 5;
    // The low 24 bits fit a float exactly, so the result runs from 0 to 0xFFFFFF / 0x1000000, just
    // below 1.
    return float(state_ & 0xFFFFFF) / float(0x1000000);
  }

 private:
  uint32_t state_;
};

}  // namespace

std::vector<ModelPlacement> spr3ScenePlacements(int crates, int figures, float nearDistance, float farDistance,
                                                uint32_t seed) {
  Sequence random(seed);
  std::vector<ModelPlacement> out;
  for (int i = 0; i < crates + figures; ++i) {
    const bool animated = i >= crates;
    const float distance = nearDistance + (farDistance - nearDistance) * random.next();
    // From -0.785 to 0.785 radians, 45 degrees to either side of +z. The height below is within
    // 0.15 of the distance: 15 up or down at 100.
    const float bearing = (random.next() - 0.5f) * 1.5707964f;
    const float height = (random.next() - 0.5f) * 0.3f * distance;
    // Braces evaluate their items from left to right, so yaw draws its random number before time.
    // Adding, dropping or reordering a draw changes the scene for a given seed.
    out.push_back({animated ? kSampleFigureId : kSampleCrateId, animated,
                   CXvec3(distance * std::sin(bearing), height, distance * std::cos(bearing)),
                   random.next() * 6.2831853f, random.next()});
  }
  return out;
}

CXmat4 spr3ScenePlacementMatrix(const ModelPlacement& p, float scale) {
  return CXmat4::T(p.position) * CXmat4::Ry(p.yaw) * CXmat4::S(CXvec3(scale, scale, scale) * (1.0f / 64.0f));
}

void spr3SceneCamera(int frame, int frames, CXvec3& eye, CXvec3& angles) {
  // At frame == frames the sines have run whole periods, two for the first angle and one for the
  // others, so the path closes. Without frames t stays 0.
  const float t = frames > 0 ? float(frame) / float(frames) : 0.0f;
  eye = CXvec3(2.0f * std::sin(6.2831853f * t), -0.5f, -1.0f);
  angles = CXvec3(0.05f * std::sin(12.566371f * t), 0.1f * std::sin(6.2831853f * t), 0.0f);
}

std::array<TXlightSource, 3> spr3SceneLights() {
  std::array<TXlightSource, 3> l{};
  l[0].type = kLightAmbient;
  l[0].ambient = {0.3f, 0.3f, 0.3f};
  for (int k = 1; k < 3; ++k) {
    l[k].type = kLightPoint | kLightSpecular;
    l[k].position = CXvec3(k == 1 ? -20.0f : 20.0f, -10.0f, 30.0f);
    l[k].diffuse = l[k].specular = {0.8f, 0.8f, 0.7f};
    l[k].attenuation[0] = 1.0f;
    l[k].attenuation[1] = 0.01f;
    l[k].range = 1e6f;
  }
  return l;
}

}  // namespace tools
