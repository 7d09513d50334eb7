// Golden images of the world through the software drivers at 320 x 240: the door-grid level with lightmaps, fog,
// a water pool, a mirror, shut and open doors, decals and particles, the crate and walking figure seen from three
// distances through KRZ, and one frame through KRX with its colour lookup. Exact in every build, as the drivers'
// rounding is.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/xmem.h"
#include "data/xbit.h"
#include "golden_check.h"
#include "platform/surface.h"
#include "render/soft/xrender_krx.h"
#include "render/soft/xrender_krz.h"
#include "render/xrender.h"
#include "support/crash_hook.h"
#include "support/temp_dir.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "tools/lib/level/sw_world_scene.h"
#include "tools/lib/render/font_entries.h"
#include "tools/lib/render/tga.h"

namespace {

// Room (x, z) spans x*256..x*256+256 and z*256..z*256+256 at y -128..0 (walls 8 thick). Mist fills rooms (0, 0),
// (2, 2), (1, 3) and (3, 1), water rooms (2, 0) and (0, 2); room (0, 1) has a mirror on its -x wall. Every third
// door (in order along x, then z) is shut, (0,0)-(1,0) and (1,0)-(1,1) among them; the others stand lifted out of
// their doorways. Yaw 0 looks along +z, -pi/2 along +x.
constexpr float kEast = -1.5707964f, kWest = 1.5707964f, kNorth = 3.1415927f;

class SoftWorldGolden : public ::testing::Test {
 protected:
  void start(const char* driver, unsigned flag) {
    platform::setDisplayFormat(platform::PixelFormat::rgb565());
    GLrenderInit(flag);
    ASSERT_TRUE(GLrenderInitWindow(nullptr, GLrenderFind(driver), 320, 240, 0));
  }
  void SetUp() override {
    GLrenderKRZForgetTextures();
    GLrenderKRZRegister();
    GLrenderKRXRegister();
  }
  void TearDown() override {
    GLrenderExit();
    GLrenderKRXUnregister();
    GLrenderKRZUnregister();
    GLrenderKRZForgetTextures();
  }

  tools::EngineSession session{32u << 20};
  testsupport::ThrowingCrashHook crash;
  tools::SwWorldEntries entries;
  tools::SwWorldScene scene{4, 4, true};
  testsupport::TempDir dir;
  testsupport::ScopedWorkingDir cwd{dir.path()};
};

// The scene is loaded as the engine loads levels, so its lightmap ids are made by the lightmap generator (colour
// table byte 255, which KRZ declines) instead of turning into the data layer's substitute texture, whose colour
// table 0 the scene does not have.
TEST_F(SoftWorldGolden, LightmapsComeFromTheGenerator) {
  int lightmaps = 0;
  for (const TXlev1Polygon& p : scene.level().loaded().level.polygons()) {
    if (!p.lightmap) continue;
    ++lightmaps;
    ASSERT_TRUE(GLbitExist(p.lightmap, 0)) << std::hex << p.lightmap;
    const auto* entry = static_cast<const uint8_t*>(GLbitGet(p.lightmap, 0, 4, 12));
    EXPECT_EQ(entry[3], 255u) << std::hex << p.lightmap;
  }
  EXPECT_GT(lightmaps, 0);
}

// A level's lightmaps and textures are made once: while neither the level nor its light layers change, a second
// frame of the same view takes them from the cache and allocates nothing there, in either driver.
TEST_F(SoftWorldGolden, ASecondFrameOfTheSameViewMakesNoLightmapOrTextureAgain) {
  const struct {
    const char* driver;
    unsigned flag;
  } drivers[] = {{"KRZ", 0x400u}, {"KRX", 0x200u}};
  for (const auto& d : drivers) {
    SCOPED_TRACE(d.driver);
    start(d.driver, d.flag);
    if (std::string(d.driver) == "KRX") GLrenderFunc.Clut(tools::kSwWorldLookup);
    const CXvec3 eye{40, -64, 40}, angles{0, -0.7853982f, 0};
    scene.drawFrame(eye, angles, 320, 240);
    const unsigned made = GLmemStat.alloc;
    EXPECT_GT(made, 0u) << "the first frame made the lightmaps it shows";
    scene.drawFrame(eye, angles, 320, 240);
    EXPECT_EQ(GLmemStat.alloc, made);
    GLrenderExit();
  }
}

TEST_F(SoftWorldGolden, LevelViewsDrawTheSameFrameEveryTime) {
  start("KRZ", 0x400u);
  struct Case {
    const char* name;
    CXvec3 eye, angles;
    bool decals;  // the view reaches room (0, 0) with its decals
  };
  const Case cases[] = {
      {"krz_world_through_the_door", {300, -64, 128}, {0, kEast, 0}, false},
      {"krz_world_at_the_mirror", {170, -64, 384}, {0, kWest + 0.35f, 0}, false},
      {"krz_world_into_the_fogged_pool", {640, -64, 40}, {0, 0, 0}, false},
      {"krz_world_into_the_mist", {128, -70, 420}, {0, kNorth, 0}, true},
      {"krz_world_decals_and_particles", {200, -70, 20}, {0.2f, 0.6f, 0}, true},
      {"krz_world_along_the_rooms", {40, -64, 40}, {0, -0.7853982f, 0}, true},
      {"krz_world_at_a_shut_door", {400, -64, 128}, {0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tools::SwWorldFrame f = scene.drawFrame(c.eye, c.angles, 320, 240);
    EXPECT_GT(f.blocks, 0);
    if (c.decals) {
      EXPECT_GT(f.decals, 0);
    }
    rendertest::checkGolden(c.name);
  }
}

TEST_F(SoftWorldGolden, CrateAndFigureAtThreeDistances) {
  start("KRZ", 0x400u);
  struct Case {
    const char* name;
    float distance;  // of the eye from the midpoint between crate and figure, square to the line joining them
  };
  // Room (1, 0) holds a crate at (326, 0, 190) and a walking figure at (436, 0, 70); the eye stands on the line
  // square to theirs through the midpoint, towards the room's (-x, -z) corner, looking at the pair.
  const Case cases[] = {{"krz_models_near", 60}, {"krz_models_middle", 110}, {"krz_models_far", 155}};
  const CXvec3 middle{381, -48, 130}, towards{0.737f, 0, 0.676f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tools::SwWorldFrame f = scene.drawFrame(middle - towards * c.distance, {0, -0.829f, 0}, 320, 240);
    EXPECT_GE(f.models, 2);
    rendertest::checkGolden(c.name);
  }
}

// The sky box stands 40 units around the eye, the walls 110 to 240 away: the span buffer orders by 1/z, so the sky
// is pushed behind every wall and the room looks as it does without a sky.
TEST_F(SoftWorldGolden, SkyStaysBehindWallsFartherThanItsBox) {
  start("KRZ", 0x400u);
  const auto frame = [&](bool sky) {
    tools::Lev1Builder b = tools::lev1OneRoom();
    if (sky)
      b.addEntity({.className = "sky",
                   .geometry = tools::lev1BoxPlanes({-40, -40, -40}, {40, 40, 40}),
                   .material = "metal",
                   .inward = true});
    const tools::Lev1Output out = b.build();
    std::vector<uint32_t> words((out.level.size() + 3) / 4);
    std::memcpy(words.data(), out.level.data(), out.level.size());
    TXlev1Loaded loaded;
    loaded.level = CXlev1View(std::span<uint8_t>(reinterpret_cast<uint8_t*>(words.data()), out.level.size()));
    loaded.entities = CXlev1EntityView(out.entities);
    loaded.infos.assign(size_t(loaded.level.header().entitySlots), nullptr);
    const CXvec3 eye{128, -64, 16};
    CXmatCamera camera;
    GLvectorCameraSetup(camera, eye, {0.1f, 0.5f, 0}, {0, 0, 320, 240}, 1, 10000);
    CXmatTransform3 transform;
    transform.init(CXmat4::_I, &camera);
    std::vector<TXlev1BlockInfo> infos(8);
    GLrenderFunc.Begin();
    GLrenderFunc.Clear(false);
    EXPECT_EQ(GLlev1Draw(loaded, transform, eye, nullptr, 0, infos.data(), int(infos.size()), 0), 1);
    GLrenderFunc.End();
    GLrenderFunc.Swap(0, 0);
    std::filesystem::remove("dump001.tga");
    GLrenderFunc.Dump();
    tools::TgaImage image;
    std::string err;
    EXPECT_TRUE(tools::readTgaFile("dump001.tga", image, err)) << err;
    return image;
  };
  const tools::TgaImage without = frame(false), with = frame(true);
  std::vector<uint32_t> diff;
  EXPECT_EQ(tools::compareImages(with, without, diff), 0u);
}

// Where a crate of the scene must show, worked out from its placement and the camera alone: the screen points of
// its eight corners (room (x, z)'s crate stands at (70, 0, 190) in the room, turned by 0.3 (x + z) about y).
std::vector<std::array<float, 2>> crateCorners(int roomX, int roomZ, const CXmatCamera& camera) {
  CXmatTransform3 t;
  t.init(
      CXmat4::T(CXvec3{float(roomX) * 256 + 70, 0, float(roomZ) * 256 + 190}) * CXmat4::Ry(0.3f * float(roomX + roomZ)),
      &camera);
  t.update(CXmatTransform3::kO2V);
  std::vector<std::array<float, 2>> screen;
  for (int c = 0; c < 8; ++c) {
    CXvec3 p;
    t.O2V.mulL(p, CXvec3(c & 1 ? 32.0f : -32.0f, c & 2 ? 0.0f : -64.0f, c & 4 ? 32.0f : -32.0f));
    screen.push_back({p.x / p.z * camera[CXmatCamera::kScaleX] + camera[CXmatCamera::kOffsetX],
                      p.y / p.z * camera[CXmatCamera::kScaleY] + camera[CXmatCamera::kOffsetY]});
  }
  return screen;
}

// Pixel centres at least `margin` inside the convex hull of the points.
std::vector<std::array<int, 2>> pixelsInside(std::vector<std::array<float, 2>> points, float margin, int w, int h) {
  std::sort(points.begin(), points.end());
  std::vector<std::array<float, 2>> hull;
  const auto cross = [](const auto& o, const auto& a, const auto& b) {
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
  };
  for (int pass = 0; pass < 2; ++pass) {
    const size_t start = hull.size();
    for (const auto& p : points) {
      while (hull.size() >= start + 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0) hull.pop_back();
      hull.push_back(p);
    }
    hull.pop_back();
    std::reverse(points.begin(), points.end());
  }
  std::vector<std::array<int, 2>> inside;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::array<float, 2> c{float(x) + 0.5f, float(y) + 0.5f};
      bool in = hull.size() >= 3;
      for (size_t i = 0; i < hull.size() && in; ++i) {
        const auto& a = hull[i];
        const auto& b = hull[(i + 1) % hull.size()];
        const float len = std::hypot(b[0] - a[0], b[1] - a[1]);
        in = cross(a, b, c) >= margin * len;
      }
      if (in) inside.push_back({x, y});
    }
  return inside;
}

// KRX draws into its 8-bit back buffer through the colour lookup: the dump holds the indices and the palette.
// Besides its golden, the frame is checked against a region made by hand: the crate of the next room along the
// view, drawn after the level and the models before it with no depth test (and nothing drawn later reaching it),
// covers the screen area its corners span, in the crate texture's colours only.
TEST_F(SoftWorldGolden, KrxFrameThroughTheColourLookup) {
  start("KRX", 0x200u);
  GLrenderFunc.Clut(tools::kSwWorldLookup);
  const CXvec3 eye{300, -64, 128}, angles{0, kEast, 0};
  const tools::SwWorldFrame f = scene.drawFrame(eye, angles, 320, 240);
  EXPECT_GT(f.blocks, 0);
  rendertest::checkGolden("krx_world_through_the_door");

  tools::TgaImage frame;
  std::string err;
  ASSERT_TRUE(tools::readTgaFile("dump001.tga", frame, err)) << err;
  CXmatCamera camera;
  GLvectorCameraSetup(camera, eye, angles, {0, 0, 320, 240}, 1, 4000);
  const auto region = pixelsInside(crateCorners(2, 0, camera), 1.5f, int(frame.width), int(frame.height));
  ASSERT_GT(region.size(), 1000u) << "the crate fills a good part of the view";
  const tools::Bytes palette = tools::testPalette();
  const auto colour = [&](unsigned i) {
    return 0xFF000000u | uint32_t(palette[3 * i]) << 16 | uint32_t(palette[3 * i + 1]) << 8 | palette[3 * i + 2];
  };
  const std::set<uint32_t> crate{colour(160), colour(180), colour(186)};  // frame, planks, darker planks
  size_t other = 0;
  for (const auto& [x, y] : region) other += crate.count(frame.pixels[size_t(y) * frame.width + size_t(x)]) ? 0 : 1;
  EXPECT_EQ(other, 0u) << "of " << region.size() << " pixels inside the crate";
}

}  // namespace
