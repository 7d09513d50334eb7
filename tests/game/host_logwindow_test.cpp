// Log window: the text ring and its wrapping, log ids, the command line, and its drawing.
#include <gtest/gtest.h>

#include "core/xcrc32.h"
#include "core/xsl_id.h"
#include "game/host/Gamemain_window.h"
#include "game/host/logwindow.h"

namespace {

// The log window and the key queue are shared by all tests of the program, so each test starts by
// clearing both.
class LogWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    GLlogwindowReset();
    GLsyskbdFlush();
  }
  // Registers the name and returns its CRC. Registration lets the window show and match the id by
  // name; a bare number appears as # and hex digits.
  static uint32_t id(const char* name) { return GLslIdGetCRC32(GLslIdAdd(name)); }
  // Goes through the real command line, so it also leaves the echoed command in the log. Tests
  // that count lines print a newline afterwards to start from a blank one.
  static void enable(const char* name) {
    type(std::string("+ ") + name);
    key(13);
  }
  // The cast keeps characters above 127 positive; a signed char would widen to a huge value. One
  // run after the loop takes the whole text from the queue.
  static void type(const std::string& text) {
    for (const char c : text) GLhostWndProc(EXhostMessage::character, static_cast<unsigned char>(c), 0);
    GLlogwindowRun();
  }
  // Codes from 256 on mean a key-down message for k - 256, lower ones a character: key(256 + 33)
  // sends key 33, while key(33) would send an exclamation mark.
  static void key(int k) {
    if (k >= 256)
      GLhostWndProc(EXhostMessage::keyDown, uint32_t(k - 256), 0);
    else
      GLhostWndProc(EXhostMessage::character, uint32_t(k), 0);
    GLlogwindowRun();
  }
};

TEST_F(LogWindow, ATextOf300CharactersAtWidth80FillsFourLines) {
  enable("trig");
  ioputs("\n", 7);
  logwindowAdd(id("trig"), std::string(300, 'x').c_str());
  EXPECT_EQ(GLlogwindowLine(0), std::string(60, 'x'));
  EXPECT_EQ(GLlogwindowLine(1), std::string(80, 'x'));
  EXPECT_EQ(GLlogwindowLine(3), std::string(80, 'x'));
  EXPECT_EQ(GLlogwindowLine(4), "");
}

TEST_F(LogWindow, Line501OverwritesTheFirst) {
  ioputs("first\n", 7);
  // With "first" this makes kLogLines finished lines, and the empty line being written takes one
  // more place, which pushes "first" out.
  for (int i = 0; i < kLogLines - 1; ++i) ioprintf("line %i\n", i);
  EXPECT_EQ(GLlogwindowLine(kLogLines - 1), "line 0") << "the oldest left";
  EXPECT_EQ(GLlogwindowLine(0), "");
}

TEST_F(LogWindow, UnknownIdsAreAddedDisabledAndShowNothing) {
  logwindowAdd(id("quiet"), "hidden\n");
  EXPECT_TRUE(GLlogwindowIdKnown(id("quiet")));
  EXPECT_FALSE(GLlogwindowIdEnabled(id("quiet")));
  EXPECT_EQ(GLlogwindowLine(1), "");
  // Id 0 is not entered in the table at all, unlike an unknown id, which becomes known and stays
  // off.
  logwindowAdd(0, "never\n");
  EXPECT_FALSE(GLlogwindowIdKnown(0));
}

TEST_F(LogWindow, TheFiftyFirstIdIsIgnored) {
  // Plain numbers fill the table without registering names. The id that comes after the last free
  // place is dropped and does not displace an older one.
  for (int i = 0; i < kLogIds; ++i) logwindowAdd(0x1000u + uint32_t(i), "x");
  logwindowAdd(0x2000u, "x");
  EXPECT_TRUE(GLlogwindowIdKnown(0x1000u + kLogIds - 1));
  EXPECT_FALSE(GLlogwindowIdKnown(0x2000u));
}

TEST_F(LogWindow, TwoIdsNeverShareALine) {
  enable("alpha");
  enable("beta");
  ioputs("\n", 7);
  logwindowAdd(id("alpha"), "a1 ");
  logwindowAdd(id("alpha"), "a2");
  logwindowAdd(id("beta"), "b1\n");
  logwindowAdd(id("alpha"), "a3");
  EXPECT_EQ(GLlogwindowLine(2), "a1 a2");
  EXPECT_EQ(GLlogwindowLine(1), "b1");
  EXPECT_EQ(GLlogwindowLine(0), "a3");
}

// One command and what it must leave behind. Ids in enabled have to be on afterwards; the others
// are not checked.
struct CommandCase {
  const char* name;
  std::vector<const char*> known;  // ids known before the command (added disabled)
  const char* command;
  std::vector<std::string> lines;  // the last lines, oldest first
  std::vector<const char*> enabled;
};

class LogWindowCommands : public LogWindow, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(LogWindowCommands, PrintAndSwitch) {
  const CommandCase& c = GetParam();
  // Makes the ids known but off, in the order in which the listing shows them.
  for (const char* name : c.known) logwindowAdd(id(name), "x");
  ioputs("\n", 7);
  type(c.command);
  key(13);
  std::vector<std::string> lines;
  for (int i = int(c.lines.size()); i >= 1; --i) lines.push_back(GLlogwindowLine(i));
  EXPECT_EQ(lines, c.lines) << c.name;
  for (const char* name : c.enabled) EXPECT_TRUE(GLlogwindowIdEnabled(id(name))) << c.name << " " << name;
}

// A leading "" in the expected lines is the blank line printed before the command, so "+ newid" is
// shown to print nothing but its echo. The space after + is optional, and ? stands for exactly one
// character: ab matches a?, abc does not. In the last case \xfc ends before the r because r is no
// hex digit; a letter from a to f there would be read into the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogWindowCommands,
    ::testing::Values(CommandCase{"WildcardSwitchesEveryMatch",
                                  {"trig", "trigger", "sound"},
                                  "+ trig*",
                                  {"> + trig*", "  trig", "  trigger"},
                                  {"trig", "trigger"}},
                      CommandCase{"QuestionMarkMatchesOneCharacter", {"ab", "abc"}, "+a?", {"> +a?", "  ab"}, {"ab"}},
                      CommandCase{"NoMatch", {"trig"}, "+ zz*", {"> + zz*", "  <no matches>"}, {}},
                      CommandCase{"NameWithoutWildcardIsAdded", {}, "+ newid", {"", "> + newid"}, {"newid"}},
                      CommandCase{"Listing", {"one", "two"}, "logid", {"> logid", "2 Log-IDs:", "  one  two"}, {}},
                      CommandCase{"ListingOfNothing", {}, "L", {"> L", "Keine Log-IDs vorhanden"}, {}},
                      CommandCase{
                          "Help",
                          {},
                          "h",
                          {"> h", "Hilfe:", "  h           dieser Text", "  logid       Liste der Log-IDs anzeigen",
                           "  + <logid>   Log-ID anzeigen", "  - <logid>   Log-ID verstecken"},
                          {}},
                      CommandCase{"Unknown", {}, "xyz", {"> xyz", "Unbekannter Befehl - H f\xfcr Hilfe eingeben"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The colour string has one hex digit per character of the line. The listing puts "  on" (four
// characters) before "  off" (five), so its first nine digits are four times c and five times a.
TEST_F(LogWindow, MinusSwitchesOffAndListingColoursShowTheState) {
  enable("on");
  logwindowAdd(id("off"), "x");
  type("- off");
  key(13);
  EXPECT_FALSE(GLlogwindowIdEnabled(id("off")));
  type("logid");
  key(13);
  // "  on" in colour 12 (enabled), "  off" in 10.
  EXPECT_EQ(GLlogwindowColours(1).substr(0, 9),
            "cccca"
            "aaaa");
}

// The pattern is matched against the shown text of the id, # and eight hex digits: #000012* fits
// #00001234.
TEST_F(LogWindow, AnUnregisteredIdShowsAndMatchesAsItsNumber) {
  logwindowAdd(0x00001234u, "x");
  type("+ #000012*");
  key(13);
  EXPECT_TRUE(GLlogwindowIdEnabled(0x00001234u));
  EXPECT_EQ(GLlogwindowLine(1), "  #00001234");
}

TEST_F(LogWindow, InputEditingAndScrollLimits) {
  type("abc");
  key(8);
  EXPECT_EQ(GLlogwindowInput(), "ab");
  key(27);
  EXPECT_EQ(GLlogwindowInput(), "");
  // Of the 100 characters typed in two goes 77 stay; the rest are dropped and do not wrap.
  type(std::string(50, 'z'));
  type(std::string(50, 'z'));
  EXPECT_EQ(GLlogwindowInput().size(), size_t(80 - 3)) << "the input stops at the line width less three";
  key(27);
  // Keys 33 and 34 move by 20 lines, 38 and 40 by one, and the position stops at 0: 0, 20, 21, 1,
  // 0, then twice no change.
  const std::vector<std::pair<int, int>> scrolls{{256 + 33, 20}, {256 + 38, 21}, {256 + 34, 1},
                                                 {256 + 40, 0},  {256 + 40, 0},  {256 + 34, 0}};
  for (const auto& [k, expected] : scrolls) {
    key(k);
    EXPECT_EQ(GLlogwindowScroll(), expected) << k;
  }
  // Repeated far enough to run into the upper limit, where further presses change nothing.
  for (int i = 0; i < 30; ++i) key(256 + 33);
  EXPECT_EQ(GLlogwindowScroll(), kLogScrollMax);
  key(13);
  EXPECT_EQ(GLlogwindowScroll(), 0) << "Enter resets the scroll";
}

TEST_F(LogWindow, TheWelcomeLineAndItsColours) {
  GLlogwindowInit();
  EXPECT_EQ(GLlogwindowLine(4), "Quelm System V1.00 beta [build 471] ready... press [Menu]H<cr> for help");
  // The first 14 characters, "Quelm System V", are in colour 15; the version number starts in
  // colour 14.
  EXPECT_EQ(GLlogwindowColours(4).substr(0, 15), std::string(14, 'f') + "e");
}

TEST_F(LogWindow, LongFormattedTextIsBounded) {
  GLlogwindowSetLineWidth(256);
  const std::string big(5000, 'q');
  ioprintf("%s", big.c_str());
  int total = 0;
  // The text is cut at 999 characters, not refused. At width 256 that is three full lines and one
  // of 231, so ten lines are enough to count it all.
  for (int i = 0; i < 10; ++i) total += int(GLlogwindowLine(i).size());
  EXPECT_EQ(total, 999);
}

// In the entries checked, bits 1, 2 and 4 give blue, green and red 0xAA each, and bit 8 adds 0x55
// to all three: 14 = 8 + 4 + 2 gives 0xFFFF55.
TEST_F(LogWindow, PaletteIndices) {
  EXPECT_EQ(GLlogwindowPalette(0), 0x000000u);
  EXPECT_EQ(GLlogwindowPalette(7), 0xAAAAAAu);
  EXPECT_EQ(GLlogwindowPalette(8), 0x555555u);
  EXPECT_EQ(GLlogwindowPalette(12), 0xFF5555u);
  EXPECT_EQ(GLlogwindowPalette(14), 0xFFFF55u);
  EXPECT_EQ(GLlogwindowPalette(1), 0x0000AAu);
}

}  // namespace
