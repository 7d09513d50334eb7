// Camera views over builder levels: which objects a view draws (told by each model's own texture id in the
// recording driver's calls), the rooms the level drawing reaches, mirrors, fog, shadows, overlays, particle
// callbacks and the per-view work of the navigation graph and the camera-relative objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "game/host/Display.h"
#include "game/host/Display_view.h"
#include "game/physics/physics.h"
#include "game/scripts/root/sl_root.h"
#include "level/xlev1_decal.h"
#include "level/xlev1_drawblock.h"
#include "level/xlev1_load.h"
#include "model/xspr3_draw.h"
#include "natives/xsl_nat_lev1load.h"
#include "support/HostHarness.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_fixtures.h"
#include "tools/lib/model/spr3_testgen.h"

// Test classes: an overlay of priority 8 that notes its steps, and objects whose particle method notes its calls.
struct o_viewoverlay : o_base {};
struct o_viewpbase : o_base {};
struct o_viewpshot : o_baseshot {};
struct o_viewpsprite : o_basesprite {};

namespace {

constexpr float kRad = 0.017453292f;
constexpr uint32_t kLevel = 0x00006200;
constexpr uint32_t kModelBase = 0x00310100, kTextureBase = 0x00710100;

// ------------------------------------------------------------------ test classes

struct OverlayStep {
  uint32_t object;
  std::string lastCall;  // the driver call just before the step
  CXvec3 at;             // translation of the current transform
};
std::vector<OverlayStep>& overlaySteps() {
  static std::vector<OverlayStep> s;
  return s;
}

void s1_viewoverlay_start(o_viewoverlay* self) {
  const std::vector<std::string>& calls = GLrenderRec().calls;
  overlaySteps().push_back(
      {SL_handle(self), calls.empty() ? "" : calls.back(), GLviewCurrentTransform().O2W.translation()});
}

struct ParticleCall {
  int index;
  r_vector point;
  float value;
};
std::vector<ParticleCall>& particleCalls() {
  static std::vector<ParticleCall> c;
  return c;
}
bool& particleExits() {
  static bool e = false;
  return e;
}

int noteParticle(int index, r_vector& point, float value) {
  particleCalls().push_back({index, point, value});
  if (particleExits()) SL_exit();
  return 100 + index;
}
int fE_viewpbase_particle(o_viewpbase*, int i, r_vector& p, float v) { return noteParticle(i, p, v); }
int fE_viewpshot_particle(o_viewpshot*, int i, r_vector& p, float v) { return noteParticle(i, p, v); }
int fE_viewpsprite_particle(o_viewpsprite*, int i, r_vector& p, float v) { return noteParticle(i, p, v); }

void registerViewClasses() {
  SLclass<o_viewoverlay, o_base>("viewoverlay", 8).state<nullptr, &s1_viewoverlay_start>("start").slots(23).add();
  SLclass<o_viewpbase, o_base>("viewpbase", 2).method<&fE_viewpbase_particle>(slot_base_particle).slots(23).add();
  SLclass<o_viewpshot, o_baseshot>("viewpshot", 2)
      .method<&fE_viewpshot_particle>(slot_baseshot_particle)
      .slots(13)
      .add();
  SLclass<o_viewpsprite, o_basesprite>("viewpsprite", 2)
      .method<&fE_viewpsprite_particle>(slot_basesprite_particle)
      .slots(6)
      .add();
}

void ensureViewClasses() {
  static const bool once = [] {
    GLgameAddRootClasses();
    GLslcppAddClassRegistrar(&registerViewClasses);
    return true;
  }();
  (void)once;
}

// ------------------------------------------------------------------ models and levels

// Model k: a 2 x 2 x 2 box standing on y = 0 whose one material names texture kTextureBase + k.
class Models {
 public:
  explicit Models(int count) {
    for (int k = 0; k < count; ++k) {
      tools::Obj3Builder b;
      b.material(tools::obj3Material("m", kTextureBase + uint32_t(k)));
      b.textureSet({.key = 0, .packed = false});
      b.lod(std::numeric_limits<float>::infinity(), {tools::obj3Box({-1, -2, -1}, {1, 0, 1})});
      entries_.obj3(kModelBase + uint32_t(k), b.build());
    }
  }

  // Serves more entries beside the boxes.
  tools::Spr3TestEntries& entries() { return entries_; }

 private:
  tools::Spr3TestEntries entries_;
};

int32_t model(int k) { return int32_t(kModelBase + uint32_t(k)); }

// How often model k's texture was set since the log was last cleared.
int drawsOf(int k) {
  char name[40];
  std::snprintf(name, sizeof name, "StateTexture %08x", kTextureBase + uint32_t(k));
  return int(GLrenderRec().callsNamed(name).size());
}

const CXvec3 kRoomSize{256, 128, 256};

tools::Lev1Room room(const std::string& name, const CXvec3& lo, const std::string& medium = "") {
  return {.name = name, .planes = tools::lev1BoxPlanes(lo, lo + kRoomSize), .material = "stone", .medium = medium};
}

// Room "near" (z 0..256) joined by a portal to room "far" (z 256..512); room "apart" (x 512..768) reached by no
// portal. The camera of eye() looks from near through the portal into far.
tools::Lev1Builder twoRoomsAndOneApart() {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  b.addRoom(room("near", {0, -128, 0}));
  b.addRoom(room("far", {0, -128, 256}));
  b.addRoom(room("apart", {512, -128, 0}));
  b.addPortal({.roomA = "near", .roomB = "far"});
  return b;
}

// One room with a mirror on its far wall (z = 256), centred at y = -64.
tools::Lev1Builder mirrorRoom() {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  b.addMaterial({.name = "glass", .texture = 0x00010003});
  b.addRoom(room("hall", {0, -128, 0}));
  b.addMirror({.room = "hall", .facing = {0, 0, 1}, .material = "glass"});
  return b;
}

// One room whose fog starts at the eye and is whole at 100 units, colour (1, 0.5, 0.25).
tools::Lev1Builder foggedRoom() {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  b.addMedium({.name = "mist", .fogColour = {1, 0.5f, 0.25f}, .fogStart = 0, .fogEnd = 100});
  b.addRoom(room("misty", {0, -128, 0}, "mist"));
  return b;
}

// A level served and loaded for one test.
class LoadedLevel {
 public:
  explicit LoadedLevel(const tools::Lev1Builder& b) : served_(kLevel, b.build()) {
    fC_lev1load(kLevel, kLevel + kLev1EntityIdOffset);
  }
  ~LoadedLevel() { fA_lev1unload(); }

 private:
  tools::Lev1TestEntries served_;
};

// ------------------------------------------------------------------ objects and views

o_camera* addCamera(const CXvec3& eye, const CXvec3& angles = {0, 0, 0}) {
  auto* cam = SL_new<o_camera>();
  GLwordFloat(cam, 7) = angles.x, GLwordFloat(cam, 8) = angles.y, GLwordFloat(cam, 9) = angles.z;
  GLwordFloat(cam, 10) = eye.x, GLwordFloat(cam, 11) = eye.y, GLwordFloat(cam, 12) = eye.z;
  cam->w21 = 0.5f;
  cam->w22 = 1000;
  return cam;
}

// Flag of a base the motion pass leaves where it is.
constexpr uint32_t kNoMoves = 0x40;

template <class T = o_base>
T* addBase(int k, const CXvec3& at, uint32_t flags = 0) {
  auto* b = SL_new<T>(0, r_vector{0, 0, 0}, 0);
  b->model = model(k);
  b->position = at;
  b->scale = {1, 1, 1};
  b->flags = flags | kNoMoves;
  return b;
}

// Draws the camera's view into a 640 x 480 viewport with a fresh call log.
void drawView(o_camera* cam, bool first = true) {
  GLdisplayCamBase() = TXcamBase{320, 240, 320, 240, 640.0f / 480.0f};
  GLrenderRec().calls.clear();
  drawCamView(SL_handle(cam), first, 0);
}

struct ViewClasses {
  ViewClasses() { ensureViewClasses(); }
};

// The common start: the test classes registered, then a harness whose world exists (the first pass).
struct ViewScene : ViewClasses {
  ViewScene() { h.pass(); }
  testsupport::HostHarness h;
};

const CXvec3 kEye{128, -56, 16};

// ------------------------------------------------------------------ view set-up

TEST(CamView, DepthTermsAreCompressedAndTheEnvironmentMatrixFollowsTheCamera) {
  ViewScene s;
  o_camera* cam = addCamera({1, 2, 3}, {10, 20, 30});
  cam->w21 = 0.5f, cam->w22 = 100;
  drawView(cam);
  ASSERT_EQ(GLviewRooms().size(), 1u);
  const CXmatCamera& c = GLviewRooms()[0].camera;
  const float a = -0.5f * 100 / 99.5f, b = 100 / 99.5f;
  EXPECT_NEAR(c[CXmatCamera::kDepthScale], a * 0.8f, 1e-5f);
  EXPECT_NEAR(c[CXmatCamera::kDepthOffset], b * 0.8f + 0.2f, 1e-5f);
  const CXmat4 env =
      CXmat4::Rz(30 * kRad) * CXmat4::Rx(10 * kRad) * CXmat4::Ry(20 * kRad) * CXmat4::T(CXvec3{1, 2, 3} * -0.02f);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(GLspr3EnvMatrix.m[i], env.m[i], 1e-5f) << "element " << i;
}

// ------------------------------------------------------------------ which objects a view draws

TEST(CamView, DrawsWhatThePortalsReachAndMarksItVisible) {
  ViewScene s;
  const Models models(5);
  const LoadedLevel level(twoRoomsAndOneApart());
  o_camera* cam = addCamera(kEye);
  o_base* inNear = addBase(0, {128, -56, 128});
  o_base* inFar = addBase(1, {128, -56, 384});
  o_base* apart = addBase(2, {640, -56, 128});
  o_base* hidden = addBase(3, {128, -56, 128}, kBaseHidden);
  o_base* marked = addBase(4, {640, -56, 128});
  marked->flags |= kBaseVisible;  // a mark left from an earlier frame
  drawView(cam);
  ASSERT_GE(GLviewRooms().size(), 2u) << "near and far";
  const struct {
    const char* name;
    int k;
    o_base* object;
    int draws;
  } cases[] = {{"near room", 0, inNear, 1},
               {"far room through the portal", 1, inFar, 1},
               {"room not reached", 2, apart, 0},
               {"flag 0x10", 3, hidden, 0},
               {"not reached, marked before", 4, marked, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(drawsOf(c.k), c.draws) << c.name;
    EXPECT_EQ((c.object->flags & kBaseVisible) != 0, c.draws > 0) << c.name;
  }
}

TEST(CamView, AnObjectOutsideEveryRoomIsSeenByItsSecondPoint) {
  ViewScene s;
  const Models models(2);
  const LoadedLevel level(twoRoomsAndOneApart());
  o_camera* cam = addCamera(kEye);
  // Both float just above the near room (its ceiling is y = -128), still in the camera's field; the second point
  // (x, word 8, z) of the first lies in the near room.
  o_base* second = addBase(0, {128, -140, 200});
  GLwordFloat(second, 8) = -56;
  o_base* neither = addBase(1, {128, -140, 200});
  GLwordFloat(neither, 8) = -140;
  ASSERT_LT(GLlev1FindBlock(*pLoaded, second->position), 0) << "outside every room";
  drawView(cam);
  EXPECT_TRUE(second->flags & kBaseVisible);
  EXPECT_EQ(drawsOf(0), 1) << "drawn in the room of the point that was seen";
  EXPECT_FALSE(neither->flags & kBaseVisible);
  EXPECT_EQ(drawsOf(1), 0);
}

struct StretchCase {
  const char* name;
  float y;       // start below the floor (outside every room), pointing up
  float length;  // word 26
  bool drawn;
};

class CamViewStretchedShot : public ::testing::TestWithParam<StretchCase> {};

// The shot points straight up (pitch 90: its length runs along -y) from below the near room's floor.
TEST_P(CamViewStretchedShot, IsSeenOnlyAtItsSamplePoints) {
  ViewScene s;
  const Models models(1);
  const LoadedLevel level(twoRoomsAndOneApart());
  o_camera* cam = addCamera(kEye);
  auto* shot = SL_new<o_baseshot>(0, r_vector{0, 0, 0});
  shot->model = model(0);
  shot->position = {128, GetParam().y, 128};
  shot->angles.x = 90;
  shot->scale = {1, 1, GetParam().length};
  shot->flags |= kShotStretched;
  ASSERT_LT(GLlev1FindBlock(*pLoaded, shot->position), 0) << "starts outside every room";
  drawView(cam);
  EXPECT_EQ(drawsOf(0) > 0, GetParam().drawn) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CamViewStretchedShot,
    ::testing::Values(
        // 10 points 4 apart: from y = 16 up to y = -20, the room begins at y = 0.
        StretchCase{"SamplesReachTheRoom", 20, 40, true},
        // 3 units: no point at all, though its tip would be inside.
        StretchCase{"ShorterThanOneStep", 1, 3, false},
        // 500 points 4 apart would reach the room; at most 10, 200 apart (y = -140, -340, ...), jump over it.
        StretchCase{"AtMostTenPoints", 60, 2000, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CamView, AnObjectBeforeAMirrorIsDrawnAgainInTheMirrorView) {
  ViewScene s;
  const Models models(1);
  const LoadedLevel level(mirrorRoom());
  o_camera* cam = addCamera({128, -64, 32});
  addBase(0, {128, -63, 128});
  drawView(cam);
  ASSERT_EQ(GLviewRooms().size(), 2u) << "the room and its reflection";
  EXPECT_EQ(GLviewRooms()[0].block, GLviewRooms()[1].block);
  EXPECT_EQ(drawsOf(0), 2);
}

TEST(CamView, WithLevelDrawingOffOneViewDrawsEverything) {
  ViewScene s;
  const Models models(3);
  const LoadedLevel level(twoRoomsAndOneApart());
  o_camera* cam = addCamera(kEye);
  addBase(0, {128, -56, 128});
  o_base* apart = addBase(1, {640, -56, 128});
  addBase(2, {128, -56, 384});
  s.h.host().bDrawLevel = false;
  drawView(cam);
  s.h.host().bDrawLevel = true;
  ASSERT_EQ(GLviewRooms().size(), 1u);
  EXPECT_EQ(GLviewRooms()[0].block, -1);
  EXPECT_TRUE(apart->flags & kBaseVisible);
  // The box in the apart room lies outside the camera's field, so only the clipping keeps it from the screen.
  EXPECT_EQ(drawsOf(0), 1);
  EXPECT_EQ(drawsOf(2), 1);
}

// A menu over a level halts the level's objects and turns its drawing off: the halted ones are not drawn (those
// near the origin would stand before the menu's camera); with level drawing on, halted ones are drawn as ever.
TEST(CamView, WithLevelDrawingOffObjectsTheLevelHaltedAreNotDrawn) {
  ViewScene s;
  const Models models(2);
  o_camera* cam = addCamera({0, 0, -7});
  o_base* halted = addBase(0, {0, 0, 0});
  addBase(1, {0, 0, 1});
  static_cast<TXslObject*>(halted)->flags |= 1;
  for (const bool levelDrawing : {false, true}) {
    SCOPED_TRACE(levelDrawing ? "level drawing on" : "level drawing off");
    s.h.host().bDrawLevel = levelDrawing;
    drawView(cam);
    EXPECT_EQ(drawsOf(0), levelDrawing ? 1 : 0);
    EXPECT_EQ(drawsOf(1), 1) << "not halted: drawn";
  }
}

TEST(CamView, CameraRelativeObjectsAppearOnlyInTheFirstCamerasView) {
  ViewScene s;
  const Models models(1);
  addCamera({0, 0, 0});
  addCamera({0, 0, 0});
  auto* nocam = SL_new<o_base_nocam>();
  nocam->model = model(0);
  nocam->position = {0, 0, 5};
  nocam->scale = {1, 1, 1};
  GLrenderRec().calls.clear();
  s.h.pass();
  EXPECT_EQ(drawsOf(0), 1);
}

// The field-of-view factor (word 18) narrows the camera's own view: 0.25 shows a far point four times as far from
// the view's middle. The camera-relative view (HUD, held weapon, cross-hair) keeps its projection.
TEST(CamView, TheZoomMagnifiesTheLevelsViewAndLeavesTheCameraRelativeViewAlone) {
  ViewScene s;
  const Models models(1);
  o_camera* cam = addCamera({0, 0, 0});
  cam->w19 = 0.13333f, cam->w20 = 0.1f, cam->w21 = 0.3f;
  auto* nocam = SL_new<o_base_nocam>();
  nocam->model = model(0);
  nocam->position = {0, 0, 5};
  nocam->scale = {1, 1, 1};
  struct Scales {
    float levelX, levelY, fixedX, fixedY;
  };
  const auto scales = [&](float factor) {
    cam->w16.z = factor;
    drawView(cam);
    const CXmatCamera& level = GLviewRooms()[0].camera;
    const CXmatCamera* fixed = GLviewCurrentTransform().camera;
    EXPECT_NE(fixed, nullptr);
    return fixed ? Scales{level[CXmatCamera::kScaleX], level[CXmatCamera::kScaleY], (*fixed)[CXmatCamera::kScaleX],
                          (*fixed)[CXmatCamera::kScaleY]}
                 : Scales{};
  };
  const Scales normal = scales(1.0f), zoomed = scales(0.25f), unset = scales(0.0f);
  EXPECT_FLOAT_EQ(normal.levelX, 320) << "90 degrees across at 1.0";
  EXPECT_FLOAT_EQ(zoomed.levelX, 4 * normal.levelX);
  EXPECT_FLOAT_EQ(zoomed.levelY, 4 * normal.levelY);
  EXPECT_FLOAT_EQ(zoomed.fixedX, normal.fixedX);
  EXPECT_FLOAT_EQ(zoomed.fixedY, normal.fixedY);
  EXPECT_FLOAT_EQ(normal.fixedX, 640 * 0.3f / 0.13333f) << "words 19 and 20 spanned at word 21";
  EXPECT_FLOAT_EQ(unset.levelX, normal.levelX) << "a factor of 0 is taken as none";
}

// A driver that blends nothing (the 8-bit one) would fill a see-through part before the camera opaque, hiding
// the view: a part added onto the frame at less than full strength (the screen overlay's tint, the zoom's filter)
// is left out there; one added at full strength (the HUD's digits) and a mostly opaque blended one (a HUD
// picture) are drawn as the driver can; a driver that blends draws them all.
TEST(CamView, ASeeThroughCameraRelativePartIsLeftOutWhereTheDriverCannotBlend) {
  ViewScene s;
  tools::Spr3TestEntries served;
  const struct Part {
    const char* what;
    uint32_t model, texture, flags;
    float alpha;
    bool drawnWithoutBlending;
  } parts[] = {{"a tint at rest", 0x00310180, 0x00710180, 0x12C0, 0.0f, false},
               {"a half-strength tint", 0x00310181, 0x00710181, 0x12C0, 0.5f, false},
               {"digits added whole", 0x00310182, 0x00710182, 0x12C1, 1.0f, true},
               {"a mostly opaque picture", 0x00310183, 0x00710183, 0x32C0, 1.0f, true}};
  for (const Part& part : parts) {
    tools::Obj3MaterialSpec material = tools::obj3Material("m", part.texture, part.flags);
    material.alpha = part.alpha;
    tools::Obj3Builder b;
    b.material(material);
    b.textureSet({.key = 0, .packed = false});
    b.lod(std::numeric_limits<float>::infinity(), {tools::obj3Box({-1, -1, -1}, {1, 1, 1})});
    served.obj3(part.model, b.build());
    auto* nocam = SL_new<o_base_nocam>();
    nocam->model = int32_t(part.model);
    nocam->position = {0, 0, 5};
    nocam->scale = {1, 1, 1};
  }
  o_camera* cam = addCamera({0, 0, 0});
  TXrenderInfo& info = *GLrenderInfo();
  const TXrenderInfo kept = info;
  const auto drawsOfTexture = [](uint32_t texture) {
    char name[40];
    std::snprintf(name, sizeof name, "StateTexture %08x", texture);
    return int(GLrenderRec().callsNamed(name).size());
  };
  const struct {
    const char* driver;
    bool vertexAlpha, textureAlpha;
  } cases[] = {{"blends vertex and texture alpha", true, true},
               {"blends texture alpha only", false, true},
               {"blends nothing", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    info.vertexAlpha = c.vertexAlpha, info.textureAlpha = c.textureAlpha;
    drawView(cam);
    const bool blends = c.vertexAlpha || c.textureAlpha;
    for (const Part& part : parts)
      EXPECT_EQ(drawsOfTexture(part.texture), blends || part.drawnWithoutBlending ? 1 : 0) << part.what;
    EXPECT_FALSE(GLspr3LeaveOutBlended) << "only while the camera-relative objects are drawn";
  }
  info = kept;
}

// ------------------------------------------------------------------ overlays

TEST(CamView, AnOverlayIsSteppedOnceInEachViewShowingItWithFogOff) {
  ViewScene s;
  const Models models(3);
  const LoadedLevel level(twoRoomsAndOneApart());
  addCamera(kEye);
  addCamera({640, -56, 16});
  o_viewoverlay* inNear = addBase<o_viewoverlay>(0, {128, -56, 64});
  o_viewoverlay* hidden = addBase<o_viewoverlay>(1, {128, -56, 64}, kBaseHidden);
  o_viewoverlay* apart = addBase<o_viewoverlay>(2, {640, -56, 64});
  const auto steps = [](o_base* o) {
    return std::count_if(overlaySteps().begin(), overlaySteps().end(),
                         [&](const OverlayStep& st) { return st.object == SL_handle(o); });
  };
  const struct {
    const char* name;
    bool drawLevel;
    int near, apart;
  } cases[] = {{"each camera sees its own room", true, 1, 1}, {"level drawing off: both views show all", false, 2, 2}};
  for (const auto& c : cases) {
    s.h.host().bDrawLevel = c.drawLevel;
    overlaySteps().clear();
    s.h.pass();
    EXPECT_EQ(steps(inNear), c.near) << c.name;
    EXPECT_EQ(steps(apart), c.apart) << c.name;
    EXPECT_EQ(steps(hidden), 0) << c.name;
    EXPECT_FALSE(hidden->flags & kBaseVisible) << c.name;
    EXPECT_TRUE(apart->flags & kBaseVisible) << c.name << ": left set by the view that shows it";
    for (const OverlayStep& st : overlaySteps()) EXPECT_EQ(st.lastCall, "StateFog 0") << c.name;
    for (const OverlayStep& st : overlaySteps())
      if (st.object == SL_handle(inNear)) {
        EXPECT_NEAR(st.at.z, 64, 1e-3f) << c.name << ": placed at its position";
      }
  }
  s.h.host().bDrawLevel = true;
}

// ------------------------------------------------------------------ fog and shadows

struct FogCase {
  const char* name;
  float distance;  // from the eye: the fog amount is distance / 100
  const char* fogState;
  bool fogColour;
  uint32_t specular;
  float shadowFade;  // the trace fraction 0.25 + the fog amount as lift; < 0: no shadow
};

class CamViewFog : public ::testing::TestWithParam<FogCase> {};

// Eye and object 0.75 units above the floor (y = -8), looking along +z through the misty room.
TEST_P(CamViewFog, AmountGivesFogStateColourSpecularAndShadow) {
  const FogCase& c = GetParam();
  ViewScene s;
  const Models models(1);
  const LoadedLevel level(foggedRoom());
  o_camera* cam = addCamera({128, -8.75f, 8});
  o_base* b = addBase(0, {128, -8.75f, 8 + c.distance});
  b->w46 = 2;
  GLspr3ObjSpecular = 0x12345678u;
  drawView(cam);
  const std::vector<std::string>& calls = GLrenderRec().calls;
  char texture[40];
  std::snprintf(texture, sizeof texture, "StateTexture %08x 0", kTextureBase);
  const auto drawn = std::find(calls.begin(), calls.end(), std::string(texture));
  ASSERT_NE(drawn, calls.end()) << c.name;
  std::string lastFog, lastColour;
  for (auto it = calls.begin(); it != drawn; ++it) {
    if (it->rfind("StateFog ", 0) == 0) lastFog = *it;
    if (it->rfind("StateFogColor ", 0) == 0) lastColour = *it;
  }
  EXPECT_EQ(lastFog, c.fogState) << c.name;
  if (c.fogColour) {
    EXPECT_EQ(lastColour, "StateFogColor 255 127 63") << c.name;
  }
  EXPECT_EQ(GLspr3ObjSpecular, c.specular) << c.name;
  const TXlev1Decal& shadow = GLlev1Decal[kShadowFirstSlot];
  if (c.shadowFade < 0) {
    EXPECT_EQ(shadow.texture, 0u) << c.name;
  } else {
    EXPECT_EQ(shadow.texture, kShadowTexture) << c.name;
    EXPECT_NEAR(shadow.fade, c.shadowFade, 1e-3f) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CamViewFog,
                         ::testing::Values(FogCase{"AtMostOnePercentIsOff", 1, "StateFog 0", false, 0xFF000000u, 0.25f},
                                           FogCase{"HalfFogged", 50, "StateFog 2", true, 0x7F000000u, 0.75f},
                                           FogCase{"WhollyFoggedCastsNoShadow", 100, "StateFog 2", true, 0, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CamView, AFogVolumeFogsAnObjectInARoomWithoutFog) {
  ViewScene s;
  const Models models(1);
  const LoadedLevel level(twoRoomsAndOneApart());
  o_camera* cam = addCamera(kEye);
  addBase(0, {128, -56, 128});
  // A sphere of radius 10 on the line of sight: 20 units of density 0.025 make half fog.
  GLlev1FogVolume[0] = TXlev1FogVolume{{128, -56, 64}, 10, {1, 0.5f, 0.25f}, 0.025f};
  GLlev1NrFogVolume = 1;
  GLspr3ObjSpecular = 0;
  drawView(cam);
  GLlev1NrFogVolume = 0;
  GLlev1FogVolume[0] = TXlev1FogVolume{};
  ASSERT_EQ(drawsOf(0), 1);
  EXPECT_FALSE(GLrenderRec().callsNamed("StateFog 2").empty());
  EXPECT_FALSE(GLrenderRec().callsNamed("StateFogColor 255 127 63").empty());
  EXPECT_EQ(GLspr3ObjSpecular, 0x7F000000u);
}

TEST(CamView, ShadowSlotsAreEmptyAtEachViewsStart) {
  ViewScene s;
  const Models models(1);
  const LoadedLevel level(twoRoomsAndOneApart());
  o_camera* seeing = addCamera({128, -9.5f, 8});
  o_camera* elsewhere = addCamera({640, -56, 16});
  o_base* b = addBase(0, {128, -9.5f, 64});
  b->w46 = 2;
  for (int i = kShadowFirstSlot; i < kShadowEndSlot; ++i) GLlev1Decal[i].texture = kShadowTexture;
  drawView(seeing);
  EXPECT_EQ(GLlev1Decal[kShadowFirstSlot].texture, kShadowTexture) << "its shadow";
  for (int i = kShadowFirstSlot + 1; i < kShadowEndSlot; ++i) EXPECT_EQ(GLlev1Decal[i].texture, 0u) << i;
  drawView(elsewhere, false);
  for (int i = kShadowFirstSlot; i < kShadowEndSlot; ++i) EXPECT_EQ(GLlev1Decal[i].texture, 0u) << i;
}

// ------------------------------------------------------------------ navigation graph

// GLnavDraw's set-up calls; without navigation points it draws nothing else.
int navDraws() {
  const std::vector<std::string>& c = GLrenderRec().calls;
  int n = 0;
  for (size_t i = 0; i + 3 < c.size(); ++i)
    n += c[i] == "StateZWrite 1" && c[i + 1] == "StateTexture 00000000 0" && c[i + 2] == "StateAlphaBlend 2 1" &&
         c[i + 3] == "StateShading 0";
  return n;
}

TEST(CamView, TheNavigationGraphIsDrawnOncePerViewWhenAsked) {
  ViewScene s;
  addCamera({0, 0, 0});
  addCamera({0, 0, 0});
  for (const bool on : {false, true}) {
    s.h.host().bNavDraw = on;
    GLrenderRec().calls.clear();
    s.h.pass();
    EXPECT_EQ(navDraws(), on ? 2 : 0);
  }
  s.h.host().bNavDraw = false;
}

// ------------------------------------------------------------------ particle callbacks

TEST(CamViewParticles, EachKindCallsItsParticleMethodWithThePointsWorldPosition) {
  ViewScene s;
  auto* base = SL_new<o_viewpbase>(0, r_vector{0, 0, 0}, 0);
  auto* shot = SL_new<o_viewpshot>(0, r_vector{0, 0, 0});
  auto* sprite = SL_new<o_viewpsprite>();
  CXmatTransform3 t;
  t.init(CXmat4::T({1, 2, 3}) * CXmat4::Ry(0.5f), nullptr);
  const struct {
    const char* name;
    int (*callback)(int, const CXmatTransform3&, float);
  } cases[] = {
      {"base, slot 12", &particleCbBase}, {"shot, slot 11", &particleCbShot}, {"sprite, slot 5", &particleCbSprite}};
  GLviewCurrent() = TXviewCurrent{base, nullptr, shot, sprite};
  for (const auto& c : cases) {
    for (const bool exits : {false, true}) {
      particleCalls().clear();
      particleExits() = exits;
      const int result = c.callback(3, t, 0.25f);
      ASSERT_EQ(particleCalls().size(), 1u) << c.name;
      const ParticleCall& call = particleCalls()[0];
      EXPECT_EQ(call.index, 3) << c.name;
      EXPECT_FLOAT_EQ(call.point.x, 1) << c.name;
      EXPECT_FLOAT_EQ(call.point.y, 2) << c.name;
      EXPECT_FLOAT_EQ(call.point.z, 3) << c.name;
      EXPECT_FLOAT_EQ(call.value, 0.25f) << c.name;
      EXPECT_EQ(result, exits ? 0 : 103) << c.name << (exits ? ": ended its step, back in the drawer" : "");
    }
  }
  particleExits() = false;
  GLviewCurrent() = TXviewCurrent{};
}

TEST(CamViewParticles, AMethodEndingItsStepAtAPartPointLeavesTheViewDrawing) {
  ViewScene s;
  Models models(1);
  models.entries().obj3(tools::kSampleCrateId, tools::spr3SampleCrate().build());
  models.entries().spr3(tools::kSampleFigureId, tools::spr3SampleFigure().build());
  o_camera* cam = addCamera({0, -32, -200});
  auto* figure = SL_new<o_viewpbase>(int(tools::kSampleFigureId), r_vector{0, 0, 0}, 0);
  figure->scale = {1, 1, 1};
  figure->flags |= kNoMoves;
  addBase(0, {0, 0, 0});  // walked after the figure
  particleCalls().clear();
  particleExits() = true;
  drawView(cam);
  particleExits() = false;
  ASSERT_EQ(particleCalls().size(), 1u) << "the figure's part point";
  EXPECT_EQ(particleCalls()[0].index, 4);
  EXPECT_NEAR(particleCalls()[0].point.y, -32, 1e-3f) << "the point's world position";
  EXPECT_EQ(drawsOf(0), 1) << "the next object is still drawn";
}

}  // namespace
