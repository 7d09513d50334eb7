// Loading from a container counts in the profile bars and statistics through the profiling sink.
#include <cstring>

#include "bit_fixture.h"
#include "core/xprofile_bar.h"
#include "core/xprofile_stat.h"

namespace {

using bittest::BitTest;

CXprofileBar* barNamed(const char* name) {
  for (CXprofileBar* b = GLprofileBarFirst(); b; b = GLprofileBarNext(b))
    if (std::strcmp(b->name, name) == 0) return b;
  return nullptr;
}

TEST_F(BitTest, LoadingAnEntryShowsInTheLoadBarsAndTheMemoryUse) {
  platform::FakeEnvironment env;
  env.set("GLOPTIONS", "stat");
  GLprofileStatReset();
  GLprofileStatStart(env, dir.path().string());
  const std::string payload(3000, 'x');
  write("a.bit", tools::writeReleaseBit({bittest::dataEntry(0x42, payload, 0)}));
  GLbitFilePath("a.bit");
  CXprofileBar* bitLoad = barNamed("BitLoad [k]");
  CXprofileBar* memUse = barNamed("MemUse [k]");
  ASSERT_TRUE(bitLoad && memUse);
  GLprofileBarStep();

  ASSERT_NE(GLbitGet(0x42, 0, 1, 11), nullptr);
  EXPECT_GE(bitLoad->value, 2.0f);
  GLprofileBarStep();  // flushes this frame's counts
  const int bytes = GLprofileStatQuery(GLprofileStatFind("Bitload (byte)"));
  EXPECT_GE(bytes, 3000);
  const int memory = GLprofileStatQuery(GLprofileStatFind("Memory usage"));
  EXPECT_GE(memory, 3000);
  GLprofileBarStep();  // the bar reads the counter as last flushed
  EXPECT_FLOAT_EQ(memUse->value, float(memory / 1024));
  EXPECT_GE(memUse->value, 2.0f);
  GLprofileStatReset();
}

}  // namespace
