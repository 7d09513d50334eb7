// Name table: ids of names, CRC-32 pairs, and script functions looked up by id and signature.
#include <algorithm>
#include <cstring>
#include <random>

#include "world_fixture.h"

namespace {

TEST(SlNames, CrcOfRegisteredNamesMatchesKnownIds) {
  struct Case {
    const char* name;
    uint32_t crc;
  } const cases[] = {{"start", 0x9F79558F}, {"base", 0xC0B4FE61},       {"loadsaveobject", 0xF152F713},
                     {"name", 0x5E237E06},  {"targetname", 0xDC584509}, {"trig", 0xF58570FC}};
  // Each name goes to an id, the id to its CRC-32 and the CRC back to the name. The order matters:
  // asking for the CRC is what makes the reverse lookup succeed.
  for (const Case& c : cases) {
    EXPECT_EQ(GLslIdGetCRC32(GLslIdAdd(c.name)), c.crc) << c.name;
    EXPECT_STREQ(GLslIdGetFromCRC32(c.crc), c.name);
  }
}

TEST(SlNames, IdsAreStableOffsetsAndNamesAreNeverDoubled) {
  const unsigned first = GLslIdAdd("names-test-first");
  const unsigned second = GLslIdAdd("names-test-second");
  // An id is the name's offset in the table. "names-test-first" has 16 characters and a closing
  // zero, so the next new name starts 17 further on; this needs both names to be new at this
  // point.
  EXPECT_EQ(second, first + std::strlen("names-test-first") + 1);
  EXPECT_EQ(GLslIdAdd("names-test-first"), first);
  EXPECT_STREQ(GLslIdGet(first), "names-test-first");
  EXPECT_STREQ(GLslIdGet(0), "");
  EXPECT_STREQ(GLslIdGet(first + 1), "");  // not the start of a name
  EXPECT_EQ(GLslIdAdd(""), 0u);
}

TEST(SlNames, AddingInRandomOrderKeepsEveryNameFindable) {
  std::vector<std::string> names;
  // 7919 shares no factor with 1000, so 300 different i give 300 different remainders and no two
  // names are equal. For example, i = 1 gives 919 and "rnd919x".
  for (int i = 0; i < 300; ++i) names.push_back("rnd" + std::to_string((i * 7919) % 1000) + (i % 3 ? "x" : ""));
  std::mt19937 rng(12345);
  std::shuffle(names.begin(), names.end(), rng);
  std::vector<unsigned> ids;
  for (const auto& n : names) ids.push_back(GLslIdAdd(n.c_str()));
  std::shuffle(names.begin(), names.end(), rng);  // a second pass in another order finds the same ids
  for (const auto& n : names) {
    const unsigned id = GLslIdAdd(n.c_str());
    EXPECT_STREQ(GLslIdGet(id), n.c_str());
  }
  std::sort(ids.begin(), ids.end());
  // Adjacent equal ids collapse after sorting, so 300 remaining means that no two names share one.
  EXPECT_EQ(std::unique(ids.begin(), ids.end()) - ids.begin(), 300);
}

TEST(SlNames, CrcMapKnowsOnlyNamesAskedForTheirCrc) {
  const unsigned id = GLslIdAdd("names-test-silent");
  const uint32_t crc = GLcrc32("names-test-silent");
  // The name is registered, but its CRC has not been asked for, so the reverse lookup still fails.
  EXPECT_EQ(GLslIdGetFromCRC32(crc), nullptr);
  EXPECT_EQ(GLslIdGetCRC32(id), crc);
  EXPECT_STREQ(GLslIdGetFromCRC32(crc), "names-test-silent");
  int found = -1;
  // A zero ends the enumeration except at index 0, which may be zero itself.
  for (int i = 0; _GLslIdEnumCRC32(i) || i == 0; ++i)
    if (_GLslIdEnumCRC32(i) == id) found = i;
  EXPECT_GE(found, 0);
  EXPECT_EQ(_GLslIdEnumCRC32(-1), 0u);
  EXPECT_EQ(_GLslIdEnumCRC32(1 << 20), 0u);
}

TEST(SlNames, FunctionsAreFoundByIdAndExactSignature) {
  GLslcppInit();
  EXPECT_EQ(SL_getfunction<int(TXslString*)>(GLcrc32("strlen")), &fB_strlen);
  EXPECT_EQ(SL_getfunction<void(TXslString*, TXslString*, int, int)>(GLcrc32("strmid")), &fE_strmid);
  // The name is known, but the extra int in the signature is enough to make the lookup fail.
  EXPECT_EQ(SL_getfunction<int(TXslString*, int)>(GLcrc32("strlen")), nullptr);
  EXPECT_EQ(SL_getfunction<int(TXslString*)>(0), nullptr);
  EXPECT_EQ(SL_getfunction<int(TXslString*)>(GLcrc32("fB_strlen")), nullptr);  // ids leave out the prefix
}

}  // namespace
