// Small levels built in code: one room, rooms in a row, an L, a door, a mirror, a grid.
#include "tools/lib/level/lev1_fixtures.h"

#include <string>

#include "level/xlev1_format.h"

namespace tools {
namespace lev1_fixtures {
namespace {

// Fills level builders with small, fixed layouts whose coordinates can be worked out by hand. Most
// layouts place rooms of this one size on a grid through addRoom, while the pane and thin-wall
// levels use small rooms of their own. Rooms, materials and navigation points are tied together by
// name, so portals and mirrors must spell a room as roomName does; a door is tied to its portal by
// entity index instead. The builders are returned uncompiled, so a caller can add more before
// building.
constexpr float kSize = 256, kHeight = 128;

// Stone covers the rooms and metal the entity brushes; they differ in friction and sound, so a
// surface can be told by either.
void addBasics(Lev1Builder& b) {
  b.addMaterial({.name = "stone", .texture = 0x00010001, .friction = 1.0f, .sound = 1});
  b.addMaterial({.name = "metal", .texture = 0x00010002, .friction = 0.5f, .sound = 2});
}

std::string roomName(int x, int z) { return "room" + std::to_string(x) + "_" + std::to_string(z); }

void addRoom(Lev1Builder& b, int x, int z) {
  // Height runs from y = -128 up at the ceiling to 0 at the floor. Neighbours share a face: room
  // 0_0 ends at x = 256, where room 1_0 begins, which is what lets a portal join them.
  const CXvec3 lo{x * kSize, -kHeight, z * kSize};
  b.addRoom(
      {.name = roomName(x, z), .planes = lev1BoxPlanes(lo, lo + CXvec3{kSize, kHeight, kSize}), .material = "stone"});
}

}  // namespace
}  // namespace lev1_fixtures

Lev1Builder lev1OneRoom() {
  using namespace lev1_fixtures;
  Lev1Builder b;
  addBasics(b);
  addRoom(b, 0, 0);
  // The light hangs in the middle of the room, 192 units from each corner of the block, so a range
  // of 300 covers it all.
  b.addLight({.pos = {128, -64, 128}, .range = 300});
  b.addEntity({.className = "info_player_start", .props = {{"origin", "4096 4096 2048"}, {"angle", "90"}}});
  return b;
}

Lev1Builder lev1ThreeInARow() {
  using namespace lev1_fixtures;
  Lev1Builder b;
  addBasics(b);
  for (int x = 0; x < 3; ++x) addRoom(b, x, 0);
  b.addPortal({.roomA = roomName(0, 0), .roomB = roomName(1, 0)});
  b.addPortal({.roomA = roomName(1, 0), .roomB = roomName(2, 0)});
  b.addMedium({.name = "water", .content = 1, .fogColour = {0.1f, 0.2f, 0.4f}, .fogStart = 16, .fogEnd = 16});
  b.addLight({.pos = {128, -64, 128}, .range = 300});
  // x = 384 is the middle of the second room, which spans 256..512.
  b.addLight({.pos = {384, -64, 128}, .range = 300, .style = 3, .flare = true, .flareTexture = 0x00020001});
  // The explicit value1 takes the place of the CRC-32 of the name.
  b.addNavPoint({.name = "a", .pos = {128, -16, 128}, .value1 = 1});
  b.addNavPoint({.name = "b", .pos = {384, -16, 128}, .value1 = 2});
  b.addNavLink("a", "b");
  b.addEntity({.className = "info_player_start", .props = {{"origin", "4096 4096 2048"}}});
  // The platform lies in the third room, x 512..768, with its lower face at y = -8, the inner face
  // of a floor of the default thickness 8.
  b.addEntity({.className = "func_plat",
               .props = {{"targetname", "lift"}, {"speed", "100"}},
               .geometry = lev1BoxPlanes({560, -40, 100}, {600, -8, 140}),
               .material = "metal"});
  // The style repeats the number of the second light above, so change the two together.
  b.addEntity({.className = "light", .props = {{"style", "3"}, {"targetname", "Lamp"}}});
  return b;
}

Lev1Builder lev1LShape() {
  using namespace lev1_fixtures;
  Lev1Builder b;
  addBasics(b);
  addRoom(b, 0, 0);
  addRoom(b, 1, 0);
  addRoom(b, 0, 1);
  // Both portals start at the corner room. Rooms 1_0 and 0_1 meet only along the edge at x = 256,
  // z = 256, so the way between them leads through room 0_0.
  b.addPortal({.roomA = roomName(0, 0), .roomB = roomName(1, 0)});
  b.addPortal({.roomA = roomName(0, 0), .roomB = roomName(0, 1)});
  return b;
}

Lev1Builder lev1WithDoor() {
  using namespace lev1_fixtures;
  Lev1Builder b;
  addBasics(b);
  addRoom(b, 0, 0);
  addRoom(b, 1, 0);
  // The door is added first because the portal needs its index. Its box is 64 wide and 96 high
  // like the default opening, and x 250..262 lies within the two walls, which together fill
  // 248..264.
  const int door = b.addEntity({.className = "func_door",
                                .props = {{"targetname", "door1"}, {"speed", "50"}},
                                .geometry = lev1BoxPlanes({250, -104, 96}, {262, -8, 160}),
                                .material = "metal"});
  b.addPortal({.roomA = roomName(0, 0), .roomB = roomName(1, 0), .door = door});
  return b;
}

Lev1Builder lev1DoorWithChild() {
  Lev1Builder b = lev1WithDoor();
  // Added after the door, so the index held by the portal stays valid. The handle starts at x =
  // 262, on the door's face, and sticks out 4 units.
  b.addEntity({.className = "func_door_handle",
               .props = {{"targetname", "handle1"}},
               .geometry = lev1BoxPlanes({262, -60, 140}, {266, -52, 150}),
               .material = "metal"});
  return b;
}

Lev1Builder lev1Pane() {
  using namespace lev1_fixtures;
  Lev1Builder b;
  addBasics(b);
  b.addMaterial({.name = "pane", .texture = 0x00010005, .flags = kLev1MatBreakable});
  b.addRoom({.name = "hall", .planes = lev1BoxPlanes({0, -8, 0}, {16, 0, 16}), .wall = 0.5f, .material = "stone"});
  // The pane is 0.2 thick and stands across the middle of the hall, touching no wall: 1.5 units
  // stay free both above and below it.
  b.addSolid({.room = "hall", .planes = lev1BoxPlanes({4, -6, 7.9f}, {12, -2, 8.1f}), .material = "pane"});
  return b;
}

Lev1Builder lev1ThinRooms() {
  using namespace lev1_fixtures;
  Lev1Builder b;
  addBasics(b);
  b.addMaterial({.name = "wall", .texture = 0x00010006});
  // The rooms meet at x = 8, where their two walls together are only 0.01 thick.
  for (int r = 0; r < 2; ++r) {
    const float x = 8.0f * float(r);
    b.addRoom({.name = "thin" + std::to_string(r),
               .planes = lev1BoxPlanes({x, -4, 0}, {x + 8, 0, 8}),
               .wall = 0.005f,
               .material = "wall"});
  }
  // The size must be given, as the default opening of 64 by 96 is far larger than these rooms.
  b.addPortal({.roomA = "thin0", .roomB = "thin1", .width = 2, .height = 2});
  return b;
}

Lev1Builder lev1WithMirror() {
  using namespace lev1_fixtures;
  Lev1Builder b;
  addBasics(b);
  b.addMaterial({.name = "broken", .texture = 0x00010004});
  b.addMaterial({.name = "glass", .texture = 0x00010003, .replacement = "broken"});
  addRoom(b, 0, 0);
  // The mirror goes on the wall whose outward normal is +z; with the default thickness its inner
  // face is at z = 248.
  b.addMirror({.room = roomName(0, 0), .facing = {0, 0, 1}, .material = "glass"});
  return b;
}

Lev1Builder lev1Grid(int nx, int nz) {
  using namespace lev1_fixtures;
  Lev1Builder b;
  addBasics(b);
  // Rooms are added row by row, so room x, z is number z * nx + x, counting from 0.
  for (int z = 0; z < nz; ++z)
    for (int x = 0; x < nx; ++x) addRoom(b, x, z);
  // Only neighbours along x are joined, so rows stay separate from each other. A 3 by 2 grid gets
  // 4 portals, and a grid one room wide gets none.
  for (int z = 0; z < nz; ++z)
    for (int x = 0; x + 1 < nx; ++x) b.addPortal({.roomA = roomName(x, z), .roomB = roomName(x + 1, z)});
  return b;
}

}  // namespace tools
