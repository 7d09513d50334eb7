// global_entity: the class tables of the trigger classes, its flags from properties, fixup's lists and links, touch
// damage, its ambient sound and its lists of target positions.
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "support/log_capture.h"
#include "trigger_fixture.h"

namespace {

using TriggerClasses = TriggerLevel;
using GlobalEntity = TriggerLevel;

TEST_F(TriggerClasses, TablesHaveTheirParentsSizesAndSlots) {
  // A class that adds no fields or methods keeps its parent's numbers, as trigger_or does with
  // trigger_and: 46 words and 29 slots. A field or method added to a class changes its row and may
  // change those of the classes below it.
  const struct {
    const char* name;
    const char* parent;
    uint32_t words;
    size_t slots;
  } cases[] = {
      {"basetrigger", "base", 51, 26},
      {"baseanim", "basetrigger", 72, 30},
      {"global_entity", "baseentity", 45, 28},
      {"trigger_and", "global_entity", 46, 29},
      {"trigger_or", "trigger_and", 46, 29},
      {"trigger_delay", "global_entity", 48, 28},
      {"trigger_count", "global_entity", 50, 28},
      {"trigger_random", "global_entity", 47, 28},
      {"trigger_sequence", "global_entity", 49, 29},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Classes are found by the CRC-32 of their name; the find gives an index, which the second
    // call turns into the class table.
    const TXslClass* cls = GLslcppClass(GLslcppClassFind(GLcrc32(c.name)));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->size, c.words);
    EXPECT_EQ(cls->slots.size(), c.slots);
    EXPECT_EQ(GLslcppClass(cls->parent)->name, c.parent);
  }
  const TXslClass* global = GLslcppClass(GLslcppClassFind(GLcrc32("global_entity")));
  ASSERT_EQ(global->resetOnLoad.size(), 1u) << "the ambient handle does not survive a world load";
  EXPECT_EQ(global->resetOnLoad[0].word, 39u);
  // Read as an int this is -1, the value ambientSound has in an entity without a sound.
  EXPECT_EQ(global->resetOnLoad[0].value, 0xFFFFFFFFu);
}

TEST_F(GlobalEntity, FlagsArePackedFromTheirProperties) {
  // Two properties are on when left out: "#8751D42C" gives 0x100 and "#5C4252AA" gives 0x200000.
  // Setting either to 0 clears its bit, as two of the cases show.
  constexpr uint32_t kDefault = 0x100 | 0x200000;
  // Most values are shifted into place: 3 becomes 0x30 (by 4), 3 becomes 0x600000 (by 21) and 5
  // becomes 0xA0000000 (by 29). "#6C2423EC" is a choice instead: 1 and 3 give the same bit, 2 a
  // different one. The bit 0x80000000 of "#D5517F45" is also the top bit of the field that
  // "#519EFDBE" fills.
  const struct {
    const char* key;
    const char* value;
    uint32_t flags;
  } cases[] = {
      {"", "", kDefault},
      {"#8751D42C", "0", 0x200000},
      {"#DBEF810D", "17", 0x11 | kDefault},  // the user bits spill into the key bits, unmasked
      {"#4503CC9C", "3", 0x30 | kDefault},
      {"#5B22AB7E", "1", 0x200 | kDefault},
      {"#6C2423EC", "1", 0x800000 | kDefault},
      {"#6C2423EC", "2", 0x40000000 | kDefault},
      {"#6C2423EC", "3", 0x800000 | kDefault},
      {"#5C4252AA", "0", 0x100},
      {"#5C4252AA", "3", 0x600000 | 0x100},  // the busy bit too: the entity never triggers
      {"#519EFDBE", "5", 0xA0000000u | kDefault},
      {"#D5517F45", "1", 0x80000000u | kDefault},
  };
  std::vector<tools::Lev1Entity> entities;
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Each entity is named after the index of its case, so e9 in the expected log line is the
    // tenth row. Moving rows means changing that name.
    std::vector<std::pair<std::string, std::string>> props{{"name", "e" + std::to_string(i)}};
    // The row with the empty key adds no property and so shows the plain defaults.
    if (*cases[i].key) props.emplace_back(cases[i].key, cases[i].value);
    entities.push_back(trigEntity("global_entity", props));
  }
  // The capture has to stand before the load, because the warning is written while the entities
  // are being set up.
  testsupport::LogCapture log;
  load(entities);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(std::string(cases[i].key) + "=" + cases[i].value);
    // The loaded bit comes from loading and not from a property, so it is masked out before
    // comparing.
    EXPECT_EQ(entity(("e" + std::to_string(i)).c_str())->flags & ~kEntityLoaded, cases[i].flags);
  }
  // The whole log is compared, so the other rows must not warn. In e9 the value 3 gives 0x600000,
  // which contains the busy bit 0x400000.
  EXPECT_EQ(log.lines(), std::vector<std::string>{
                             "Entity e9: Flags setzen das Besetzt-Bit 0x400000, sie nimmt keinen Trigger an\n"});
}

TEST_F(GlobalEntity, OtherPropertiesAndTheirDefaults) {
  load({trigEntity("global_entity", {{"name", "bare"}}), trigEntity("global_entity", {{"name", "full"},
                                                                                      {"health", "40"},
                                                                                      {"damage", "7"},
                                                                                      {"#E3BFE4A7", "12"},
                                                                                      {"#C9ADDA08", "96"},
                                                                                      {"spawnflags", "65"}})});
  o_global_entity* bare = entity("bare");
  EXPECT_EQ(bare->health, 0);
  EXPECT_EQ(bare->damage, 0);
  EXPECT_EQ(bare->touchDamage, 0);
  // The default is already in world units. Values from the level are divided by 32: the 96 given
  // to "full" becomes 3.
  EXPECT_EQ(bare->touchMargin, 2.0f);
  EXPECT_EQ(bare->spawnflags, 0);
  EXPECT_EQ(bare->ambientSound, -1);
  o_global_entity* full = entity("full");
  EXPECT_EQ(full->health, 40);
  EXPECT_EQ(full->damage, 7);
  EXPECT_EQ(full->touchDamage, 12);
  EXPECT_EQ(full->touchMargin, 3.0f);
  EXPECT_EQ(full->spawnflags, 65);
}

// Writes each entry as "target:mode" in list order, so a failed comparison shows both the target
// and how it would be triggered.
std::vector<std::string> names(TXtrigList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.size(); ++i) out.push_back(GLtrigName(list[i].target) + ":" + std::to_string(list[i].mode));
  return out;
}

TEST_F(GlobalEntity, FixupFillsTheFourListsAndLinksOwnerAndMasterChain) {
  // The word after the dot picks the mode: none gives 0, open 4, unlock 6 and lock 7. A slash
  // separates several targets, which keep their order. "a", "b" and "m" stand after the door in
  // the level, so names can only be linked once all entities exist.
  load({trigEntity("global_entity", {{"name", "door"},
                                     {"#17208748", "a"},
                                     {"#BA0E7F93", "b.open"},
                                     {"#34DF9FE2", "a.lock"},
                                     {"#9F427B46", "b.unlock/a"},
                                     {"owner", "a"},
                                     {"master", "m"}}),
        trigEntity("global_entity", {{"name", "s1"}, {"master", "m"}}),
        trigEntity("global_entity", {{"name", "s2"}, {"master", "m"}}), trigEntity("plain", {{"name", "a"}}),
        trigEntity("plain", {{"name", "b"}}), trigEntity("global_entity", {{"name", "m"}})});
  o_global_entity* door = entity("door");
  EXPECT_EQ(names(door->targets), std::vector<std::string>{"a:0"});
  EXPECT_EQ(names(door->targets2), std::vector<std::string>{"b:4"});
  EXPECT_EQ(names(door->lockTargets), std::vector<std::string>{"a:7"});
  EXPECT_EQ(names(door->unlockTargets), (std::vector<std::string>{"b:6", "a:0"}));
  auto* a = static_cast<o_entity*>(object("a"));
  // The owner link is held at both ends: the door knows its parent, and the parent has the door as
  // its first child.
  EXPECT_EQ(door->parent.get(), a);
  EXPECT_EQ(a->firstChild.get(), door);
  o_entity* m = entity("m");
  std::vector<std::string> chain;
  // The limit of five ends the walk even if the chain were linked into a ring. Each new slave goes
  // in right behind the master, so the order is the reverse of loading.
  for (o_entity* e = m->nextSlave; e && chain.size() < 5; e = e->nextSlave) chain.push_back(GLtrigName(e));
  EXPECT_EQ(chain, (std::vector<std::string>{"s2", "s1", "door"})) << "newest slave first";
  EXPECT_EQ(entity("s1")->master.get(), m);

  // A slave that goes leaves the chain whole.
  SL_die(entity("s1"));
  chain.clear();
  for (o_entity* e = m->nextSlave; e && chain.size() < 5; e = e->nextSlave) chain.push_back(GLtrigName(e));
  EXPECT_EQ(chain, (std::vector<std::string>{"s2", "door"}));
}

TEST_F(GlobalEntity, FixupOfAnUnknownOwnerOrMasterIsFatal) {
  for (const char* key : {"owner", "master"}) {
    SCOPED_TRACE(key);
    // Loaded with false and fixed up by hand in the next line, so the fatal error arises inside
    // fatalOf, which returns its text.
    load({trigEntity("global_entity", {{"name", "e"}, {key, "nobody"}})}, false);
    EXPECT_EQ(fatalOf([&] { SL_call(entity("e"), slot_global_fixup); }), "Entity nobody nicht gefunden");
    // Both passes name their entity "e"; the first has to go before the second is loaded.
    GLslcppDestroyAllObjects();
  }
}

TEST_F(GlobalEntity, TouchHurtsOnlyBodiesByTheFrameTimeThenTriggers) {
  load({trigEntity("global_entity", {{"name", "hot"}, {"#E3BFE4A7", "30"}}),
        trigEntity("global_entity", {{"name", "cold"}, {"#8751D42C", "0"}}), trigEntity("plain", {{"name", "p"}})});
  const float saved = SL_curdeltatime;
  // The damage is given per second and scaled by the frame time: 30 x 0.05 = 1.5. The frame time
  // is a global, so the old value is put back at the end.
  SL_curdeltatime = 0.05f;
  SL_call(entity("hot"), slot_baseentity_touchedObject, static_cast<TXslObject*>(trigtest::makeUser()));
  EXPECT_EQ(trigtest::harm(), std::vector<std::string>{"null 1.5 -1"});
  // The byte FC is the Latin-1 letter for u umlaut. It is written as an escape because the game's
  // text is compared byte for byte.
  EXPECT_EQ(trigtest::takeTrig(),
            "touchObj hot: trig hot.touch by user\nFlag: 0gesetzt.\nTriggere T\xfcr...2  0touch  \n");
  trigtest::harm().clear();
  SL_call(entity("hot"), slot_baseentity_touchedObject, object("p"));
  EXPECT_TRUE(trigtest::harm().empty()) << "a level entity touching it takes no harm";
  // The plain entity's touch may have logged lines too; they are dropped so that the next
  // comparison sees only the cold entity's.
  trigtest::takeTrig();
  // "#8751D42C" set to 0 clears the flag 0x100, so the touch is turned away before it can trigger
  // anything.
  SL_call(entity("cold"), slot_baseentity_touchedObject, static_cast<TXslObject*>(trigtest::makeUser()));
  EXPECT_TRUE(trigtest::harm().empty());
  EXPECT_EQ(trigtest::takeTrig(), "touchObj cold: not touchable\n");
  SL_curdeltatime = saved;
}

TEST_F(GlobalEntity, AmbientSoundIsAddedChangedSilencedAndRemovedWithTheEntity) {
  load({trigEntity("global_entity", {{"name", "hum"}}), trigEntity("global_entity", {{"name", "near"}})});
  o_global_entity* hum = entity("hum");
  SL_call(hum, slot_global_updateSound, 0);
  EXPECT_TRUE(trigtest::ambient().empty()) << "silence without a source changes nothing";
  // The first real sound adds a source, and later ones change its sample. updateSound lets the new
  // sample follow ("after"), while updateSoundNonRep switches at once ("now"); a change to a real
  // sound also updates the position.
  SL_call(hum, slot_global_updateSound, 0x20000005);
  SL_call(hum, slot_global_updateSound, 0x20000006);
  SL_call(hum, slot_global_updateSoundNonRep, 0x20000007);
  SL_call(hum, slot_global_updateSound, 0);
  // Silence sets sample 0 but keeps the source and its handle 3; the source is removed only when
  // the entity dies.
  EXPECT_EQ(hum->ambientSound, 3);
  SL_die(hum);
  EXPECT_EQ(trigtest::ambient(), (std::vector<std::string>{
                                     "add 0x20000005 loop 5 150 10000",
                                     "sample 3 0x20000006 after",
                                     "pos 3",
                                     "sample 3 0x20000007 now",
                                     "pos 3",
                                     "sample 3 0x00000000 after",
                                     "remove 3",
                                 }));
  trigtest::ambient().clear();
  o_global_entity* near = entity("near");
  // The distances are read when the source is added, so they are set before the first sound.
  // Without them the sound above was added with 5 and 150.
  near->soundMinDist = 2;
  near->soundMaxDist = 40;
  SL_call(near, slot_global_updateSoundNonRep, 0x20000009);
  EXPECT_EQ(trigtest::ambient(), std::vector<std::string>{"add 0x20000009 loop 2 40 10000"});
}

TEST_F(GlobalEntity, TargetPositionsFollowTheChainAndStopWhereItReturns) {
  load({trigEntity("global_entity", {{"name", "lift"}, {"target_position", "p1"}, {"origin", "32 64 96"}}),
        trigEntity("plain", {{"name", "p1"}, {"target_position", "p2"}, {"origin", "0 0 32"}, {"speed", "64"}}),
        trigEntity("plain", {{"name", "p2"}, {"origin", "64 0 0"}, {"heading", "90"}, {"pitch", "-5"}}),
        trigEntity("global_entity", {{"name", "c1"}, {"target_position", "c2"}}),
        trigEntity("plain", {{"name", "c2"}, {"target_position", "c1"}}),
        trigEntity("global_entity", {{"name", "bad"}, {"target_position", "nowhere"}}),
        trigEntity("global_entity", {{"name", "none"}})});
  o_global_entity* lift = entity("lift");
  // The list opens with the entity's own position, followed by p1 and p2, which makes three
  // entries.
  SL_call(lift, slot_global_makeTargetPosList, lift->index);
  ASSERT_EQ(lift->targetPositions.size(), 3);
  const r_entity_pos& first = lift->targetPositions[0];
  // Level units are divided by 32, and the level's height becomes the negative y axis: "32 64 96"
  // gives x = 32 / 32 = 1, y = -96 / 32 = -3 and z = 64 / 32 = 2.
  EXPECT_EQ(first.position.x, 1.0f);
  EXPECT_EQ(first.position.y, -3.0f);
  EXPECT_EQ(first.position.z, 2.0f);
  // The lift has no speed of its own and gets the default, 3.125, which is 100 / 32. The 64 given
  // to p1 becomes 2.
  EXPECT_EQ(first.speed, 3.125f);
  EXPECT_EQ(lift->targetPositions[1].position.y, -1.0f);
  EXPECT_EQ(lift->targetPositions[1].speed, 2.0f);
  EXPECT_EQ(lift->targetPositions[2].position.x, 2.0f);
  EXPECT_EQ(lift->targetPositions[2].heading, 90.0f);
  EXPECT_EQ(lift->targetPositions[2].pitch, -5.0f);

  testsupport::LogCapture log;
  o_global_entity* c1 = entity("c1");
  // c1 leads to c2 and c2 back to c1. The walk has to notice the return, or it would add positions
  // without end; the two entries already made are kept.
  SL_call(c1, slot_global_makeTargetPosList, c1->index);
  EXPECT_EQ(c1->targetPositions.size(), 2) << "back at c1: the chain ends";
  EXPECT_TRUE(log.contains("target_position c1 aus Entity c2: Kette kehrt zurück, endet hier\n")) << log.text();

  o_global_entity* none = entity("none");
  SL_call(none, slot_global_makeTargetPosList, none->index);
  // Without a target_position the list stays empty; not even the entity's own position is entered.
  EXPECT_EQ(none->targetPositions.size(), 0);
  o_global_entity* bad = entity("bad");
  // The load above passed with this name in it, so an unknown target is noticed only when the list
  // is made. The message names both the target and the entity that asked for it.
  EXPECT_EQ(fatalOf([&] { SL_call(bad, slot_global_makeTargetPosList, bad->index); }),
            "target_position nowhere aus Entity bad unbekannt");
}

}  // namespace
