// Collision fixtures: collision-kind solids, random box-room levels and entity infos over built levels.
#include "tools/lib/level/lev1_cd_fixtures.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

namespace tools {

namespace {

void addKindsMaterials(Lev1Builder& b) {
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  b.addMaterial(
      {.name = "masked", .texture = 0x00010002, .flags = kLev1MatInvisible, .groupMask = kLev1FixtureGroupMask});
  b.addMaterial({.name = "ghost", .texture = 0x00010003, .flags = kLev1MatNeverSolid});
}

}  // namespace

Lev1Builder lev1CollisionKinds() {
  Lev1Builder b;
  addKindsMaterials(b);
  b.addRoom({.name = "kinds", .planes = lev1BoxPlanes({0, -8, 0}, {16, 0, 16}), .wall = 0.5f, .material = "stone"});
  const char* kinds[] = {"stone", "masked", "ghost", ""};
  for (int k = 0; k < 4; ++k) {
    const float x = 1.0f + 4.0f * float(k);
    b.addSolid({.room = "kinds", .planes = lev1BoxPlanes({x, -2.5f, 2}, {x + 2, -0.5f, 4}), .material = kinds[k]});
  }
  b.addSolid({.room = "kinds", .planes = lev1BoxPlanes({7, -7.5f, 10}, {8, -0.5f, 11}), .material = "stone"});
  b.addSolid({.room = "kinds", .planes = lev1BoxPlanes({10, -7.5f, 8}, {14, -3, 14}), .material = "stone"});
  return b;
}

Lev1Builder lev1RandomLevel(uint32_t seed) {
  std::mt19937 rng(seed);
  auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  Lev1Builder b;
  addKindsMaterials(b);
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
    x += length;
  }
  return b;
}

Lev1EntityFixture::~Lev1EntityFixture() { GLlev1GeometryRemove(info.geometry); }

namespace {

template <class T>
uint32_t append(std::vector<uint8_t>& out, const T* data, size_t count) {
  const uint32_t at = uint32_t(out.size());
  out.resize(out.size() + count * sizeof(T));
  if (count) std::memcpy(out.data() + at, data, count * sizeof(T));
  return count ? at : 0;
}

}  // namespace

std::unique_ptr<Lev1EntityFixture> makeEntityInfo(const CXlev1View& level, int entity,
                                                  const Lev1EntityInfoOptions& options) {
  const auto table = level.entityBlocks();
  if (!table.has(entity) || table[entity] < 0) throw Lev1Error("entity " + std::to_string(entity) + " has no geometry");
  const TXlev1Block& src = level.blocks()[table[entity]];
  const auto vertices = level.vertices().range(src.firstVertex, src.vertexCount);
  const auto polygons = level.blockPolygons(src);
  const auto solids = level.blockSolids(src);
  if (solids.empty()) throw Lev1Error("entity " + std::to_string(entity) + " has no solid");
  const int firstPlane = solids[0].firstPlane;
  int lastPlane = firstPlane;
  for (const TXlev1Solid& s : solids) lastPlane = std::max(lastPlane, s.firstPlane + s.planeCount);
  const auto planes = level.planes().range(firstPlane, lastPlane - firstPlane);

  std::vector<TXlev1Polygon> polys;
  std::vector<TXlev1TexVertex> tex;
  for (const TXlev1Polygon& p : polygons) {
    TXlev1Polygon q = p;
    q.firstTexVertex = int32_t(tex.size());
    q.plane = p.plane - firstPlane;
    q.lightmap = 0;
    q.group = 0;
    for (TXlev1TexVertex t : level.polygonTexVertices(p)) {
      t.vertex -= src.firstVertex;
      tex.push_back(t);
    }
    polys.push_back(q);
  }
  std::vector<TXlev1Solid> sol(solids.begin(), solids.end());
  for (TXlev1Solid& s : sol) s.firstPlane -= firstPlane;
  TXlev1Block block = src;
  block.firstVertex = block.firstPolygon = block.firstSolid = block.firstPlane = 0;
  block.firstPortal = block.portalCount = block.firstFlare = block.flareCount = block.firstOrder = 0;

  std::vector<uint8_t> bytes(sizeof(TXlev1));
  TXlev1 h = level.header();
  std::fill(std::begin(h.section), std::end(h.section), 0u);
  h.section[kLev1Vertices] = append(bytes, vertices.begin(), vertices.size());
  h.section[kLev1Blocks] = append(bytes, &block, 1);
  h.section[kLev1Polygons] = append(bytes, polys.data(), polys.size());
  h.section[kLev1TexVertices] = append(bytes, tex.data(), tex.size());
  h.section[kLev1Solids] = append(bytes, sol.data(), sol.size());
  h.section[kLev1Planes] = append(bytes, planes.begin(), planes.size());
  std::memcpy(bytes.data(), &h, sizeof h);

  auto f = std::make_unique<Lev1EntityFixture>();
  f->words.resize((bytes.size() + 3) / 4);
  std::memcpy(f->words.data(), bytes.data(), bytes.size());
  f->view = CXlev1View(std::span<uint8_t>(reinterpret_cast<uint8_t*>(f->words.data()), bytes.size()));
  f->view.borrow(kLev1Materials, level);

  CXvec3 lo{src.boxMin[0], src.boxMin[1], src.boxMin[2]}, hi{src.boxMax[0], src.boxMax[1], src.boxMax[2]};
  const CXvec3 c = options.centre.value_or((lo + hi) * 0.5f);
  TXlev1EntityInfo& info = f->info;
  for (int a = 0; a < 3; ++a) {
    info.centre[a] = c[a];
    info.position[a] = (lo[a] + hi[a]) * 0.5f;
    info.pivot[a] = -info.position[a];
  }
  info.radius = options.radius >= 0 ? options.radius : ((lo + hi) * 0.5f - lo).length();
  info.flags = options.flags;
  info.touchMargin = options.touchMargin;
  info.owner = options.owner;
  info.index = entity;
  info.geometry = GLlev1GeometryAdd(f->view);
  return f;
}

}  // namespace tools
