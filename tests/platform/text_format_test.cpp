// printf into a string: texts longer than any fixed buffer stay whole.
#include "platform/text_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextFormat, FormatsWholeTextsOfAnyLength) {
  const std::string longWord(5000, 'x');
  const struct {
    std::string got, want;
  } cases[] = {
      {platform::formatText("%s", ""), ""},
      {platform::formatText("%d-%s", 42, "a"), "42-a"},
      {platform::formatText("<%s>", longWord.c_str()), "<" + longWord + ">"},
      {platform::formatText("%08x", 0xBEEFu), "0000beef"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
