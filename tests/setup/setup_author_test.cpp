// setup.inf authoring aids: encoding to Windows-1252 with CR LF, scrambling with a comment line, and the
// listing's findings.
#include "setup/lib/setup_author.h"

#include <gtest/gtest.h>

#include <string>

#include "setup_fixture.h"

namespace {

// Takes setup.inf text through the authoring steps and judges the outcome mostly by what the
// reader makes of it. Encoding turns UTF-8 into the bytes of the file or an error text naming the
// line, and an empty error means success. Accepted or scrambled bytes then go back through
// setuptest::parse, so an authoring step that changes the meaning of a script shows up as a
// different program or string. The listing test starts from a parsed script and compares findings
// and single listing rows.
TEST(SetupAuthor, EncodesLinesAndNamesTheLineOfAnUnmappableCharacter) {
  const setup::EncodedInf good = setup::EncodeSetupInf("s1:de=\"Grüße €\"\nc1:J\r\nlast");
  EXPECT_EQ(good.error, "");
  EXPECT_EQ(good.bytes,
            "s1:de=\"Gr\xfc\xdf"
            "e \x80\"\r\nc1:J\r\nlast");
  const setup::EncodedInf bad = setup::EncodeSetupInf("c1:J\ns1:en=\"\xe2\x86\x92\"\n");
  EXPECT_EQ(bad.error, "line 2: a character without a Windows-1252 byte");
  EXPECT_EQ(setup::EncodeSetupInf("s1:en=\"\xc3\"\n").error, "line 1: a character without a Windows-1252 byte");
}

TEST(SetupAuthor, MultiLineTextsThatWouldLosePartOfThemselvesAreRefused) {
  struct Case {
    const char* utf8;
    const char* error;
  } const cases[] = {
      {"s1:en=\xc2\xb0\nfirst\\n\nthe folder \\\"bit\\\".\xc2\xb0\nc1:J\n", ""},
      {"s1:en=\xc2\xb0  \nfirst\xc2\xb0\n", ""},
      {"s1:en=\xc2\xb0"
       "first line\nsecond\xc2\xb0\n",
       "line 1: text after the opening degree sign is lost; start the text on the next line"},
      {"c1:J\ns1:en=\xc2\xb0\nfirst\nthe folder \"bit\".\xc2\xb0\n",
       "line 4: a double quote ends the text early; write \\\" for one"},
      // A quote after the text has ended is the line's own business.
      {"s1:en=\xc2\xb0\ntext\xc2\xb0\ns2:en=\"quoted\"\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(setup::EncodeSetupInf(c.utf8).error, c.error) << c.utf8;
  // What the reader makes of the accepted form: both lines, the quotes kept.
  const setup::EncodedInf good = setup::EncodeSetupInf(cases[0].utf8);
  EXPECT_EQ(setuptest::parse(good.bytes).strings.getString(1), "first\nthe folder \"bit\".");
}

TEST(SetupAuthor, ScramblingKeepsEveryLine) {
  // The first text starts with code and the second with a comment, because the reader takes the
  // first line of a scrambled file for a comment. Without a comment line in front, c1:J of the
  // first text would be lost and one command would remain.
  for (const std::string plain : {"c1:J\r\nc2:J\r\n", "~ own comment\r\nc1:J\r\nc2:J\r\n"}) {
    const std::string scrambled = setup::ScrambledSetupInf(plain);
    const setup::SetupScript script = setuptest::parse(scrambled);
    EXPECT_EQ(script.program.size(), 2u) << plain;
    std::string back = scrambled;
    setup::UnscrambleSetupInf(back);
    // A leading "~" is left out of the comparison because the scramble marker may stand in its
    // place. Comparing the end alone permits a comment line added in front.
    EXPECT_TRUE(back.ends_with(plain.substr(plain[0] == '~' ? 1 : 0))) << plain;
  }
}

TEST(SetupAuthor, ListingFindsMissingTargetsTwiceUsedLabelsAndMixedSums) {
  const setup::SetupScript script =
      setuptest::parse("c1:J\r\nc1:J\r\ncja:1,1,77\r\nceA=A+a\r\ncea=a+1\r\ncjA:1,1,1\r\ns2:en=\"Demo\"\r\n");
  const setup::InfListing listing = setup::ListSetupInf(script, "/nowhere");
  EXPECT_EQ(listing.findings,
            (std::vector<std::string>{"label 1 used by 2 lines, first 0, then 1", "line 2: target 77 names no label",
                                      "line 3: a sum mixes texts and numbers: A+a"}));
  EXPECT_EQ(listing.program[3], "   3      0 e  A=A+a");
  EXPECT_EQ(listing.strings[1], "  2 file    \"Demo\"");
  EXPECT_EQ(listing.strings[0], "  1 default \"Setup\"");
}

}  // namespace
