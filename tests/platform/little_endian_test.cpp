// Little-endian bytes: values in order, and a reader whose failure past the end sticks.
#include "platform/little_endian.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Writes values with the append functions, compares the exact bytes and reads them back through
// LeReader, then drives the reader past its end.
TEST(LittleEndian, AppendedValuesReadBackInOrder) {
  std::vector<uint8_t> out;
  platform::appendLe16(out, 0xBEEF);
  platform::appendLe32(out, 0x12345678u);
  out.push_back(7);
  EXPECT_EQ(out, (std::vector<uint8_t>{0xEF, 0xBE, 0x78, 0x56, 0x34, 0x12, 7}));
  platform::LeReader in(out);
  EXPECT_EQ(in.u16(), 0xBEEFu);
  EXPECT_EQ(in.u32(), 0x12345678u);
  EXPECT_EQ(in.u8(), 7u);
  EXPECT_TRUE(in.ok());
  EXPECT_EQ(in.remaining(), 0u);
}

// A failed read consumes nothing: the second u32 finds two bytes and the position stays at 4.
TEST(LittleEndian, AReadPastTheEndFailsForGoodAndGivesZeros) {
  const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6};
  platform::LeReader in(bytes);
  EXPECT_EQ(in.u32(), 0x04030201u);
  EXPECT_EQ(in.u32(), 0u) << "two bytes left";
  EXPECT_FALSE(in.ok());
  EXPECT_EQ(in.u8(), 0u) << "the failure sticks, though a byte would fit";
  EXPECT_EQ(in.pos(), 4u);
  platform::LeReader far(bytes);
  // The data has six bytes, so 7 is the first position beyond the end.
  far.seek(7);
  EXPECT_FALSE(far.ok());
  platform::LeReader huge(bytes);
  // A length this large would wrap round if it were added to the position.
  EXPECT_TRUE(huge.bytes(SIZE_MAX).empty());
  EXPECT_FALSE(huge.ok());
}

}  // namespace
