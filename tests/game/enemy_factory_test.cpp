// The enemy factory over definition texts (a leaf, its mid and base) and builder levels: keys read along the chain,
// the class strings, the fatal definitions, the level entity's overrides, the level enemy and the reader without a
// definition, and target names of later entities found on the first step.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "core/xsl_id.h"
#include "data/xconfig.h"
#include "game/scripts/enemies/sl_enemy_factory.h"
#include "game/scripts/world/sl_counter.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "level/xnav.h"
#include "level_fx_fixture.h"
#include "natives/xsl_nat_hooks.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"
#include "tools/lib/text/crc_name.h"

namespace enemy_factory_test {

// Leaf "grunt" names only its parent, health and one wrong-typed key; "soldier" is the mid, "trooper" the base.
constexpr const char* kChain = R"(grunt:
 baseType = soldier
 health = 40.0
 nearDist = "near"
soldier:
 baseType = trooper
 farDist = 640.0
 nearDist = 96.0
 mood = -5.0
trooper:
 class = "bishop"
 viewHor = 60.0
 viewVert = 90.0
 health = 100.0
 hearDist = 64.0
 activateDist = 320.0
)";

// A configuration word for a key known by number.
std::string keyWord(uint32_t crc) { return *tools::crcName(crc, "k"); }

// The text sits in a function-local static, so the captureless log hook in the level override test
// can append to it. It outlasts a single test, so a user clears it before counting on its
// contents.
std::string& debugLog() {
  static std::string text;
  return text;
}

// The level statistics object without its file: the test counts, it writes nothing.
struct o_enemytest_counter : o_quelm_counter {};
// Fills the counter's save slot with an empty body, so a save called through that slot on this
// object does nothing.
void fB_enemytest_counter_save(o_enemytest_counter*) {}
// SetUp calls this for each test, while a class may already be registered from an earlier one. The
// lookup gives 0 for an unknown name, and only then is the class added.
void registerCounter() {
  if (GLslcppClassFind(GLcrc32("enemytest_counter"))) return;
  SLclass<o_enemytest_counter, o_quelm_counter>("enemytest_counter", 1)
      .method<&fB_enemytest_counter_save>(slot_quelm_counter_save)
      .add();
}

// Degrees to a cosine, the factor being pi/180: 60 gives 0.5, 90 about 0 and 120 gives -0.5. View
// cones are stored as cosines, so the tables compare against this.
float cosDeg(float d) { return std::cos(d * 0.017453292f); }

// Gives each test its own directory of definition texts, a figure for each model in the factory's
// table and a fresh counter wired into the world. A test fills the bank first, loads a level if it
// needs entities, and then creates enemies from the bank.
class EnemyFactory : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    // The test's name in the path keeps tests from reading each other's definitions. Clearing the
    // directory first matters because bank() reads by wildcard and would also pick up files left
    // by an earlier run.
    dir_ = std::filesystem::temp_directory_path() /
           ("enemy_factory_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    tools::Spr3Builder m;
    // y grows downward, so this box stands with its feet at 0 and its top 1.8 above them.
    m.box({-0.5f, -1.8f, -0.5f}, {0.5f, 0, 0.5f});
    m.frame({0.0f, {}});
    const tools::Bytes figure = m.build();
    // An enemy may be created from any row, so each model needs a figure. An armoured model of 0
    // means the row has none.
    for (const TXenemyClassRow& row : kEnemyClasses) {
      models_.spr3(row.model, figure);
      if (row.armouredModel) models_.spr3(row.armouredModel, figure);
    }
    // The class must be registered before it can be found by name and created. The world then
    // points at this object, which is how health added by the factory becomes readable through
    // counter_.
    registerCounter();
    counter_ = static_cast<o_quelm_counter*>(SL_create(GLslcppClassFind(GLcrc32("enemytest_counter"))));
    world_->counterObject = counter_;
    GLrandomSeed(11);
  }
  void TearDown() override {
    // Objects go first, while the level and the definitions they were made from still exist. The
    // directory goes last, after the configuration has been closed.
    GLslcppDestroyAllObjects();
    configReadExit();
    LevelFx::TearDown();
    std::filesystem::remove_all(dir_);
  }
  // The definition bank from these texts, one file each (read as the game reads "*.enemy").
  void bank(std::vector<std::string> texts) {
    // Each stream is a temporary that closes at the end of its statement, so every text is on disk
    // before the wildcard read below. A second call in the same test overwrites d0, d1 and so on;
    // with fewer texts than before, the higher-numbered files would remain and be read again.
    for (size_t i = 0; i < texts.size(); ++i) std::ofstream(dir_ / ("d" + std::to_string(i) + ".enemy")) << texts[i];
    GLconfigExtRead(kEnemyBank, (dir_.string() + "/*.enemy").c_str());
  }
  // The definition is passed only as the CRC of its name. The yaw is fixed at 30 and the default
  // position is 1, 2, 3, which the first test reads back.
  static o_baseenemy* create(const char* definition, r_vector at = {1, 2, 3}) {
    return static_cast<o_baseenemy*>(fD_createEnemy(at, 30.0f, GLcrc32(definition)));
  }
  // The level loader's view of entity `name` (the level is loaded already).
  TXslObject* loaderAt(const char* name) {
    // The clock object doubles as the loader, and only its entity index changes. A later call
    // therefore redirects pointers returned earlier, so each result should be used before asking
    // for another entity.
    clock_->entity = fB_findEntityIndexByName(name);
    return clock_;
  }
  // Keeps the list's order, so comparisons check the sequence as well as the members. Targets
  // queued by name appear only once they have been resolved.
  static std::vector<std::string> names(TXtrigList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.size(); ++i) out.push_back(GLtrigName(list[i].target.get()));
    return out;
  }

  std::filesystem::path dir_;
  tools::Spr3TestEntries models_;
  // Belongs to the object world, which destroys it in TearDown; the fixture only keeps the
  // pointer.
  o_quelm_counter* counter_ = nullptr;
};

// A lookup walks grunt, soldier, trooper and stops at the first group that has the key, whatever
// its type. Health stops at 40 in the leaf, farDist is 640 / 32 = 20 from the mid, and
// activateDist is 320 / 32 = 10 from the base. The string in nearDist ends the walk too, so the
// result is 0 and not 96 / 32 = 3.
TEST_F(EnemyFactory, AKeyMissingInTheLeafComesFromTheMidOrTheBaseAndAWrongTypedEntryHidesItsParents) {
  bank({kChain});
  o_baseenemy* e = create("grunt");
  const struct {
    const char* what;
    float got, wanted;
  } rows[] = {
      {"health of the leaf", e->health, 40},
      {"farDist of the mid, in units of 32", e->farDist, 20},
      {"mood of the mid", e->mood, -5},
      {"viewHor of the base as a cosine", e->viewConeH, cosDeg(60)},
      {"viewVert of the base as a cosine", e->viewConeV, cosDeg(90)},
      {"hearDist of a definition undivided", e->hearDist, 64},
      {"activateDist of the base", e->activateDist, 10},
      {"nearDist: the leaf's string hides the mid's number", e->nearDist, 0},
      {"throwDist missing everywhere", e->throwDist, 0},
  };
  for (const auto& r : rows) EXPECT_NEAR(r.got, r.wanted, 1e-5f) << r.what;
  EXPECT_EQ(uint32_t(e->definitionId), GLcrc32("grunt"));
  EXPECT_EQ(e->angles.y, 30);
  EXPECT_EQ(e->position.x, 1);
  EXPECT_EQ(counter_->enemyHitpoints, 40) << "the level's total enemy health grows by the enemy's";
  SLstr<254> text;
  fE_enemyGenGetString(GLcrc32("grunt"), GLcrc32("class"), 0, *text.s());
  EXPECT_EQ(text.str(), "bishop");
  // Both lookups return the base group, once because it holds the key and once because the chain
  // ends there. The returned group alone does not tell a caller whether the key exists.
  EXPECT_EQ(fD_enemyGenFindGroup(GLcrc32("grunt"), GLcrc32("viewHor"), 0), GLcrc32("trooper"));
  EXPECT_EQ(fD_enemyGenFindGroup(GLcrc32("grunt"), GLcrc32("nothing"), 0), GLcrc32("trooper"))
      << "a key no group holds ends at the chain's last group";
}

TEST_F(EnemyFactory, ABaseTypeLoopIsFatalNamingTheChainInsteadOfHanging) {
  // Between them the two groups hold class and health, so those keys are found before the walk
  // gets back to its start. A key in neither group would go round the loop. Looking up class from
  // pong takes one step to ping and ends.
  bank({"ping:\n baseType = pong\n class = \"bishop\"\npong:\n baseType = ping\n health = 5.0\n"});
  const std::string message = fatalOf([] { create("ping"); });
  EXPECT_NE(message.find("ping -> pong -> ping"), std::string::npos) << message;
  EXPECT_EQ(fatalOf([] { fD_enemyGenGetFixed(GLcrc32("pong"), GLcrc32("class"), 0); }), "")
      << "a key found on the way needs no walk round the loop";
}

TEST_F(EnemyFactory, EachClassStringMakesItsClassWithTheModelOfItsArmourClass) {
  std::string text;
  // Writes two definitions per row into one text, for example banzai1 and banzai2, differing only
  // in armour class. The armour key is known by number, so keyWord supplies a spelling the
  // configuration reader accepts.
  for (const TXenemyClassRow& row : kEnemyClasses)
    for (int armour : {1, 2})
      text += std::string(row.key) + std::to_string(armour) + ":\n class = \"" + row.key + "\"\n " +
              keyWord(kEnemyArmourKey) + " = " + std::to_string(armour) + "\n health = 10.0\n";
  bank({text});
  for (const TXenemyClassRow& row : kEnemyClasses)
    for (int armour : {1, 2}) {
      SCOPED_TRACE(std::string(row.key) + " armour " + std::to_string(armour));
      o_baseenemy* e = create((std::string(row.key) + std::to_string(armour)).c_str());
      EXPECT_STREQ(GLslcppObjectClass(e)->name.c_str(), row.className);
      // The model follows the definition's armour class even where the enemy's own armour class
      // does not: class 2 picks the armoured model if the row has one.
      const uint32_t model = armour == 2 && row.armouredModel ? row.armouredModel : row.model;
      EXPECT_EQ(uint32_t(e->model), model);
      // Only rows marked as taking their armour from the definition end with class 2; for the
      // others the expected value stays 1 whatever the definition says.
      const int wanted = row.armour == kEnemyArmourFromDefinition ? armour : 1;
      EXPECT_EQ(e->armourClass, wanted);
    }
  // Pins the row whose class name is spelt differently from its key, so a class name cannot be
  // derived by putting e_ before the key.
  EXPECT_STREQ(kEnemyClasses[6].key, "banzai");
  EXPECT_STREQ(kEnemyClasses[6].className, "e_bonzai");
}

TEST_F(EnemyFactory, UnknownClassesAndMissingDefinitionsAreFatalNamingTheDefinition) {
  // Each group breaks the class string in its own way. The match is case-sensitive, so Bishop is
  // unknown. An unquoted bishop names a group and is no string, so it reads as empty. The long
  // name has 36 characters and is reported cut to its first 32.
  bank(
      {"capital:\n class = \"Bishop\"\nempty:\n class = \"\"\nbare:\n class = bishop\nbishop:\n health = 1.0\n"
       "long:\n class = \"bishopbishopbishopbishopbishopbishop\"\n"});
  const struct {
    const char* definition;
    const char* message;
  } rows[] = {
      {"capital", "createEnemy: Gegnerdefinition capital: unbekannte Klasse 'Bishop'"},
      {"empty", "createEnemy: Gegnerdefinition empty: unbekannte Klasse ''"},
      {"bare", "createEnemy: Gegnerdefinition bare: unbekannte Klasse ''"},
      {"long", "createEnemy: Gegnerdefinition long: unbekannte Klasse 'bishopbishopbishopbishopbishopbi'"},
      {"nowhere", "createEnemy: Gegnerdefinition nowhere nicht gefunden"},
  };
  for (const auto& r : rows) {
    // create() passes only a CRC, so the name is entered in the id table first to let the message
    // print it as text.
    GLslIdGetCRC32(GLslIdAdd(r.definition));
    EXPECT_EQ(fatalOf([&] { create(r.definition); }), r.message);
  }
}

TEST_F(EnemyFactory, LevelValuesOverrideTheDefinitionUnlessTheyKeepIt) {
  bank({kChain});
  // The keys starting with # are given by their CRC. A value of -666 is the mark for keeping the
  // definition's value, though the table below shows that spawnflags stores it as it stands.
  loadOneRoom({trigEntity("testent", {{"name", "a"}}), trigEntity("testent", {{"name", "b"}}),
               trigEntity("e_bishop", {{"name", "placed"},
                                       {"farDist", "-666"},
                                       {"nearDist", "64"},
                                       {"spawnflags", "-666"},
                                       {"hitPercent", "80"},
                                       {"hearDist", "64"},
                                       {"angle", "90"},
                                       {"health", "-666"},
                                       {"#F11E9DDF", "b"},
                                       {"#57A90576", "25"},
                                       {"#F856B8F1", "a.open"},
                                       {"goodie1", "12"},
                                       {"goodie2", "3"}})});
  debugLog().clear();
  // Only the debug channel is collected, so the exact comparison of the goodie lines is not
  // disturbed by other log output.
  GLslHooks().writeLog = [](uint32_t channel, const char* text) {
    if (channel == GLcrc32("debug")) debugLog() += text;
  };
  o_baseenemy* e = create("grunt");
  GLbaseenemyQueueTargets(e, e->activateTargets, "a");  // the definition's list before the level's
  fC_modifyEnemy(e, loaderAt("placed"));
  // Level distances are divided by 32, so 64 becomes 2. The aim error is the missing share of the
  // hit percentage, (100 - 80) / 100 = 0.2, and the yaw is 90 minus the level's angle.
  const struct {
    const char* what;
    float got, wanted;
  } rows[] = {
      {"farDist -666 keeps the definition's", e->farDist, 20},
      {"nearDist from the level in units of 32", e->nearDist, 2},
      {"spawnflags -666 is stored", float(e->spawnFlags), -666},
      {"hitPercent 80 gives an aim error of 0.2", e->aimError, 0.2f},
      {"hearDist from the level in units of 32", e->hearDist, 2},
      {"angle 90 gives yaw 0", e->angles.y, 0},
      {"health -666 keeps", e->health, 40},
      {"the first threshold", e->healthThreshold[0], 25},
  };
  for (const auto& r : rows) EXPECT_NEAR(r.got, r.wanted, 1e-5f) << r.what;
  EXPECT_EQ(uint32_t(e->name_id), GLcrc32("placed"));
  ASSERT_EQ(e->goodies.size(), 2);
  EXPECT_EQ(e->goodies[0], 12);
  EXPECT_EQ(e->goodies[1], 3);
  EXPECT_EQ(debugLog(), "goodie1 12 (1)\ngoodie2 3 (2)\n");
  // Up to here the lists have only queued names. Resolving keeps the queue order, which puts the
  // definition's a before the level's b.
  GLbaseenemyResolveTargets(e);
  EXPECT_EQ(names(e->activateTargets), (std::vector<std::string>{"a", "b"})) << "the level's list is appended";
  ASSERT_EQ(e->thresholdTargets[0].size(), 1);
  EXPECT_EQ(e->thresholdTargets[0][0].mode, kTrigOpen);
}

TEST_F(EnemyFactory, NavTargetsGoByTheNavPointsNameAndOnlyToSlotsZeroAndOne) {
  bank({kChain});
  loadOneRoom({trigEntity("testent", {{"name", "door"}}),
               trigEntity("e_bishop", {{"name", "guard"}, {"target1", "post"}, {"#986E8328", "door.open"}})});
  // An unnamed point goes in first, so finding post by name differs from simply taking the first
  // point.
  GLnavAdd(CXvec3{100, -32, 100}, 0, 0, 0);
  const int post = GLnavAdd(CXvec3{120, -32, 120}, GLcrc32("post"), 0, 0);
  ASSERT_GE(post, 0);
  o_baseenemy* e = create("grunt");
  fC_modifyEnemy(e, loaderAt("guard"));
  // Slot 0 comes from target1; slot 1 was not named and keeps -1, the value for no point.
  EXPECT_EQ(e->navTargetPoint[0], post);
  EXPECT_EQ(e->navTargetPoint[1], -1);
  GLbaseenemyResolveTargets(e);
  EXPECT_EQ(names(e->navTargetTargets[0]), std::vector<std::string>{"door"});
  SLstr<32> name;
  name = std::string_view("post");
  TXslObject* loader = loaderAt("guard");
  // Slot 2 is the first index out of range and must be fatal; the same call with slot 1 succeeds
  // below. The nav points already exist here, so the index is set at once, without waiting for a
  // step.
  EXPECT_EQ(fatalOf([&] { fF_modifyEnemyAddTarget(loader, e, *name.s(), 2, 0x986E8328u); }), "SL_index=2(2)");
  fF_modifyEnemyAddTarget(loader, e, *name.s(), 1, 0x986E8328u);
  EXPECT_EQ(e->navTargetPoint[1], post);
}

TEST_F(EnemyFactory, ALevelEnemyTakesItsTemplateOrTheDefaultAndStandsOneUnitAboveTheOrigin) {
  bank({kChain, "other:\n class = \"crawler\"\n health = 7.0\n"});
  // Both entities are of class e_bishop, yet the second becomes a crawler: the class comes from
  // the definition and not from the entity. The fallback name counts only where the entity has no
  // template.
  loadOneRoom({trigEntity("e_bishop", {{"name", "plain"}, {"origin", "4096 4096 1024"}}),
               trigEntity("e_bishop", {{"name", "templated"}, {"origin", "4096 4096 1024"}, {"template", "other"}})});
  SLstr<32> fallback;
  fallback = std::string_view("grunt");
  auto* a = static_cast<o_baseenemy*>(fC_createLevelEnemy(loaderAt("plain"), *fallback.s()));
  auto* b = static_cast<o_baseenemy*>(fC_createLevelEnemy(loaderAt("templated"), *fallback.s()));
  EXPECT_EQ(uint32_t(a->definitionId), GLcrc32("grunt"));
  EXPECT_EQ(uint32_t(b->definitionId), GLcrc32("other"));
  EXPECT_STREQ(GLslcppObjectClass(b)->name.c_str(), "e_crawler");
  // The level's height 1024 becomes -1024 / 32 = -32, and one unit up makes it -33 because y grows
  // downward. Likewise x is 4096 / 32 = 128.
  EXPECT_NEAR(a->position.y, -32 - 1.0f, 1e-4f);
  EXPECT_NEAR(a->position.x, 128, 1e-4f);
  EXPECT_EQ(uint32_t(a->name_id), GLcrc32("plain"));
  // Both enemies add to the same total: 40 from grunt and 7 from other.
  EXPECT_EQ(counter_->enemyHitpoints, 47);
}

TEST_F(EnemyFactory, TheReaderWithoutADefinitionGivesItsDefaultsAndUnpacksTheSpawnFlags) {
  bank({kChain});
  loadOneRoom({trigEntity("e_bishop", {{"name", "bare"}}),
               trigEntity("e_bishop", {{"name", "set"}, {"spawnflags", "8354"}, {"angle", "30"}})});
  // Starting from a defined enemy shows which values the reader replaces: health goes from 40 to
  // its default of 100, while farDist still comes from the definition, 640 / 32 = 20.
  o_baseenemy* e = create("grunt");
  fC_readBaseenemyFromLoader(loaderAt("bare"), e);
  const struct {
    const char* what;
    float got, wanted;
  } rows[] = {
      {"yaw", e->angles.y, 90},
      {"aim error of 95 per cent", e->aimError, 0.05f},
      {"viewHor 120", e->viewConeH, cosDeg(120)},
      {"viewVert 90", e->viewConeV, cosDeg(90)},
      {"percent value", e->percentValue, 1},
      {"mood", e->mood, -1},
      {"activateDist 320", e->activateDist, 10},
      {"health", e->health, 100},
      {"wakeDistance 70", e->wakeDistance, 70.0f / 32},
      {"callDist 320", e->callDist, 10},
      {"farDist of the definition where the entity has none", e->farDist, 20},
      {"content of 0x3001", float(e->contentMask), 1},
      {"pickups of 0x3001", float(e->pickupMask), 0},
      {"friendly fire of 0x3001", float(e->friendlyFire), 3},
      {"armour class", float(e->armourClass), 1},
  };
  for (const auto& r : rows) EXPECT_NEAR(r.got, r.wanted, 1e-5f) << r.what;
  // Reads a second entity into the same enemy, so the values of the first read must be replaced.
  // The flags 8354 are 0x20A2: the low part 0x02 gives content 2, 0xA0 >> 5 gives pickups 5, and
  // 0x2000 >> 12 gives friendly fire 2.
  fC_readBaseenemyFromLoader(loaderAt("set"), e);
  EXPECT_EQ(e->contentMask, 2);
  EXPECT_EQ(e->pickupMask, 5);
  EXPECT_EQ(e->friendlyFire, 2);
  // An angle of 30 gives 90 - 30 = 60; the entity without an angle got 90 above.
  EXPECT_EQ(e->angles.y, 60);
}

TEST_F(EnemyFactory, ADefinitionsTargetNamingALaterEntityFindsItsObjectOnTheFirstStep) {
  bank({"watcher:\n class = \"bishop\"\n health = 10.0\n " + keyWord(0xF11E9DDFu) + " = \"later.open\"\n"});
  // The enemy is made before the entity named "later" has its object, as in a level's file order.
  loadOneRoom({trigEntity("e_bishop", {{"name", "first"}}), trigEntity("plain", {{"name", "later"}})});
  o_baseenemy* e = create("watcher");
  EXPECT_EQ(e->activateTargets.size(), 0) << "nothing is looked up at creation";
  // Gives the entity its object only after the enemy exists, so the target can be found in the
  // step and not before.
  SL_new<o_baseentity>(fB_findEntityIndexByName("later"));
  step();
  ASSERT_EQ(e->activateTargets.size(), 1);
  EXPECT_NE(e->activateTargets[0].target.get(), nullptr);
  EXPECT_EQ(e->activateTargets[0].mode, kTrigOpen);
  // Overwrites the first definition file, so watcher is no longer in the bank. The mode after the
  // dot is checked while the enemy is created, although the target's name would wait for the first
  // step.
  bank({"broken:\n class = \"bishop\"\n " + keyWord(0xF11E9DDFu) + " = \"later.nomode\"\n"});
  EXPECT_EQ(fatalOf([] { create("broken"); }), "Trigger-Modus nomode unbekannt") << "a bad mode is fatal at once";
}

// A level makes its enemies before its nav points: a target point named by the level ("target1") or by the
// definition ("target" 2) is found on the enemy's first step; a name no point has stays unset.
TEST_F(EnemyFactory, NavTargetPointsNamedBeforeTheNavPointsExistAreFoundOnTheFirstStep) {
  // The index is part of the key: target(1) fills slot 0 and target(2) slot 1. The entry target(1)
  // in lost therefore does not hide the inherited target(2), and lost still gets gate in slot 1.
  bank({"patrol:\n class = \"bishop\"\n target(2) = \"gate\"\nlost:\n baseType = patrol\n target(1) = \"nowhere\"\n"});
  loadOneRoom({trigEntity("e_bishop", {{"name", "guard"}, {"target1", "post"}})});
  o_baseenemy* e = create("patrol");
  fC_modifyEnemy(e, loaderAt("guard"));
  // Gets no level overrides, so its slot 0 depends on the definition's nowhere alone and must
  // still be -1 after the step.
  o_baseenemy* lost = create("lost");
  EXPECT_EQ(e->navTargetPoint[0], -1) << "no nav points yet";
  EXPECT_EQ(e->navTargetPoint[1], -1);
  GLnavAdd(CXvec3{100, -32, 100}, 0, 0, 0);
  const int post = GLnavAdd(CXvec3{120, -32, 120}, GLcrc32("post"), 0, 0);
  const int gate = GLnavAdd(CXvec3{140, -32, 120}, GLcrc32("gate"), 0, 0);
  SL_stateset(e, GLcrc32("start"));
  SL_stateset(lost, GLcrc32("start"));
  step();
  EXPECT_EQ(e->navTargetPoint[0], post);
  EXPECT_EQ(e->navTargetPoint[1], gate);
  EXPECT_EQ(lost->navTargetPoint[0], -1);
  EXPECT_EQ(lost->navTargetPoint[1], gate);
}

}  // namespace enemy_factory_test
