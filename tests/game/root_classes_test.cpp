// The root script classes: their tables and creation words, and the behaviour of base, baseentity and baseshot.
#include <cmath>

#include "core/xcrc32.h"
#include "game_fixture.h"

namespace {

using RootClasses = GameWorld;
using EntityTriggers = GameWorld;
using BaseObjects = GameWorld;

// Sizes are in words and slot counts include the inherited ones: "camera" has the 5 slots of
// "loadsaveobject", and "baseentity" goes from the 11 of "entity" to 24. A new field or slot in a
// parent therefore changes the rows of its descendants too.
TEST_F(RootClasses, TablesHaveTheirParentsSizesAndSlots) {
  const struct {
    const char* name;
    const char* parent;  // "" none
    uint32_t words;
    size_t slots;
  } cases[] = {
      {"objlistentry", "loadsaveobject", 16, 5},
      {"base", "objlistentry", 50, 23},
      {"baseplayer", "base", 51, 23},
      {"entity", "loadsaveobject", 30, 11},
      {"baseentity", "entity", 33, 24},
      {"baseshot", "objlistentry", 35, 13},
      {"basesprite", "loadsaveobject", 23, 6},
      {"particle", "loadsaveobject", 27, 5},
      {"camera", "loadsaveobject", 23, 5},
      {"base_nocam", "loadsaveobject", 20, 5},
      {"base_nocam_material", "base_nocam", 21, 10},
      {"level", "loadsaveobject", 8, 11},
      {"netevent", "", 8, 11},
      {"light", "loadsaveobject", 36, 5},
      {"light_dest", "light", 36, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TXslClass* cls = GLslcppClass(GLslcppClassFind(GLcrc32(c.name)));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->priority, 1);
    EXPECT_EQ(cls->size, c.words);
    EXPECT_EQ(cls->slots.size(), c.slots);
    // A class without a parent gives a null pointer here, which is compared as the empty name;
    // "netevent" is the one such row.
    const TXslClass* parent = GLslcppClass(cls->parent);
    EXPECT_EQ(parent ? parent->name : std::string(), c.parent);
    // No slot may be left empty, inherited ones included, because SL_call goes through this table
    // by slot number.
    for (size_t s = 0; s < cls->slots.size(); ++s) EXPECT_NE(cls->slots[s].fn, nullptr) << "slot " << s;
  }
}

TEST_F(RootClasses, CreationSetsTheDocumentedWords) {
  auto* camera = SL_new<o_camera>();
  EXPECT_EQ(camera->w16.x, 1.0f);
  EXPECT_FLOAT_EQ(camera->w19, 0.13333f);
  EXPECT_FLOAT_EQ(camera->w22, 50.0f);
  auto* particle = SL_new<o_particle>();
  EXPECT_FLOAT_EQ(particle->size, 0.1f);
  EXPECT_EQ(particle->scale.z, 1.0f);
  auto* sprite = SL_new<o_basesprite>();
  EXPECT_EQ(sprite->scale.y, 1.0f);
  EXPECT_EQ(sprite->frameSounds, 1);
  auto* light = SL_new<o_light_dest>();
  EXPECT_EQ(light->w17, 3);
  EXPECT_EQ(light->w35, 400.0f);
  // Model 0 is the case without a model: the position is still set, but there is no box, no sound
  // and no place in the grid, so a test can create a base without loading any model.
  auto* base = SL_new<o_base>(0, r_vector{1, 2, 3}, 1);
  EXPECT_EQ(base->ambient, -1) << "model 0 keeps no ambient sound";
  EXPECT_EQ(base->position.y, 2.0f);
  EXPECT_EQ(base->w41, 1.0f);
  EXPECT_EQ(base->entry.link, 0u) << "model 0 is in no grid list";
  EXPECT_EQ(base->entry.max.x, 0.0f) << "model 0 has no box";
  auto* shot = SL_new<o_baseshot>(0, r_vector{4, 5, 6});
  // Even without a model the shot's entry box starts at its position, unlike the base above, whose
  // box stays at zero.
  EXPECT_EQ(shot->entry.min.x, 4.0f);
  EXPECT_EQ(shot->position.z, 6.0f);
  EXPECT_EQ(shot->bounceFactor, 1.0f);
}

// Health 0 marks an entity that cannot be hurt: nothing changes and nothing triggers. Positive
// health loses the damage, and an exact 0 is stored as -1 (10 - 10), so that it is not taken for
// the unhurtable 0; 10 - 12 stays -2. An entity already below zero keeps its value but triggers
// again on each shot.
TEST_F(EntityTriggers, ShotsDamageHealthAndTriggerWhenItRunsOut) {
  const struct {
    int health, damage;
    int healthAfter;
    bool triggers;
  } cases[] = {
      {0, 3, 0, false},   {0, 10, 0, false}, {0, 12, 0, false},  {10, 3, 7, false},  {10, 10, -1, true},
      {10, 12, -2, true}, {-1, 3, -1, true}, {-1, 10, -1, true}, {-1, 12, -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "health " << c.health << " damage " << c.damage);
    // The recorded lists are shared by the whole program, so each row empties them before it acts.
    gametest::doTriggers().clear();
    gametest::shotDamage() = c.damage;
    auto* e = gametest::makeEntity(3, 0, c.health);
    auto* shooter = SL_new<o_testbase>(0, r_vector{0, 0, 0}, 0);
    auto* shot = SL_new<o_testshot>(0, r_vector{0, 0, 0});
    shot->owner = shooter;
    SL_call(e, slot_baseentity_touchedShot, static_cast<TXslObject*>(shot));
    EXPECT_EQ(e->health, c.healthAfter);
    // An entry reads as entity index, colon, kind of trigger: here entity 3 and kind 2, which an
    // explosion gives as well, while a plain trigger gives 1 and a use gives 3.
    EXPECT_EQ(gametest::doTriggers(), c.triggers ? std::vector<std::string>{"3:2"} : std::vector<std::string>{});
  }
  gametest::log().clear();
  gametest::shotDamage() = 10;
  auto* e = gametest::makeEntity(4, 0, 10);
  // This shot has no owner, so the trace must still print a name for the activator and falls back
  // to <unkn>.
  auto* shot = SL_new<o_testshot>(0, r_vector{0, 0, 0});
  SL_call(e, slot_baseentity_touchedShot, static_cast<TXslObject*>(shot));
  EXPECT_EQ(gametest::takeTrig(),
            "touchShot <unkn>: health 10, damage 10, health now -1 -> trig <unkn>.shot by <unkn>\n");
}

// The subtraction is done in floats and the result truncated: 10 - 2.5 = 7.5 becomes 7, then 7 -
// 7.5 = -0.5 becomes 0 and is stored as -1. Only the second hit triggers.
TEST_F(EntityTriggers, ExplosionsTruncateTheNewHealth) {
  auto* e = gametest::makeEntity(1, 0, 10);
  SL_call(e, slot_baseentity_touchedExplosion, 2.5f, static_cast<TXslObject*>(nullptr));
  EXPECT_EQ(e->health, 7);
  SL_call(e, slot_baseentity_touchedExplosion, 7.5f, static_cast<TXslObject*>(nullptr));
  EXPECT_EQ(e->health, -1) << "a truncated 0 becomes -1";
  EXPECT_EQ(gametest::doTriggers(), std::vector<std::string>{"1:2"});
}

// Bit 31 of the needed bits asks for no key itself; it only keeps a refusal silent. Refusal 0 is a
// missing key and 1 a missing user bit, and with both missing (0x11) only the key is reported.
TEST_F(EntityTriggers, CanTriggerWeighsNeededAgainstOfferedBits) {
  const struct {
    const char* what;
    uint32_t needed;  // entity flag bits 0-7 and 31
    uint32_t offered;
    int activator;  // 0 base, 1 other object, 2 null
    int result;
    std::vector<int> refusals;
  } cases[] = {
      {"nothing needed", 0, 0, 0, 1, {}},
      {"key offered", 0x10, 0x10, 0, 1, {}},
      {"key missing", 0x10, 0x20, 0, 0, {0}},
      {"key missing, silent", 0x80000010u, 0, 0, 0, {}},
      {"user bit missing", 0x01, 0x10, 0, 0, {1}},
      {"user bit missing, silent", 0x80000001u, 0, 0, 0, {}},
      {"keys before user bits", 0x11, 0, 0, 0, {0}},
      {"other object offers nothing and is not told", 0x10, 0x10, 1, 0, {}},
      {"null activator always may", 0xFF, 0, 2, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gametest::refusals().clear();
    auto* e = gametest::makeEntity(0, c.needed);
    auto* base = SL_new<o_testbase>(0, r_vector{0, 0, 0}, 0);
    base->keys = c.offered;
    // A camera stands for any object that is not a base: it has no keys to offer, so it is refused
    // when a key is needed, and no refusal is sent to it.
    auto* other = SL_new<o_camera>();
    TXslObject* by = c.activator == 0   ? static_cast<TXslObject*>(base)
                     : c.activator == 1 ? static_cast<TXslObject*>(other)
                                        : nullptr;
    EXPECT_EQ(SL_call(e, slot_baseentity_canTrigger, by, 1), c.result);
    EXPECT_EQ(gametest::refusals(), c.refusals);
  }
}

TEST_F(EntityTriggers, ReentrantTriggerIsDroppedAndMastersEndCycles) {
  // Makes the test entity trigger itself again from inside its own trigger. The kEntityTriggering
  // flag must stop the inner call, so one entry is recorded and not an endless chain.
  gametest::reenter() = true;
  auto* e = gametest::makeEntity(5, 0);
  SL_call(e, slot_baseentity_trigger, static_cast<TXslObject*>(nullptr), 1);
  EXPECT_EQ(gametest::doTriggers(), std::vector<std::string>{"5:1"});
  // The flag has to be cleared on the way out, otherwise the entity could never be triggered
  // again.
  EXPECT_EQ(e->flags & kEntityTriggering, 0u);

  gametest::reenter() = false;
  gametest::doTriggers().clear();
  gametest::log().clear();
  auto* a = gametest::makeEntity(6, 0);
  auto* b = gametest::makeEntity(7, 0);
  a->master = b;
  b->master = a;
  // a passes the trigger to b and b passes it back to a, which is still marked as triggering, so
  // it ends there. The trace shows the two hops, and neither entity acts itself.
  SL_call(a, slot_baseentity_trigger, static_cast<TXslObject*>(nullptr), 1);
  EXPECT_TRUE(gametest::doTriggers().empty()) << "two entities each other's master end";
  EXPECT_EQ(gametest::takeTrig(), "trig <unkn> -> master:trig <unkn> -> master:");
}

TEST_F(EntityTriggers, UseGoesThroughTheMaster) {
  auto* master = gametest::makeEntity(1, kEntityUsable);
  auto* slave = gametest::makeEntity(2, 0);
  slave->master = master;
  // The slave is not usable itself, yet the use succeeds: the master is followed first, and only
  // the master's usable flag counts.
  SL_call(slave, slot_baseentity_use, static_cast<TXslObject*>(nullptr));
  EXPECT_EQ(gametest::doTriggers(), std::vector<std::string>{"1:3"});
  auto* plain = gametest::makeEntity(3, 0);
  gametest::log().clear();
  SL_call(plain, slot_baseentity_use, static_cast<TXslObject*>(nullptr));
  EXPECT_EQ(gametest::takeTrig(), "trigUse <unkn>: not useable\n");

  // Entities that are each other's master: use ends instead of forwarding for ever.
  auto* a = gametest::makeEntity(4, kEntityUsable);
  auto* b = gametest::makeEntity(5, kEntityUsable);
  a->master = b;
  b->master = a;
  gametest::doTriggers().clear();
  SL_call(a, slot_baseentity_use, static_cast<TXslObject*>(nullptr));
  EXPECT_TRUE(gametest::doTriggers().empty());
  // Both marks must be gone after the broken-off cycle, or neither entity would react to a later
  // use.
  EXPECT_EQ(a->flags & kEntityTriggering, 0u);
  EXPECT_EQ(b->flags & kEntityTriggering, 0u);
}

TEST_F(EntityTriggers, RemoveOwnerUnlinksFirstMiddleAndLastChild) {
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    auto* owner = gametest::makeEntity(0, 0);
    o_testentity* kids[3];
    for (int i = 0; i < 3; ++i) {
      kids[i] = gametest::makeEntity(i + 1, 0);
      // setOwner puts each new child at the head of the owner's list, so creating 1, 2, 3 gives
      // the order 3, 2, 1.
      SL_call(kids[i], slot_entity_setOwner, static_cast<TXslObject*>(owner));
    }
    // The list is 3, 2, 1 (each new child goes first); remove the first, middle or last of it.
    o_testentity* gone = kids[2 - which];
    // List position and creation order run against each other: for which = 1 the child removed is
    // kids[1] with index 2, which leaves 3, 1. The three rounds cover a new head, a link around
    // the gap and a new end.
    SL_call(gone, slot_entity_removeOwner);
    std::vector<int> order;
    for (o_entity* c = owner->firstChild; c; c = c->nextSibling) order.push_back(c->index);
    std::vector<int> expected{3, 2, 1};
    expected.erase(expected.begin() + which);
    EXPECT_EQ(order, expected);
    // The removed child must not keep its old links, since a leftover nextSibling would still lead
    // into the former owner's list.
    EXPECT_EQ(gone->parent.get(), nullptr);
    EXPECT_EQ(gone->nextSibling.get(), nullptr);
  }
}

TEST_F(BaseObjects, SimpleAnimWrapsPastTheEnd) {
  auto* shot = SL_new<o_baseshot>(0, r_vector{0, 0, 0});
  const struct {
    float time, delta, expected;
  } cases[] = {{2.0f, 0.5f, 0.5f}, {-1.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 1.5f}, {5.5f, 0.0f, 1.5f}};
  for (const auto& c : cases) {
    shot->animTime = c.time;
    SL_curdeltatime = c.delta;
    SL_call(shot, slot_baseshot_simpleAnim, 0.0f, 2.0f);
    EXPECT_FLOAT_EQ(shot->animTime, c.expected) << c.time << " + " << c.delta;
  }
  // The delta is a global, so it is put back to 0 and does not move the objects of later tests.
  SL_curdeltatime = 0;
}

TEST_F(BaseObjects, MoveToPointTurnsWithinTheRate) {
  auto* base = SL_new<o_base>(0, r_vector{0, 0, 0}, 0);
  r_vector ahead{10, 10, 0};  // along +x: yaw 90; up at 45 degrees
  // The rate is a share of a full turn: 30/360 allows 30 degrees, so the yaw stops at 30 of the 90
  // it needs.
  SL_call(base, slot_base_movetopoint, ahead, 30.0f / 360);
  EXPECT_NEAR(base->angles.y, 30, 1e-3);
  EXPECT_EQ(base->angles.x, 0) << "no pitch without flag bit 1";
  base->flags |= kBaseAlsoPitch;
  // A rate of 1 allows a whole turn, so the remaining 60 degrees of yaw and the 45 of pitch are
  // both reached in one call.
  SL_call(base, slot_base_movetopoint, ahead, 1.0f);
  EXPECT_NEAR(base->angles.y, 90, 1e-3);
  EXPECT_NEAR(base->angles.x, 45, 1e-3);
}

TEST_F(BaseObjects, MaterialSettersWriteTheFoundRecordOnly) {
  auto* m = SL_new<o_base_nocam_material>();
  // Adds material 7 as the first record, index 0. That is why "not found" has to be -1: a 0 would
  // let a setter for an unknown material write into this record.
  SL_call(m, slot_nocam_addmaterial, 7);
  EXPECT_EQ(SL_call(m, slot_nocam_findmaterial, 7), 0);
  EXPECT_EQ(SL_call(m, slot_nocam_findmaterial, 8), -1) << "an absent material is -1, not record 0";
  r_vector red{1, 0, 0};
  SL_call(m, slot_nocam_setcolor, 8, red);
  EXPECT_EQ(m->materials[0].material.light[1], 1.0f) << "a setter for an absent material changes nothing";
  SL_call(m, slot_nocam_setcolor, 7, red);
  EXPECT_EQ(m->materials[0].material.light[1], 0.0f);
  // The numbers are two corners, 16,32 and 48,96, in a texture of 64 by 128. The offsets are 16/64
  // and 32/128, both 0.25, and the u scale is (48 - 16)/64 = 0.5, divided by 65536.
  SL_call(m, slot_nocam_settexture, 7, 0x1234u, 16, 32, 48, 96, 64, 128);
  // A reference and not a copy, so the checks after setalpha see the record as changed by that
  // later call.
  const TXobj3MaterialExt& r = m->materials[0];
  EXPECT_EQ(r.material.texture, 0x1234u);
  EXPECT_FLOAT_EQ(r.uOffset, 0.25f);
  EXPECT_FLOAT_EQ(r.vOffset, 0.25f);
  EXPECT_FLOAT_EQ(r.uScale, 0.5f / 65536);
  EXPECT_EQ(r.material.ext & 2, 2u);
  SL_call(m, slot_nocam_setalpha, 7, 128.0f);
  // 0xC0 already contains the bit 0x80, so the low byte expected here is simply 0xC0.
  EXPECT_EQ(r.material.flags & 0xFF, 0xC0u | 0x80u);
  EXPECT_EQ(r.material.flags & 0x7F00, 0x1200u);
  EXPECT_EQ(r.material.flags & 0x400000, 0x400000u) << "bits above 14 kept";
}

}  // namespace
