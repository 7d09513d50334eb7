// Config records: items written and read back in order through the settings store, strings cut to the
// reader's capacity, reads past the end, an overflowing writer, enumeration and deletion.
#include <gtest/gtest.h>

#include <cstring>

#include "core/xregistry.h"
#include "script/xsl_config_records.h"
#include "support/crash_hook.h"
#include "support/temp_dir.h"
#include "toy_classes.h"

namespace {

// The two members are built before SetUp and destroyed after TearDown, so the registry opens and
// closes while the working directory is the temporary one. cwd_ takes its path from temp_, so
// temp_ must stay declared first.
class ConfigRecords : public ::testing::Test {
 protected:
  void SetUp() override { GLregistryInit("QuelmConfig", 1, true); }
  void TearDown() override { GLregistryExit(); }
  template <int C>
  static TXslString& sl(SLstr<C>& s) {
    return *s.s();
  }
  static SLstr<32> name(const char* text) {
    SLstr<32> s;
    s = text;
    return s;
  }
  testsupport::TempDir temp_;
  testsupport::ScopedWorkingDir cwd_{temp_.path()};
};

TEST_F(ConfigRecords, ItemsComeBackInOrderWithACutString) {
  auto slot = name("slot1");
  SLstr<40> text;
  text = "forty characters of text for the record!";
  ASSERT_EQ(text.length, 40);
  fA_configsavebegin();
  fB_configsavefixed(-17);
  fB_configsaveflag(1);
  fB_configsavefloat(2.5f);
  fB_configsavestring(sl(text));
  fB_configsavefixed(123456);
  ASSERT_EQ(fB_configsaveend(sl(slot)), 1);

  unsigned size = 4096;
  unsigned char raw[4096];
  ASSERT_TRUE(GLregistryRead("Config", "slot1", raw, &size, nullptr));
  // The two fixed values, the flag and the float take 4 bytes each; the string takes one length
  // byte and its 40 characters, 57 bytes in total.
  EXPECT_EQ(size, 4u * 4 + 41);

  ASSERT_EQ(fB_configloadbegin(sl(slot)), 1);
  int fixed = 0, flag = 0;
  float f = 0;
  SLstr<16> cut;
  EXPECT_EQ(fB_configloadfixed(fixed), 1);
  EXPECT_EQ(fixed, -17);
  fB_configloadflag(flag);
  EXPECT_EQ(flag, 1);
  fB_configloadfloat(f);
  EXPECT_EQ(f, 2.5f);
  fB_configloadstring(sl(cut));
  EXPECT_EQ(cut.str(), "forty characters");
  // The string load must move past all 40 stored characters although the reader kept 16; otherwise
  // this read would start in the middle of the text.
  fB_configloadfixed(fixed);
  EXPECT_EQ(fixed, 123456) << "the item after a cut string is read right";
  // Past the end: 0 and empty strings.
  EXPECT_EQ(fB_configloadfixed(fixed), 0);
  EXPECT_EQ(fixed, 0);
  // The nonzero start value shows that a load past the end writes 0 and does not just leave the
  // variable alone.
  f = 9;
  fB_configloadfloat(f);
  EXPECT_EQ(f, 0.0f);
  cut = "x";
  EXPECT_EQ(fB_configloadstring(sl(cut)), 0);
  EXPECT_EQ(cut.length, 0);
}

TEST_F(ConfigRecords, ReadsOfATruncatedRecordStopAtItsEnd) {
  const unsigned char data[] = {5, 0, 0, 0, 200, 'a', 'b', 'c'};  // a fixed, then a string that claims 200 bytes
  // The length of 6 covers the fixed value, the length byte 200 and 'a'. The 'b' and 'c' are in
  // the array but past the given end, so they must not appear.
  GLslConfigRecordsSetData(data, 6);
  int fixed = 0;
  fB_configloadfixed(fixed);
  EXPECT_EQ(fixed, 5);
  SLstr<100> s;
  EXPECT_EQ(fB_configloadstring(sl(s)), 0);
  EXPECT_EQ(s.str(), "a") << "only the bytes that were read";
  EXPECT_EQ(fB_configloadfixed(fixed), 0);
  GLslConfigRecordsSetData(data, 2);
  EXPECT_EQ(fB_configloadfixed(fixed), 0);
  EXPECT_EQ(fixed, 0);
}

TEST_F(ConfigRecords, AWriterPastTheBufferWritesNothing) {
  auto slot = name("big");
  fA_configsavebegin();
  // 1024 items of 4 bytes fill the 4096-byte buffer. The next item returns 0, and that failure
  // lasts until the end call, which then stores nothing.
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(fB_configsavefixed(i), 1);
  EXPECT_EQ(fB_configsaveflag(1), 0);
  EXPECT_EQ(fB_configsaveend(sl(slot)), 0);
  unsigned size = 0;
  EXPECT_FALSE(GLregistryRead("Config", "big", nullptr, &size, nullptr));
  EXPECT_EQ(fB_configloadbegin(sl(slot)), 0);
  // Exactly 4096 bytes fit.
  fA_configsavebegin();
  for (int i = 0; i < 1024; ++i) fB_configsavefixed(i);
  EXPECT_EQ(fB_configsaveend(sl(slot)), 1);
  EXPECT_EQ(fB_configloadbegin(sl(slot)), 1);
}

TEST_F(ConfigRecords, EnumerateAndDelete) {
  for (const char* n : {"b", "a", "c"}) {
    auto slot = name(n);
    fA_configsavebegin();
    fB_configsavefixed(1);
    ASSERT_EQ(fB_configsaveend(sl(slot)), 1);
  }
  SLstr<8> out;
  std::vector<std::string> names;
  // The slots were written as b, a, c but come back sorted. The call that ends the loop also
  // empties the output string.
  for (int i = 0; fC_configenum(i, sl(out)); ++i) names.push_back(out.str());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(out.length, 0);
  auto b = name("b");
  EXPECT_EQ(fB_configdelete(sl(b)), 1);
  EXPECT_EQ(fB_configdelete(sl(b)), 0);
  EXPECT_EQ(fB_configloadbegin(sl(b)), 0);
  SLstr<1> tiny;
  // With b deleted the later slots move up, so index 1 is now c.
  EXPECT_EQ(fC_configenum(1, sl(tiny)), 1);
  EXPECT_EQ(tiny.str(), "c");
}

}  // namespace
