// Numbers on tool command lines: whole texts only, in decimal, hex and float forms.
#include "tools/lib/text/number_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Runs tables of texts through the number parsers, where an empty optional means the text was
// refused as a whole. The same text can pass one parser and fail the other: "1f" is a number only
// as hex. "4294967296" fails both, being 2^32 in decimal and ten digits, more than 32 bits hold,
// in hex.
TEST(NumberText, UnsignedAndHexTakeTheWholeTextOrNothing) {
  const struct {
    const char* text;
    std::optional<uint32_t> asUnsigned, asHex;
  } cases[] = {
      {"12", 12u, 0x12u},
      {"0x1F", 0x1Fu, 0x1Fu},
      {"1f", std::nullopt, 0x1Fu},
      {"2abc", std::nullopt, 0x2ABCu},
      {"2x", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"0x", std::nullopt, std::nullopt},
      {"-1", std::nullopt, std::nullopt},
      {"4294967296", std::nullopt, std::nullopt},
      {"0x100000000", std::nullopt, std::nullopt},
      {" 5", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tools::parseUnsigned(c.text), c.asUnsigned) << c.text;
    EXPECT_EQ(tools::parseHex(c.text), c.asHex) << c.text;
  }
}

// "1e99" is well formed but beyond a float's range, so it is refused like "inf". The accepted
// values are exact in binary, so plain equality is enough.
TEST(NumberText, FloatsTakeTheWholeTextAndAreFinite) {
  const struct {
    const char* text;
    std::optional<float> value;
  } cases[] = {
      {"1.5", 1.5f},          {"-0.25", -0.25f},  {"3", 3.0f},           {"1e2", 100.0f},       {"1,5", std::nullopt},
      {"1.5s", std::nullopt}, {"", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt}, {"1e99", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(tools::parseFloat(c.text), c.value) << c.text;
}

}  // namespace
