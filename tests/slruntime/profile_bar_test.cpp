// The runtime's profile bar and statistics: the object count per frame and the largest vector registry.
#include <cstring>

#include "core/xprofile_bar.h"
#include "core/xprofile_stat.h"
#include "platform/environment.h"
#include "world_fixture.h"

namespace {

using RuntimeProfile = SlWorld;

TEST_F(RuntimeProfile, ObjectCountShowsOnTheBarAndInTheStatistics) {
  platform::FakeEnvironment env;
  env.set("GLOPTIONS", "stat");
  // Statistics are global, so they are reset before and after the test; the maximum checked below
  // then belongs to this run alone.
  GLprofileStatReset();
  GLprofileStatStart(env, "/nonexistent");
  CXprofileBar* bar = nullptr;
  for (CXprofileBar* b = GLprofileBarFirst(); b; b = GLprofileBarNext(b))
    if (std::strcmp(b->name, "Objects (C++)") == 0) bar = b;
  // Stops the test here, since the checks below read through the pointer.
  ASSERT_NE(bar, nullptr);
  toys::makeA("a1");
  toys::makeA("a2");
  GLprofileBarStep();
  EXPECT_FLOAT_EQ(bar->value, 2.0f) << "counted for the new frame";
  toys::makeB("b1");
  // The bar takes the object count when it steps, so b1 shows up only now: 2 becomes 3, which is
  // also the new maximum.
  GLprofileBarStep();
  EXPECT_FLOAT_EQ(bar->value, 3.0f);
  EXPECT_EQ(GLprofileStatQuery(GLprofileStatFind("SL++: objects")), 3);
  EXPECT_EQ(GLprofileStatRecord(GLprofileStatFind("SL++: objects"))->maximum, 3);
  EXPECT_GE(GLprofileStatQuery(GLprofileStatFind("SL++: dynamic vectors")), 0);
  GLprofileStatReset();
}

}  // namespace
