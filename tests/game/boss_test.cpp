// The bosses on their own figures (content/models/bosses.txt): the captain's sleep by water depth, its rocking
// vehicle and the drive toward a far player, its turret riding the vehicle; the fly's turning, its far shooting and
// its sinking; the four-legs' back weapon firing only past the boss's shooting distance and following it to the end.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "data/xbit.h"
#include "data/xconfig.h"
#include "game/physics/moves.h"
#include "game/physics/physics.h"
#include "game/physics/trace.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/enemies/sl_e_boss.h"
#include "game/scripts/enemies/sl_e_kinds.h"
#include "game/scripts/enemies/sl_enemies.h"
#include "game/scripts/enemies/sl_enemy_factory.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/shots/sl_explosion.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/shots/sl_shots_enemy.h"
#include "game/scripts/shots/sl_wassersplash.h"
#include "level/xlev1_load.h"
#include "level_fx_fixture.h"
#include "model/xspr3_anim.h"
#include "platform/clock.h"
#include "quelm_paths.h"
#include "support/model_text.h"
#include "tools/lib/model/spr3_testgen.h"
#include "tools/lib/model/spr3_text.h"

namespace boss_test {

constexpr uint32_t kCaptain = 0xA000C900u, kFly = 0xA000C950u, kFourLegs = 0xA000C800u;

struct o_bosstest_target : o_person {
  float dealt;
};
o_bosstest_target* bossTargetInit(o_bosstest_target* self, r_vector& at) {
  fE_person__666init(self, int(kCaptain), at, 0);
  self->dealt = 0;
  return self;
}
void bossTargetHurt(o_bosstest_target* self, TXslObject*, float damage, int) { self->dealt += damage; }

class Bosses : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    SLregisterEnemies();
    SLregisterQuelmShot();
    SLregisterShotsEnemy();
    SLregisterExplosion();
    if (!GLslcppClassFind(GLcrc32("bosstest_target")))
      SLclass<o_bosstest_target, o_person>("bosstest_target", 3)
          .init<&bossTargetInit>()
          .method<&bossTargetHurt>(slot_base_inflictDamage)
          .add();
    testsupport::serveModelText(models_, std::string(QUELM_SOURCE_DIR) + "/content/models/bosses.txt");
    loadOneRoom({});
    GLrandomSeed(64);
  }
  void TearDown() override {
    clock_->slots[0] = nullptr;
    GLlev1GlobalWater(false);
    GLslcppDestroyAllObjects();
    LevelFx::TearDown();
  }
  template <class K>
  K* boss(const char* kind, uint32_t model, CXvec3 at = {100, -0.01f, 100}) {
    r_vector p{at.x, at.y, at.z};
    auto* e = static_cast<K*>(SL_newByName<r_vector&, int, int>(kind, p, int(model), 1));
    e->nextThinkTime = 1e6f;
    e->nextHitAnimTime = -1;
    return e;
  }
  o_bosstest_target* target(CXvec3 at, bool isPlayer = true) {
    r_vector p{at.x, at.y, at.z};
    auto* t = static_cast<o_bosstest_target*>(SL_newByName<r_vector&>("bosstest_target", p));
    if (isPlayer) clock_->slots[0] = t;
    return t;
  }
  // One frame as the host runs it: every object moves and animates (the shot frames its sequence passes fire),
  // then steps; then the memory of those that died goes back to the arena (poisoned under the address sanitizer,
  // so a reference kept to a dead object fails there).
  void frame(unsigned ms) {
    engineClock_.advance(ms);
    clock_->levelTime += float(ms) * 0.001f;
    now_ += ms;
    calcMoves(0);
    SL_collect();
  }
  static void water(float depthAboveFloor) {
    GLlev1GlobalWater(true);
    GLlev1GlobalWaterPos(-depthAboveFloor);
  }
  tools::Spr3TestEntries models_;
  platform::ManualClock engineClock_{now_};
  platform::ScopedBackend<platform::Clock> engineClockSeam_{platform::clockSeam(), engineClock_};
};

bool in(const TXslObject* o, const char* state) { return o->stateCrc == GLcrc32(state); }
o_e_boss_captn* vehicleOf(o_e_boss_captn_ok* c) { return static_cast<o_e_boss_captn*>(c->vehicle.get()); }
o_e_boss_captn_turret* turretOf(o_e_boss_captn_ok* c) {
  return static_cast<o_e_boss_captn_turret*>(vehicleOf(c)->turret.get());
}
int shotsWithModel(const std::vector<TXslObject*>& shots, uint32_t model) {
  int n = 0;
  for (TXslObject* o : shots) n += static_cast<o_baseshot*>(o)->model == int(model);
  return n;
}
constexpr int32_t kDirectMove = 0x40000000;

// ---------------------------------------------------------------- the captain

// The captain's rings: its swim step and each sequence it starts leave a pair of rings on the surface above it, 0.3
// over the water, at most one pair each 0.3 s, while it stands up to 1.5 deep; deeper or dry, none.
TEST_F(Bosses, TheCaptainLeavesPairsOfRingsWhileItPlaysInWaterUpToOneAndAHalfDeep) {
  if (!GLslcppClassFind(GLcrc32("wassersplash"))) SLregisterWassersplash();
  const struct {
    const char* name;
    float depth;  // < 0: dry
    int pairs;
  } rows[] = {{"1.0 deep", 1.0f, 1}, {"2.5 deep", 2.5f, 0}, {"dry", -1, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.depth < 0)
      GLlev1GlobalWater(false);
    else
      water(r.depth + 0.05f);
    auto* c = boss<o_e_boss_captn_ok>("e_boss_captn_ok", kCaptain, {100, 0, 100});
    step(33);
    step(33);
    const size_t before = objectsOf("wassersplash").size();
    SL_call(c, slot_baseenemy_doSwim);
    const std::vector<TXslObject*> rings = objectsOf("wassersplash");
    ASSERT_EQ(rings.size() - before, size_t(2 * r.pairs));
    for (size_t i = before; i < rings.size(); ++i) {
      const CXvec3 at = static_cast<const o_base*>(rings[i])->position;
      EXPECT_NEAR(at.y, c->position.y - c->wassertiefe - 0.3f, 1e-3f) << "over the surface";
      EXPECT_LT(std::hypot(at.x - c->position.x, at.z - c->position.z), 2.5f) << "around it";
    }
    SL_call(c, slot_baseenemy_playStandingAnimation);
    EXPECT_EQ(objectsOf("wassersplash").size(), rings.size()) << "not within 0.3 s";
    clock_->levelTime += 0.35f;
    SL_call(c, slot_baseenemy_playStandingAnimation);
    EXPECT_EQ(objectsOf("wassersplash").size() - rings.size(), size_t(2 * r.pairs)) << "a sequence it starts";
    for (TXslObject* o : objectsOf("wassersplash")) SL_die(o);
    SL_die(c);
    step(33);
  }
}

// The captain's far shots leave its figure's shot point 0 where the drawing puts it, the beam and the rockets alike
// (1.0 over its feet on its centre line), not its eye.
TEST_F(Bosses, TheCaptainsFarShotsLeaveItsShotPoint) {
  water(2.0f);
  const struct {
    const char* name;
    uint32_t sequence;
    const char* shot;
  } rows[] = {{"beam", 0x69AD2B5Au, "shot_bigboy"}, {"rocket", 0xE99DDFAEu, "shot_golem_rakete"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto* c = boss<o_e_boss_captn_ok>("e_boss_captn_ok", kCaptain, {100, -0.01f, 100});
    c->angles.y = 40;
    c->target = target({110, -0.01f, 106});
    SL_call(c, slot_baseanim_setAnim, r.sequence);
    SL_call(c, slot_baseenemy_createShotFar);
    const std::vector<TXslObject*> shots = objectsOf(r.shot);
    ASSERT_EQ(shots.size(), 1u);
    CXmatTransform3 placed;
    placed.init(CXmat4::_I, nullptr);
    getMatrix(placed, c);
    const unsigned key = 0;
    CXvec3 point{0, 0, 0};
    GLspr3CalcCheck(kCaptain, GLwordFloat(c, 18), placed, 1, &key, &point, 0, nullptr);
    const CXvec3 d = static_cast<const o_baseshot*>(shots[0])->position - point;
    EXPECT_LT(std::sqrt(d * d), 1e-3f);
    const CXvec3 eye = c->position + c->augen - point;
    EXPECT_GT(std::sqrt(eye * eye), 0.05f) << "not the eye";
    for (TXslObject* o : shots) SL_die(o);
    SL_die(c);
    step(33);
  }
}

TEST_F(Bosses, TheCaptainSleepsInShallowWaterAndWakesDeeperThanHalfAUnit) {
  const struct {
    float depth;
    bool wakes;
  } rows[] = {{0.3f, false}, {0.5f, false}, {0.6f, true}, {2.0f, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.depth);
    water(r.depth + 0.05f);
    auto* c = boss<o_e_boss_captn_ok>("e_boss_captn_ok", kCaptain, {100, 0, 100});
    step(33);
    step(33);
    EXPECT_NEAR(c->wassertiefe, r.depth, 0.01f);
    EXPECT_EQ(in(c, "deactivated"), r.wakes);
    EXPECT_EQ(in(c, "start"), !r.wakes);
    EXPECT_EQ((c->flags & 2) != 0, r.wakes) << "deep water holds it up";
    SL_die(c);
    step(33);
  }
}

TEST_F(Bosses, TheCaptainRidesAVehicleThatCarriesItsTurretRocksItAndGoesTheStepAfterIt) {
  water(2.0f);
  auto* c = boss<o_e_boss_captn_ok>("e_boss_captn_ok", kCaptain, {100, -0.01f, 100});
  o_e_boss_captn* v = vehicleOf(c);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(c->objects[0].get(), v) << "drawn merged on the captain";
  EXPECT_EQ(v->model, int(kCaptnVehicleModel));
  EXPECT_EQ(v->captain.get(), c);
  o_e_boss_captn_turret* t = turretOf(c);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(v->objects[0].get(), t);
  EXPECT_EQ(t->owner.get(), c) << "the turret shares the captain's target";
  EXPECT_EQ(t->model, int(kCaptnTurretModel));
  EXPECT_EQ(v->flags & 0x112u, 0x112u);
  const struct {
    const char* what;
    float got, wanted;
  } values[] = {{"farDist", t->farDist, 1},           {"percent", t->percentValue, 1},
                {"view across", t->viewHorCos, 0.5f}, {"view up", t->viewVertCos, 0},
                {"activate", t->activateDist, 30},    {"armour", float(t->armourClass), 1},
                {"health", t->health, 100},           {"interval", float(t->shotInterval), 0},
                {"burst", float(t->burstCount), 1},   {"pause", float(t->burstPause), 0},
                {"aim error", t->aimError, 0},        {"angle", t->angle, 0},
                {"speed", float(t->weaponSpeed), 10}, {"damage", float(t->weaponDamage), 10},
                {"turn rate", t->rotateSpeed, 0.4f}};
  for (const auto& r : values) EXPECT_NEAR(r.got, r.wanted, 1e-6f) << r.what;

  const float start = c->position.y;
  for (int i = 0; i < 60; ++i) {
    step(33);
    EXPECT_LE(std::fabs(c->position.y - start), 0.4f);
  }
  const uint32_t vh = SL_handle(v), th = SL_handle(t);
  SL_die(c);
  EXPECT_NE(SL_resolve(vh), nullptr) << "the vehicle outlives the captain until its next step";
  step(33);
  EXPECT_EQ(SL_resolve(vh), nullptr);
  step(33);
  EXPECT_EQ(SL_resolve(th), nullptr) << "the turret follows its owner";
}

// The vehicle drives the captain through its scripted speeds, which the motion pass moves its body by (a level run
// shows the drive itself): two units a second on each axis, less where a step would pass the player.
TEST_F(Bosses, TheVehicleDrivesTheCaptainOnlyTowardAFarPlayerAtTwoUnitsASecondNeverPastIt) {
  water(2.0f);
  const struct {
    const char* what;
    CXvec3 goal;
    bool player;
    bool drives;    // still driving after the step
    CXvec3 speeds;  // world units a second after one step of 0.1 s
  } rows[] = {
      {"far player ahead", {100, -0.01f, 130}, true, true, {0, 0, 2}},
      {"far player, both axes", {80, -0.01f, 80}, true, true, {-2, 0, -2}},
      {"far player, x within a step", {100.05f, -0.01f, 130}, true, true, {0.5f, 0, 2}},
      {"far player behind the origin", {-30, -0.01f, 100}, true, true, {-2, 0, 0}},
      {"player nearer than 490", {100, -0.01f, 120}, true, false, {0, 0, 0}},
      {"a target that is not the player", {100, -0.01f, 130}, false, true, {0, 0, 0}},
  };
  const struct {
    const char* what;
    float yaw;
  } facings[] = {{"facing +z", 0}, {"facing -x", 270}, {"turned 30 degrees", 30}};
  for (const auto& f : facings) {
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(f.what) + ", " + r.what);
      auto* c = boss<o_e_boss_captn_ok>("e_boss_captn_ok", kCaptain, {100, -0.01f, 100});
      SL_stateset(c, GLcrc32("nothing"));
      c->angles = {0, f.yaw, 0};
      step(33);  // the first step of a new object has no time of its own
      auto* t = target(r.goal, r.player);
      c->target = t;
      o_e_boss_captn* v = vehicleOf(c);
      c->perceptionFlags |= kDirectMove;
      SL_stateset(v, GLcrc32("directMove"));
      step(100);
      // The motion pass turns the scripted speeds by the body's yaw and runs them on its clock (w41).
      const CXvec3 own = GLwordVec(c, 42) * c->w41;
      const float w = f.yaw * 0.017453292f;
      const CXvec3 world{std::cos(w) * own.x + std::sin(w) * own.z, own.y, std::cos(w) * own.z - std::sin(w) * own.x};
      EXPECT_NEAR(world.x, r.speeds.x, 1e-3f);
      EXPECT_NEAR(world.y, 0, 1e-3f);
      EXPECT_NEAR(world.z, r.speeds.z, 1e-3f);
      EXPECT_NEAR(c->position.x, 100, 1e-6f) << "the body moves in the motion pass, not here";
      if (r.player && r.drives) {
        EXPECT_NE(c->flags & 0x100u, 0u) << "scripted speeds on";
      }
      EXPECT_EQ(in(v, "directMove"), r.drives);
      EXPECT_EQ((c->perceptionFlags & kDirectMove) != 0, r.drives) << "the request ends with the drive";
      SL_die(c);
      SL_die(t);
      clock_->slots[0] = nullptr;
      step(33);
    }
  }
}

TEST_F(Bosses, TheCaptainsFarAttackAsksForTheDriveAndItsShotsFollowTheSequence) {
  auto* c = boss<o_e_boss_captn_ok>("e_boss_captn_ok", kCaptain, {100, -0.01f, 100});
  SL_stateset(c, GLcrc32("nothing"));
  c->target = target({100, -0.01f, 130});
  SL_call(c, slot_baseenemy_playFarAttackAnimation);
  EXPECT_NE(c->perceptionFlags & kDirectMove, 0);
  const struct {
    uint32_t sequence;
    const char* shot;
    uint32_t model;  // 0: any
  } rows[] = {{0x69AD2B5Au, "shot_bigboy", 0xA000FD21u},
              {0xD875C533u, "shot_golem_rakete", 0},
              {0xE99DDFAEu, "shot_golem_rakete", 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.shot);
    const size_t before = objectsOf(r.shot).size();
    c->currentAnim = int32_t(r.sequence);
    SL_call(c, slot_baseenemy_createShotFar);
    ASSERT_EQ(objectsOf(r.shot).size(), before + 1);
    if (r.model) {
      EXPECT_EQ(static_cast<o_baseshot*>(objectsOf(r.shot).back())->model, int(r.model));
    }
  }
  const size_t none = objectsOf("shot_bigboy").size() + objectsOf("shot_golem_rakete").size();
  c->currentAnim = int32_t(0xF1504D7Du);
  SL_call(c, slot_baseenemy_createShotFar);
  EXPECT_EQ(objectsOf("shot_bigboy").size() + objectsOf("shot_golem_rakete").size(), none)
      << "the sequence's first part fires nothing";
}

TEST_F(Bosses, ACrumbledBossBlastsFourTenthsAboveItselfAndGoesItsCarriedObjectsAfterIt) {
  const struct {
    const char* kind;
    uint32_t model;
  } rows[] = {{"e_boss_captn_ok", kCaptain}, {"e_boss_fliege", kFly}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind);
    auto* e = boss<o_baseenemy>(r.kind, r.model, {100, -0.01f, 100});
    const size_t blasts = objectsOf("Explosion").size();
    SL_call(e, slot_base_inflictDamage, nullptr, 5000.0f, 0);
    ASSERT_EQ(objectsOf("Explosion").size(), blasts + 1);
    // 0.4 above the boss; the blast's sprite lifts itself 0.2 more.
    EXPECT_NEAR(static_cast<o_basesprite*>(objectsOf("Explosion").back())->position.y, -0.01f - 0.4f - 0.2f, 1e-4f);
    EXPECT_TRUE(in(e, "death"));
    const uint32_t h = SL_handle(e);
    step(33);
    step(33);
    EXPECT_EQ(SL_resolve(h), nullptr);
  }
  for (const char* carried : {"e_boss_captn", "e_boss_captn_turret"})
    EXPECT_TRUE(objectsOf(carried).empty()) << carried;
}

// Every piece a crumbling boss leaves is drawn with a figure of its own, the crumble's id and the ids after it: one
// missing ended the game once the player saw the pieces.
TEST_F(Bosses, EveryPieceACrumblingBossLeavesHasAFigure) {
  const struct {
    const char* kind;
    uint32_t model;
    uint32_t firstPiece;
    int pieces;
  } rows[] = {{"e_boss_captn_ok", kCaptain, 0xA000C904u, 8}, {"e_boss_fliege", kFly, 0xA000C952u, 20}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind);
    const size_t before = objectsOf("broeselshot2").size();
    auto* e = boss<o_baseenemy>(r.kind, r.model, {100, -0.01f, 100});
    SL_call(e, slot_base_inflictDamage, nullptr, 5000.0f, 0);
    const std::vector<TXslObject*> pieces = objectsOf("broeselshot2");
    ASSERT_EQ(int(pieces.size() - before), r.pieces);
    std::vector<uint32_t> models;
    for (size_t i = before; i < pieces.size(); ++i)
      models.push_back(uint32_t(static_cast<o_baseshot*>(pieces[i])->model));
    std::sort(models.begin(), models.end());
    for (int i = 0; i < r.pieces; ++i) {
      EXPECT_EQ(models[size_t(i)], r.firstPiece + uint32_t(i));
      EXPECT_TRUE(GLbitGetType(models[size_t(i)], 0, nullptr, nullptr)) << std::hex << models[size_t(i)];
    }
    step(33);
  }
}

TEST_F(Bosses, ACrumbledBossTakesNoMoreDamageSoItsOwnBlastCannotCrumbleItAgain) {
  const struct {
    const char* kind;
    uint32_t model;
  } rows[] = {{"e_boss_captn_ok", kCaptain}, {"e_boss_fliege", kFly}, {"e_boss_vierbein", kFourLegs}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind);
    auto* e = boss<o_baseenemy>(r.kind, r.model, {100, -0.01f, 100});
    SL_call(e, slot_base_inflictDamage, nullptr, 5000.0f, 0);
    ASSERT_TRUE(in(e, "death"));
    const size_t blasts = objectsOf("Explosion").size();
    const float health = e->health;
    SL_call(e, slot_base_inflictDamage, nullptr, 5000.0f, 0);
    EXPECT_EQ(objectsOf("Explosion").size(), blasts);
    EXPECT_EQ(e->health, health);
    step(33);
  }
}

// ---------------------------------------------------------------- the captain's turret

TEST_F(Bosses, TheCaptainsTurretSharesItsTargetLooksEveryTwoToThreeSecondsAndFiresBothBarrels) {
  water(2.0f);
  auto* c = boss<o_e_boss_captn_ok>("e_boss_captn_ok", kCaptain, {100, -0.01f, 100});
  SL_stateset(c, GLcrc32("nothing"));
  o_e_boss_captn_turret* t = turretOf(c);
  step(33);
  EXPECT_TRUE(in(t, "deactivated"));
  const CXvec3 mount = GLcaptnMountPoint(c);
  EXPECT_NEAR(t->position.x, mount.x, 1e-4f) << "it stays on the mount";
  EXPECT_NEAR(mount.y, c->position.y - 0.4f, 1e-3f);

  // Nobody in sight: it looks again 2 to 3 s after the last look.
  for (int i = 0; i < 40 && in(t, "deactivated"); ++i) step(100);
  EXPECT_TRUE(in(t, "deactivated"));
  EXPECT_LE(t->stateTime, 3.0f + 0.11f);

  // The player ahead of the captain: seen, it becomes the captain's target and the turret stands up.
  auto* p = target({100, -0.01f, 120});
  for (int i = 0; i < 40 && in(t, "deactivated"); ++i) step(100);
  EXPECT_FALSE(in(t, "deactivated"));
  EXPECT_EQ(c->target.get(), p) << "the turret writes the captain's target";

  // "schuss_alle" fires from both barrels, the single sequences from one.
  const struct {
    const char* sequence;
    int shots;
  } rows[] = {{"schuss_alle", 2}, {"schuss_links", 1}, {"schuss_rechts", 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.sequence);
    const size_t before = objectsOf("shot_bishop_gelb").size();
    t->currentAnim = int32_t(GLcrc32(r.sequence));
    SL_call(t, slot_e_boss_captn_turret_createShotFar);
    EXPECT_EQ(int(objectsOf("shot_bishop_gelb").size() - before), r.shots);
    EXPECT_EQ(static_cast<o_baseshot*>(objectsOf("shot_bishop_gelb").back())->model, 0xA000FC22);
  }
  // The barrels fire from the mount: the right one 0.2 right of it, 0.3 up and 1.3 ahead (the turret's figure).
  t->currentAnim = int32_t(GLcrc32("schuss_rechts"));
  SL_call(t, slot_e_boss_captn_turret_createShotFar);
  const CXvec3 muzzle = static_cast<o_baseshot*>(objectsOf("shot_bishop_gelb").back())->position;
  EXPECT_NEAR(muzzle.x, mount.x + 0.2f, 0.05f);
  EXPECT_NEAR(muzzle.y, mount.y - 0.3f, 0.05f);
  EXPECT_NEAR(muzzle.z, mount.z + 1.3f, 0.05f);

  // While the captain falls the turret goes back to sleep.
  SL_stateset(t, GLcrc32("standing"));
  SL_stateset(c, GLcrc32("dying"));
  step(33);
  EXPECT_TRUE(in(t, "deactivated"));
}

TEST_F(Bosses, TheCaptainsTurretWithoutAnOwnerGoesAndBreaksApartBelowMinusForty) {
  const struct {
    float damage;
    bool survives;
  } rows[] = {{140.0f, true}, {140.01f, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.damage);
    auto* c = boss<o_e_boss_captn_ok>("e_boss_captn_ok", kCaptain, {100, -0.01f, 100});
    o_e_boss_captn_turret* t = turretOf(c);
    const uint32_t th = SL_handle(t);
    SL_call(t, slot_base_inflictDamage, nullptr, r.damage, 0);
    EXPECT_EQ(SL_resolve(th) != nullptr, r.survives);
    SL_die(c);
    step(33);
    step(33);
    EXPECT_EQ(SL_resolve(th), nullptr) << "no owner, no turret";
  }
  r_vector at{100, -1, 100};
  TXslObject* lone = SL_newByName<r_vector&, int>("e_boss_captn_turret", at, int(kCaptnTurretModel));
  const uint32_t h = SL_handle(lone);
  step(33);
  EXPECT_EQ(SL_resolve(h), nullptr);
}

// ---------------------------------------------------------------- the fly

TEST_F(Bosses, TheFlyFacesWhenEitherItsYawOrItsPitchArrives) {
  const struct {
    const char* what;
    CXvec3 targetAt;
    float yaw, pitch;
    int answer;
  } rows[] = {
      {"both arrived", {100, -5, 130}, 0, 0, 2},
      {"yaw only", {100, -30, 130}, 0, 0, 1},
      {"pitch only", {130, -5, 100}, 0, 0, 1},
      {"neither", {130, -30, 100}, 0, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    auto* f = boss<o_e_boss_fliege>("e_boss_fliege", kFly, {100, -5, 100});
    SL_stateset(f, GLcrc32("nothing"));
    auto* t = target(r.targetAt);
    f->target = t;
    f->angles = {r.pitch, r.yaw, 0};
    SL_curdeltatime = 0.01f;
    EXPECT_EQ(SL_call(f, slot_baseenemy_turnTowardsTarget), r.answer);
    SL_die(f);
    SL_die(t);
  }
}

TEST_F(Bosses, TheFlyShootsAPlayerBeyondFifteenUnitsOnlyOnEvenDraws) {
  auto* f = boss<o_e_boss_fliege>("e_boss_fliege", kFly, {100, -5, 100});
  SL_stateset(f, GLcrc32("nothing"));
  f->farDist = 1;
  const struct {
    float distance;
    bool always;
  } rows[] = {{14.0f, true}, {40.0f, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.distance);
    auto* t = target({100, -5, 100 + r.distance});
    f->target = t;
    f->angles = {0, 0, 0};
    int yes = 0, no = 0;
    for (int i = 0; i < 64; ++i) (SL_call(f, slot_baseenemy_canShootPlayer) ? yes : no) += 1;
    EXPECT_GT(yes, 0);
    EXPECT_EQ(no == 0, r.always);
    SL_die(t);
  }
}

// The fly looks from 2.8 above its position (y grows downward): another enemy 1.5 units in front of it, across the
// line from that point to the player, keeps it from shooting; the same enemy lower, across the line from the fly's
// own position, does not. (The enemy's hit region spans 1.4 to 3.15 above its position.)
TEST_F(Bosses, TheFlySightLineStartsTwoPointEightAboveIt) {
  auto* f = boss<o_e_boss_fliege>("e_boss_fliege", kFly, {100, -5, 100});
  SL_stateset(f, GLcrc32("nothing"));
  f->farDist = 1;
  auto* t = target({100, -5, 112});
  f->target = t;
  const struct {
    const char* what;
    float y;
    bool shoots;
  } rows[] = {{"across the line from 2.8 above", -5.25f, false}, {"across the line from its position", -2.75f, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    r_vector at{100, r.y, 101.5f};
    auto* other = static_cast<o_baseenemy*>(SL_newByName<r_vector&, int>("baseenemy", at, int(kFourLegs)));
    SL_stateset(other, GLcrc32("nothing"));
    f->angles = {0, 0, 0};
    EXPECT_EQ(SL_call(f, slot_baseenemy_canShootPlayer), r.shoots ? 1 : 0);
    SL_die(other);
  }
}

TEST_F(Bosses, TheFlyFiresBeamsAndRocketsFromItsPointsBySequence) {
  auto* f = boss<o_e_boss_fliege>("e_boss_fliege", kFly, {100, -5, 100});
  SL_stateset(f, GLcrc32("nothing"));
  f->target = target({100, -5, 130});
  const struct {
    uint32_t sequence;
    int beams, rockets;
  } rows[] = {{0x0AB3F05Du, 1, 0}, {0xDEF2CF82u, 1, 0}, {0xC3E3CF97u, 2, 0}, {0xF7D10927u, 0, 1}, {0x239036F8u, 0, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.sequence);
    const int beams = shotsWithModel(objectsOf("shot_bishop_gelb"), 0xA000FC53u);
    const size_t rockets = objectsOf("shot_golem_rakete").size();
    f->currentAnim = int32_t(r.sequence);
    SL_call(f, slot_baseenemy_createShotFar);
    EXPECT_EQ(shotsWithModel(objectsOf("shot_bishop_gelb"), 0xA000FC53u) - beams, r.beams);
    EXPECT_EQ(int(objectsOf("shot_golem_rakete").size() - rockets), r.rockets);
  }
  // Each point stands where the figure has it: beams left and right (10, 12), rockets below them (11, 13).
  const struct {
    int point;
    float x;
  } points[] = {{10, -0.9f}, {11, -1.1f}, {12, 0.9f}, {13, 1.1f}};
  for (const auto& p : points) {
    r_vector at{0, 0, 0};
    SL_call(f, slot_person_getShotPosition, at, p.point);
    EXPECT_NEAR(at.x, 100 + p.x, 1e-3f) << p.point;
    EXPECT_GT(at.z, 101.0f) << p.point;
  }
}

TEST_F(Bosses, AKilledFlyAlwaysSinksAndNeverFallsDyingFirst) {
  const CXvec3 sides[] = {{0, 0, 5}, {0, 0, -5}, {5, 0, 0}, {-5, 0, 0}};
  for (const CXvec3& side : sides) {
    SCOPED_TRACE(side.x + 10 * side.z);
    auto* f = boss<o_e_boss_fliege>("e_boss_fliege", kFly, {100, -5, 100});
    SL_stateset(f, GLcrc32("nothing"));
    auto* t = target(CXvec3{100, -5, 100} + side, false);
    f->health = 10;
    SL_call(f, slot_base_inflictDamage, static_cast<TXslObject*>(t), 20.0f, 0);
    EXPECT_TRUE(in(f, "versinken"));
    EXPECT_EQ(f->flags & 0x40u, 0u);
    SL_die(f);
    SL_die(t);
  }
}

// ---------------------------------------------------------------- the four-legs

TEST_F(Bosses, TheFourLegsHurtsInMeleeOnlyDuringItsFourNearSequences) {
  auto* b = boss<o_e_boss_vierbein>("e_boss_vierbein", kFourLegs, {100, -0.01f, 100});
  SL_stateset(b, GLcrc32("nothing"));
  auto* t = target({100, -0.01f, 102});
  b->target = t;
  b->weaponDamage[0] = 12;
  const struct {
    uint32_t sequence;
    bool hurts;
  } rows[] = {{0x049153EFu, true}, {0x9D980255u, true},  {0xEA9F32C3u, true},
              {0x2A31E749u, true}, {0xC89AD6D7u, false}, {0x97FA4FDAu, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.sequence);
    const float before = t->dealt;
    b->currentAnim = int32_t(r.sequence);
    SL_call(b, slot_baseenemy_createShotNear);
    EXPECT_EQ(t->dealt > before, r.hurts);
  }
}

TEST_F(Bosses, TheBackWeaponFiresOnlyAtATargetBeyondTheBossesShootingDistance) {
  const struct {
    float offset;
    bool fires;
  } rows[] = {{1.0f, true}, {-1.0f, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.offset);
    auto* b = boss<o_e_boss_vierbein>("e_boss_vierbein", kFourLegs, {100, -0.01f, 100});
    SL_stateset(b, GLcrc32("nothing"));
    b->farDist = 10;
    b->target = target({100, -0.01f, 100 + 10 + r.offset});
    auto* w = static_cast<o_e_boss_vierbein_weapon*>(b->weapon.get());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->boss.get(), b);
    EXPECT_EQ(b->objects[0].get(), w);
    SL_call(w, slot_e_boss_vierbein_weapon_erzeugeSchuss);
    EXPECT_EQ(w->armed == 1, r.fires);
    const bool known = w->sequence == int32_t(0x6BF66530u) || w->sequence == int32_t(0xF2FF348Au) ||
                       w->sequence == int32_t(0x85F8041Cu);
    EXPECT_EQ(known, r.fires);
    // One volley: the shot frames fire once, then the weapon is disarmed.
    const size_t before =
        objectsOf("shot_crawler").size() + objectsOf("shot_bishop_gelb").size() + objectsOf("shot_golem_rakete").size();
    SL_call(w, slot_base_animate, GLwordFloat(w, 19), GLwordFloat(w, 20));
    const size_t after =
        objectsOf("shot_crawler").size() + objectsOf("shot_bishop_gelb").size() + objectsOf("shot_golem_rakete").size();
    EXPECT_EQ(after > before, r.fires);
    EXPECT_EQ(w->armed, 0);
    SL_die(b);
    step(33);
  }
}

// The back weapon looks for a shot 0.4 to 0.9 s after its last look (0.9 s less up to half a second drawn each
// time), so its volleys neither bunch up nor wait long.
TEST_F(Bosses, TheBackWeaponThinksFourTenthsToNineTenthsOfASecondApart) {
  auto* b = boss<o_e_boss_vierbein>("e_boss_vierbein", kFourLegs, {100, -0.01f, 100});
  SL_stateset(b, GLcrc32("nothing"));
  auto* w = static_cast<o_e_boss_vierbein_weapon*>(b->weapon.get());
  constexpr float kStep = 0.01f;
  std::vector<float> looks;
  float last = w->lastThink;
  for (int i = 0; i < 2000; ++i) {
    clock_->levelTime += kStep;
    SL_call(w, slot_e_boss_vierbein_weapon_think);
    if (w->lastThink != last) looks.push_back(clock_->levelTime);
    last = w->lastThink;
  }
  ASSERT_GT(looks.size(), 20u);
  float shortest = 10, longest = 0;
  for (size_t i = 1; i < looks.size(); ++i) {
    const float gap = looks[i] - looks[i - 1];
    shortest = std::min(shortest, gap);
    longest = std::max(longest, gap);
  }
  EXPECT_GE(shortest, 0.4f - 1e-3f);
  EXPECT_LE(longest, 0.9f + kStep + 1e-3f);
  EXPECT_LT(shortest, 0.5f) << "the draw spreads the looks";
  EXPECT_GT(longest, 0.8f);
}

TEST_F(Bosses, TheFourLegsHitSequenceGoesByDamageAndItsWeaponFollowsItToTheEnd) {
  auto* b = boss<o_e_boss_vierbein>("e_boss_vierbein", kFourLegs, {100, -0.01f, 100});
  SL_stateset(b, GLcrc32("nothing"));
  const struct {
    float damage;
    uint32_t sequence;
  } rows[] = {{40.0f, 0x3AD43F17u}, {40.01f, 0x97FA4FDAu}};
  for (const auto& r : rows) {
    r_vector from{0, 0, 1};
    SL_call(b, slot_baseenemy_playHitAnimation, from, r.damage);
    EXPECT_EQ(uint32_t(b->currentAnim), r.sequence) << r.damage;
  }
  auto* w = static_cast<o_e_boss_vierbein_weapon*>(b->weapon.get());
  b->farDist = 1;
  b->target = target({100, -0.01f, 130});
  SL_stateset(b, GLcrc32("dying"));
  const size_t shots =
      objectsOf("shot_crawler").size() + objectsOf("shot_bishop_gelb").size() + objectsOf("shot_golem_rakete").size();
  const uint32_t bh = SL_handle(b);
  for (int i = 0; i < 30 && SL_resolve(bh); ++i) {
    GLwordFloat(b, 18) += 0.05f;  // the boss's fall goes on
    step(100);
    if (!SL_resolve(bh)) break;
    EXPECT_FLOAT_EQ(GLwordFloat(w, 18), GLwordFloat(b, 18)) << "it follows the boss's animation";
  }
  EXPECT_EQ(
      objectsOf("shot_crawler").size() + objectsOf("shot_bishop_gelb").size() + objectsOf("shot_golem_rakete").size(),
      shots)
      << "never fires after the boss fell";
  const uint32_t wh = SL_handle(w);
  if (SL_resolve(bh)) SL_die(b);
  step(33);
  EXPECT_EQ(SL_resolve(wh), nullptr) << "gone the step after the boss";
}

// ---------------------------------------------------------------- exits

// A boss and what it carries (the captain's vehicle, the four-legs' back weapon) let go of each other when either
// goes: nothing keeps referring to a gone boss, what it carried goes the step after, and a boss whose carried
// object went first lives on without it, stepping and taking hits.
TEST_F(Bosses, ABossAndWhatItCarriesLetGoOfEachOtherWhicheverGoesFirst) {
  // The hits' sparks, as the content build makes them.
  GLbitFilePath((std::filesystem::path(QUELM_TEST_BINARY_DIR).parent_path() / "bit" / "effects.bit").string().c_str());
  water(2.0f);
  const struct {
    const char* kind;
    uint32_t model;
  } rows[] = {{"e_boss_captn_ok", kCaptain}, {"e_boss_vierbein", kFourLegs}};
  const auto carriedOf = [](o_baseenemy* e) -> TXslObject* {
    if (GLslcppObjectIsA(e, "e_boss_captn_ok")) return static_cast<o_e_boss_captn_ok*>(e)->vehicle.get();
    return static_cast<o_e_boss_vierbein*>(e)->weapon.get();
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind);
    auto* t = target({100, -2, 130});
    for (const bool bossFirst : {true, false}) {
      SCOPED_TRACE(bossFirst ? "the boss goes first" : "its carried object goes first");
      auto* e = boss<o_baseenemy>(r.kind, r.model, {100, -2, 100});
      e->target = t;
      TXslObject* carried = carriedOf(e);
      ASSERT_NE(carried, nullptr);
      const uint32_t me = SL_handle(e), held = SL_handle(carried);
      ASSERT_GE(SL_vector_size(carried->backrefs), 1) << "the boss refers to it";
      for (int i = 0; i < 5; ++i) frame(33);
      if (bossFirst) {
        SL_die(e);
        EXPECT_EQ(SL_resolve(me), nullptr);
        ASSERT_NE(SL_resolve(held), nullptr) << "it goes on its own next step";
        EXPECT_EQ(SL_vector_size(carried->backrefs), 0) << "nothing refers to it for the gone boss";
        frame(33);
        frame(33);
        EXPECT_EQ(SL_resolve(held), nullptr) << "what it carried goes the step after";
      } else {
        SL_die(carried);
        EXPECT_EQ(carriedOf(e), nullptr);
        for (int i = 0; i < 30; ++i) frame(33);
        ASSERT_NE(SL_resolve(me), nullptr) << "the boss lives on without it";
        SL_call(e, slot_base_inflictDamage, static_cast<TXslObject*>(t), 10.0f, 0);
        for (int i = 0; i < 10; ++i) frame(33);
        ASSERT_NE(SL_resolve(me), nullptr);
        SL_die(e);
        frame(33);
      }
    }
    SL_die(t);
    clock_->slots[0] = nullptr;
    frame(33);
  }
}

// ---------------------------------------------------------------- kills in the middle of a volley

// The enemy shots the bosses and what they carry fire.
constexpr const char* kBossShotClasses[] = {"shot_bigboy", "shot_golem_rakete", "shot_bishop_gelb", "shot_crawler"};
std::vector<uint32_t> bossShots() {
  std::vector<uint32_t> found;
  for (const char* kind : kBossShotClasses)
    for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
      if (GLslcppObjectIsA(o, kind)) found.push_back(SL_handle(o));
  return found;
}

// Starts a volley: the attack sequence whose shot frame comes 0.5 s in, with a shot of the boss (and of the
// captain's turret) already in flight. Answers the objects the boss carries.
std::vector<uint32_t> startVolley(o_baseenemy* e) {
  std::vector<uint32_t> carried;
  e->attackMode = 1;
  if (GLslcppObjectIsA(e, "e_boss_vierbein")) {
    auto* b = static_cast<o_e_boss_vierbein*>(e);
    auto* w = static_cast<o_e_boss_vierbein_weapon*>(b->weapon.get());
    b->farDist = 10;
    SL_call(w, slot_e_boss_vierbein_weapon_erzeugeSchuss);
    SL_call(w, slot_e_boss_vierbein_weapon_createShotFar);
    carried.push_back(SL_handle(w));
    SL_call(e, slot_baseanim_setAnim, 0x049153EFu);
  } else if (GLslcppObjectIsA(e, "e_boss_captn_ok")) {
    auto* c = static_cast<o_e_boss_captn_ok*>(e);
    SL_call(e, slot_baseanim_setAnim, 0x69AD2B5Au);
    SL_call(e, slot_baseenemy_createShotFar);
    o_e_boss_captn_turret* t = turretOf(c);
    t->currentAnim = int32_t(GLcrc32("schuss_alle"));
    SL_call(t, slot_e_boss_captn_turret_createShotFar);
    carried.push_back(SL_handle(vehicleOf(c)));
    carried.push_back(SL_handle(t));
  } else {
    SL_call(e, slot_baseanim_setAnim, 0xC3E3CF97u);
    SL_call(e, slot_baseenemy_createShotFar);
  }
  return carried;
}

TEST_F(Bosses, ABossKilledInTheMiddleOfAVolleyFiresNoMoreAndLeavesNothingBehindThatKnowsIt) {
  // The hits' sparks and the shots' figures, as the content build makes them.
  GLbitFilePath((std::filesystem::path(QUELM_TEST_BINARY_DIR).parent_path() / "bit" / "effects.bit").string().c_str());
  water(2.0f);
  const struct {
    const char* what;
    const char* kind;
    uint32_t model;
    bool crumbles;  // else it falls (the fly sinks)
  } rows[] = {
      {"four-legs falls with its weapon armed", "e_boss_vierbein", kFourLegs, false},
      {"four-legs crumbles with its weapon armed", "e_boss_vierbein", kFourLegs, true},
      {"captain falls while its turret's shots fly", "e_boss_captn_ok", kCaptain, false},
      {"captain crumbles while its turret's shots fly", "e_boss_captn_ok", kCaptain, true},
      {"fly sinks between its beams", "e_boss_fliege", kFly, false},
      {"fly crumbles between its beams", "e_boss_fliege", kFly, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    auto* e = boss<o_baseenemy>(r.kind, r.model, {100, -2, 100});
    SL_stateset(e, GLcrc32("nothing"));
    auto* t = target({100, -2, 130});
    e->target = t;
    const std::vector<uint32_t> carried = startVolley(e);
    const std::vector<uint32_t> inFlight = bossShots();
    ASSERT_FALSE(inFlight.empty()) << "a shot of the volley flies";
    frame(100);
    frame(100);
    ASSERT_EQ(bossShots().size(), inFlight.size()) << "the volley's shot frame is still to come";

    const uint32_t me = SL_handle(e);
    const float damage = r.crumbles ? 5000.0f : e->health + 10.0f;
    SL_call(e, slot_base_inflictDamage, static_cast<TXslObject*>(t), damage, 0);
    e = nullptr;  // from here on only by handle: it may be gone at the next frame's end

    const auto noNewShot = [&inFlight] {
      for (uint32_t s : bossShots())
        if (std::find(inFlight.begin(), inFlight.end(), s) == inFlight.end()) return false;
      return true;
    };
    // A crumbled boss goes; a fallen one ends lying dead (nothing fires from the corpse), and is taken away then.
    for (int i = 0; i < 100 && SL_resolve(me) && !in(SL_resolve(me), "dead"); ++i) {
      frame(100);
      EXPECT_TRUE(noNewShot()) << "a shot after the kill, step " << i;
    }
    EXPECT_EQ(SL_resolve(me) == nullptr, r.crumbles);
    for (int i = 0; i < 20; ++i) {
      frame(100);
      EXPECT_TRUE(noNewShot()) << "a shot from the corpse, step " << i;
    }
    SL_die(SL_resolve(me));
    frame(100);
    frame(100);
    for (uint32_t h : carried) EXPECT_EQ(SL_resolve(h), nullptr) << "what it carried goes after it";
    for (uint32_t s : inFlight) {
      if (auto* shot = static_cast<o_baseshot*>(SL_resolve(s))) {
        EXPECT_EQ(shot->owner.get(), nullptr);
      }
    }
    // The shots still flying land or run out with no owner to ask for their damage.
    for (int i = 0; i < 100 && !bossShots().empty(); ++i) frame(100);
    SL_die(t);
    clock_->slots[0] = nullptr;
    frame(33);
  }
}

// ---------------------------------------------------------------- the boss level's definitions

// Every enemy the boss level places is defined in the level's own definition file, as the class the level means.
TEST_F(Bosses, TheBossLevelsEnemiesAreDefinedInItsOwnFile) {
  GLconfigExtRead(kEnemyBank, (std::string(QUELM_SOURCE_DIR) + "/content/game/bosses.enemy").c_str());
  std::ifstream level(std::string(QUELM_SOURCE_DIR) + "/content/levels/bosses.txt");
  const struct {
    const char* entityClass;
    const char* made;
    float health;
  } expected[] = {{"e_boss_captn", "e_boss_captn_ok", 150},
                  {"e_boss_fliege", "e_boss_fliege", 250},
                  {"e_boss_vierbein", "e_boss_vierbein", 150}};
  std::vector<std::string> placed;
  std::string line, entityClass;
  while (std::getline(level, line)) {
    std::istringstream words(line);
    std::string word, name;
    words >> word;
    if (word == "entity") {
      words >> name >> entityClass;
    } else if (word == "template") {
      words >> name;
      SCOPED_TRACE(entityClass + " " + name);
      const auto* row = std::find_if(std::begin(expected), std::end(expected),
                                     [&](const auto& x) { return entityClass == x.entityClass; });
      ASSERT_NE(row, std::end(expected)) << "an enemy this test does not know";
      ASSERT_TRUE(GLconfigExtFind(kEnemyBank, GLcrc32(name.c_str()), 0, 0, nullptr)) << "not in bosses.enemy";
      r_vector at{100, -2, 100};
      auto* e = static_cast<o_baseenemy*>(fD_createEnemy(at, 0.0f, GLcrc32(name.c_str())));
      ASSERT_NE(e, nullptr);
      EXPECT_TRUE(GLslcppObjectIsA(e, row->made));
      EXPECT_EQ(e->health, row->health);
      placed.push_back(entityClass);
      SL_die(e);
    }
  }
  EXPECT_EQ(placed, (std::vector<std::string>{"e_boss_captn", "e_boss_fliege", "e_boss_vierbein"}));
  configReadExit();
}

}  // namespace boss_test
