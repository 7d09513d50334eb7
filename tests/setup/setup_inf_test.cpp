// setup.inf reader: line splitting, code and string lines, languages, multi-line texts, scrambling, the
// string table and the default paths.
#include "setup/lib/setup_inf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/install_roots.h"
#include "setup/lib/setup_expr.h"
#include "setup/lib/setup_run.h"
#include "setup/lib/setup_text.h"
#include "setup_fixture.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {
using setup::Opcode;
using setuptest::fatalOf;
using setuptest::parse;

// Feeds the setup.inf reader with byte strings and fixture folders and checks the two things it
// fills, the program and the string table. Programs are compared through this function, which
// joins the text of the parsed lines in file order with "|" after each, so a lost, added or split
// line changes the result. The language is passed in by most tests, while one takes it from LANG
// in a fake environment. Invalid lines are fatal and are checked by message. The last test uses a
// parsed table to set the default path variables.
std::string programText(const setup::SetupScript& script) {
  std::string text;
  for (const setup::ScriptLine& line : script.program) text += setup::ScriptLineText(line) + "|";
  return text;
}

TEST(SetupInfLines, CodeLinesKeepLabelCommandAndArgument) {
  // A line without a label gets label 0, which is why c0: is refused as a label elsewhere. The
  // argument starts right after the command, but a list command keeps its digit in it and an
  // execute command its letter, so that X and x stay distinguishable. The self-delete command
  // drops what follows.
  struct Case {
    const char* line;
    int32_t label;
    Opcode opcode;
    const char* argument;
  } const cases[] = {
      {"c12:lr", 12, Opcode::listCopy, ""},
      {"clr", 0, Opcode::listCopy, ""},
      {"c2147483647:J", 2147483647, Opcode::nothing, ""},
      {"cl3files.lst", 0, Opcode::listAdd, "3files.lst"},
      {"cXrun.sh", 0, Opcode::execute, "Xrun.sh"},
      {"cxrun.sh", 0, Opcode::execute, "xrun.sh"},
      {"ccs trailing", 0, Opcode::selfDelete, ""},
      {"ceA=\"x\"+A", 0, Opcode::assign, "A=\"x\"+A"},
      {"cct\\data", 0, Opcode::deleteTree, "\\data"},
      {"cd100,1,2", 0, Opcode::dialog, "100,1,2"},
      {"cm\\Demo", 0, Opcode::menuEntry, "\\Demo"},
  };
  for (const Case& c : cases) {
    const setup::SetupScript script = parse(std::string(c.line) + "\r\n");
    ASSERT_EQ(script.program.size(), 1u) << c.line;
    EXPECT_EQ(script.program[0].label, c.label) << c.line;
    EXPECT_EQ(script.program[0].opcode, c.opcode) << c.line;
    EXPECT_EQ(script.program[0].argument, c.argument) << c.line;
  }
}

TEST(SetupInfLines, JumpTargetsAreReadWhenParsed) {
  // The part between "ja" and the colon is the condition. The three targets after it may have a
  // sign and blanks in front, and they are stored as numbers, so the argument need not be read
  // again to jump.
  const setup::SetupScript script = parse("cja+1:-1, 0,+20\r\n");
  ASSERT_EQ(script.program.size(), 1u);
  EXPECT_EQ(script.program[0].targets, (std::array<int32_t, 3>{-1, 0, 20}));
}

TEST(SetupInfLines, InvalidLinesStopWithTheLineFromItsFirstCharacter) {
  // The message starts at the first character that is not blank and ends where "~" cuts the line,
  // so "cja:1,2 " keeps its trailing blank. It is given in UTF-8, which turns the single byte e4
  // into two. Label 2147483648 is one more than int32_t holds. In s1:en="x\" the last quote is
  // escaped, so the text has no end.
  struct Case {
    std::string bytes;
    const char* message;
  } const cases[] = {
      {"c12lr\r\n", "SETUP.INF invalid: c12lr"},
      {"c0:lr\r\n", "SETUP.INF invalid: c0:lr"},
      {"c2147483648:J\r\n", "SETUP.INF invalid: c2147483648:J"},
      {"cq\r\n", "SETUP.INF invalid: cq"},
      {"cl0\r\n", "SETUP.INF invalid: cl0"},
      {"CJ\r\n", "SETUP.INF invalid: CJ"},
      {"  cja:1,2 ~ two targets\r\n", "SETUP.INF invalid: cja:1,2 "},
      {"cj1,2,3\r\n", "SETUP.INF invalid: cj1,2,3"},
      {"cja:1,2,x\r\n", "SETUP.INF invalid: cja:1,2,x"},
      {"cja:1,2,99999999999\r\n", "SETUP.INF invalid: cja:1,2,99999999999"},
      {"s01:en=\"x\"\r\n", "SETUP.INF invalid: s01:en=\"x\""},
      {"s1:es=\"x\"\r\n", "SETUP.INF invalid: s1:es=\"x\""},
      {"s1:=\"x\"\r\n", "SETUP.INF invalid: s1:=\"x\""},
      {"s1en=\"x\"\r\n", "SETUP.INF invalid: s1en=\"x\""},
      {"s1:en\"x\"\r\n", "SETUP.INF invalid: s1:en\"x\""},
      {"s1:en=x\r\n", "SETUP.INF invalid: s1:en=x"},
      {"s1:en=\"x\r\n", "SETUP.INF invalid: s1:en=\"x"},
      {"s1:en=\"x\\\"\r\n", "SETUP.INF invalid: s1:en=\"x\\\""},
      // "~" in a one-line text cuts the closing quote off.
      {"s1:en=\"a~b\"\r\n", "SETUP.INF invalid: s1:en=\"a"},
      {"x\r\n", "SETUP.INF invalid: x"},
      // A file with line feeds only is one line.
      {"~\nc1:J\n", "(no fatal error)"},
      {"ea=1\nc1:J\n", "SETUP.INF invalid: ea=1\nc1:J\n"},
      {"s\xe4:en=\"\"\r\n", "SETUP.INF invalid: s\xc3\xa4:en=\"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(fatalOf([&] { parse(c.bytes); }), c.message) << c.bytes;
}

TEST(SetupInfLines, DeeplyNestedExpressionsStopAtTheirLine) {
  const std::string deep(50000, '(');
  // The nesting is checked while parsing, so a bad line stops the script before any command has
  // run, and the message holds the line in full.
  EXPECT_EQ(fatalOf([&] { parse("c1:ea=" + deep + "1\r\n"); }), "SETUP.INF invalid: c1:ea=" + deep + "1");
  // Parentheses left open are valid, since they just end the evaluation; 200 of them are at the
  // limit and pass.
  const std::string allowed = std::string(setup::kMaxExpressionNesting, '(') + "1";
  EXPECT_EQ(fatalOf([&] { parse("c1:ea=" + allowed + "\r\nc2:eA=\"" + deep + "\"\r\n"); }), "(no fatal error)")
      << "parentheses in a quoted text do not nest";
}

TEST(SetupInfLines, StringNumbersAboveTheTableStopInTheTable) {
  // The user's language defines at once; any other line asks whether the slot is defined first.
  EXPECT_EQ(fatalOf([] { parse("s1000:en=\"x\"\r\n", setup::kLanguageEnglish); }), "defineString: invalid range");
  EXPECT_EQ(fatalOf([] { parse("s1000:en=\"x\"\r\n", setup::kLanguageGerman); }), "hasString: invalid range");
  // The number is too large for any integer type in use and must not wrap round to a valid slot.
  EXPECT_EQ(fatalOf([] { parse("s99999999999999999999999:*=\"x\"\r\n"); }), "hasString: invalid range");
  // 999 is the highest slot, one below the refused 1000.
  EXPECT_EQ(parse("s999:*=\"x\"\r\n").strings.getString(999), "x");
}

TEST(SetupInfLines, LineEndsCommentsAndBlankLines) {
  // A carriage return ends a line, alone or before a line feed. A line feed alone does not, so
  // "c1:J\nc2:J\n" is one command with the rest in its text. A line feed left at the start of a
  // line is skipped together with blanks and tabs. The blank in front of "~" stays in the command.
  struct Case {
    std::string bytes;
    const char* program;
  } const cases[] = {
      {"c1:J\r\nc2:J\r\n", "c1:J|c2:J|"},
      {"c1:J\rc2:J\r", "c1:J|c2:J|"},
      {"c1:J\r\n\r\n\r\r\n\n  \t c2:J", "c1:J|c2:J|"},
      {"c1:J\nc2:J\n", "c1:J\nc2:J\n|"},
      {"~ only a comment\r\nc1:J ~ c2:J\r\n", "c1:J |"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(programText(parse(c.bytes)), c.program) << c.bytes;
}

TEST(SetupInfStrings, TheUserLanguageWinsElseTheFirstLine) {
  // A user with neither language, es_ES here, gets the first line of the slot, and "*" has no
  // priority over it: Deutsch in this file and English in the next. Language codes are read in any
  // case.
  const std::string germanFirst = "s5:de=\"Deutsch\"\r\ns5:*=\"Stern\"\r\ns5:EN=\"English\"\r\n";
  const std::string englishFirst = "s5:en=\"English\"\r\ns5:De=\"Deutsch\"\r\ns5:*=\"Stern\"\r\n";
  struct Case {
    const char* locale;
    const std::string& file;
    const char* text;
  } const cases[] = {
      {"de_DE.UTF-8", germanFirst, "Deutsch"},  {"en_GB", germanFirst, "English"},  {"es_ES", germanFirst, "Deutsch"},
      {"de_DE.UTF-8", englishFirst, "Deutsch"}, {"en_GB", englishFirst, "English"}, {"es_ES", englishFirst, "English"},
  };
  platform::FakeEnvironment environment;
  const platform::ScopedBackend<platform::Environment> scoped(platform::environmentSeam(), environment);
  for (const Case& c : cases) {
    environment.set("LANG", c.locale);
    setup::SetupScript script;
    // Called without a language, so that the reader takes it from the environment set just before.
    setup::ParseSetupInfBytes(c.file, script);
    EXPECT_EQ(script.strings.getString(5), c.text) << c.locale << " " << c.file;
  }
}

TEST(SetupInfStrings, EscapesCodePageAndMultiLineTexts) {
  // An unknown escape drops its backslash, so \q gives q. The degree sign opens a multi-line text
  // just in place of the opening quote; inside quotes it is a character. In the long case the
  // break after "A ~ B" becomes a blank, while "line\n" already ends in an escape and gets none.
  // The end of the file also ends an open text.
  struct Case {
    std::string bytes;
    const char* text;
  } const cases[] = {
      {"s1:en=\"a\\tb\\nc\\\\d\\\"e\\q\"", "a\tb\nc\\d\"eq"},
      {"s1:en=\"Gr\xfc\xdf"
       "e \x80 \xb0\"",
       "Grüße € °"},
      {"s1:en=\"x\" anything after", "x"},
      // Multi-line: the rest of the opening line is lost, "~" and escaped quotes stay, a line break is a
      // blank unless the line ends in an escape.
      {"s1:en=\xb0 lost\r\nA ~ B\r\nline\\n\r\nsays \\\"hi\\\"\xb0\r\n", "A ~ B line\nsays \"hi\""},
      {"s1:en=\xb0\r\nno end", "no end"},
      {"s1:en=\xb0\r\nstops at \"a quote\xb0\r\n", "stops at "},
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.bytes).strings.getString(1), c.text) << c.bytes;
}

TEST(SetupInfStrings, ParsingGoesOnAfterTheClosingMark) {
  // The rest of the closing line is read as a line of its own, so c7:J after the mark is a command
  // and not lost text.
  const setup::SetupScript script = parse("s1:en=\xb0\r\none\r\ntwo\xb0 c7:J\r\ns2:en=\"b\"\r\n");
  EXPECT_EQ(script.strings.getString(1), "one two");
  EXPECT_EQ(programText(script), "c7:J|");
  EXPECT_EQ(script.strings.getString(2), "b");
}

TEST(SetupInfStrings, ScrambledFilesReadLikeTheirPlainText) {
  // Starts with a comment line because the marker replaces its first byte, and a comment has
  // nothing to lose.
  const std::string plain = "~\r\ns2:en=\"Demo\"\r\nc1:ea=1\r\n";
  std::string scrambled = plain;
  setup::ScrambleSetupInf(scrambled);
  // The cast is needed where char is signed: a marker above 0x7F would otherwise compare as a
  // negative number.
  ASSERT_EQ(static_cast<unsigned char>(scrambled[0]), setup::kScrambleMarker);
  EXPECT_EQ(programText(parse(scrambled)), "c1:ea=1|");
  EXPECT_EQ(parse(scrambled).strings.getString(2), "Demo");

  // The marker turns the first line into a comment whatever it held.
  std::string firstLineLost = "Xc1:J\r\nc2:J\r\n";
  setup::ScrambleSetupInf(firstLineLost);
  // The marker is put in by hand to force the case of code on the first line: c1:J disappears with
  // that line, and c2:J on the second one survives.
  firstLineLost[0] = char(setup::kScrambleMarker);
  EXPECT_EQ(programText(parse(firstLineLost)), "c2:J|");
}

TEST(SetupInfStrings, TableDefaultsAndFileTexts) {
  // hasString() tells what the file has defined, while getString() also accepts built-in defaults.
  // Slot 3 can therefore be read as empty without being defined, and slot 9 is defined although
  // its text is empty. Slot 8 has neither text nor default and is fatal to read.
  const setup::SetupScript script = parse("s1:en=\"Installer\"\r\ns9:en=\"\"\r\n");
  EXPECT_EQ(script.strings.getString(3), "");
  EXPECT_FALSE(script.strings.hasString(3));
  EXPECT_EQ(script.strings.getString(4), "Installer by Ormadyne");
  EXPECT_EQ(script.strings.getString(1), "Installer");
  EXPECT_TRUE(script.strings.hasString(1));
  EXPECT_FALSE(script.strings.hasString(2));
  EXPECT_TRUE(script.strings.hasString(9));
  EXPECT_EQ(fatalOf([&] { script.strings.getString(8); }), "getString: undefined string 8");
  EXPECT_EQ(fatalOf([&] { script.strings.getString(0); }), "getString: invalid range");
  EXPECT_EQ(fatalOf([&] { script.strings.hasString(1000); }), "hasString: invalid range");
  setup::StringTable table;
  EXPECT_EQ(fatalOf([&] { table.defineString(-1, "x"); }), "defineString: invalid range");
}

TEST(SetupInfFile, FixturesInEveryLineEndingReadTheSame) {
  // The three folders hold the same script with different line ends or scrambled, so one set of
  // expectations must fit them all.
  for (const char* name : {"crlf", "cr", "scrambled"}) {
    setup::SetupScript script;
    setup::ParseSetupInf(setuptest::fixtureFolder(name), script, setup::kLanguageGerman);
    EXPECT_EQ(script.strings.getString(3), "Grüße € und äöü") << name;
    EXPECT_EQ(script.strings.getString(101), "Welcome to the demo ~ product. Press \"Next\"\nto go on.") << name;
    EXPECT_EQ(script.strings.getString(102), "tab\there") << name;
    EXPECT_EQ(programText(script), "c1:ea=3|c2:ea=a-1|cja:3,3,2|c3:eA=\"x\"+A|cJ|") << name;
  }
  setup::SetupScript oneLine;
  setup::ParseSetupInf(setuptest::fixtureFolder("lf"), oneLine);
  ASSERT_EQ(oneLine.program.size(), 1u);
  // With line feeds only, the file is one line and the first command takes all the rest as its
  // argument, the string line included. That is why no language is passed: no string is read.
  EXPECT_EQ(oneLine.program[0].argument, "\nc2:ea=1\ns1:en=\"never read\"\n");
}

TEST(SetupInfFile, AMissingFileStopsAndLogsItsPath) {
  const testsupport::TempDir dir;
  const testsupport::LogCapture log;
  setup::SetupScript script;
  // The fatal message does not say where the file was looked for; the log line checked next does.
  EXPECT_EQ(fatalOf([&] { setup::ParseSetupInf(dir.path().string(), script); }), "ParseSetupInf: SETUP.INF not found");
  EXPECT_TRUE(log.contains(dir.path().string() + "/setup.inf"));
  // The name is found in any case.
  dir.write("SETUP.INF", "c1:J\r\n");
  setup::ParseSetupInf(dir.path().string(), script);
  EXPECT_EQ(programText(script), "c1:J|");
}

TEST(SetupInfPaths, DefaultsComeFromTheProductAndTheRoots) {
  const testsupport::TempDir dir;
  // Puts the user and system roots below the temporary folder, so the expected paths do not depend
  // on the machine.
  platform::FolderInstallRoots roots(dir.path().string());
  const platform::ScopedBackend<platform::InstallRoots> scoped(platform::installRootsSeam(), roots);
  const setup::SetupScript script = parse("s2:en=\"Demo\"\r\ns7:en=\"Maker\"\r\n");
  setup::SetupVariables variables;
  // The flag picks the root: false gives the user's programs folder and true, further down, the
  // system one. P is a file path with slashes, while M is a menu path with backslashes made from
  // slot 7 and then slot 2. C is the source folder as passed in.
  setup::InitDefaultPaths(script.strings, "/media/cd", false, variables);
  EXPECT_EQ(variables.text('P'), dir.path().string() + "/user/programs/Demo");
  EXPECT_EQ(variables.text('M'), "\\Maker\\Demo");
  EXPECT_EQ(variables.text('C'), "/media/cd");
  setup::InitDefaultPaths(script.strings, "/media/cd", true, variables);
  EXPECT_EQ(variables.text('P'), dir.path().string() + "/system/programs/Demo");

  // These names would add a folder level, point at the same or the parent folder, or leave a path
  // part empty. The second is written with an escaped backslash in the file and reads as a\b.
  for (const char* name : {"a/b", "a\\\\b", ".", "..", ""}) {
    for (const int slot : {2, 7}) {
      // The bad name goes into one slot at a time while the other keeps its default, so slots 2
      // and 7 are both shown to be checked, with the same message.
      const setup::SetupScript bad = parse("s" + std::to_string(slot) + ":en=\"" + name + "\"\r\n");
      EXPECT_EQ(fatalOf([&] { setup::InitDefaultPaths(bad.strings, "/cd", false, variables); }),
                "InitDefaultPaths: invalid product name")
          << slot << " " << name;
    }
  }
}

}  // namespace
