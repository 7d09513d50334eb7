// The drone's shots under the motion and logic passes (33 ms steps, seeded random): the oox laser's drift toward
// +z, the lifetimes (the head laser always 4 s), the impacts of each laser and of the photon shot, the bolt builder's
// angles, length and replacement, and the drone's two rockets (homing on the head's target, never searching).
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/drone/sl_drohnenkopf.h"
#include "game/scripts/shots/sl_particle_burst.h"
#include "game/scripts/shots/sl_shots_drohne.h"
#include "game/scripts/world/sl_initexit.h"
#include "level/xlev1_decal.h"
#include "motion_fixture.h"
#include "tools/lib/level/lev1_motion_fixtures.h"
#include "tools/lib/model/spr3_builder.h"

// What the drone fires at: a person that is never stepped and writes each hit and harm.
struct o_dronetest_target : o_person {};

namespace shot_drone_test {

std::vector<std::string>& targetLog() {
  static std::vector<std::string> log;
  return log;
}
void fC_dronetest_target_touchedShot(o_dronetest_target*, TXslObject* shot) {
  targetLog().push_back(std::string("hit by ") + GLslcppObjectClass(shot)->name + " " +
                        std::to_string(SL_call(shot, slot_quelm_shot_get_damage, 0)));
}
void fE_dronetest_target_inflictDamage(o_dronetest_target*, TXslObject* attacker, float damage, int) {
  targetLog().push_back(std::string("harmed by ") + (attacker ? GLslcppObjectClass(attacker)->name : "none") + " " +
                        std::to_string(int(damage)));
}

void registerDroneShotTestClasses() {
  if (GLslcppClassFind(GLcrc32("dronetest_target"))) return;
  SLclass<o_dronetest_target, o_person>("dronetest_target", 1)
      .method<&fC_dronetest_target_touchedShot>(slot_base_touchedShot)
      .method<&fE_dronetest_target_inflictDamage>(slot_base_inflictDamage)
      .slots(kPersonSlots)
      .add();
}

// Objects of exactly that class (the laser glitter classes descend from one another).
bool exactly(const TXslObject* o, const char* className) { return GLslcppObjectClass(o)->name == className; }
int liveCount(const char* className) {
  int n = 0;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (exactly(o, className)) ++n;
  return n;
}
template <class T>
T* firstLive(const char* className) {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (exactly(o, className)) return static_cast<T*>(o);
  return nullptr;
}
std::set<uint32_t> handlesOf(const char* className) {
  std::set<uint32_t> out;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (exactly(o, className)) out.insert(SL_handle(o));
  return out;
}
r_vector rvec(const CXvec3& v) { return {v.x, v.y, v.z}; }

class DroneShots : public MotionWorld {
 protected:
  void SetUp() override {
    MotionWorld::SetUp();
    GLgameAddHostClasses();
    static const bool added = (GLslcppAddClassRegistrar(&registerDroneShotTestClasses), true);
    (void)added;
    GLslcppInit();
    GLrandomSeed(62);
    targetLog().clear();
    for (const uint32_t id :
         {uint32_t(kDroneLaserModel), uint32_t(kDronePhotonModel), uint32_t(kDroneBoltModel), kRocketModel,
          kRocketSmokeSprite, kDronePhotonHitSprite, kDroneBoltHitSprite, 0xA000FC00u})
      sprite(id);
    load(tools::lev1MotionRoom({.gravity = 0}));
    fA_lev1decalclear();
  }
  void sprite(uint32_t id) {
    tools::Spr3Builder m;
    m.box({-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f});
    for (int i = 0; i < 96; ++i) m.frame({float(i) / 30.0f, {}});
    models_->spr3(id, m.build());
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) frame(33);
  }
  o_drohne* drone() {
    auto* d = static_cast<o_drohne*>(SL_create(GLslcppClassFind(GLcrc32("drohne"))));
    d->TXslObject::flags |= 1;  // not stepped: it only owns the shots
    return d;
  }
  // One of the three flying shots by class name (the drone's own call: position, angles, direction, owner,
  // damage, speed, lifetime).
  template <class T>
  T* fire(const char* className, const CXvec3& at, const CXvec3& direction, float speed, float lifetime,
          TXslObject* owner = nullptr) {
    r_vector p = rvec(at), angles{0, 0, 0}, d = rvec(direction);
    return static_cast<T*>(SL_newByName<r_vector&, r_vector&, r_vector&, TXslObject*, float, float, float>(
        className, p, angles, d, owner, 9.0f, speed, lifetime));
  }
};

TEST_F(DroneShots, ClassTablesHoldTheirWordsSlotsAndStates) {
  const struct {
    const char* name;
    uint32_t words;
    size_t slots;
    std::vector<std::pair<const char*, int>> states;
  } rows[] = {
      {"drohne_shot_ul_laser", 37, 17, {{"start", 0}, {"death", 15}}},
      {"drohne_shot_ur_photonen", 37, 17, {{"start", 0}, {"death", 15}}},
      {"drohne_shot_or_laser", 37, 17, {{"start", 0}, {"death", 15}}},
      {"drohne_shot_um_blitz", 39, 17, {{"start", 0}, {"death", 15}}},
      {"drohne_moerser_rakete", 46, 23, {{"start", 0}, {"death", 15}, {"fly", 17}, {"explode", 19}}},
      {"drohne_moerser_lenkrakete", 59, 24, {{"start", 0}, {"death", 15}, {"fly", 17}, {"explode", 19}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TXslClass* c = GLslcppClass(GLslcppClassFind(GLcrc32(row.name)));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->size, row.words);
    EXPECT_EQ(c->slots.size(), row.slots);
    for (const auto& [state, slot] : row.states) EXPECT_EQ(c->statefind(GLcrc32(state)), slot) << state;
  }
  // The name and signature the drone's bolt mount calls.
  using MakeBolt = TXslObject*(TXslObject*, r_vector&, r_vector&);
  EXPECT_EQ(SL_getfunction<MakeBolt>("erzeugeDrohnenBlitz"), &fD_erzeugeDrohnenBlitz);
}

TEST_F(DroneShots, TheOoxLaserDriftsEverFasterTowardPlusZ) {
  for (const CXvec3 direction : {CXvec3{1, 0, 0}, CXvec3{0, 0, 1}}) {
    SCOPED_TRACE(direction.x == 1 ? "along x" : "along z");
    auto* s = fire<o_drohne_shot_ul_laser>("drohne_shot_ul_laser", {2, -4, 2}, direction, 5.0f, 2.0f);
    const uint32_t h = SL_handle(s);
    EXPECT_FLOAT_EQ(s->velocity.z, direction.z * 5.0f);
    steps(1);  // a new object's first step has no frame time
    float last = s->velocity.z, lastGain = 0;
    std::set<uint32_t> seen = handlesOf("pLaserPartikelWeissBlau3");
    for (int i = 0; i < 8; ++i) {
      steps(1);
      ASSERT_EQ(SL_resolve(h), s);
      const float gain = s->velocity.z - last;
      // (time in state + 1) x frame time: at least one frame time, and more at every step.
      EXPECT_GE(gain, 0.033f - 1e-4f) << "step " << i;
      EXPECT_NEAR(gain, (s->stateTime + 1.0f) * 0.033f, 0.034f) << "step " << i;
      EXPECT_GT(gain, lastGain - 1e-6f) << "step " << i;
      EXPECT_EQ(s->velocity.x, direction.x * 5.0f) << "only z changes";
      int fresh = 0;
      for (const uint32_t t : handlesOf("pLaserPartikelWeissBlau3")) fresh += seen.insert(t).second;
      EXPECT_EQ(fresh, 1) << "one trail particle a step";
      last = s->velocity.z, lastGain = gain;
    }
    SL_die(s);
  }
}

TEST_F(DroneShots, TheHeadLaserLivesFourSecondsWhateverItIsGivenTheBodyShotsTheirOwn) {
  auto* head = fire<o_drohne_shot_or_laser>("drohne_shot_or_laser", {8, -4, 8}, {0, 0, 0}, 0.0f, 0.5f);
  auto* longHead = fire<o_drohne_shot_or_laser>("drohne_shot_or_laser", {8, -6, 8}, {0, 0, 0}, 0.0f, 60.0f);
  auto* body = fire<o_drohne_shot_ul_laser>("drohne_shot_ul_laser", {4, -4, 4}, {0, 0, 0}, 0.0f, 0.5f);
  auto* photon = fire<o_drohne_shot_ur_photonen>("drohne_shot_ur_photonen", {12, -4, 4}, {0, 0, 0}, 0.0f, 1.0f);
  EXPECT_FLOAT_EQ(head->lifetime, 4.0f);
  EXPECT_FLOAT_EQ(longHead->lifetime, 4.0f);
  const uint32_t handles[] = {SL_handle(head), SL_handle(longHead), SL_handle(body), SL_handle(photon)};
  float gone[4] = {-1, -1, -1, -1};
  steps(1);  // the first step has no frame time
  for (int i = 1; i <= 140; ++i) {
    steps(1);
    for (int k = 0; k < 4; ++k)
      if (gone[k] < 0 && !SL_resolve(handles[k])) gone[k] = float(i) * 0.033f;
  }
  EXPECT_NEAR(gone[0], 4.0f, 0.034f);
  EXPECT_NEAR(gone[1], 4.0f, 0.034f);
  EXPECT_NEAR(gone[2], 0.5f, 0.034f);
  EXPECT_NEAR(gone[3], 1.0f, 0.034f);
}

TEST_F(DroneShots, EachShotMakesItsOwnImpactWhereItsClassSays) {
  // A box away from the position shows which point each impact uses.
  const CXvec3 at{8, -4, 8}, boxMin{9, -5, 9}, boxMax{11, -3, 11}, centre{10, -4, 10};
  auto place = [&](o_quelm_shot* s) {
    s->entry.min = boxMin;
    s->entry.max = boxMax;
  };
  auto* ul = fire<o_drohne_shot_ul_laser>("drohne_shot_ul_laser", at, {0, 0, 1}, 0.0f, 5.0f);
  place(ul);
  SL_call(ul, slot_drohne_shot_mache_aufprall);
  auto* b1 = firstLive<o_particle>("pLaserPartikelWeissBlau1");
  auto* b2 = firstLive<o_particle>("pLaserPartikelWeissBlau2");
  ASSERT_NE(b1, nullptr);
  ASSERT_NE(b2, nullptr);
  EXPECT_EQ(b1->position, centre) << "the oox laser's bursts sit at its box centre";
  EXPECT_EQ(b2->position, centre);
  SL_die(b1);
  SL_die(b2);
  SL_collect();

  auto* ox = fire<o_drohne_shot_or_laser>("drohne_shot_or_laser", at, {0, 0, 1}, 0.0f, 5.0f);
  place(ox);
  SL_call(ox, slot_drohne_shot_mache_aufprall);
  b1 = firstLive<o_particle>("pLaserPartikelWeissBlau1");
  ASSERT_NE(b1, nullptr);
  EXPECT_EQ(b1->position, at) << "the head laser's at its position";
  EXPECT_EQ(liveCount("pLaserPartikelWeissBlau2"), 1);

  auto* photon = fire<o_drohne_shot_ur_photonen>("drohne_shot_ur_photonen", at, {0, 0, 1}, 0.0f, 5.0f);
  place(photon);
  SL_call(photon, slot_drohne_shot_mache_aufprall);
  auto* hit = firstLive<o_aufprall>("aufprall");
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->position, boxMin) << "the photon shot's impact at the box's minimum corner";
  EXPECT_EQ(uint32_t(hit->model), kDronePhotonHitSprite);
  EXPECT_FLOAT_EQ(hit->lifetime, 0.15f);
  EXPECT_EQ(liveCount("pLaserPartikelWeissBlau1"), 1) << "and no laser bursts";
}

TEST_F(DroneShots, AWallHitLeavesTheLasersScorchMarkAndEndsEveryShot) {
  // The room's east wall's face stands at x 15.5.
  auto* laser = fire<o_drohne_shot_or_laser>("drohne_shot_or_laser", {12, -4, 8}, {1, 0, 0}, 20.0f, 5.0f);
  auto* photon = fire<o_drohne_shot_ur_photonen>("drohne_shot_ur_photonen", {12, -4, 4}, {1, 0, 0}, 20.0f, 5.0f);
  const uint32_t l = SL_handle(laser), p = SL_handle(photon);
  for (int i = 0; i < 12 && SL_resolve(p); ++i) steps(1);
  EXPECT_EQ(SL_resolve(p), nullptr);
  const auto* hit = firstLive<o_aufprall>("aufprall");
  ASSERT_NE(hit, nullptr) << "the photon shot's impact";
  EXPECT_EQ(uint32_t(hit->model), kDronePhotonHitSprite);
  EXPECT_NEAR(hit->position.x, 15.5f, 0.5f);
  steps(1);
  EXPECT_EQ(SL_resolve(l), nullptr);
  int marks = 0;
  for (const TXlev1Decal& d : GLlev1Decal) {
    if (d.texture != kDroneLaserDecal) continue;
    ++marks;
    EXPECT_EQ(d.colour & 0xFFFFFF, 0x1F1F1Fu);
    const CXvec3 mid = (d.corner[0] + d.corner[2]) * 0.5f;
    EXPECT_NEAR(mid.x, 15.5f, 0.2f) << "on the wall";
    EXPECT_NEAR(mid.z, 8.0f, 0.3f);
  }
  EXPECT_EQ(marks, 1) << "the laser's mark; the photon shot leaves none";
  EXPECT_EQ(liveCount("pLaserPartikelWeissBlau1"), 1);
}

TEST_F(DroneShots, TheBoltTakesThePlaneAnglesAndTwiceItsLengthAndReplacesTheOldOne) {
  o_drohne* d = drone();
  const CXvec3 from{8, -4, 4};
  r_vector a = rvec(from), ahead = rvec(from + CXvec3{0, 0, 10}), side = rvec(from + CXvec3{10, 0, 0});
  auto* first = static_cast<o_drohne_shot_um_blitz*>(fD_erzeugeDrohnenBlitz(d, a, ahead));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(d->blitz.get(), first) << "the drone keeps it";
  EXPECT_EQ(first->owner.get(), d);
  EXPECT_EQ(first->position, from);
  EXPECT_FLOAT_EQ(first->angles.x, 0.0f);
  EXPECT_FLOAT_EQ(first->angles.y, 0.0f);
  EXPECT_FLOAT_EQ(first->angles.z, 0.0f);
  EXPECT_FLOAT_EQ(first->boltLength, 20.0f);
  EXPECT_EQ(first->velocity, (CXvec3{0, 0, 0}));
  EXPECT_EQ(first->damage, 0.0f);
  const uint32_t firstHandle = SL_handle(first);

  auto* second = static_cast<o_drohne_shot_um_blitz*>(fD_erzeugeDrohnenBlitz(d, a, side));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(SL_resolve(firstHandle), nullptr) << "the old bolt is gone";
  EXPECT_FLOAT_EQ(second->angles.y, 90.0f);
  EXPECT_FLOAT_EQ(second->boltLength, 20.0f);
  EXPECT_EQ(d->blitz.get(), second);
  steps(30);
  EXPECT_EQ(d->blitz.get(), second) << "it stays until the drone replaces it";

  const uint32_t secondHandle = SL_handle(second);
  EXPECT_EQ(fD_erzeugeDrohnenBlitz(d, a, a), nullptr) << "equal points make no bolt";
  EXPECT_EQ(SL_resolve(secondHandle), nullptr) << "but remove the old one";
  EXPECT_EQ(d->blitz.get(), nullptr);
  EXPECT_EQ(liveCount("drohne_shot_um_blitz"), 0);
}

// The drone draws its bolt out toward twice the distance between its ends and lets it shrink back: lengthening
// by 2 x full x dt / time up to the full length, shortening by its own length x dt / time, never below nothing.
TEST_F(DroneShots, TheDroneDrawsItsBoltOutToItsFullLengthAndBackTowardNothing) {
  o_drohne* d = drone();
  r_vector a{8, -4, 4}, ahead{8, -4, 14};
  auto* bolt = static_cast<o_drohne_shot_um_blitz*>(fD_erzeugeDrohnenBlitz(d, a, ahead));
  ASSERT_NE(bolt, nullptr);
  bolt->scale.z = 0;
  const struct {
    bool lengthen;
    float time, dt, scale;
  } rows[] = {
      {true, 0.15f, 0.033f, 8.8f},  {true, 0.15f, 0.033f, 17.6f},   {true, 0.15f, 0.033f, 20.0f},  // held at full
      {true, 0.0f, 0.033f, 20.0f},                                                                 // no time: no change
      {false, 0.3f, 0.033f, 17.8f}, {false, 0.3f, 0.033f, 15.842f}, {false, 0.3f, 0.5f, 0.0f},     // not below 0
  };
  for (const auto& row : rows) {
    (row.lengthen ? GLdroneBoltLengthen : GLdroneBoltShorten)(bolt, row.time, row.dt);
    EXPECT_NEAR(bolt->scale.z, row.scale, 1e-3f) << row.lengthen << " " << row.time << " " << row.dt;
  }
  const CXvec3 droneScale = d->scale;
  GLdroneBoltLengthen(nullptr, 0.15f, 0.033f);  // no bolt: nothing
  GLdroneBoltShorten(d, 0.3f, 0.033f);          // not a bolt: nothing
  EXPECT_EQ(d->scale, droneScale);

  // The drone's own methods, at its step's frame time.
  const float saved = SL_curdeltatime;
  SL_curdeltatime = 0.033f;
  SL_call(d, SLslot<void(float)>{kDrBlitzLangmachen}, 0.15f);
  EXPECT_NEAR(bolt->scale.z, 8.8f, 1e-3f);
  SL_call(d, SLslot<void(float)>{kDrBlitzVerkuerzen}, 0.3f);
  EXPECT_NEAR(bolt->scale.z, 8.8f * 0.89f, 1e-3f);
  SL_curdeltatime = saved;
}

TEST_F(DroneShots, BoltAnglesFollowTheEnginesPlaneAngle) {
  const struct {
    CXvec3 to;
    float pitch, yaw;
  } rows[] = {
      {{0, 0, 10}, 0, 0},   {{10, 0, 0}, 0, 90},   {{0, 0, -10}, 0, 180}, {{-10, 0, 0}, 0, 270},
      {{10, 0, 10}, 0, 45}, {{0, 10, 10}, -45, 0},  // y grows downwards: a bolt toward a lower point
  };
  for (const auto& row : rows) {
    const CXvec3 a = GLdroneBoltAngles({0, 0, 0}, row.to);
    EXPECT_NEAR(a.x, row.pitch, 1e-3f) << row.to.x << " " << row.to.y << " " << row.to.z;
    EXPECT_NEAR(a.y, row.yaw, 1e-3f) << row.to.x << " " << row.to.y << " " << row.to.z;
    EXPECT_EQ(a.z, 0.0f);
  }
}

TEST_F(DroneShots, ADroneRocketHomesOnTheHeadsTargetAndFliesStraightOnOnceItIsGone) {
  o_drohne* d = drone();
  auto* t = SL_new<o_dronetest_target>(int(motiontest::kBodyModel), r_vector{13, tools::kLev1MotionFloor, 13}, 0);
  t->TXslObject::flags |= 1;
  r_vector at{3, -4, 3}, angles{0, 0, 0}, ahead{0, 0, 1};
  auto* r = static_cast<o_drohne_moerser_rakete*>(
      SL_newByName<r_vector&, r_vector&, r_vector&, TXslObject*, TXslObject*, float, float, float, float>(
          "drohne_moerser_rakete", at, angles, ahead, d, t, 40.0f, 30.0f, 4.0f, 10.0f));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(uint32_t(r->model), kRocketModel);
  EXPECT_NE(r->smokeEffect.get(), nullptr);
  steps(8);
  EXPECT_GT(r->velocity.x, 0.1f) << "turns toward the target on its +x side";
  SL_die(t);
  steps(1);
  const CXvec3 v = r->velocity;
  steps(10);
  ASSERT_NE(SL_resolve(SL_handle(r)), nullptr);
  EXPECT_EQ(r->velocity, v) << "straight on";

  auto* g = static_cast<o_drohne_moerser_lenkrakete*>(
      SL_newByName<r_vector&, r_vector&, r_vector&, TXslObject*, TXslObject*, float, float, float, float>(
          "drohne_moerser_lenkrakete", at, angles, ahead, d, nullptr, 40.0f, 30.0f, 0.5f, 10.0f));
  ASSERT_NE(g, nullptr);
  auto* near = SL_new<o_dronetest_target>(int(motiontest::kBodyModel), r_vector{5, tools::kLev1MotionFloor, 4}, 0);
  near->TXslObject::flags |= 1;
  steps(20);
  EXPECT_EQ(g->launchPitch, 0.0f);
  EXPECT_EQ(g->target.get(), nullptr) << "never searches";
  EXPECT_EQ(g->nextSearchTime, 0.0f);
}

// ---------------------------------------------------------------- the real drone's mounts

TEST_F(DroneShots, EveryMountOfTheRealDroneHitsAnEnemyInFrontOfIt) {
  // The drone and its head wear the body box with its check sphere.
  tools::Spr3Builder body;
  body.box(motiontest::kBodyMin, motiontest::kBodyMax);
  body.frame({0,
              {tools::Spr3Record::marker(0, kSpr3MarkCheck, 1,
                                         {tools::spr3Translate(1, -0.9f), tools::spr3Scale(0, 0.5f),
                                          tools::spr3Scale(1, 0.5f), tools::spr3Scale(2, 0.5f)})}});
  const tools::Bytes worn = body.build();
  for (const uint32_t id : {uint32_t(kDroneModel), 0xA000FCA2u, 0xA000FCB4u, 0xA000FCA0u, 0xA000FCC7u, 0xA000FCA5u})
    models_->spr3(id, worn);
  // The enemy's check sphere sits half a unit before its eye, toward the drone: the bolt's trace ends at the eye,
  // and the line check answers a sphere's nearest approach (a line ending at the centre reaches it unhurt).
  constexpr uint32_t kFoeModel = 0x00307010;
  tools::Spr3Builder foeBody;
  foeBody.box(motiontest::kBodyMin, motiontest::kBodyMax);
  foeBody.frame(
      {0,
       {tools::Spr3Record::marker(0, kSpr3MarkCheck, 1,
                                  {tools::spr3Translate(1, -0.9f), tools::spr3Translate(2, -0.5f),
                                   tools::spr3Scale(0, 0.5f), tools::spr3Scale(1, 0.5f), tools::spr3Scale(2, 0.5f)})}});
  models_->spr3(kFoeModel, foeBody.build());
  r_vector at{8, tools::kLev1MotionFloor, 3}, turn{0, 0, 0};
  auto* d = SL_new<o_drohne, int, r_vector&, r_vector&, int>(kDroneModel, at, turn, 0x8);
  ASSERT_NE(d, nullptr);
  d->TXslObject::flags |= 1;  // the test fires its guns; its own mind stays still
  o_drohnenkopf_defs* head = GLdroneHeadOf(d);
  ASSERT_NE(head, nullptr);
  head->TXslObject::flags |= 1;
  d->scale = {1, 1, 1};
  auto* foe = SL_new<o_dronetest_target>(int(kFoeModel), r_vector{8, tools::kLev1MotionFloor, 11}, 0);
  foe->TXslObject::flags |= 1;
  d->ziel = foe;
  head->ziel = foe;
  // Fires one mount and lets its shot fly out: what the enemy went through, one line each.
  const auto fired = [&](auto fire) {
    targetLog().clear();
    fire();
    for (int i = 0; i < 40 && targetLog().empty(); ++i) steps(1);
    steps(20);
    std::string all;
    for (const std::string& line : targetLog()) all += line + "\n";
    return all;
  };
  // Each gun's damage of its own, as the options file gives them: oox, xoo, oxo, ox; the rocket's.
  d->dmg[0] = 12, d->dmg[1] = 13, d->dmg[2] = 20, d->dmg[3] = 14;
  d->proj_dmg[1] = 40;
  EXPECT_EQ(fired([&] { SL_call(d, SLslot<void()>{kDrStartOox}); }), "hit by drohne_shot_ul_laser 12\n");
  EXPECT_EQ(fired([&] { SL_call(d, SLslot<void()>{kDrStartXoo}); }), "hit by drohne_shot_ur_photonen 13\n");
  EXPECT_EQ(fired([&] { SL_call(head, SLslot<void()>{kDkStartOx}); }), "hit by drohne_shot_or_laser 14\n");
  head->projektilart = 1;
  const std::string rocket = fired([&] { SL_call(head, SLslot<void()>{kDkStartXo}); });
  EXPECT_EQ(rocket.rfind("hit by drohne_moerser_rakete 40\n", 0), 0u) << rocket;
  const std::string bolt = fired([&] {
    SL_call(d, SLslot<void(int)>{kDrStartBlitz}, 1);
    EXPECT_NE(d->blitz.get(), nullptr) << "the bolt stands between them";
  });
  EXPECT_EQ(bolt.rfind("harmed by drohne ", 0), 0u) << bolt;
  EXPECT_EQ(liveCount("drohne_shot_um_blitz"), 1);
}

}  // namespace shot_drone_test
