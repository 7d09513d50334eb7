// The door-grid drawing scene: the level, its doors and lights, and the camera path.
#include "tools/lib/level/lev1_scene.h"

#include <cmath>
#include <cstring>
#include <string>

#include "level/xlev1_entity.h"

namespace tools {
namespace lev1_scene {
namespace {

// Builds a grid of rooms with a door in each shared wall, turns it into a loaded level in memory
// or through served entries, and then poses the doors and sets up two lights. Both constructors
// end in the same step, which needs the level, its entity view and the table of entity infos to be
// ready. The scene owns the storage its views and pointer lists refer to, which is why it cannot
// be copied. The camera is computed from the grid size alone and changes nothing in the scene.
constexpr float kSize = 256, kHeight = 128, kDoorHeight = 96;

// Mirrors and portals refer to rooms by this text, so every use must go through here; room (2, 1)
// is "g2_1".
std::string name(int x, int z) { return "g" + std::to_string(x) + "_" + std::to_string(z); }

}  // namespace
}  // namespace lev1_scene

Lev1Builder lev1DoorGrid(int nx, int nz, bool lightmaps) {
  using namespace lev1_scene;
  Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = kDoorGridStone});
  b.addMaterial({.name = "metal", .texture = kDoorGridMetal});
  b.addMaterial({.name = "glass", .texture = kDoorGridGlass, .replacement = "metal"});
  b.addMedium({.name = "mist", .content = 2, .fogColour = {0.6f, 0.6f, 0.7f}, .fogStart = 64, .fogEnd = 512});
  b.addMedium({.name = "water", .content = 1, .fogColour = {0.1f, 0.3f, 0.5f}, .fogStart = 0, .fogEnd = 384});
  // Room (0, 0) gets mist and (2, 0) water, but (1, 1), whose sum is also 2, gets neither because
  // z is odd.
  const auto medium = [](int x, int z) -> std::string {
    if ((x + z) % 4 == 0) return "mist";
    return (x + z) % 4 == 2 && z % 2 == 0 ? "water" : "";
  };
  for (int z = 0; z < nz; ++z)
    for (int x = 0; x < nx; ++x) {
      const CXvec3 lo{float(x) * kSize, -kHeight, float(z) * kSize};
      b.addRoom({.name = name(x, z),
                 .planes = lev1BoxPlanes(lo, lo + CXvec3{kSize, kHeight, kSize}),
                 .material = "stone",
                 .medium = medium(x, z)});
      // Picks one room in five, shifted from row to row: (0, 0), (3, 1), (1, 2). The light hangs
      // at the room's centre.
      if ((x + 2 * z) % 5 == 0) b.addLight({.pos = lo + CXvec3{128, 64, 128}, .range = 300});
      if (x == 0 && z % 4 == 1)
        b.addMirror({.room = name(x, z), .facing = {-1, 0, 0}, .width = 160, .height = 96, .material = "glass"});
    }
  const auto door = [&](const CXvec3& lo, const CXvec3& hi) {
    return b.addEntity({.className = "func_door", .geometry = lev1BoxPlanes(lo, hi), .material = "metal"});
  };
  // A second pass, once all rooms are in the builder. Each room looks only towards +x and +z, so a
  // pair of neighbours is joined once: a 3 x 2 grid gets 4 + 3 = 7 doors.
  for (int z = 0; z < nz; ++z)
    for (int x = 0; x < nx; ++x) {
      const float wx = float(x + 1) * kSize, wz = float(z + 1) * kSize;
      if (x + 1 < nx) {
        // The slab reaches 6 to either side of the shared boundary and takes the middle 64 of the
        // wall's 256. Its index is what the portal names.
        const int d = door({wx - 6, -8 - kDoorHeight, float(z) * kSize + 96}, {wx + 6, -8, float(z) * kSize + 160});
        b.addPortal({.roomA = name(x, z), .roomB = name(x + 1, z), .door = d});
      }
      if (z + 1 < nz) {
        const int d = door({float(x) * kSize + 96, -8 - kDoorHeight, wz - 6}, {float(x) * kSize + 160, -8, wz + 6});
        b.addPortal({.roomA = name(x, z), .roomB = name(x, z + 1), .door = d});
      }
    }
  // Comes last, when rooms, doors and lights are all in the builder.
  if (lightmaps) b.bakeLightmaps(0xC0000000u, false, 64.0f);
  return b;
}

Lev1Scene::Lev1Scene(int nx, int nz, bool lightmaps)
    : nx_(nx), nz_(nz), out_(lev1DoorGrid(nx, nz, lightmaps).build()), words_((out_.level.size() + 3) / 4) {
  // The level bytes are copied into 32-bit words so that its records are aligned; the word count
  // is rounded up, 10 bytes taking 3 words.
  std::memcpy(words_.data(), out_.level.data(), out_.level.size());
  // The view points into words_, which must not be resized from here on.
  loaded_.level = CXlev1View(std::span<uint8_t>(reinterpret_cast<uint8_t*>(words_.data()), out_.level.size()));
  loaded_.entities = CXlev1EntityView(out_.entities);
  // One empty slot per entity, needed before the doors are stored by index.
  loaded_.infos.assign(size_t(loaded_.level.header().entitySlots), nullptr);
  addDoorsAndLights();
}

Lev1Scene::Lev1Scene(int nx, int nz, bool lightmaps, uint32_t levelId)
    : nx_(nx),
      nz_(nz),
      out_(lev1DoorGrid(nx, nz, lightmaps).build()),
      served_(std::make_unique<Lev1TestEntries>(levelId, out_)) {
  GLlev1Init();
  // The entries in served_ must exist by now, since the load asks for them by id; words_ stays
  // empty on this path.
  GLlev1Load(levelId, levelId + kLev1EntityIdOffset, loaded_);
  addDoorsAndLights();
}

void Lev1Scene::addDoorsAndLights() {
  using namespace lev1_scene;
  for (int e = 0; e < loaded_.entities.count(); ++e) {
    const bool shut = e % 3 == 0;
    // The fixtures are held by pointer, so the info addresses kept in the level stay good while
    // this vector grows.
    doors_.push_back(makeEntityInfo(loaded_, e, {.flags = shut ? kLev1EntityPortalsClosed : 0u}));
    TXlev1EntityInfo& info = doors_.back()->info;
    if (!shut) {
      // An open door stands lifted out of its doorway, its lower edge at the opening's top.
      info.position[1] -= kDoorHeight;
      // The position was changed directly, so the info is marked dirty and updated to bring what
      // depends on it into line.
      info.setDirty();
      info.update(loaded_);
    }
    loaded_.infos[size_t(e)] = &info;
  }
  for (int k = 0; k < 2; ++k) {
    TXlightSource& l = light_[k];
    // The lights sit at x 384 and 1152 with z 384, the centres of rooms (1, 1) and (4, 1), at half
    // height.
    l.position = {kSize * (1.5f + 3.0f * float(k)), -64, kSize * 1.5f};
    l.type = kLightPoint | 0x20000000u;
    l.ambient = {0.4f, 0.3f, 0.2f};
    l.attenuation[0] = 1, l.attenuation[1] = 0.01f;
    l.range = 400.0f * 400.0f;
    lightList_[k] = &l;
  }
}

void Lev1Scene::camera(int k, int n, float width, float height, CXmatCamera& camera, CXmatTransform3& transform,
                       CXvec3& eye) const {
  using namespace lev1_scene;
  // An n of zero or less is replaced by 1 to avoid dividing by zero.
  const float t = float(k) / float(n > 0 ? n : 1);
  // Adding 0.5 rounds to the nearest room. In a 5 x 5 grid the path goes from room (0, 2) through
  // (2, 1) to (4, 0).
  const int rx = int(t * float(nx_ - 1) + 0.5f), rz = int((1.0f - t) * float(nz_ - 1) * 0.5f + 0.5f);
  // The offsets stay within 40 to 216 along x and 60 to 180 along z, so the eye keeps clear of the
  // walls of a 256 room.
  eye = {float(rx) * kSize + 40 + 176 * t, -64, float(rz) * kSize + 60 + 120 * (1 - t)};
  // The second angle makes three full turns over the path while the first swings by at most 0.1.
  const CXvec3 angles{0.1f * std::sin(6.2831853f * t), 6.2831853f * 3 * t, 0};
  GLvectorCameraSetup(camera, eye, angles, {0, 0, width, height}, 1, 4000);
  transform.init(CXmat4::_I, &camera);
}

}  // namespace tools
