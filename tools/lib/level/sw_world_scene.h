// A world frame for the software drivers' goldens, benchmark and scenedraw: the door-grid level (mist, water
// pools, mirrors, lightmaps) with crates and walking figures standing in its rooms, decals, a particle cloud, and
// the textures all of them name, drawn through whatever driver runs.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "level/xlev1_draw.h"
#include "tools/lib/level/lev1_scene.h"
#include "tools/lib/model/spr3_testgen.h"
#include "tools/lib/render/render_testgen.h"

namespace tools {

// Colour lookup (kind 5) for the 8-bit driver: Clut(kSwWorldLookup) before drawing.
inline constexpr uint32_t kSwWorldLookup = 0x7E0011;
// The level's BIT id; its entities and raw lightmaps are served beside it.
inline constexpr uint32_t kSwWorldLevel = 0x7E0100;

// The stored entries of the world's colour table, colour lookup and textures (the door-grid level's stone, metal
// and glass, the sample crate's, a particle's, a decal's), as (id, stored entry).
std::vector<std::pair<uint32_t, Bytes>> swWorldStoredEntries();

// What one frame drew.
struct SwWorldFrame {
  int blocks = 0, models = 0, decals = 0, flares = 0;
};

// Serves the textures of the door-grid level, the sample crate, a particle and a decal (colour table 3) and the
// sample models, and the colour lookup, for as long as it lives. Needs an engine session (memory cache and BIT module).
class SwWorldEntries {
 public:
  SwWorldEntries();

 private:
  StoredTestEntries textures_;
  Spr3TestEntries models_;
};

// Draws one whole frame of a level through the current driver: Begin, Clear, the level, the models standing in the
// blocks it reached, decals, flares, particles, End and Swap.
class SwWorldScene {
 public:
  // The level of nx x nz rooms, served and loaded as the engine loads levels, so its lightmaps are made by the
  // lightmap generator; a crate in every room, a walking figure in every other one, decals on the floor and the
  // -x wall of room (0, 0), a particle cloud over it. Needs an engine session.
  SwWorldScene(int nx, int nz, bool lightmaps = true);
  ~SwWorldScene();
  SwWorldScene(const SwWorldScene&) = delete;
  SwWorldScene& operator=(const SwWorldScene&) = delete;

  Lev1Scene& level() { return level_; }
  // Frame k of a camera path of n positions at width x height.
  SwWorldFrame drawPathFrame(int k, int n, float width, float height);
  // A frame seen from eye with the view angles.
  SwWorldFrame drawFrame(const CXvec3& eye, const CXvec3& angles, float width, float height);

 private:
  struct Model {
    uint32_t id;
    bool animated;
    CXvec3 position;
    float yaw;
    int block;
  };
  SwWorldFrame draw(const CXmatTransform3& camera, const CXvec3& eye);

  Lev1Scene level_;
  std::vector<Model> models_;
  std::vector<TXlev1BlockInfo> infos_;
  std::vector<float> particles_;
};

}  // namespace tools
