// Named options and the GLOPTIONS words.
#include <gtest/gtest.h>

#include "core/xcrc32.h"
#include "core/xoptions.h"
#include "platform/environment.h"

namespace {

// Checks the table of named options and the word search over GLOPTIONS. The fixture resets the
// table before and after each of its tests, so indices start at 0 and no definition leaks into the
// next test. The word tests need no table: one hands the value in directly, the other reads it
// through a fake environment.
class Options : public ::testing::Test {
 protected:
  void SetUp() override { GLoptionsReset(); }
  void TearDown() override { GLoptionsReset(); }
};

TEST_F(Options, UndefinedNamesReadAsMinus666EvenWhenDefinedLater) {
  EXPECT_EQ(GLoptionsGet("gamma"), kOptionUndefined);
  GLoptionsSet("gamma", 5);  // no record: nothing changes
  // The earlier 5 is not remembered: the new record starts at 0.
  const int index = GLoptionsDefine("gamma");
  EXPECT_EQ(GLoptionsGet("gamma"), 0);
  EXPECT_EQ(GLoptionsGetFast(index), 0);
}

TEST_F(Options, SetReachesEveryRecordOfANameAndGetReadsTheFirst) {
  const int a = GLoptionsDefine("detail");
  const int b = GLoptionsDefine("detail");
  EXPECT_NE(a, b);
  GLoptionsSet("detail", 3);
  EXPECT_EQ(GLoptionsGetFast(a), 3);
  EXPECT_EQ(GLoptionsGetFast(b), 3);
  // Writes the second record alone, so the lookup by name, which reads the first, still gives 3.
  GLoptionsSetFast(b, 9);
  EXPECT_EQ(GLoptionsGet("detail"), 3);
  EXPECT_EQ(GLoptionsGet(GLcrc32("detail")), 3);
  // Setting by hash reaches both records as setting by name does: b goes from 9 to 4.
  GLoptionsSet(GLcrc32("detail"), 4);
  EXPECT_EQ(GLoptionsGetFast(b), 4);
}

TEST_F(Options, TheHundredFirstDefinitionIsRefusedAndTheHundredKept) {
  for (int i = 0; i < kOptionsMax; ++i) ASSERT_EQ(GLoptionsDefine(("o" + std::to_string(i)).c_str()), i);
  GLoptionsSet("o99", 99);
  EXPECT_EQ(GLoptionsDefine("extra"), -1);
  EXPECT_EQ(GLoptionsGet("extra"), kOptionUndefined);
  EXPECT_EQ(GLoptionsGet("o99"), 99);
  // kOptionsMax is one past the last index, 99.
  EXPECT_EQ(GLoptionsGetFast(kOptionsMax), kOptionUndefined);
}

TEST(GloptionsWords, AreCaseSensitiveSubstrings) {
  struct Case {
    const char* value;
    const char* word;
    bool found;
  } const cases[] = {
      {nullptr, "nosound", false},      {"", "nosound", false},           {"nosound", "nosound", true},
      {"NOSOUND", "nosound", false},    {"x statistics y", "stat", true}, {"nonet,nopreload", "nopreload", true},
      {"nomulti", "nomultitex", false},
  };
  // A null value counts as holding no words; it is printed as "null" because it cannot be
  // streamed.
  for (const Case& c : cases) EXPECT_EQ(GLoptionsWordIn(c.value, c.word), c.found) << (c.value ? c.value : "null");
}

TEST(GloptionsWords, AreReadFromTheEnvironment) {
  platform::FakeEnvironment env;
  platform::ScopedBackend scoped(platform::environmentSeam(), static_cast<platform::Environment&>(env));
  EXPECT_FALSE(GLoptionsEnvWord("nonet"));
  env.set("GLOPTIONS", "stat nonet");
  EXPECT_TRUE(GLoptionsEnvWord("nonet"));
  EXPECT_FALSE(GLoptionsEnvWord("nosound"));
}

}  // namespace
