// Camera view drawing: object placements of the record views, the current-transform copy, merge and particle
// callbacks, drop shadows, light choice and the visibility marks a view leaves on the objects it draws.
#include <gtest/gtest.h>

#include <cmath>

#include "game/host/Display.h"
#include "game/host/Display_view.h"
#include "game/physics/physics.h"
#include "game/scripts/root/sl_root.h"
#include "level/xlev1_decal.h"
#include "level/xlev1_load.h"
#include "natives/xsl_nat_lev1load.h"
#include "support/HostHarness.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_fixtures.h"
#include "tools/lib/model/spr3_testgen.h"

namespace {

// Pi / 180: the tests write angles in degrees, and composed() turns them into radians before it
// builds the rotations.
constexpr float kViewRad = 0.017453292f;

// Builds the reference matrix without getMatrix, so the two can be compared. The rightmost factor
// acts on a point first: scale, then roll about z, pitch about x, yaw about y, and translation
// last. Exchanging two of the rotations would give another matrix.
CXmat4 composed(const CXvec3& t, const CXvec3& anglesDeg, const CXvec3& s) {
  return CXmat4::T(t) * CXmat4::Ry(anglesDeg.y * kViewRad) * CXmat4::Rx(anglesDeg.x * kViewRad) *
         CXmat4::Rz(anglesDeg.z * kViewRad) * CXmat4::S(s);
}

// Compares elementwise with an absolute tolerance of 1e-4. The checks are non-fatal, so one run
// reports each differing element with its index in m.
void expectNear(const CXmat4& a, const CXmat4& b, const char* what) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], 1e-4f) << what << " element " << i;
}

// A transform without a camera whose object-to-world matrix is neutral. The tests take a fresh one
// before each getMatrix call, so nothing of the previous object's placement can reach the next
// comparison.
CXmatTransform3 identity() {
  CXmatTransform3 t;
  t.init(CXmat4::_I, nullptr);
  return t;
}

// The components all differ, so an exchanged axis shows up in the matrix. The scale is uneven on
// purpose too: with an even one, scaling before or after the rotation would look the same.
const CXvec3 kPos{1, -2, 3}, kAngles{10, 20, 30}, kScale{2, 3, 4};

// The three classes keep their placement in different fields, yet the same position, angles and
// scale have to give the same matrix for each of them.
TEST(ViewPlacement, EachRecordViewComposesTranslationYawPitchRollScale) {
  testsupport::HostHarness h;
  const CXmat4 expected = composed(kPos, kAngles, kScale);

  auto* sprite = SL_new<o_basesprite>();
  sprite->position = kPos;
  // The sprite's angles are reached as float words 15 to 17 of the object; the two classes below
  // have an angles member instead.
  GLwordFloat(sprite, 15) = kAngles.x, GLwordFloat(sprite, 16) = kAngles.y, GLwordFloat(sprite, 17) = kAngles.z;
  sprite->scale = kScale;
  CXmatTransform3 t = identity();
  getMatrix(t, sprite);
  expectNear(t.O2W, expected, "basesprite");

  auto* nocam = SL_new<o_base_nocam>();
  nocam->position = kPos, nocam->angles = kAngles, nocam->scale = kScale;
  t = identity();
  getMatrix(t, nocam);
  expectNear(t.O2W, expected, "base_nocam");

  auto* shot = SL_new<o_baseshot>(0, r_vector{0, 0, 0});
  shot->position = kPos, shot->angles = kAngles, shot->scale = kScale;
  t = identity();
  getMatrix(t, shot);
  expectNear(t.O2W, expected, "baseshot");
}

TEST(ViewPlacement, ParticleFollowsItsOwnersWholeParentChain) {
  testsupport::HostHarness h;
  auto* grand = SL_new<o_base>(0, r_vector{0, 0, 0}, 0);
  // The grandparent's quarter turn and the owner's scale of 2 make the order of the links matter:
  // leaving one out or exchanging them moves the particle elsewhere.
  grand->position = {5, 0, 0}, grand->angles = {0, 90, 0}, grand->scale = {1, 1, 1};
  auto* owner = SL_new<o_base>(0, r_vector{0, 0, 0}, 0);
  owner->position = {0, 1, 0}, owner->angles = {30, 0, 0}, owner->scale = {2, 2, 2};
  owner->parent = grand;
  auto* p = SL_new<o_particle>();
  p->scale = kScale;
  // In a particle words 12 to 14 are the angles and 15 to 17 the position. In o_basesprite words
  // 15 to 17 are the angles, so the indices can't be carried over from one class to the other.
  GLwordFloat(p, 12) = kAngles.x, GLwordFloat(p, 13) = kAngles.y, GLwordFloat(p, 14) = kAngles.z;
  GLwordFloat(p, 15) = kPos.x, GLwordFloat(p, 16) = kPos.y, GLwordFloat(p, 17) = kPos.z;
  p->parent = owner;
  CXmatTransform3 t = identity();
  getMatrix(t, p);
  // The outermost parent stands on the left, so the particle's own placement acts first and the
  // grandparent's last.
  expectNear(t.O2W,
             composed(grand->position, grand->angles, grand->scale) *
                 composed(owner->position, owner->angles, owner->scale) * composed(kPos, kAngles, kScale),
             "grandparent, owner, particle");
}

// Two objects that are each other's parent form a chain that never reaches null, so only the limit
// kMaxParentChain can end the walk.
TEST(ViewPlacement, AParentCycleStopsAtTheDepthLimit) {
  testsupport::HostHarness h;
  auto* a = SL_new<o_base>(0, r_vector{0, 0, 0}, 0);
  auto* b = SL_new<o_base>(0, r_vector{0, 0, 0}, 0);
  a->position = {1, 0, 0}, a->scale = {1, 1, 1};
  b->position = {0, 1, 0}, b->scale = {1, 1, 1};
  a->parent = b;
  b->parent = a;
  auto* p = SL_new<o_particle>();
  p->scale = {1, 1, 1};
  p->parent = a;
  CXmatTransform3 t = identity();
  getMatrix(t, p);  // returns: the chain is cut
  const CXvec3 at = t.O2W.translation();
  // Each visit to a adds 1 to x and each visit to b adds 1 to y. The visits alternate, so an even
  // limit splits equally: a limit of 8 would give 4 and 4. The limit therefore counts the parents
  // visited and not the particle itself.
  EXPECT_FLOAT_EQ(at.x, float(kMaxParentChain / 2));
  EXPECT_FLOAT_EQ(at.y, float(kMaxParentChain / 2));
}

TEST(ViewTransform, InitTransformCopiesTheCurrentOneAndClearsItsFlags) {
  testsupport::HostHarness h;
  CXmatCamera camera{};
  // A reference to the shared current transform, so the two lines below change what
  // EXT_initTransform reads.
  CXmatTransform3& cur = GLviewCurrentTransform();
  cur.init(CXmat4::T({4, 5, 6}), &camera);
  cur.flags = CXmatTransform3::kO2C | CXmatTransform3::kW2O;
  CXmatTransform3 t;
  // The target starts with another matrix, no camera and a flag the source doesn't have. The
  // values checked below can then come only from the call, and flags of 0 mean that neither side's
  // flags were kept.
  t.init(CXmat4::_I, nullptr);
  t.flags = CXmatTransform3::kO2V;
  EXT_initTransform(t);
  EXPECT_EQ(t.camera, &camera);
  EXPECT_EQ(t.flags, 0u);
  expectNear(t.O2W, CXmat4::T({4, 5, 6}), "copied matrix");
}

TEST(ViewCallbacks, MergeOutsidePointsZeroAndOneOrWithoutAModelDrawsNothing) {
  testsupport::HostHarness h;
  auto* parent = SL_new<o_base>(0, r_vector{0, 0, 0}, 0);
  auto* merged = SL_new<o_base>(0, r_vector{0, 0, 0}, 0);
  merged->model = 0;  // no sprite
  // Only point 0 gets an object, and that one has no model. Point 1 stays empty, and 2 lies
  // outside the two merge points, so the calls below meet three different reasons to draw nothing.
  parent->objects[0] = merged;
  GLviewCurrent().base = parent;
  // Counted after the setup, so calls the renderer recorded earlier don't matter.
  const size_t before = h.renderer().calls.size();
  const CXmatTransform3 t = identity();
  mergeCbBase(2, t, 0);
  mergeCbBase(0, t, 0);  // model-less
  mergeCbBase(1, t, 0);  // missing
  mergeCbBaseCheck(2, t);
  EXPECT_EQ(h.renderer().calls.size(), before);
  EXPECT_EQ(GLviewCurrent().base, parent) << "the current object is unchanged";
  // Undoes the assignment above, so the shared current view doesn't go on pointing at this test's
  // object.
  GLviewCurrent().base = nullptr;
}

// One situation in which addShadow lays nothing; slot is both the argument and the expected
// result.
struct ShadowCase {
  const char* name;
  int slot;
  bool drawLevel;
};

class ViewShadow : public ::testing::TestWithParam<ShadowCase> {};

// addShadow returns the next slot to use: the given one plus 1 after laying a shadow, or the given
// one when it laid none. A caller can therefore pass the result straight on to the next call.
TEST_P(ViewShadow, ReturnsTheSlotUnchangedWhenNothingIsLaid) {
  testsupport::HostHarness h;
  h.host().bDrawLevel = GetParam().drawLevel;
  EXPECT_EQ(addShadow(GetParam().slot, CXvec3{0, 0, 0}, 1, 0), GetParam().slot) << GetParam().name;
  // Undoes the false that the LevelDrawingOff case sets.
  h.host().bDrawLevel = true;
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewShadow,
                         ::testing::Values(ShadowCase{"EndMarker", kShadowEndSlot, true},
                                           ShadowCase{"LevelDrawingOff", kShadowFirstSlot, false},
                                           ShadowCase{"NoLevel", kShadowFirstSlot, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Gives a pass a view to draw. Its place and direction stay as constructed, and the tests position
// their objects relative to that.
o_camera* addCamera() {
  auto* cam = SL_new<o_camera>();
  cam->w21 = 0.1f;
  cam->w22 = 100;
  return cam;
}

// The model id is only a reference: a test that wants the crate drawn has to serve kSampleCrateId
// first. The flags are assigned and not added, so kBaseVisible starts out clear unless it is
// passed in, and a mark seen later comes from a pass.
o_base* addBase(const CXvec3& at, uint32_t flags = 0) {
  auto* b = SL_new<o_base>(0, r_vector{0, 0, 0}, 0);
  b->model = int32_t(tools::kSampleCrateId);
  b->position = at;
  b->scale = {1, 1, 1};
  b->flags = flags;
  return b;
}

TEST(ViewDraw, WithoutALevelEveryObjectIsDrawnButAHiddenOneStaysUnmarked) {
  testsupport::HostHarness h;
  tools::Spr3TestEntries models;
  models.obj3(tools::kSampleCrateId, tools::spr3SampleCrate().build());
  h.pass();  // the first pass draws no views
  addCamera();
  o_base* shown = addBase({0, 0, 5});
  // Stands exactly where the shown one stands, so kBaseHidden alone accounts for the missing mark.
  o_base* hidden = addBase({0, 0, 5}, kBaseHidden);
  o_base* behind = addBase({0, 0, -5});
  h.pass();
  EXPECT_TRUE(shown->flags & kBaseVisible);
  EXPECT_TRUE(behind->flags & kBaseVisible) << "no level: one view holds all";
  EXPECT_FALSE(hidden->flags & kBaseVisible);
  // Fatal, because the next line reads element 0. Without a level the list holds one entry, and
  // its block of -1 stands for no block of a level.
  ASSERT_EQ(GLviewRooms().size(), 1u);
  EXPECT_EQ(GLviewRooms()[0].block, -1);
}

// The position is written to float words 7 to 9. The off bit goes into w17, which lies in the
// light source that begins at word 14 of the object; the detour through unsigned keeps the bit
// operation off signed values.
o_light* addLight(const CXvec3& at, bool on = true) {
  auto* l = SL_new<o_light>();
  reinterpret_cast<float*>(l)[7] = at.x, reinterpret_cast<float*>(l)[8] = at.y, reinterpret_cast<float*>(l)[9] = at.z;
  if (!on) l->w17 = int32_t(uint32_t(l->w17) | kLightOff);
  return l;
}

TEST(ViewLights, TheFiftyFirstLightIsIgnoredAndWithoutALevelTheFirstFourAct) {
  testsupport::HostHarness h;
  tools::Spr3TestEntries models;
  models.obj3(tools::kSampleCrateId, tools::spr3SampleCrate().build());
  h.pass();  // the first pass draws no views
  addCamera();
  std::vector<o_light*> lights;
  // One light more than a view gathers. Light i stands at x = i, so a position names its light,
  // and light 1 is switched off.
  for (int i = 0; i < kViewMaxLights + 1; ++i) lights.push_back(addLight({float(i), 0, 0}, i != 1));
  addBase({0, 0, 5});
  h.pass();
  ASSERT_EQ(GLviewLights().size(), size_t(kViewMaxLights));
  for (int i = 0; i < kViewMaxLights; ++i) {
    // The gathered pointer has to be word 14 of the script object itself, not a copy. The pass
    // writes the world position there, which the next check reads back.
    const auto* source = reinterpret_cast<const int32_t*>(lights[size_t(i)]) + 14;
    EXPECT_EQ(reinterpret_cast<const int32_t*>(GLviewLights()[size_t(i)]), source) << i;
    EXPECT_FLOAT_EQ(GLviewLights()[size_t(i)]->position.x, float(i)) << "world position written into the light";
  }
  const CXmatTransform3 t = identity();
  // With no level loaded there is no choice by range or state: the first kObjectMaxLights gathered
  // ones are taken, among them light 1, which is off.
  EXPECT_EQ(findLight({0, 0, 0}, t), kObjectMaxLights);
  ASSERT_EQ(GLviewChosenLights().size(), size_t(kObjectMaxLights));
  for (int i = 0; i < kObjectMaxLights; ++i)
    EXPECT_EQ(GLviewChosenLights()[size_t(i)], GLviewLights()[size_t(i)]) << "gathering order, switched off too";
}

TEST(ViewLights, AnAttachedLightFollowsItsBase) {
  testsupport::HostHarness h;
  tools::Spr3TestEntries models;
  models.obj3(tools::kSampleCrateId, tools::spr3SampleCrate().build());
  h.pass();  // the first pass draws no views
  addCamera();
  o_base* holder = addBase({10, 0, 0});
  holder->angles = {0, 90, 0};
  o_light* l = addLight({0, 0, 2});
  // The light hangs on its holder through ref, and its own position then counts as an offset in
  // the holder's space.
  l->ref = holder;
  h.pass();
  ASSERT_EQ(GLviewLights().size(), 1u);
  const TXlightSource* s = GLviewLights()[0];
  // The holder's yaw of 90 degrees turns the offset (0, 0, 2) into (2, 0, 0); added to the
  // holder's (10, 0, 0) this gives (12, 0, 0). The direction along local z turns to +x in the same
  // way.
  EXPECT_NEAR(s->position.x, 12, 1e-4f);
  EXPECT_NEAR(s->position.z, 0, 1e-4f);
  EXPECT_NEAR(s->direction.x, 1, 1e-4f) << "turned with its holder";
}

TEST(ViewLights, ALightWithATargetPointsAtIt) {
  testsupport::HostHarness h;
  h.pass();  // the first pass draws no views
  addCamera();
  auto* l = SL_new<o_light_dest>();
  float* w = reinterpret_cast<float*>(l);
  w[7] = 1, w[8] = 2, w[9] = 3;      // position
  w[10] = 4, w[11] = -2, w[12] = 3;  // target: 3 along x, 4 up (y points down)
  h.pass();
  ASSERT_EQ(GLviewLights().size(), 1u);
  const TXlightSource* s = GLviewLights()[0];
  EXPECT_NEAR(s->position.x, 1, 1e-4f);
  // Target minus position is (3, -4, 0) with length 5, so the unit direction is (0.6, -0.8, 0).
  EXPECT_NEAR(s->direction.x, 0.6f, 1e-4f);
  EXPECT_NEAR(s->direction.y, -0.8f, 1e-4f);
  EXPECT_NEAR(s->direction.z, 0, 1e-4f);
}

// ------------------------------------------------------------------ with a level
constexpr uint32_t kViewLevel = 0x00006100;

// One room 0..256 x -128..0 x 0..256 with the given lights.
tools::Lev1Builder roomWithLights(const std::vector<tools::Lev1Light>& lights) {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001, .friction = 1.0f, .sound = 1});
  b.addRoom({.name = "room", .planes = tools::lev1BoxPlanes({0, -128, 0}, {256, 0, 256}), .material = "stone"});
  // A floor slab whose top is y = -8 (y points down).
  b.addSolid({.room = "room", .planes = tools::lev1BoxPlanes({0, -8, 0}, {256, 0, 256}), .material = "stone"});
  // Added in the order given, which the StrongestOfTen case relies on.
  for (const tools::Lev1Light& l : lights) b.addLight(l);
  return b;
}

// The length of strengths is also the number of lights expected, so an empty list means that none
// is chosen.
struct LeafCase {
  const char* name;
  std::vector<tools::Lev1Light> lights;
  std::vector<float> strengths;  // red of each chosen level light, strongest first
  bool specular = false;         // the first chosen one carries the second colour
};

class ViewLeafLights : public ::testing::TestWithParam<LeafCase> {};

// The object stands at (128, -64, 128); lights 10 units away along -x unless the case says otherwise.
TEST_P(ViewLeafLights, ChosenByConeFalloffIntensityAndStrength) {
  testsupport::HostHarness h;
  // Has to come before the load, which asks for the level by the id it is served under, and stays
  // in scope until the unload.
  const tools::Lev1TestEntries served(kViewLevel, roomWithLights(GetParam().lights).build());
  fC_lev1load(kViewLevel, kViewLevel + kLev1EntityIdOffset);
  const CXmatTransform3 t = identity();
  // Removes script lights gathered earlier, so the choice below is made from the level's lights
  // alone.
  GLviewLights().clear();
  const int n = findLight({128, -64, 128}, t);
  // Fatal, because the loop uses n as the bound for strengths.
  ASSERT_EQ(size_t(n), GetParam().strengths.size()) << GetParam().name;
  for (int i = 0; i < n; ++i) {
    const TXlightSource* l = GLviewChosenLights()[size_t(i)];
    // A chosen level light comes out as a directional one whose strength is already multiplied
    // into its colour. These lights have a red of 1, so diffuse.r is the strength itself.
    EXPECT_EQ(l->type & kLightTypeMask, kLightDirectional) << GetParam().name;
    EXPECT_NEAR(l->diffuse.r, GetParam().strengths[size_t(i)], 1e-3f) << GetParam().name << " light " << i;
  }
  // In the cases that choose nothing there is no element 0 to read.
  if (n > 0) {
    EXPECT_EQ((GLviewChosenLights()[0]->type & kLightSpecular) != 0, GetParam().specular) << GetParam().name;
  }
  // The loaded level is shared state; tests that expect no level, such as the NoLevel shadow case,
  // would otherwise find this one.
  fA_lev1unload();
}

// The light shares y and z with the object at (128, -64, 128), so its distance is simply |128 -
// x|. The cone is the cosine of the half angle; 0 with a zero direction makes a plain point light.
// The black second colour keeps the specular bit off.
tools::Lev1Light leafLight(float x, float range, float cone = 0, CXvec3 dir = {0, 0, 0}, float exponent = 1,
                           float intensity = 1) {
  return {.pos = {x, -64, 128},
          .dir = dir,
          .cone = cone,
          .range = range,
          .exponent = exponent,
          .intensity = intensity,
          .colour = {1, 1, 1},
          .colour2 = {0, 0, 0}};
}

// Strength is (1 - distance / range) to the power of the exponent, times intensity, at most 1. A
// light at 118 with range 20 has 1 - 10/20 = 0.5; exponent 2 makes it 0.25, and intensity 4 would
// make 2 and is cut to 1. With range 10 the result is 0 and the light is dropped. In
// FourAtMostStrongestFirst the six strengths are 0.5, 0.6, 0.8, 0.9, 0.1 and 0.5; the two equal
// ones compete for the last place, and either gives the expected 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewLeafLights,
    ::testing::Values(LeafCase{"OutOfRange", {leafLight(118, 10)}, {}},
                      LeafCase{"PointFalloff", {leafLight(118, 20)}, {0.5f}},
                      LeafCase{"Exponent", {leafLight(118, 20, 0, {0, 0, 0}, 2)}, {0.25f}},
                      LeafCase{"IntensityCappedAtOne", {leafLight(118, 20, 0, {0, 0, 0}, 1, 4)}, {1.0f}},
                      // Aimed at the object (axis +x, cos 60 degrees): kept; the spot factor is 1 on the axis.
                      LeafCase{"ConeAimedAtTheObject", {leafLight(118, 20, 0.5f, {1, 0, 0})}, {0.5f}},
                      LeafCase{"ConeAimedAway", {leafLight(118, 20, 0.5f, {-1, 0, 0})}, {}},
                      // 45 degrees off the axis inside a 60-degree half angle: (cos 45 - 0.5) / 0.5 of the falloff.
                      LeafCase{"ConeEdge",
                               {leafLight(118, 20, 0.5f, {0.70710678f, 0, 0.70710678f})},
                               {0.5f * (0.70710678f - 0.5f) / 0.5f}},
                      LeafCase{"SecondColour",
                               {{.pos = {118, -64, 128}, .range = 20, .colour = {1, 1, 1}, .colour2 = {0, 1, 0}}},
                               {0.5f},
                               true},
                      LeafCase{"FourAtMostStrongestFirst",
                               {leafLight(118, 20), leafLight(120, 20), leafLight(124, 20), leafLight(126, 20),
                                leafLight(110, 20), leafLight(108, 40)},
                               {0.9f, 0.8f, 0.6f, 0.5f}},
                      // Ten lights, the strongest last in the leaf's list: the choice is over all of them.
                      LeafCase{"StrongestOfTen",
                               {leafLight(118, 20), leafLight(119, 20), leafLight(120, 20), leafLight(121, 20),
                                leafLight(122, 20), leafLight(123, 20), leafLight(124, 20), leafLight(125, 20),
                                leafLight(126, 20), leafLight(127, 20)},
                               {0.95f, 0.9f, 0.85f, 0.8f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ViewLights, ScriptLightsOnAndInRangeTheTwoNearest) {
  testsupport::HostHarness h;
  const tools::Lev1TestEntries served(kViewLevel, roomWithLights({}).build());
  fC_lev1load(kViewLevel, kViewLevel + kLev1EntityIdOffset);
  TXlightSource near{}, nearer{}, nearest{}, off{}, far{};
  // Places a point light dx units from the queried point along x, so |dx| is its distance.
  const auto place = [](TXlightSource& l, float dx, float range) {
    l.position = {128 + dx, -64, 128};
    l.type = kLightPoint;
    l.range = range;
  };
  // Two lights are close enough to win but must not: off is nearest of all at 0.5, and far at
  // distance 2 has a range of only 1. Distances 6, 4 and 1 remain, and the two smallest are
  // chosen.
  place(near, 6, 100), place(nearer, 4, 100), place(nearest, 1, 100), place(off, 0.5f, 100), place(far, 2, 1);
  // Must follow place(), which assigns the whole type and would wipe the bit.
  off.type |= kLightOff;
  // Listed in neither rising nor falling distance, so the right answer can't come from the list
  // order.
  GLviewLights() = {&near, &off, &far, &nearer, &nearest};
  const CXmatTransform3 t = identity();
  EXPECT_EQ(findLight({128, -64, 128}, t), 2);
  ASSERT_EQ(GLviewChosenLights().size(), 2u);
  EXPECT_EQ(GLviewChosenLights()[0], &nearest);
  EXPECT_EQ(GLviewChosenLights()[1], &nearer);
  // The list holds pointers to locals of this test, so it is emptied before they go out of scope.
  GLviewLights().clear();
  fA_lev1unload();
}

TEST(ViewLights, LevelLightsFillUpToFourBesideTheScriptLights) {
  testsupport::HostHarness h;
  // Strengths at the queried point are 0.5, 0.8 and 0.6 by the falloff of leafLight.
  const tools::Lev1TestEntries served(
      kViewLevel, roomWithLights({leafLight(118, 20), leafLight(124, 20), leafLight(120, 20)}).build());
  fC_lev1load(kViewLevel, kViewLevel + kLev1EntityIdOffset);
  TXlightSource a{}, b{}, c{};
  for (TXlightSource* l : {&a, &b, &c}) {
    l->type = kLightPoint;
    l->range = 100;
  }
  a.position = {130, -64, 128}, b.position = {131, -64, 128}, c.position = {132, -64, 128};
  // Farthest first: the distances are 4, 3 and 2. Only the two nearest may enter, so c is left out
  // although it is in range, and the two remaining places go to level lights 0.8 and 0.6.
  GLviewLights() = {&c, &b, &a};
  const CXmatTransform3 t = identity();
  ASSERT_EQ(findLight({128, -64, 128}, t), kObjectMaxLights);
  const std::vector<TXlightSource*>& chosen = GLviewChosenLights();
  EXPECT_EQ(chosen[0], &a);
  EXPECT_EQ(chosen[1], &b);
  EXPECT_NEAR(chosen[2]->diffuse.r, 0.8f, 1e-3f) << "the strongest level light";
  EXPECT_NEAR(chosen[3]->diffuse.r, 0.6f, 1e-3f);
  GLviewLights().clear();
  fA_lev1unload();
}

TEST(ViewShadowOnTheGround, LaidBelowWithFadeFromFractionAndLift) {
  testsupport::HostHarness h;
  const tools::Lev1TestEntries served(kViewLevel, roomWithLights({}).build());
  fC_lev1load(kViewLevel, kViewLevel + kLev1EntityIdOffset);
  // 1.5 units above the floor the hit is at fraction 0.5.
  EXPECT_EQ(addShadow(kShadowFirstSlot, {128, -9.5f, 128}, 2, 0.25f), kShadowFirstSlot + 1);
  const TXlev1Decal& d = GLlev1Decal[kShadowFirstSlot];
  EXPECT_EQ(d.texture, kShadowTexture);
  EXPECT_EQ(d.life, -1);
  // Half from the hit fraction of 0.5 and the lift of 0.25 add up to 0.75.
  EXPECT_NEAR(d.fade, 0.75f, 1e-3f);
  // At y = -64 the floor's top at -8 is 56 units below, far beyond the 3 units searched, so the
  // slot comes back unused.
  EXPECT_EQ(addShadow(kShadowFirstSlot + 1, {128, -64, 128}, 2, 0), kShadowFirstSlot + 1) << "3 units: too high";
  fA_lev1unload();
}

}  // namespace
