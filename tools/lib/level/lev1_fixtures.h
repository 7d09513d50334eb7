// Small levels built in code: the shapes the tests, fuzz seeds and benchmarks share.
#pragma once

#include "tools/lib/level/lev1_builder.h"

namespace tools {

// Rooms are 256 wide and deep, 128 high, walls 8 thick, laid out along +x from the origin.
Lev1Builder lev1OneRoom();
Lev1Builder lev1ThreeInARow();  // three rooms along x joined by two portals, an entity per room
Lev1Builder lev1LShape();       // three rooms in an L: one octree cell holds nothing
Lev1Builder lev1WithDoor();     // two rooms; the portal names a door entity with geometry
// lev1WithDoor with a second entity, a handle box on the door's room-1 face (x 262..266, y -60..-52, z 140..150), to
// be made the door's child.
Lev1Builder lev1DoorWithChild();
// One room 0..16 x -8..0 x 0..16 (walls 0.5) with a breakable pane (material "pane", flag 8): x 4..12, y -6..-2,
// z 7.9..8.1.
Lev1Builder lev1Pane();
// Two rooms 0..8 and 8..16 along x (y -4..0, z 0..8) with walls 0.005 thick, joined by a 2 x 2 portal: each wall
// face lies within 0.01 of its room's bounding plane. Walls of material "wall", the floor polygons too.
Lev1Builder lev1ThinRooms();
Lev1Builder lev1WithMirror();          // one room with a mirror
Lev1Builder lev1Grid(int nx, int nz);  // a grid of rooms, each joined to its neighbours along x
}  // namespace tools
