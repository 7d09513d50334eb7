// Scenario: the options pages of the 3D menu in the running host at a fixed 33 ms step: the gamma page by keys
// down to the file written at quit, the graphics and sound pages on the recording driver and a scripted mixer,
// the key page's list, a capture by the scripted mouse, its reset and its refusals, and the CD music player on
// scripted discs.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xoptions.h"
#include "core/xregistry.h"
#include "game/host/Gamemain.h"
#include "game/natives/sl_func.h"
#include "game/scripts/menu/sl_keyconfig.h"
#include "game/scripts/menu/sl_menu3d.h"
#include "game/scripts/menu/sl_menu_page.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/menu/sl_options_pages.h"
#include "game/scripts/net/sl_netevents.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "input/xinput.h"
#include "platform/cdaudio_scripted.h"
#include "platform/mixer.h"
#include "quelm_paths.h"
#include "sound/xcd.h"
#include "sound/xmixer.h"
#include "support/HostHarness.h"
#include "support/log_capture.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_text.h"

namespace menuoptions {

// PC scan codes as the key device reports them. The arrows are extended keys and carry bit 7, so
// Down is 0x50 + 0x80 = 208.
constexpr uint8_t kEnter = 28, kEsc = 1, kDown = 208, kRight = 205, kLeft = 203;

// Goes through the host's own argument parser, so the tests use the same switches as a command
// line. EXPECT is used because ASSERT cannot stand in a function that returns a value.
TXhostOptions fixedStep() {
  TXhostOptions o;
  std::string error;
  EXPECT_TRUE(GLhostParseArgs({"--headless", "--step", "33"}, o, error)) << error;
  return o;
}

// Builds the smallest level the host can start here: one box of 256 x 128 x 256 with a single
// material, made in memory so that no level file is needed.
tools::Lev1Output stoneRoom() {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  b.addRoom({.name = "room", .planes = tools::lev1BoxPlanes({0, -128, 0}, {256, 0, 256}), .material = "stone"});
  return b.build();
}

// Walks the live script objects by index until the list ends and returns the first one of the
// class, or null. Callers also use the null to prove that a page is gone. The object stays owned
// by the script system.
TXslObject* firstOf(const char* cls) {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, cls)) return o;
  return nullptr;
}

// The host on the menu, level 16 served with the menu's box model beside it.
class OptionsMenu {
 public:
  // The body runs before the first host pass, so the options file and the level entries are in
  // place when the start asks for them. A test that needs other start settings passes the whole
  // file text, not just the lines it changes.
  explicit OptionsMenu(const std::string& options = "testVersion 1\nshow_menu 1\nload_level 16\n")
      : h(fixedStep()), level_(16, stoneRoom()) {
    // The same 33 ms as in fixedStep(), so the harness's advance per pass and the host's step
    // agree.
    h.advanceMs = 33;
    h.dir().write("options.txt", options);
    std::ifstream in(std::filesystem::path(QUELM_SOURCE_DIR) / "content/menu/box.txt", std::ios::binary);
    std::stringstream box;
    box << in.rdbuf();
    // Each entry of the text description becomes a level entry under its own id; a figure is filed
    // as an SPR3 model, anything else as an OBJ3.
    for (const tools::ModelEntry& m : tools::spr3ParseDescription(box.str()))
      level_.add(m.id, uint8_t(m.figure ? kSpr3Kind : kObj3Kind), uint8_t(m.figure ? kSpr3Class : kObj3Class), m.data);
  }

  // Asks before each pass, so a condition that already holds costs no pass, and once more after
  // the last one. False means that the host ended or n passes went by; the default 300 are about
  // 9.9 s of game time.
  bool runUntil(const std::function<bool()>& done, int n = 300) {
    for (int i = 0; i < n; ++i) {
      if (done()) return true;
      if (!h.pass()) return false;
    }
    return done();
  }
  // Stops early without a report when the host ends; a test that cares about the end uses
  // runUntil().
  void run(int n) {
    for (int i = 0; i < n && h.pass(); ++i) {
    }
  }
  // Waits for the page's object to appear. It does not tell whether the page before it has gone,
  // so tests check that separately with firstOf().
  bool onPage(const char* cls) {
    return runUntil([&] { return firstOf(cls) != nullptr; });
  }
  // Each key gets two passes before the next one, so the same key given three times in a row
  // counts as three presses.
  void keys(std::initializer_list<uint8_t> codes) {
    for (uint8_t c : codes) {
      h.pressKey(c);
      run(2);
    }
  }
  // Looked up anew on each call. A restart replaces the options object, so a pointer fetched
  // before it must not be used afterwards.
  o_options* options() { return GLoptionsObject(); }
  // From the main page to the options page.
  void openOptions() {
    // ASSERT leaves just this helper, which is why it returns void; the calling test goes on after
    // a failure here.
    ASSERT_TRUE(onPage("mainMenu3d"));
    // Set before the options pages are built, because the tests compare their English texts.
    options()->germanTexts = 0;
    // The options line lies two steps below the line on which the main page opens.
    keys({kDown, kDown, kEnter});
    ASSERT_TRUE(onPage("optionsMenu3d"));
  }

  testsupport::HostHarness h;

 private:
  // Declared after the host, so it is built after it and destroyed before it.
  tools::Lev1TestEntries level_;
};

// A line without a text object reads as an empty string, so a comparison fails with a message
// instead of following a null pointer. The line number itself is not checked against the table.
std::string lineText(const o_menu_parent3d* p, int line) {
  const o_menuText3d* l = p->menuTexts[line];
  return l ? l->text.str() : "";
}

// Returns the whole first line that begins with the key and a blank, or an empty string. The blank
// keeps a key from matching a longer name that starts the same way. Values follow the name padded
// to 20 characters, which the expected strings must repeat.
std::string fileLine(const std::string& text, const std::string& key) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + " ", 0) == 0) return line;
  return "";
}

// Follows one value through every station: key press, options field, driver call, text on the page
// and, after the quit, the line in options.txt.
TEST(MenuOptionsScenario, GammaBrightnessByKeysIsInTheFileAfterQuitting) {
  OptionsMenu m;
  m.h.renderer().gammaControl = 3;
  m.openOptions();
  const int before = m.options()->nBrightness;
  m.keys({kDown, kEnter});  // GAMMA CONTROLS
  ASSERT_TRUE(m.onPage("optionsGCMenu3d"));
  auto* gc = static_cast<o_optionsGCMenu3d*>(firstOf("optionsGCMenu3d"));
  EXPECT_EQ(gc->activePoint, 1);
  // Drops the calls made so far, so that the search below finds what the three steps sent.
  m.h.renderer().calls.clear();
  m.keys({kRight, kRight, kRight});
  // One step is 100 and 5000 is followed by 0, hence the modulo 5100. From 750 three steps give
  // 1050; from 4900 they pass 5000 and 0 and end at 100.
  const int after = (before + 300) % 5100;
  EXPECT_EQ(m.options()->nBrightness, after);
  // The driver call carries both values, although only the brightness was moved.
  EXPECT_NE(std::find(m.h.renderer().calls.begin(), m.h.renderer().calls.end(),
                      "setGamma " + std::to_string(after) + " " + std::to_string(m.options()->nGamma)),
            m.h.renderer().calls.end());
  m.run(2);
  // The page shows the field divided by 100 without a remainder: 1050 reads as 10.
  EXPECT_EQ(lineText(gc, 1), "BRIGHTNESS......" + std::to_string(after / 100));
  m.keys({kEsc});  // back to the options page
  ASSERT_TRUE(m.onPage("optionsMenu3d"));
  EXPECT_EQ(firstOf("optionsGCMenu3d"), nullptr);
  m.keys({kEsc});  // back to the main page
  ASSERT_TRUE(m.onPage("mainMenu3d"));
  EXPECT_EQ(static_cast<o_menu3d*>(firstOf("menu3d"))->optionsLine, 4);
  m.keys({kEsc});  // QUIT, then yes
  ASSERT_TRUE(m.onPage("exitResume3d"));
  m.h.pressKey(kEnter);
  // The condition never holds, so the passes go on until the host stops. The file is read only
  // after that, because the quit is what writes it.
  EXPECT_FALSE(m.runUntil([] { return false; })) << "the loop ends";
  EXPECT_EQ(fileLine(testsupport::readFile(m.h.dir().path() / "options.txt"), "nBrightness"),
            "nBrightness         " + std::to_string(after));
}

TEST(MenuOptionsScenario, GammaLinesFollowTheDriversAbilities) {
  // Bit 1 brings the brightness line, bit 2 the gamma line, and 128 marks the filter line, which
  // is there in each case. For bits 1 the lines are brightness, filter, DEFAULTS and BACK, so the
  // last line is 4. For bits 0 two lines of notice follow the filter, which makes it 5.
  const struct {
    unsigned bits;
    int lastLine;
    std::vector<int> items;
  } cases[] = {
      {0, 5, {128, 0, 0, 0, 0}}, {1, 4, {1, 128, 0, 0, 0}}, {2, 4, {2, 128, 0, 0, 0}}, {3, 5, {1, 2, 128, 0, 0}}};
  OptionsMenu m;
  ASSERT_TRUE(m.onPage("mainMenu3d"));
  m.options()->germanTexts = 0;
  for (const auto& c : cases) {
    // Must precede the creation of the page, which reads the abilities while it sets up its lines.
    m.h.renderer().gammaControl = c.bits;
    auto* p = static_cast<o_optionsGCMenu3d*>(SL_newByName("optionsGCMenu3d", 1));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->lastLine, c.lastLine) << c.bits;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p->items[i], c.items[size_t(i)]) << c.bits << " line " << i + 1;
    if (c.bits == 0) {
      EXPECT_EQ(lineText(p, 2), "OTHER'S NOT");
      EXPECT_EQ(lineText(p, 3), "SUPPORTED");
    }
    // The closing pair is counted from the end, since its line numbers shift with the number of
    // items above it.
    EXPECT_EQ(lineText(p, p->lastLine), "BACK") << c.bits;
    EXPECT_EQ(lineText(p, p->lastLine - 1), "DEFAULTS") << c.bits;
    // Each page is taken out and ended before the next case builds its own, so the cases do not
    // see each other's pages.
    SL_call(p, slot_menu_parent3d_removeSelf);
    SL_die(p);
  }
}

TEST(MenuOptionsScenario, GammaStepsWrapAndOnlyItemLinesChange) {
  OptionsMenu m;
  ASSERT_TRUE(m.onPage("mainMenu3d"));
  m.h.renderer().gammaControl = 3;
  auto* p = static_cast<o_optionsGCMenu3d*>(SL_newByName("optionsGCMenu3d", 1));
  o_options* o = m.options();
  // The ranges are 0 to 5000 for brightness, 0 to 250 for gamma and 0 to 9 for the filter. A step
  // past either end lands on the other end. The pointer to member lets one loop set and check all
  // three fields.
  const struct {
    const char* what;
    int line, step;
    int32_t o_options::*field;
    int from, to;
  } cases[] = {
      {"brightness down from 0", 1, -1, &o_options::nBrightness, 0, 5000},
      {"brightness up from 5000", 1, 1, &o_options::nBrightness, 5000, 0},
      {"gamma up from 250", 2, 1, &o_options::nGamma, 250, 0},
      {"gamma down from 0", 2, -1, &o_options::nGamma, 0, 250},
      {"filter up from 9", 3, 1, &o_options::nFilter, 9, 0},
      {"filter down from 0", 3, -1, &o_options::nFilter, 0, 9},
  };
  for (const auto& c : cases) {
    o->*c.field = c.from;
    SL_call(p, slot_optionsGCMenu3d_inc_dec, c.line, c.step);
    EXPECT_EQ(o->*c.field, c.to) << c.what;
  }
  // Values inside their ranges, so that a stray step in either direction would show in the checks
  // below.
  o->nBrightness = 800, o->nGamma = 20, o->nFilter = 4;
  m.h.renderer().calls.clear();
  // Title, DEFAULTS, BACK and one line past the end, each stepped both ways.
  for (int line : {0, 4, 5, 6})
    for (int step : {-1, 1}) SL_call(p, slot_optionsGCMenu3d_inc_dec, line, step);
  EXPECT_EQ(o->nBrightness, 800);
  EXPECT_EQ(o->nGamma, 20);
  EXPECT_EQ(o->nFilter, 4);
  EXPECT_TRUE(m.h.renderer().calls.empty()) << "title, reset and back call no driver";
  // The result is put in by hand in place of a choice with Enter. check_function then acts on it
  // and answers 0 to stay on the page or 2 to go back.
  p->result = 4;  // DEFAULTS
  EXPECT_EQ(SL_call(p, slot_optionsPage_check_function), 0);
  EXPECT_EQ(o->nBrightness, 750);
  EXPECT_EQ(o->nGamma, 1);
  EXPECT_EQ(o->nFilter, 9);
  EXPECT_TRUE(m.h.renderer().calls.empty()) << "the reset calls no driver";
  p->result = 5;
  EXPECT_EQ(SL_call(p, slot_optionsPage_check_function), 2);
}

// Enter steps a choice forward, and each step has to reach both the script field and the engine
// option of the same meaning.
TEST(MenuOptionsScenario, GraphicsChoicesWrapThroughTheEngineOptions) {
  OptionsMenu m;
  // Both options are defined before the page opens, so the choices have something to write to and
  // GLoptionsGet() has something to report.
  GLoptionsDefine("render_tex_size");  // as the OpenGL driver does
  GLoptionsDefine("render_tex_bits");
  m.openOptions();
  m.keys({kEnter});  // GRAPHICS
  ASSERT_TRUE(m.onPage("optionsVMenu3d"));
  auto* p = static_cast<o_optionsVMenu3d*>(firstOf("optionsVMenu3d"));
  o_options* o = m.options();
  // Set while the page is already open: Enter steps from the field's present value. Texture size
  // starts at its last value to show the wrap, colour depth in the middle to show a plain step.
  o->gfx_texture_size = 2;
  o->gfx_color_depth = 1;
  m.keys({kEnter});  // texture size 2 -> 0
  EXPECT_EQ(o->gfx_texture_size, 0);
  EXPECT_EQ(GLoptionsGet("render_tex_size"), 0);
  // The line's text is checked after a further pass, while the field and the engine option are
  // checked straight after the key.
  m.run(1);
  EXPECT_EQ(lineText(p, 1), "TEXTURE SIZE  32 BIT");
  m.keys({kDown, kEnter});  // depth 1 -> 2
  EXPECT_EQ(o->gfx_color_depth, 2);
  EXPECT_EQ(GLoptionsGet("render_tex_bits"), 2);
  m.run(1);
  EXPECT_EQ(lineText(p, 2), "COLOR DEPTH     HIGH");
  m.keys({kDown, kEnter});  // BACK
  ASSERT_TRUE(m.onPage("optionsMenu3d"));
  EXPECT_EQ(static_cast<o_menuPage*>(firstOf("optionsMenu3d"))->activePoint, 1) << "back on GRAPHICS";
}

// The file's brightness and gamma reach the driver as the game starts, so the screen and the gamma page agree
// from the first frame.
TEST(MenuOptionsScenario, TheFilesBrightnessAndGammaReachTheDriverAtStart) {
  OptionsMenu m("testVersion 1\nshow_menu 1\nload_level 16\nnBrightness 2100\nnGamma 30\n");
  // No pass has run yet, so the record from here on covers the whole start.
  m.h.renderer().calls.clear();
  ASSERT_TRUE(m.onPage("mainMenu3d"));
  const auto& calls = m.h.renderer().calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "setGamma 2100 30"), calls.end());
}

// BACK on the options page opened in play returns to the in-game page it came from: the single player's or, in
// a network game, the network game's.
TEST(MenuOptionsScenario, BackInAGameReturnsToTheInGamePageOfItsKind) {
  const struct {
    int netGame;
    const char* page;
  } cases[] = {{0, "mainMenuIngame3d"}, {1, "mainMenuIngameNet3d"}};
  for (const auto& c : cases) {
    // With show_menu 0 the host goes straight into the level, without the main menu.
    OptionsMenu m("testVersion 1\nshow_menu 0\nload_level 16\n");
    // Asked anew each time, because there is no world object before the first passes. States are
    // compared by the CRC of their name.
    const auto world = [] { return static_cast<o_world*>(fA_getworldobject()); };
    ASSERT_TRUE(m.runUntil([&] { return world() && world()->stateCrc == GLcrc32("game"); }));
    SL_call(world()->levelObject.get(), slot_levelTest_start_ingame_menu);  // as Esc opens it
    // Both cases come in through the single player's page; the flag set below is what tells them
    // apart.
    ASSERT_TRUE(m.onPage("mainMenuIngame3d"));
    m.keys({kEnter});  // OPTIONS, where the page opens
    ASSERT_TRUE(m.onPage("optionsMenu3d")) << c.page;
    // Set by hand in place of a real network session, and before Esc, because BACK chooses its
    // page by it.
    static_cast<o_menu3d*>(firstOf("menu3d"))->inNetGame = c.netGame;
    m.keys({kEsc});  // BACK
    ASSERT_TRUE(m.onPage(c.page)) << c.page;
    EXPECT_EQ(firstOf("optionsMenu3d"), nullptr) << c.page;
    EXPECT_EQ(firstOf("mainMenu3d"), nullptr) << c.page;
  }
}

// The scripted mixer behind the mixer module: three controls 0..100 at full.
struct ScriptedMixerScope {
  ScriptedMixerScope() {
    mixer.destinationLines = {
        {{10, platform::MixerLineKind::speakers, true},
         {{11, platform::MixerLineKind::waveOut, true}, {12, platform::MixerLineKind::compactDisc, true}}}};
    for (int i = 0; i < 3; ++i) {
      // Control ids are the line ids plus 90: 100 is the total volume, 101 the effects and 102 the
      // CD.
      mixer.controls.emplace_back(10 + i, platform::MixerControl{100 + i, 0, 100, platform::MixerUnits::unsignedValue});
      mixer.values.emplace_back(100 + i, 100);
    }
    // Members are built before this body runs, so the scripted mixer is already behind the seam
    // and filled when the module looks for its controls.
    GLmixerInit();
  }
  // Runs before the members are destroyed, so the module lets go while the scripted mixer is still
  // in place.
  ~ScriptedMixerScope() { GLmixerShutdown(); }
  // Declared before the scope object that refers to it, and therefore destroyed after it.
  platform::ScriptedMixer mixer;
  platform::ScopedBackend<platform::Mixer> scoped{platform::mixerSeam(), mixer};
};

// Without a sound device MUSIC & SOUND says so instead of showing levels that do nothing: its one choosable line
// leads back (the page's BACK result), and Left and Right change nothing.
TEST(MenuOptionsScenario, WithoutASoundDeviceTheSoundPageSaysSoAndLeadsBack) {
  OptionsMenu m;
  ASSERT_TRUE(m.onPage("mainMenu3d"));
  o_options* o = m.options();
  o->germanTexts = 0;
  // Set before the page is made, because the page chooses between levels and notice while it is
  // built.
  o->noSound = 1;
  // A middle value, so a step in either direction would change it.
  o->volumeStep[0] = 7;
  auto* p = static_cast<o_optionsSMenu3d*>(SL_newByName("optionsSMenu3d"));
  EXPECT_EQ(lineText(p, 1), "NO SOUND:");
  EXPECT_EQ(lineText(p, 2), "NO AUDIO DEVICE");
  EXPECT_EQ(p->firstLine, p->lastLine);
  EXPECT_EQ(p->activePoint, p->lastLine);
  EXPECT_EQ(lineText(p, p->lastLine), "BACK");
  SL_call(p, slot_optionsPage_left);
  SL_call(p, slot_optionsPage_right);
  EXPECT_EQ(o->volumeStep[0], 7);
  SL_call(p, slot_menu_parent3d_choosed);
  // The same result number as BACK on the full page, although the line stands elsewhere here, so
  // the menu needs no special case.
  EXPECT_EQ(p->result, 6) << "BACK";
  o->noSound = 0;
  SL_die(p);
}

TEST(MenuOptionsScenario, SoundLevelsWrapAndDriveTheMixer) {
  OptionsMenu m;
  ASSERT_TRUE(m.onPage("mainMenu3d"));
  m.options()->germanTexts = 0;
  ScriptedMixerScope mix;
  auto* p = static_cast<o_optionsSMenu3d*>(SL_newByName("optionsSMenu3d"));
  o_options* o = m.options();
  // Levels run from 0 to 20 and one step is 5 units of the mixer's 0 to 100. CD down from 0 wraps
  // to 20 and sets control 102 to 100; FX from 7 to 8 sets control 101 to 40. Line n of the page
  // belongs to volumeStep[n - 1].
  const struct {
    const char* what;
    int noSound, line, step, from, to;
    int control;  // -1: the mixer stays untouched
  } cases[] = {
      {"CD down from 0", 0, 1, -1, 0, 20, 102},
      {"CD up from 20", 0, 1, 1, 20, 0, 102},
      {"FX up", 0, 2, 1, 7, 8, 101},
      {"total down from 0", 0, 3, -1, 0, 20, 100},
      // Without a sound device the page says so and its steps change nothing.
      {"no sound: CD down", 1, 1, -1, 3, 3, -1},
      {"no sound: total up from 20", 1, 3, 1, 20, 20, -1},
  };
  for (const auto& c : cases) {
    // Switched on a page that is already built, so the steps themselves must look at the flag.
    o->noSound = c.noSound;
    o->volumeStep[c.line - 1] = c.from;
    mix.mixer.sets.clear();
    p->activePoint = c.line;
    SL_call(p, c.step < 0 ? slot_optionsPage_left : slot_optionsPage_right);
    EXPECT_EQ(o->volumeStep[c.line - 1], c.to) << c.what;
    if (c.control < 0) {
      EXPECT_TRUE(mix.mixer.sets.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(mix.mixer.sets.size(), 1u) << c.what;
    EXPECT_EQ(mix.mixer.sets[0], std::pair(c.control, uint32_t(c.to * 5))) << c.what;
  }
  o->noSound = 0;
  mix.mixer.sets.clear();
  p->activePoint = 5;  // RESET
  SL_call(p, slot_menu_parent3d_choosed);
  EXPECT_EQ(o->volumeStep[0], 13);
  EXPECT_EQ(o->volumeStep[1], 15);
  EXPECT_EQ(o->volumeStep[2], 18);
  // The reset sets each control once, in page order: 13, 15 and 18 steps become 65, 75 and 90.
  const std::vector<std::pair<int, uint32_t>> reset = {{102, 65}, {101, 75}, {100, 90}};
  EXPECT_EQ(mix.mixer.sets, reset);
  EXPECT_EQ(p->result, 0) << "reset stays on the page";
  m.run(1);
  EXPECT_EQ(lineText(p, 1), "CD VOL..................13");
  p->activePoint = 6;
  SL_call(p, slot_menu_parent3d_choosed);
  EXPECT_EQ(p->result, 6);
}

TEST(MenuOptionsScenario, TheExitWritesTheFileAndGivesTheMixerItsStartValuesBack) {
  const struct {
    int noSound;
    std::vector<std::pair<int, uint32_t>> sets;  // the mixer's sets at the exit, in order
  } cases[] = {{0, {{100, 40}, {101, 50}, {102, 60}}}, {1, {}}};
  for (const auto& c : cases) {
    // Declared before the host, so it is in place when the host starts and still there when the
    // host is torn down.
    ScriptedMixerScope mix;
    OptionsMenu m;
    ASSERT_TRUE(m.onPage("mainMenu3d"));
    o_options* o = m.options();
    o->noSound = c.noSound;
    // The order differs from volumeStep: index 0 belongs to the total volume (control 100) and
    // index 2 to the CD (control 102), whereas volumeStep[0] is the CD.
    o->mixerDefault[0] = 40, o->mixerDefault[1] = 50, o->mixerDefault[2] = 60;
    o->skill = 3;
    // Removes what the start has set, so that the list below holds the exit's calls alone.
    mix.mixer.sets.clear();
    SL_die(o);
    m.run(1);
    EXPECT_EQ(mix.mixer.sets, c.sets) << "noSound " << c.noSound;
    // The file has to be written in both cases; a missing sound device skips the mixer, not the
    // settings.
    EXPECT_EQ(fileLine(testsupport::readFile(m.h.dir().path() / "options.txt"), "skill"), "skill               3")
        << "noSound " << c.noSound;
  }
}

// F11 ends every object and starts a new world: the options object's exit writes the file, the new one reads it,
// and the world's device set-up loads the stored bindings over the defaults.
TEST(MenuOptionsScenario, TheRestartKeyKeepsARebindingABrightnessAndAColour) {
  constexpr uint8_t kF11 = 87;
  constexpr int kForward = 3;
  OptionsMenu m("testVersion 1\nshow_menu 0\nload_level 16\n");
  const auto world = [] { return static_cast<o_world*>(fA_getworldobject()); };
  ASSERT_TRUE(m.runUntil([&] { return world() && world()->stateCrc == GLcrc32("game"); }));
  // Handles are compared, not pointers, because a new world may be given the address of the old
  // one.
  const uint32_t firstWorld = SL_handle(world());
  o_options* o = m.options();
  o->nBrightness = 2100;
  o->color2 = {0.3f, 0.55f, 0.8f};
  // As the key page binds VOR to the second mouse button.
  GLinputSigDef(kForward, 0x0200000Du, kInputNone, kInputNone);
  // Puts the binding into the settings store, from which the new world loads it. The options
  // fields need no such call, since the object's exit writes them.
  GLinputConfigSave();

  m.h.pressKey(kF11);
  // The world must exist, be a different one and be in play; the old world was already in "game"
  // and would satisfy the last condition alone.
  ASSERT_TRUE(
      m.runUntil([&] { return world() && SL_handle(world()) != firstWorld && world()->stateCrc == GLcrc32("game"); }));
  // The old options object ended with its world, so the pointer is fetched again.
  o = m.options();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->nBrightness, 2100);
  // Compared with a tolerance, because the colour has been through the text file and back.
  EXPECT_NEAR(o->color2.x, 0.3f, 1e-6f);
  EXPECT_NEAR(o->color2.y, 0.55f, 1e-6f);
  EXPECT_NEAR(o->color2.z, 0.8f, 1e-6f);
  unsigned first = 0, second = 0, third = 0;
  GLinputSigGet(kForward, first, second, third);
  EXPECT_EQ(first, 0x0200000Du) << "the rebinding outlived the world";
}

TEST(MenuOptionsScenario, ASlotLoadKeepsTheSettingsMadeSinceTheSave) {
  OptionsMenu m("testVersion 1\nshow_menu 0\nload_level 16\n");
  const auto world = [] { return static_cast<o_world*>(fA_getworldobject()); };
  ASSERT_TRUE(m.runUntil([&] { return world() && world()->stateCrc == GLcrc32("game"); }));
  o_options* o = m.options();
  o->germanTexts = 0;
  o->nBrightness = 800;
  o->color1.x = 0.3f;
  o->volumeStep[0] = 4;
  // From here slot 3 holds brightness 800, colour 0.3 and volume step 4. The new values set below
  // differ from these, so each check tells which side won.
  ASSERT_TRUE(GLslcppSaveToStore("s3"));
  // The save above does not go through the menu, so the test writes the slot's info record itself;
  // its second number is the level.
  const int32_t info[2] = {9, 16};
  GLregistryWrite("Config", "s3.info", info, sizeof info, 3);
  // Settings changed after the save; the volume is not a file setting.
  o->nBrightness = 2100;
  o->color1.x = 0.9f;
  o->volumeStep[0] = 11;
  // Cleared before the load, so a setGamma call found at the end was made during or after it.
  m.h.renderer().calls.clear();
  SL_call(world()->levelObject.get(), slot_levelTest_start_ingame_menu);  // as Esc opens it
  ASSERT_TRUE(m.onPage("mainMenuIngame3d"));
  m.keys({kDown, kEnter});  // LOAD GAME
  ASSERT_TRUE(m.onPage("onePlayerLoadMenu"));
  m.keys({kDown, kDown, kEnter});  // SLOT 3
  // The world was in "game" before the load too, so the menu must also have gone before the checks
  // can start.
  ASSERT_TRUE(m.runUntil([&] { return world() && world()->stateCrc == GLcrc32("game") && !firstOf("menu3d"); }, 60));
  o = m.options();
  EXPECT_EQ(o->nBrightness, 2100);
  EXPECT_FLOAT_EQ(o->color1.x, 0.9f);
  EXPECT_EQ(o->volumeStep[0], 4) << "the volumes come from the save";
  EXPECT_EQ(o->load_level, 16);
  const auto& calls = m.h.renderer().calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "setGamma 2100 " + std::to_string(o->nGamma)), calls.end())
      << "the driver hears of the kept settings";
}

// The network sender's question: does the player in a slot still show what was last sent? Each of the 13 values
// it compares, moved alone, and the weapon's change flag answer 0 and refresh the record; unchanged, 1.
TEST(OptionsSentPlayerData, EachMovedValueOrAWeaponChangeAnswersZeroOnce) {
  OptionsMenu m("testVersion 1\nshow_menu 0\nload_level 16\n");
  const auto world = [] { return static_cast<o_world*>(fA_getworldobject()); };
  ASSERT_TRUE(m.runUntil([&] { return world() && world()->stateCrc == GLcrc32("game"); }));
  o_options* o = m.options();
  auto* level = static_cast<o_levelTest*>(world()->levelObject.get());
  ASSERT_NE(level, nullptr);
  constexpr int kSlot = 2;
  // Answers 1 when the slot's player still matches the record. An answer of 0 for a player also
  // stores the present values, so asking changes what the next question compares with.
  const auto same = [&] { return SL_call(o, slot_options_sindZuSendendePlayerDatenGleichDenLetzten, kSlot); };
  EXPECT_EQ(same(), 0) << "no player in the slot";
  // A network player as a client's start makes one: its upper body and held weapon come with it.
  r_vector at{1, 0, 2}, angles{0, 0, 0};
  // The argument types are written out, with position and angles passed by reference. The last two
  // arguments tie the player to the level and the slot.
  auto* player = static_cast<o_player_beine*>(SL_newByName<int, r_vector&, r_vector&, int, int, TXslObject*, int>(
      "player", GLnetPersonModel(0), at, angles, 0, 0, level, kSlot));
  ASSERT_NE(player, nullptr);
  // The question finds its player through the level's slot table, so the entry is made here by
  // hand.
  level->slots[kSlot] = player;
  auto* upper = static_cast<o_base*>(player->oben.get());
  ASSERT_NE(upper, nullptr);
  ASSERT_TRUE(GLslcppObjectIsA(player->waffe.get(), "quelmWeapon"));
  auto* weapon = static_cast<o_quelmWeapon*>(player->waffe.get());
  // -1 means that no weapon change is going on; any change under way would make every answer 0 and
  // hide the comparisons.
  weapon->angezeigte_waffe = -1;
  // The animation time is a float kept in an integer word. It is turned into a float, moved by
  // 0.25 and stored back bit for bit; adding to the integer would change the float's bits instead.
  const auto timeMoved = [](int32_t& word) { word = std::bit_cast<int32_t>(std::bit_cast<float>(word) + 0.25f); };
  const struct {
    const char* value;
    std::function<void()> move;
  } cases[] = {
      {"position x", [&] { player->position.x += 1; }},
      {"position y", [&] { player->position.y += 1; }},
      {"position z", [&] { player->position.z += 1; }},
      {"angle x", [&] { player->angles.x += 1; }},
      {"angle y", [&] { player->angles.y += 1; }},
      {"angle z", [&] { player->angles.z += 1; }},
      {"animation time", [&] { timeMoved(player->w18[0]); }},
      {"animation sequence", [&] { player->w18[1] += 1; }},
      {"upper body angle x", [&] { upper->angles.x += 1; }},
      {"upper body angle y", [&] { upper->angles.y += 1; }},
      {"upper body angle z", [&] { upper->angles.z += 1; }},
      {"upper body animation time", [&] { timeMoved(upper->w18[0]); }},
      {"weapon animation time", [&] { timeMoved(weapon->w18[0]); }},
  };
  EXPECT_EQ(same(), 0) << "the first question takes the values";
  EXPECT_EQ(same(), 1);
  // No host pass runs inside this loop, so nothing but the case's own move can change a value
  // between two questions.
  for (const auto& c : cases) {
    c.move();
    EXPECT_EQ(same(), 0) << c.value;
    EXPECT_EQ(same(), 1) << c.value << ": the record took the new value";
  }
  weapon->angezeigte_waffe = 3;  // a weapon being changed
  EXPECT_EQ(same(), 0);
  EXPECT_EQ(same(), 0) << "while the weapon changes";
  // The answer is 1 at once, because the thirteen values did not move while the weapon was
  // changing.
  weapon->angezeigte_waffe = -1;
  EXPECT_EQ(same(), 1);
  // Without a level: 0, though the slot's player did not move.
  world()->levelObject = nullptr;
  EXPECT_EQ(same(), 0) << "no level";
  world()->levelObject = level;
  EXPECT_EQ(same(), 1);
}

// ---------------------------------------------------------------- keys

struct KeyPage {
  KeyPage() {
    // EXPECT, because ASSERT returns from its function and cannot be used in a constructor.
    EXPECT_TRUE(m.onPage("mainMenu3d"));
    m.options()->germanTexts = 0;
    m.options()->useKeyboard = 0;
    m.options()->useMouseKeyboard = 1;
  }
  // Makes the page for a category directly, without the way through the menu. A test that opens
  // several ends each one itself.
  o_optionsCKeysMenu3d* open(int category) {
    auto* p = static_cast<o_optionsCKeysMenu3d*>(SL_newByName("optionsCKeysMenu3d", category));
    EXPECT_NE(p, nullptr);
    return p;
  }
  static std::vector<std::string> names(o_optionsCKeysMenu3d* p) {
    std::vector<std::string> out;
    for (int i = 0; i < p->entries.size(); ++i) out.push_back(p->entries[i].name.str());
    return out;
  }
  // The index fits entries, the row finder and the click method alike. A name that is not listed
  // gives -1.
  static int rowOf(o_optionsCKeysMenu3d* p, const std::string& name) {
    for (int i = 0; i < p->entries.size(); ++i)
      if (p->entries[i].name.str() == name) return i;
    return -1;
  }
  OptionsMenu m;
};

TEST(MenuKeyPage, CategoriesListTheirSignalsAndEndWithResetAndBack) {
  KeyPage k;
  auto* p = k.open(1);
  // These names come from the input signals, without their prefix and in capitals ("m_Vor" becomes
  // "VOR"), so they stay German although the menu texts are English. The last one is split because
  // a hex escape takes every hex digit that follows, and "\xDCCK" would swallow the C.
  const std::vector<std::string> movement = {"DREHEN LINKS",
                                             "DREHEN RECHTS",
                                             "DREHEN HOCH",
                                             "DREHEN RUNTER",
                                             "VOR",
                                             "ZURUECK",
                                             "RECHTS",
                                             "LINKS",
                                             "RENNEN",
                                             "DUCKEN",
                                             "MAUS INVERSION",
                                             "SENSITIVIT\xC4T",
                                             "",
                                             "RESET",
                                             "ZUR\xDC"
                                             "CK"};
  EXPECT_EQ(KeyPage::names(p), movement);
  EXPECT_EQ(p->entries[p->entries.size() - 1].type, kKeyEntryBack);
  EXPECT_EQ(p->entries[0].codes[0], int32_t(0x02000000)) << "turn left: the mouse x axis";
  // Turning is one signal shown as two rows. The left row shows its first and second code, the
  // right row the same two the other way round.
  EXPECT_EQ(p->entries[1].codes[0], int32_t(0x02000002)) << "the second half swaps the first two";
  SL_call(p, slot_menu_parent3d_removeSelf);
  SL_die(p);
  for (int category = 2; category <= 4; ++category) {
    auto* q = k.open(category);
    for (const std::string& n : KeyPage::names(q)) {
      EXPECT_NE(n.rfind("C_", 0), 0u) << "no control signal: " << n;
      EXPECT_TRUE(n.empty() || n.size() > 1) << n;
    }
    const auto* t = q->table.get();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rows.size(), q->entries.size() + 1) << "one row per entry and the message row";
    SL_call(q, slot_menu_parent3d_removeSelf);
    SL_die(q);
  }
}

// Which signals a category lists: those of its letter and those whose name begins with a blank, but never a name
// of 3 characters or fewer nor a control signal (" c_..."); names lose their first two characters.
TEST(MenuKeyPage, ShortNamesAndControlSignalsAreNotListed) {
  KeyPage k;
  const struct {
    int sig;
    const char* name;
  } extra[] = {{1000, "m_X"}, {1001, " c_Halt"}, {1002, " xWeiter"}, {1003, "m_Mehr"}, {1004, "b_"}};
  for (const auto& e : extra) GLinputSigDef(e.sig, e.name, 0);
  // Returns a copy of the names, so the list outlives the page it was read from.
  const auto listed = [&](int category) {
    auto* p = k.open(category);
    std::vector<std::string> names = KeyPage::names(p);
    SL_call(p, slot_menu_parent3d_removeSelf);
    SL_die(p);
    return names;
  };
  const auto has = [](const std::vector<std::string>& names, const std::string& n) {
    return std::find(names.begin(), names.end(), n) != names.end();
  };
  const std::vector<std::string> movement = listed(1), second = listed(2);
  for (const auto& e : extra) GLinputSigDef(e.sig, "", 0);  // the names go: the table lists them no more
  EXPECT_TRUE(has(movement, "MEHR"));
  EXPECT_FALSE(has(second, "MEHR")) << "another category's letter";
  EXPECT_TRUE(has(movement, "WEITER")) << "a blank first lists it in every category";
  EXPECT_TRUE(has(second, "WEITER"));
  for (const std::vector<std::string>* names : {&movement, &second}) {
    EXPECT_FALSE(has(*names, "X")) << "a name of 3 characters";
    EXPECT_FALSE(has(*names, "HALT")) << "a control signal";
  }
}

TEST(MenuKeyPage, TheSecondMouseButtonOnVorRebindsItAndIsStored) {
  KeyPage k;
  auto* p = k.open(1);
  const int vor = KeyPage::rowOf(p, "VOR");
  ASSERT_GE(vor, 0);
  // Places the cursor on the row's height and, with x at -2, over the first of its binding
  // columns, so the capture goes to codes[0].
  p->cursorY = GLkeyRowCursorY(vor);
  p->cursorX = -2.0f;
  SL_call(p, slot_menu_parent3d_choosed);
  EXPECT_EQ(p->capturing, 1);
  EXPECT_EQ(p->captureRow, vor);
  // The click just starts the capture. The button goes down two passes later, as a press of its
  // own.
  k.m.run(2);
  k.m.h.holdButton(1, true);
  ASSERT_TRUE(k.m.runUntil([&] { return p->capturing == 0; }, 20));
  k.m.h.holdButton(1, false);
  // The top byte names the device, 1 for the keyboard and 2 for the mouse, and the low part the
  // key or button: 0x0100001E is scan code 0x1E.
  EXPECT_EQ(p->entries[vor].codes[0], int32_t(0x0200000D));
  unsigned s1 = 0, s2 = 0, s3 = 0;
  GLinputSigGet(3, s1, s2, s3);
  EXPECT_EQ(s1, 0x0200000Du);
  EXPECT_FALSE(p->entries[vor].texts[0].str().empty()) << "the button's name";
  unsigned size = 0;
  // Without a buffer the call reports the size alone; a size that stays 0 would mean that nothing
  // was stored.
  GLregistryRead("inputSig", "m_Vor", nullptr, &size, nullptr);
  EXPECT_GT(size, 0u) << "the configuration is in the settings store";
}

TEST(MenuKeyPage, TheMouseLightsTheRowUnderTheCursor) {
  KeyPage k;
  auto* p = k.open(1);
  k.m.run(1);
  EXPECT_EQ(SL_call(p, slot_optionsCKeysMenu3d_nummer_der_defzeile_ermitteln), -1) << "above the list";
  // One pass per move, so that the page follows the cursor step by step; together the mouse
  // travels 90 units.
  for (int i = 0; i < 3; ++i) {  // down to the fifth row
    k.m.h.moveMouse(0, 30);
    k.m.run(1);
  }
  k.m.run(1);
  const int row = SL_call(p, slot_optionsCKeysMenu3d_nummer_der_defzeile_ermitteln);
  EXPECT_EQ(row, KeyPage::rowOf(p, "VOR"));
  const o_custom_text* t = p->table.get();
  // Looks at every row, the message row included, so a highlight left behind on the way down would
  // be found.
  for (int i = 0; i < t->rows.size(); ++i) EXPECT_EQ(t->rows[i].highlight, i == row ? 1 : 0) << i;
}

TEST(MenuKeyPage, AnAxisHalfMovesItsPartner) {
  KeyPage k;
  auto* p = k.open(1);
  p->cursorY = GLkeyRowCursorY(0);  // DREHEN LINKS
  p->cursorX = -2.0f;
  // The row is given directly, but the column still comes from the cursor set above.
  SL_call(p, slot_optionsCKeysMenu3d_defzeile_angeklickt, 0);
  k.m.run(2);
  k.m.h.pressKey(0x1E);  // A
  ASSERT_TRUE(k.m.runUntil([&] { return p->capturing == 0; }, 20));
  EXPECT_EQ(p->entries[0].codes[0], int32_t(0x0100001E));
  // The new key is the signal's first code, which the right row shows in its second column. The
  // signal's other half keeps the mouse axis.
  EXPECT_EQ(p->entries[1].codes[1], int32_t(0x0100001E)) << "the partner's swapped column";
  unsigned s1 = 0, s2 = 0, s3 = 0;
  GLinputSigGet(1, s1, s2, s3);
  EXPECT_EQ(s1, 0x0100001Eu);
  EXPECT_EQ(s2, 0x02000002u);
}

TEST(MenuKeyPage, ClicksOutsideTheListResetAndSensitivity) {
  KeyPage k;
  auto* p = k.open(1);
  const int rows = p->entries.size();
  // The first value is the message row just below the entries, and -1 is what the row finder
  // answers when the cursor is on no row.
  for (int row : {rows, rows + 5, -1, 1000}) {
    SL_call(p, slot_optionsCKeysMenu3d_defzeile_angeklickt, row);
    EXPECT_EQ(p->capturing, 0) << row;
    EXPECT_EQ(p->result, 0) << row;
  }
  p->cursorY = GLkeyRowCursorY(rows + 2);
  SL_call(p, slot_menu_parent3d_choosed);
  EXPECT_EQ(p->capturing, 0) << "a click below the list";
  const int sensitivity = KeyPage::rowOf(p, "SENSITIVIT\xC4T");
  k.m.options()->mouse_sensitivity = 9;
  SL_call(p, slot_optionsCKeysMenu3d_defzeile_angeklickt, sensitivity);
  // A click steps the sensitivity, and 9 is followed by 0. The entry's text changes at once,
  // without a pass.
  EXPECT_EQ(k.m.options()->mouse_sensitivity, 0);
  EXPECT_EQ(p->entries[sensitivity].texts[0].str(), "[ 0]");
  // Moves VOR off its default first, so that the reset has something to undo.
  GLinputSigDef(3, 0x01000011u, kInputNone, kInputNone);
  SL_call(p, slot_optionsCKeysMenu3d_defzeile_angeklickt, KeyPage::rowOf(p, "RESET"));
  // The choice is carried out by check_function, so the bindings are read after this call. The
  // answer 0 keeps the page open.
  EXPECT_EQ(SL_call(p, slot_optionsPage_check_function), 0);
  unsigned s1 = 0, s2 = 0, s3 = 0;
  GLinputSigGet(3, s1, s2, s3);
  EXPECT_EQ(s1, 0x010000C8u) << "VOR back on the up arrow";
  EXPECT_EQ(p->entries[KeyPage::rowOf(p, "VOR")].codes[0], int32_t(0x010000C8));
  SL_call(p, slot_optionsCKeysMenu3d_defzeile_angeklickt,
          KeyPage::rowOf(p,
                         "ZUR\xDC"
                         "CK"));
  EXPECT_EQ(SL_call(p, slot_optionsPage_check_function), 2);
}

TEST(MenuKeyPage, TheControlsLineOpensTheCategoriesAndBackComesHome) {
  OptionsMenu m;
  m.openOptions();
  m.keys({kDown, kDown, kDown, kEnter});  // CONTROLS
  ASSERT_TRUE(m.onPage("optionsCSMenu3d"));
  m.keys({kEnter});  // MOVEMENT
  ASSERT_TRUE(m.onPage("optionsCKeysMenu3d"));
  // The chosen category is kept in the menu object, which stays alive while the pages change.
  EXPECT_EQ(static_cast<o_menu3d*>(firstOf("menu3d"))->keyCategory, 1);
  EXPECT_EQ(firstOf("optionsCSMenu3d"), nullptr);
  m.keys({kEsc});
  ASSERT_TRUE(m.onPage("optionsCSMenu3d"));
  EXPECT_EQ(firstOf("optionsCKeysMenu3d"), nullptr);
  EXPECT_EQ(firstOf("custom_text"), nullptr) << "the table went with its page";
  m.keys({kEsc});
  ASSERT_TRUE(m.onPage("optionsMenu3d"));
}

// ---------------------------------------------------------------- CD music

std::vector<platform::ScriptedCdAudio::Track> disc(int tracks) {
  // Track 1 is a data track and the others are music. The entry with index i lasts i + 10 seconds,
  // so each track can be told by its length: track 2 has 11 s.
  std::vector<platform::ScriptedCdAudio::Track> t{{false, 0}};
  for (int i = 1; i < tracks; ++i) t.push_back({true, uint32_t(1000 * (i + 10))});
  return t;
}

// The sound page's music switch shows what plays: on when the start finds a usable disc and the file does not
// refuse CD music.
TEST(OptionsCdMusic, TheMusicSwitchStartsOnWhenADiscIsUsable) {
  const struct { int tracks, dontLikeCd, on; } cases[] = {{4, 0, 1}, {4, 1, 0}, {3, 0, 0}};
  for (const auto& c : cases) {
    OptionsMenu m("testVersion 1\nshow_menu 1\nload_level 16\ndont_like_cd " + std::to_string(c.dontLikeCd) + "\n");
    // The module is shut down before the backend is exchanged and again before the drive goes
    // away, so it never holds on to a drive that is gone.
    GLcdShutdown();
    platform::ScriptedCdAudio drive(disc(c.tracks));
    platform::ScopedBackend<platform::CdAudio> scoped(platform::cdAudioSeam(), drive);
    // Waits only for the options object to appear, since its start already decides the switch.
    ASSERT_TRUE(m.runUntil([&] { return m.options() != nullptr; }));
    EXPECT_EQ(m.options()->cdMusicOn, c.on) << c.tracks << " tracks, dont_like_cd " << c.dontLikeCd;
    GLcdShutdown();
  }
}

TEST(OptionsCdMusic, ScriptedDiscs) {
  OptionsMenu m;
  ASSERT_TRUE(m.onPage("mainMenu3d"));
  o_options* o = m.options();
  {
    GLcdShutdown();
    platform::ScriptedCdAudio drive(disc(3));
    platform::ScopedBackend<platform::CdAudio> scoped(platform::cdAudioSeam(), drive);
    SL_call(o, slot_options_check_cd_possibility);
    EXPECT_EQ(o->cdMissing, 1) << "3 tracks: no usable disc";
    EXPECT_EQ(SL_call(o, slot_options_cdPlaying), 1) << "nothing to start without a disc";
    GLcdShutdown();
  }
  {
    platform::ScriptedCdAudio drive(disc(45));
    platform::ScopedBackend<platform::CdAudio> scoped(platform::cdAudioSeam(), drive);
    SL_call(o, slot_options_check_cd_possibility);
    EXPECT_EQ(o->cdMissing, 0);
    // Of the 45 tracks the list keeps 40 entries: the data track at index 0 with length 0, and the
    // 39 music tracks that are counted.
    EXPECT_EQ(o->cdTrackCount, 39);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(o->cdTrackLength[i], i == 0 ? 0 : i + 10) << "track " << i + 1;
    GLcdShutdown();
  }
  platform::ScriptedCdAudio drive(disc(4));
  platform::ScopedBackend<platform::CdAudio> scoped(platform::cdAudioSeam(), drive);
  SL_call(o, slot_options_check_cd_possibility);
  ASSERT_EQ(o->cdMissing, 0);
  o->dont_like_cd = 0;
  // Music tracks are counted from 0 behind the data track, so 1 plays the disc's entry 2, which
  // lasts 12 s.
  SL_call(o, slot_options_playCDTrack, 1);
  EXPECT_EQ(GLcdState().track, 2);
  EXPECT_EQ(o->cdTrack, 2);
  EXPECT_FLOAT_EQ(o->cdTimeLeft, float(o->cdTrackLength[2])) << "entry t + 1's time";
  testsupport::LogCapture log;
  // 39 would need entry 40 of a list that ends at 39; the others lie far outside on both sides.
  // Each is refused with one log line, and the current track stays.
  for (int t : {39, -5, 1000}) {
    SL_call(o, slot_options_playCDTrack, t);
    EXPECT_EQ(o->cdTrack, 2) << t;
  }
  EXPECT_EQ(log.lines().size(), 3u) << log.text();
  o->dont_like_cd = 1;
  SL_call(o, slot_options_playCDTrack, 0);
  EXPECT_EQ(o->cdTrack, 2) << "dont_like_cd blocks";
  o->dont_like_cd = 0;
  // The state is set by hand so that the passes below count the remaining time down.
  SL_stateset(o, GLcrc32("start"));
  o->cdTimeLeft = 0.05f;
  EXPECT_EQ(SL_call(o, slot_options_cdPlaying), 1);
  // Three passes are 99 ms, more than the 50 ms that were left.
  m.run(3);
  EXPECT_EQ(SL_call(o, slot_options_cdPlaying), 0) << "the time ran out";
  o->cdMusicOn = 0;
  SL_call(o, slot_options_set_cd_play);
  EXPECT_FALSE(GLcdState().playing);
  EXPECT_EQ(o->stateCrc, GLcrc32("noCD"));
  o->cdMusicOn = 1;
  SL_call(o, slot_options_set_cd_play);
  EXPECT_EQ(o->stateCrc, GLcrc32("start"));
  EXPECT_EQ(o->cdTrack, 0) << "on again: track 0 after a new check";
  // Comes before the drive and its scope end, as in the blocks above.
  GLcdShutdown();
}

}  // namespace menuoptions
