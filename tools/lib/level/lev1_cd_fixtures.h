// Collision fixtures built in code: solids of every collision kind, random box-room levels, and entity infos
// whose geometry copy is made from an entity block of a built level.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "level/xlev1_cd.h"
#include "tools/lib/level/lev1_builder.h"

namespace tools {

// Material flags and group mask of the masked solid of lev1CollisionKinds.
inline constexpr uint32_t kLev1FixtureGroupMask = 0x4;

// One room 0..16 x -8..0 x 0..16 (walls 0.5 thick, floor at y = 0) with four 2x2 solids standing on the floor,
// each of one collision kind, at x = 2 (plain), 6 (flag 0x10000, group mask 0x4), 10 (flag 0x40000), 14 (no
// material), z 2..4; a pillar at x 7..8, z 10..11 and an overhang from the ceiling at x 10..14, z 8..14 down to
// y = -3.
Lev1Builder lev1CollisionKinds();

// Box rooms in a row along x joined by openings, walls 0.1 to 1 unit thick, pillars and an overhang; floors at
// y = 0, rooms 5 to 9 units long, 4 to 6 high, 8 deep.
Lev1Builder lev1RandomLevel(uint32_t seed);

// An entity info over the geometry of a level entity, its geometry copy made by the engine.
struct Lev1EntityInfoOptions {
  std::optional<CXvec3> centre{};  // bounding sphere; default the centre of the block's box
  float radius = -1;               // default the distance from the centre to the box corner
  uint32_t flags = 0;
  float touchMargin = 0;
  uint32_t owner = 0;  // script object handle
};
class Lev1EntityFixture {
 public:
  Lev1EntityFixture() = default;
  Lev1EntityFixture(const Lev1EntityFixture&) = delete;
  Lev1EntityFixture& operator=(const Lev1EntityFixture&) = delete;
  ~Lev1EntityFixture();

  TXlev1EntityInfo info{};
};
// Throws Lev1Error when the entity has no geometry.
std::unique_ptr<Lev1EntityFixture> makeEntityInfo(const TXlev1Loaded& level, int entity,
                                                  const Lev1EntityInfoOptions& options = {});

}  // namespace tools
