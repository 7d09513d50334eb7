// The hunter: equipping by type, the weapon choice by distance and what it carries, the weapon change making and
// destroying the weapon object, pickups of ammunition, weapons and balls, the level's weapon keys, and the legs
// taking their upper body and weapon with them.
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/enemies/sl_e_hunter.h"
#include "game/scripts/enemies/sl_enemy_factory.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/player/sl_items.h"
#include "game/scripts/shots/sl_shots_enemy.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "level_fx_fixture.h"
#include "model/xspr3_anim.h"
#include "quelm_paths.h"
#include "support/model_text.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"
#include "tools/lib/model/spr3_text.h"

namespace hunter_test {

// The upper body's model is the legs' id minus one. The other legs ids therefore lie two apart,
// which leaves each a free id below it.
constexpr uint32_t kHunterLegsModel = 0xA000FC46u;
constexpr uint32_t kWalkingLegsModel = 0x00307F01u, kNoRunLegsModel = 0x00307F03u, kNoTrotLegsModel = 0x00307F05u;

// Legs that note the goodie searches the hunter sends itself (kind 1: a weapon search), find the kinds a test
// names 5 units ahead, and have room to jump when a test says so.
struct o_huntertest_legs : o_e_hunter {};
// The three switches below are function-local statics because the class methods that use them are
// free functions without access to the fixture. SetUp resets them.
std::vector<int>& goodieSearches() {
  static std::vector<int> s;
  return s;
}
std::vector<int>& goodiesFound() {
  static std::vector<int> s;
  return s;
}
bool& roomToJump() {
  static bool room = false;
  return room;
}
// Replaces the path search. The kind is noted before the outcome is known, so failed searches show
// up too and a test can check their order. A kind not listed in goodiesFound() returns 0 and
// leaves the goal alone.
int fC_huntertest_legs_navFindPathGoodie(o_huntertest_legs* self, int kind) {
  goodieSearches().push_back(kind);
  if (std::find(goodiesFound().begin(), goodiesFound().end(), kind) == goodiesFound().end()) return 0;
  self->goodieGoal = self->position + CXvec3{0, 0, 5};
  return 1;
}
// Replaces the game's own check for room, so that jumping depends on the test's switch and not on
// the level around the hunter.
int fB_huntertest_legs_canJump(o_huntertest_legs*) { return roomToJump() ? 1 : 0; }

struct o_huntertest_target : o_person {};
// Makes a person with the plain legs figure. The hunter needs a living target at a known distance,
// and this one brings no enemy behaviour of its own.
o_huntertest_target* hunterTargetInit(o_huntertest_target* self, r_vector& at) {
  fE_person__666init(self, int(kHunterLegsModel), at, 0);
  return self;
}

class Hunter : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    SLregisterHunter();
    SLregisterShotsEnemy();
    // The class registry outlives a single test, so the two test classes are added once. Looking
    // for the first is enough, since both are added together.
    if (!GLslcppClassFind(GLcrc32("huntertest_legs"))) {
      SLclass<o_huntertest_legs, o_e_hunter>("huntertest_legs", 3)
          .method<&fC_huntertest_legs_navFindPathGoodie>(slot_baseenemy_navFindPathGoodie)
          .method<&fB_huntertest_legs_canJump>(slot_baseenemy_canJump)
          .add();
      SLclass<o_huntertest_target, o_person>("huntertest_target", 3).init<&hunterTargetInit>().add();
    }
    tools::Spr3Builder m;
    // One box with a single frame, no sequences and no firing marks serves as legs, upper body and
    // each weapon. Tests that need marks or real sequences serve the game's figures over it.
    m.box({-0.5f, -1.8f, -0.5f}, {0.5f, 0, 0.5f});
    m.frame({0.0f, {}});
    const tools::Bytes figure = m.build();
    models_.spr3(kHunterLegsModel, figure);
    models_.spr3(kHunterLegsModel - 1, figure);
    for (const int w : kHunterWeaponNumbers) models_.spr3(GLhunterWeaponModel(w), figure);
    // Legs with every sequence their walk and their getting up play, and two lacking the run or the trots.
    const std::vector<uint32_t> walking = {kHunterRun,          kHunterTrot,    kHunterTrotRepulsor, kHunterWalk,
                                           kHunterWalkRepulsor, kHunterStandup, kHunterJumps[0],     kHunterJumps[1],
                                           0xC89AD6D7u,         0xAFA3C774u};
    // Gives the walking sequences less the named ones, so a test can see what the legs fall back
    // to when their figure lacks a gait.
    const auto without = [&](std::vector<uint32_t> gone) {
      std::vector<uint32_t> kept;
      for (const uint32_t id : walking)
        if (std::find(gone.begin(), gone.end(), id) == gone.end()) kept.push_back(id);
      return kept;
    };
    legsFigure(kWalkingLegsModel, walking, figure);
    legsFigure(kNoRunLegsModel, without({kHunterRun}), figure);
    legsFigure(kNoTrotLegsModel, without({kHunterRun, kHunterTrot, kHunterTrotRepulsor}), figure);
    // Clears what an earlier test left in the statics, and the fixed seed makes random choices
    // repeat from run to run.
    goodieSearches().clear();
    goodiesFound().clear();
    roomToJump() = false;
    GLrandomSeed(60);
  }
  // The objects are destroyed first, while the base fixture they were made in still stands.
  void TearDown() override {
    GLslcppDestroyAllObjects();
    LevelFx::TearDown();
  }
  // The default class has the replaced path search and jump check; "e_hunter" gives the game's own
  // legs. Making the legs also makes their upper body.
  o_e_hunter* hunter(const char* cls = "huntertest_legs", CXvec3 at = {10, -0.5f, 10},
                     uint32_t model = kHunterLegsModel) {
    r_vector p{at.x, at.y, at.z};
    return static_cast<o_e_hunter*>(SL_newByName<r_vector&, int, int>(cls, p, int(model), 1));
  }
  // A legs figure with these sequences (half a second apart) and the plain upper body one id below.
  void legsFigure(uint32_t id, const std::vector<uint32_t>& sequences, const tools::Bytes& upper) {
    tools::Spr3Builder legs;
    legs.box({-0.5f, -1.8f, -0.5f}, {0.5f, 0, 0.5f});
    // Frames lie a tenth of a second apart, five to a sequence plus a closing one: ten sequences
    // give 51 frames, from 0 to 5.0 seconds.
    for (int i = 0; i <= int(sequences.size()) * 5; ++i) legs.frame({float(i) / 10.0f, {}});
    // Sequence i runs from i / 2 to i / 2 + 0.4, so the third one lasts from 1.0 to 1.4 seconds
    // and none touches its neighbour.
    for (size_t i = 0; i < sequences.size(); ++i) legs.sequence(sequences[i], float(i) / 2, float(i) / 2 + 0.4f, 0);
    models_.spr3(id, legs.build());
    models_.spr3(id - 1, upper);
  }
  o_e_hunter* walkingHunter() { return hunter("huntertest_legs", {10, -0.5f, 10}, kWalkingLegsModel); }
  static o_e_hunter_oben* oben(const o_e_hunter* h) { return static_cast<o_e_hunter_oben*>(h->oben.get()); }
  // The upper body must exist, as its weapon is read without a check. The result is null when the
  // hand is empty.
  static o_base* weaponObject(const o_e_hunter* h) { return static_cast<o_base*>(oben(h)->waffe.get()); }
  // A living target `distance` units ahead of the hunter.
  void targetAt(o_e_hunter* h, float distance) {
    r_vector p{h->position.x, h->position.y, h->position.z + distance};
    h->target = SL_newByName<r_vector&>("huntertest_target", p);
  }
  // The level loader passes an entity through the clock object's entity field. Setting the index
  // here lets fC_modifyEnemy read the keys of the entity with that name.
  TXslObject* loaderAt(const char* name) {
    clock_->entity = fB_findEntityIndexByName(name);
    return clock_;
  }
  tools::Spr3TestEntries models_;
};

// ---------------------------------------------------------------- construction and equipment

TEST_F(Hunter, TheLegsCarryAnUpperBodyOneModelBelowTheirsWithoutAWeaponAndWithAllPickupsAllowed) {
  // Uses the game's own class, because the starting values are checked here and not the test's
  // replacements.
  o_e_hunter* h = hunter("e_hunter");
  o_e_hunter_oben* o = oben(h);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->model, int(kHunterLegsModel - 1));
  EXPECT_EQ(h->objects[0].get(), static_cast<TXslObject*>(o)) << "drawn and moved along as the legs' attachment";
  EXPECT_EQ(o->owner.get(), static_cast<TXslObject*>(h));
  EXPECT_EQ(o->weapon, 0);
  EXPECT_EQ(o->waffe.get(), nullptr);
  // 7 is bits 1, 2 and 4 together. Bit 1 lets it take balls and bit 4 ammunition, as the test of
  // the pickup flags shows.
  EXPECT_EQ(h->pickupFlags, 7);
  EXPECT_EQ(h->farDist, -1);
  EXPECT_EQ(h->nearDist, -1);
  EXPECT_EQ(h->throwDist, -1);
}

TEST_F(Hunter, AddWeaponPutsEachTypeInHandWithItsAmmunitionAndMakesItsObject) {
  // "owned" is a mask of carried weapons while "inHand" is a weapon number. The two agree for
  // types 1 to 4, 6 and 7, but type 5 is number 12 and has the bit 0x40.
  struct Row {
    int type, value, kind;
    int owned, inHand, ammoA, ammoB, ammoC;
    int launcher[4];
  } rows[] = {
      {1, 30, 0, 0x01, 1, 30, 0, 0, {}},
      {2, 31, 0, 0x02, 2, 0, 31, 0, {}},
      {3, 32, 0, 0x04, 4, 32, 0, 0, {}},
      {4, 33, 0, 0x08, 8, 0, 33, 0, {}},
      {5, 34, 0, 0x40, 12, 0, 0, 34, {}},  // weapon 12 carries a bit of its own, not 4 and 8
      {6, 35, 1, 0x10, 16, 0, 0, 0, {35, 0, 0, 0}},
      {6, 36, 3, 0x10, 16, 0, 0, 0, {0, 0, 36, 0}},
      {6, 37, 4, 0x10, 16, 0, 0, 0, {0, 0, 0, 37}},
      {6, 38, 5, 0x10, 16, 0, 0, 0, {}},  // no such projectile kind: nothing stored
      {7, 39, 0, 0x20, 32, 0, 0, 0, {}},
      {8, 40, 0, 0x00, 0, 0, 0, 0, {}},  // not a type
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("type " + std::to_string(r.type) + " kind " + std::to_string(r.kind));
    // A new hunter for each row keeps the weapons and ammunition of earlier rows out of the
    // comparison.
    o_e_hunter* h = hunter();
    fE_addWeapon(r.type, r.value, r.kind, h);
    const o_e_hunter_oben* o = oben(h);
    EXPECT_EQ(o->ownedWeapons, r.owned);
    EXPECT_EQ(o->weapon, r.inHand);
    EXPECT_EQ(o->ammoA, r.ammoA);
    EXPECT_EQ(o->ammoB, r.ammoB);
    EXPECT_EQ(o->ammoC, r.ammoC);
    // Launcher kinds count from 1 and the array from 0, so kind 3 is found at index 2.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(o->launcherAmmo[k], r.launcher[k]) << "launcher kind " << k + 1;
    const o_base* w = weaponObject(h);
    if (r.inHand) {
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(uint32_t(w->model), GLhunterWeaponModel(r.inHand));
      EXPECT_EQ(oben(h)->objects[0].get(), oben(h)->waffe.get()) << "the weapon hangs on the upper body";
    } else {
      EXPECT_EQ(w, nullptr);
    }
  }
}

TEST_F(Hunter, TypeZeroDropsWhatItCarriesAndANewWeaponReplacesTheOldObject) {
  o_e_hunter* h = hunter();
  fE_addWeapon(1, 10, 0, h);
  // A handle is kept instead of a pointer: it resolves to null once the object is gone, whereas a
  // pointer would dangle.
  const uint32_t first = SL_handle(oben(h)->waffe.get());
  fE_addWeapon(2, 10, 0, h);
  // 0x03 is 0x01 and 0x02 together: the new weapon takes the hand, but the first stays owned.
  EXPECT_EQ(oben(h)->ownedWeapons, 0x03);
  step(33);
  EXPECT_EQ(SL_resolve(first), nullptr) << "the first weapon object is gone";
  EXPECT_EQ(uint32_t(weaponObject(h)->model), GLhunterWeaponModel(2));
  // Type 0 adds nothing and clears the mask of owned weapons.
  fE_addWeapon(0, 0, 0, h);
  EXPECT_EQ(oben(h)->ownedWeapons, 0);
}

TEST_F(Hunter, EachSequenceOfTheLegsTellsTheUpperBodyWhatTheyDo) {
  o_e_hunter* h = hunter();
  o_e_hunter_oben* o = oben(h);
  r_vector from{0, 0, 1};
  const struct {
    const char* what;
    std::function<void()> play;
    int action;
  } rows[] = {
      {"a near attack", [&] { SL_call(h, slot_baseenemy_playNearAttackAnimation); }, kHunterActionNear},
      {"standing", [&] { SL_call(h, slot_baseenemy_playStandingAnimation); }, 0},
      {"a hit", [&] { SL_call(h, slot_baseenemy_playHitAnimation, from, 5.0f); }, kHunterActionHit},
      {"idle", [&] { SL_call(h, slot_baseenemy_playIdleAnimation); }, 0},
      {"the fall", [&] { SL_call(h, slot_baseenemy_playDyingAnimation, from, 5.0f); }, kHunterActionDyingAnim},
      {"standing up", [&] { SL_call(h, slot_baseenemy_playStandupAnimation); }, 0},
  };
  for (const auto& r : rows) {
    // No row expects -1, so a sequence that failed to report to the upper body would leave it
    // standing and be noticed, even where 0 is expected.
    o->action = -1;
    r.play();
    EXPECT_EQ(o->action, r.action) << r.what;
  }
}

TEST_F(Hunter, TheUpperBodyLiesWithTheLegsAndGoesBackToWorkWhenTheyStandUp) {
  o_e_hunter* h = hunter();
  o_e_hunter_oben* o = oben(h);
  // Without a target the upper body stays dormant, so it gets one before its working state is
  // checked.
  targetAt(h, 10);
  step(33);
  step(33);
  ASSERT_TRUE(GLenemyInState(o, "activate"));
  h->wakeDistance = 100;  // the target stays near enough to keep it lying
  SL_stateset(h, GLcrc32("lookdead"));
  // The legs take up the new state first and the upper body follows, hence two steps before both
  // are checked.
  step(33);
  step(33);
  EXPECT_EQ(o->action, kHunterActionLying);
  EXPECT_TRUE(GLenemyInState(o, "lookdead"));
  // This call sets the upper body's action back to 0, and on its next step it leaves "lookdead"
  // for "activate".
  SL_call(h, slot_baseenemy_playStandupAnimation);
  step(33);
  EXPECT_TRUE(GLenemyInState(o, "activate"));
}

// ---------------------------------------------------------------- weapon choice

struct ChoiceRow {
  // A row puts the upper body's stores in a given state and names the weapon that must come out.
  // Owned weapons are given as bits and chosen ones as numbers, so owned 0x40 answers with 12.
  const char* what;
  float distance;
  int owned;  // weapon bits as the upper body keeps them
  int inHand;
  int ammoA, ammoB, ammoC;
  int launcher[4];
  int chosen;        // 0: nothing, the hunter looks for a weapon
  int launcherKind;  // the kind the launcher takes (0: not asked)
};

// The distances 40, 10 and 3 stand for the far, middle and near bands. A band with nothing usable
// hands on to another: near to middle, and far and middle to each other. Weapons 1 and 4 share
// ammoA, 2 and 8 share ammoB, and 12 uses ammoC.
TEST_F(Hunter, TheWeaponIsChosenByTheTargetsDistanceWhatItCarriesAndItsAmmunition) {
  const ChoiceRow rows[] = {
      {"far: the launcher with ammunition", 40, 0x10 | 0x40, 0, 0, 0, 5, {0, 0, 1, 0}, 16, 0},
      {"far: weapon 12 when the launcher is empty", 40, 0x10 | 0x40, 0, 0, 0, 5, {}, 12, 0},
      {"far: weapons 4 and 8 do not make weapon 12", 40, 0x04 | 0x08, 0, 1, 0, 5, {}, 4, 0},
      {"far: nothing far, the middle band is tried", 40, 0x02, 0, 0, 3, 0, {}, 2, 0},
      {"middle: 2 before 4, 8 and 1", 10, 0x0F, 0, 1, 1, 0, {}, 2, 0},
      {"middle: 4 when 2 has no ammunition", 10, 0x0F, 0, 1, 0, 0, {}, 4, 0},
      {"middle: 1 alone", 10, 0x01, 0, 1, 0, 0, {}, 1, 0},
      {"middle: the step of the weapon in hand ends the search, far follows", 10, 0x05 | 0x40, 4, 0, 0, 2, {}, 12, 0},
      {"middle: nothing with ammunition falls to far", 10, 0x01 | 0x10, 0, 0, 0, 0, {0, 1, 0, 0}, 16, 0},
      {"near: the repulsor", 3, 0x20 | 0x01, 0, 5, 0, 0, {}, 32, 0},
      {"near: no repulsor, the middle band", 3, 0x08, 0, 0, 2, 0, {}, 8, 0},
      {"launcher in hand: kind 2 first", 40, 0x10, 16, 0, 0, 0, {1, 1, 1, 1}, 16, 2},
      {"launcher in hand: then 3", 40, 0x10, 16, 0, 0, 0, {1, 0, 1, 1}, 16, 3},
      {"launcher in hand: then 1", 40, 0x10, 16, 0, 0, 0, {1, 0, 0, 1}, 16, 1},
      {"launcher in hand: then 4", 40, 0x10, 16, 0, 0, 0, {0, 0, 0, 1}, 16, 4},
      {"nothing carried: a weapon search", 10, 0, 0, 0, 0, 0, {}, 0, 0},
      {"only empty weapons: a weapon search", 40, 0x01 | 0x02, 0, 0, 0, 0, {}, 0, 0},
  };
  for (const ChoiceRow& r : rows) {
    SCOPED_TRACE(r.what);
    goodieSearches().clear();
    o_e_hunter* h = hunter();
    targetAt(h, r.distance);
    o_e_hunter_oben* o = oben(h);
    // The fields are written directly, not through fE_addWeapon, which would put the added weapon
    // in hand and make its object. This way any mix of weapon in hand, owned weapons and
    // ammunition can be set up.
    o->ownedWeapons = r.owned;
    o->weapon = r.inHand;
    o->ammoA = r.ammoA;
    o->ammoB = r.ammoB;
    o->ammoC = r.ammoC;
    for (int k = 0; k < 4; ++k) o->launcherAmmo[k] = r.launcher[k];
    EXPECT_EQ(SL_call(o, slot_e_hunter_oben_check_waffe), r.chosen);
    // A choice other than the weapon in hand is stored as the next weapon and starts the change.
    // When the choice is already in hand, there is nothing to change and neither is checked.
    if (r.chosen && r.chosen != r.inHand) {
      EXPECT_EQ(o->nextWeapon, r.chosen);
      EXPECT_TRUE(GLenemyInState(o, "change_weapon"));
    }
    // With the launcher in hand the kind is settled too. The order is 2, 3, 1, 4, so with one
    // round each of kinds 1, 3 and 4 it takes 3.
    if (r.launcherKind) {
      EXPECT_EQ(o->launcherKind, r.launcherKind);
    }
    // Kind 1 is the weapon search. It may be sent only when no weapon was chosen, and then exactly
    // once.
    EXPECT_EQ(goodieSearches(), r.chosen ? std::vector<int>{} : std::vector<int>{1}) << "mode 35 looks for a weapon";
  }
}

TEST_F(Hunter, AnEmptyLauncherInHandMarksTheFarAmmunitionGoneAndTheUpperBodyHolstersIt) {
  o_e_hunter* h = hunter();
  targetAt(h, 40);
  o_e_hunter_oben* o = oben(h);
  // A launcher with 0 rounds: it is owned and in hand, but no kind can be fired.
  fE_addWeapon(6, 0, 1, h);
  EXPECT_EQ(SL_call(o, slot_e_hunter_oben_waffeWeit), 0);
  EXPECT_TRUE(o->upperFlags & kHunterNoFarAmmo);
  // The flag set above makes the next think put the weapon away. The legs then have no far
  // distance and a near distance of 2, which leaves them their kick.
  SL_call(o, slot_e_hunter_oben_think);
  step(33);
  EXPECT_TRUE(GLenemyInState(o, "hidden_weapon"));
  EXPECT_EQ(o->weapon, 0);
  EXPECT_EQ(o->waffe.get(), nullptr);
  EXPECT_EQ(h->farDist, -1);
  EXPECT_FLOAT_EQ(h->nearDist, 2.0f);
}

TEST_F(Hunter, ChangingWeaponsHolstersThenDrawsTheNewObjectAndSetsTheLegsShootingDistance) {
  // Three weapons are given, the last of them number 4, so that is in hand. At distance 3 the
  // repulsor is preferred, which forces a real change.
  o_e_hunter* h = hunter();
  targetAt(h, 10);
  fE_addWeapon(1, 5, 0, h);
  fE_addWeapon(7, 0, 0, h);
  fE_addWeapon(3, 5, 0, h);  // 4 in hand; near the repulsor is the choice
  o_e_hunter_oben* o = oben(h);
  const uint32_t old = SL_handle(o->waffe.get());
  h->target = nullptr;
  targetAt(h, 3);
  EXPECT_EQ(SL_call(o, slot_e_hunter_oben_check_waffe), 32);
  // The change runs through several states, so up to four steps are allowed. The loop ends as soon
  // as the upper body is back in "activate".
  for (int i = 0; i < 4 && !GLenemyInState(o, "activate"); ++i) step(33);
  EXPECT_TRUE(GLenemyInState(o, "activate"));
  EXPECT_EQ(o->weapon, 32);
  EXPECT_EQ(SL_resolve(old), nullptr);
  ASSERT_NE(o->waffe.get(), nullptr);
  EXPECT_EQ(uint32_t(weaponObject(h)->model), GLhunterWeaponModel(32));
  EXPECT_EQ(h->farDist, -1) << "the repulsor does not shoot";
  targetAt(h, 40);
  EXPECT_EQ(SL_call(o, slot_e_hunter_oben_check_waffe), 0) << "far, with the repulsor in hand, nothing else is tried";
  // Back in the middle band the choice is weapon 4, which still has its ammunition. Once it is
  // drawn the legs get a far distance again, since this one shoots.
  targetAt(h, 10);
  EXPECT_EQ(SL_call(o, slot_e_hunter_oben_check_waffe), 4);
  for (int i = 0; i < 4 && !GLenemyInState(o, "activate"); ++i) step(33);
  EXPECT_FLOAT_EQ(h->farDist, 2.0f);
}

// The launcher alone is worth a change only if two of its kinds have rounds: {1, 0, 2, 0} counts,
// {1, 0, 0, 0} does not. Weapon 12, bit 0x40, counts as a single weapon.
TEST_F(Hunter, AChangeOfWeaponIsWorthTryingOnlyWithMoreThanOnePlainWeaponOrTwoLauncherKinds) {
  const struct {
    int owned;
    int launcher[4];
    int worth;
  } rows[] = {
      {0x01, {}, 0},        {0x02, {}, 0},           {0x04, {}, 0},           {0x08, {}, 0},
      {0x40, {}, 0},        {0x10, {1, 0, 0, 0}, 0}, {0x10, {1, 0, 2, 0}, 1}, {0x01 | 0x02, {}, 1},
      {0x04 | 0x08, {}, 1}, {0x20 | 0x01, {}, 1},
  };
  for (const auto& r : rows) {
    o_e_hunter* h = hunter();
    o_e_hunter_oben* o = oben(h);
    o->ownedWeapons = r.owned;
    for (int k = 0; k < 4; ++k) o->launcherAmmo[k] = r.launcher[k];
    EXPECT_EQ(SL_call(o, slot_e_hunter_oben_testWeapon), r.worth) << "owned " << r.owned;
  }
}

// ---------------------------------------------------------------- firing

bool hunterFigureHas(int model, uint32_t sequence) {
  float start = 0, end = 0;
  unsigned flags = 0;
  return GLspr3GetSequence(unsigned(model), sequence, start, end, flags);
}

// Gives the held weapon in its own type, which the firing methods need. The upper body has to
// exist.
o_e_hunter_waffe* waffe(const o_e_hunter* h) {
  return static_cast<o_e_hunter_waffe*>(static_cast<o_e_hunter_oben*>(h->oben.get())->waffe.get());
}

TEST_F(Hunter, EachShotTakesOneUnitMakesTheWeaponsShotAndWaitsItsPause) {
  // The pointer to member names the store each weapon draws from, so one loop can check that the
  // unit leaves the right one.
  const struct {
    int type;
    const char* shot;
    float pause;
    int32_t o_e_hunter_oben::*ammo;
  } rows[] = {
      {1, "shot_bishop_gelb", 1.0f, &o_e_hunter_oben::ammoA},  {2, "hunter_part_shot", 0.5f, &o_e_hunter_oben::ammoB},
      {3, "shot_crawler", 0.5f, &o_e_hunter_oben::ammoA},      {4, "hunter_part_shot", 1.0f, &o_e_hunter_oben::ammoB},
      {5, "shot_hunter_laser", 1.3f, &o_e_hunter_oben::ammoC},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.shot);
    o_e_hunter* h = hunter();
    targetAt(h, 10);
    fE_addWeapon(r.type, 1, 0, h);
    o_e_hunter_oben* o = oben(h);
    // The shot needs the upper body to be shooting, so the test sets the action instead of waiting
    // for the hunter to decide on it.
    o->action = kHunterActionShooting;
    // Shots from earlier rows may still be about, and two rows make the same "hunter_part_shot",
    // so the count is compared with the one before.
    const size_t before = objectsOf(r.shot).size();
    EXPECT_EQ(SL_call(waffe(h), slot_e_hunter_waffe_erzeugeSchuss), 1);
    EXPECT_EQ(o->*r.ammo, 0);
    EXPECT_EQ(o->shotCount, 1);
    EXPECT_EQ(objectsOf(r.shot).size(), before + 1) << "the figure has no firing marks: the shot leaves at once";
    EXPECT_NEAR(waffe(h)->nextShotTime - GLbaseenemyNow(), r.pause, 1e-4f);
    // The store is filled again so that the refusal can come only from the pause and not from a
    // lack of ammunition.
    o->*r.ammo = 5;
    EXPECT_EQ(SL_call(waffe(h), slot_e_hunter_waffe_erzeugeSchuss), 0) << "within the pause";
    EXPECT_EQ(o->*r.ammo, 5);
  }
}

// With the game's held-weapon figures each plain weapon fires on its own sequence (the scatter gun on its second
// one) and the shot leaves when the weapon's animation passes the sequence's firing mark while the upper body
// shoots, once, not when the trigger is pulled.
TEST_F(Hunter, TheHeldWeaponFiguresFireTheShotAtTheirFiringMarkOnce) {
  // Replaces the plain boxes with the game's weapon figures, whose firing sequences carry a mark.
  // Everything below depends on that mark.
  testsupport::serveModelText(models_, std::string(QUELM_SOURCE_DIR) + "/content/models/weapons.txt");
  const struct {
    int type;
    const char* shot;
    uint32_t sequence;
  } rows[] = {
      {1, "shot_bishop_gelb", 0xAC918D1Au}, {2, "hunter_part_shot", 0x34A608CDu},  {3, "shot_crawler", 0xAC918D1Au},
      {4, "hunter_part_shot", 0xAC918D1Au}, {5, "shot_hunter_laser", 0xAC918D1Au},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.type);
    o_e_hunter* h = hunter();
    targetAt(h, 10);
    fE_addWeapon(r.type, 5, 0, h);
    oben(h)->action = kHunterActionShooting;
    const size_t before = objectsOf(r.shot).size();
    float start = 0, end = 0;
    unsigned flags = 0;
    const unsigned model = unsigned(waffe(h)->model);
    ASSERT_TRUE(GLspr3GetSequence(model, r.sequence, start, end, flags));
    EXPECT_EQ(GLspr3CountShots(model, start, end), 1);
    ASSERT_EQ(SL_call(waffe(h), slot_e_hunter_waffe_erzeugeSchuss), 1);
    EXPECT_EQ(objectsOf(r.shot).size(), before) << "the shot waits for the mark";
    // The animation passes the whole sequence while the upper body is not shooting. No shot may
    // leave, and the waiting shot must survive for the passes below.
    oben(h)->action = 0;
    SL_call(waffe(h), slot_base_animate, start, end);
    EXPECT_EQ(objectsOf(r.shot).size(), before) << "only while the upper body shoots";
    oben(h)->action = kHunterActionShooting;
    // The sequence is played in two parts, split 0.05 seconds after its start. The mark lies in
    // the second part, so only that one releases the shot.
    SL_call(waffe(h), slot_base_animate, start, start + 0.05f);
    EXPECT_EQ(objectsOf(r.shot).size(), before) << "before the mark";
    SL_call(waffe(h), slot_base_animate, start + 0.05f, end);
    EXPECT_EQ(objectsOf(r.shot).size(), before + 1);
    // Clears the hunters and shots, so the next row begins with an empty level.
    GLslcppDestroyAllObjects();
  }
}

// The sequences the weapon object plays besides firing, and the muzzle its shots leave from, in every held-weapon
// figure that needs them: idle, the reload of the weapons that reload, the repulsor's charge and strike.
TEST_F(Hunter, TheHeldWeaponFiguresHoldTheHuntersIdleReloadChargeAndStrike) {
  testsupport::serveModelText(models_, std::string(QUELM_SOURCE_DIR) + "/content/models/weapons.txt");
  constexpr uint32_t kIdle = 0x0DD97DEBu, kReload = 0x12168F99u, kCharge = 0x3B98D6ECu, kStrike = 0xF6C05108u;
  for (const int weapon : kHunterWeaponNumbers) {
    SCOPED_TRACE(weapon);
    const int model = int(GLhunterWeaponModel(weapon));
    EXPECT_TRUE(hunterFigureHas(model, kIdle));
    // The repulsor charges and strikes instead of reloading, and weapons 4 and 12 have no reload
    // of their own, so each group is asked only for what it plays.
    if (weapon == 32) {
      EXPECT_TRUE(hunterFigureHas(model, kCharge));
      EXPECT_TRUE(hunterFigureHas(model, kStrike));
    } else if (weapon != 4 && weapon != 12) {
      EXPECT_TRUE(hunterFigureHas(model, kReload));
    }
    // Point 1 at time 0 is the place shots leave from; without it a shot would have no muzzle to
    // start at.
    EXPECT_TRUE(GLspr3DoesCheckExist(unsigned(model), 0.0f, 1)) << "the muzzle";
  }
}

// The hunter's bolt leaves the held weapon's muzzle where the game's figures put it: the weapon's point 1 on the
// upper body's hand on the legs' merge point, turning with the legs and, on its own, with the upper body; never the
// legs' eye.
TEST_F(Hunter, TheBoltLeavesTheHeldWeaponsMuzzleTurnedWithTheUpperBodyAndTheLegs) {
  testsupport::serveModelText(models_, std::string(QUELM_SOURCE_DIR) + "/content/models/hunter.txt");
  testsupport::serveModelText(models_, std::string(QUELM_SOURCE_DIR) + "/content/models/weapons.txt");
  // The muzzle's offset from the legs' origin after one shot.
  const auto muzzle = [&](float legsYaw, float upperYaw) {
    o_e_hunter* h = hunter("huntertest_legs", {10, -0.5f, 10}, kHunterLegsModel);
    h->angles.y = legsYaw;
    targetAt(h, 10);
    fE_addWeapon(1, 5, 0, h);
    oben(h)->angles.y = upperYaw;
    oben(h)->action = kHunterActionShooting;
    const size_t before = objectsOf("shot_bishop_gelb").size();
    float start = 0, end = 0;
    unsigned flags = 0;
    const unsigned model = unsigned(waffe(h)->model);
    EXPECT_TRUE(GLspr3GetSequence(model, 0xAC918D1Au, start, end, flags));
    EXPECT_EQ(SL_call(waffe(h), slot_e_hunter_waffe_erzeugeSchuss), 1);
    SL_call(waffe(h), slot_base_animate, start, end);
    const auto shots = objectsOf("shot_bishop_gelb");
    CXvec3 offset{0, 0, 0};
    if (shots.size() == before + 1) {
      // The newest shot is last in the list. Subtracting the legs' position leaves an offset that
      // depends only on the figures and the two turns.
      offset = static_cast<const o_baseshot*>(shots.back())->position - h->position;
      const CXvec3 eye = GLenemyEye(h->position) - h->position;
      EXPECT_GT(std::sqrt((offset - eye) * (offset - eye)), 0.2f) << "not the eye";
    } else {
      ADD_FAILURE() << "no bolt";
    }
    GLslcppDestroyAllObjects();
    return offset;
  };
  // The unturned shot is the measure for the others. It has to lie clearly off the vertical axis,
  // because a muzzle on the axis would not move when turned and the checks below would prove
  // nothing.
  const CXvec3 ahead = muzzle(0, 0);
  EXPECT_GT(std::hypot(ahead.x, ahead.z), 0.2f) << "out on the hand, off the legs' axis";
  // Turning by a (degrees) about y: (x, z) becomes (x cos a + z sin a, z cos a - x sin a).
  const struct { float legs, upper; } rows[] = {{90, 0}, {0, 30}, {90, -45}, {200, 60}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.legs) + " / " + std::to_string(r.upper));
    const CXvec3 got = muzzle(r.legs, r.upper);
    // The legs' turn and the upper body's add up before the change to radians: 90 and -45 must
    // give the same place as a single turn of 45 degrees.
    const float a = (r.legs + r.upper) * 0.017453292f;
    EXPECT_NEAR(got.x, ahead.x * std::cos(a) + ahead.z * std::sin(a), 0.02f);
    EXPECT_NEAR(got.z, ahead.z * std::cos(a) - ahead.x * std::sin(a), 0.02f);
    // A turn about y leaves the height as it was.
    EXPECT_NEAR(got.y, ahead.y, 0.02f);
  }
}

TEST_F(Hunter, WithoutAmmunitionNothingIsFired) {
  o_e_hunter* h = hunter();
  targetAt(h, 10);
  // The weapon is in hand and its object exists, but with 0 rounds. The refusal must leave the
  // shot count alone, or it would bring the next reload nearer.
  fE_addWeapon(1, 0, 0, h);
  oben(h)->action = kHunterActionShooting;
  EXPECT_EQ(SL_call(waffe(h), slot_e_hunter_waffe_erzeugeSchuss), 0);
  EXPECT_EQ(oben(h)->shotCount, 0);
  EXPECT_TRUE(objectsOf("shot_bishop_gelb").empty());
}

TEST_F(Hunter, MoreThanTenShotsSinceTheLastReloadStartAReload) {
  // Ten shots are still within the limit and the eleventh passes it. Starting the reload sets the
  // count back to 0, while at ten the count stays.
  for (const int shots : {10, 11}) {
    o_e_hunter* h = hunter();
    targetAt(h, 10);
    fE_addWeapon(1, 50, 0, h);
    o_e_hunter_oben* o = oben(h);
    o->shotCount = shots;
    o->lastIdleTime = GLbaseenemyNow();
    SL_call(o, slot_e_hunter_oben_think);
    EXPECT_EQ(o->action == kHunterActionReloading, shots > 10) << shots << " shots";
    EXPECT_EQ(o->shotCount, shots > 10 ? 0 : shots);
  }
}

TEST_F(Hunter, TheLauncherFiresOnceAReloadAndOnlyWithAThrowToMake) {
  o_e_hunter* h = hunter();
  fE_addWeapon(6, 3, 1, h);
  o_e_hunter_oben* o = oben(h);
  // The launcher kind is set by hand because no weapon choice runs here. Kind 1 draws on
  // launcherAmmo[0].
  o->launcherKind = 1;
  o->action = kHunterActionShooting;
  // At distance 3 no throw is possible, so the launcher refuses although it has rounds and the
  // upper body is shooting.
  targetAt(h, 3);
  EXPECT_EQ(SL_call(waffe(h), slot_e_hunter_waffe_erzeugeSchuss), 0) << "too near to throw";
  targetAt(h, 10);
  EXPECT_GT(SL_call(waffe(h), slot_e_hunter_waffe_canThrowAtPlayer), 0.0f);
  EXPECT_EQ(SL_call(waffe(h), slot_e_hunter_waffe_erzeugeSchuss), 1);
  EXPECT_EQ(o->launcherAmmo[0], 2);
  EXPECT_EQ(objectsOf("shot_grenade").size(), 1u);
  // Two rounds are left and the target is in range, so this refusal comes from the shot already
  // counted.
  EXPECT_EQ(SL_call(waffe(h), slot_e_hunter_waffe_erzeugeSchuss), 0) << "one throw a reload";
  // A reload sets the count to 0; doing it by hand frees the launcher for its next throw.
  o->shotCount = 0;
  EXPECT_EQ(SL_call(waffe(h), slot_e_hunter_waffe_erzeugeSchuss), 1);
}

TEST_F(Hunter, TheRepulsorChargesForASecondThenStrikesAndStartsOver) {
  o_e_hunter* h = hunter();
  fE_addWeapon(7, 0, 0, h);
  oben(h)->action = kHunterActionNear;  // no target: the upper body stays dormant and keeps the action
  const float start = GLbaseenemyNow();
  float struck = -1;
  bool charged = false, back = false;
  // 45 steps of 33 ms cover about 1.5 seconds: enough for the second of charging, the strike and
  // the return to another state.
  for (int i = 0; i < 45; ++i) {
    step(33);
    const o_e_hunter_waffe* w = waffe(h);
    charged = charged || GLenemyInState(w, "repulsor_aufladen");
    // Only the first strike is timed. The allowance of 0.1 seconds is about three steps, since a
    // state change shows up only at a step.
    if (struck < 0 && GLenemyInState(w, "repulsor_treffer")) struck = GLbaseenemyNow() - start;
    if (struck >= 0 && !GLenemyInState(w, "repulsor_treffer")) back = true;
  }
  EXPECT_TRUE(charged);
  EXPECT_NEAR(struck, 1.0f, 0.1f);
  EXPECT_TRUE(back) << "after the strike it starts over";
}

// ---------------------------------------------------------------- pickups

TEST_F(Hunter, ItTakesAmmunitionWeaponsAndBallsByKindAndRefusesATakenItem) {
  // One row for each item kind: the amount it holds and the full state of the hunter afterwards.
  // Fields that should stay untouched are compared too, so an item that filled the wrong store
  // would fail.
  struct Row {
    const char* cls;
    int kind;
    int amount;
    int owned, ammoA, ammoB, ammoC;
    int launcher[4];
    float health;
    int goodies;
  } rows[] = {
      {"x_ammo", 12, 7, 0, 0, 7, 0, {}, 100, 0},           {"x_ammo", 13, 7, 0, 0, 7, 0, {}, 100, 0},
      {"x_ammo", 14, 7, 0, 7, 0, 0, {}, 100, 0},           {"x_ammo", 15, 7, 0, 7, 0, 0, {}, 100, 0},
      {"x_ammo", 16, 7, 0, 0, 0, 7, {}, 100, 0},           {"x_ammo", 17, 7, 0, 0, 0, 7, {}, 100, 0},
      {"x_ammo", 31, 0, 0x01, 0, 0, 0, {}, 100, 0},        {"x_ammo", 32, 0, 0x02, 0, 0, 0, {}, 100, 0},
      {"x_ammo", 33, 0, 0x04, 0, 0, 0, {}, 100, 0},        {"x_ammo", 34, 0, 0x08, 0, 0, 0, {}, 100, 0},
      {"x_ammo", 35, 0, 0x40, 0, 0, 0, {}, 100, 0},        {"x_ammo", 36, 0, 0x10, 0, 0, 0, {}, 100, 0},
      {"x_ammo", 37, 0, 0x20, 0, 0, 0, {}, 100, 0},        {"x_ammo", 41, 3, 0, 0, 0, 0, {0, 0, 0, 3}, 100, 0},
      {"x_ammo", 45, 3, 0, 0, 0, 0, {3, 0, 0, 0}, 100, 0}, {"x_ammo", 46, 3, 0, 0, 0, 0, {0, 3, 0, 0}, 100, 0},
      {"x_ammo", 47, 3, 0, 0, 0, 0, {0, 0, 3, 0}, 100, 0}, {"x_plasma_ball", 1, 25, 0, 0, 0, 0, {}, 125, 0},
      {"x_plasma_ball", 2, 0, 0, 0, 0, 0, {}, 100, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.cls) + " kind " + std::to_string(r.kind));
    o_e_hunter* h = hunter();
    o_e_hunter_oben* o = oben(h);
    // The mark for missing far ammunition is set beforehand, so the check below can see the pickup
    // take it away.
    o->upperFlags = kHunterNoFarAmmo;
    r_vector at{h->position.x, h->position.y, h->position.z}, angles{0, 0, 0};
    auto* item = static_cast<o_item*>(SL_newByName<r_vector&, r_vector&>(r.cls, at, angles));
    ASSERT_NE(item, nullptr);
    item->typ = r.kind;
    // Different items keep their amount in different fields. Filling them all lets one loop serve
    // each kind.
    item->ez_menge = item->partikel_menge = item->anzahl = r.amount;
    item->trillium_menge = float(r.amount);
    if (GLslcppObjectIsA(item, "x_plasma_ball")) static_cast<o_x_plasma_ball*>(item)->a_plasma_menge = r.amount;
    SL_call(h, slot_base_touchedObject, static_cast<TXslObject*>(item));
    // Kinds 31 to 37 bring the weapon alone with amount 0, so a new bit appears and the stores
    // stay empty.
    EXPECT_EQ(o->ownedWeapons, r.owned);
    EXPECT_EQ(o->ammoA, r.ammoA);
    EXPECT_EQ(o->ammoB, r.ammoB);
    EXPECT_EQ(o->ammoC, r.ammoC);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(o->launcherAmmo[k], r.launcher[k]);
    // A ball of kind 1 adds its 25 to a health of 100, which gives 125: the starting health is no
    // upper limit.
    EXPECT_FLOAT_EQ(h->health, r.health);
    EXPECT_EQ(h->goodies.size(), r.goodies);
    EXPECT_TRUE(GLenemyInState(item, "death")) << "the item goes";
    if (!GLslcppObjectIsA(item, "x_plasma_ball")) {
      EXPECT_EQ(o->upperFlags, 0) << "it has something to fire again";
    }
    // The same item once more: taken already, it gives nothing.
    const int before = o->ammoA + o->ammoB + o->ammoC + o->launcherAmmo[0] + o->launcherAmmo[3];
    const float health = h->health;
    SL_call(h, slot_base_touchedObject, static_cast<TXslObject*>(item));
    EXPECT_EQ(o->ammoA + o->ammoB + o->ammoC + o->launcherAmmo[0] + o->launcherAmmo[3], before);
    EXPECT_FLOAT_EQ(h->health, health);
  }
}

TEST_F(Hunter, PickupsFollowItsPickupFlagsAndStopWhenItIsDown) {
  // The flags are tested in both directions: 3 lacks bit 4 and refuses ammunition, 6 lacks bit 1
  // and refuses balls, and 4 alone is enough for ammunition. With health 0 even 7 does not help.
  const struct {
    const char* what;
    int pickupFlags;
    float health;
    const char* cls;
    bool taken;
  } rows[] = {
      {"ammunition without bit 4", 3, 100, "x_ammo", false},
      {"a ball without bit 1", 6, 100, "x_plasma_ball", false},
      {"ammunition with bit 4", 4, 100, "x_ammo", true},
      {"a dead hunter takes nothing", 7, 0, "x_ammo", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    o_e_hunter* h = hunter();
    h->pickupFlags = r.pickupFlags;
    h->health = r.health;
    r_vector at{h->position.x, h->position.y, h->position.z}, angles{0, 0, 0};
    auto* item = static_cast<o_item*>(SL_newByName<r_vector&, r_vector&>(r.cls, at, angles));
    item->typ = 14;
    item->trillium_menge = 4;
    SL_call(h, slot_base_touchedObject, static_cast<TXslObject*>(item));
    // Whether the item was taken is read from the item itself: a taken one goes to "death", a
    // refused one stays for somebody else.
    EXPECT_EQ(GLenemyInState(item, "death"), r.taken);
  }
}

// ---------------------------------------------------------------- the level's weapon keys

TEST_F(Hunter, TheLevelsWeaponPairsEquipItAndAMissingKeyRepeatsThePreviousPair) {
  // The first entity leaves out ammo3 and the second the whole of pair 2 and ammo3, so both kinds
  // of gap in the keys are covered.
  loadOneRoom({trigEntity("huntertest_place", {{"name", "three"},
                                               {"#7120440B", "3"},
                                               {"waffe1", "2"},
                                               {"ammo1", "20"},
                                               {"waffe2", "6"},
                                               {"ammo2", "4"},
                                               {"waffe3", "7"}}),
               trigEntity("huntertest_place", {{"name", "gap"}, {"waffe1", "1"}, {"ammo1", "9"}, {"waffe3", "5"}})});
  o_e_hunter* three = hunter();
  fC_modifyEnemy(three, loaderAt("three"));
  const o_e_hunter_oben* o = oben(three);
  // Types 2, 6 and 7 give the bits 0x02, 0x10 and 0x20. Pairs are applied in order, so the weapon
  // of the last one ends up in hand.
  EXPECT_EQ(o->ownedWeapons, 0x02 | 0x10 | 0x20);
  EXPECT_EQ(o->ammoB, 20);
  EXPECT_EQ(o->launcherAmmo[2], 4) << "the launcher's ammunition goes to the level's weapon kind 3";
  EXPECT_EQ(o->weapon, 32) << "the last pair's weapon in hand; its ammunition repeats the previous pair's";
  EXPECT_EQ(o->weaponKind, 3);
  o_e_hunter* gap = hunter();
  fC_modifyEnemy(gap, loaderAt("gap"));
  EXPECT_EQ(oben(gap)->ownedWeapons, 0x01 | 0x40) << "pair 2 repeats pair 1, pair 3 takes pair 1's ammunition";
  // Weapon 1 comes twice with 9 rounds, yet the store holds 9 and not 18: giving a weapon sets its
  // store and does not add to it.
  EXPECT_EQ(oben(gap)->ammoA, 9);
  EXPECT_EQ(oben(gap)->ammoC, 9);
  EXPECT_EQ(oben(gap)->weapon, 12);
}

// ---------------------------------------------------------------- the legs' walk, think and attack

TEST_F(Hunter, TheLegsRunUnarmedTrotArmedWalkWhenTheFigureHasNeitherAndNowAndThenJump) {
  // "draws" are the random numbers fed to the walk. The first decides on a jump, where 0 means
  // yes, and the second picks which of the two jumps.
  const struct {
    const char* what;
    uint32_t model;
    int weapon;
    std::vector<int> draws;
    bool room;
    uint32_t played;
  } rows[] = {
      {"unarmed: a run", kWalkingLegsModel, 0, {1}, false, kHunterRun},
      {"armed: a trot", kWalkingLegsModel, 1, {1}, false, kHunterTrot},
      {"the repulsor: its own trot", kWalkingLegsModel, 32, {1}, false, kHunterTrotRepulsor},
      {"unarmed without a run: a trot", kNoRunLegsModel, 0, {1}, false, kHunterTrot},
      {"armed without a trot: a walk", kNoTrotLegsModel, 2, {1}, false, kHunterWalk},
      {"the repulsor without its trot: its walk", kNoTrotLegsModel, 32, {1}, false, kHunterWalkRepulsor},
      {"one time in 15 with room: a jump", kWalkingLegsModel, 1, {0, 0}, true, kHunterJumps[0]},
      {"the other jump", kWalkingLegsModel, 1, {0, 1}, true, kHunterJumps[1]},
      {"no room: no jump", kWalkingLegsModel, 1, {0}, false, kHunterTrot},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    roomToJump() = r.room;
    o_e_hunter* h = hunter("huntertest_legs", {10, -0.5f, 10}, r.model);
    // Only the weapon number is set, since the choice of gait depends on it and not on a weapon
    // object.
    oben(h)->weapon = r.weapon;
    // The walk starts a new sequence only when the last one has ended, so without this flag
    // nothing would be played.
    h->flags |= kBaseSequenceEnded;
    GLrandomPlayBack(r.draws);
    SL_call(h, slot_baseenemy_doWalk, 0);
    // An empty list ends the playback, so that later code does not use up the row's numbers.
    GLrandomPlayBack({});
    EXPECT_EQ(uint32_t(h->currentAnim), r.played);
    const bool jumped = r.played == kHunterJumps[0] || r.played == kHunterJumps[1];
    EXPECT_EQ(bool(h->flags & kBaseenemyNoGravity), jumped) << "a jump carries it off the ground";
    EXPECT_EQ(bool(oben(h)->action & kHunterActionJumping), jumped) << "the upper body holds still in a jump";
    SL_die(h);
  }
}

TEST_F(Hunter, NothingWalksWhileItsSequenceOrAStandUpRuns) {
  o_e_hunter* h = walkingHunter();
  // 7 is not one of the sequences served with this figure, so it stays only if the walk really
  // starts nothing.
  h->currentAnim = 7;
  h->flags &= ~kBaseSequenceEnded;
  SL_call(h, slot_baseenemy_doWalk, 0);
  EXPECT_EQ(h->currentAnim, 7) << "the sequence playing goes on";
  // Now the sequence has ended, and the pending stand-up alone must hold the walk back.
  h->flags |= kBaseSequenceEnded;
  h->stance = -1;  // standing up
  SL_call(h, slot_baseenemy_doWalk, 0);
  EXPECT_EQ(h->currentAnim, 7);
}

TEST_F(Hunter, ItGoesForAmmunitionWhenTheFarWeaponIsDryForHealthWhenHurtAndMostlyForWeapons) {
  // The search kinds are 0 for health, 1 for a weapon and 2 for ammunition. "found" says what lies
  // about and "searched" which searches are expected, in order: dry and hurt with no ammunition
  // near gives 2, then 0.
  const struct {
    const char* what;
    bool dry;
    float health;
    std::vector<int> found, draws, searched;
    bool goes;
  } rows[] = {
      {"the far weapon dry: ammunition", true, 100, {2}, {}, {2}, true},
      {"hurt: health", false, 40, {0}, {}, {0}, true},
      {"dry, no ammunition about, hurt: health", true, 40, {0}, {}, {2, 0}, true},
      {"four times in five: a weapon", false, 100, {1}, {1}, {1}, true},
      {"the fifth time it does not look", false, 100, {1}, {0}, {}, false},
      {"nothing found", false, 100, {}, {1}, {1}, false},
      {"at 50 it is not hurt", false, 50, {0}, {0}, {}, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    goodieSearches().clear();
    goodiesFound() = r.found;
    o_e_hunter* h = hunter();
    h->health = r.health;
    if (r.dry) oben(h)->upperFlags |= kHunterNoFarAmmo;
    // The row's own draws come first. In the rows that are neither dry nor hurt, the first decides
    // whether to look for a weapon at all, and 0 means it does not.
    std::vector<int> draws = r.draws;
    draws.push_back(1);  // no dodge
    GLrandomPlayBack(draws);
    SL_call(h, slot_baseenemy_think);
    GLrandomPlayBack({});
    // The order counts as well as the kinds, because a search that succeeds must stop the ones
    // after it.
    EXPECT_EQ(goodieSearches(), r.searched);
    EXPECT_EQ(GLenemyInState(h, "directwalk_goodie"), r.goes);
    if (r.goes) {
      EXPECT_EQ(h->attackMode, 4);
    }
    SL_die(h);
  }
}

TEST_F(Hunter, TheWalkToAGoodieLastsAFifthOfASecondAUnitAtLeastASecond) {
  // 20 units give 20 * 0.2 = 4 seconds. 2 units would give 0.4, which is raised to the least time
  // of 1 second.
  for (const float distance : {20.0f, 2.0f}) {
    SCOPED_TRACE(distance);
    o_e_hunter* h = hunter();
    h->goodieGoal = h->position + CXvec3{0, 0, distance};
    SL_stateset(h, GLcrc32("directwalk_goodie"));
    // The first step enters the state and sets the deadline, so the start time is read after it
    // and not before.
    step(100);
    const float start = GLbaseenemyNow();
    const float budget = std::max(1.0f, distance * 0.2f);
    EXPECT_NEAR(h->goodieDeadline - start, budget, 1e-4f);
    // It moves on 2 units a second (faster than the stuck check's unit a second).
    while (GLbaseenemyNow() - start < budget - 0.15f) {
      step(100);
      h->position.z += 0.2f;
      ASSERT_TRUE(GLenemyInState(h, "directwalk_goodie")) << "at " << GLbaseenemyNow() - start << " s";
    }
    // Three more steps make 0.3 seconds and carry the clock past the deadline.
    for (int i = 0; i < 3; ++i) {
      step(100);
      h->position.z += 0.2f;
    }
    EXPECT_FALSE(GLenemyInState(h, "directwalk_goodie")) << "its time is up";
    SL_die(h);
  }
}

TEST_F(Hunter, StuckForASecondOnItsWayToAGoodieItJumpsAndWanders) {
  roomToJump() = true;
  // The walking legs are needed because the plain figure has no jump sequences. The goal lies 20
  // units off, so its 4 seconds cannot run out first and be taken for being stuck.
  o_e_hunter* h = walkingHunter();
  h->goodieGoal = h->position + CXvec3{0, 0, 20};
  SL_stateset(h, GLcrc32("directwalk_goodie"));
  const CXvec3 at = h->position;
  // Nine steps of 0.1 seconds stay below the second after which the hunter counts as stuck.
  for (int i = 0; i < 9; ++i) {
    step(100);
    h->position = at;  // held where it stands
  }
  EXPECT_TRUE(GLenemyInState(h, "directwalk_goodie")) << "not yet a second";
  // A jump can start only once the running sequence has ended, so the flag is set just before the
  // second is up.
  h->flags |= kBaseSequenceEnded;
  for (int i = 0; i < 3 && GLenemyInState(h, "directwalk_goodie"); ++i) {
    step(100);
    h->position = at;
  }
  EXPECT_TRUE(GLenemyInState(h, "wander"));
  EXPECT_TRUE(h->currentAnim == int32_t(kHunterJumps[0]) || h->currentAnim == int32_t(kHunterJumps[1]))
      << "it tries a jump";
}

TEST_F(Hunter, TheLegsKickWhatIsInReachAndCloseInOnWhatIsNotButNeverShoot) {
  const struct {
    const char* what;
    float distance;
    const char* state;
    int attackMode;
  } rows[] = {
      {"within reach: a kick", 1.5f, "playanim", 2},
      {"out of reach and in sight: straight at it", 8, "directwalk", 0},
      {"far off, no way there: no shot from the legs", 30, "standing", 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    o_e_hunter* h = hunter();
    // It has a weapon and 20 rounds, so the legs' not shooting cannot be put down to missing
    // ammunition. Shooting is the upper body's work.
    fE_addWeapon(1, 20, 0, h);
    // With a near distance of 2 the target at 1.5 is in reach of the kick and the one at 8 is not.
    h->nearDist = 2;
    h->farDist = 1;
    h->kickGate = 20;
    // The earliest time for a direct walk is put in the past, or the row at distance 8 would have
    // to wait for it.
    h->nextDirectWalkTime = GLbaseenemyNow() - 1;
    targetAt(h, r.distance);
    SL_stateset(h, GLcrc32("standing"));
    GLrandomPlayBack(std::vector<int>{1, 1, 1, 1});  // no dodge, no keeping off, no wandering
    SL_call(h, slot_baseenemy_thinkAttack);
    GLrandomPlayBack({});
    EXPECT_TRUE(GLenemyInState(h, r.state));
    EXPECT_EQ(h->attackMode, r.attackMode);
    if (r.attackMode == 2) {
      EXPECT_EQ(oben(h)->action, kHunterActionNear) << "the upper body kicks along";
    }
    SL_die(h);
  }
}

TEST_F(Hunter, LyingItGetsUpOnlyUnseenAndBeyondItsWakeDistanceAndStandsUpFirst) {
  // The wake distance is 10, so 5 counts as near and 15 as beyond. Both conditions are needed: the
  // middle row is far enough away but still seen.
  const struct {
    const char* what;
    float distance;
    bool drawn;
    bool getsUp;
  } rows[] = {
      {"near", 5, false, false},
      {"beyond, but seen", 15, true, false},
      {"beyond and unseen", 15, false, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    o_e_hunter* h = walkingHunter();
    h->wakeDistance = 10;
    targetAt(h, r.distance);
    SL_stateset(h, GLcrc32("lookdead"));
    // This bit marks the hunter as drawn. It is set before the step, because the decision to get
    // up is made within it.
    if (r.drawn) h->flags |= 0x80000u;
    step(33);
    EXPECT_EQ(GLenemyInState(h, "standing"), r.getsUp);
    if (r.getsUp) {
      // The state changes at the first step and the stand-up sequence starts at the second, with
      // the standing sequence queued behind it.
      step(33);
      EXPECT_EQ(uint32_t(h->currentAnim), kHunterStandup) << "it stands up before it stands";
      ASSERT_EQ(h->animQueue.size(), 1);
      EXPECT_EQ(uint32_t(h->animQueue[0]), 0xC89AD6D7u);
    }
    SL_die(h);
  }
}

// ---------------------------------------------------------------- the game's figures

// Each sequence the legs and the upper body start, by every path their code takes, is in content/models/hunter.txt.
TEST_F(Hunter, EverySequenceTheHunterStartsIsInItsFigures) {
  // Serves the game's figure for the legs and the upper body in place of the boxes, so a missing
  // sequence shows up here and not as a frozen hunter in play.
  testsupport::serveModelText(models_, std::string(QUELM_SOURCE_DIR) + "/content/models/hunter.txt");
  o_e_hunter* h = hunter("e_hunter");
  o_e_hunter_oben* o = oben(h);
  const auto expectIn = [&](const o_base* who, int32_t anim, const std::string& what) {
    EXPECT_TRUE(hunterFigureHas(who->model, uint32_t(anim))) << what << ": " << std::hex << uint32_t(anim);
  };
  // Checks the sequence playing and those queued after it, then empties the queue so that the next
  // call answers only for its own.
  const auto legsPlayed = [&](const std::string& what) {
    expectIn(h, h->currentAnim, what);
    for (int i = 0; i < h->animQueue.size(); ++i) expectIn(h, h->animQueue[i], what + " (queued)");
    h->animQueue.clear();
  };
  // Hits and falls depend on the side the blow comes from, so front, back and both flanks are
  // tried.
  const r_vector sides[4] = {{0, 0, 5}, {0, 0, -5}, {5, 0, 0}, {-5, 0, 0}};
  roomToJump() = true;
  for (const int weapon : {0, 1, 2, 4, 8, 12, 16, 32}) {
    // Many sequences are picked at random. Twelve seeds for each of the eight weapon numbers, 96
    // rounds in all, reach the different picks and still repeat exactly.
    for (unsigned seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE("weapon " + std::to_string(weapon) + " seed " + std::to_string(seed));
      GLrandomSeed(seed);
      o->weapon = weapon;
      h->stance = int32_t(seed % 2);  // every other time a stand-up is pending
      SL_call(h, slot_baseenemy_playStandingAnimation);
      legsPlayed("stand");
      SL_call(h, slot_baseenemy_playIdleAnimation);
      legsPlayed("idle");
      SL_call(h, slot_baseenemy_playEscapeAnimation, 0);
      legsPlayed("escape");
      SL_call(h, slot_baseenemy_playNearAttackAnimation);
      legsPlayed("kick");
      SL_call(h, slot_baseenemy_playStandupAnimation);
      legsPlayed("stand up");
      SL_call(h, slot_baseenemy_playKilltargetAnimation);
      legsPlayed("cheer");
      for (r_vector side : sides) {
        SL_call(h, slot_baseenemy_playHitAnimation, side, 10.0f);
        legsPlayed("hit");
        SL_call(h, slot_baseenemy_playDyingAnimation, side, 20.0f);
        legsPlayed("fall");
        // A fall leaves the legs down, so they are put back to standing before the blow from the
        // next side.
        SL_stateset(h, GLcrc32("standing"));
      }
      // Clears the pending stand-up and marks the sequence as ended, since either one would keep
      // the walk from starting anything.
      h->stance = 0;
      h->flags |= kBaseSequenceEnded;
      SL_call(h, slot_baseenemy_doWalk, 0);
      legsPlayed("walk");
      SL_call(o, slot_e_hunter_oben_playNearAttackAnimation);
      expectIn(o, o->currentAnim, "the upper body's kick");
      SL_call(o, slot_e_hunter_oben_playFarAttackAnimation);
      expectIn(o, o->currentAnim, "the upper body's shot");
      for (int i = 0; i < o->followAnims.size(); ++i) expectIn(o, o->followAnims[i], "the upper body's shot chain");
      if (weapon) {
        // The id is cleared first, so a call that starts nothing leaves 0 and not the id of the
        // shot, which the figure has.
        o->currentAnim = 0;
        SL_call(o, SLslot<void()>{kHoPlayWegsteckenAnim});
        expectIn(o, o->currentAnim, "holstering");
        SL_call(o, SLslot<void()>{kHoPlayZiehenAnim});
        expectIn(o, o->currentAnim, "drawing");
      }
      // The upper body is not asked to reload weapons 4 and 32. It does have a move for 12,
      // although the figure of weapon 12 need not hold a reload of its own.
      if (weapon && weapon != 4 && weapon != 32) {
        SL_call(o, slot_e_hunter_oben_WaffeNachladen);
        expectIn(o, o->currentAnim, "reloading");
      }
    }
  }
  // Deep in water: the swim, the hits there and the sinking falls.
  for (const uint32_t id : {0x70DCC231u, 0x01A82F73u, 0x514C8EB0u, 0xB573390Cu, 0xE1788F4Cu, 0xD19ABC7Bu, 0xF0931674u,
                            0xBB7883ADu, 0x40A71788u})
    EXPECT_TRUE(hunterFigureHas(h->model, id)) << std::hex << id;
}

// ---------------------------------------------------------------- the end

TEST_F(Hunter, AKillingHitFellsItAndTheUpperBodyFallsWithItAndLaterHitsCountNoMore) {
  o_e_hunter* h = hunter();
  targetAt(h, 10);
  // The target serves as the one who strikes, since damage is given together with its source.
  TXslObject* by = h->target.get();
  step(33);
  SL_call(h, slot_base_inflictDamage, by, 30.0f, 0);
  EXPECT_FLOAT_EQ(h->health, 70.0f);
  EXPECT_FALSE(GLenemyInState(h, "dying"));
  // 70 - 80 is below zero, so this hit kills where the first, from 100 to 70, did not.
  SL_call(h, slot_base_inflictDamage, by, 80.0f, 0);
  EXPECT_TRUE(GLenemyInState(h, "dying"));
  // Any of the three bits in 0x700 tells the upper body of the death. It changes its own state
  // only at its next steps.
  EXPECT_TRUE(oben(h)->action & 0x700) << "the upper body is told";
  const float health = h->health;
  SL_call(h, slot_base_inflictDamage, by, 10.0f, 0);
  EXPECT_FLOAT_EQ(h->health, health);
  step(33);
  step(33);
  EXPECT_TRUE(GLenemyInState(oben(h), "dying"));
}

TEST_F(Hunter, DestroyedItLeavesInDeathRaisedByHalfAUnit) {
  o_e_hunter* h = hunter();
  const float y = h->position.y;
  SL_call(h, slot_baseenemy_destroyEnemy);
  EXPECT_TRUE(GLenemyInState(h, "death"));
  // Smaller y is higher in this world, so raising it by half a unit subtracts 0.5.
  EXPECT_FLOAT_EQ(h->position.y, y - 0.5f);
}

TEST_F(Hunter, KilledLegsTakeTheUpperBodyAndTheWeaponWithThem) {
  o_e_hunter* h = hunter();
  fE_addWeapon(1, 10, 0, h);
  // The handles are taken while all three objects live. Afterwards the pointers leading from the
  // legs to the weapon can no longer be followed.
  const uint32_t legs = SL_handle(h), upper = SL_handle(h->oben.get()), weapon = SL_handle(oben(h)->waffe.get());
  // Only the legs are killed here; within one step the upper body and its weapon have to follow by
  // themselves.
  SL_die(h);
  step(33);
  EXPECT_EQ(SL_resolve(legs), nullptr);
  EXPECT_EQ(SL_resolve(upper), nullptr);
  EXPECT_EQ(SL_resolve(weapon), nullptr);
  step(33);  // nothing left reads the gone legs
}

TEST_F(Hunter, AnUpperBodyWithoutLegsGoesByItself) {
  o_e_hunter* h = hunter();
  o_e_hunter_oben* o = oben(h);
  const uint32_t upper = SL_handle(o);
  // The link is cut from both sides, including the legs' attachment slot. The upper body is then
  // neither owned nor moved along, and has to notice for itself that its legs are gone.
  o->owner = nullptr;
  h->oben = nullptr;
  h->objects[0] = nullptr;
  step(33);
  step(33);
  EXPECT_EQ(SL_resolve(upper), nullptr);
}

}  // namespace hunter_test
