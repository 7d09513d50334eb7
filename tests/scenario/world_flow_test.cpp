// Scenario: the world's game states in the running host at a fixed 33 ms step, over two built levels served as
// levels 1 and 2 and an options.txt the test writes. Each case's trace (world states, objects made and destroyed,
// level sounds, stand-in log lines, files) by frame equals its golden in
// tests/scenario/world_flow/; UPDATE_GOLDENS=1 rewrites them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "cutscene/xcut1.h"
#include "cutscene/xcut1_format.h"
#include "data/xbit.h"
#include "data/xlanguage.h"
#include "debug/lib/libmain.h"
#include "game/host/Gamemain.h"
#include "game/natives/sl_func.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/menu/sl_goal_screens.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/menu/sl_speech2.h"
#include "game/scripts/menu/sl_status.h"
#include "game/scripts/net/sl_netevents.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "level/xlev1_load.h"
#include "level/xnav.h"
#include "model/xspr3_format.h"
#include "natives/xsl_natives.h"
#include "quelm_paths.h"
#include "support/HostHarness.h"
#include "support/golden_text.h"
#include "support/log_capture.h"
#include "tools/lib/cutscene/cut1_builder.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_text.h"
#include "tools/lib/text/text_entry.h"

// A saveable object that counts its after-load calls.
struct o_worldflowprobe : o_loadsaveobject {};

namespace {

// A parse error only marks the test as failed, with the parser's message; the options come back
// either way, as far as they were filled.
TXhostOptions fixedStep() {
  TXhostOptions o;
  std::string error;
  EXPECT_TRUE(GLhostParseArgs({"--headless", "--step", "33"}, o, error)) << error;
  return o;
}

// One stone room; with `navigation` four way points round its middle, linked in a chain.
tools::Lev1Builder room(float size, bool navigation = false) {
  tools::Lev1Builder b;
  if (navigation) {
    const char* names[] = {"n0", "n1", "n2", "n3"};
    const CXvec3 at[] = {{1, -1, 1}, {1, -1, 6}, {6, -1, 6}, {6, -1, 1}};
    for (int i = 0; i < 4; ++i) b.addNavPoint({.name = names[i], .pos = at[i]});
    // Three links join four points. The path case below reads them back as 4 points and 6 edges,
    // so a link counts once in each direction.
    for (int i = 0; i < 3; ++i) b.addNavLink(names[i], names[i + 1]);
  }
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  b.addRoom({.name = "room", .planes = tools::lev1BoxPlanes({0, -128, 0}, {size, 0, size}), .material = "stone"});
  // A network start, which a single-player level does not store (a server game ends without one).
  b.addEntity({.className = "player_net", .props = {{"origin", "64 -96 64"}}});
  return b;
}

// The log and sound hooks are plain function pointers with no user data, so they reach the running
// case's trace through this global. It is null while no WorldFlow lives, and flowNote then drops
// its line. Two WorldFlow objects at once would write into one trace.
std::string* gTrace = nullptr;
// Number of the pass last started by run(). Whatever a test does between two run() calls is
// therefore noted under the pass that came before.
int gFrame = 0;

void flowNote(const std::string& line) {
  if (gTrace) *gTrace += "frame " + std::to_string(gFrame) + ": " + line + "\n";
}

// Stands in for D_safelog while a WorldFlow lives. rfind at position 0 is a prefix test: only
// lines beginning with one of the two prefixes reach the trace, so other log text can change
// without touching the goldens.
void logLine(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const std::string line = testsupport::logLineText(fmt, args);
  va_end(args);
  // Missing classes are logged once per process, so their lines would depend on the order of the tests.
  if (line.rfind("stub: ", 0) == 0 || line.rfind("levelTest:", 0) == 0) flowNote("log " + line);
}

// Called through the level sound sink, so a sound is noted at the moment it is handed over, ahead
// of the object and state lines that observe() adds after the pass.
void soundLine(const r_pendingSound& s) {
  char text[96];
  std::snprintf(text, sizeof text, "sound %08x volume %d mode %d", unsigned(s.sound), s.volume, s.mode);
  flowNote(text);
}

// The host with the world over levels 1 and 2, tracing each frame.
class WorldFlow {
 public:
  // The host and both levels' entries are built in the initialiser list; the body then adds what
  // the first passes need. The hooks go in last, so nothing logged during this set-up gets into
  // the trace.
  explicit WorldFlow(const std::string& optionsText, bool navigation = false)
      : h(fixedStep()), level1(1, room(256, navigation).build()), level2(2, room(128).build()) {
    // The same 33 ms as the --step option. Keep the two equal, because the pass counts in the
    // tests are worked out from this step.
    h.advanceMs = 33;
    h.dir().write("options.txt", optionsText);
    // A grey colour table for the prompt's text (the 4x8 font draws through colour table 0).
    std::vector<uint8_t> grey(768);
    // Three bytes make one colour, and i / 3 gives all three the same value: bytes 0 to 2 hold 0,
    // bytes 3 to 5 hold 1, and bytes 765 to 767 hold 255.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i / 3);
    level1.add(kBitColourTableId, 1, 0, grey);
    // The loading display's models: the briefing's camera shows it while the level loads.
    std::ifstream in(std::filesystem::path(QUELM_SOURCE_DIR) / "content/models/loading.txt", std::ios::binary);
    std::stringstream models;
    models << in.rdbuf();
    for (const tools::ModelEntry& m : tools::spr3ParseDescription(models.str()))
      level1.add(m.id, uint8_t(m.figure ? kSpr3Kind : kObj3Kind), uint8_t(m.figure ? kSpr3Class : kObj3Class), m.data);
    // The global points into this object, so a WorldFlow has to stay where it was built.
    gTrace = &trace;
    previousLog_ = D_safelog;
    D_safelog = &logLine;
    previousSink_ = GLlevelSoundSink();
    GLlevelSoundSink() = &soundLine;
  }
  // This body runs before the members are destroyed, so the hooks are back in place and gTrace is
  // cleared while the trace still exists. What the host logs as it shuts down goes to the earlier
  // log, not into the golden text.
  ~WorldFlow() {
    D_safelog = previousLog_;
    GLlevelSoundSink() = previousSink_;
    gTrace = nullptr;
  }

  // Looked up anew on each call and null when there is no world. A load brings back the saved
  // world and exitAll ends it, so don't keep the pointer across a run().
  o_world* world() { return static_cast<o_world*>(fA_getworldobject()); }

  // Runs n passes, noting what changed after each.
  void run(int n) {
    for (int i = 0; i < n; ++i) {
      // Read before the pass, so that lines noted during the pass and by observe() after it carry
      // the same number.
      gFrame = h.host().nFrameCounter;
      h.pass();
      observe();
    }
  }
  // Passes until the world is in the state (at most n); true when it got there.
  bool runUntil(const char* state, int n) {
    // The state is tested before each pass and once more after the last. A world already in the
    // state returns true without a single pass, and a state entered and left again within one pass
    // goes unseen.
    for (int i = 0; i < n; ++i) {
      if (world() && world()->stateCrc == GLcrc32(state)) return true;
      run(1);
    }
    return world() && world()->stateCrc == GLcrc32(state);
  }

  // Compares the world with the snapshot of the previous call and notes the differences: objects
  // gone, objects new, the world's state, then new files. An object made and destroyed between two
  // calls leaves no line.
  void observe() {
    std::map<uint32_t, std::string> now;
    for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
      now[GLslcppObjectSerial(o)] = GLslcppObjectClass(o)->name;
    // In creation order.
    for (const auto& [serial, name] : objects_)
      if (!now.count(serial)) flowNote("- " + name);
    // The map is sorted by serial, which is what puts the new objects in creation order.
    for (const auto& [serial, name] : now)
      if (!objects_.count(serial)) flowNote("+ " + name);
    objects_ = now;
    const uint32_t state = world() ? world()->stateCrc : 0;
    // A missing world counts as state 0, which is also the starting value. "(no world)" is thus
    // noted only after a world has been there and gone, and the passes before the first world stay
    // silent.
    if (state != state_) {
      const char* name = GLslIdGetFromCRC32(state);
      flowNote(std::string("state ") + (world() ? (name ? name : "?") : "(no world)"));
      state_ = state;
    }
    for (const auto& entry : std::filesystem::directory_iterator(h.dir().path())) {
      const std::string file = entry.path().filename().string();
      // A file is noted once per WorldFlow, when its name first shows up; writing it again adds no
      // line.
      if (entry.path().extension() == ".winfo" && !files_.count(file)) {
        files_[file] = true;
        flowNote("file " + file);
      }
    }
  }

  void expectGolden(const char* name) {
    const std::filesystem::path golden =
        std::filesystem::path(QUELM_SOURCE_DIR) / "tests/scenario/world_flow" / (std::string(name) + ".golden");
    // The comparison returns an empty string on a match. Any other text describes the difference
    // and is printed as the failure.
    EXPECT_EQ(testsupport::compareGoldenText(golden, trace), "");
  }

  // Declared before h, so it is destroyed after the host.
  std::string trace;
  testsupport::HostHarness h;
  // Not const, unlike level2, because single cases add texts and cut scenes to it before their
  // first pass.
  tools::Lev1TestEntries level1;
  const tools::Lev1TestEntries level2;

 private:
  std::map<uint32_t, std::string> objects_;
  std::map<std::string, bool> files_;
  uint32_t state_ = 0;
  void (*previousLog_)(const char*, ...) = nullptr;
  TXlevelSoundSink previousSink_ = nullptr;
};

// The asserts cover only the final state. That the level is loaded a single time shows in the
// golden, where a second load would add lines.
TEST(WorldFlowScenario, TestVersionWithoutMenuGoesFromStartToGameAndLoadsTheLevelOnce) {
  WorldFlow f("testVersion 1\nshow_menu 0\nload_level 1\n");
  f.run(40);
  ASSERT_NE(f.world(), nullptr);
  EXPECT_EQ(f.world()->stateCrc, GLcrc32("game"));
  f.expectGolden("straight_to_game");
}

TEST(WorldFlowScenario, TheMenuSwitchOpensTheMainMenuAndWaitsThere) {
  WorldFlow f("testVersion 1\nshow_menu 1\nload_level 1\n");
  f.run(40);
  EXPECT_EQ(f.world()->stateCrc, GLcrc32("main_menu"));
  EXPECT_NE(f.world()->menuObject.get(), nullptr);
  f.expectGolden("show_menu");
}

TEST(WorldFlowScenario, QueuedKeysDelayTheStartOneFrameEach) {
  WorldFlow f("testVersion 1\nshow_menu 0\nload_level 1\n");
  f.run(20);
  // Three keys, so three frames of delay, which still leaves the other 20 passes room to reach the
  // game. The state check would also pass without any delay; the frame numbers in the golden are
  // what pin it down.
  f.h.events().pushText("abc");
  f.run(20);
  EXPECT_EQ(f.world()->stateCrc, GLcrc32("game"));
  f.expectGolden("keys_delay");
}

TEST(WorldFlowScenario, NextLevelChangesTheLevelAndEndingTheGameCleansUpBackToStart) {
  WorldFlow f("testVersion 1\nshow_menu 0\nload_level 1\n");
  ASSERT_TRUE(f.runUntil("game", 60));
  // The handle's value is kept rather than a pointer, because the level it names is destroyed
  // before the comparison further down.
  const uint32_t first = SL_handle(f.world()->levelObject);
  f.world()->nextLevel = 2;
  // This pass has to come first: the world is still in "game", so runUntil would return at once
  // without having changed the level.
  f.run(1);
  ASSERT_TRUE(f.runUntil("game", 20));
  const o_options* o = GLoptionsObject();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->load_level, 2);
  EXPECT_EQ(f.world()->nextLevel, 0);
  EXPECT_NE(f.world()->levelObject.get(), nullptr);
  EXPECT_NE(SL_handle(f.world()->levelObject), first) << "the old level went with the cleanup";
  EXPECT_TRUE(std::filesystem::exists(f.h.dir().path() / "1.winfo"));
  f.world()->running = 0;
  f.run(4);
  EXPECT_EQ(f.world()->stateCrc, GLcrc32("start"));
  // Walks all objects still alive. Only these four classes may outlast a game; a new object that
  // is meant to survive the cleanup has to be added here.
  for (int i = 0; TXslObject* obj = GLslcppEnumObject(i); ++i)
    EXPECT_TRUE(GLslcppObjectIsA(obj, "world") || GLslcppObjectIsA(obj, "initexit") ||
                GLslcppObjectIsA(obj, "options") || GLslcppObjectIsA(obj, "speech2"))
        << GLslcppObjectClass(obj)->name << " outlived the cleanup";
  f.expectGolden("next_level_and_end");
}

// The game won: the real end animation opens, eats the keys queued when it began, waits for a new key, closes
// and the world goes back to start without it.
TEST(WorldFlowScenario, TheEndOfTheGameEatsQueuedKeysWaitsForANewOneAndGoesBackToStart) {
  WorldFlow f("testVersion 1\nshow_menu 0\nload_level 1\n");
  ASSERT_TRUE(f.runUntil("game", 60));
  f.world()->gameCompleted = 1;
  f.world()->running = 0;
  ASSERT_TRUE(f.runUntil("ende_game", 30)) << "the level ends and the end comes instead of the next briefing";
  f.run(1);
  // Queued one pass after the end state was seen, hence well inside the opening span. These are
  // the keys that must be eaten and not close the animation.
  f.h.events().pushText("ab");
  TXslObject* end = f.world()->endAnimObject;
  ASSERT_NE(end, nullptr);
  EXPECT_TRUE(GLslcppObjectIsA(end, "ende_anim"));
  // 2.1667 s at 33 ms takes 66 passes, so 90 passes (2.97 s) leave 24 to spare for reaching the
  // wait state.
  f.run(90);  // the opening span (2.1667 s), then the queued keys are eaten
  ASSERT_EQ(f.world()->stateCrc, GLcrc32("ende_game")) << "the keys queued at its start do not end it";
  EXPECT_EQ(f.world()->endAnimObject.get()->stateCrc, GLcrc32("warte_kbd"));
  f.h.events().pushText("c");
  EXPECT_TRUE(f.runUntil("start", 90)) << "a new key closes it (2.1333 s) and the world starts again";
  for (int i = 0; TXslObject* obj = GLslcppEnumObject(i); ++i)
    EXPECT_FALSE(GLslcppObjectIsA(obj, "ende_anim")) << "the end animation went";
}

TEST(WorldFlowScenario, AFailedClientJoinStopsTheSessionAndGoesBackToStart) {
  WorldFlow f("testVersion 1\nshow_menu 0\nload_level 1\n");
  f.run(2);
  o_options* o = GLoptionsObject();
  ASSERT_NE(o, nullptr);
  o->netChosenSession = 5;  // not in the session list: the join fails
  SL_stateset(f.world(), GLcrc32("client_start_game"));
  f.run(6);
  EXPECT_EQ(o->netClientStartResult, 2);
  EXPECT_EQ(f.world()->stateCrc, GLcrc32("start")) << "a failed join does not retry";
  f.expectGolden("client_join_fails");
}

int gSends = 0;
void countSend(TXslObject*) { ++gSends; }

TEST(WorldFlowScenario, ServerGameSendsEveryTwentiethOfASecondAndChangesLevelWithoutBriefing) {
  WorldFlow f("testVersion 1\nshow_menu 0\nload_level 1\n");
  f.run(2);
  GLoptionsObject()->netGame = 1;
  // Counting starts before the wait for "server_game", so a send on the way into that state would
  // count towards the 5 as well.
  gSends = 0;
  SL_setfunction(std::string_view("sc_send_current_player_data"), &countSend);
  ASSERT_TRUE(f.runUntil("server_game", 60));
  f.run(10);
  // A twentieth of a second is 50 ms. One frame of 33 ms falls short and two make 66 ms, so 10
  // frames give 5 sends.
  EXPECT_EQ(gSends, 5) << "33 ms frames: a send every second frame";
  f.world()->nextLevel = 2;
  f.run(1);
  EXPECT_EQ(f.world()->stateCrc, GLcrc32("game_start")) << "no briefing between network levels";
  f.run(1);
  EXPECT_EQ(f.world()->stateCrc, GLcrc32("server_game"));
  EXPECT_EQ(GLoptionsObject()->load_level, 2);
  // The function was set outside WorldFlow, whose destructor does not undo it. The cast gives the
  // null the function pointer type that a bare nullptr lacks.
  SL_setfunction(std::string_view("sc_send_current_player_data"), static_cast<decltype(&countSend)>(nullptr));
  f.expectGolden("server_game");
}

// Level 1's briefing text (entry 1025), in German and English.
std::vector<unsigned char> briefingText() {
  // Each record is line number, language and text, with 7 for German and 9 for English. Both
  // languages are present so that a briefing in the wrong one shows up as wrong lines.
  const std::vector<tools::TextRecord> records = {{1, 7, "Erste Zeile"}, {2, 7, "Zweite"}, {3, 7, "Dritte Zeile"},
                                                  {1, 9, "First line"},  {2, 9, "Second"}, {3, 9, "Third line"}};
  return tools::buildTextEntry(records).value();
}

// The typed briefing lines now standing, in the order they were made.
std::vector<std::string> briefingLines() {
  std::vector<std::string> lines;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "screen_goal_cursor")) lines.push_back(static_cast<o_screen_goal_cursor*>(o)->text.str());
  return lines;
}

TEST(WorldFlowScenario, WithoutTestVersionTheBriefingTypesItsTextThenTheKeyPromptAndAKeyStartTheLevel) {
  WorldFlow f("testVersion 1\nshow_menu 0\nload_level 1\n");
  // Level number plus 1024 gives the text entry, here 1025.
  f.level1.add(1 + 1024, kBitKindData, kBitClassTexts, briefingText());
  GLlanguageSet(7);  // German, whatever the machine's language
  f.run(2);
  GLoptionsObject()->testVersion = 0;  // after the intro, which the init skipped
  ASSERT_TRUE(f.runUntil("wait", 150)) << "the briefing's opening span (2.1667 s), then the level's load";
  f.run(1);
  ASSERT_NE(f.world()->pressKeyText.get(), nullptr);
  // The literal is split after \xDC because a hex escape takes in all hex digits that follow: the
  // C of "CKEN" would otherwise become part of the escape.
  EXPECT_EQ(static_cast<o_screen_goal*>(f.world()->pressKeyText.get())->text.str(),
            "BITTE EINE TASTE DR\xDC"
            "CKEN!");
  // Waits for the third line to be begun, since a line counts as soon as its object exists. The
  // limit of 200 passes turns a stuck briefing into a failed size check instead of an endless
  // loop.
  for (int i = 0; i < 200 && briefingLines().size() < 3; ++i) f.run(1);
  f.run(20);  // the last line typed
  const std::vector<std::string> lines = briefingLines();
  ASSERT_EQ(lines.size(), 3u) << "the briefing typed its three lines";
  // The entry holds mixed case; the briefing's lines carry it in capitals.
  EXPECT_EQ(lines, (std::vector<std::string>{"ERSTE ZEILE", "ZWEITE", "DRITTE ZEILE"}));
  EXPECT_EQ(f.world()->stateCrc, GLcrc32("wait")) << "waits for a key";
  // The level's object is not made until the key has been pressed, even though the wait for the
  // key comes after the load.
  EXPECT_EQ(f.world()->levelObject.get(), nullptr);
  f.h.events().pushText("x");
  ASSERT_TRUE(f.runUntil("game", 100)) << "the briefing's closing span (2.1333 s), then the level";
  EXPECT_EQ(f.world()->briefingActive, 0);
  EXPECT_EQ(f.world()->pressKeyText.get(), nullptr);
  EXPECT_TRUE(briefingLines().empty()) << "the briefing's lines went with it";
  EXPECT_NE(f.world()->levelObject.get(), nullptr);
  GLlanguageReset();
  f.expectGolden("briefing_and_key");
}

int gAfterLoad = 0;
void fB_worldflowprobe_initAfterLoad(o_worldflowprobe*) { ++gAfterLoad; }

TEST(WorldFlowScenario, ALoadBringsTheSavedWorldBackWithFontsLevelDataAndOneAfterLoadCallEach) {
  // The static runs the registration once per process, so repeating the test in the same process
  // does not register the class twice. The comma expression merely gives the static a value.
  static const bool registered = (GLslcppAddClassRegistrar([] {
                                    SLclass<o_worldflowprobe>("worldflowprobe", 1)
                                        .method<&fB_worldflowprobe_initAfterLoad>(slot_initAfterLoad)
                                        .add();
                                  }),
                                  true);
  (void)registered;
  WorldFlow f("testVersion 1\nshow_menu 0\nload_level 1\n");
  ASSERT_TRUE(f.runUntil("game", 60));
  SL_new<o_worldflowprobe>();
  SL_new<o_worldflowprobe>();
  SLstr<32> name;
  name = "slot1";
  fB_interpretersave(*name.s());
  f.run(1);
  EXPECT_NE(GLslcppFontSlot(0), nullptr) << "the fonts are back after the save";
  // A mark set after the save. The loaded world must not have it, which tells it apart from the
  // world that was running.
  f.world()->sightRays = 5;
  f.run(2);
  SL_die(f.world()->levelObject);
  // The name goes in before the state change, so it is there when load_level runs.
  GLoptionsObject()->saveGameName = "slot1";
  SL_stateset(f.world(), GLcrc32("load_level"));
  // Reset right before the load, so that the two calls expected below, one for each probe, come
  // from the load alone.
  gAfterLoad = 0;
  f.run(2);
  ASSERT_NE(f.world(), nullptr);
  EXPECT_EQ(f.world()->sightRays, 0) << "the saved world";
  EXPECT_EQ(f.world()->stateCrc, GLcrc32("game"));
  EXPECT_NE(GLslcppFontSlot(0), nullptr);
  EXPECT_NE(GLslcppFontSlot(3), nullptr);
  EXPECT_NE(GLslcppFontSlot(4), nullptr);
  EXPECT_EQ(gAfterLoad, 2) << "one after-load call for each probe";
  ASSERT_NE(pLoaded, nullptr);
  EXPECT_TRUE(pLoaded->entities.valid()) << "the level's entity data is read again";
  SL_stateset(f.world(), GLcrc32("exitAll"));
  // Calls the host directly because run() discards the result of a pass. observe() is skipped too,
  // so the end of the world adds no object or state lines to the golden.
  EXPECT_FALSE(f.h.pass()) << "exitAll ends the world and with it the loop";
  f.expectGolden("save_and_load");
}

// The level's way points are no part of a saved game: after a quick load (the player's way: the level torn down,
// the world to load_level) and after a menu load (no level left) the graph is built again from the level, and an
// enemy and the drone find the very paths, by the same point indices, they found before the save.
std::string pathsOf(TXslObject* enemy, TXslObject* drone) {
  std::string out = "points " + std::to_string(GLnavPointCount()) + " edges " + std::to_string(GLnavEdgeCount());
  const auto list = [&out](const SLvec<r_navPathNode>& path) {
    for (int i = 0; i < path.size(); ++i)
      out += " " + std::to_string(path[i].point) + ":" + std::to_string(path[i].edge);
  };
  // A null object or a search that returns 0 leaves its whole section out. The two strings then
  // differ and the test fails with readable text instead of a crash.
  if (enemy && SL_call(enemy, slot_baseenemy_navFindPathByMask, 0, 3, 0, 0, 0)) {
    out += " | enemy";
    list(static_cast<o_baseenemy*>(enemy)->path);
  }
  if (drone && SL_call(drone, SLslot<int(int, int, int, int, int)>{kDrNavFindPathByMask}, 3, 0, 0, 0, 0)) {
    out += " | drone";
    list(static_cast<o_drohne_defs*>(drone)->nav_pfad);
  }
  return out;
}
// Finds an object again by class after a load, when pointers from before the save can no longer be
// used. Returns null if there is none, which pathsOf accepts.
TXslObject* firstOf(const char* className) {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, className)) return o;
  return nullptr;
}

TEST(WorldFlowScenario, AfterAQuickLoadAndAMenuLoadTheEnemyAndTheDroneFindTheSamePaths) {
  for (const bool quick : {true, false}) {
    SCOPED_TRACE(quick ? "quick load" : "menu load");
    WorldFlow f("testVersion 1\nshow_menu 0\nload_level 1\n", true);
    ASSERT_TRUE(f.runUntil("game", 60));
    // The position of way point n0, shared by the enemy and the drone.
    r_vector at{1, -1, 1}, angles{0, 0, 0};
    TXslObject* enemy = SL_newByName<r_vector&, int>("baseenemy", at, 0);
    TXslObject* drone = SL_newByName<int, r_vector&, r_vector&, int>("drohne", 0, at, angles, 0);
    ASSERT_TRUE(enemy && drone);
    enemy->flags |= 1;
    drone->flags |= 1;
    const std::string before = pathsOf(enemy, drone);
    // Each step is point:edge, where the edge fits a count within that point's own edges and -1
    // ends the path. Point 1 has edge 0 back to point 0 and edge 1 on to point 2, so the enemy's
    // way from 0 to 3 reads 1:1, while the drone coming from 3 reads 1:0.
    EXPECT_EQ(before, "points 4 edges 6 | enemy 0:0 1:1 2:1 3:-1 | drone 3:0 2:0 1:0 0:-1");
    SLstr<32> name;
    name = "slot1";
    fB_interpretersave(*name.s());
    f.run(2);
    GLoptionsObject()->saveGameName = "slot1";
    // The quick load only asks the level to tear itself down, which is left to the following
    // passes; the menu load has the level gone before load_level starts.
    if (quick)
      static_cast<o_levelTest*>(f.world()->levelObject.get())->teardownRequested = 1;
    else
      SL_die(f.world()->levelObject);
    SL_stateset(f.world(), GLcrc32("load_level"));
    f.run(3);
    ASSERT_NE(f.world(), nullptr);
    EXPECT_EQ(f.world()->stateCrc, GLcrc32("game"));
    EXPECT_EQ(pathsOf(firstOf("baseenemy"), firstOf("drohne")), before);
  }
}

// With the developer status on, a join writes each try's "ne net start" and the answer's
// "ne->send netEventInit_recieved" into the status log.
TEST(WorldFlowScenario, AJoinWritesItsStartAndItsAnswerIntoTheDeveloperStatus) {
  WorldFlow f("testVersion 1\nshow_menu 0\nload_level 1\n");
  f.run(2);
  f.world()->xstatusOn = 1;
  o_options* o = GLoptionsObject();
  o->netChosenSession = -1;
  // The log's own filter shows the network's lines ("ne") alone.
  auto* status = static_cast<o_status*>(SL_newByName("status"));
  ASSERT_NE(status, nullptr);
  // Turns on the filters whose text is exactly "ne" and turns the others off, so that other log
  // lines can't crowd out the two looked for below.
  for (int i = 0; i < kStatusFilters; ++i) status->filterAn[i] = status->filterText[i].str() == "ne";
  SL_stateset(f.world(), GLcrc32("client_start_game"));
  f.run(4);
  // Made by hand in place of the server's answer; setting received is what lets the waiting join
  // go on.
  auto* init = static_cast<o_neteventInit*>(SL_newByName("neteventInit"));
  ASSERT_NE(init, nullptr);
  init->received = 1;
  f.run(2);
  ASSERT_EQ(f.world()->statusObject.get(), status);
  const std::vector<std::string> lines = GLstatusLines(status);
  const auto has = [&lines](const char* text) {
    return std::any_of(lines.begin(), lines.end(), [text](const std::string& l) { return l.find(text) != l.npos; });
  };
  // The log's lines are compared in capitals, although they are written in mixed case.
  EXPECT_TRUE(has("NE NET START"));
  EXPECT_TRUE(has("NE->SEND NETEVENTINIT_RECIEVED"));
}

TEST(WorldFlowScenario, AClientJoinWaitsForTheServersAnswerThenLoadsTheLevelAndPlacesItsPlayer) {
  const struct {
    int person;
    uint32_t model;
  } cases[] = {{0, 0xA000CC01u}, {1, 0xA000CB81u}, {2, 0xA000CB01u}, {3, 0xA000CC01u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.person);
    WorldFlow f("testVersion 1\nshow_menu 0\nload_level 1\n");
    f.run(2);
    o_options* o = GLoptionsObject();
    o->netChosenSession = -1;  // joins at once: result 1
    o->net_person = c.person;
    // Has to come back twice below: as the index in the level's slots and as the player's netz_id.
    o->netOwnSlot = 3;
    o->netStartPosition = {4, -2, 6};
    o->color2 = {0.1f, 0.2f, 0.3f};
    SL_stateset(f.world(), GLcrc32("client_start_game"));
    f.run(4);
    EXPECT_EQ(o->netClientStartResult, 1);
    EXPECT_EQ(o->netClient, 1);
    EXPECT_EQ(f.world()->stateCrc, GLcrc32("client_start_game")) << "waits for the server's answer";
    EXPECT_EQ(f.world()->levelObject.get(), nullptr);
    auto* init = static_cast<o_neteventInit*>(SL_newByName("neteventInit"));
    ASSERT_NE(init, nullptr);
    init->received = 1;
    f.run(2);
    EXPECT_EQ(f.world()->stateCrc, GLcrc32("client_game"));
    auto* level = static_cast<o_levelTest*>(f.world()->levelObject.get());
    ASSERT_NE(level, nullptr);
    TXslObject* made = level->slots[3].get();
    ASSERT_NE(made, nullptr) << "the player in the slot the server gave";
    ASSERT_TRUE(GLslcppObjectIsA(made, "player"));
    auto* player = static_cast<o_player_beine*>(made);
    EXPECT_EQ(player->netz_id, 3);
    EXPECT_EQ(player->position, CXvec3(4, -2, 6));
    // The numbers fit a scale of 255 with rounding, first component in the highest byte: 25.5
    // becomes 26 (1A), 51 is 33 and 76.5 becomes 77 (4D).
    EXPECT_EQ(player->farben[1], 0x1A334D) << "the second colour (0.1, 0.2, 0.3) as the colour word";
    // One round is enough for the way back to start and for the golden; the other persons differ
    // only in the player they place.
    if (c.person == 0) {
      SL_die(level);
      f.run(3);
      EXPECT_EQ(f.world()->stateCrc, GLcrc32("start")) << "without a level the client game ends";
      f.expectGolden("client_join");
    }
  }
}

// A scene of `frames` frames on level 1 whose object 0 is its camera.
std::vector<uint8_t> scene(uint32_t level = 1, uint32_t frames = 3) {
  tools::Cut1Builder b(level);
  const int cam = b.addObject(1);
  b.setInteger(cam, kCut1CameraA, cam);
  // The far distance of 2000 reaches well past the largest room here, which is 256 wide.
  b.set(cam, 0, 128).set(cam, 1, -64).set(cam, 2, 16).set(cam, kCut1Near, 1).set(cam, kCut1Far, 2000);
  b.frames(frames);
  return b.build();
}

// Notes the first pass of every scene the player shows.
struct SceneNotes {
  SceneNotes() {
    GLcut1SetPassHook([](const TXcut1Pass& p) {
      // A scene's passes count from 0, so this gives one line per showing, and a replayed scene is
      // noted again.
      if (p.pass == 0) flowNote("cut scene");
    });
  }
  ~SceneNotes() { GLcut1SetPassHook({}); }
};

TEST(WorldFlowScenario, WithoutTestVersionTheIntroPlaysItsThreeScenesThenBriefingAndPrompt) {
  WorldFlow f("testVersion 0\nshow_menu 0\nload_level 1\n");
  for (uint32_t id : {151u, 152u, 153u}) f.level1.add(id, kCut1Kind, kCut1Class, scene());
  // Declared after f, so the hook is taken out before the WorldFlow goes.
  const SceneNotes notes;
  f.run(1);
  ASSERT_TRUE(f.runUntil("wait", 60));
  f.run(3);
  f.h.events().pushText("x");
  ASSERT_TRUE(f.runUntil("game", 10));
  f.expectGolden("intro_briefing_key");
}

TEST(WorldFlowScenario, EscInTheFirstIntroSceneSkipsTheOthers) {
  WorldFlow f("testVersion 0\nshow_menu 0\nload_level 1\n");
  // 30 frames keep scene 151 running when Esc arrives in its pass 3; the default of 3 frames could
  // be over by then.
  for (uint32_t id : {151u, 152u, 153u}) f.level1.add(id, kCut1Kind, kCut1Class, scene(1, 30));
  int scenes = 0;
  GLcut1SetPassHook([&](const TXcut1Pass& p) {
    if (p.pass == 0) ++scenes;
    if (p.pass == 3) f.h.pressKey(1);  // Esc
  });
  // The scenes play inside this one host pass, which is why Esc has to be pressed from the hook
  // and not between two runs.
  f.run(1);
  // The hook holds references to f and scenes, so it must be gone before either of them is.
  GLcut1SetPassHook({});
  EXPECT_EQ(scenes, 1) << "151 broken off: 152 and 153 do not play";
  EXPECT_TRUE(GLslcppObjectIsA(f.world(), "world"));
}

TEST(WorldFlowScenario, LevelSixteenReplaysItsSceneWhileItWaitsForTheKey) {
  WorldFlow f("testVersion 1\nshow_menu 0\nload_level 16\n");
  const tools::Lev1TestEntries level16(16, room(192).build());
  f.level1.add(154, kCut1Kind, kCut1Class, scene(16, 2));
  const SceneNotes notes;
  f.run(2);
  GLoptionsObject()->testVersion = 0;
  ASSERT_TRUE(f.runUntil("wait", 60));
  // Passes spent waiting for the key. With a scene only 2 frames long, its replays show up in the
  // golden as further "cut scene" lines.
  f.run(3);
  f.h.events().pushText("x");
  ASSERT_TRUE(f.runUntil("game", 10));
  f.expectGolden("level16_scene");
}

}  // namespace
