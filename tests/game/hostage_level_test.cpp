// A level's hostage through the enemy factory: "typ" chooses its model, two keys its pose and crumbling, and a
// list property the targets it fires when it has beamed out.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "data/xconfig.h"
#include "game/scripts/enemies/sl_enemy_factory.h"
#include "game/scripts/player/sl_hostage.h"
#include "game/scripts/world/sl_counter.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "level_fx_fixture.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"

namespace hostage_level_test {

// Writes a small enemy bank to a temporary directory, loads a one-room level whose entities carry
// the keys, and turns one entity after another into a hostage whose fields are compared with a
// table. Figures, counter class and bank are ready after SetUp; the room must be loaded before a
// hostage is placed, because placing looks its entity up by name.
constexpr const char* kHostageBank = R"(geiseldef:
 class = "geisel"
 health = 20.0
)";
constexpr uint32_t kHostageModels[] = {0xA000F015u, 0xA000F016u, 0xA000F018u, 0xA000F019u, 0xA000F01Bu, 0xA000F01Du};

struct o_hostagelevel_counter : o_quelm_counter {};
// Takes the counter's save slot with an empty body, so saving this counter does nothing.
void fB_hostagelevel_counter_save(o_hostagelevel_counter*) {}

class HostageLevel : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           ("hostage_level_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of an earlier run would match the wildcard below and be loaded with the bank, so
    // the directory starts empty.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    tools::Spr3Builder m;
    m.box({-0.5f, -1.8f, -0.5f}, {0.5f, 0, 0.5f});
    m.frame({0.0f, {}});
    const tools::Bytes figure = m.build();
    for (const uint32_t id : kHostageModels) models_.spr3(id, figure);
    // Guarded so that a class already registered under this name is not added a second time.
    if (!GLslcppClassFind(GLcrc32("hostagelevel_counter")))
      SLclass<o_hostagelevel_counter, o_quelm_counter>("hostagelevel_counter", 1)
          .method<&fB_hostagelevel_counter_save>(slot_quelm_counter_save)
          .add();
    world_->counterObject = static_cast<o_quelm_counter*>(SL_create(GLslcppClassFind(GLcrc32("hostagelevel_counter"))));
    std::ofstream(dir_ / "h.enemy") << kHostageBank;
    GLconfigExtRead(kEnemyBank, (dir_.string() + "/*.enemy").c_str());
  }
  void TearDown() override {
    GLslcppDestroyAllObjects();
    configReadExit();
    LevelFx::TearDown();
    std::filesystem::remove_all(dir_);
  }
  o_hostage* placed(const char* name) {
    r_vector at{0, 0, 0};
    auto* e = static_cast<o_hostage*>(fD_createEnemy(at, 0, GLcrc32("geiseldef")));
    // The keys reach the hostage through the entity index left in clock_, so it must be set before
    // fC_modifyEnemy runs.
    clock_->entity = fB_findEntityIndexByName(name);
    fC_modifyEnemy(e, clock_);
    return e;
  }

  std::filesystem::path dir_;
  tools::Spr3TestEntries models_;
};

TEST_F(HostageLevel, TypChoosesTheModelAndTheKeysSetPoseCrumblingAndTargets) {
  // The values 0 to 5 choose six different models. 6 and -666 lie outside that range and give the
  // model of 2, while a missing key gives that of 0.
  const struct {
    const char* typ;  // nullptr: no key
    uint32_t model;
  } cases[] = {{"0", 0xA000F019u}, {"1", 0xA000F018u}, {"2", 0xA000F015u},    {"3", 0xA000F01Bu},    {"4", 0xA000F016u},
               {"5", 0xA000F01Du}, {"6", 0xA000F015u}, {"-666", 0xA000F015u}, {nullptr, 0xA000F019u}};
  std::vector<tools::Lev1Entity> entities{trigEntity("testent", {{"name", "zaehler"}})};
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::vector<std::pair<std::string, std::string>> keys{{"name", "g" + std::to_string(i)}};
    if (cases[i].typ) keys.push_back({"typ", cases[i].typ});
    // g0 alone gets the extra keys: pose 4, crumbling 1 and one target. The other entities show
    // that without them the fields stay 0 and the list empty.
    if (i == 0) keys.insert(keys.end(), {{"#77BCC753", "4"}, {"#BB0714DD", "1"}, {"#02C2AAB0", "zaehler.open"}});
    entities.push_back(trigEntity("testent", keys));
  }
  loadOneRoom(entities);
  for (size_t i = 0; i < std::size(cases); ++i) {
    o_hostage* g = placed(("g" + std::to_string(i)).c_str());
    ASSERT_TRUE(GLslcppObjectIsA(g, "e_geisel"));
    EXPECT_EQ(uint32_t(g->model), cases[i].model) << (cases[i].typ ? cases[i].typ : "no typ");
    if (i == 0) {
      EXPECT_EQ(g->pose, 4);
      EXPECT_EQ(g->zerbroeseln, 1);
      // Resolved here, after the room with zaehler is loaded; the suffix .open ends up as the mode
      // kTrigOpen.
      GLbaseenemyResolveTargets(g);
      ASSERT_EQ(g->ziele.size(), 1);
      EXPECT_EQ(GLtrigName(g->ziele[0].target.get()), "zaehler");
      EXPECT_EQ(g->ziele[0].mode, kTrigOpen);
    } else {
      EXPECT_EQ(g->pose, 0);
      EXPECT_EQ(g->zerbroeseln, 0);
      EXPECT_EQ(g->ziele.size(), 0);
    }
  }
}

}  // namespace hostage_level_test
