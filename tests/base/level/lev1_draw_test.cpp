// Level drawing through the recording driver: which blocks the portal renderer reaches (doors, rings, mirrors,
// capacity, entities, the frame's water fog) and what the block drawing sends (variants, passes, material states,
// lightmap refresh, lights and fog).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "cd_level_support.h"
#include "core/xmem.h"
#include "level/xlev1_decal.h"
#include "level/xlev1_draw.h"
#include "level/xlev1_drawblock.h"
#include "level/xlev1_entity.h"
#include "model/xlight.h"
#include "render/xrender.h"
#include "render/xrender_rec.h"
#include "support/log_capture.h"
#include "tools/lib/level/lev1_fixtures.h"

namespace {

constexpr float kLookX = -std::numbers::pi_v<float> / 2;  // turn about y that looks along +x

// Fixture for draws through the recording driver, which keeps the calls as text for the tests to
// search. The water switch, the number of fog volumes and the recording are global, so SetUp and
// TearDown both put them back.
class Lev1Draw : public ::testing::Test {
 protected:
  void SetUp() override {
    GLrenderRecReset();
    GLrenderRecRegister();
    GLrenderInit(0u);
    ASSERT_TRUE(GLrenderInit(nullptr, GLrenderFind("REC"), 2, kRenderZBuffer));
    GLlev1GlobalWater(false);
    GLlev1NrFogVolume = 0;
    look({128, -64, 128}, {0, 0, 0});
  }
  void TearDown() override {
    GLrenderExit();
    GLrenderRecUnregister();
    GLrenderRecReset();
    GLlev1GlobalWater(false);
    GLlev1NrFogVolume = 0;
  }

  // Zero angles look along +z. The view is 64 by 48 pixels, so x 32 is its middle. transform_ is
  // given the address of camera_, so the camera is filled first and has to stay in place
  // afterwards.
  void look(const CXvec3& eye, const CXvec3& angles) {
    eye_ = eye;
    GLvectorCameraSetup(camera_, eye, angles, {0, 0, 64, 48}, 1, 10000);
    transform_.init(CXmat4::_I, &camera_);
  }
  // The infos get one entry more than the capacity passed on, and its block is set to 12345: a
  // write beyond the capacity would change it. The calls are cleared first, so the counts
  // afterwards belong to this draw alone.
  int draw(cdtest::Level& level, unsigned flags, int capacity = 64) {
    infos_.assign(size_t(capacity) + 1, TXlev1BlockInfo{});
    infos_.back().block = 12345;
    GLrenderRec().calls.clear();
    return GLlev1Draw(level.loaded, transform_, eye_, lights_.data(), int(lights_.size()), infos_.data(), capacity,
                      flags);
  }
  std::vector<int> blocksDrawn(int n) const {
    std::vector<int> out;
    for (int k = 0; k < n; ++k) out.push_back(infos_[size_t(k)].block);
    return out;
  }
  // Matches the start of a call, so "Draw" counts Draw2 as well, while "Draw " with the space
  // leaves it out.
  static size_t count(const std::string& prefix) { return GLrenderRec().callsNamed(prefix).size(); }
  static size_t countContaining(const std::string& part) {
    size_t n = 0;
    for (const auto& c : GLrenderRec().calls) n += c.find(part) != std::string::npos;
    return n;
  }

  CXvec3 eye_{0, 0, 0};
  CXmatCamera camera_;
  CXmatTransform3 transform_;
  std::vector<TXlev1BlockInfo> infos_;
  std::vector<TXlightSource*> lights_;
};

// Four rooms in a square: bit 0 of k moves a room along x, bit 1 along z, so k 2 starts at (0,
// -128, 256). Portals join neighbours only, which leaves two ways from r00 to r11, through r10 and
// through r01.
tools::Lev1Builder ring() {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  const char* names[4] = {"r00", "r10", "r01", "r11"};
  for (int k = 0; k < 4; ++k) {
    const CXvec3 lo{float(k & 1) * 256, -128, float(k >> 1) * 256};
    b.addRoom({.name = names[k], .planes = tools::lev1BoxPlanes(lo, lo + CXvec3{256, 128, 256}), .material = "stone"});
  }
  for (const auto& [a, c] : {std::pair{"r00", "r10"}, {"r00", "r01"}, {"r10", "r11"}, {"r01", "r11"}})
    b.addPortal({.roomA = a, .roomB = c, .width = 200, .height = 96});
  return b;
}

// One room with mirrors on two opposite walls, so that each image contains the other mirror and
// only a limit ends the recursion.
tools::Lev1Builder facingMirrors() {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  b.addMaterial({.name = "glass", .texture = 0x00010003});
  b.addRoom({.name = "hall", .planes = tools::lev1BoxPlanes({0, -128, 0}, {256, 0, 256}), .material = "stone"});
  b.addMirror({.room = "hall", .facing = {0, 0, 1}, .width = 200, .height = 100, .material = "glass"});
  b.addMirror({.room = "hall", .facing = {0, 0, -1}, .width = 200, .height = 100, .material = "glass"});
  return b;
}

// Elements 16 to 27 of the camera are the upper three rows of the world-to-view matrix. x and y
// come back in pixels while z stays the view depth. The point must not have a view depth of 0, as
// x and y are divided by it.
CXvec3 projectWith(const CXmatCamera& c, const CXvec3& world) {
  CXmat4 w2v{c[16], c[17], c[18], c[19], c[20], c[21], c[22], c[23], c[24], c[25], c[26], c[27], 0, 0, 0, 1};
  const CXvec3 v = w2v * world;
  return {v.x / v.z * c[CXmatCamera::kScaleX] + c[CXmatCamera::kOffsetX],
          v.y / v.z * c[CXmatCamera::kScaleY] + c[CXmatCamera::kOffsetY], v.z};
}

// ---- portal renderer

TEST_F(Lev1Draw, FlagsChooseEyeBlockOnlySkyOnlyOrEverythingVisible) {
  cdtest::Level level(tools::lev1ThreeInARow());
  look({40, -64, 128}, {0, kLookX, 0});
  struct Case {
    const char* name;
    unsigned flags;
    std::vector<int> blocks;
  } cases[] = {{"all", 0, {0, 1, 2}}, {"no portals", kLev1DrawNoPortals, {0}}, {"sky only", kLev1DrawSkyOnly, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = draw(level, c.flags);
    EXPECT_EQ(blocksDrawn(n), c.blocks);
    EXPECT_EQ(count("StateFog 0"), 1u);
  }
}

TEST_F(Lev1Draw, EyeOutsideEveryBlockDrawsNothing) {
  cdtest::Level level(tools::lev1ThreeInARow());
  look({-500, -64, 128}, {0, kLookX, 0});
  EXPECT_EQ(draw(level, 0), 0);
  EXPECT_EQ(count("Draw"), 0u);
}

// Outlines are told apart by colour: 50ff0000 for a portal that is shut, 5000ff00 for one that is
// open. The last draw repeats the open state without the outline flag and must record neither.
TEST_F(Lev1Draw, ShutDoorHidesTheRoomBehindItAndOutlinesShowItsState) {
  cdtest::Level level(tools::lev1WithDoor());
  TXlev1EntityInfo& door = level.entity(0);
  look({40, -64, 128}, {0, kLookX, 0});
  door.flags |= kLev1EntityPortalsClosed;
  EXPECT_EQ(blocksDrawn(draw(level, kLev1DrawOutlines)), std::vector<int>{0});
  EXPECT_GE(countContaining("50ff0000"), 1u);
  EXPECT_EQ(countContaining("5000ff00"), 0u);
  door.flags &= ~kLev1EntityPortalsClosed;
  EXPECT_EQ(blocksDrawn(draw(level, kLev1DrawOutlines)), (std::vector<int>{0, 1}));
  EXPECT_GE(countContaining("5000ff00"), 1u);
  EXPECT_EQ(countContaining("50ff0000"), 0u);
  draw(level, 0);
  EXPECT_EQ(countContaining("5000ff00") + countContaining("50ff0000"), 0u);
}

// The view runs along the diagonal, so r11 is seen through both neighbours. Its rectangle is the
// union of the two openings and must reach across the middle at x 32, which neither opening does
// alone. Four infos in all mean that the second path widened the entry instead of adding another.
TEST_F(Lev1Draw, RoomBehindTwoPortalsIsDrawnOnceWithTheUnionRectangle) {
  cdtest::Level level(ring());
  look({20, -64, 20}, {0, -std::numbers::pi_v<float> / 4, 0});
  const int n = draw(level, 0);
  const std::vector<int> blocks = blocksDrawn(n);
  ASSERT_EQ(std::count(blocks.begin(), blocks.end(), 3), 1) << n;
  EXPECT_EQ(n, 4);
  const int at = int(std::find(blocks.begin(), blocks.end(), 3) - blocks.begin());
  const TXlev1DrawReach r = GLlev1DrawReachOf(at);
  // Seen through r10 on the left half and through r01 on the right half.
  EXPECT_LT(r.rect[0], 31.0f);
  EXPECT_GT(r.rect[2], 33.0f);
}

// A reflected room is the same block with a second info and a camera of its own. A point drawn
// with that camera has to land on the pixel where the real camera sees the point's mirror image,
// or the picture in the glass would not join up with the room.
TEST_F(Lev1Draw, MirrorDrawsTheRoomReflectedAndImagesMeetOnOnePixel) {
  cdtest::Level level(tools::lev1WithMirror());
  look({128, -64, 60}, {0, 0, 0});
  const int n = draw(level, 0);
  ASSERT_EQ(blocksDrawn(n), (std::vector<int>{0, 0}));
  EXPECT_EQ(GLlev1DrawReachOf(1).mirrors, 1);
  const TXlev1BlockInfo& mirrored = infos_[1];
  // The transform points at the camera inside its own info, so the infos have to stay where they
  // are while it is in use.
  EXPECT_EQ(mirrored.transform.camera, &mirrored.camera);
  // The mirror's face: the inner face of the +z wall.
  float face = 0;
  for (const TXlev1Portal& p : level.view().portals())
    face = -level.view().planes()[level.view().polygons()[p.polygon].plane].d;
  const CXvec3 point{100, -50, 120};
  const CXvec3 image{point.x, point.y, 2 * face - point.z};
  const CXvec3 direct = projectWith(mirrored.camera, point);
  const CXvec3 seen = projectWith(camera_, image);
  EXPECT_NEAR(direct.x, seen.x, 0.01f);
  EXPECT_NEAR(direct.y, seen.y, 0.01f);
}

// Each depth sees one mirror ahead, so there is one info for the room itself and one for each
// reflection. With a capacity of 5, infos_ has six entries, and entry 5 is the marked one that
// must keep its 12345.
TEST_F(Lev1Draw, FacingMirrorsStopAtDepthEightAndCapacityBoundsTheInfos) {
  cdtest::Level level(facingMirrors());
  look({128, -64, 128}, {0, 0, 0});
  const int n = draw(level, 0);
  int deepest = 0;
  for (int k = 0; k < n; ++k) deepest = std::max(deepest, GLlev1DrawReachOf(k).mirrors);
  EXPECT_EQ(deepest, kLev1MaxMirrorDepth);
  EXPECT_EQ(n, 1 + kLev1MaxMirrorDepth);

  EXPECT_EQ(draw(level, 0, 5), 5);
  EXPECT_EQ(infos_[5].block, 12345);
}

// kLev1EntityDrawnNow says that an entity was reached, not that it was drawn: the hidden lift gets
// the mark too but adds no vertices. The draw without entities gives the vertex count to compare
// with and leaves the mark unset.
TEST_F(Lev1Draw, EntitiesAreDrawnOncePerPathMarkedAndUpdatedWhenDirty) {
  cdtest::Level level(tools::lev1ThreeInARow());
  TXlev1EntityInfo& lift = level.entity(1);
  look({300, -64, 128}, {0, kLookX, 0});
  struct Case {
    const char* name;
    uint32_t flags;
    bool drawn;
  } cases[] = {{"plain", 0, true}, {"hidden", kLev1EntityNotDrawn, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lift.flags = c.flags;
    draw(level, kLev1DrawNoEntities);
    const size_t without = GLlev1RenderStat.vertices;
    EXPECT_EQ(lift.flags & kLev1EntityDrawnNow, 0u);
    draw(level, 0);
    EXPECT_NE(lift.flags & kLev1EntityDrawnNow, 0u);
    const size_t with = GLlev1RenderStat.vertices;
    EXPECT_EQ(with > without, c.drawn);
  }
  // A dirty entity is placed again before it is drawn.
  lift.flags = 0;
  lift.position[1] -= 4;
  lift.setDirty();
  draw(level, 0);
  EXPECT_EQ(lift.flags & kLev1EntityDirty, 0u);
}

// Y grows downwards, so the eye is under water when its y is greater than that of the surface: -64
// against -100 is under, -110 is above. In the first case the eye is below its surface as well (10
// against 0), which shows that the switch decides.
TEST_F(Lev1Draw, WaterFogOnlyWhileTheEyeIsBelowTheSwitchedOnWater) {
  cdtest::Level level(tools::lev1ThreeInARow());
  struct Case {
    const char* name;
    bool on;
    float water, eyeY;
    bool fog;
  } cases[] = {{"off, eye below zero", false, 0, 10, false},
               {"on, eye under the surface", true, -100, -64, true},
               {"on, eye above the surface", true, -100, -110, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GLlev1GlobalWater(c.on);
    GLlev1GlobalWaterPos(c.water);
    look({128, c.eyeY, 128}, {0, 0, 0});
    draw(level, 0);
    EXPECT_EQ(GLlev1DrawFrameFog() != nullptr, c.fog);
  }
}

TEST_F(Lev1Draw, PolygonGroupHiddenFromTheEyesLeafIsNotDrawn) {
  const auto build = [](bool rule) {
    tools::Lev1Builder b = tools::lev1OneRoom();
    b.addSolid({.room = "room0_0",
                .planes = tools::lev1BoxPlanes({100, -60, 150}, {140, -8, 190}),
                .material = "stone",
                .group = 5});
    // The mask has a bit for each group, and a cleared bit hides the group. Clearing bit 5 hides
    // the pillar from viewers in its own room.
    if (rule) b.addVisGroup({.viewer = "room0_0", .room = "room0_0", .mask = ~(1u << 5)});
    return b;
  };
  look({128, -64, 30}, {0, 0, 0});
  cdtest::Level all(build(false));
  draw(all, 0);
  // The statistics are those of the last draw, so this count is kept before the second level is
  // drawn.
  const unsigned withPillar = GLlev1RenderStat.drawn;
  cdtest::Level hidden(build(true));
  draw(hidden, 0);
  EXPECT_GT(withPillar, GLlev1RenderStat.drawn);
  EXPECT_GE(GLlev1RenderStat.drawn, 5u);  // the room's own faces stay
}

// One room plus a sky box whose faces look inwards. Its material sets texture 00010002, and the
// tests below find the start of the sky's draws by that call.
tools::Lev1Builder withSky() {
  tools::Lev1Builder b = tools::lev1OneRoom();
  b.addEntity({.className = "sky",
               .geometry = tools::lev1BoxPlanes({-500, -500, -500}, {500, 500, 500}),
               .material = "metal",
               .inward = true});
  return b;
}

TEST_F(Lev1Draw, SkyIsDrawnLastCentredOnTheEyeAtTheFarEnd) {
  cdtest::Level level(withSky());
  // Collects the draws from the sky's texture to the end of the frame, so a room drawn after the
  // sky would show up in the list.
  const auto skyDraws = [&](unsigned flags) {
    draw(level, flags);
    const auto& calls = GLrenderRec().calls;
    const auto from = std::find(calls.begin(), calls.end(), "StateTexture 00010002 0");
    std::vector<std::string> out;
    for (auto it = from; it != calls.end(); ++it)
      if (it->rfind("Draw", 0) == 0) out.push_back(*it);
    return out;
  };
  look({128, -64, 128}, {0.2f, 0.3f, 0});
  const auto a = skyDraws(0);
  ASSERT_FALSE(a.empty());
  for (const auto& d : a)
    EXPECT_TRUE(d.find(",0.999,") != std::string::npos || d.find(",0.99999,") != std::string::npos);
  look({60, -30, 200}, {0.2f, 0.3f, 0});
  EXPECT_EQ(skyDraws(0), a);  // the same picture wherever the eye is
  EXPECT_EQ(skyDraws(kLev1DrawSkyOnly), a);
  EXPECT_EQ(draw(level, kLev1DrawSkyOnly), 0);
}

// The depth of every vertex of the recorded one-texture draws after the sky's texture is set.
std::vector<float> skyDepths() {
  std::vector<float> out;
  bool on = false;
  for (const std::string& c : GLrenderRec().calls) {
    if (c == "StateTexture 00010002 0") on = true;
    if (!on || c.rfind("Draw ", 0) != 0) continue;
    // Each vertex starts with a space and a bracket, and its third number is the depth. The search
    // goes on two characters later so that the same bracket is not found again.
    for (size_t at = c.find(" ("); at != std::string::npos; at = c.find(" (", at + 2)) {
      float x = 0, y = 0, z = 0;
      if (std::sscanf(c.c_str() + at, " (%g,%g,%g", &x, &y, &z) == 3) out.push_back(z);
    }
  }
  return out;
}

// A sky face wholly in view (not clipped) must still lie behind the room's far wall: with the player camera's planes
// (0.3 and 500) the wall 251 units ahead has a depth above 0.999.
TEST_F(Lev1Draw, TheSkyLiesBehindFarWallsAlsoWhereItsFacesAreWhollyInView) {
  tools::Lev1Builder b = tools::lev1OneRoom();
  b.addEntity({.className = "sky",
               .geometry = tools::lev1BoxPlanes({-100, -100, 400}, {100, 100, 600}),
               .material = "metal",
               .inward = true});
  cdtest::Level level(b);
  GLrenderInfo()->zBuffer = true;  // the rooms first, the sky over what lies behind them
  // look() is no use here because it fixes the near and far planes at 1 and 10000. eye_ still has
  // to be set, as draw() passes it on beside the transform.
  eye_ = {128, -64, 5};
  GLvectorCameraSetup(camera_, eye_, {0, 0, 0}, {0, 0, 64, 48}, 0.3f, 500);
  transform_.init(CXmat4::_I, &camera_);
  draw(level, 0);
  // Depth is scale / z + offset. If the near plane maps to 0 and the far one to 1, z 251 gives
  // about 0.9994, so a sky put at 0.999 would come out in front of the wall.
  const float wall = 1.0f / 251 * camera_[CXmatCamera::kDepthScale] + camera_[CXmatCamera::kDepthOffset];
  EXPECT_GT(wall, 0.999f) << "the far wall is deep in the depth range";
  const std::vector<float> sky = skyDepths();
  ASSERT_FALSE(sky.empty());
  for (const float z : sky) EXPECT_GT(z, wall) << "a sky in front of the wall would hide it";
}

// With a depth buffer the rooms come first and the sky fills what they leave. Without one, later
// draws cover earlier ones, so the sky has to go first.
TEST_F(Lev1Draw, WithoutDepthBufferTheSkyIsDrawnBeforeTheRooms) {
  cdtest::Level level(withSky());
  look({128, -64, 128}, {0.2f, 0.3f, 0});
  for (const bool depth : {true, false}) {
    SCOPED_TRACE(depth);
    GLrenderInfo()->zBuffer = depth;
    draw(level, 0);
    const auto& calls = GLrenderRec().calls;
    const auto sky = std::find(calls.begin(), calls.end(), "StateTexture 00010002 0");
    ASSERT_NE(sky, calls.end());
    // The rooms' passes set wrapped addressing (one stage or two); the sky only clamps.
    const auto rooms = std::find_if(calls.begin(), calls.end(), [](const std::string& c) {
      return c == "StateTexAddress 0" || c.rfind("StateTexAddress2", 0) == 0;
    });
    ASSERT_NE(rooms, calls.end());
    EXPECT_EQ(rooms > sky, !depth);
  }
  GLrenderInfo()->zBuffer = true;
}

// ---- block drawing

struct BlockCase : Lev1Draw {
  // Calls GLlev1DrawBlock without the portal renderer in front of it, so the transform has to be
  // brought up to date here first.
  void drawBlock(cdtest::Level& level, unsigned flags, const TXlev1FogDistance* fog = nullptr) {
    GLrenderRec().calls.clear();
    transform_.update(CXmatTransform3::kO2C | CXmatTransform3::kO2V | CXmatTransform3::kC2O);
    GLlev1DrawBlock(transform_, level.loaded, 0, lights_.data(), int(lights_.size()), flags, fog, 0xFFFFFFFFu);
  }
  // Polygons of block 0 that face the eye and have a visible material.
  static int facing(const cdtest::Level& level, const CXvec3& eye) {
    const CXlev1View& v = level.view();
    int n = 0;
    for (const TXlev1Polygon& p : v.blockPolygons(v.blocks()[0])) {
      const TXlev1Border& b = v.planes()[p.plane];
      // Counted from the planes alone, as a measure independent of the drawing. An eye exactly on
      // the plane counts as facing it, and a negative material means nothing to draw.
      if (b.material >= 0 && b.normal[0] * eye.x + b.normal[1] * eye.y + b.normal[2] * eye.z + b.d >= 0) ++n;
    }
    return n;
  }
};

// Only the constant attenuation is set and the range is huge, so distance does not weaken the
// light: a vertex anywhere in the room receives the given level on all three channels.
TXlightSource dynamicLight(const CXvec3& pos, float level) {
  TXlightSource l{};
  l.position = pos;
  l.type = kLightPoint | kLev1DynamicLight;
  l.ambient = {level, level, level};
  l.attenuation[0] = 1;
  l.range = 1e12f;
  return l;
}

// A light alone selects variant 1, clipping alone 2 and distance fog alone 4. Light together with
// clipping does not give 3 but variant 15, which volume fog selects even by itself.
TEST_F(BlockCase, VariantFollowsLightsFogAndClipping) {
  cdtest::Level level(tools::lev1OneRoom());
  TXlightSource light = dynamicLight({128, -64, 128}, 0.5f);
  TXlev1FogDistance fog{};
  fog.start = 1, fog.end = 2;
  struct Case {
    const char* name;
    CXvec3 eye;
    bool light, distFog, volFog;
    int variant;
  } cases[] = {
      {"far outside, plain", {128, -64, -900}, false, false, false, 0},
      {"far outside, light", {128, -64, -900}, true, false, false, 1},
      {"inside: clipping", {128, -64, 128}, false, false, false, 2},
      {"far outside, distance fog", {128, -64, -900}, false, true, false, 4},
      {"inside with light", {128, -64, 128}, true, false, false, 15},
      {"far outside, volume fog", {128, -64, -900}, false, false, true, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    look(c.eye, {0, 0, 0});
    lights_.clear();
    if (c.light) lights_.push_back(&light);
    GLlev1NrFogVolume = c.volFog ? 1 : 0;
    GLlev1FogVolume[0] = {{128, -64, 128}, 50, {1, 1, 1}, 0.01f};
    drawBlock(level, 0, c.distFog ? &fog : nullptr);
    EXPECT_EQ(GLlev1DrawBlockVariant(), c.variant);
  }
}

// The fog is a pass of its own, recognised by its blend call. With start 1, end 2 and the eye 900
// in front of the room, the whole block lies in full fog.
TEST_F(BlockCase, FogPassOnlyOnADriverThatBlendsVertexAlpha) {
  cdtest::Level level(tools::lev1OneRoom());
  TXlev1FogDistance fog{};
  fog.start = 1, fog.end = 2;
  look({128, -64, -900}, {0, 0, 0});
  for (const bool blends : {true, false}) {
    SCOPED_TRACE(blends);
    GLrenderInfo()->vertexAlpha = blends;
    drawBlock(level, 0, &fog);
    const size_t textureDraws = count("Draw");
    EXPECT_EQ(count("StateAlphaBlend 5 6"), blends ? 1u : 0u);
    drawBlock(level, 0, nullptr);
    // Without blending the block looks as it does without fog.
    if (blends) {
      EXPECT_GT(textureDraws, count("Draw"));
    } else {
      EXPECT_EQ(count("Draw"), textureDraws);
    }
  }
  GLrenderInfo()->vertexAlpha = true;
}

// stateValid[0] decides the path: true gives combined two-texture draws (Draw2), false separate
// one-texture draws. On both paths a polygon that faces the eye is drawn once and the others not
// at all.
TEST_F(BlockCase, FacingAwayPolygonsAreDrawnInNoPassOnBothPaths) {
  cdtest::Level level(tools::lev1OneRoom());
  const CXvec3 eye{128, -64, -900};
  look(eye, {0, 0, 0});
  const size_t want = size_t(facing(level, eye));
  ASSERT_GT(want, 0u);
  // Makes sure that some polygons do face away; otherwise the counts below would prove nothing.
  ASSERT_LT(want, level.view().blocks()[0].polygonCount);
  GLrenderRec().stateValid[0] = true;
  drawBlock(level, 0);
  EXPECT_EQ(count("Draw2 6 0x244"), want);
  EXPECT_EQ(count("Draw "), 0u);
  EXPECT_GT(GLlev1RenderStat.facingAway, 0u);
  GLrenderRec().stateValid[0] = false;
  drawBlock(level, 0);
  EXPECT_EQ(count("Draw 6"), want);
  EXPECT_EQ(count("Draw2"), 0u);
}

// Lightmap ids are handed out from 0xC0000000, so a texture call that goes on with c selects a
// lightmap, while 00010001 is the wall's material. StateSpecular 1 has to come and go with the
// lightmap pass.
TEST_F(BlockCase, StateValidChoosesCombinedOrSeparatePasses) {
  tools::Lev1Builder b = tools::lev1OneRoom();
  b.bakeLightmaps(0xC0000000u);
  cdtest::Level level(b);
  look({128, -64, 30}, {0, 0, 0});
  GLrenderRec().stateValid[0] = true;
  drawBlock(level, 0);
  EXPECT_GT(count("Draw2 6 0x244"), 0u);
  EXPECT_GT(count("StateTexture2 0 c"), 0u);
  EXPECT_GT(count("StateSet 0"), 0u);
  EXPECT_EQ(count("StateSet 1"), 0u);

  GLrenderRec().stateValid[0] = false;
  struct Case {
    const char* name;
    unsigned flags;
    bool lightmaps, textures;
  } cases[] = {{"both", 0, true, true},
               {"no lightmaps", kLev1DrawNoLightmaps, false, true},
               {"no textures", kLev1DrawNoTextures, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drawBlock(level, c.flags);
    EXPECT_EQ(count("StateTexture c") > 0, c.lightmaps);
    EXPECT_EQ(count("StateTexture 00010001") > 0, c.textures);
    EXPECT_EQ(count("StateSpecular 1") > 0, c.lightmaps);
  }
}

// The driver's vertex-alpha and texture slots put the stage operations back to one texture, so each material of
// the combined pass selects the two-stage state again before its polygons are drawn.
TEST_F(BlockCase, CombinedPassKeepsTheTwoStageStateAfterEachMaterialRow) {
  for (const uint32_t halfFlag : {0u, 1u}) {
    SCOPED_TRACE(halfFlag);
    tools::Lev1Builder b;
    b.addMaterial({.name = "stone", .texture = 0x00010009});
    b.addMaterial({.name = "glass", .texture = 0x0001000A, .flags = 0x1});
    b.addRoom({.name = "r", .planes = tools::lev1BoxPlanes({0, -128, 0}, {256, 0, 256}), .material = "stone"});
    // A second material gives the pass a second row, so that state calls come between two groups
    // of draws.
    b.addSolid({.room = "r", .planes = tools::lev1BoxPlanes({96, -96, 96}, {160, -32, 160}), .material = "glass"});
    b.addLight({.pos = {128, -64, 128}, .range = 300});
    b.bakeLightmaps(0xC0000000u, halfFlag != 0);
    cdtest::Level level(b);
    look({128, -64, 30}, {0, 0, 0});
    GLrenderRec().stateValid[0] = true;
    drawBlock(level, 0);
    const std::string wanted = "StateSet " + std::to_string(halfFlag);
    // Follows the stage state through the recorded calls: a one-texture call spoils it, the wanted
    // StateSet restores it, and a StateSet with another number counts as wrong. Each Draw2 is
    // judged by the state at that moment.
    bool twoStage = false;
    size_t draws = 0;
    for (const std::string& call : GLrenderRec().calls) {
      // The space after StateTexture and StateTexAddress keeps the two-stage calls StateTexture2
      // and StateTexAddress2 from counting as a reset.
      if (call.rfind("StateVertexAlpha", 0) == 0 || call.rfind("StateTexture ", 0) == 0 ||
          call.rfind("StateTexAddress ", 0) == 0)
        twoStage = false;
      if (call.rfind("StateSet", 0) == 0) twoStage = call.rfind(wanted, 0) == 0;
      if (call.rfind("Draw2", 0) == 0) {
        ++draws;
        EXPECT_TRUE(twoStage) << "draw " << draws << " with the stages set for one texture";
      }
    }
    EXPECT_GT(draws, 0u);
  }
}

// The three blending rows differ only in the blend call and share vertex alpha and sorting, which
// the opaque rows do without. Lit and unlit have the same material flags: the lightmap alone
// changes the blend call and turns depth writing off.
TEST_F(BlockCase, MaterialFlagsChooseTheBlendRow) {
  struct Case {
    const char* name;
    uint32_t flags;
    bool lightmap;
    std::vector<std::string> states;
  } cases[] = {
      {"blend",
       0x1,
       false,
       {"StateAlphaBlend 5 6", "StateZWrite 0", "StateVertexAlpha 1", "StateAlphaTest 5 -1", "alphaSort 1"}},
      {"add",
       0x2,
       false,
       {"StateAlphaBlend 5 2", "StateZWrite 0", "StateVertexAlpha 1", "StateAlphaTest 5 -1", "alphaSort 1"}},
      {"inverse",
       0x4,
       false,
       {"StateAlphaBlend 6 5", "StateZWrite 0", "StateVertexAlpha 1", "StateAlphaTest 5 -1", "alphaSort 1"}},
      {"unlit",
       0,
       false,
       {"StateAlphaBlend 2 1", "StateZWrite 1", "StateVertexAlpha 0", "StateAlphaTest 5 8", "alphaSort 0"}},
      {"lit",
       0,
       true,
       {"StateAlphaBlend 9 1", "StateZWrite 0", "StateVertexAlpha 0", "StateAlphaTest 5 8", "alphaSort 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tools::Lev1Builder b;
    b.addMaterial({.name = "m", .texture = 0x00010009, .flags = c.flags});
    b.addRoom({.name = "r", .planes = tools::lev1BoxPlanes({0, -128, 0}, {256, 0, 256}), .material = "m"});
    b.addLight({.pos = {128, -64, 128}, .range = 300});
    if (c.lightmap) b.bakeLightmaps(0xC0000000u);
    cdtest::Level level(b);
    look({128, -64, 30}, {0, 0, 0});
    GLrenderRec().stateValid[0] = false;
    drawBlock(level, kLev1DrawNoLightmaps * !c.lightmap);
    const auto& calls = GLrenderRec().calls;
    const auto at = std::find(calls.begin(), calls.end(), "StateTexture 00010009 0");
    ASSERT_NE(at, calls.end());
    // The five calls straight after the texture are compared in order, so another state call
    // between them fails the test as well.
    EXPECT_EQ(std::vector<std::string>(at + 1, at + 6), c.states);
  }
}

// A cached lightmap remembers the stamp of the layer it was made with. Here it holds stamp 0 for
// layer 3 while the level's layer 3 is at 1, so the entry is out of date, is invalidated in the
// driver and dropped from the cache. The one without layers stays.
TEST_F(BlockCase, LayerColourChangeDropsOnlyTheLightmapsUsingTheLayer) {
  cdtest::Level level(tools::lev1OneRoom());
  // Two cached lightmaps of the kind the generator makes: one with layer 3, one without layers.
  const auto polys = level.view().polygons();
  uint32_t ids[2] = {0xC0000100u, 0xC0000200u};
  for (uint32_t k = 0; k < polys.size(); ++k) polys[k].lightmap = ids[k % 2];
  GLmemInit(1u << 20);
  auto put = [](uint32_t id, bool layered) {
    auto* e = static_cast<uint8_t*>(GLmemAlloc(64, id, 0));
    std::fill(e, e + 64, 0);
    e[0] = 12;
    const uint32_t flags = layered ? 0x30000u | 0x10000000u : 0x20000u, layers = 1, number = 3, stamp = 0;
    // The offsets 18, 26, 30 and 34 are not multiples of four, so the fields are copied bytewise
    // instead of written through a uint32_t pointer.
    std::memcpy(e + 18, &flags, 4);
    if (!layered) return;
    std::memcpy(e + 26, &layers, 4);
    std::memcpy(e + 30, &number, 4);
    std::memcpy(e + 34, &stamp, 4);
  };
  put(ids[0], true);
  put(ids[1], false);
  level.loaded.layers[3].stamp = 1;
  look({128, -64, 30}, {0, 0, 0});
  GLrenderRec().stateValid[0] = false;
  drawBlock(level, 0);
  EXPECT_EQ(count("TexInvalidate c0000100"), 1u);
  EXPECT_EQ(count("TexInvalidate c0000200"), 0u);
  EXPECT_EQ(GLmemFind(ids[0], 0), nullptr);
  GLmemExit();
}

// 0xF0 plus 0x20 is 0x110, which does not fit in eight bits: a channel has to stop at ff, where a
// wrapped sum would leave 10.
TEST_F(BlockCase, DynamicLightSaturatesEachChannelAndKeepsAlpha) {
  cdtest::Level level(tools::lev1OneRoom());
  for (TXlev1TexVertex& t : level.view().texVertices()) t.colour = 0x00F0F0F0u;
  TXlightSource light = dynamicLight({128, -64, 128}, float(0x20) / 255.0f);
  lights_ = {&light};
  look({128, -64, 30}, {0, 0, 0});
  GLrenderRec().stateValid[0] = false;
  drawBlock(level, kLev1DrawNoLightmaps);
  EXPECT_GT(countContaining(",ffffffff,"), 0u);
  EXPECT_EQ(countContaining(",00101010,") + countContaining(",01101010,"), 0u);
}

// Twelve dynamic lights are taken and the thirteenth causes the warning. The draw after pop_back
// has exactly twelve and must stay silent.
TEST_F(BlockCase, ThirteenthDynamicLightIsLoggedAndIgnored) {
  cdtest::Level level(tools::lev1OneRoom());
  std::vector<TXlightSource> ls(13, dynamicLight({128, -64, 128}, 0.01f));
  lights_.clear();
  // lights_ holds pointers into ls, so ls must not grow after this loop.
  for (auto& l : ls) lights_.push_back(&l);
  testsupport::LogCapture log;
  drawBlock(level, 0);
  EXPECT_TRUE(log.contains("Warnung: zu viele dynamische Lichtquellen in xlev1_drawblock\n"));
  lights_.pop_back();
  log.clear();
  drawBlock(level, 0);
  EXPECT_FALSE(log.contains("zu viele"));
}

// Lightmaps are baked so that a lightmap pass would have something to draw too; the flag must stop
// it there as well as in the texture pass, on both paths.
TEST_F(BlockCase, InvisibleMaterialDrawsInNoPass) {
  tools::Lev1Builder b;
  b.addMaterial({.name = "ghost", .texture = 0x00010007, .flags = kLev1MatInvisible});
  b.addRoom({.name = "r", .planes = tools::lev1BoxPlanes({0, -128, 0}, {256, 0, 256}), .material = "ghost"});
  b.addLight({.pos = {128, -64, 128}, .range = 300});
  b.bakeLightmaps(0xC0000000u);
  cdtest::Level level(b);
  look({128, -64, 30}, {0, 0, 0});
  for (const bool combined : {true, false}) {
    SCOPED_TRACE(combined);
    GLrenderRec().stateValid[0] = combined;
    drawBlock(level, 0);
    EXPECT_EQ(count("Draw"), 0u);
  }
}

// The water at y -10 lies under the eye at -64, and the view is tilted down to meet it. The call
// StateAlphaBlend 6 5 marks the water, and the first Draw 6 after it is taken as the quad.
TEST_F(BlockCase, GlobalWaterQuadIsCutToTheBlock) {
  cdtest::Level level(tools::lev1OneRoom());
  GLlev1GlobalWater(true);
  GLlev1GlobalWaterPos(-10);
  const CXvec3 eye{128, -64, 30};
  look(eye, {0.6f, 0, 0});
  drawBlock(level, 0);
  const auto& calls = GLrenderRec().calls;
  const auto at = std::find(calls.begin(), calls.end(), "StateAlphaBlend 6 5");
  ASSERT_NE(at, calls.end());
  const auto draw = std::find_if(at, calls.end(), [](const std::string& s) { return s.rfind("Draw 6", 0) == 0; });
  ASSERT_NE(draw, calls.end());
  // Every vertex back in the world lies inside the room's box.
  std::istringstream in(draw->substr(draw->find('(')));
  std::string v;
  CXmat4 w2v{camera_[16], camera_[17], camera_[18], camera_[19], camera_[20], camera_[21], camera_[22], camera_[23],
             camera_[24], camera_[25], camera_[26], camera_[27], 0,           0,           0,           1};
  CXmat4 v2w;
  GLvectorMatInv(v2w, w2v);
  int n = 0;
  while (in >> v) {
    float sx, sy, sz, rhw;
    ASSERT_EQ(std::sscanf(v.c_str(), "(%f,%f,%f,%f", &sx, &sy, &sz, &rhw), 4);
    // Undoes the projection: rhw is 1 / z, and the pixel minus the offset, divided by the scale
    // and multiplied by z, gives x and y in view space.
    const float z = 1 / rhw;
    const CXvec3 view{(sx - camera_[36]) / camera_[35] * z, (sy - camera_[38]) / camera_[37] * z, z};
    const CXvec3 w = v2w * view;
    EXPECT_NEAR(w.y, -10, 0.05f);
    EXPECT_GE(w.x, -0.1f);
    EXPECT_LE(w.x, 256.1f);
    EXPECT_GE(w.z, -0.1f);
    EXPECT_LE(w.z, 256.1f);
    ++n;
  }
  EXPECT_GE(n, 3);
}

// Distance fog is (distance - start) / (end - start), held between 0 and 1: 15 gives 5 / 10. A
// volume counts the length of the ray inside it multiplied by its density: the sphere spans z 45
// to 55, so passing through gives 10 * 0.1 = 1 and stopping at 48 gives 3 * 0.1 = 0.3.
TEST(Lev1FogColor, AmountAndColourAlongTheRay) {
  GLlev1NrFogVolume = 0;
  TXlev1FogDistance fog{};
  fog.colour[0] = 1, fog.colour[1] = 0.5f, fog.colour[2] = 0;
  fog.start = 10, fog.end = 20;
  TXlev1FogDistance flat = fog;
  // Here end - start is 0, so the amount has to jump from 0 to 1 at the start instead of coming
  // from a division.
  flat.end = 10;
  const TXlev1FogVolume sphere{{0, 0, 50}, 5, {0, 0, 1}, 0.1f};
  struct Case {
    const char* name;
    const TXlev1FogDistance* fog;
    bool volume;
    CXvec3 point;
    float amount;
  } cases[] = {
      {"no fog", nullptr, false, {0, 0, 100}, 0},
      {"beyond end", &fog, false, {0, 0, 25}, 1},
      {"half way", &fog, false, {0, 0, 15}, 0.5f},
      {"before start", &fog, false, {0, 0, 5}, 0},
      {"volume passed through", nullptr, true, {0, 0, 100}, 1.0f},
      {"volume entered only", nullptr, true, {0, 0, 48}, 0.3f},
      {"point at the eye", &fog, true, {0, 0, 0}, 0},
      {"end equal to start: full from start", &flat, false, {0, 0, 10}, 1},
      {"end equal to start: none before", &flat, false, {0, 0, 9}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GLlev1NrFogVolume = c.volume ? 1 : 0;
    GLlev1FogVolume[0] = sphere;
    CXvec3 colour{9, 9, 9};
    const float a = GLlev1GetFogColor({0, 0, 0}, c.point, colour, c.fog);
    EXPECT_NEAR(a, c.amount, 1e-4f);
    // A point at the eye has a ray of length 0, which must not turn the colour into NaN.
    EXPECT_TRUE(std::isfinite(colour.x) && std::isfinite(colour.y) && std::isfinite(colour.z));
  }
  // Both: distance fog mixes with the volume's colour.
  GLlev1NrFogVolume = 1;
  // At distance 60 the distance fog is (60 - 40) / (80 - 40) = 0.5. The volume, 1.0 by itself,
  // gets the remaining half, so the sum is 1 and the colour is half of (1, 0.5, 0) plus half of
  // (0, 0, 1).
  TXlev1FogDistance far = fog;
  far.start = 40, far.end = 80;
  CXvec3 colour;
  const float a = GLlev1GetFogColor({0, 0, 0}, {0, 0, 60}, colour, &far);
  EXPECT_NEAR(a, 0.5f + 1.0f * 0.5f, 1e-4f);
  EXPECT_NEAR(colour.x, 0.5f, 1e-4f);
  EXPECT_NEAR(colour.z, 0.5f, 1e-4f);
  GLlev1NrFogVolume = 0;
}

// ---- decals

struct DecalCase : Lev1Draw {
  // The decal table and its limit are global too and would otherwise carry over into later tests.
  void TearDown() override {
    GLlev1DecalFlush();
    GLlev1DecalLimit = 1000;
    Lev1Draw::TearDown();
  }
  int add(cdtest::Level& level, const CXvec3& at, int life, int slot = -1) {
    return GLlev1DecalAdd(level.view(), at, 0x00030001u, 0x123456u, 4, 0, life, 0.001f, slot);
  }
  // The decals are drawn from the infos that the level draw fills, so that comes first; its calls
  // are then thrown away to leave only those of the decals.
  int drawDecals(cdtest::Level& level) {
    const int n = draw(level, 0);
    GLrenderRec().calls.clear();
    return GLlev1DrawDecals(level.loaded, n, infos_.data());
  }
};

// Once life is below zero the alpha is 1 + life * 0.001: -500 gives 0.5, recorded as 80, and -250
// gives 0.75, recorded as c0.
TEST_F(DecalCase, AgeAndFogFadeTheAlpha) {
  cdtest::Level level(tools::lev1OneRoom());
  look({128, -64, 30}, {0.5f, 0, 0});
  struct Case {
    const char* name;
    int life;
    const char* colour;
  } cases[] = {
      {"alive", 100, ",ff123456,"}, {"half faded", -500, ",80123456,"}, {"faded a quarter", -250, ",c0123456,"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GLlev1DecalFlush();
    ASSERT_GE(add(level, {128, -10, 128}, c.life), 0);
    EXPECT_EQ(drawDecals(level), 1);
    EXPECT_GT(countContaining(c.colour), 0u);
    EXPECT_EQ(count("StateTexture 00030001"), 1u);
  }
  // Fully faded by age: freed by the drawing.
  GLlev1DecalFlush();
  // At -1000 the alpha is 0. The decal still counts in the return value, but its slot is free
  // afterwards.
  const int slot = add(level, {128, -10, 128}, -1000);
  EXPECT_EQ(drawDecals(level), 1);
  EXPECT_EQ(GLlev1Decal[slot].texture, 0u);
}

TEST_F(DecalCase, FogEndLimitShadowsAndBlockless) {
  cdtest::Level level(tools::lev1ThreeInARow());
  GLlev1GlobalWater(true);
  GLlev1GlobalWaterPos(-100);  // the eye is under water: water fog, start = end = 16
  look({128, -20, 30}, {0.5f, 0, 0});
  // This one is about 170 away, far beyond the fog's end at 16, while the near one is some 13 away
  // and stays visible. It goes in first, so at a limit of 1 it would use up the only place if it
  // were counted.
  const int far = add(level, {128, -10, 200}, -500);
  const int nearSlot = add(level, {128, -10, 36}, 100);
  ASSERT_GE(far, 0);
  ASSERT_GE(nearSlot, 0);
  GLlev1DecalLimit = 1;
  EXPECT_EQ(drawDecals(level), 1);          // the far one is neither drawn nor counted against the limit
  EXPECT_NE(GLlev1Decal[far].texture, 0u);  // thick fog keeps it in the table
  GLlev1DecalLimit = 0;
  EXPECT_EQ(drawDecals(level), 0);
  const int shadow = add(level, {128, -10, 36}, 100, kLev1DecalGeneral);
  ASSERT_EQ(shadow, kLev1DecalGeneral);
  // Shadow slots are not held back by the limit, which is still 0 here.
  EXPECT_EQ(drawDecals(level), 1);
  // A decal with block -1 belongs to no drawn room and is passed over, even in a shadow slot.
  GLlev1Decal[shadow].block = -1;
  EXPECT_EQ(drawDecals(level), 0);
}

}  // namespace
