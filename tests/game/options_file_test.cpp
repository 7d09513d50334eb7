// The options file: each line's key and value into the options record, the line reader's rules for signs,
// long numbers, line ends and names, the handicap range, colours in percent, and a missing file.
#include <gtest/gtest.h>

#include <string>

#include "core/xoptions.h"
#include "game/scripts/menu/sl_options.h"
#include "support/temp_dir.h"

namespace {

// An options record with the defaults the tests look at, loaded from a file holding `text`.
struct Loaded {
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

Loaded load(const std::string& text) { return Loaded(&text); }

TEST(OptionsFile, ReadsEachKeyIntoItsField) {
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
    EXPECT_EQ(l.o.*c.field, c.expected) << c.text;
  }
}

TEST(OptionsFile, ALineEndingInCrLfReadsAsOneEndingInLf) {
  const Loaded lf = load("skill 4\nload_level 17\nnet_clientname Otto\n");
  const Loaded crlf = load("skill 4\r\nload_level 17\r\nnet_clientname Otto\r\n");
  EXPECT_EQ(crlf.o.skill, lf.o.skill);
  EXPECT_EQ(crlf.o.load_level, 17);
  EXPECT_EQ(crlf.o.net_clientname.str(), "Otto");
}

TEST(OptionsFile, NamesKeepTheirCapacity) {
  const Loaded l = load("net_clientname Karl-Heinz Brunowski\nnet_servername " + std::string(40, 'x') + "\n");
  EXPECT_EQ(l.o.net_clientname.str(), "Karl-Heinz Brunowski") << "20 characters whole, blank included";
  EXPECT_EQ(l.o.net_servername.str(), std::string(32, 'x')) << "cut at the name's capacity";
}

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
  key = "old";
  int number = 5;
  for (const char* l : {"\n", ";skill 3\n"}) {
    line = l;
    EXPECT_EQ(fE_getNextValues(*line.s(), *key.s(), number, *text.s()), 0);
    EXPECT_EQ(key.str(), "old");
    EXPECT_EQ(number, 5);
  }
  line = "net_team 2\n";
  fE_getNextValues(*line.s(), *key.s(), number, *text.s());
  EXPECT_EQ(key.str(), "net_team");
  EXPECT_EQ(number, 2);
  EXPECT_EQ(text.str(), "2");
}

}  // namespace
