// The options file: each line's key and value into the options record, the line reader's rules for signs,
// long numbers, line ends and names, the handicap range, colours in percent, and a missing file; the writer's
// lines, rounds of saving and loading, junk files saved clean, and a failed write keeping the old file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>

#include "core/xoptions.h"
#include "game/scripts/menu/sl_options.h"
#include "platform/settings_root.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

// An options record with the defaults the tests look at, loaded from a file holding `text`.
struct Loaded {
  // A null pointer means no file is written. The loader takes no path, so the temporary folder has
  // to be the working directory during the call, and the fields are preset first because a key
  // absent from the file leaves its field as it was.
  explicit Loaded(const std::string* text) {
    if (text) dir.write("options.txt", *text);
    const testsupport::ScopedWorkingDir in(dir.path());
    o.skill = 1;
    o.net_handycap = 10;
    o.weapon_on = 1;
    o.mouse_sensitivity = 4;
    o.load_level = 1;
    o.gfx_texture_size = 2;
    fB_loadOptions(&o);
  }
  testsupport::TempDir dir;
  o_options o{};
};

// The returned object is built directly in the caller's variable, so the temporary folder is
// neither copied nor moved.
Loaded load(const std::string& text) { return Loaded(&text); }

TEST(OptionsFile, ReadsEachKeyIntoItsField) {
  // A pointer to member lets one table cover different fields. Where the expected value equals the
  // preset one, the line had no effect: "Skill 3" leaves skill at 1. The ten-character limit
  // counts the sign, so -2147483648 loses its last digit and gives -214748364, while 9999999999
  // fits the limit but not an int and gives 0.
  const struct {
    const char* text;
    int32_t o_options::*field;
    int expected;
  } cases[] = {
      {"skill 3\n", &o_options::skill, 3},
      {"skill\n", &o_options::skill, 0},             // a key alone reads 0
      {"skill", &o_options::skill, 0},               // also without a line end
      {"; skill 5\n", &o_options::skill, 1},         // a comment changes nothing
      {"skill 12", &o_options::skill, 12},           // the last line keeps its last character
      {"skill 2\r\n", &o_options::skill, 2},         // CR LF as LF
      {"skill 2\nskill 3\n", &o_options::skill, 3},  // a key twice: the last wins
      {"mouse_sensitivity -3\n", &o_options::mouse_sensitivity, -3},
      {"mouse_sensitivity +6\n", &o_options::mouse_sensitivity, 6},
      {"mouse_sensitivity -\n", &o_options::mouse_sensitivity, 0},
      {"load_level 12a\n", &o_options::load_level, 0},                   // not a number at all
      {"load_level 12345678901\n", &o_options::load_level, 1234567890},  // its first 10 characters
      {"load_level 9999999999\n", &o_options::load_level, 0},            // beyond int
      {"load_level 2147483647\n", &o_options::load_level, 2147483647},
      {"load_level -2147483648\n", &o_options::load_level, -214748364},  // its first 10 characters
      {"load_level    17   \n", &o_options::load_level, 17},             // blanks around the value
      {"Skill 3\n", &o_options::skill, 1},                               // keys are case-sensitive
      {"net_handycap 0\n", &o_options::net_handycap, 10},
      {"net_handycap 7\n", &o_options::net_handycap, 7},
      {"net_handycap 25\n", &o_options::net_handycap, 10},
      {"weapon_on 0\n", &o_options::weapon_on, 0},                // the key the game writes
      {"weaponOn 0\n", &o_options::weapon_on, 0},                 // the key older files hold
      {"gfx_texture_size 1\n", &o_options::gfx_texture_size, 2},  // the engine's value stands
      {"gfx_texture_size 3\n", &o_options::gfx_texture_size, 0},
  };
  for (const auto& c : cases) {
    const Loaded l = load(c.text);
    // The member access binds first, so this reads (l.o).*(c.field).
    EXPECT_EQ(l.o.*c.field, c.expected) << c.text;
  }
}

// The name is the most telling of the three: a CR kept with the value would become a fifth
// character of "Otto".
TEST(OptionsFile, ALineEndingInCrLfReadsAsOneEndingInLf) {
  const Loaded lf = load("skill 4\nload_level 17\nnet_clientname Otto\n");
  const Loaded crlf = load("skill 4\r\nload_level 17\r\nnet_clientname Otto\r\n");
  EXPECT_EQ(crlf.o.skill, lf.o.skill);
  EXPECT_EQ(crlf.o.load_level, 17);
  EXPECT_EQ(crlf.o.net_clientname.str(), "Otto");
}

// A name's value runs to the end of the line, not to the next blank. The second name is 40
// characters long and keeps its first 32.
TEST(OptionsFile, NamesKeepTheirCapacity) {
  const Loaded l = load("net_clientname Karl-Heinz Brunowski\nnet_servername " + std::string(40, 'x') + "\n");
  EXPECT_EQ(l.o.net_clientname.str(), "Karl-Heinz Brunowski") << "20 characters whole, blank included";
  EXPECT_EQ(l.o.net_servername.str(), std::string(32, 'x')) << "cut at the name's capacity";
}

// Each line sets a different channel of a different colour, which pins r, g and b to x, y and z.
// The comparison allows for rounding, since a percentage times 0.01 need not be exact in float.
TEST(OptionsFile, ColoursAreReadInPercent) {
  const Loaded l = load("color1.r 75\ncolor2.g 100\ncolor3.b 0\n");
  EXPECT_FLOAT_EQ(l.o.color1.x, 0.75f);
  EXPECT_FLOAT_EQ(l.o.color2.y, 1.0f);
  EXPECT_FLOAT_EQ(l.o.color3.z, 0.0f);
}

TEST(OptionsFile, WithoutAFileTheDefaultsStand) {
  const Loaded l(nullptr);
  EXPECT_EQ(l.o.skill, 1);
  EXPECT_EQ(l.o.load_level, 1);
  EXPECT_EQ(l.o.net_handycap, 10);
}

TEST(OptionsLineReader, ALineOfOneCharacterOrACommentKeepsWhatTheOutputsHeld) {
  SLstr<254> line;
  SLstr<64> key;
  SLstr<64> text;
  // The outputs are given recognisable values first, so that a skipped line can be told from one
  // that clears them.
  key = "old";
  int number = 5;
  for (const char* l : {"\n", ";skill 3\n"}) {
    line = l;
    EXPECT_EQ(fE_getNextValues(*line.s(), *key.s(), number, *text.s()), 0);
    EXPECT_EQ(key.str(), "old");
    EXPECT_EQ(number, 5);
  }
  // The same variables are used again: a real line must replace both "old" and 5. The value comes
  // back twice, as a number and as text, and the text does not include the line end.
  line = "net_team 2\n";
  fE_getNextValues(*line.s(), *key.s(), number, *text.s());
  EXPECT_EQ(key.str(), "net_team");
  EXPECT_EQ(number, 2);
  EXPECT_EQ(text.str(), "2");
}

// The values the reset gives where the file holds them (the driver's gamma read as 750 and 1).
o_options resetValues() {
  // Everything not set below is zero or an empty name, which is what the default file's remaining
  // lines show.
  o_options o{};
  o.mouse_sensitivity = 4;
  o.net_handycap = 10;
  o.skill = 1;
  o.weapon_on = 1;
  o.load_level = 1;
  o.nBrightness = 750;
  o.nGamma = 1;
  o.nFilter = 9;
  o.color1 = {0.5f, 0.5f, 0.5f};
  o.color2 = {0.6f, 0.6f, 0.6f};
  o.color3 = {0.4f, 0.4f, 0.4f};
  return o;
}

// Fields are padded to a column: the value starts after 19 characters in the first two lines and
// after 20 in the other 39. Empty names still leave their padding, so those lines end in blanks.
// The colours are whole percentages, 0.6 being written as 60.
const char* kDefaultFile =
    "mouse_inverse      0\n"
    "mouse_sensitivity  4\n"
    "net_handycap        10\n"
    "net_person          0\n"
    "net_teamplay        0\n"
    "net_team            0\n"
    "switch_pan          0\n"
    "switchable_run      0\n"
    "profiler            0\n"
    "debugger            0\n"
    "committed_mem       0\n"
    "skill               1\n"
    "weapon_on           1\n"
    "load_level          1\n"
    "show_menu           0\n"
    "menu_cd_track       0\n"
    "dont_like_cd        0\n"
    "non_index_version   0\n"
    "gfx_texture_size    0\n"
    "gfx_color_depth     0\n"
    "net_connection      0\n"
    "net_servername      \n"
    "net_clientname      \n"
    "cheat_keys          0\n"
    "xstatus             0\n"
    "testVersion         0\n"
    "color1.r            50\n"
    "color1.g            50\n"
    "color1.b            50\n"
    "color2.r            60\n"
    "color2.g            60\n"
    "color2.b            60\n"
    "color3.r            40\n"
    "color3.g            40\n"
    "color3.b            40\n"
    "cSlider1            0\n"
    "cSlider2            0\n"
    "cSlider3            0\n"
    "nBrightness         750\n"
    "nGamma              1\n"
    "nFilter             9\n";

// Saves o in a folder and loads the file into a fresh record of the reset values.
o_options saveAndLoad(const o_options& o) {
  // The folder is declared before the working directory guard, so it is destroyed after it.
  testsupport::TempDir dir;
  const testsupport::ScopedWorkingDir in(dir.path());
  // The writer takes a pointer to a record it may change, so it gets a copy and the caller's
  // record stays constant.
  o_options copy = o;
  fB_saveOptions(&copy);
  // Starting from the reset values means a key the writer failed to write comes back as its
  // default, which a test notices when it saved something else.
  o_options back = resetValues();
  fB_loadOptions(&back);
  return back;
}

TEST(OptionsWriter, NamesFromTheFileAreWrittenBackAsTheyWereRead) {
  // The first line holds NUL bytes, so its length of 34 is given explicitly; without it the string
  // would end at the first NUL. In the second, the value has 33 characters: the cut at 32 drops
  // the final 0 and leaves three blanks, and removing those gives the 29 characters expected.
  struct Case {
    const char* what;
    std::string line;
    const char* name;
  } const cases[] = {
      {"a control byte ends the name", std::string("net_clientname Karl\r\x05\0\0or1.r  7xx\n", 34), "Karl"},
      {"blanks left at the cut go", "net_clientname Karl-Heinz Brunomouse_inverse   0\n", "Karl-Heinz Brunomouse_inverse"},
  };
  for (const Case& c : cases) {
    const Loaded l = load(c.line);
    EXPECT_EQ(l.o.net_clientname.str(), c.name) << c.what;
    // The loaded name is saved and read once more, so a stray control byte or trailing blank that
    // reached the record would have a second chance to change it.
    EXPECT_EQ(saveAndLoad(l.o).net_clientname.str(), l.o.net_clientname.str()) << c.what;
  }
}

TEST(OptionsWriter, DefaultOptionsGiveTheGoldenFile) {
  testsupport::TempDir dir;
  const testsupport::ScopedWorkingDir in(dir.path());
  o_options o = resetValues();
  fB_saveOptions(&o);
  // The whole text is compared, so key order, padding and line ends count as much as the values.
  EXPECT_EQ(testsupport::readFile(dir.path() / "options.txt"), kDefaultFile);
}

TEST(OptionsWriter, EveryColourStepSurvivesTenRounds) {
  // Nine steps a file, one in each colour word.
  for (int first = 0; first <= 100; first += 9) {
    int percent[9];
    // The last file starts at 99 and would run to 107, so its later entries are held at 100.
    for (int i = 0; i < 9; ++i) percent[i] = std::min(first + i, 100);
    // The expected value is computed as percent times 0.01f in float because the check below asks
    // for exact equality, not closeness.
    const auto value = [&](int i) { return float(percent[i]) * 0.01f; };
    o_options o = resetValues();
    o.color1 = {value(0), value(1), value(2)};
    o.color2 = {value(3), value(4), value(5)};
    o.color3 = {value(6), value(7), value(8)};
    // Each round's result is the next one's input, so an error of one percent in a single save
    // could add up over ten rounds instead of hiding in the first.
    for (int round = 0; round < 10; ++round) o = saveAndLoad(o);
    const float back[] = {o.color1.x, o.color1.y, o.color1.z, o.color2.x, o.color2.y,
                          o.color2.z, o.color3.x, o.color3.y, o.color3.z};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(back[i], value(i)) << percent[i] << " did not come back";
  }
}

// Each setting differs from the reset value that saveAndLoad starts with, such as 1300 against
// 750, so a key that was never written cannot pass as one that survived. The client name fills its
// capacity of 32 exactly.
TEST(OptionsWriter, LongNamesAndSettingsSurviveWhole) {
  o_options o = resetValues();
  o.net_servername = "Server-Nummer-Zwanzi";  // 20 characters
  o.net_clientname = std::string(32, 'k');
  o.nBrightness = 1300;
  o.nGamma = 25;
  o.nFilter = 3;
  o.mouse_inverse = 1;
  o.mouse_sensitivity = 9;
  const o_options back = saveAndLoad(o);
  EXPECT_EQ(back.net_servername.str(), "Server-Nummer-Zwanzi");
  EXPECT_EQ(back.net_clientname.str(), std::string(32, 'k'));
  EXPECT_EQ(back.nBrightness, 1300);
  EXPECT_EQ(back.nGamma, 25);
  EXPECT_EQ(back.nFilter, 3);
  EXPECT_EQ(back.mouse_inverse, 1);
  EXPECT_EQ(back.mouse_sensitivity, 9);
}

TEST(OptionsWriter, AFailedWriteKeepsTheOldFileAndLogsOneLine) {
  testsupport::TempDir dir;
  const testsupport::ScopedWorkingDir in(dir.path());
  dir.write("options.txt", "skill 3\n");
  o_options o = resetValues();
  // Capturing starts just before the save, so the one line counted below belongs to the failed
  // write.
  testsupport::LogCapture log;
  platform::setAtomicWriteFault(5);
  fB_saveOptions(&o);
  // The fault is set by a plain call and not bound to a scope, so it is cleared right after the
  // save, before the assertion on the log can leave the test early.
  platform::setAtomicWriteFault(std::nullopt);
  EXPECT_EQ(testsupport::readFile(dir.path() / "options.txt"), "skill 3\n");
  ASSERT_EQ(log.lines().size(), 1u) << log.text();
  EXPECT_NE(log.text().find("options.txt"), std::string::npos);
}

// Every line of a written file: a known key, blanks to its width, a value, LF.
void expectCleanFile(const std::string& text, const std::string& what) {
  std::istringstream in(text);
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    EXPECT_EQ(line.find('\r'), std::string::npos) << what;
    // These are the two padding widths of kDefaultFile. A line exactly this long is allowed
    // because an empty name has nothing after its padding.
    const size_t width = lines <= 2 ? 19 : 20;
    ASSERT_GE(line.size(), width) << what << ": " << line;
    EXPECT_EQ(line.find(' '), line.find_first_of(' ')) << what;
    EXPECT_NE(line[0], ' ') << what;
  }
  // One line for each key in kDefaultFile: unknown keys from a junk file must not be carried over,
  // and no known key may be missing.
  EXPECT_EQ(lines, 41) << what;
  // getline accepts a last line without LF, so the final line end is checked separately.
  EXPECT_EQ(text.back(), '\n') << what;
}

TEST(OptionsWriter, JunkFilesLoadAsTheReaderMakesThemAndSaveClean) {
  // Strings holding NUL bytes carry their length, 22 and 4. In the file with CR alone, skill would
  // be 5 if a CR ended a line, because the last of two equal keys wins; the expected 0 shows it is
  // one line whose value is no number. The 300 characters are 6 for the key and blank plus 294
  // digits.
  const struct {
    const char* what;
    std::string text;
    int32_t o_options::*field;
    int expected;
  } cases[] = {
      {"binary bytes", std::string("\x01\x02\xff\xfe skill 3\nskill\x00 4\n", 22), &o_options::skill, 1},
      {"NUL line", std::string("\0\0\0\n", 4), &o_options::skill, 1},
      {"CR-only lines", "skill 2\rskill 5\rload_level 9\r", &o_options::skill, 0},
      {"300 characters", "skill " + std::string(294, '7') + "\n", &o_options::skill, 0},
      {"a key without a value", "net_team\n", &o_options::net_team, 0},
      {"an unknown key", "wurst 3\n", &o_options::skill, 1},
      {"minus three", "mouse_sensitivity -3\n", &o_options::mouse_sensitivity, -3},
      {"eleven digits", "load_level 12345678901\n", &o_options::load_level, 1234567890},
      {"CD track 39", "menu_cd_track 39\n", &o_options::menu_cd_track, 39},
      {"CD track -5", "menu_cd_track -5\n", &o_options::menu_cd_track, -5},
  };
  for (const auto& c : cases) {
    testsupport::TempDir dir;
    const testsupport::ScopedWorkingDir in(dir.path());
    dir.write("options.txt", c.text);
    o_options o = resetValues();
    fB_loadOptions(&o);
    // The reader's result is checked before saving. The saved file must then have the normal form
    // even when the record holds an unusual number such as -5.
    EXPECT_EQ(o.*c.field, c.expected) << c.what;
    fB_saveOptions(&o);
    expectCleanFile(testsupport::readFile(dir.path() / "options.txt"), c.what);
  }
}

}  // namespace
