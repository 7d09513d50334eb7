// Scenario: the 3D menu in the running host at a fixed 33 ms step, with options.txt saying show_menu 1, built
// levels served as 16, 33 and 67 and the menu's box model served beside them: keys walk the pages, choose levels,
// quit, open the in-game page, save and load slots, and refuse damaged slots.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xregistry.h"
#include "core/xsl_id.h"
#include "data/xbit.h"
#include "data/xlanguage.h"
#include "game/host/Gamemain.h"
#include "game/natives/sl_func.h"
#include "game/scripts/menu/sl_goal_screens.h"
#include "game/scripts/menu/sl_hud_text.h"
#include "game/scripts/menu/sl_menu3d.h"
#include "game/scripts/menu/sl_menu_pages.h"
#include "game/scripts/menu/sl_menu_scene.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/menu/sl_quickmenu.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "level_load_fixture.h"
#include "natives/xsl_natives.h"
#include "platform/settings_root.h"
#include "platform/text_1252.h"
#include "quelm_paths.h"
#include "support/HostHarness.h"
#include "support/golden_text.h"
#include "support/log_capture.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_text.h"

namespace menuflow {

constexpr uint8_t kEnter = 28, kEsc = 1, kUp = 200, kDown = 208;

TXhostOptions fixedStep() {
  TXhostOptions o;
  std::string error;
  EXPECT_TRUE(GLhostParseArgs({"--headless", "--step", "33"}, o, error)) << error;
  return o;
}

tools::Lev1Builder stoneRoom() {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  b.addRoom({.name = "room", .planes = tools::lev1BoxPlanes({0, -128, 0}, {256, 0, 256}), .material = "stone"});
  return b;
}

std::string readSource(const char* relative) {
  std::ifstream in(std::filesystem::path(QUELM_SOURCE_DIR) / relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TXslObject* firstOf(const char* cls) {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, cls)) return o;
  return nullptr;
}

// The menu's flow as a player's walk through it leaves it: objects made and gone (by class, in creation order),
// the world's states and the level asked for, one line a change, as seen after each pass.
class FlowTrace {
 public:
  void observe() {
    std::map<uint32_t, std::string> now;
    for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
      now[GLslcppObjectSerial(o)] = GLslcppObjectClass(o)->name;
    for (const auto& [serial, name] : objects_)
      if (!now.count(serial)) note("- " + name);
    for (const auto& [serial, name] : now)
      if (!objects_.count(serial)) note("+ " + name);
    objects_ = now;
    const auto* w = static_cast<const o_world*>(fA_getworldobject());
    const uint32_t state = w ? w->stateCrc : 0;
    if (state != state_) {
      const char* name = GLslIdGetFromCRC32(state);
      note(std::string("state ") + (w ? (name ? name : "?") : "(no world)"));
      state_ = state;
    }
    const o_options* o = GLoptionsObject();
    const int level = o ? o->load_level : -1;
    if (level != level_) {
      note("load_level " + std::to_string(level));
      level_ = level;
    }
  }
  void expectGolden(const std::string& name) const {
    const std::filesystem::path golden =
        std::filesystem::path(QUELM_SOURCE_DIR) / "tests/scenario/menu_flow" / (name + ".golden");
    EXPECT_EQ(testsupport::compareGoldenText(golden, text_), "") << name;
  }

 private:
  void note(const std::string& line) { text_ += line + "\n"; }
  std::string text_;
  std::map<uint32_t, std::string> objects_;
  uint32_t state_ = 0;
  int level_ = -1;
};

// The host over the served levels, the menu's box model beside them.
class Menu {
 public:
  explicit Menu(const std::string& options, std::vector<uint32_t> levels = {16, 33, 67},
                const tools::Lev1Builder& room = stoneRoom())
      : h(fixedStep()) {
    h.advanceMs = 33;
    h.dir().write("options.txt", options);
    for (uint32_t id : levels) served_.push_back(std::make_unique<tools::Lev1TestEntries>(id, room.build()));
    // A grey colour table for the message's text (the 4x8 font draws through colour table 0).
    std::vector<uint8_t> grey(768);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i / 3);
    served_.front()->add(kBitColourTableId, 1, 0, grey);
    for (const tools::ModelEntry& m : tools::spr3ParseDescription(readSource("content/menu/box.txt")))
      served_.front()->add(m.id, uint8_t(m.figure ? kSpr3Kind : kObj3Kind), uint8_t(m.figure ? kSpr3Class : kObj3Class),
                           m.data);
  }

  o_world* world() { return static_cast<o_world*>(fA_getworldobject()); }
  o_menu3d* menu() { return static_cast<o_menu3d*>(firstOf("menu3d")); }
  bool inState(const char* state) { return world() && world()->stateCrc == GLcrc32(state); }

  // Runs until the condition holds (at most n passes); false when it never did or the loop ended.
  bool runUntil(const std::function<bool()>& done, int n = 300) {
    for (int i = 0; i < n; ++i) {
      if (done()) return true;
      if (!pass()) return false;
    }
    return done();
  }
  void run(int n) {
    for (int i = 0; i < n && pass(); ++i) {
    }
  }
  bool pass() {
    const bool running = h.pass();
    flow.observe();
    return running;
  }
  // Waits for a page of the class, then presses the keys one pass apart.
  bool onPage(const char* cls) {
    return runUntil([&] { return firstOf(cls) != nullptr; });
  }
  void keys(std::initializer_list<uint8_t> codes) {
    for (uint8_t c : codes) {
      h.pressKey(c);
      run(2);
    }
  }
  int activeLine(const char* cls) {
    const auto* p = static_cast<const o_menuPage*>(firstOf(cls));
    return p ? p->activePoint : -1;
  }

  testsupport::HostHarness h;
  FlowTrace flow;

 private:
  std::vector<std::unique_ptr<tools::Lev1TestEntries>> served_;
};

const char* kMenuOptions = "testVersion 1\nshow_menu 1\nload_level 16\n";
const char* kGameOptions = "testVersion 1\nshow_menu 0\nload_level 16\n";

// In English whatever the machine's language.
void english() {
  if (o_options* o = GLoptionsObject()) o->germanTexts = 0;
}

TEST(MenuFlowScenario, LevelChoicesStartTheirLevelAndEndTheMenu) {
  const struct {
    const char* path;
    std::vector<uint8_t> single;  // keys on the single-player page
    std::vector<uint8_t> select;  // keys on the level choice (none: no level choice)
    int level;
    const char* golden;  // the flow's trace
  } cases[] = {
      {"new game", {kEnter}, {}, 16, "new_game"},
      {"episode 2, level 2", {kDown, kDown, kEnter}, {kDown, kEnter}, 33, "episode2_level2"},
      {"episode 4, level 4",
       {kDown, kDown, kDown, kDown, kEnter},
       {kDown, kDown, kDown, kEnter},
       67,
       "episode4_level4"},
  };
  for (const auto& c : cases) {
    Menu m(kMenuOptions);
    ASSERT_TRUE(m.onPage("mainMenu3d")) << c.path;
    english();
    m.keys({kEnter});
    ASSERT_TRUE(m.onPage("singlePlayerMenu3d")) << c.path;
    for (uint8_t k : c.single) m.keys({k});
    if (!c.select.empty()) {
      ASSERT_TRUE(m.onPage("singlePlayerLevelSelectMenu3d")) << c.path;
      for (uint8_t k : c.select) m.keys({k});
    }
    ASSERT_TRUE(m.runUntil([&] { return m.inState("game"); })) << c.path;
    const o_options* o = GLoptionsObject();
    EXPECT_EQ(o->load_level, c.level) << c.path;
    EXPECT_EQ(o->netGame, 0) << c.path;
    EXPECT_EQ(o->netClient, 0) << c.path;
    for (const char* gone : {"menu3d", "menubox", "menu_camera", "menu_light_puls_new", "menuText3d", "transaction"})
      EXPECT_EQ(firstOf(gone), nullptr) << c.path << ": " << gone;
    ASSERT_NE(m.world()->levelObject.get(), nullptr) << c.path;
    m.run(3);
    m.flow.expectGolden(c.golden);
  }
}

TEST(MenuFlowScenario, BackGoesOnePageUp) {
  Menu m(kMenuOptions);
  ASSERT_TRUE(m.onPage("mainMenu3d"));
  m.keys({kEnter});
  ASSERT_TRUE(m.onPage("singlePlayerMenu3d"));
  m.keys({kUp});  // from NEW GAME up to BACK
  EXPECT_EQ(m.activeLine("singlePlayerMenu3d"), 7);
  m.keys({kEnter});
  ASSERT_TRUE(m.onPage("mainMenu3d")) << "back from single player";
  m.keys({kEnter});
  ASSERT_TRUE(m.onPage("singlePlayerMenu3d"));
  m.keys({kDown, kEnter});
  ASSERT_TRUE(m.onPage("singlePlayerLevelSelectMenu3d"));
  m.keys({kEsc});  // Escape chooses BACK
  ASSERT_TRUE(m.onPage("singlePlayerMenu3d")) << "back from the level choice";
  EXPECT_EQ(firstOf("singlePlayerLevelSelectMenu3d"), nullptr);
  EXPECT_TRUE(m.inState("main_menu"));
}

TEST(MenuFlowScenario, EscapeThenEnterOnTheMainPageQuits) {
  Menu m(kMenuOptions);
  ASSERT_TRUE(m.onPage("mainMenu3d"));
  m.keys({kEsc});
  ASSERT_TRUE(m.onPage("exitResume3d"));
  EXPECT_EQ(m.activeLine("exitResume3d"), kExitYes);
  m.h.pressKey(kEnter);
  bool quitSet = false;
  int passes = 0;
  bool running = true;
  while (passes < 300 && (running = m.h.pass())) {
    ++passes;
    if (m.world()) quitSet |= m.world()->quit == 1;
  }
  EXPECT_FALSE(running) << "the loop ends";
  EXPECT_EQ(m.world(), nullptr) << "the world ended itself in exitAll";
  EXPECT_FALSE(quitSet) << "the quit word and exitAll come in the same pass";
}

TEST(MenuFlowScenario, AMissingLevelKeepsThePageAndSaysSo) {
  Menu m(kMenuOptions, {16});
  ASSERT_TRUE(m.onPage("mainMenu3d"));
  english();
  m.keys({kEnter});
  ASSERT_TRUE(m.onPage("singlePlayerMenu3d"));
  m.keys({kDown, kDown, kDown, kEnter});  // episode 3
  ASSERT_TRUE(m.onPage("singlePlayerLevelSelectMenu3d"));
  m.keys({kEnter});  // level 48: no container holds it
  m.run(10);
  EXPECT_NE(firstOf("singlePlayerLevelSelectMenu3d"), nullptr) << "the page stays";
  EXPECT_TRUE(m.inState("main_menu"));
  const auto* goal = static_cast<const o_screen_goal*>(firstOf("screen_goal"));
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(goal->text.str(), "LEVEL MISSING");
  EXPECT_EQ(goal->x, 215);
  EXPECT_EQ(goal->y, 412);
}

// A start on a level the data does not hold (an options.txt without load_level names level 1, which the demo does
// not ship) loads nothing: a log line, the menu opens with the level choices' message, the file keeps its switch.
// The test path (testVersion 1) runs on without a level, as on a bare data folder.
TEST(MenuFlowScenario, AStartOnAMissingLevelOpensTheMenuInstead) {
  const struct {
    const char* what;
    const char* options;
    int level;
  } cases[] = {
      {"only some keys", "net_connection 1\n", 1},
      {"a level the data lacks", "show_menu 0\nload_level 999\n", 999},
  };
  for (const auto& c : cases) {
    testsupport::LogCapture log;
    Menu m(c.options, {16});
    ASSERT_TRUE(m.runUntil([] { return GLoptionsObject() != nullptr; })) << c.what;
    english();
    ASSERT_TRUE(m.onPage("mainMenu3d")) << c.what;
    EXPECT_TRUE(log.contains("world: level " + std::to_string(c.level) + " is not in the data")) << c.what;
    EXPECT_EQ(firstOf("levelTest"), nullptr) << c.what;
    const auto* goal = static_cast<const o_screen_goal*>(firstOf("screen_goal"));
    ASSERT_NE(goal, nullptr) << c.what;
    EXPECT_EQ(goal->text.str(), "LEVEL MISSING") << c.what;
    const o_options* o = GLoptionsObject();
    EXPECT_EQ(o->show_menu, 1) << c.what;
    EXPECT_NE(GLoptionsFileText(*o).find("\nshow_menu           0\n"), std::string::npos)
        << c.what << ": the file keeps its switch";
  }
  Menu m("testVersion 1\nshow_menu 0\nload_level 999\n", {16});
  ASSERT_TRUE(m.runUntil([&] { return m.inState("game"); }));
  EXPECT_EQ(firstOf("menu3d"), nullptr);
}

// ---------------------------------------------------------------- in play

// The game on level 16 with the in-game menu opened as Escape opens it.
struct InPlay {
  InPlay() : m(kGameOptions) {
    EXPECT_TRUE(m.runUntil([&] { return m.inState("game"); }));
    english();
    level = static_cast<o_levelTest*>(m.world()->levelObject.get());
  }
  void open() {
    SL_call(level, slot_levelTest_start_ingame_menu);
    EXPECT_TRUE(m.onPage("mainMenuIngame3d"));
  }
  Menu m;
  o_levelTest* level = nullptr;
};

bool anyLineLit() {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "menuText3d") && static_cast<o_menuText3d*>(o)->kind == 1) return true;
  return false;
}

TEST(MenuInPlayScenario, TheInGamePageOpensOnOptionsAndBackToGameReleasesTheLevel) {
  InPlay p;
  p.open();
  EXPECT_EQ(p.m.activeLine("mainMenuIngame3d"), 1) << "OPTIONS, as every page opens on its first line";
  EXPECT_TRUE(anyLineLit());
  EXPECT_EQ(p.level->stateCrc, GLcrc32("escapeMenuLoop"));
  p.m.keys({kUp});  // from OPTIONS up round to BACK TO GAME
  EXPECT_EQ(p.m.activeLine("mainMenuIngame3d"), 6);
  p.m.keys({kEnter});
  p.m.run(2);
  EXPECT_EQ(p.m.menu(), nullptr);
  EXPECT_EQ(firstOf("menu_camera"), nullptr);
  EXPECT_EQ(p.level->stateCrc, GLcrc32("start"));
  EXPECT_EQ(p.level->haltedObjects.size(), 0);
}

TEST(MenuInPlayScenario, AbortReturnsToTheMainMenu) {
  InPlay p;
  GLoptionsObject()->show_menu = 1;
  p.open();
  p.m.keys({kDown, kDown, kDown, kEnter});  // ABORT GAME
  ASSERT_TRUE(p.m.runUntil([&] { return firstOf("mainMenu3d") != nullptr; }));
  EXPECT_TRUE(p.m.inState("main_menu"));
  EXPECT_EQ(firstOf("levelTest"), nullptr);
  EXPECT_EQ(p.m.world()->running, 0);
}

TEST(MenuInPlayScenario, RestartLoadsTheSameLevelAgain) {
  InPlay p;
  const uint32_t first = SL_handle(p.level);
  p.open();
  p.m.keys({kDown, kDown, kDown, kDown, kEnter});  // RESTART
  ASSERT_TRUE(p.m.runUntil([&] {
    TXslObject* l = p.m.world()->levelObject;
    return p.m.inState("game") && l && SL_handle(l) != first;
  }));
  EXPECT_EQ(GLoptionsObject()->load_level, 16);
  EXPECT_EQ(p.m.menu(), nullptr) << "the world's cleanup took the menu";
  EXPECT_EQ(firstOf("mainMenuIngame3d"), nullptr);
}

TEST(MenuInPlayScenario, SaveWritesTheSlotInfoAndTheImage) {
  InPlay p;
  p.open();
  p.m.keys({kDown, kDown, kEnter});  // SAVE GAME
  ASSERT_TRUE(p.m.onPage("onePlayerSaveMenu"));
  p.m.keys({kDown, kDown, kEnter});  // SLOT 3
  p.m.run(3);
  int32_t info[2]{};
  unsigned size = sizeof info, type = 0;
  ASSERT_TRUE(GLregistryRead("Config", "s3.info", info, &size, &type));
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(info[0], 9);
  EXPECT_EQ(info[1], 16);
  unsigned bytes = 0;
  GLregistryRead("Interpreter", "s3", nullptr, &bytes, nullptr);
  EXPECT_GT(bytes, 0u) << "the host stored the image";
  EXPECT_EQ(p.m.menu(), nullptr) << "back in the game";
}

// The slot's info is written only once its image is stored: an image write that fails keeps both old ones.
TEST(MenuInPlayScenario, ASaveWhoseImageWriteFailsKeepsTheOldInfoAndImage) {
  InPlay p;
  const int32_t oldInfo[2] = {9, 33};
  const uint32_t oldImage[4] = {1, 2, 3, 4};
  GLregistryWrite("Config", "s3.info", oldInfo, sizeof oldInfo, 3);
  GLregistryWrite("Interpreter", "s3", oldImage, sizeof oldImage, 3);
  p.open();
  p.m.keys({kDown, kDown, kEnter});  // SAVE GAME
  ASSERT_TRUE(p.m.onPage("onePlayerSaveMenu"));
  p.m.keys({kDown, kDown});
  testsupport::LogCapture log;
  platform::setAtomicWriteFault(64);  // the 8-byte info would pass, the image does not
  p.m.keys({kEnter});                 // SLOT 3
  p.m.run(3);
  platform::setAtomicWriteFault(std::nullopt);
  int32_t info[2]{};
  unsigned size = sizeof info, type = 0;
  ASSERT_TRUE(GLregistryRead("Config", "s3.info", info, &size, &type));
  EXPECT_EQ(info[0], 9);
  EXPECT_EQ(info[1], 33) << "the old info stays";
  uint32_t image[8]{};
  unsigned bytes = sizeof image;
  ASSERT_TRUE(GLregistryRead("Interpreter", "s3", image, &bytes, &type));
  EXPECT_EQ(bytes, sizeof oldImage);
  EXPECT_EQ(std::vector<uint32_t>(image, image + 4), std::vector<uint32_t>(oldImage, oldImage + 4));
  EXPECT_TRUE(log.contains("s3.info")) << "a log line names the slot";
  // Writes work again: the next save writes both.
  p.open();
  p.m.keys({kDown, kDown, kEnter});  // SAVE GAME
  ASSERT_TRUE(p.m.onPage("onePlayerSaveMenu"));
  p.m.keys({kDown, kDown, kEnter});
  p.m.run(3);
  size = sizeof info;
  ASSERT_TRUE(GLregistryRead("Config", "s3.info", info, &size, &type));
  EXPECT_EQ(info[1], 16);
}

// A slot's values as the bad-slot table writes them.
void writeInfo(const std::vector<int32_t>& words) {
  GLregistryWrite("Config", "s3.info", words.data(), unsigned(words.size() * 4), 3);
}

TEST(MenuInPlayScenario, ADamagedSlotLeavesTheGameRunning) {
  const struct {
    const char* fault;
    std::function<void()> write;
    bool message;
  } cases[] = {
      {"keine Info", [] { GLregistryDelete("Config", "s3.info"); }, false},
      {"Info mit falscher Groesse", [] { writeInfo({9}); }, true},
      {"Info mit falscher Groesse",
       [] {
         writeInfo({9, 16, 0});
       },
       true},
      {"falscher Pruefwert",
       [] {
         writeInfo({8, 16});
       },
       false},
      {"Level fehlt",
       [] {
         writeInfo({9, 999});
       },
       true},
      {"Spielstand fehlt", [] { GLregistryDelete("Interpreter", "s3"); }, true},
      {"Spielstand defekt",
       [] {
         unsigned size = 0;  // a read into no room answers the image's size
         GLregistryRead("Interpreter", "s3", nullptr, &size, nullptr);
         std::vector<uint32_t> image((size + 3) / 4);
         ASSERT_TRUE(GLregistryRead("Interpreter", "s3", image.data(), &size, nullptr));
         image[1] ^= 0x00FF00FFu;
         GLregistryWrite("Interpreter", "s3", image.data(), size, 3);
       },
       true},
  };
  for (const auto& c : cases) {
    InPlay p;
    // A sound slot 3 and slot 2 first, then the damage.
    ASSERT_TRUE(GLslcppSaveToStore("s3"));
    writeInfo({9, 16});
    writeInfo({9, 16});
    GLregistryWrite("Config", "s2.info", std::vector<int32_t>{9, 33}.data(), 8, 3);
    c.write();
    const uint32_t level = SL_handle(p.level);
    testsupport::LogCapture log;
    p.open();
    p.m.keys({kDown, kEnter});  // LOAD GAME
    ASSERT_TRUE(p.m.onPage("onePlayerLoadMenu")) << c.fault;
    p.m.keys({kDown, kDown, kEnter});  // SLOT 3
    p.m.run(5);
    EXPECT_NE(firstOf("onePlayerLoadMenu"), nullptr) << c.fault << ": the page stays";
    EXPECT_EQ(SL_handle(p.m.world()->levelObject.get()), level) << c.fault;
    EXPECT_TRUE(p.m.inState("game")) << c.fault;
    EXPECT_TRUE(log.contains(std::string("Spielstand s3 nicht geladen: ") + c.fault)) << c.fault << "\n" << log.text();
    const auto* goal = static_cast<const o_screen_goal*>(firstOf("screen_goal"));
    EXPECT_EQ(goal != nullptr, c.message) << c.fault;
    if (goal) {
      EXPECT_EQ(goal->text.str(), "SAVE DAMAGED") << c.fault;
    }
    int32_t other[2]{};
    unsigned size = sizeof other;
    EXPECT_TRUE(GLregistryRead("Config", "s2.info", other, &size, nullptr));
    EXPECT_EQ(other[1], 33) << c.fault << ": the other slots unchanged";
  }
}

TEST(MenuInPlayScenario, LoadingASoundSlotEndsTheLevelAndLoadsIt) {
  InPlay p;
  ASSERT_TRUE(GLslcppSaveToStore("s3"));
  writeInfo({9, 16});
  p.open();
  p.m.keys({kDown, kEnter});  // LOAD GAME
  ASSERT_TRUE(p.m.onPage("onePlayerLoadMenu"));
  p.m.keys({kDown, kDown, kEnter});
  EXPECT_EQ(GLoptionsObject()->saveGameName.str(), "s3");
  ASSERT_TRUE(p.m.runUntil([&] { return p.m.inState("game") && p.m.menu() == nullptr; }, 60));
}

// Where a word of an image lies: the class of the object record it falls in and the object's word (the record
// holds words 1.. after its size word), or a vector block ("vector") or the image's own words ("image").
std::string placeOf(const TXslImageLayout& layout, uint32_t word) {
  for (const TXslImageObject& o : layout.objects)
    if (word >= o.pos && word < o.pos + o.size + 1) {
      const TXslClass* c = GLslcppClass(int(o.classIndex));
      return std::string(c ? c->name : "?") + " " + std::to_string(int(word - o.pos) - 1);
    }
  for (const TXslImageVector& v : layout.vectors)
    if (word >= v.pos && word < v.pos + 4 + v.capacity * v.stride) return "vector";
  return "image";
}

TEST(MenuInPlayScenario, TheWorldRightAfterALoadIsTheSlotsImageWordForWord) {
  InPlay p;
  ASSERT_TRUE(GLslcppSaveToStore("s3"));
  writeInfo({9, 16});
  unsigned bytes = 0;
  GLregistryRead("Interpreter", "s3", nullptr, &bytes, nullptr);
  std::vector<uint32_t> stored(bytes / 4);
  ASSERT_TRUE(GLregistryRead("Interpreter", "s3", stored.data(), &bytes, nullptr));
  ASSERT_EQ(stored.back(), GLslcppImageCrc(stored.data(), stored.size() - 1)) << "the image, then its checksum";
  stored.pop_back();
  p.level->dialogOverlay[4] = 0.5f;  // a field changed after the save
  p.open();
  p.m.keys({kDown, kEnter});  // LOAD GAME
  ASSERT_TRUE(p.m.onPage("onePlayerLoadMenu"));
  p.m.keys({kDown, kDown, kEnter});
  // The world asks for the load in the pass after it entered load_level; the host loads the slot at that pass's
  // end, and the world is then taken as the save bracket takes it.
  ASSERT_TRUE(p.m.runUntil([&] { return p.m.inState("load_level"); }, 60));
  p.m.pass();
  std::vector<uint32_t> after;
  ASSERT_TRUE(GLslcppSave(after));
  TXslImageLayout layout;
  ASSERT_TRUE(GLslcppImageCheck(nullptr, stored.data(), stored.size(), layout)) << layout.fault;
  // The only words that may differ: the colours, which the options take again from the options file after a
  // load and which come back from it in hundredths. Every handle and reference the loader rebuilt is the same.
  std::set<std::string> mayDiffer;
  for (size_t w = offsetof(o_options, color1) / 4; w < offsetof(o_options, cSlider1) / 4; ++w)
    mayDiffer.insert("options " + std::to_string(w));
  ASSERT_EQ(stored.size(), after.size());
  for (size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] == after[i]) continue;
    EXPECT_TRUE(mayDiffer.count(placeOf(layout, uint32_t(i)))) << "word " << i << ", " << placeOf(layout, uint32_t(i));
  }
  const auto* level = static_cast<const o_levelTest*>(p.m.world()->levelObject.get());
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->dialogOverlay[4], 0.0f) << "the field changed after the save is the saved one again";
}

TEST(MenuInPlayScenario, TheWorldAsksForALoadOnceAndARefusalGoesBackToTheStart) {
  InPlay p;
  GLregistryDelete("Interpreter", "s4");
  testsupport::LogCapture log;
  GLoptionsObject()->saveGameName = "s4";
  p.level->teardownRequested = 1;
  SL_stateset(p.m.world(), GLcrc32("load_level"));
  ASSERT_TRUE(p.m.runUntil([&] { return p.m.inState("start"); }, 10));
  EXPECT_TRUE(log.contains("world: Spielstand s4 nicht geladen"));
  const auto* goal = static_cast<const o_screen_goal*>(firstOf("screen_goal"));
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(goal->text.str(), "SAVE DAMAGED");
  log.clear();
  p.m.run(5);
  EXPECT_FALSE(log.contains("Spielstand s4")) << "no store read in later frames";
}

TEST(MenuInPlayScenario, BackOnTheLoadPageReturnsWhereItWasOpened) {
  {
    InPlay p;
    p.open();
    p.m.keys({kDown, kEnter});  // LOAD GAME
    ASSERT_TRUE(p.m.onPage("onePlayerLoadMenu"));
    p.m.keys({kEsc});
    EXPECT_TRUE(p.m.onPage("mainMenuIngame3d")) << "in a game";
  }
  {
    Menu m(kMenuOptions);
    ASSERT_TRUE(m.onPage("mainMenu3d"));
    m.keys({kEnter});
    ASSERT_TRUE(m.onPage("singlePlayerMenu3d"));
    m.keys({kUp, kUp, kEnter});  // LOAD GAME
    ASSERT_TRUE(m.onPage("onePlayerLoadMenu"));
    m.keys({kEsc});
    EXPECT_TRUE(m.onPage("singlePlayerMenu3d")) << "from the main menu";
  }
}

// ---------------------------------------------------------------- the player's language

// Every text the game draws, as the drawing reaches the screen: the 3D pages' lines through the font, the 2D texts
// (key lists, messages) through the HUD's text output.
std::set<std::string>* gDrawn = nullptr;
float censusWidth(uint32_t, const char* text, float) { return float(std::strlen(text)); }
float censusHeight(uint32_t, char) { return 1.0f; }
float censusPuts(uint32_t, const CXmatTransform3&, const char* text, float) {
  gDrawn->insert(text);
  return float(std::strlen(text));
}
void censusHudPuts(int, int, int, TXslString& text) { gDrawn->insert(std::string(SL_strview(&text))); }
void censusScale(float, float) {}
void censusScreen(unsigned& w, unsigned& h) { w = 640, h = 480; }
int censusFontHeight(int) { return 8; }

// The language as the program takes it from the environment: LANG alone set.
class Locale {
 public:
  explicit Locale(const char* lang) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", lang, 1);
    GLlanguageReset();
  }
  ~Locale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    GLlanguageReset();
  }

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

}  // namespace menuflow
namespace net_game_test {
void playAPeerJoining(const std::string& name);
}  // namespace net_game_test
namespace menuflow {

constexpr uint8_t kF5 = 0x3F;    // the drone's attack order by the default bindings
constexpr uint8_t kKey3 = 0x04;  // the scatterer's key

// The stone room with the player's start in its middle.
tools::Lev1Builder stoneRoomWithAPlayer() {
  tools::Lev1Builder b = stoneRoom();
  b.addEntity(levelscenario::entity("#EE159D73", {{"origin", "4096 4096 64"}}));
  return b;
}

// One press of a key in play: held while the player's next pass reads it, then let go.
void press(Menu& m, uint8_t code) {
  m.h.holdKey(code, true);
  m.run(2);
  m.h.holdKey(code, false);
  m.run(3);
}

// What a player sees in one language: the pages walked by keys (main, single player, multiplayer, options, the
// key configuration's lists, quit), the key prompt after a level's briefing, the messages of play (a drone order
// without a drone, the key of a gun not owned, a network player joining the game), the in-game page and the HUD's
// weapon picture.
std::set<std::string> drawnTexts(const char* lang) {
  const Locale locale(lang);
  std::set<std::string> drawn;
  gDrawn = &drawn;
  const TXslFont3Backend font{&censusWidth, &censusHeight, &censusPuts};
  const TXhudTextOut hud{&censusHudPuts, &censusScale, &censusScreen, &censusFontHeight};
  GLslcppSetFont3Backend(&font);
  GLhudSetTextOut(&hud);
  {
    Menu m(kMenuOptions);
    EXPECT_TRUE(m.onPage("mainMenu3d"));
    const auto visit = [&](std::initializer_list<uint8_t> keys, const char* page) {
      m.keys(keys);
      EXPECT_TRUE(m.onPage(page)) << lang << ": " << page;
      m.run(5);
    };
    visit({kEnter}, "singlePlayerMenu3d");
    visit({kEsc}, "mainMenu3d");
    visit({kDown, kEnter}, "multiplayerMenu3d");
    visit({kEsc}, "mainMenu3d");
  }
  {
    Menu m(kMenuOptions);
    EXPECT_TRUE(m.onPage("mainMenu3d"));
    for (const auto& [keys, page] :
         std::vector<std::pair<std::vector<uint8_t>, const char*>>{{{kDown, kDown, kEnter}, "optionsMenu3d"},
                                                                   {{kDown, kDown, kDown, kEnter}, "optionsCSMenu3d"},
                                                                   {{kEnter}, "optionsCKeysMenu3d"}}) {
      for (uint8_t k : keys) m.keys({k});
      EXPECT_TRUE(m.onPage(page)) << lang << ": " << page;
      m.run(5);
    }
  }
  {
    Menu m(kMenuOptions);
    EXPECT_TRUE(m.onPage("mainMenu3d"));
    m.keys({kUp, kEnter});
    EXPECT_TRUE(m.onPage("exitResume3d")) << lang;
    m.run(5);
  }
  {
    // The world's key prompt after the briefing (played once the intro is past).
    Menu m(kGameOptions);
    m.run(2);
    GLoptionsObject()->testVersion = 0;
    EXPECT_TRUE(m.runUntil([&] { return m.inState("wait"); }, 200)) << lang << ": the key prompt's wait";
    m.run(60);
  }
  net_game_test::playAPeerJoining("Bert");
  {
    Menu m(kGameOptions, {16, 33, 67}, stoneRoomWithAPlayer());
    EXPECT_TRUE(m.runUntil([&] { return m.inState("game"); }));
    EXPECT_NE(firstOf("player_beine"), nullptr) << lang;
    m.run(30);  // the player's keys are read once its start has passed
    press(m, kF5);
    press(m, kKey3);
    SL_call(static_cast<o_levelTest*>(m.world()->levelObject.get()), slot_levelTest_start_ingame_menu);
    EXPECT_TRUE(m.onPage("mainMenuIngame3d"));
    m.run(5);
    // The gripper's picture from the shipped HUD container: the tile the game shows, English above German.
    GLbitFilePath((std::filesystem::path(QUELM_TEST_BINARY_DIR).parent_path() / "bit" / "hud.bit").string().c_str());
    const TXqmPicturePart part = GLqmPicturePart(GLqmWeaponPicture(0, 0), 64);
    EXPECT_EQ(part.height, 128) << "the gripper's tag has two forms";
    drawn.insert(part.height == 128 ? (part.y0 == 0 ? "picture GRP" : "picture FST") : "picture (one form)");
  }
  GLhudSetTextOut(nullptr);
  GLslcppSetFont3Backend(nullptr);
  gDrawn = nullptr;
  return drawn;
}

// The census: every text with an English form shows it in an English run and its German form in the German run;
// the texts the game gives only in German (the key lists' entries) show as they stand in both.
TEST(LanguageScenario, EnglishRunsShowEveryTextsEnglishFormAndTheGermanRunTheGerman) {
  const struct {
    const char* where;
    const char* english;
    const char* german;
  } texts[] = {
      {"main page title", "- M A I N -", "- HAUPTMENÜ -"},
      {"main page line", "SINGLE PLAYER", "EIN SPIELER"},
      {"main page line", "QUIT", "ENDE"},
      {"single player page", "NEW GAME", "NEUES SPIEL"},
      {"multiplayer page", "- MULTIPLAYER -", "- NETZWERKSPIEL -"},
      {"multiplayer page", "JOIN A GAME", "MITSPIELEN"},
      {"options page", "GAMMA CONTROLS", "GAMMA KORREKTUR"},
      {"key configuration page", "- CUSTOMIZE KEYS -", "- TASTENKONFIGURATION  -"},
      {"key configuration page", "MOVEMENT", "BEWEGUNG"},
      {"key configuration page (one form)", "DROHNE", "DROHNE"},
      {"key list (one form)", "DREHEN LINKS", "DREHEN LINKS"},
      {"key list (one form)", "ZURÜCK", "ZURÜCK"},
      {"quit page", "DO YOU REALLY WANT", "WOLLEN SIE WIRKLICH"},
      {"in-game page", "- GAME MENU -", "- SPIEL MENÜ -"},
      {"in-game page", "BACK TO GAME", "ZURÜCK ZUM SPIEL"},
      {"HUD picture tag", "picture GRP", "picture FST"},
      {"drone message", "DROHNE NOT AVAILABLE!", "DROHNE NICHT VORHANDEN!"},
      {"weapon message (one form)", "WAFFE NICHT VORHANDEN !", "WAFFE NICHT VORHANDEN !"},
      {"key prompt (one form)", "BITTE EINE TASTE DRÜCKEN!", "BITTE EINE TASTE DRÜCKEN!"},
      {"network message (one form)", "SPIELER BERT IST DAZUGEKOMMEN!", "SPIELER BERT IST DAZUGEKOMMEN!"},
  };
  const struct {
    const char* lang;
    bool german;
  } runs[] = {{"C.UTF-8", false}, {"en_US.UTF-8", false}, {"de_DE.UTF-8", true}};
  for (const auto& run : runs) {
    const std::set<std::string> drawn = drawnTexts(run.lang);
    for (const auto& t : texts) {
      const std::string own = platform::utf8ToWindows1252(run.german ? t.german : t.english);
      const std::string other = platform::utf8ToWindows1252(run.german ? t.english : t.german);
      EXPECT_TRUE(drawn.count(own)) << run.lang << ", " << t.where << ": \"" << own << "\" not drawn";
      if (own != other) {
        EXPECT_FALSE(drawn.count(other)) << run.lang << ", " << t.where << ": \"" << other << "\" drawn";
      }
    }
  }
}

}  // namespace menuflow
