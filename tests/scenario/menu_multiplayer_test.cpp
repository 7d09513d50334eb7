// Scenario: the multiplayer pages of the 3D menu in the running host at a fixed 33 ms step, with the game's
// network node on the in-process loopback fabric beside peers that host sessions: the network options, the
// game name typed on the create page, the arena choice, the session list and joining, hosting a game and the
// character page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/host/Gamemain.h"
#include "game/scripts/menu/sl_goal_screens.h"
#include "game/scripts/menu/sl_keyconfig.h"
#include "game/scripts/menu/sl_menu3d.h"
#include "game/scripts/menu/sl_menu_page.h"
#include "game/scripts/menu/sl_menu_scene.h"
#include "game/scripts/menu/sl_mp_charakter.h"
#include "game/scripts/net/sl_netevents.h"
#include "game/scripts/menu/sl_mp_pages.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/player/sl_player_remote.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "network/xnetwork.h"
#include "platform/net_loopback.h"
#include "quelm_paths.h"
#include "support/HostHarness.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_text.h"

namespace menump {

// Codes handed to the harness's pressKey by the keys helper; the tests steer the pages with them
// as a player would.
constexpr uint8_t kMpEnter = 28, kMpEsc = 1, kMpDown = 208, kMpUp = 200, kMpLeft = 203, kMpRight = 205;

// The options go through the host's own argument parser. EXPECT is used because ASSERT cannot
// leave a function that returns a value: a refused argument is recorded as a failure and the test
// runs on.
TXhostOptions mpFixedStep() {
  TXhostOptions o;
  std::string error;
  EXPECT_TRUE(GLhostParseArgs({"--headless", "--step", "33"}, o, error)) << error;
  return o;
}

// One closed box of 256 x 128 x 256 units with a single material. MpMenu serves a copy of it under
// each level number, so the levels differ in their number and not in their content.
tools::Lev1Output mpStoneRoom() {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  b.addRoom({.name = "room", .planes = tools::lev1BoxPlanes({0, -128, 0}, {256, 0, 256}), .material = "stone"});
  return b.build();
}

// Walks the live script objects by index until the enumeration returns null and hands back the
// first match. The pointer is borrowed: it is good for as long as the object lives, so look it up
// again after a page change.
TXslObject* mpFirst(const char* cls) {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, cls)) return o;
  return nullptr;
}
int mpCount(const char* cls) {
  int n = 0;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) n += GLslcppObjectIsA(o, cls) ? 1 : 0;
  return n;
}

// The cast is unchecked, so the object must be a page derived from o_menu_parent3d. A line can be
// without a text object, and the null check gives an empty result for it.
std::string mpLine(const TXslObject* page, int line) {
  const o_menuText3d* l = static_cast<const o_menu_parent3d*>(page)->menuTexts[line];
  return l ? l->text.str() : "";
}

// The loopback fabric: the game's own network node, and peers that host sessions on it.
class MpFabric {
 public:
  // Installs this node as the process-wide network instance and remembers the one before it for
  // the destructor. Tests declare the fabric ahead of MpMenu, so the node is in place before the
  // host's first pass and is still installed while the host is torn down.
  MpFabric() : game(&fabric.endpoint()), previous_(GLnetSetInstance(&game)) { game.init(&quelmGuid, true); }
  ~MpFabric() { GLnetSetInstance(previous_); }
  // Not copyable: the networks hold an endpoint of this very fabric, and the global instance
  // points at this object's game member.
  MpFabric(const MpFabric&) = delete;
  MpFabric& operator=(const MpFabric&) = delete;

  // Each peer gets an endpoint of its own and hosts one session. The peers stay in peers_ until
  // the fabric object goes, and the unique_ptr keeps a network at its address while the vector
  // grows.
  void host(const std::string& name) {
    peers_.push_back(std::make_unique<CXnetwork>(&fabric.endpoint()));
    peers_.back()->init(&quelmGuid, true);
    EXPECT_TRUE(peers_.back()->serverCreate(0, 8, name.c_str())) << name;
  }
  // Asks the fabric and not the game node, so a test sees what is really hosted, the game's
  // session as well as those of the peers.
  std::vector<std::string> sessionNames() const {
    std::vector<std::string> names;
    for (const platform::NetSessionInfo& s : fabric.allSessions()) names.push_back(s.name);
    return names;
  }

  // Declared before the networks because its endpoints are passed to them. Members are destroyed
  // in reverse order, so the peers and the game node go first and the fabric last.
  platform::NetFabric fabric;
  CXnetwork game;

 private:
  CXnetwork* previous_;
  std::vector<std::unique_ptr<CXnetwork>> peers_;
};

// The host on the menu over levels 16 and 80 (the first arena), the box model beside them.
class MpMenu {
 public:
  // Writes options.txt and sets up the levels before the first pass, which a later run or runUntil
  // makes. The level list must not be empty, since the models are added to its first entry. A test
  // can leave out 80 to take the arena away.
  explicit MpMenu(const std::string& options = "testVersion 1\nshow_menu 1\nload_level 16\n",
                  std::vector<uint32_t> levels = {16, 80})
      : h(mpFixedStep()) {
    // Matches the --step 33 of the options, so one pass stands for 33 ms and 30 passes for about a
    // second.
    h.advanceMs = 33;
    h.dir().write("options.txt", options);
    for (uint32_t id : levels) served_.push_back(std::make_unique<tools::Lev1TestEntries>(id, mpStoneRoom()));
    serveModels("content/menu/box.txt");
  }
  // Serves the models of a content figure text beside the levels.
  void serveModels(const char* sourceFile) {
    // The path starts at the source tree, so the test does not depend on the directory it is
    // started from.
    std::ifstream in(std::filesystem::path(QUELM_SOURCE_DIR) / sourceFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Each model becomes an entry of the first served level, with kind and class picked by whether
    // it is a figure or a plain object. A test may add more models after the menu is made, as long
    // as it does so before the page that shows them opens.
    for (const tools::ModelEntry& m : tools::spr3ParseDescription(text.str()))
      served_.front()->add(m.id, uint8_t(m.figure ? kSpr3Kind : kObj3Kind), uint8_t(m.figure ? kSpr3Class : kObj3Class),
                           m.data);
  }

  // Tests the condition before each pass and once more after the last, so a condition that already
  // holds costs no pass. 300 passes are 9.9 s of game time. If the host ends, the result is false
  // at once.
  bool runUntil(const std::function<bool()>& done, int n = 300) {
    for (int i = 0; i < n; ++i) {
      if (done()) return true;
      if (!h.pass()) return false;
    }
    return done();
  }
  // Stops early, without a report, when the host ends.
  void run(int n) {
    for (int i = 0; i < n && h.pass(); ++i) {
    }
  }
  // True as soon as an object of the class exists, which may be before the page has run a step;
  // tests that read its texts run some more passes first.
  bool onPage(const char* cls) {
    return runUntil([&] { return mpFirst(cls) != nullptr; });
  }
  // Two passes follow each key, so one press is worked off before the next: Down and Enter
  // together take four passes.
  void keys(std::initializer_list<uint8_t> codes) {
    for (uint8_t c : codes) {
      h.pressKey(c);
      run(2);
    }
  }
  // Typed characters, one a pass (the page takes one a step).
  void type(const std::string& text) {
    for (const char c : text) {
      // A backspace travels the same way as a letter, as a one-character text event, so "\b" in a
      // typed string deletes the last character of the name.
      h.events().pushText(std::string(1, c));
      run(1);
    }
  }
  o_options* options() { return GLoptionsObject(); }
  o_world* world() { return static_cast<o_world*>(fA_getworldobject()); }
  // The world keeps its state as a checksum of the state's name, so the name is hashed for the
  // comparison. Without a world the answer is false, which lets runUntil poll it during a change
  // of level.
  bool worldIn(const char* state) { return world() && world()->stateCrc == GLcrc32(state); }
  template <class P>
  P* page(const char* cls) {
    // The class name and P must fit together, as the cast checks nothing. The result is null when
    // no such page exists.
    return static_cast<P*>(mpFirst(cls));
  }
  // From the main page to the multiplayer page, in English.
  void openMultiplayer() {
    // A failed ASSERT in this helper leaves the helper and not the test that called it.
    ASSERT_TRUE(onPage("mainMenu3d"));
    // Set before the multiplayer page is opened, because the tests compare the English texts of
    // the pages.
    options()->germanTexts = 0;
    keys({kMpDown, kMpEnter});
    ASSERT_TRUE(onPage("multiplayerMenu3d"));
  }
  // From the multiplayer page to one of its sub-pages (line 1..4).
  void openSubPage(int line, const char* cls) {
    ASSERT_TRUE(onPage("multiplayerMenu3d"));
    for (int i = 1; i < line; ++i) keys({kMpDown});
    keys({kMpEnter});
    ASSERT_TRUE(onPage(cls));
  }

  testsupport::HostHarness h;

 private:
  std::vector<std::unique_ptr<tools::Lev1TestEntries>> served_;
};

// ---------------------------------------------------------------- names

TEST(MpNames, FirstWordOfAConnectionAndForeignSessionNames) {
  EXPECT_EQ(GLmpFirstWord("LOOPBACK (in-process)"), "LOOPBACK");
  EXPECT_EQ(GLmpFirstWord("tcp/ip connection"), "TCP/IP");
  EXPECT_EQ(GLmpFirstWord("averyveryverylongconnectionname"), "AVERYVERYVERYLONGCON") << "20 characters at most";
  EXPECT_EQ(GLmpFirstWord(""), "");
  EXPECT_EQ(GLmpForeignName("lan party"), "LAN PARTY");
  const std::string hostile = GLmpForeignName(std::string(200, 'x').c_str());
  EXPECT_EQ(hostile, std::string(64, 'X')) << "cut to 64";
  // The literal is split after \x7F because a hex escape takes in all hex digits that follow it;
  // the b would otherwise become part of the number.
  const std::string control = GLmpForeignName(
      "a\x01\x1F\x7F"
      "b\xFF");
  // The cast matters where char is signed: a byte such as 0xFF would be negative there and would
  // count as less than 32.
  for (const char c : control) EXPECT_FALSE(static_cast<unsigned char>(c) < 32) << "control bytes replaced";
  EXPECT_EQ(control.front(), 'A');
}

// ---------------------------------------------------------------- options page

TEST(MpOptionsPage, HandicapAndFragLimitWrapBothWays) {
  MpFabric net;
  MpMenu m;
  m.openMultiplayer();
  m.openSubPage(3, "multiOptionsMenu3d");
  auto* p = m.page<o_multiOptionsMenu3d>("multiOptionsMenu3d");
  o_options* o = m.options();
  // Left raises a value and right lowers it, on both lines. The handicap runs from 1 to 10 and the
  // frag limit from 0 to 30, so left from 10 gives 1 and right from 0 gives 30. The member pointer
  // lets one loop check either field.
  const struct {
    const char* what;
    int line;
    bool left;
    int32_t o_options::*field;
    int from, to;
  } cases[] = {
      {"handicap left from 10", kMpOptHandicap, true, &o_options::net_handycap, 10, 1},
      {"handicap left from 4", kMpOptHandicap, true, &o_options::net_handycap, 4, 5},
      {"handicap right from 1", kMpOptHandicap, false, &o_options::net_handycap, 1, 10},
      {"frag limit left from 30", kMpOptFragLimit, true, &o_options::netFragLimit, 30, 0},
      {"frag limit right from 0", kMpOptFragLimit, false, &o_options::netFragLimit, 0, 30},
      {"frag limit right from 12", kMpOptFragLimit, false, &o_options::netFragLimit, 12, 11},
      {"the teamplay line moves nothing", kMpOptTeamplay, true, &o_options::net_handycap, 7, 7},
  };
  // Each case sets its own start value and line and calls the page's slot directly, so no case
  // depends on the one before it and no key handling is involved.
  for (const auto& c : cases) {
    o->*c.field = c.from;
    p->activePoint = c.line;
    SL_call(p, c.left ? slot_multiPage_left : slot_multiPage_right);
    EXPECT_EQ(o->*c.field, c.to) << c.what;
  }
  const struct {
    int handicap;
    const char* shown;
  } shown[] = {{10, "HANDYCAP :  0%"}, {1, "HANDYCAP :  90%"}, {5, "HANDYCAP :  50%"}};
  // The line shows 100 - 10 x handicap percent: 10 reads 0%, 5 reads 50% and 1 reads 90%.
  for (const auto& s : shown) {
    o->net_handycap = s.handicap;
    // The page rewrites its line while it runs, so one pass must lie between the change of the
    // option and the reading of the text.
    m.run(1);
    EXPECT_EQ(mpLine(p, kMpOptHandicap), s.shown);
  }
  o->netFragLimit = 30;
  m.run(1);
  EXPECT_EQ(mpLine(p, kMpOptFragLimit), "FRAG LIMIT : 30");
}

TEST(MpOptionsPage, TeamPlayIsSwitchedByTheControllerAndBackLeaves) {
  MpFabric net;
  MpMenu m;
  m.openMultiplayer();
  m.openSubPage(3, "multiOptionsMenu3d");
  auto* p = m.page<o_multiOptionsMenu3d>("multiOptionsMenu3d");
  m.options()->net_teamplay = 0;
  // The first Down reaches the connection line, the second the handicap and the third TEAM PLAY.
  m.keys({kMpDown, kMpDown, kMpDown});  // from the fixed line to TEAM PLAY
  EXPECT_EQ(p->activePoint, kMpOptTeamplay);
  m.keys({kMpEnter});
  EXPECT_EQ(m.options()->net_teamplay, 1);
  EXPECT_EQ(p->result, 0) << "the result is cleared";
  EXPECT_EQ(mpLine(p, kMpOptTeamplay), "TEAM PLAY : ON");
  m.keys({kMpEnter});
  EXPECT_EQ(m.options()->net_teamplay, 0);
  EXPECT_EQ(mpLine(p, kMpOptTeamplay), "TEAM PLAY : OFF");
  m.keys({kMpEsc});
  ASSERT_TRUE(m.onPage("multiplayerMenu3d"));
  EXPECT_EQ(mpFirst("multiOptionsMenu3d"), nullptr);
  EXPECT_EQ(mpFirst("multiOptionsArea"), nullptr) << "the frame went with its page";
}

TEST(MpOptionsPage, ConnectionLineShowsTheFirstWordAndStaysWithoutConnections) {
  {
    MpFabric net;
    MpMenu m;
    m.openMultiplayer();
    m.openSubPage(3, "multiOptionsMenu3d");
    auto* p = m.page<o_multiOptionsMenu3d>("multiOptionsMenu3d");
    EXPECT_EQ(p->connectionCount, 1);
    EXPECT_EQ(mpLine(p, kMpOptConnection), "LOOPBACK");
    m.keys({kMpDown, kMpEnter});  // the connection line: the next one, back to the first
    EXPECT_EQ(m.options()->net_connection, 0);
  }
  {
    CXnetwork off;  // networking off: no connection at all
    CXnetwork* previous = GLnetSetInstance(&off);
    MpMenu m;
    m.openMultiplayer();
    m.openSubPage(3, "multiOptionsMenu3d");
    auto* p = m.page<o_multiOptionsMenu3d>("multiOptionsMenu3d");
    EXPECT_EQ(p->connectionCount, 0);
    EXPECT_EQ(mpLine(p, kMpOptConnection), "");
    // With a count of zero there is no next connection to step or wrap to; both the page's index
    // and the stored option must stay at 0.
    SL_call(p, slot_multiOptionsMenu3d_increaseCurrentConnection);
    EXPECT_EQ(p->currentConnection, 0);
    EXPECT_EQ(m.options()->net_connection, 0);
    // The global instance must be put back before the block ends, because it would otherwise point
    // at a network that no longer exists. MpFabric does the same in its destructor.
    GLnetSetInstance(previous);
  }
}

// ---------------------------------------------------------------- create and arena pages

TEST(MpCreatePage, TheGameNameIsTypedBlinksAndIsWrittenBack) {
  MpFabric net;
  MpMenu m;
  m.openMultiplayer();
  m.options()->net_servername = "";
  m.h.events().pushText("zz");  // typed before the page opens: flushed
  m.openSubPage(1, "multiCreateMenu3d");
  auto* p = m.page<o_multiCreateMenu3d>("multiCreateMenu3d");
  m.run(3);
  EXPECT_EQ(p->name.str(), "GAME#");
  EXPECT_EQ(m.options()->net_servername.str(), "GAME#") << "written back each frame";
  EXPECT_NE(mpFirst("multiCreateInputArea"), nullptr);
  // Five backspaces remove GAME#. The letters arrive in capitals and the space becomes an
  // underscore, so "lan 1" reads LAN_1.
  m.type("\b\b\b\b\blan 1");
  EXPECT_EQ(p->name.str(), "LAN_1");
  EXPECT_EQ(m.options()->net_servername.str(), "LAN_1");
  // LAN_1 has 5 characters and 17 more are typed. The name holds 20, so the letters up to O are
  // taken and P and Q are lost.
  m.type("abcdefghijklmnopq");  // 22 characters typed in all
  EXPECT_EQ(p->name.str(), "LAN_1ABCDEFGHIJKLMNO") << "the 21st character is dropped";
  // The mark after the name toggles every 0.5 s.
  std::vector<int> toggles;
  int last = p->markShown;
  // 60 passes are 1.98 s, enough for at least three toggles half a second apart. The text is
  // checked on each pass, so the mark and the line must change together.
  for (int i = 0; i < 60; ++i) {
    m.run(1);
    if (p->markShown != last) toggles.push_back(i);
    last = p->markShown;
    EXPECT_EQ(mpLine(p, 2), p->name.str() + (p->markShown ? " I" : " "));
  }
  ASSERT_GE(toggles.size(), 3u);
  // Measured between two toggles, because the wait for the first is already under way when the
  // loop starts. 15 passes give 0.495 s and 16 give 0.528 s, both within the tolerance; 17 would
  // give 0.561 s and fail.
  EXPECT_NEAR((toggles[2] - toggles[1]) * 0.033, 0.5, 0.04);
}

TEST(MpArenaPage, EachLineStoresItsArenaAndReturnsToTheCreatePage) {
  MpFabric net;
  MpMenu m;
  m.openMultiplayer();
  m.openSubPage(1, "multiCreateMenu3d");
  // The first three lines store arenas 0 to 2, and the fourth goes back without storing one.
  const struct {
    int downs;  // from line 1 of the arena page
    int arena;  // -1: unchanged
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, -1}};
  for (const auto& c : cases) {
    // Looked up anew each round, so no pointer from before the visit to the arena page is used.
    auto* create = m.page<o_multiCreateMenu3d>("multiCreateMenu3d");
    ASSERT_NE(create, nullptr);
    create->activePoint = 3;  // CHOOSE MAP
    m.keys({kMpEnter});
    ASSERT_TRUE(m.onPage("multiChooseEpisodeMenu3d"));
    // 7 is a value none of the arena lines stores, so it shows both that a choice was written and
    // that the fourth line wrote nothing.
    m.options()->netArena = 7;
    for (int i = 0; i < c.downs; ++i) m.keys({kMpDown});
    m.keys({kMpEnter});
    ASSERT_TRUE(m.onPage("multiCreateMenu3d")) << c.downs;
    EXPECT_EQ(mpFirst("multiChooseEpisodeMenu3d"), nullptr);
    EXPECT_EQ(m.options()->netArena, c.arena < 0 ? 7 : c.arena) << c.downs;
  }
}

// ---------------------------------------------------------------- hosting

TEST(MpHostScenario, CreateServerWithTeamPlayHostsAndTheWorldServesTheArena) {
  MpFabric net;
  MpMenu m;
  m.openMultiplayer();
  m.options()->net_teamplay = 1;
  m.options()->netArena = 0;
  m.openSubPage(1, "multiCreateMenu3d");
  // Gives the page time to write its name back into the options before CREATE SERVER is chosen.
  m.run(2);
  m.page<o_multiCreateMenu3d>("multiCreateMenu3d")->activePoint = 4;  // CREATE SERVER
  m.keys({kMpEnter});
  ASSERT_TRUE(m.runUntil([&] { return m.worldIn("server_game"); }));
  // The typed name gets the suffix (TP) when team play is on; with team play off the session
  // carries the bare name, as the test by keys shows.
  EXPECT_EQ(net.sessionNames(), std::vector<std::string>{"GAME# (TP)"});
  EXPECT_EQ(m.options()->net_team, 0);
  // Arena 0 is level 80, which is why MpMenu serves 80 beside the menu's level 16.
  EXPECT_EQ(m.options()->load_level, 80);
  EXPECT_EQ(m.options()->netGame, 1);
  EXPECT_EQ(m.options()->netClient, 0);
  EXPECT_EQ(mpFirst("menu3d"), nullptr);
  EXPECT_EQ(mpFirst("menu_camera"), nullptr);
  EXPECT_EQ(mpFirst("menu_light_puls_new"), nullptr);
  EXPECT_NE(net.game.ownId(), kNetNoPlayer) << "the local player exists";
}

TEST(MpHostScenario, AMissingArenaOrAFailedCreateKeepsTheMenu) {
  {
    MpFabric net;
    // Serves the menu's level but not 80, so the arena is missing when CREATE SERVER is chosen.
    // The session must not come into being in that case, since there would be no level behind it.
    MpMenu m("testVersion 1\nshow_menu 1\nload_level 16\n", {16});
    m.openMultiplayer();
    m.openSubPage(1, "multiCreateMenu3d");
    m.page<o_multiCreateMenu3d>("multiCreateMenu3d")->activePoint = 4;
    m.keys({kMpEnter});
    m.run(10);
    EXPECT_NE(mpFirst("multiCreateMenu3d"), nullptr) << "the page stays";
    EXPECT_TRUE(net.sessionNames().empty()) << "nothing hosted";
    const auto* goal = static_cast<const o_screen_goal*>(mpFirst("screen_goal"));
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->text.str(), "LEVEL MISSING");
  }
  {
    MpFabric net;
    MpMenu m;
    m.openMultiplayer();
    // The fabric offers one connection, number 0, so 5 is out of range. The arena is served here,
    // which leaves the create itself as the step that fails.
    m.options()->net_connection = 5;  // no such connection: the create fails
    m.openSubPage(1, "multiCreateMenu3d");
    m.page<o_multiCreateMenu3d>("multiCreateMenu3d")->activePoint = 4;
    m.keys({kMpEnter});
    ASSERT_TRUE(m.onPage("multiplayerMenu3d")) << "back to the multiplayer page";
    EXPECT_TRUE(m.worldIn("main_menu"));
    EXPECT_EQ(m.options()->netGame, 0);
  }
}

TEST(MpHostScenario, ByKeysFromTheMainMenuTheTypedNameIsHostedAndKeptInTheFile) {
  MpFabric net;
  MpMenu m("testVersion 1\nshow_menu 1\nload_level 16\nnet_handycap 10\n");
  m.openMultiplayer();
  m.keys({kMpDown, kMpDown, kMpEnter});  // OPTIONS
  ASSERT_TRUE(m.onPage("multiOptionsMenu3d"));
  // From 10 the first Left wraps to 1 and the second gives 2.
  m.keys({kMpDown, kMpDown, kMpLeft, kMpLeft});  // handicap left twice
  EXPECT_EQ(m.options()->net_handycap, 2);
  m.keys({kMpEsc});  // BACK
  ASSERT_TRUE(m.onPage("multiplayerMenu3d"));
  m.keys({kMpEnter});  // CREATE GAME
  ASSERT_TRUE(m.onPage("multiCreateMenu3d"));
  m.type("\b\b\b\b\bLAN");
  m.keys({kMpDown, kMpDown, kMpDown, kMpEnter});  // CREATE SERVER
  ASSERT_TRUE(m.runUntil([&] { return m.worldIn("server_game"); }));
  EXPECT_EQ(net.sessionNames(), std::vector<std::string>{"LAN"});
  EXPECT_EQ(m.options()->load_level, 80);
  EXPECT_NE(m.world()->levelObject.get(), nullptr);
  fB_saveOptions(m.options());  // as the options object's exit writes it
  std::ifstream in(m.h.dir().path() / "options.txt");
  std::stringstream text;
  text << in.rdbuf();
  // The line breaks on both sides pin the whole line, so a longer name such as LANX would not
  // match. Names are padded so that the value starts at column 20, counted from 0.
  EXPECT_NE(text.str().find("\nnet_servername      LAN\n"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("\nnet_handycap        2\n"), std::string::npos) << text.str();
}

}  // namespace menump

namespace menump {

// ---------------------------------------------------------------- joining

std::vector<std::string> sessionRows(const TXslObject* p) {
  // Reads the fixed number of rows, whatever the number of sessions, so empty rows are compared
  // too.
  std::vector<std::string> rows;
  for (int i = 0; i < kMpJoinRows; ++i) rows.push_back(mpLine(p, kMpJoinFirstRow + i));
  return rows;
}

TEST(MpJoinPage, TheListShowsFiveSessionsAndTheArrowsScroll) {
  // The cases stand at the edges of the five rows: none filled, exactly full without an arrow, and
  // one session too many, which brings the down arrow.
  const struct {
    int sessions;
    std::vector<std::string> rows;
    bool down;
  } cases[] = {
      {0, {"<EMPTY>", "<EMPTY>", "<EMPTY>", "<EMPTY>", "<EMPTY>"}, false},
      {5, {"S0", "S1", "S2", "S3", "S4"}, false},
      {6, {"S0", "S1", "S2", "S3", "S4"}, true},
  };
  for (const auto& c : cases) {
    MpFabric net;
    for (int i = 0; i < c.sessions; ++i) net.host("s" + std::to_string(i));
    MpMenu m;
    m.openMultiplayer();
    m.openSubPage(2, "multiJoinMenu3d");
    auto* p = m.page<o_multiJoinMenu3d>("multiJoinMenu3d");
    m.run(10);  // past a refresh
    // Works as a flag and not as a count: it is 1 even with no session hosted, and 0 when the
    // client side cannot be made.
    EXPECT_EQ(p->sessionsAvailable, 1);
    EXPECT_EQ(sessionRows(p), c.rows) << c.sessions;
    EXPECT_EQ(mpFirst("multiJoinAreaU") != nullptr, c.down) << c.sessions;
    EXPECT_EQ(mpFirst("multiJoinAreaO"), nullptr) << c.sessions;
    if (!c.down) continue;
    // A click on the down arrow shows the sixth; the up arrow is offered then, and leads back.
    m.options()->useKeyboard = 1;  // the cursor stays where the test puts it
    // This point lies on the down arrow; the up arrow is at the same height with x = 1.7.
    p->cursor->lastX = 6.8f, p->cursor->lastY = 0.4f;
    SL_call(p, slot_menu_parent3d_choosed);
    EXPECT_EQ(p->result, 0) << "an arrow click is no line choice";
    // The rows change within the slot call itself, so no pass is needed before this check. The
    // arrows are different: they appear and vanish while the page runs, hence the passes below.
    EXPECT_EQ(sessionRows(p), (std::vector<std::string>{"S1", "S2", "S3", "S4", "S5"}));
    m.run(10);
    EXPECT_NE(mpFirst("multiJoinAreaO"), nullptr);
    EXPECT_EQ(mpFirst("multiJoinAreaU"), nullptr);
    SL_call(p, slot_menu_parent3d_choosed);  // the down arrow again: nothing below
    // Six sessions in five rows leave 6 - 5 = 1 as the largest offset. The click must not scroll
    // past it, even though the cursor still stands where the arrow was.
    EXPECT_EQ(p->offset, 1);
    p->cursor->lastX = 1.7f;
    SL_call(p, slot_menu_parent3d_choosed);
    EXPECT_EQ(p->offset, 0);
    EXPECT_EQ(sessionRows(p), c.rows);
  }
}

TEST(MpJoinPage, AChosenSessionIsJoinedAndTheWorldStartsAsAClient) {
  MpFabric net;
  net.host("arena one");
  net.host("arena two");
  MpMenu m;
  m.openMultiplayer();
  m.openSubPage(2, "multiJoinMenu3d");
  auto* p = m.page<o_multiJoinMenu3d>("multiJoinMenu3d");
  m.run(10);
  // The first Down reaches the first session row, five rows follow one another, and the sixth Down
  // lands on JOIN.
  m.keys({kMpDown, kMpDown, kMpDown, kMpDown, kMpDown, kMpDown});  // JOIN with nothing chosen
  EXPECT_EQ(p->activePoint, kMpJoinJoin);
  m.keys({kMpEnter});
  m.run(5);
  EXPECT_EQ(mpFirst("multiJoinMenu3d"), p) << "nothing chosen: nothing happens";
  EXPECT_EQ(m.options()->netClient, 0);
  // JOIN stands right below the five rows, so five Ups would reach the first row and four reach
  // the second.
  m.keys({kMpUp, kMpUp, kMpUp, kMpUp, kMpEnter});  // the second session
  EXPECT_EQ(p->selectedLine, kMpJoinFirstRow + 1);
  EXPECT_EQ(p->menuTexts[kMpJoinFirstRow + 1]->kind, 2) << "the chosen line stays lit";
  // From the second row this leads to the fifth, which is empty with two sessions. The earlier
  // choice has to survive, or the JOIN below would have no session.
  m.keys({kMpDown, kMpDown, kMpDown});  // an empty row chosen changes nothing
  m.keys({kMpEnter});
  EXPECT_EQ(p->selectedLine, kMpJoinFirstRow + 1);
  m.keys({kMpDown, kMpEnter});  // JOIN
  ASSERT_TRUE(m.runUntil([&] { return mpFirst("menu3d") == nullptr; }));
  // Counted from 0, so the second session is 1.
  EXPECT_EQ(m.options()->netChosenSession, 1);
  EXPECT_EQ(m.options()->netClient, 1);
  EXPECT_EQ(m.options()->netGame, 0);
  EXPECT_EQ(m.options()->netClientStartResult, 1);
  EXPECT_TRUE(m.worldIn("client_start_game"));
  EXPECT_EQ(mpCount("neteventInit"), 1);
  EXPECT_EQ(mpFirst("menu_camera"), nullptr);
  EXPECT_NE(net.game.ownId(), kNetNoPlayer) << "in the session";
}

TEST(MpJoinPage, ARefusedJoinLeadsBackToTheMultiplayerPage) {
  MpFabric net;
  net.host("arena one");
  // Set before the menu starts. The session is still listed and can be chosen; the refusal comes
  // when it is joined.
  net.fabric.setJoinMode(platform::NetFabric::JoinMode::refuse);
  MpMenu m;
  m.openMultiplayer();
  m.openSubPage(2, "multiJoinMenu3d");
  m.run(10);
  m.keys({kMpDown, kMpDown, kMpDown, kMpDown, kMpDown, kMpDown});  // JOIN
  m.keys({kMpUp, kMpUp, kMpUp, kMpUp, kMpUp, kMpEnter});           // the first session
  // Makes sure a session is chosen, because JOIN with nothing chosen does nothing and the refusal
  // would not be reached.
  ASSERT_EQ(m.page<o_multiJoinMenu3d>("multiJoinMenu3d")->selectedLine, kMpJoinFirstRow);
  m.keys({kMpDown, kMpDown, kMpDown, kMpDown, kMpDown, kMpEnter});  // JOIN: the host refuses (result 2)
  ASSERT_TRUE(m.onPage("multiplayerMenu3d"));
  EXPECT_EQ(mpFirst("multiJoinMenu3d"), nullptr);
  EXPECT_NE(mpFirst("menu_camera"), nullptr) << "still in the menu";
  EXPECT_EQ(m.options()->netClient, 0);
  EXPECT_EQ(mpCount("neteventInit"), 0);
  EXPECT_FALSE(m.worldIn("client_start_game"));
  EXPECT_EQ(net.game.ownId(), kNetNoPlayer) << "in no session";
}

TEST(MpJoinPage, AFailedClientShowsTheErrorUntilBackIsChosen) {
  MpFabric net;
  MpMenu m;
  m.openMultiplayer();
  m.options()->net_connection = 5;  // no such connection: the client side cannot be made
  m.openSubPage(2, "multiJoinMenu3d");
  auto* p = m.page<o_multiJoinMenu3d>("multiJoinMenu3d");
  // About one second, long enough to show that the page does not leave by itself after the
  // failure.
  m.run(30);
  ASSERT_EQ(mpFirst("multiJoinMenu3d"), p) << "the error stays to be read";
  EXPECT_EQ(p->sessionsAvailable, 0);
  EXPECT_EQ(mpLine(p, 1), "CONNECTION ERROR!");
  EXPECT_EQ(mpLine(p, 2), "BACK");
  EXPECT_EQ(mpLine(p, 3), "");
  m.keys({kMpEnter});  // the error line itself leads nowhere
  m.run(5);
  EXPECT_EQ(mpFirst("multiJoinMenu3d"), p);
  m.keys({kMpDown, kMpEnter});  // BACK: the layer is stopped a second time, harmlessly
  ASSERT_TRUE(m.onPage("multiplayerMenu3d"));
  EXPECT_EQ(mpFirst("multiJoinMenu3d"), nullptr);
  EXPECT_EQ(net.game.enumConnection(0) != nullptr, true) << "the connections stay";
}

TEST(MpJoinPage, HostileSessionNamesShowCutAndCleaned) {
  MpFabric net;
  net.host(std::string(200, 'h'));
  net.host("bad\x01\x02name\xFF");
  MpMenu m;
  m.openMultiplayer();
  m.openSubPage(2, "multiJoinMenu3d");
  auto* p = m.page<o_multiJoinMenu3d>("multiJoinMenu3d");
  m.run(10);
  const std::vector<std::string> rows = sessionRows(p);
  // Compares with a run of H of the row's own length, so the letters are checked whatever the cut;
  // the length limit follows.
  EXPECT_EQ(rows[0], std::string(rows[0].size(), 'H'));
  EXPECT_LE(rows[0].size(), 64u);
  EXPECT_EQ(rows[1].substr(0, 3), "BAD");
  for (const std::string& r : rows)
    for (const char c : r) EXPECT_GE(static_cast<unsigned char>(c), 32) << r;
}

// ---------------------------------------------------------------- character page

TEST(MpCharakterPage, AnEmptyNameBecomesAPlayerWithADigit) {
  MpFabric net;
  MpMenu m;
  m.openMultiplayer();
  m.options()->net_clientname = "";
  const int seven[] = {17};  // 17 % 10
  // The page is made directly between the two playback calls and no pass runs in between, so the
  // set number goes to the page's own draw. The empty list ends the playback.
  GLrandomPlayBack(seven);
  auto* p = static_cast<o_multiCharakterMenu3d*>(SL_newByName("multiCharakterMenu3d", 1));
  GLrandomPlayBack({});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->name.str(), "SPIELER 7");
  EXPECT_EQ(m.options()->net_clientname.str(), "SPIELER 7");
  // Nine backspaces remove SPIELER 7. Of the 18 letters typed, 16 fit, so J and K are dropped.
  m.type("\b\b\b\b\b\b\b\b\bqwertzuiopasdfghjk");
  EXPECT_EQ(p->name.str(), "QWERTZUIOPASDFGH") << "16 characters at most";
  EXPECT_EQ(m.options()->net_clientname.str(), "QWERTZUIOPASDFGH");
}

TEST(MpCharakterPage, PersonCyclesAndColourRowsSetColourAndSlider) {
  MpFabric net;
  MpMenu m;
  m.openMultiplayer();
  m.options()->net_person = 5;  // a stored 5 counts as 0
  m.openSubPage(4, "multiCharakterMenu3d");
  auto* p = m.page<o_multiCharakterMenu3d>("multiCharakterMenu3d");
  EXPECT_EQ(p->body->person, 0);
  std::vector<int> persons;
  for (int i = 0; i < 4; ++i) {
    SL_call(p, slot_multiCharakterMenu3d_defzeile_angeklickt, kMpRowPerson);
    persons.push_back(m.options()->net_person);
  }
  // There are three persons. Starting from 0, four clicks give 1, 2, then 0 again, then 1.
  EXPECT_EQ(persons, (std::vector<int>{1, 2, 0, 1}));
  EXPECT_EQ(p->body->person, 1);
  const struct {
    int row;
    float cursorX;
    r_vector o_options::*colour;
    int32_t o_options::*slider;
  } cases[] = {{1, -2.0f, &o_options::color1, &o_options::cSlider1},
               {2, 0.0f, &o_options::color2, &o_options::cSlider2},
               {3, 0.6f, &o_options::color3, &o_options::cSlider3}};
  for (const auto& c : cases) {
    p->cursorX = c.cursorX;
    SL_call(p, slot_multiCharakterMenu3d_defzeile_angeklickt, c.row);
    // The cursor is scaled by 1.25 and held within the bar: -2.0 gives -2.5 and is cut to -1.5, 0
    // stays 0, and 0.6 gives 0.75. Adding 1.5 below turns this into a position from 0 to 3 for the
    // colour.
    const float value = std::clamp(c.cursorX * 1.25f, -1.5f, 1.5f);
    const r_vector want = GLmpSliderColour(value + 1.5f, 3.0f);
    const r_vector got = m.options()->*c.colour;
    EXPECT_FLOAT_EQ(got.x, want.x) << c.row;
    EXPECT_FLOAT_EQ(got.y, want.y) << c.row;
    EXPECT_FLOAT_EQ(got.z, want.z) << c.row;
    // The slider option keeps the cursor as it was, before scaling and cutting: -2.0 is stored as
    // -200 although the knob stops at -1.5.
    EXPECT_EQ(m.options()->*c.slider, int(c.cursorX * 100.0f)) << c.row;
    EXPECT_FLOAT_EQ(p->bars[c.row - 1]->knob->target, value) << c.row;
    EXPECT_FLOAT_EQ(p->body->colours[c.row - 1].x, want.x) << "the preview painted";
  }
  SL_call(p, slot_multiCharakterMenu3d_defzeile_angeklickt, kMpRowName);
  EXPECT_EQ(p->result, 0) << "the name row answers nothing";
  SL_call(p, slot_multiCharakterMenu3d_defzeile_angeklickt, kMpRowBack);
  EXPECT_EQ(p->result, kMpRowBack);
}

// The named colour material's record of a preview part, or null.
const TXobj3MaterialExt* previewRecord(const o_mpPreviewPart* part, int key) {
  // Keys count from 1 like the colour rows, while the table of names counts from 0. The returned
  // pointer leads into the part's own array, so fetch it again after the materials change.
  for (int i = 0; i < part->materials.size(); ++i)
    if (part->materials[i].material.key == kNetColourMaterials[size_t(key - 1)]) return &part->materials[i];
  return nullptr;
}

// The preview wears a colour as a network player's figure does: ambient and diffuse light of the named material
// take the colour as the network sends it (0xRRGGBB), everything else is the figure's own material.
void expectWorn(const o_mpPreviewPart* part, int key, const r_vector& colour, const std::string& what) {
  const TXobj3MaterialExt* r = previewRecord(part, key);
  ASSERT_NE(r, nullptr) << what;
  TXobj3MaterialExt own{};
  // Reads the material of the model the part has right now, so the same check serves after a
  // change of person.
  fD_spr3getmaterialdata(uint32_t(part->model), kNetColourMaterials[size_t(key - 1)], own);
  const int rgb = GLnetPackedColour(colour);
  // The expected values are unpacked from the 8-bit form, because a colour such as 0.5 does not
  // survive the packing exactly. 0x804020, for example, gives 128/255, 64/255 and 32/255.
  const float want[3] = {float(rgb >> 16) / 255, float((rgb >> 8) & 0xFF) / 255, float(rgb & 0xFF) / 255};
  // The light array holds four groups of three: base colour at 0, ambient at 3, diffuse at 6 and
  // specular at 9. The middle two take the chosen colour and the outer two must stay the figure's.
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(r->material.light[3 + k], want[k]) << what << " ambient " << k;
    EXPECT_FLOAT_EQ(r->material.light[6 + k], want[k]) << what << " diffuse " << k;
    EXPECT_FLOAT_EQ(r->material.light[k], own.material.light[k]) << what << " the figure's own base colour";
    EXPECT_FLOAT_EQ(r->material.light[9 + k], own.material.light[9 + k]) << what << " the figure's own specular";
  }
  EXPECT_EQ(r->material.texture, own.material.texture) << what;
  EXPECT_EQ(r->material.texType, own.material.texType) << what;
}

TEST(MpCharakterPage, ThePreviewWearsTheChosenColoursAsANetworkFigureDoes) {
  MpFabric net;
  MpMenu m;
  m.serveModels("content/models/net_persons.txt");
  m.openMultiplayer();
  // Person and colours are stored before the page opens, since the first checks ask what it puts
  // on without any click.
  m.options()->net_person = 0;
  m.options()->color1 = {0.5f, 0.1f, 0.1f};
  m.options()->color2 = {0.1f, 0.5f, 0.1f};
  m.options()->color3 = {0.1f, 0.1f, 0.5f};
  m.openSubPage(4, "multiCharakterMenu3d");
  auto* p = m.page<o_multiCharakterMenu3d>("multiCharakterMenu3d");
  o_multiCharakter* body = p->body.get();
  o_multiCharakterOben* upper = p->upperBody.get();
  ASSERT_NE(body, nullptr);
  ASSERT_NE(upper, nullptr);
  ASSERT_EQ(uint32_t(body->model), 0xA000CC01u);
  ASSERT_EQ(uint32_t(upper->model), 0xA000CC00u);
  // The stored colours are worn from the start: trousers and boots on the body, the shirt on the upper body.
  expectWorn(body, 1, m.options()->color1, "stored trousers");
  expectWorn(body, 2, m.options()->color2, "stored boots");
  expectWorn(upper, 3, m.options()->color3, "stored shirt");
  TXobj3MaterialExt own{};
  ASSERT_TRUE(fD_spr3getmaterialdata(0xA000CC01u, kNetColourMaterials[0], own)) << "the body has trousers";
  EXPECT_NE(previewRecord(body, 1)->material.light[3], own.material.light[3]) << "a colour unlike the figure's own";

  // A click on each colour row paints the part that wears it, as often as it is clicked, in three records.
  for (int click = 0; click < 2; ++click)
    for (int row = 1; row <= 3; ++row) {
      // Gives each row and click a place of its own: row 1 gets -0.4 and then -0.3, row 3 gets 0.8
      // and then 0.9. The second click therefore picks another colour, and a part that kept the
      // first one would fail.
      p->cursorX = -1.0f + 0.6f * float(row) + 0.1f * float(click);
      SL_call(p, slot_multiCharakterMenu3d_defzeile_angeklickt, row);
      const r_vector chosen = row == 1 ? m.options()->color1 : row == 2 ? m.options()->color2 : m.options()->color3;
      // Rows 1 and 2 are worn by the body and row 3 by the upper body. The cast gives both
      // branches of the choice a common type.
      expectWorn(row == 3 ? static_cast<o_mpPreviewPart*>(upper) : body, row, chosen, "row " + std::to_string(row));
    }
  // Two rounds of clicks still leave three records: a repeated colour replaces its record and does
  // not add another.
  EXPECT_EQ(body->materials.size(), 3);
  EXPECT_EQ(upper->materials.size(), 3);

  // Another person wears the same colours over its own figure's materials.
  SL_call(p, slot_multiCharakterMenu3d_defzeile_angeklickt, kMpRowPerson);
  m.run(2);
  ASSERT_EQ(uint32_t(body->model), 0xA000CB81u);
  ASSERT_EQ(uint32_t(upper->model), 0xA000CB80u);
  expectWorn(body, 1, m.options()->color1, "the second person's trousers");
  expectWorn(body, 2, m.options()->color2, "the second person's boots");
  expectWorn(upper, 3, m.options()->color3, "the second person's shirt");
  EXPECT_EQ(body->materials.size(), 3);
}

TEST(MpCharakterPage, SliderColourAtTheSectorEdges) {
  // The range is cut into six sectors, and each case sits on an edge except the last. At s = 0.5
  // red stays at 0.5 while blue is halfway from 0.1 to 0.5, which is 0.3.
  const struct {
    float s;
    r_vector colour;
  } cases[] = {{0, {0.5f, 0.1f, 0.1f}}, {1, {0.1f, 0.1f, 0.5f}}, {2, {0.1f, 0.1f, 0.5f}},   {4, {0.1f, 0.5f, 0.1f}},
               {5, {0.1f, 0.1f, 0.1f}}, {6, {0.1f, 0.1f, 0.1f}}, {0.5f, {0.5f, 0.1f, 0.3f}}};
  for (const auto& c : cases) {
    const r_vector got = GLmpSliderColour(c.s * 0.5f, 3.0f);  // s = value / range x 6
    EXPECT_NEAR(got.x, c.colour.x, 1e-5) << c.s;
    EXPECT_NEAR(got.y, c.colour.y, 1e-5) << c.s;
    EXPECT_NEAR(got.z, c.colour.z, 1e-5) << c.s;
  }
}

TEST(MpCharakterPage, ThePreviewTurnsAndLoopsItsFrames) {
  MpFabric net;
  MpMenu m;
  m.openMultiplayer();
  m.openSubPage(4, "multiCharakterMenu3d");
  auto* body = m.page<o_multiCharakterMenu3d>("multiCharakterMenu3d")->body.get();
  ASSERT_NE(body, nullptr);
  const float angle = body->angles.y;
  // Start values outside the expected frames of 80 to 100, so the first frame read replaces both.
  float lowest = 100, highest = 0;
  for (int i = 0; i < 60; ++i) {  // about 2 s
    m.run(1);
    lowest = std::min(lowest, body->frame);
    highest = std::max(highest, body->frame);
  }
  // The figure turns 40 degrees a second: 60 passes of 0.033 s are 1.98 s, or 79.2 degrees. Adding
  // 360 before the remainder keeps the difference positive when the angle has wrapped.
  EXPECT_NEAR(std::fmod(body->angles.y - angle + 360.0f, 360.0f), 40.0f * 60 * 0.033f, 0.5f);
  EXPECT_GE(lowest, 80.0f);
  EXPECT_LT(highest, 100.0f);
  EXPECT_GT(highest, 98.0f) << "the loop reached its end";
  EXPECT_NE(body->upper.get(), nullptr);
  EXPECT_EQ(body->upper->angles.y, body->angles.y) << "the upper body turns with it";
}

TEST(MpCharakterPage, LeavingTenTimesLeavesNothingBehind) {
  MpFabric net;
  MpMenu m;
  m.openMultiplayer();
  // Lights are compared with the number before the first visit, so any that belong to the menu
  // itself do not disturb the count.
  const int lightsBefore = mpCount("menu_light_charakter");
  for (int visit = 0; visit < 10; ++visit) {
    m.openSubPage(4, "multiCharakterMenu3d");
    EXPECT_EQ(mpCount("menu_light_charakter"), lightsBefore + 1);
    m.keys({kMpEsc});
    ASSERT_TRUE(m.onPage("multiplayerMenu3d"));
    // The wait above ends as soon as the multiplayer page exists, so two more passes run before
    // the next visit or the final count.
    m.run(2);
  }
  for (const char* gone : {"multiCharakterMenu3d", "custom_text", "multiCharakter", "multiCharakterOben",
                           "anzeige_balken", "anzeige_cursor"})
    EXPECT_EQ(mpCount(gone), 0) << gone;
  EXPECT_EQ(mpCount("menu_light_charakter"), lightsBefore);
}

}  // namespace menump

namespace menucursor {

// The page lines are drawn in the scene (a 90 degree view from 7 units before it) at depth 12, 0.6 x their height
// apart; the cursor stands relative to the menu camera at depth 8, the marker a quarter step above its point.
// Screen rows for a 480-high view: where the marker's middle stands, and line n's band.
float markerRow(float plane, float cursorY) {
  // With a view plane of 2 and a depth of 8 this is 640 / 2 / 8 = 40 pixels for one cursor unit. A
  // larger cursorY gives a lower place on the screen, and 3.75 puts the marker on the middle row,
  // 240.
  const float pixelsPerUnit = 480.0f * 1.0f / plane * (640.0f / 480.0f) / kMenuObjectDepth;
  return 240.0f + pixelsPerUnit * (cursorY - 3.5f - 0.25f);
}
std::pair<float, float> lineBand(float lineHeight, int n) {
  const float y = -((3.0f - float(n)) / kMenuLineSpread + 1.0f) * lineHeight;
  const float scale = 320.0f / (kMenuLineDepth + 7.0f);
  return {240.0f + y * scale, 240.0f + (y + lineHeight) * scale};
}

TEST(MenuCursor, TheMarkerStandsOnTheLineItLights) {
  for (const float h : {0.8f, 1.2f, 1.6f}) {
    const float plane = GLmenuViewPlane(1.0f, 7.0f, h);
    for (int n = 1; n <= 7; ++n) {
      const auto [top, bottom] = lineBand(h, n);
      const float keyed = markerRow(plane, float(n) + 0.45f);  // where Up and Down put it
      EXPECT_GE(keyed, top) << "height " << h << " line " << n;
      EXPECT_LE(keyed, bottom) << "height " << h << " line " << n;
      // A mouse anywhere on the line's band lights that line: its point is in [n, n + 1).
      const float middle = (top + bottom) / 2;
      // The row is a linear function of the cursor, so the difference of two rows one unit apart
      // is the slope. The next line uses it to solve for the cursor point whose marker lies on the
      // middle of the band.
      const float pixelsPerUnit = (markerRow(plane, 1.0f) - markerRow(plane, 0.0f));
      const float pointY = float(n) + (middle - markerRow(plane, float(n))) / pixelsPerUnit;
      // The conversion cuts off the fraction, so any point from n up to but not including n + 1
      // gives line n.
      EXPECT_EQ(int(pointY), n) << "height " << h << " line " << n;
    }
  }
  EXPECT_FLOAT_EQ(GLmenuViewPlane(1.0f, 7.0f, 0.0f), 2.0f) << "without a font: a 90 degree view";
}

}  // namespace menucursor
