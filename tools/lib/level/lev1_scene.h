// A drawing scene shared by the level-drawing benchmark, its fuzz target and the software drivers' world benchmark:
// a grid of rooms joined by doors (every third shut), mist in a quarter of the rooms, water pools, mirrors on
// outer walls, lightmaps, two dynamic lights and a camera path through the rooms.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "level/xlev1_load.h"
#include "math/xvector.h"
#include "model/xlight.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_cd_fixtures.h"
#include "tools/lib/level/lev1_testgen.h"

namespace tools {

// nx x nz rooms of 256 x 128 x 256 joined along x and z; each portal names a door entity. Room (x, z) is misty
// when (x + z) % 4 == 0, a water pool when (x + z) % 4 == 2 and z is even; rooms (0, z) with z % 4 == 1 have a
// glass mirror on their -x wall.
Lev1Builder lev1DoorGrid(int nx, int nz, bool lightmaps);

// Texture ids the door grid's materials name: stone walls, metal doors, keyed glass on the mirrors.
inline constexpr uint32_t kDoorGridStone = 0x00010001, kDoorGridMetal = 0x00010002, kDoorGridGlass = 0x00010003;

// The built grid held as a loaded level with its door infos (every third door shut, the others lifted out of their
// doorways) and lights.
class Lev1Scene {
 public:
  // Used in place where it was built, no engine session needed; its lightmap ids resolve like missing textures.
  Lev1Scene(int nx, int nz, bool lightmaps = true);
  // Served as BIT entries under levelId (entities and raw lightmaps beside it) and loaded with GLlev1Load, so the
  // lightmap generator makes the textures its polygons name. Needs an engine session.
  Lev1Scene(int nx, int nz, bool lightmaps, uint32_t levelId);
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
  // Door infos (every third door shut) and the lights, once loaded_ holds the level.
  void addDoorsAndLights();

  int nx_, nz_;
  Lev1Output out_;
  std::vector<uint32_t> words_;
  std::unique_ptr<Lev1TestEntries> served_;
  TXlev1Loaded loaded_;
  std::vector<std::unique_ptr<Lev1EntityFixture>> doors_;
  TXlightSource light_[2]{};
  TXlightSource* lightList_[2]{};
};

}  // namespace tools
