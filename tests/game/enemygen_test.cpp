// The enemy generator on a builder room: the cap on those alive and the replacement of the dead, the unlimited
// generator, the single try of a point-sized box and the wave a full box ends, each enemy at its own tested spot,
// switching by trigger mode with its two lists, and a generator without definitions.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "data/xconfig.h"
#include "game/scripts/enemies/sl_enemy_factory.h"
#include "game/scripts/enemies/sl_enemygen.h"
#include "level_fx_fixture.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"

namespace enemygen_test {

// Runs generators in a one-room level and checks how many enemies they place, where, and what they
// fire. SetUp writes two enemy definitions to a folder named after the test, reads them into the
// enemy bank and gives the enemy classes' models one common box figure. A test then calls
// generator() with its keys, lets time pass with seconds() or step(), and counts through
// enemies(), which walks the global object list. TearDown destroys the objects before it drops the
// configuration and the level.
class EnemyGenerator : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           ("enemygen_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before the bank reads it.
    std::ofstream(dir_ / "gen.enemy") << "grunt:\n class = \"bishop\"\n health = 10.0\n"
                                         "brute:\n class = \"crawler\"\n health = 30.0\n";
    GLconfigExtRead(kEnemyBank, (dir_.string() + "/*.enemy").c_str());
    tools::Spr3Builder m;
    m.box({-0.5f, -1.8f, -0.5f}, {0.5f, 0, 0.5f});
    m.frame({0.0f, {}});
    const tools::Bytes figure = m.build();
    for (const TXenemyClassRow& row : kEnemyClasses) models_.spr3(row.model, figure);
    GLrandomSeed(3);
  }
  void TearDown() override {
    GLslcppDestroyAllObjects();
    configReadExit();
    LevelFx::TearDown();
    std::filesystem::remove_all(dir_);
  }
  // A generator at the room's middle (128, -32, 128) with these keys, named "gen", beside two list targets.
  void generator(std::vector<std::pair<std::string, std::string>> props) {
    props.emplace_back("name", "gen");
    // Map units are 32 to one world unit and the map's height is negated into y: 4096 / 32 = 128
    // and 1024 / 32 = 32, hence y = -32.
    props.emplace_back("origin", "4096 4096 1024");
    props.emplace_back("#17208748", "on");
    props.emplace_back("#BA0E7F93", "off");
    props.emplace_back("#9F427B46", "grave");
    loadOneRoom({trigEntity("testent", {{"name", "on"}}), trigEntity("testent", {{"name", "off"}}),
                 trigEntity("testent", {{"name", "grave"}}), trigEntity("func_enemygen", std::move(props))});
  }
  o_func_enemygen* gen() { return static_cast<o_func_enemygen*>(object("gen")); }
  static std::vector<o_baseenemy*> enemies(bool aliveOnly = true) {
    std::vector<o_baseenemy*> out;
    for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
      if (GLslcppObjectIsA(o, "baseenemy") && (!aliveOnly || static_cast<o_baseenemy*>(o)->health > 0))
        out.push_back(static_cast<o_baseenemy*>(o));
    return out;
  }
  void seconds(float s) {
    // A step counts as a tenth of a second. The 0.5 rounds, so a product just under a whole number
    // does not lose a step: 1.5 gives 15.
    for (int i = 0; i < int(s * 10 + 0.5f); ++i) step();
  }

  std::filesystem::path dir_;
  tools::Spr3TestEntries models_;
};

TEST_F(EnemyGenerator, ATrackingGeneratorKeepsAtMostItsTotalAliveAndReplacesTheDeadAtTheNextWave) {
  // With count 3 against a total of 4, one wave cannot fill the generator, and a second full wave
  // would overshoot to 6. The 80 steps are 8 seconds, several waves at a delay of 2.
  generator({{"count", "3"},
             {"spawnflags", "5"},
             {"maxCount", "4"},
             {"delay", "2"},
             {"#CD466179", "320"},
             {"#23480055", "320"},
             {"enemies", "grunt/brute"}});
  size_t most = 0;
  for (int i = 0; i < 80; ++i) {
    step();
    most = std::max(most, enemies().size());
  }
  EXPECT_EQ(most, 4u);
  EXPECT_EQ(gen()->remaining, 0);
  enemies()[1]->health = 0;
  seconds(0.5f);
  EXPECT_EQ(enemies().size(), 3u) << "the dead one is replaced at the next wave, not at once";
  seconds(3);
  EXPECT_EQ(enemies().size(), 4u);
  // Still 4 and not 5: the dead enemy has left the list and its replacement has taken the place.
  EXPECT_EQ(gen()->spawned.size(), 4);
  seconds(4);
  EXPECT_EQ(enemies().size(), 4u);
}

TEST_F(EnemyGenerator, WithoutATotalTheGeneratorNeverStopsAndDoesNotTrack) {
  generator({{"count", "2"},
             {"spawnflags", "5"},
             {"delay", "1"},
             {"#CD466179", "480"},
             {"#23480055", "480"},
             {"enemies", "grunt"}});
  // Without maxCount the rest is -1, which keeps "no limit" apart from the 0 of a used-up total.
  EXPECT_EQ(gen()->remaining, -1);
  EXPECT_EQ(gen()->genFlags & kEnemygenTracks, 0);
  seconds(10);
  EXPECT_GE(enemies().size(), 8u) << "waves go on while there is room";
  EXPECT_EQ(gen()->spawned.size(), 0);
}

TEST_F(EnemyGenerator, APointSizedBoxTriesOnceAndAFullSpotEndsTheWaveWithTheEnemyGone) {
  generator({{"count", "3"}, {"spawnflags", "1"}, {"maxCount", "5"}, {"enemies", "grunt"}});
  seconds(1.5f);
  ASSERT_EQ(enemies(false).size(), 1u) << "the second enemy finds the first at the one spot; the wave ends";
  EXPECT_EQ(gen()->remaining, 4) << "only the enemy that was placed counts";
  const o_baseenemy* e = enemies()[0];
  EXPECT_NEAR(e->position.x, 128, 1e-4f);
  EXPECT_NEAR(e->position.z, 128, 1e-4f);
}

TEST_F(EnemyGenerator, EachEnemyStandsAtItsTestedSpotAndNoneOverlap) {
  generator({{"count", "6"},
             {"spawnflags", "1"},
             {"maxCount", "6"},
             {"#CD466179", "256"},
             {"#23480055", "256"},
             {"enemies", "grunt"}});
  seconds(1.5f);
  const std::vector<o_baseenemy*> made = enemies();
  ASSERT_GE(made.size(), 2u);
  for (size_t i = 0; i < made.size(); ++i) {
    const o_baseenemy* a = made[i];
    EXPECT_LE(std::abs(a->position.x - 128), 8.0f);
    EXPECT_LE(std::abs(a->position.z - 128), 8.0f);
    EXPECT_NEAR(a->entry.min.x, a->position.x - 0.5f, 1e-3f) << "the grid box moved with the enemy";
    EXPECT_NEAR(a->entry.max.z, a->position.z + 0.5f, 1e-3f);
    for (size_t j = i + 1; j < made.size(); ++j) {
      const o_baseenemy* b = made[j];
      // Boxes are apart when a gap separates them on x or on z; touching edges count as apart.
      // Figures one unit wide at x 128 and 129 meet at 128.5 and pass.
      const bool apart = a->entry.max.x <= b->entry.min.x || b->entry.max.x <= a->entry.min.x ||
                         a->entry.max.z <= b->entry.min.z || b->entry.max.z <= a->entry.min.z;
      EXPECT_TRUE(apart) << i << " and " << j;
    }
  }
  ASSERT_EQ(made[0]->thresholdTargets[0].size(), 1) << "the generator's fourth list fires below health 0";
  EXPECT_EQ(made[0]->thresholdTargets[0][0].target.get(), object("grave"));
  EXPECT_EQ(made[0]->healthThreshold[0], 0);
}

TEST_F(EnemyGenerator, ModesZeroToFiveSwitchItAndFireTheFirstOrSecondList) {
  generator({{"enemies", "grunt"}});
  // The rows run in order on one generator, and each starts from the state the row before left.
  // Modes 4 and 5 set on and off and fire nothing when repeated; 0 to 3 flip the state.
  const struct {
    int mode;
    bool on;
    std::vector<std::string> fired;
  } rows[] = {
      {4, true, {"on:0"}}, {4, true, {}},         {5, false, {"off:0"}}, {5, false, {}},
      {0, true, {"on:0"}}, {3, false, {"off:0"}}, {1, true, {"on:0"}},   {2, false, {"off:0"}},
  };
  for (const auto& r : rows) {
    trigtest::done().clear();
    // The null is cast because the call deduces its argument types, and a bare nullptr would have
    // a type of its own.
    SL_call(gen(), slot_baseentity_doTrigger, static_cast<TXslObject*>(nullptr), r.mode);
    EXPECT_EQ(bool(gen()->genFlags & kEnemygenOn), r.on) << r.mode;
    EXPECT_EQ(trigtest::done(), r.fired) << r.mode;
  }
}

TEST_F(EnemyGenerator, AGeneratorWithoutDefinitionsIsFatal) {
  for (const char* names : {"", "/"}) {
    const std::string message = fatalOf([&] { generator({{"enemies", names}}); });
    EXPECT_EQ(message, "func_enemygen: keine Gegner angegeben") << "\"" << names << "\"";
    // Clears what the aborted load may have left before the next one starts.
    GLslcppDestroyAllObjects();
  }
}

}  // namespace enemygen_test
