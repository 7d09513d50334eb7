// The projectile base as its targets and creators see it: what the init sets, the damage as a whole number
// (truncated, held to the int range, nothing for values that are not finite), the level entity's damage through
// the same answer, the slot and state layout descendants rely on; a person's direct hit on a level entity through
// a temporary shot (nothing for null, the master takes it); the creature and base enemy the player reaches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/enemies/sl_enemies.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"
#include "trigger_fixture.h"

namespace {

constexpr uint32_t kShotModel = 0x00307191;

void registerShotClasses() {
  SLregisterPerson();
  SLregisterQuelmShot();
  SLregisterEnemies();
}

// Adds to the trigger level the shot, person and enemy classes and one small box model under
// kShotModel, which the persons and enemies here are created with.
class QuelmShot : public TriggerLevel {
 protected:
  void SetUp() override {
    TriggerLevel::SetUp();
    static const bool added = (GLslcppAddClassRegistrar(&registerShotClasses), true);
    (void)added;
    GLspr3Init();
    models_.emplace();
    tools::Spr3Builder m;
    // The box runs from -1.8 to 0 in y, so its origin lies on one end face and not in the middle.
    m.box({-0.5f, -1.8f, -0.5f}, {0.5f, 0, 0.5f});
    m.frame({0, {}});
    models_->spr3(kShotModel, m.build());
  }
  // Takes down in the reverse order of SetUp: the objects first, then the test models they were
  // created with, then the level.
  void TearDown() override {
    GLslcppDestroyAllObjects();
    models_.reset();
    TriggerLevel::TearDown();
  }
  // Counts descendants as well as the class itself, so a result of 0 means that no kind of that
  // shot is left.
  static int alive(const char* className) {
    int n = 0;
    for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
      if (GLslcppObjectIsA(o, className)) ++n;
    return n;
  }
  // The damage is written after creation because the init does not take it; a shot left as created
  // has damage 0.
  o_quelm_shot* shot(float damage, TXslObject* owner = nullptr) {
    auto* s = SL_new<o_quelm_shot>(int(0xA000FC17u), r_vector{1, -2, 3}, owner);
    s->damage = damage;
    return s;
  }
  std::optional<tools::Spr3TestEntries> models_;
};

TEST_F(QuelmShot, InitPlacesTheShotWithScaleBounceModelAndOwnerAndClearsBit15) {
  o_person* owner = SL_new<o_person>(int(kShotModel), r_vector{0, 0, 0}, 0);
  // SL_create makes the object without running the init, so the flags can be set beforehand and
  // the init called by hand on them.
  auto* s = SL_create(SLclassIndex<o_quelm_shot>);
  // Sets bit 15 and bit 0. After the init 0x8001 must have become 0x1, which shows that it clears
  // one bit and does not reset the whole word.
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

// Truncation is towards zero, so -0.5 gives 0 and -7.9 gives -7. A finite 3e9 is above 2147483647
// and is held at the int limit, while infinity is not held there but gives 0, as does a value that
// is no number.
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
    // The kind of damage makes no difference to the base's answer; the three kinds are asked to
    // hold it to that.
    for (int kind : {0, 1, 3}) EXPECT_EQ(SL_call(s, slot_quelm_shot_get_damage, kind), c.expected);
    // The level entity's damage must be the same whole number, and it may be asked for with a null
    // entity.
    EXPECT_EQ(SL_call(s, slot_baseshot_calcEntityDamage, static_cast<TXslObject*>(nullptr)), c.expected);
    SL_die(s);
  }
}

TEST_F(QuelmShot, SlotsAndStatesWhereDescendantsFindThem) {
  const TXslClass* c = GLslcppObjectClass(shot(1));
  ASSERT_EQ(c->slots.size(), size_t(kQuelmShotSlots));
  EXPECT_EQ(c->statefind(GLcrc32("death")), 15);
  EXPECT_EQ(c->statefind(GLcrc32("start")), 0);
  // The base has no "fly" state; the rocket class adds it, while "start" and "death" keep the same
  // indices in both.
  EXPECT_EQ(c->statefind(GLcrc32("fly")), -1);
  EXPECT_TRUE(GLslcppObjectIsA(shot(1), "baseshot"));
}

TEST_F(QuelmShot, TheStateDeathEndsTheShotAtItsNextStepAndTheTargetKilledCallIsEmpty) {
  o_quelm_shot* s = shot(5);
  const uint32_t h = SL_handle(s);
  SL_call(s, slot_quelm_shot_s_target_killed);
  // Touching an entity only puts the shot into its dying state. The object stays valid until its
  // next step, so a caller can still use the pointer after this call returns.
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
  // With a master set, damage aimed at "part" is expected to land on "door" and leave the part's
  // own 40 alone.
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
  // The health is set once, before the loop, so the rows build on each other: the glass goes from
  // 30 to 18 in the second row and must still be 18 in the third, where the door drops from 50 to
  // 35. Reordering the rows changes the expected numbers.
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

TEST_F(QuelmShot, ACreatureAndABaseEnemyAreWarnedByStateAndDeadByTheirPools) {
  r_vector at{0, 0, 0}, angles{0, 0, 0};
  auto* critter = static_cast<o_enemy*>(SL_newByName<int, r_vector&, r_vector&>("enemy", int(kShotModel), at, angles));
  o_person* first = SL_new<o_person>(int(kShotModel), r_vector{0, 0, 0}, 0);
  o_person* second = SL_new<o_person>(int(kShotModel), r_vector{0, 0, 0}, 0);
  // A creature counts its remaining hits in treffer, while a base enemy below has a float health.
  // fB_isDEAD has to read the right pool for each.
  EXPECT_EQ(critter->treffer, kEnemyStartTreffer);
  EXPECT_TRUE(critter->flags & kEnemyAsleep);
  SL_call(critter, slot_enemy_informNearEnemysAboutThePlayerOrDrohne, static_cast<TXslObject*>(first));
  EXPECT_EQ(critter->ziel.get(), first) << "asleep: takes the player and wakes";
  EXPECT_FALSE(critter->flags & kEnemyAsleep);
  EXPECT_EQ(critter->stateCrc, GLcrc32("start_falling"));
  SL_call(critter, slot_enemy_informNearEnemysAboutThePlayerOrDrohne, static_cast<TXslObject*>(second));
  EXPECT_EQ(critter->ziel.get(), first) << "with a target it keeps it";
  // The target is cleared by hand but the creature stays awake, so this shows that an awake one
  // without a target takes the next player as well.
  critter->ziel = nullptr;
  SL_call(critter, slot_enemy_informNearEnemysAboutThePlayerOrDrohne, static_cast<TXslObject*>(second));
  EXPECT_EQ(critter->ziel.get(), second);

  auto* fighter = static_cast<o_baseenemy*>(SL_newByName<r_vector&, int>("baseenemy", at, int(kShotModel)));
  EXPECT_FLOAT_EQ(fighter->health, kBaseenemyStartHealth);
  EXPECT_EQ(fB_isDEAD(fighter), 0);
  EXPECT_EQ(fB_isDEAD(critter), 0);
  const float nan = std::nanf("");
  // If this value reached the subtraction, health itself would become NaN and every later
  // comparison with it would be false, so the damage must be dropped before that.
  SL_call(fighter, slot_base_inflictDamage, static_cast<TXslObject*>(first), nan, 1);
  EXPECT_FLOAT_EQ(fighter->health, kBaseenemyStartHealth) << "damage that is not a number does nothing";
  SL_call(fighter, slot_base_inflictDamage, static_cast<TXslObject*>(first), 100.0f, 1);
  EXPECT_EQ(fB_isDEAD(fighter), 1);
  EXPECT_EQ(SL_call(fighter, slot_person_get_status), 1);
  // Setting the pool to 0 directly is enough for the dead rule; no damage call or change of state
  // is needed.
  critter->treffer = 0;
  EXPECT_EQ(fB_isDEAD(critter), 1);
  // Null counts as dead, so a caller that looks for a live target can pass an empty reference
  // without a check of its own.
  EXPECT_EQ(fB_isDEAD(nullptr), 1);
  EXPECT_EQ(fB_isDEAD(first), 0) << "a plain person has no dead rule";

  // The states developer key 67 parks and frees them in.
  SL_stateset(fighter, GLcrc32("nothing"));
  EXPECT_EQ(fighter->stateCrc, GLcrc32("nothing"));
  SL_stateset(fighter, GLcrc32("wander"));
  EXPECT_EQ(fighter->stateCrc, GLcrc32("wander"));
}

TEST_F(QuelmShot, AShotHitsABaseEnemyThroughItsTouchedShot) {
  r_vector at{0, 0, 0};
  auto* fighter = static_cast<o_baseenemy*>(SL_newByName<r_vector&, int>("baseenemy", at, int(kShotModel)));
  o_person* shooter = SL_new<o_person>(int(kShotModel), r_vector{0, 0, 0}, 0);
  // The shot is handed straight to the target's slot, without flight or collision. It answers with
  // 30, the truncated 30.7, so the health ends at exactly 70 and not at 69.3.
  SL_call(fighter, slot_base_touchedShot, static_cast<TXslObject*>(shot(30.7f, shooter)));
  EXPECT_FLOAT_EQ(fighter->health, 70);
}

}  // namespace

namespace {

// The developer's great damage, called by name as the scripts call it: a creature dies and an item goes; a base
// enemy, the player and null are left as they are.
TEST_F(QuelmShot, GreatDamageByNameKillsACreatureAndTakesAnItemOnly) {
  auto* greatDamage = SL_getfunction<void(TXslObject*)>(std::string_view("make_viel_damage"));
  ASSERT_NE(greatDamage, nullptr);
  r_vector at{0, 0, 0}, angles{0, 0, 0};
  auto* critter =
      static_cast<o_enemy*>(SL_newByName<int, r_vector&, r_vector&>("kxx_hase", int(kShotModel), at, angles));
  auto* fighter = static_cast<o_baseenemy*>(SL_newByName<r_vector&, int>("baseenemy", at, int(kShotModel)));
  TXslObject* item = SL_newByName<r_vector&, r_vector&>("a_plasma_ball_10", at, angles);
  // The player is only created, not initialised. That is enough here, because the test just
  // compares its bytes before and after.
  auto* player = static_cast<o_person*>(SL_create(GLslcppClassFind(GLcrc32("player"))));
  ASSERT_TRUE(critter && fighter && item && player);
  // The item is expected to be destroyed by the call, so its handle is taken first and the pointer
  // is not used afterwards.
  const uint32_t itemHandle = SL_handle(item);
  player->flags |= 1;
  // Here alive is the checksum of the creature's state before the damage and hides the fixture's
  // counting method of the same name.
  const uint32_t alive = critter->stateCrc;
  greatDamage(critter);
  EXPECT_NE(critter->stateCrc, alive) << "the creature falls";
  EXPECT_LE(critter->treffer, 1) << "its hits are spent (one kept while it runs headless)";
  greatDamage(item);
  EXPECT_EQ(SL_resolve(itemHandle), nullptr) << "the item";
  greatDamage(fighter);
  EXPECT_FLOAT_EQ(fighter->health, kBaseenemyStartHealth) << "a base enemy is no creature";
  // Compares the whole object byte by byte, so a change to any field would show, not only one to
  // health or state.
  std::vector<unsigned char> before(sizeof(o_person));
  std::memcpy(before.data(), static_cast<const void*>(player), before.size());
  greatDamage(player);
  EXPECT_EQ(std::memcmp(before.data(), static_cast<const void*>(player), before.size()), 0) << "the player";
  // There is nothing to compare for null; the call must simply return.
  greatDamage(nullptr);
}

// Where a watcher aims: a character's eyes (origin + eye offset), any other body somewhat below its origin,
// nothing for none; by name as the enemies reach it.
TEST_F(QuelmShot, TheEyePointIsACharactersEyesAndBelowAnyOtherBodysOrigin) {
  auto* eyes = SL_getfunction<void(TXslObject*, r_vector&)>(std::string_view("getTargetEyesPosition"));
  ASSERT_NE(eyes, nullptr);
  o_person* person = SL_new<o_person>(int(kShotModel), r_vector{1, 2, 3}, 0);
  person->augen = {0, -1.6f, 0};
  auto* body = SL_new<o_base>(int(kShotModel), r_vector{1, 2, 3}, 0);
  // The point on a plain body is held to a range and not to one value, so it is asked for twenty
  // times. With the origin at y 2 it must lie between 0.5 and 1, while the person's is always 2 -
  // 1.6 = 0.4.
  for (int i = 0; i < 20; ++i) {
    // The 9s are a marker: a coordinate the function does not write keeps a value that no right
    // answer has.
    r_vector out{9, 9, 9};
    eyes(person, out);
    EXPECT_FLOAT_EQ(out.y, 0.4f) << "the person's eyes, every time";
    EXPECT_FLOAT_EQ(out.x, 1);
    eyes(body, out);
    EXPECT_GE(out.y, 0.5f);
    EXPECT_LE(out.y, 1.0f);
    EXPECT_FLOAT_EQ(out.z, 3);
    out = {9, 9, 9};
    eyes(nullptr, out);
    EXPECT_FLOAT_EQ(out.y, 9) << "none: untouched";
  }
}

}  // namespace
