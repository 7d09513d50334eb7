// A drawing scene shared by the level-drawing benchmark, its fuzz target and the software drivers' world benchmark:
// a grid of rooms joined by doors (every third shut), fog in a quarter of the rooms, lightmaps, two dynamic lights
// and a camera path through the rooms.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "level/xlev1_load.h"
#include "math/xvector.h"
#include "model/xlight.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_cd_fixtures.h"

namespace tools {

// nx x nz rooms of 256 x 128 x 256 joined along x and z; each portal names a door entity.
Lev1Builder lev1DoorGrid(int nx, int nz, bool lightmaps);

// The built grid held as a loaded level with its door infos (every third door shut) and lights.
class Lev1Scene {
 public:
  Lev1Scene(int nx, int nz, bool lightmaps = true);
  Lev1Scene(const Lev1Scene&) = delete;
  Lev1Scene& operator=(const Lev1Scene&) = delete;

  TXlev1Loaded& loaded() { return loaded_; }
  TXlightSource** lights() { return lightList_; }
  int lightCount() const { return 2; }
  int rooms() const { return nx_ * nz_; }
  // Camera k of n along a path through the rooms, for a viewport of width x height.
  void camera(int k, int n, float width, float height, CXmatCamera& camera, CXmatTransform3& transform,
              CXvec3& eye) const;

 private:
  int nx_, nz_;
  Lev1Output out_;
  std::vector<uint32_t> words_;
  TXlev1Loaded loaded_;
  std::vector<std::unique_ptr<Lev1EntityFixture>> doors_;
  TXlightSource light_[2]{};
  TXlightSource* lightList_[2]{};
};

}  // namespace tools
