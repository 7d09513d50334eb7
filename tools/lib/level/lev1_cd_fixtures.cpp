// Collision fixtures: collision-kind solids, random box-room levels and entity infos over built levels.
#include "tools/lib/level/lev1_cd_fixtures.h"

#include <algorithm>
#include <random>
#include <string>

namespace tools {

namespace lev1_cd_fixtures {
namespace {

// Builds levels for collision tests in code and turns an entity of a loaded level into an info
// with chosen settings. Both level functions register the same three materials here, then add
// rooms and solids that refer to them by name, and hand back the filled builder; compiling is left
// to the caller. makeEntityInfo works on the other side of that step, on a level that is already
// loaded, and returns a fixture that owns the info and destroys it with itself.
void addKindsMaterials(Lev1Builder& b) {
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  b.addMaterial(
      {.name = "masked", .texture = 0x00010002, .flags = kLev1MatInvisible, .groupMask = kLev1FixtureGroupMask});
  b.addMaterial({.name = "ghost", .texture = 0x00010003, .flags = kLev1MatNeverSolid});
}

}  // namespace
}  // namespace lev1_cd_fixtures

Lev1Builder lev1CollisionKinds() {
  using namespace lev1_cd_fixtures;
  Lev1Builder b;
  addKindsMaterials(b);
  b.addRoom({.name = "kinds", .planes = lev1BoxPlanes({0, -8, 0}, {16, 0, 16}), .wall = 0.5f, .material = "stone"});
  // The empty name gives the fourth solid no material at all, which is a collision kind of its
  // own.
  const char* kinds[] = {"stone", "masked", "ghost", ""};
  for (int k = 0; k < 4; ++k) {
    // The boxes span x 1..3, 5..7, 9..11 and 13..15. Their lower faces at y = -0.5 rest on the
    // inner face of the floor, because y grows downwards and the 0.5 thick walls lie inside the
    // room's block.
    const float x = 1.0f + 4.0f * float(k);
    b.addSolid({.room = "kinds", .planes = lev1BoxPlanes({x, -2.5f, 2}, {x + 2, -0.5f, 4}), .material = kinds[k]});
  }
  b.addSolid({.room = "kinds", .planes = lev1BoxPlanes({7, -7.5f, 10}, {8, -0.5f, 11}), .material = "stone"});
  b.addSolid({.room = "kinds", .planes = lev1BoxPlanes({10, -7.5f, 8}, {14, -3, 14}), .material = "stone"});
  return b;
}

Lev1Builder lev1RandomLevel(uint32_t seed) {
  using namespace lev1_cd_fixtures;
  std::mt19937 rng(seed);
  // Each call draws from the shared generator, so adding, dropping or reordering a draw changes
  // all later values for the same seed.
  auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  Lev1Builder b;
  addKindsMaterials(b);
  // Gives 3 to 5 rooms.
  const int rooms = 3 + int(rng() % 3);
  const float depth = 8, height = std::round(uni(4, 6));
  float x = 0;
  for (int r = 0; r < rooms; ++r) {
    const float length = std::round(uni(5, 9));
    const std::string name = "r" + std::to_string(r);
    const float wall = uni(0.1f, 1.0f);
    b.addRoom({.name = name,
               .planes = lev1BoxPlanes({x, -height, 0}, {x + length, 0, depth}),
               .wall = wall,
               .material = "stone"});
    if (r > 0) b.addPortal({.roomA = "r" + std::to_string(r - 1), .roomB = name, .width = 1.5f, .height = 1.8f});
    // Pillars of random thickness standing on the floor.
    const int pillars = int(rng() % 3);
    for (int p = 0; p < pillars; ++p) {
      // The three draws are separate declarators and so happen in this order; as arguments of one
      // call their order would be unspecified.
      const float t = uni(0.1f, 1.0f), px = uni(x + 1.5f, x + length - 2.5f), pz = uni(1.5f, depth - 2.5f);
      b.addSolid(
          {.room = name, .planes = lev1BoxPlanes({px, -height + 0.5f, pz}, {px + t, 0, pz + t}), .material = "stone"});
    }
    // An overhang from the ceiling in every other room.
    if (r % 2 == 1) {
      const float h = uni(1.0f, 2.5f);
      b.addSolid({.room = name,
                  .planes = lev1BoxPlanes({x + 1.5f, -height, 1.5f}, {x + length - 1.5f, -height + h, 4}),
                  .material = "stone"});
    }
    // The next block starts on the face where this one ends, so the walls touch as the portal
    // between them requires.
    x += length;
  }
  return b;
}

Lev1EntityFixture::~Lev1EntityFixture() { info.destroy(); }

std::unique_ptr<Lev1EntityFixture> makeEntityInfo(const TXlev1Loaded& level, int entity,
                                                  const Lev1EntityInfoOptions& options) {
  auto f = std::make_unique<Lev1EntityFixture>();
  TXlev1EntityInfo& info = f->info;
  info.create(level, &level.entities, entity);
  // If this throws, the fixture already owns the info and its destructor still runs destroy.
  if (!GLlev1GeometryGet(info)) throw Lev1Error("entity " + std::to_string(entity) + " has no geometry");
  if (options.centre) {
    for (int a = 0; a < 3; ++a) info.centre[a] = (*options.centre)[a];
  }
  // Only a negative radius keeps the default; 0 is taken as a real radius.
  if (options.radius >= 0) info.radius = options.radius;
  // The caller's bits are added to those the info already has, while the fields below are
  // overwritten.
  info.flags |= options.flags;
  info.touchMargin = options.touchMargin;
  info.owner = options.owner;
  info.index = entity;
  return f;
}

}  // namespace tools
