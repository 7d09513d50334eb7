// Tools: a scene of sample models for benchmarks and tools: seeded placements of crates and walking figures
// spread over a distance range in front of the camera, a camera path through the frames, and a light set.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "math/xvector.h"
#include "model/xlight.h"

namespace tools {

struct ModelPlacement {
  uint32_t id;
  bool animated;
  CXvec3 position;
  float yaw;   // radians about y
  float time;  // animation time of a figure
};

// crates placements of kSampleCrateId and figures of kSampleFigureId, at distances nearDistance..farDistance from
// the origin inside a 90-degree cone round +z, scaled so a model is about one unit across at unit distance.
std::vector<ModelPlacement> spr3ScenePlacements(int crates, int figures, float nearDistance, float farDistance,
                                                uint32_t seed = 1);
// The placement's object-to-world matrix (the sample models are 64 units: scaled to scale units).
CXmat4 spr3ScenePlacementMatrix(const ModelPlacement& p, float scale);
// Frame k of a path of n: the eye sways sideways round the origin and the view turns a little.
void spr3SceneCamera(int frame, int frames, CXvec3& eye, CXvec3& angles);
// An ambient light and two point lights.
std::array<TXlightSource, 3> spr3SceneLights();

}  // namespace tools
