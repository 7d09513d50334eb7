// The software drivers' world frame: served textures and models, model placements in the rooms, one frame drawn.
#include "tools/lib/level/sw_world_scene.h"

#include "level/xlev1_decal.h"
#include "level/xlev1_flare.h"
#include "model/xlight.h"
#include "model/xspr3_draw.h"
#include "model/xspr3_format.h"
#include "render/xdxhelp.h"
#include "render/xrender.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/model/spr3_fixtures.h"
#include "tools/lib/render/font_entries.h"

namespace tools {
namespace sw_world_scene {
namespace {

constexpr uint8_t kColourTable = 3;
constexpr uint32_t kCrateTexture = 0x00200001;
constexpr uint32_t kParticleTexture = 0x00040001, kDecalTexture = 0x00040002;
constexpr float kRoom = 256;

// A size x size texture whose texel at (x, y) is pick(x, y), optionally keyed by index 0.
template <typename Pick>
Bytes patternTexture(uint16_t size, uint32_t flags, Pick pick) {
  Bytes texels(size_t(size) * size);
  for (unsigned y = 0; y < size; ++y)
    for (unsigned x = 0; x < size; ++x) texels[y * size + x] = static_cast<unsigned char>(pick(x, y));
  return buildTexture(
      {.width = size, .height = size, .flags = flags, .texels = texels, .given = {}, .colourIndex = kColourTable});
}

}  // namespace
}  // namespace sw_world_scene

std::vector<std::pair<uint32_t, Bytes>> swWorldStoredEntries() {
  using namespace sw_world_scene;
  std::vector<std::pair<uint32_t, Bytes>> e;
  e.emplace_back(GLdxhelpPaletteId(kColourTable), buildColourTable(testPalette()));
  e.emplace_back(kSwWorldLookup, buildColourLookup(testPalette(), std::vector<Bytes>(kColourTable + 1, testPalette())));
  // Stone: bricks with darker joints; metal: stripes; glass: keyed, with a few streaks away from
  // its edges (KRZ clamps coordinates to the edge texels, so the mirror stays clear beyond them); crate: planks
  // with a frame; particle: a keyed dot; decal: a keyed splash.
  e.emplace_back(kDoorGridStone, patternTexture(32, 0, [](unsigned x, unsigned y) {
                   return (y % 8 == 0 || (x + (y / 8) * 8) % 16 == 0) ? 20 : 60 + (x * 3 + y * 5) % 9;
                 }));
  e.emplace_back(kDoorGridMetal, patternTexture(32, 0, [](unsigned x, unsigned) { return 120 + (x / 4) % 2 * 12; }));
  e.emplace_back(kDoorGridGlass, patternTexture(32, kTexFlagKey0, [](unsigned x, unsigned y) {
                   return x > 3 && y > 3 && x < 28 && y < 28 && (x + y) % 9 == 0 ? 250 : 0;
                 }));
  e.emplace_back(kCrateTexture, patternTexture(32, 0, [](unsigned x, unsigned y) {
                   return (x < 3 || y < 3 || x > 28 || y > 28 || x == y) ? 160 : 180 + (y / 6) % 2 * 6;
                 }));
  e.emplace_back(kParticleTexture, patternTexture(8, kTexFlagKey0, [](unsigned x, unsigned y) {
                   const int dx = int(x) * 2 - 7, dy = int(y) * 2 - 7;
                   return dx * dx + dy * dy < 40 ? 230 : 0;
                 }));
  e.emplace_back(kDecalTexture, patternTexture(16, kTexFlagKey0, [](unsigned x, unsigned y) {
                   const int dx = int(x) * 2 - 15, dy = int(y) * 2 - 15, r = dx * dx + dy * dy;
                   return r < 90 ? 40 : (r < 200 && (x * 7 + y * 3) % 5 < 2) ? 44 : 0;
                 }));
  return e;
}

SwWorldEntries::SwWorldEntries() {
  for (const auto& [id, stored] : swWorldStoredEntries()) textures_.serve(id, stored);
  models_.obj3(kSampleCrateId, spr3SampleCrate(16, true).build());
  models_.spr3(kSampleFigureId, spr3SampleFigure().build());
}

SwWorldScene::SwWorldScene(int nx, int nz, bool lightmaps) : level_(nx, nz, lightmaps, kSwWorldLevel), infos_(1024) {
  using namespace sw_world_scene;
  GLspr3Init();
  for (int z = 0; z < nz; ++z)
    for (int x = 0; x < nx; ++x) {
      const CXvec3 corner{float(x) * kRoom, 0, float(z) * kRoom};
      const auto place = [&](uint32_t id, bool animated, const CXvec3& at, float yaw) {
        const CXvec3 p = corner + at;
        models_.push_back({id, animated, p, yaw, GLlev1FindBlock(level_.loaded(), p + CXvec3{0, -32, 0})});
      };
      place(kSampleCrateId, false, {70, 0, 190}, 0.3f * float(x + z));
      if ((x + z) % 2 == 1) place(kSampleFigureId, true, {180, 0, 70}, 0.7f * float(x));
    }
  // A cloud of particles over the first room, decals on its floor and its -x wall (room walls are 8 thick).
  for (int i = 0; i < 64; ++i)
    particles_.insert(particles_.end(),
                      {40.0f + float(i % 8) * 22, -100.0f + float(i / 8) * 4, 200 - float(i / 8) * 8});
  GLlev1DecalFlush();
  const CXlev1View& view = level_.loaded().level;
  constexpr int kForever = 1 << 30;
  for (int i = 0; i < 6; ++i) {
    const float f = float(i);
    GLlev1DecalAdd(view, {60 + 24 * f, -10, 90 + 14 * f}, kDecalTexture, 0x80A060, 10 + 2 * f, 0.5f * f, kForever, 0,
                   -1);
    GLlev1DecalAdd(view, {10, -40 - 8 * f, 70 + 30 * f}, kDecalTexture, 0xC04040, 12, 0.9f * f, kForever, 0, -1);
  }
}

SwWorldScene::~SwWorldScene() { GLlev1DecalFlush(); }

SwWorldFrame SwWorldScene::drawPathFrame(int k, int n, float width, float height) {
  CXmatCamera camera;
  CXmatTransform3 t;
  CXvec3 eye;
  level_.camera(k, n, width, height, camera, t, eye);
  return draw(t, eye);
}

SwWorldFrame SwWorldScene::drawFrame(const CXvec3& eye, const CXvec3& angles, float width, float height) {
  CXmatCamera camera;
  GLvectorCameraSetup(camera, eye, angles, {0, 0, width, height}, 1, 4000);
  CXmatTransform3 t;
  t.init(CXmat4::_I, &camera);
  return draw(t, eye);
}

SwWorldFrame SwWorldScene::draw(const CXmatTransform3& camera, const CXvec3& eye) {
  using namespace sw_world_scene;
  SwWorldFrame f;
  GLrenderFunc.Begin();
  GLrenderFunc.Clear(false);
  TXlev1Loaded& loaded = level_.loaded();
  f.blocks =
      GLlev1Draw(loaded, camera, eye, level_.lights(), level_.lightCount(), infos_.data(), int(infos_.size()), 0);
  for (const Model& m : models_) {
    int reached = -1;
    for (int k = 0; k < f.blocks && reached < 0; ++k)
      if (infos_[size_t(k)].block == m.block) reached = k;
    if (reached < 0) continue;
    CXmatTransform3 t;
    // The eye's block draws with the caller's camera; only blocks reached through portals carry their own copy.
    t.init(CXmat4::T(m.position) * CXmat4::Ry(m.yaw), infos_[size_t(reached)].transform.camera);
    GLlightSet(level_.lights(), level_.lightCount(), t);
    if (m.animated)
      GLspr3DrawSpr(m.id, 0.3f + 0.1f * m.yaw, t, nullptr, 0, nullptr, nullptr, nullptr, 0);
    else
      GLspr3DrawObj(m.id, 0, 0, t, 1.0f);
    ++f.models;
  }
  f.decals = GLlev1DrawDecals(loaded, f.blocks, infos_.data());
  f.flares = GLlev1DrawLensflares(loaded, infos_.data(), f.blocks);
  GLparticleDraw(kParticleTexture, 6.0f, 0xFFFFE0C0u, 0, camera, int(particles_.size() / 3), particles_.data(), 3);
  GLrenderFunc.End();
  GLrenderFunc.Swap(0, 0);
  return f;
}

}  // namespace tools
