// The turrets: the level values a turret takes from its entity, its mounts, the fire rhythm, the shooting test, the
// gun's pitch limits, the shrinking aim error, and the damage that breaks it or shoots its cannon off.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "data/xbit.h"
#include "game/scripts/enemies/sl_base_turret.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/shots/sl_explosion.h"
#include "game/scripts/shots/sl_shots_enemy.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "level_fx_fixture.h"
#include "model/xspr3_anim.h"
#include "model/xspr3_format.h"
#include "quelm_paths.h"
#include "sound/xsound_record.h"
#include "support/model_text.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"
#include "tools/lib/model/spr3_text.h"

namespace turret_test {

constexpr uint32_t kTurretModel = 0x00307E70;

struct o_turrettest_target : o_person {};
// The init takes the place alone, so SL_newByName must be called with exactly one r_vector&. The
// model is fixed to the one SetUp serves.
o_turrettest_target* turretTargetInit(o_turrettest_target* self, r_vector& at) {
  fE_person__666init(self, int(kTurretModel), at, 0);
  return self;
}

std::vector<uint32_t>& turretSounds() {
  static std::vector<uint32_t> s;
  return s;
}
void turretRecordSound(unsigned id, const CXvec3*) { turretSounds().push_back(id); }

class Turret : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    SLregisterBaseTurret();
    if (!GLslcppClassFind(GLcrc32("turrettest_target")))
      SLclass<o_turrettest_target, o_person>("turrettest_target", 3).init<&turretTargetInit>().add();
    // A box one unit tall on its origin, up being negative y, with ten frames at times 0.0 to 0.9.
    // The firing sequence schuss runs from 0 to 0.4 and has its shot mark at 0.2, inside it. No
    // muzzle point is added, so the tests that need one serve the game's figures.
    tools::Spr3Builder m;
    m.box({-0.5f, -1.0f, -0.5f}, {0.5f, 0, 0.5f});
    for (int i = 0; i < 10; ++i) m.frame({float(i) / 10.0f, {}});
    m.sequence(GLcrc32("schuss"), 0.0f, 0.4f, 0);
    m.shot(0.2f);
    models_.spr3(kTurretModel, m.build());
    turretSounds().clear();
    GLsoundSetPlayRecorder(&turretRecordSound);
    // A fixed seed makes the random draws of a test the same from run to run.
    GLrandomSeed(60);
  }
  void TearDown() override {
    // The recorder is a global hook. It is taken out before the objects go, so their end records
    // nothing and later tests start without it.
    GLsoundSetPlayRecorder(nullptr);
    GLslcppDestroyAllObjects();
    LevelFx::TearDown();
  }
  // Made by class name and not from a level entity, the turret keeps the values its class gives it
  // until a test writes the fields.
  o_base_turret* turret(const char* kind = "e_turret1", CXvec3 at = {10, -0.5f, 10}, uint32_t model = kTurretModel) {
    r_vector p{at.x, at.y, at.z};
    return static_cast<o_base_turret*>(SL_newByName<r_vector&, int>(kind, p, int(model)));
  }
  o_person* target(CXvec3 at) {
    r_vector p{at.x, at.y, at.z};
    return static_cast<o_person*>(SL_newByName<r_vector&>("turrettest_target", p));
  }
  TXslObject* loaderAt(const char* name) {
    // The reader asks its loader for the entity index, and the fixture's clock serves as that
    // loader. Both uses share the one clock, so the values must be read before loaderAt is called
    // for another entity.
    clock_->entity = fB_findEntityIndexByName(name);
    return clock_;
  }
  tools::Spr3TestEntries models_;
};

TEST_F(Turret, TheLevelValuesEachKeyPresentAndAbsent) {
  loadOneRoom({trigEntity("turrettest_place", {{"name", "full"},
                                               {"angle", "45"},
                                               {"position", "2"},
                                               {"health", "150"},
                                               {"farDist", "40"},
                                               {"#B4DC92CA", "2"},
                                               {"#F872A5BD", "3"},
                                               {"#F7FDD39D", "5"},
                                               {"#AB07966C", "4"},
                                               {"weaponSpeed", "50"},
                                               {"weaponDamage", "7"},
                                               {"#C048A984", "2"},
                                               {"viewHor", "60"},
                                               {"viewVert", "0"},
                                               {"#A72E2356", "80"},
                                               {"activateDist", "100"},
                                               {"rotateSpeed", "10"}}),
               trigEntity("turrettest_place", {{"name", "bare"}})});
  o_base_turret* full = turret();
  fC_readBaseTurretValueFromLoader(full, loaderAt("full"));
  o_base_turret* bare = turret();
  fC_readBaseTurretValueFromLoader(bare, loaderAt("bare"));
  // The rows show the conversions on the way in. Distances are cut to whole 32nds: 40 / 32 gives 1
  // and 100 / 32 gives 3. View angles become cosines, so 60 gives 0.5 and a missing viewHor, taken
  // as 120, gives -0.5. The percentage 80 becomes 0.8 and a rotateSpeed of 10 becomes 1. A
  // viewVert of 0 counts as present and gives 1, while a missing one gives 0.
  const struct {
    const char* what;
    float got, wanted;
  } rows[] = {
      {"angle", full->angle, 45},
      {"angle absent", bare->angle, 0},
      {"mount", float(full->mount), 2},
      {"mount absent", float(bare->mount), 0},
      {"health", full->health, 150},
      {"health absent", bare->health, 100},
      {"farDist 40: whole 32nds", full->farDist, 1},
      {"farDist absent keeps 1.0", bare->farDist, 1},
      {"interval", float(full->shotInterval), 2},
      {"burst", float(full->burstCount), 3},
      {"pause", float(full->burstPause), 5},
      {"aim error", full->aimError, 4},
      {"aim error absent", bare->aimError, 0},
      {"weapon speed", float(full->weaponSpeed), 50},
      {"weapon speed absent", float(bare->weaponSpeed), 35},
      {"weapon damage", float(full->weaponDamage), 7},
      {"weapon damage absent", float(bare->weaponDamage), 10},
      {"armour", float(full->armourClass), 2},
      {"armour absent", float(bare->armourClass), 1},
      {"view across", full->viewHorCos, 0.5f},
      {"view across absent: 120 degrees", bare->viewHorCos, -0.5f},
      {"view up and down 0 degrees", full->viewVertCos, 1},
      {"view up and down absent: 90 degrees", bare->viewVertCos, 0},
      {"percent", full->percentValue, 0.8f},
      {"percent absent", bare->percentValue, 1},
      {"activate 100: whole 32nds", full->activateDist, 3},
      {"activate absent", bare->activateDist, 30},
      {"rotate speed 10", full->rotateSpeed, 1},
      {"rotate speed absent", bare->rotateSpeed, 0.3f},
  };
  for (const auto& r : rows) EXPECT_NEAR(r.got, r.wanted, 1e-5f) << r.what;
}

TEST_F(Turret, EachMountTurnsAndShiftsTheTurretAndSendsItToSleep) {
  loadOneRoom({});
  // The shifts are in room axes with up as negative y: mount 1 turns the turret over and moves it
  // 2 up, mounts 2 to 5 move it 1 sideways. Mount 0 does not get flag 0x40 in this first step,
  // because a floor turret has to land first.
  const struct {
    int mount;
    CXvec3 angles, shift;
    bool fixed;
  } rows[] = {{0, {0, 0, 0}, {0, 0, 0}, false},    {1, {180, 0, 0}, {0, -2, 0}, true},
              {2, {90, 0, 180}, {0, 0, -1}, true}, {3, {270, 0, 180}, {0, 0, 1}, true},
              {4, {0, 0, 90}, {-1, 0, 0}, true},   {5, {0, 0, 270}, {1, 0, 0}, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mount);
    o_base_turret* t = turret();
    // The start state uses mount and angle in the first step, so both are written before it, and
    // the position is saved before it shifts.
    t->mount = r.mount;
    t->angle = 90;
    const CXvec3 at = t->position;
    step();
    EXPECT_TRUE(t->stateCrc == GLcrc32("deactivated"));
    EXPECT_EQ(t->angles.x, r.angles.x);
    EXPECT_EQ(t->angles.z, r.angles.z);
    EXPECT_EQ(t->position.x - at.x, r.shift.x);
    EXPECT_EQ(t->position.y - at.y, r.shift.y);
    EXPECT_EQ(t->position.z - at.z, r.shift.z);
    EXPECT_EQ(bool(t->flags & 0x40), r.fixed);
    // The joint is kept in radians while the level's angle is in degrees: 90 becomes about 1.5708.
    EXPECT_NEAR(t->vars[0].value, 90 * 0.017453f, 1e-6f) << "the head starts at the level's angle";
    SL_die(t);
  }
}

TEST_F(Turret, TheFireRhythmByIntervalByBurstAndPauseOrFree) {
  loadOneRoom({});
  o_base_turret* t = turret();
  // GLturretMayFire updates the turret when it says yes, so each answer depends on the ones before
  // and the times must rise.
  const auto series = [&](std::vector<float> times) {
    std::vector<int> fired;
    for (const float time : times) fired.push_back(GLturretMayFire(t, time));
    return fired;
  };
  t->shotInterval = 2;
  // Exactly 2 after the shot at 10 is enough, so 12 fires. 13 is only 1 after that and is refused,
  // and 14.1 is 2.1 after it and fires.
  EXPECT_EQ(series({10, 10.5f, 11.9f, 12, 13, 14.1f}), (std::vector<int>{1, 0, 0, 1, 0, 1}));
  t->shotInterval = 0;
  t->burstCount = 3;
  t->burstPause = 5;
  // The interval run left its last shot at 14.1. Clearing both fields lets the burst begin from a
  // fresh state.
  t->burstLeft = 0;
  t->lastShotTime = 0;
  // The attack at 20 opens the burst, and 20.1, 20.2 and 20.3 use up its three shots. The pause
  // counts from 20.3, so 25.2 is too early at 4.9 s and 25.4, at 5.1 s, opens the next burst.
  EXPECT_EQ(series({20, 20.1f, 20.2f, 20.3f, 20.4f, 25.2f, 25.4f, 25.5f}), (std::vector<int>{1, 1, 1, 1, 0, 0, 1, 1}))
      << "one attack starts the burst, three follow, then a pause of 5 s after the last";
  // With neither interval nor burst set there is no limit, not even for three attacks at the same
  // moment.
  t->burstCount = 0;
  EXPECT_EQ(series({30, 30, 30}), (std::vector<int>{1, 1, 1}));
}

// farDist is the least distance for this attack, not its reach. Each refusal below comes from one
// spoiled condition while the others still hold, so a 0 points to that condition alone.
TEST_F(Turret, ItShootsFromFarDistOnAtWhatItsGunFacesOutOfDeepWater) {
  loadOneRoom({});
  o_base_turret* t = turret("e_turret1", {10, -0.5f, 10});  // head yaw 0: the gun along +z
  o_person* p = target({10, -0.5f, 15});
  t->target = p;
  t->farDist = 5;
  EXPECT_EQ(SL_call(t, slot_base_turret_canShootPlayer), 1) << "exactly farDist away";
  t->farDist = 5.01f;
  EXPECT_EQ(SL_call(t, slot_base_turret_canShootPlayer), 0) << "0.01 nearer than farDist";
  t->farDist = 1;
  // Still 5 away, but along +x, a quarter turn off the gun. farDist was lowered to 1 first so that
  // the distance cannot be the reason.
  p->position = {15, -0.5f, 10};
  EXPECT_EQ(SL_call(t, slot_base_turret_canShootPlayer), 0) << "not where the gun points";
  p->position = {10, -0.5f, 15};
  p->wassertiefe = 0.7f;
  EXPECT_EQ(SL_call(t, slot_base_turret_canShootPlayer), 0) << "deeper than 0.6 in water";
  p->wassertiefe = 0.5f;
  EXPECT_EQ(SL_call(t, slot_base_turret_canShootPlayer), 1);
  t->farDist = -1;
  EXPECT_EQ(SL_call(t, slot_base_turret_canShootPlayer), 0) << "a turret that never shoots";
}

TEST_F(Turret, TheGunsPitchStaysWithinItsLimitsAndTheJointsTurnAtTheirSpeed) {
  loadOneRoom({});
  o_base_turret* t = turret();
  SL_curdeltatime = 0.1f;  // the frame time the turning takes its step from
  // The target is 10 below the turret's origin and only 0.5 ahead, which asks for a pitch far
  // steeper than the limit of 0.844 radians, about 48 degrees.
  o_person* below = target({10, 9.5f, 10.5f});
  t->target = below;
  // A speed of 100 over a frame of 0.1 s allows 10 radians in one call, so the joints arrive at
  // once. The answer 1 shows that resting on the limit counts as having arrived.
  t->rotateSpeed = 100;
  EXPECT_EQ(SL_call(t, slot_base_turret_turnTowardsTarget), 1);
  EXPECT_FLOAT_EQ(t->vars[1].value, -0.844f) << "a target straight below: the lowest pitch";
  // The step is now 0.3 * 0.1 = 0.03 radians of the roughly 1.57 needed, so the answer is 0: still
  // turning.
  t->rotateSpeed = 0.3f;
  below->position = {20, -0.5f, 10};  // a quarter turn to the side
  const float before = t->vars[0].value;
  EXPECT_EQ(SL_call(t, slot_base_turret_turnTowardsTarget), 0);
  EXPECT_NEAR(std::fabs(t->vars[0].value - before), 0.03f, 1e-5f) << "0.3 a second";
  // The frame time is a global, so it is put back to 0 and not left for the next test.
  SL_curdeltatime = 0;
}

TEST_F(Turret, TheTenthAimedShotHasHalfTheSpread) {
  loadOneRoom({});
  o_base_turret* t = turret();
  // The target lies straight along +z from the point the shot starts at, where the true yaw is 0.
  // The yaw that comes out is therefore the aim error alone.
  t->target = target({10, -0.5f, 30});
  t->aimError = 8;
  t->weaponSpeed = 0;
  r_vector from{10, -1.5f, 10};
  // Plays back one full draw in place of a random one, so the spread shows at its whole size. Each
  // call also counts as an aimed shot and raises shotsAimed.
  const auto yawWithFullDraw = [&] {
    const int draw[] = {32767};  // r = 1
    GLrandomPlayBack(draw);
    r_vector out{0, 0, 0};
    SL_call(t, slot_base_turret_getTargetAngle, from, out);
    return out.y;
  };
  const float first = yawWithFullDraw();
  EXPECT_EQ(t->shotsAimed, 1);
  // Writing the counter stands in for the shots between. The same full draw then turns the yaw by
  // 4 degrees where it was 8.
  t->shotsAimed = 10;
  const float tenth = yawWithFullDraw();
  EXPECT_NEAR(first, 8, 1e-3f) << "the whole error to the yaw";
  EXPECT_NEAR(tenth, 4, 1e-3f);
}

TEST_F(Turret, ItBreaksBelowMinusFortyAndIgnoresDamageAfterwards) {
  loadOneRoom({});
  o_base_turret* t = turret();
  // From a health of 100, 140 points leave exactly -40, the last value at which the turret still
  // holds.
  SL_call(t, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 140.0f, 0);
  EXPECT_FLOAT_EQ(t->health, -40);
  EXPECT_FALSE(t->stateCrc == GLcrc32("death")) << "exactly -40 holds";
  // The smallest further damage passes the limit. Health then goes to -6000 and not to -40.01, the
  // state becomes death, and inflictDamage leaves the health alone from then on.
  SL_call(t, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 0.01f, 0);
  EXPECT_FLOAT_EQ(t->health, -6000);
  EXPECT_TRUE(t->stateCrc == GLcrc32("death"));
  SL_call(t, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 50.0f, 0);
  EXPECT_FLOAT_EQ(t->health, -6000) << "damage after death is ignored";
}

TEST_F(Turret, FourCannonHitsShootTheCannonOffOnce) {
  loadOneRoom({});
  o_base_turret* t = turret("e_turret2");
  o_person* p = target({10, -0.5f, 20});
  t->target = p;
  // Three hits of kind 4 are counted but change nothing else about the cannon: farDist is still 1,
  // so the turret may go on shooting.
  for (int i = 0; i < 3; ++i) SL_call(t, slot_base_inflictDamage, static_cast<TXslObject*>(p), 1.0f, 4);
  EXPECT_EQ(t->cannonHits, 3);
  EXPECT_EQ(t->farDist, 1.0f);
  SL_call(t, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 1.0f, 0);
  EXPECT_EQ(t->cannonHits, 3) << "only hits of kind 4 count";
  SL_call(t, slot_base_inflictDamage, static_cast<TXslObject*>(p), 1.0f, 4);
  // At the fourth hit the counter goes to -100, far away from four, so the next hit does not shoot
  // the cannon off again. farDist becomes -1, the value with which canShootPlayer refuses.
  EXPECT_EQ(t->cannonHits, -100);
  EXPECT_EQ(t->farDist, -1.0f);
  EXPECT_TRUE(t->w40 & 0x10) << "the cannon's group 4 taken out of the drawing";
  EXPECT_EQ(t->w33[0], 0) << "the word beside it stays as it was";
  EXPECT_EQ(turretSounds(), std::vector<uint32_t>{0x2000100Bu});
  EXPECT_EQ(SL_call(t, slot_base_turret_canShootPlayer), 0) << "no further shot";
  SL_call(t, slot_base_inflictDamage, static_cast<TXslObject*>(p), 1.0f, 4);
  EXPECT_EQ(turretSounds().size(), 1u) << "shot off once";
  // Six hits of 1 point each leave 100 - 6 = 94. The hit of kind 0 and the one that took the
  // cannon off are among them.
  EXPECT_FLOAT_EQ(t->health, 94) << "each hit still takes its damage";
}

// Broken, a kind leaves its own debris set, or the smaller set once its cannon is off; the cannon's own pieces fly
// when it comes off.
TEST_F(Turret, DestroyedItBreaksIntoItsDebrisOrTheSmallerSetWithoutItsCannon) {
  loadOneRoom({});
  SLregisterExplosion();
  const struct {
    const char* kind;
    bool cannonOff;
    std::vector<uint32_t> cannonPieces, debris;  // the models of the pieces, in order
  } rows[] = {
      {"e_turret1", false, {}, {0xA000E102u, 0xA000E103u, 0xA000E104u, 0xA000E105u}},
      {"e_turret2", false, {}, {0xA000E112u, 0xA000E113u, 0xA000E114u, 0xA000E115u}},
      {"e_turret3", false, {}, {0xA000E122u, 0xA000E123u, 0xA000E124u, 0xA000E125u}},
      {"e_turret1", true, {0xA0002300u, 0xA0002301u, 0xA000E105u}, {0xA0002300u, 0xA0002301u}},
      {"e_turret2",
       true,
       {0xA0002300u, 0xA0002301u, 0xA0002302u, 0xA000E115u},
       {0xA0002300u, 0xA0002301u, 0xA0002302u}},
      {"e_turret3",
       true,
       {0xA0002300u, 0xA0002301u, 0xA0002302u, 0xA0002303u, 0xA000E125u},
       {0xA0002300u, 0xA0002301u, 0xA0002302u, 0xA0002303u}},
  };
  // Relies on new pieces standing at the end of objectsOf, from the given index on. The models are
  // sorted, so the rows list them by rising id, whatever order they were made in.
  const auto newPieces = [&](size_t from) {
    std::vector<uint32_t> models;
    const std::vector<TXslObject*> pieces = objectsOf("broeselshot2");
    for (size_t i = from; i < pieces.size(); ++i)
      models.push_back(uint32_t(static_cast<o_baseshot*>(pieces[i])->model));
    std::sort(models.begin(), models.end());
    return models;
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.kind) + (r.cannonOff ? " without its cannon" : " whole"));
    o_base_turret* t = turret(r.kind);
    size_t before = objectsOf("broeselshot2").size();
    if (r.cannonOff)
      for (int i = 0; i < 4; ++i) SL_call(t, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 1.0f, 4);
    // A whole turret has lost nothing at this point, so its rows expect an empty list here.
    EXPECT_EQ(newPieces(before), r.cannonPieces);
    // Counted again, so that the cannon's pieces are not taken for debris below.
    before = objectsOf("broeselshot2").size();
    // 200 points take an untouched turret from 100 to -100, well below -40. The four cannon hits
    // before it cost only 1 point each and cannot break it themselves.
    SL_call(t, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 200.0f, 0);
    EXPECT_TRUE(t->stateCrc == GLcrc32("death"));
    EXPECT_EQ(newPieces(before), r.debris);
    for (TXslObject* piece : objectsOf("broeselshot2")) SL_die(piece);
    SL_die(t);
  }
}

// Its cannon shot off, the cannon's pieces fly from where the gun sits in the game's figure (the gun part's origin,
// 0.7 above the mount and 0.1 ahead, turned with the turret), not from the turret's origin.
TEST_F(Turret, ShotOffTheCannonsPiecesFlyFromWhereTheGunSat) {
  loadOneRoom({});
  testsupport::serveModelText(models_, std::string(QUELM_SOURCE_DIR) + "/content/models/turrets.txt");
  for (const float yaw : {0.0f, 90.0f}) {
    SCOPED_TRACE(yaw);
    o_base_turret* t = turret("e_turret1", {10, -0.5f, 10}, 0xA000FC70u);
    // No step runs between here and the hits, so the turret keeps this yaw and the position it was
    // made at.
    t->angles.y = yaw;
    const size_t before = objectsOf("broeselshot2").size();
    for (int i = 0; i < 4; ++i) SL_call(t, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 1.0f, 4);
    const std::vector<TXslObject*> pieces = objectsOf("broeselshot2");
    // Without a new piece the loop below would check nothing and the test would pass.
    ASSERT_GT(pieces.size(), before);
    const float a = yaw * 0.017453292f;
    // The gun's offset turned by the yaw: at 0 it is (0, -0.7, 0.1), at 90 it is (0.1, -0.7, 0).
    const CXvec3 gun = t->position + CXvec3{0.1f * std::sin(a), -0.7f, 0.1f * std::cos(a)};
    for (size_t i = before; i < pieces.size(); ++i) {
      const CXvec3 d = static_cast<const o_baseshot*>(pieces[i])->position - gun;
      EXPECT_LT(std::sqrt(d * d), 1e-3f) << "piece " << i - before;
    }
    for (TXslObject* piece : pieces) SL_die(piece);
    SL_die(t);
  }
}

// What the turret sees: either cone failing hides the player.
TEST_F(Turret, EitherConeFailingHidesThePlayer) {
  loadOneRoom({});
  o_base_turret* t = turret();  // looking along +z from (10, -0.5, 10)
  // A cone is given as a cosine, so -1 leaves it open to every direction. In each hidden row one
  // cone is open and the other stands at 0.5, which is 60 degrees off its axis. The target 10 to
  // the side and 0.5 ahead is about 87 degrees off, so only the cone across can refuse it.
  const struct {
    const char* what;
    float across, upDown;
    CXvec3 at;
    bool seen;
  } rows[] = {
      {"ahead", 0.5f, 0.5f, {10, -0.5f, 20}, true},
      {"to the side: the cone across fails", 0.5f, -1, {20, -0.5f, 10.5f}, false},
      {"high above: the cone up and down fails", -1, 0.5f, {10, -40, 11}, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    t->viewHorCos = r.across;
    t->viewVertCos = r.upDown;
    o_person* p = target(r.at);
    EXPECT_EQ(SL_call(t, slot_base_turret_canSeeBase, static_cast<TXslObject*>(p)), int(r.seen));
    SL_die(p);
  }
}

// Asleep, it looks every 3-4 s; seeing the player wakes it and fires the activation list once. The sight list fires
// once, with the player as activator, when it next finds him without a target; a floor turret takes its fixed flags
// only after landing and 4 s.
TEST_F(Turret, SeeingThePlayerWakesItAndFiresItsListsOnce) {
  loadOneRoom({});
  o_base_turret* t = turret();
  // With both cones wide open, seeing the player does not depend on where he stands around the
  // turret.
  t->viewHorCos = t->viewVertCos = -1;
  // Each list gets one target named after the list, so the records tell which of the two fired.
  for (const char* list : {"sight", "activation"}) {
    r_trigStruct& r = (std::string(list) == "sight" ? t->sightTargets : t->activationTargets).push();
    r.target = trigtest::makeObject(list);
    r.mode = 3;
  }
  trigtest::done().clear();
  step();  // start: to sleep
  ASSERT_TRUE(t->stateCrc == GLcrc32("deactivated"));
  // Twenty steps with nobody to see: the turret must stay asleep, and the time asleep stays under
  // 4 s, so landing alone does not bring the fixed flags.
  for (int i = 0; i < 20; ++i) {
    t->flags |= 0x20000u;  // landed
    step();
  }
  EXPECT_FALSE(t->flags & 0x40) << "not yet 4 s asleep: no fixed flags";
  EXPECT_TRUE(t->stateCrc == GLcrc32("deactivated"));
  o_person* p = target({10, -0.5f, 20});
  // The turret finds the player through slot 0 of the clock, not through a field of its own. Until
  // this line there is nobody for it to notice.
  clock_->slots[0] = p;
  // It looks only now and then, so the loop steps until it wakes and gives up after 30 steps. The
  // state check below fails if it is still asleep by then.
  for (int i = 0; i < 30 && t->stateCrc == GLcrc32("deactivated"); ++i) {
    t->flags |= 0x20000u;
    step();
  }
  EXPECT_EQ(t->flags & 0x42, 0x42u) << "landed and past 4 s";
  EXPECT_FALSE(t->stateCrc == GLcrc32("deactivated"));
  EXPECT_EQ(t->target.get(), p);
  // The entry has no "by" part, so the activation list fires without an activator. The sight list
  // has not fired yet.
  EXPECT_EQ(trigtest::done(), std::vector<std::string>{"activation:3"});
  trigtest::done().clear();
  // Losing the player twice gives the sight list two chances to fire, and only one may be used.
  // The activation list must stay silent in both rounds.
  for (int round = 0; round < 2; ++round) {
    t->target = nullptr;  // lost him
    for (int i = 0; i < 60; ++i) step();
  }
  EXPECT_EQ(trigtest::done(), std::vector<std::string>{"sight:3 by " + GLtrigName(p)}) << "once, with the player";
}

// A turret on any mount fires from its figure's muzzle on the open side of the mount: under a ceiling, beside a
// wall. Before, every shot left from the upright eye offset, inside the ceiling or wall a hanging turret is fixed to.
TEST_F(Turret, EachMountFiresFromTheMuzzleOnTheOpenSideOfItsMount) {
  loadOneRoom({});
  SLregisterShotsEnemy();
  testsupport::serveModelText(models_, std::string(QUELM_SOURCE_DIR) + "/content/models/turrets.txt");
  // Up is negative y, so the open way is (0, -1, 0) for the floor mount and (0, 1, 0) for the
  // ceiling.
  const struct {
    int mount;
    CXvec3 open;  // the way from the mount into the room
  } rows[] = {{0, {0, -1, 0}}, {1, {0, 1, 0}}, {2, {0, 0, 1}}, {3, {0, 0, -1}}, {4, {1, 0, 0}}, {5, {-1, 0, 0}}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mount);
    o_base_turret* t = turret("e_turret1", {10, -0.5f, 10}, 0xA000FC70u);
    t->mount = r.mount;
    step();  // start: the mount's turn and shift
    // createShotFar is called here without playFarAttackAnimation, which would choose the
    // sequence, so the sequence is set by hand.
    t->currentAnim = int32_t(GLcrc32("schuss"));
    SL_call(t, slot_base_turret_createShotFar);
    const std::vector<TXslObject*> shots = objectsOf("shot_bishop_gelb");
    ASSERT_EQ(shots.size(), 1u);
    // Measured from the position after the start step, which has already moved the turret for its
    // mount.
    const CXvec3 away = static_cast<const o_baseshot*>(shots[0])->position - t->position;
    // The product is a dot product: how far the shot lies along the open way. On mount 1 that is
    // simply away.y.
    EXPECT_GT(away * r.open, 0.5f) << "the muzzle stands out of the mount";
    EXPECT_LT(std::sqrt(away * away), 2.0f) << "on the figure";
    // The next row's turret and shot on their own; the room's objects (the fixture's clock among them) stay.
    SL_die(shots[0]);
    SL_die(t);
  }
}

// The game's turret figures (content/models/turrets.txt), under their own and their smaller ids: each sequence a kind
// fires has a shot mark, each barrel its muzzle point, and the gun is the group the hide mask takes out.
TEST_F(Turret, EachTurretsFigureFiresFromEachBarrelAndCanLoseItsCannon) {
  loadOneRoom({});
  testsupport::serveModelText(models_, std::string(QUELM_SOURCE_DIR) + "/content/models/turrets.txt");
  const struct {
    const char* kind;
    uint32_t model;
    unsigned barrels;
  } rows[] = {{"e_turret1", 0xA000FC70u, 1}, {"e_turret2", 0xA000FC71u, 2}, {"e_turret3", 0xA000FC72u, 3}};
  for (const auto& r : rows) {
    // The smaller figure's id is 20 below the turret's own, so e_turret1 is tried as 0xA000FC70
    // and 0xA000FC5C.
    for (const uint32_t model : {r.model, r.model - 20}) {
      SCOPED_TRACE(std::string(r.kind) + " " + std::to_string(model));
      o_base_turret* t = turret(r.kind, {10, -0.5f, 10}, model);
      // The chosen sequence can depend on a random draw, so twelve seeds are tried. currentAnim is
      // cleared each time, so a sequence left from the last round cannot pass for a new choice.
      for (unsigned seed = 1; seed <= 12; ++seed) {
        GLrandomSeed(seed);
        t->currentAnim = 0;
        SL_call(t, slot_base_turret_playFarAttackAnimation);
        float start = 0, end = 0;
        unsigned flags = 0;
        ASSERT_TRUE(GLspr3GetSequence(model, uint32_t(t->currentAnim), start, end, flags));
        EXPECT_EQ(GLspr3CountShots(model, start, end), 1);
      }
      // Muzzle points are numbered from 0, and those past the last barrel must be missing:
      // e_turret2 has 0 and 1 but not 2.
      for (unsigned point = 0; point < 3; ++point)
        EXPECT_EQ(GLspr3DoesCheckExist(model, 0, point), point < r.barrels) << "muzzle " << point;
      const CXspr3View v = GLspr3GetSpr3(model);
      bool cannonGroup = false;
      // Group 4 answers to bit 0x10 of w40, the bit that the fourth cannon hit sets.
      for (uint32_t slot = 0; slot < v.meshCount(); ++slot) cannonGroup = cannonGroup || v.meshGroup(slot) == 4;
      EXPECT_TRUE(cannonGroup);
      SL_die(t);
    }
  }
  // The captain's turret (content/models/bosses.txt) loses its two barrels the same way.
  testsupport::serveModelText(models_, std::string(QUELM_SOURCE_DIR) + "/content/models/bosses.txt");
  const CXspr3View captain = GLspr3GetSpr3(0xA000C901u);
  unsigned cannonSlots = 0, otherSlots = 0;
  for (uint32_t slot = 0; slot < captain.meshCount(); ++slot)
    ++(captain.meshGroup(slot) == 4 ? cannonSlots : otherSlots);
  EXPECT_GT(cannonSlots, 0u) << "the captain's turret has barrels in the hide mask's group";
  EXPECT_GT(otherSlots, 0u) << "and a body that stays";
  // These are the first and the last piece of the debris set each kind leaves when it breaks
  // whole. Their entries must be found under these ids.
  for (const uint32_t piece : {0xA000E102u, 0xA000E105u, 0xA000E112u, 0xA000E115u, 0xA000E122u, 0xA000E125u}) {
    unsigned kind = 0, cls = 0;
    EXPECT_TRUE(GLbitGetType(piece, 0, &kind, &cls)) << "the debris " << std::hex << piece;
  }
}

}  // namespace turret_test
