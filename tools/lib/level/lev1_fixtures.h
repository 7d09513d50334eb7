// Small levels built in code: the shapes the tests, fuzz seeds and benchmarks share.
#pragma once

#include "tools/lib/level/lev1_builder.h"

namespace tools {

// Rooms are 256 wide and deep, 128 high, walls 8 thick, laid out along +x from the origin.
Lev1Builder lev1OneRoom();
Lev1Builder lev1ThreeInARow();         // three rooms along x joined by two portals, an entity per room
Lev1Builder lev1LShape();              // three rooms in an L: one octree cell holds nothing
Lev1Builder lev1WithDoor();            // two rooms; the portal names a door entity with geometry
Lev1Builder lev1WithMirror();          // one room with a mirror
Lev1Builder lev1Grid(int nx, int nz);  // a grid of rooms, each joined to its neighbours along x
}  // namespace tools
