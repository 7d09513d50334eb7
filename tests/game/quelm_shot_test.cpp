// The projectile base as its targets and creators see it: what the init sets, the damage as a whole number
// (truncated, held to the int range, nothing for values that are not finite), the level entity's damage through
// the same answer, the slot and state layout descendants rely on; a person's direct hit on a level entity through
// a temporary shot (nothing for null, the master takes it); the stand-in enemies the player reaches.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "core/xcrc32.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/stubs/stubs.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"
#include "trigger_fixture.h"

namespace {

constexpr uint32_t kShotModel = 0x00307191;

void registerShotClasses() {
  SLregisterPerson();
  SLregisterQuelmShot();
  SLregisterEnemyStubs();
}

class QuelmShot : public TriggerLevel {
 protected:
  void SetUp() override {
    TriggerLevel::SetUp();
    static const bool added = (GLslcppAddClassRegistrar(&registerShotClasses), true);
    (void)added;
    GLspr3Init();
    models_.emplace();
    tools::Spr3Builder m;
    m.box({-0.5f, -1.8f, -0.5f}, {0.5f, 0, 0.5f});
    m.frame({0, {}});
    models_->spr3(kShotModel, m.build());
  }
  void TearDown() override {
    GLslcppDestroyAllObjects();
    models_.reset();
    TriggerLevel::TearDown();
  }
  static int alive(const char* className) {
    int n = 0;
    for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
      if (GLslcppObjectIsA(o, className)) ++n;
    return n;
  }
  o_quelm_shot* shot(float damage, TXslObject* owner = nullptr) {
    auto* s = SL_new<o_quelm_shot>(int(0xA000FC17u), r_vector{1, -2, 3}, owner);
    s->damage = damage;
    return s;
  }
  std::optional<tools::Spr3TestEntries> models_;
};

TEST_F(QuelmShot, InitPlacesTheShotWithScaleBounceModelAndOwnerAndClearsBit15) {
  o_person* owner = SL_new<o_person>(int(kShotModel), r_vector{0, 0, 0}, 0);
  auto* s = SL_create(SLclassIndex<o_quelm_shot>);
  static_cast<o_quelm_shot*>(s)->flags = 0x8001;
  auto* q = fE_quelm_shot__666init(static_cast<o_quelm_shot*>(s), 0x1234, r_vector{1, -2, 3}, owner);
  EXPECT_EQ(q->model, 0x1234);
  EXPECT_EQ(q->position, (CXvec3{1, -2, 3}));
  EXPECT_EQ(q->entry.min, q->position);
  EXPECT_EQ(q->entry.max, q->position);
  EXPECT_EQ(q->scale, (CXvec3{1, 1, 1}));
  EXPECT_FLOAT_EQ(q->bounceFactor, 1);
  EXPECT_EQ(q->owner.get(), owner);
  EXPECT_EQ(q->flags, 0x1u) << "bit 15 cleared, the others kept";
  EXPECT_EQ(q->damage, 0) << "damage is the creator's";
  SL_die(owner);
  EXPECT_EQ(q->owner.get(), nullptr) << "the owner is a tracked reference";
}

TEST_F(QuelmShot, DamageAsAWholeNumberTable) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float damage;
    int expected;
  } cases[] = {
      {7.9f, 7},
      {-0.5f, 0},
      {-7.9f, -7},
      {40, 40},
      {3e9f, std::numeric_limits<int>::max()},
      {-3e9f, std::numeric_limits<int>::min()},
      {inf, 0},
      {-inf, 0},
      {std::nanf(""), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    o_quelm_shot* s = shot(c.damage);
    for (int kind : {0, 1, 3}) EXPECT_EQ(SL_call(s, slot_quelm_shot_get_damage, kind), c.expected);
    EXPECT_EQ(SL_call(s, slot_baseshot_calcEntityDamage, static_cast<TXslObject*>(nullptr)), c.expected);
    SL_die(s);
  }
}

TEST_F(QuelmShot, SlotsAndStatesWhereDescendantsFindThem) {
  const TXslClass* c = GLslcppObjectClass(shot(1));
  ASSERT_EQ(c->slots.size(), size_t(kQuelmShotSlots));
  EXPECT_EQ(c->statefind(GLcrc32("death")), 15);
  EXPECT_EQ(c->statefind(GLcrc32("start")), 0);
  EXPECT_EQ(c->statefind(GLcrc32("fly")), -1);
  EXPECT_TRUE(GLslcppObjectIsA(shot(1), "baseshot"));
}

TEST_F(QuelmShot, TheStateDeathEndsTheShotAtItsNextStepAndTheTargetKilledCallIsEmpty) {
  o_quelm_shot* s = shot(5);
  const uint32_t h = SL_handle(s);
  SL_call(s, slot_quelm_shot_s_target_killed);
  SL_call(s, slot_baseshot_touchedEntity, static_cast<TXslObject*>(nullptr));
  ASSERT_NE(SL_resolve(h), nullptr);
  GLslcppStepObject(s, 2000);
  EXPECT_EQ(SL_resolve(h), nullptr);
}

TEST_F(QuelmShot, DirectHitsOnLevelEntitiesTable) {
  load({trigEntity("plain", {{"name", "door"}}), trigEntity("plain", {{"name", "part"}}),
        trigEntity("plain", {{"name", "glass"}})});
  auto* door = static_cast<o_baseentity*>(object("door"));
  auto* part = static_cast<o_baseentity*>(object("part"));
  auto* glass = static_cast<o_baseentity*>(object("glass"));
  part->master = door;
  o_person* p = SL_new<o_person>(int(kShotModel), r_vector{0, 0, 0}, 0);
  const struct {
    const char* what;
    TXslObject* target;
    int damage;
    int door, part, glass;
  } cases[] = {
      {"null: no shot, nothing hurt", nullptr, 10, 50, 40, 30},
      {"an entity without a master takes it", glass, 12, 50, 40, 18},
      {"a slave's master takes it", part, 15, 35, 40, 18},
  };
  door->health = 50, part->health = 40, glass->health = 30;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SL_call(p, slot_person_hitpointsDirektAbziehenVomTargEntity, c.target, c.damage);
    EXPECT_EQ(door->health, c.door);
    EXPECT_EQ(part->health, c.part);
    EXPECT_EQ(glass->health, c.glass);
    EXPECT_EQ(alive("quelm_shot"), 0) << "the temporary shot is gone at once";
  }
}

TEST_F(QuelmShot, StandInEnemiesWarnedByStateAndDeadByTheirPools) {
  r_vector at{0, 0, 0}, angles{0, 0, 0};
  auto* critter = static_cast<o_enemy*>(SL_newByName<int, r_vector&, r_vector&>("enemy", int(kShotModel), at, angles));
  o_person* first = SL_new<o_person>(int(kShotModel), r_vector{0, 0, 0}, 0);
  o_person* second = SL_new<o_person>(int(kShotModel), r_vector{0, 0, 0}, 0);
  EXPECT_EQ(critter->treffer, kEnemyStartTreffer);
  EXPECT_TRUE(critter->flags & kEnemyAsleep);
  SL_call(critter, slot_enemy_informNearEnemysAboutThePlayerOrDrohne, static_cast<TXslObject*>(first));
  EXPECT_EQ(critter->ziel.get(), first) << "asleep: takes the player and wakes";
  EXPECT_FALSE(critter->flags & kEnemyAsleep);
  EXPECT_EQ(critter->stateCrc, GLcrc32("start_falling"));
  SL_call(critter, slot_enemy_informNearEnemysAboutThePlayerOrDrohne, static_cast<TXslObject*>(second));
  EXPECT_EQ(critter->ziel.get(), first) << "with a target it keeps it";
  critter->ziel = nullptr;
  SL_call(critter, slot_enemy_informNearEnemysAboutThePlayerOrDrohne, static_cast<TXslObject*>(second));
  EXPECT_EQ(critter->ziel.get(), second);

  auto* fighter = static_cast<o_baseenemy*>(SL_newByName<r_vector&, int>("baseenemy", at, int(kShotModel)));
  EXPECT_FLOAT_EQ(fighter->health, kBaseenemyStartHealth);
  EXPECT_EQ(fB_isDEAD(fighter), 0);
  EXPECT_EQ(fB_isDEAD(critter), 0);
  const float nan = std::nanf("");
  SL_call(fighter, slot_base_inflictDamage, static_cast<TXslObject*>(first), nan, 1);
  EXPECT_FLOAT_EQ(fighter->health, kBaseenemyStartHealth) << "damage that is not a number does nothing";
  SL_call(fighter, slot_base_inflictDamage, static_cast<TXslObject*>(first), 100.0f, 1);
  EXPECT_EQ(fB_isDEAD(fighter), 1);
  EXPECT_EQ(SL_call(fighter, slot_person_get_status), 1);
  critter->treffer = 0;
  EXPECT_EQ(fB_isDEAD(critter), 1);
  EXPECT_EQ(fB_isDEAD(nullptr), 1);
  EXPECT_EQ(fB_isDEAD(first), 0) << "a plain person has no dead rule";

  // The states developer key 67 parks and frees them in.
  SL_stateset(fighter, GLcrc32("nothing"));
  EXPECT_EQ(fighter->stateCrc, GLcrc32("nothing"));
  SL_stateset(fighter, GLcrc32("wander"));
  EXPECT_EQ(fighter->stateCrc, GLcrc32("wander"));
}

TEST_F(QuelmShot, AShotHitsAStandInEnemyThroughItsTouchedShot) {
  r_vector at{0, 0, 0};
  auto* fighter = static_cast<o_baseenemy*>(SL_newByName<r_vector&, int>("baseenemy", at, int(kShotModel)));
  o_person* shooter = SL_new<o_person>(int(kShotModel), r_vector{0, 0, 0}, 0);
  SL_call(fighter, slot_base_touchedShot, static_cast<TXslObject*>(shot(30.7f, shooter)));
  EXPECT_FLOAT_EQ(fighter->health, 70);
}

}  // namespace
