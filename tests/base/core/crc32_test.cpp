// CRC-32 ids of names.
#include <gtest/gtest.h>

#include "core/xcrc32.h"

namespace {

// Pins name ids to fixed CRC-32 values, through both the string form and the pointer and length
// form of the same function. "123456789" gives the standard's well-known check value.
TEST(Crc32, MatchesKnownNameIds) {
  struct Case {
    const char* name;
    uint32_t crc;
  } const cases[] = {
      {"start", 0x9F79558F}, {"base", 0xC0B4FE61},       {"loadsaveobject", 0xF152F713},
      {"name", 0x5E237E06},  {"targetname", 0xDC584509}, {"trig", 0xF58570FC},
      {"", 0x00000000},      {"123456789", 0xCBF43926},
  };
  for (const Case& c : cases) EXPECT_EQ(GLslIdGetCRC32Fast(c.name), c.crc) << c.name;
}

TEST(Crc32, CountsExactlyTheGivenBytes) {
  const unsigned char bytes[] = {'b', 'a', 's', 'e', 0, 'x'};
  EXPECT_EQ(GLslIdGetCRC32Fast(bytes, 4), 0xC0B4FE61u);
  // Counting the zero byte changes the result, so the length decides, not a terminator.
  EXPECT_NE(GLslIdGetCRC32Fast(bytes, 5), 0xC0B4FE61u);
  EXPECT_EQ(GLslIdGetCRC32Fast(bytes, 0), 0u);
}

}  // namespace
