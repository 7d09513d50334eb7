// Installer expressions: numbers, texts, operators, the choice form, cutting, mixing, the "$b" test and
// the "$s" string slot.
#include "setup/lib/setup_expr.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "setup_fixture.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "tools/lib/bit/bit_writer.h"

namespace {
using setuptest::fatalOf;

// Evaluates installer expressions against a fixed set of variables and checks value, type and
// stopping point. The tests go through eval(), which passes no string table, or call
// EvalExpression directly when "$s" needs one. The return value tells text from number, and the
// caller finds the result in the matching output. Malformed tails end the evaluation with the
// value so far, while mixed types, too deep nesting and a container that cannot be opened are
// fatal. The bit tests point the folder at a temporary directory before evaluating, since relative
// container paths start there.
class SetupExpression : public ::testing::Test {
 protected:
  SetupExpression() {
    variables.number('a') = 5;
    // INT_MIN and INT_MAX are the edges where plain signed arithmetic would overflow, which C++
    // leaves undefined. The cases expect wrapping instead.
    variables.number('m') = INT_MIN;
    variables.number('x') = INT_MAX;
    variables.text('A') = "y";
    variables.text('B') = "back\\slash";
  }
  struct Result {
    bool text;
    std::string str;
    int32_t number;
  };
  Result eval(std::string_view expression) {
    // Zeroed first, so that a text result can be checked to leave the number at 0.
    Result r{};
    r.text = setup::EvalExpression(expression, {variables, folder}, &r.str, r.number);
    return r;
  }
  setup::SetupVariables variables;
  std::string folder = "/nowhere";
};

TEST_F(SetupExpression, NumbersAndOperators) {
  // Literals and arithmetic treat overflow differently. A literal beyond 32 bits is clamped, so
  // 0x1FFFFFFFF gives INT_MAX, but 0xFFFFFFFF still fits in 32 bits and keeps its pattern as -1.
  // Results wrap: x+1 becomes INT_MIN and x*2 becomes -2. Division cuts toward zero, so 7/-2 is
  // -3, and m/-1, whose true quotient has no int32_t form, stays INT_MIN.
  struct Case {
    const char* expression;
    int32_t number;
  } const cases[] = {
      {"7 + 1", 7},  // evaluation stops at the blank
      {"-5", -5},
      {"a-5", 0},
      {"a--5", 10},
      {"a*3/0", 15},  // division by zero keeps the left value
      {"7/-2", -3},
      {"2+3*4", 14},
      {"(2+3)*4", 20},
      {"((a))", 5},
      {"(a+1", 6},  // an unclosed parenthesis ends the evaluation
      {"m/-1", INT_MIN},
      {"x+1", INT_MIN},
      {"m-1", INT_MAX},
      {"x*2", -2},
      {"0xA0001000", int32_t(0xA0001000u)},
      {"0xFFFFFFFF", -1},
      {"-0x10", -16},
      {"017", 15},
      {"0x", 0},
      {"099", 0},  // octal stops at the 9
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
      {"0x1FFFFFFFF", INT_MAX},
      {" \t12", 12},
      {"", 0},
      {"q", 0},
      {"a*", 5},
      {"a+$x", 5},  // a tail that starts no term is dropped
      {"1?2:3", 2},
      {"0?2:3", 3},
      {"a-5?1:2", 2},
      {"(a?10:20)+1", 11},
      {"1?2", 1},  // no ":" ends the evaluation at the condition
  };
  for (const Case& c : cases) {
    const Result r = eval(c.expression);
    EXPECT_FALSE(r.text) << c.expression;
    EXPECT_EQ(r.number, c.number) << c.expression;
  }
}

TEST_F(SetupExpression, TextsJoinAndKeepBackslashes) {
  // A quoted text without its closing quote runs to the end of the expression. Z was not set, yet
  // it counts as a text, an empty one. Backslashes are ordinary characters here, so \n in a path
  // stays two characters.
  struct Case {
    const char* expression;
    const char* text;
  } const cases[] = {
      {"\"x\"+A", "xy"},
      {"A+A", "yy"},
      {"\"c:\\dir\\n\"", "c:\\dir\\n"},
      {"B", "back\\slash"},
      {"\"open", "open"},
      {"(\"a\"+(\"b\"+A))", "aby"},
      {"a?\"on\":\"off\"", "on"},
      {"a-5?\"on\":\"off\"", "off"},
      {"Z", ""},
  };
  for (const Case& c : cases) {
    const Result r = eval(c.expression);
    EXPECT_TRUE(r.text) << c.expression;
    EXPECT_EQ(r.str, c.text) << c.expression;
    EXPECT_EQ(r.number, 0) << c.expression;
  }
}

TEST_F(SetupExpression, StringSlotGivesTheTextInTheUsersLanguage) {
  const std::string bytes = "s120:de=\"Quelm entfernen\"\r\ns120:en=\"Uninstall Quelm\"\r\n";
  variables.text('M') = "\\Maker\\Quelm";
  for (const auto& [language, name] :
       {std::pair{setup::kLanguageEnglish, "Uninstall Quelm"}, {7u, "Quelm entfernen"}}) {
    // Parsed anew for each language, because the choice between the de and en lines is made while
    // reading.
    const setup::SetupScript script = setuptest::parse(bytes, language);
    std::string text;
    int32_t number = 0;
    // The middle term is one quoted backslash: the backslash does not escape the quote after it,
    // as it would in an s line. The slot number is itself an expression, and 100+20 selects slot
    // 120.
    EXPECT_TRUE(setup::EvalExpression("M+\"\\\"+$s(100+20)", {variables, folder, &script.strings}, &text, number));
    EXPECT_EQ(text, std::string("\\Maker\\Quelm\\") + name) << language;
    // A built-in default counts; a slot without text is fatal, as on a page.
    EXPECT_TRUE(setup::EvalExpression("$s(1)", {variables, folder, &script.strings}, &text, number));
    EXPECT_EQ(text, "Setup");
    EXPECT_EQ(fatalOf([&] {
                setup::EvalExpression("$s(121)", {variables, folder, &script.strings}, &text, number);
              }),
              "getString: undefined string 121");
  }
  // Without a string table, or with a malformed form, the evaluation ends there.
  EXPECT_EQ(eval("\"a\"+$s(1)").str, "a");
  const setup::SetupScript script = setuptest::parse(bytes);
  std::string text;
  int32_t number = 0;
  // The forms lack the closing parenthesis, give a text as slot number, and lack parentheses
  // altogether. In these cases the left term "a" survives as the result.
  for (const char* malformed : {"\"a\"+$s(120", "\"a\"+$s(\"x\")", "\"a\"+$s120"}) {
    setup::EvalExpression(malformed, {variables, folder, &script.strings}, &text, number);
    EXPECT_EQ(text, "a") << malformed;
  }
}

TEST_F(SetupExpression, MixingTextsAndNumbersStops) {
  // Of the four operators just "+" takes texts, so A-A stops although both sides have the same
  // type. A text cannot be a condition either. In the last case a is 5 and selects the number, but
  // the unused text branch still counts as mixing.
  for (const char* expression : {"A+a", "a+A", "\"x\"+1", "A-A", "A*2", "2*A", "A/a", "A?1:2", "a?1:\"x\""})
    EXPECT_EQ(fatalOf([&] { eval(expression); }), std::string("EvalExpression: ") + expression) << expression;
}

TEST_F(SetupExpression, NestingIsBoundedWithAFatalErrorNotTheStack) {
  const auto nested = [](size_t depth, const std::string& inner) {
    return std::string(depth, '(') + inner + std::string(depth, ')');
  };
  // Depth 200 is the last one accepted: a is 5, so the innermost a+1 gives 6.
  EXPECT_EQ(eval(nested(setup::kMaxExpressionNesting, "a+1")).number, 6);
  // 199 parentheses plus the bit test make 200 levels. The file is absent on purpose: its own
  // fatal message proves that the evaluation got past the nesting check.
  EXPECT_EQ(fatalOf([&] { eval("$b(" + nested(setup::kMaxExpressionNesting - 1, "1") + ",\"none\")"); }),
            "Can't open 'none' ($b)")
      << "the bit test counts as one level and is reached";
  EXPECT_TRUE(fatalOf([&] {
                eval("$b(" + nested(setup::kMaxExpressionNesting, "1") + ",\"none\")");
              }).starts_with("EvalExpression: nested deeper"));
  // 201 is the first depth refused. The large one must end with the same message and not with an
  // exhausted stack.
  for (const size_t depth : {setup::kMaxExpressionNesting + 1, size_t(50000)})
    EXPECT_TRUE(fatalOf([&] { eval(nested(depth, "1")); }).starts_with("EvalExpression: nested deeper than 200"))
        << depth;
  // Unclosed parentheses nest just the same.
  EXPECT_TRUE(fatalOf([&] { eval(std::string(50000, '(')); }).starts_with("EvalExpression: nested deeper"));
  // The result is the greatest depth, not a sum: (a) reaches 1 and ((b)) reaches 2, and the four
  // parentheses inside the quotes do not count.
  EXPECT_EQ(setup::ExpressionNesting("(a)+((b))+\"((((\""), 2u);
}

TEST_F(SetupExpression, OverlongTextsAreCutAtACharacterBoundaryWithOneLogLine) {
  variables.text('L') = std::string(998, 'l') + "\xc3\xa4";  // 1000 bytes, the last character two of them
  const testsupport::LogCapture log;
  // Cutting between the two bytes of the last character would leave invalid UTF-8, so both go and
  // 998 bytes remain.
  EXPECT_EQ(eval("L").str, std::string(998, 'l'));
  EXPECT_EQ(log.lines().size(), 1u);

  variables.text('K') = std::string(600, 'k');
  // The right side of a sum has a smaller limit of its own: K is cut to kScratchTextMax before it
  // is joined to "x".
  EXPECT_EQ(eval("\"x\"+K").str, "x" + std::string(setup::kScratchTextMax, 'k'));
  // The first K enters with its 600 bytes, the next two are cut to the scratch limit, and the
  // joined text stops at kVariableTextMax.
  EXPECT_EQ(eval("K+K+K").str.size(), setup::kVariableTextMax);
}

TEST_F(SetupExpression, BitTestFindsIdsInBothContainerForms) {
  const testsupport::TempDir dir;
  folder = dir.path().string();
  std::vector<tools::BitEntry> entries;
  for (const uint32_t id : {0x10001000u, 0x20000005u, 0xA0001000u}) entries.push_back({id, 0, tools::Bytes(12, 1), ""});
  const tools::Bytes packed = tools::writeReleaseBit(entries);
  dir.write("Data/Packed.bit", std::string(packed.begin(), packed.end()));
  const tools::Bytes dev = tools::writeDevBitFixture(entries);
  dir.write("dev.bit", std::string(dev.begin(), dev.end()));

  // The result of "$b" is an ordinary number with ordinary precedence: 1+$b(...)*2 is 1+1*2 = 3. A
  // path may also be absolute, in which case the folder is not put in front.
  struct Case {
    std::string expression;
    int32_t number;
  } const cases[] = {
      {"$b(0xA0001000,\"data\\packed.bit\")", 1},  // the id of the last record, a path in another case
      {"$b(0x20000005,\"dev.bit\")", 1},
      {"$b(0xA0001000,\"dev.bit\")", 1},
      {"$b(0x10001001,\"dev.bit\")", 0},
      {"$b(0x10001000,\"" + folder + "/dev.bit\")", 1},
      {"1+$b(0x10001000,\"dev.bit\")*2", 3},
      {"a*$b(1,2)", 5},  // a malformed test ends the evaluation, the value so far kept
      {"a+$b(\"x\",\"dev.bit\")", 5},
      {"a+$b(1,\"dev.bit\"", 5},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.expression).number, c.number) << c.expression;
}

TEST_F(SetupExpression, BitTestOnADamagedOrMissingFile) {
  const testsupport::TempDir dir;
  folder = dir.path().string();
  const tools::Bytes packed = tools::writeReleaseBit({{0x10001000u, 0, tools::Bytes(12, 1), ""}});
  // The table claims more records than the file holds.
  std::string longTable(packed.begin(), packed.begin() + 10);
  // Ten bytes are left of the file, far too few for 200 records, so the reader must check the
  // count against the size before it walks the table.
  longTable[6] = char(200);
  dir.write("long.bit", longTable);
  dir.write("short.bit", std::string(packed.begin(), packed.begin() + 8));
  const testsupport::LogCapture log;
  EXPECT_EQ(eval("$b(0x10001000,\"long.bit\")").number, 0);
  EXPECT_TRUE(log.contains("long.bit"));
  // A file cut off after eight bytes gives the answer "not found", 0, just as the overlong table
  // does. Failing to open the file at all is the fatal case.
  EXPECT_EQ(eval("$b(0x10001000,\"short.bit\")").number, 0);
  EXPECT_EQ(fatalOf([&] { eval("$b(1,\"gone.bit\")"); }), "Can't open 'gone.bit' ($b)");
}

}  // namespace
