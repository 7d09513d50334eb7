// Force-field natives: a field added empty, filled, found, tested and removed by slot; the full table; slots
// out of range and free slots doing nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "level/xforcefield.h"
#include "natives/xsl_natives.h"
#include "support/log_capture.h"

namespace {

class ForcefieldNatives : public ::testing::Test {
 protected:
  // The field box runs from 0 to 100 on each axis, so the centres used in these tests (20, 50 and
  // 80) lie well inside it.
  void SetUp() override { GLforcefieldInit({0, 0, 0}, {100, 100, 100}); }
  void TearDown() override { GLforcefieldExit(); }
  testsupport::LogCapture capture;
};

// A cube of half size 5 around (x, 50, 50) that pushes by 2 along y. At x = 50 it covers 45 to 55,
// so a point at 60 is outside, and the fields at 20, 50 and 80 do not overlap.
TXforcefield pushUp(float x) {
  TXforcefield f{};
  f.centre[0] = x, f.centre[1] = 50, f.centre[2] = 50;
  f.half[0] = f.half[1] = f.half[2] = 5;
  f.force[1] = 2;
  f.additive = 1;
  return f;
}

TEST_F(ForcefieldNatives, AddFillFindAndRemoveBySlot) {
  const int slot = fA_forcefieldadd();
  ASSERT_EQ(slot, 0);
  TXforcefield got;
  // Filled with a pattern first, so the comparison only holds if the native writes every byte of
  // the record.
  std::memset(&got, 0x7F, sizeof got);
  fC_forcefieldget(slot, got);
  const TXforcefield empty{};
  EXPECT_EQ(std::memcmp(&got, &empty, sizeof got), 0) << "a new field is empty";
  r_vector at{50, 50, 50};
  EXPECT_EQ(fB_forcefieldfind(at), -1) << "an empty field pushes nothing and is not found";

  fC_forcefieldset(slot, pushUp(50));
  fC_forcefieldget(slot, got);
  EXPECT_EQ(got.force[1], 2.0f);
  EXPECT_EQ(got.half[0], 5.0f);
  EXPECT_EQ(fC_forcefieldin(slot, at), 1);
  EXPECT_EQ(fB_forcefieldfind(at), slot);
  // The query starts from a zero force, so the 2 can only come from the field just set.
  CXvec3 force{0, 0, 0};
  GLforcefieldQuery({50, 50, 50}, force);
  EXPECT_EQ(force.y, 2.0f);
  r_vector outside{60, 50, 50};
  EXPECT_EQ(fC_forcefieldin(slot, outside), 0);

  // Moving the field by its record moves its grid box with it.
  fC_forcefieldset(slot, pushUp(20));
  // The old place must be given up as well: the field now covers 15 to 25, and 50 is no longer in
  // it.
  EXPECT_EQ(fC_forcefieldin(slot, at), 0);
  r_vector moved{20, 50, 50};
  EXPECT_EQ(fB_forcefieldfind(moved), slot);

  const int second = fA_forcefieldadd();
  EXPECT_EQ(second, 1);
  fB_forcefieldremove(slot);
  EXPECT_EQ(fC_forcefieldin(slot, moved), 0);
  EXPECT_EQ(fB_forcefieldfind(moved), -1);
  std::memset(&got, 0x7F, sizeof got);
  fC_forcefieldget(slot, got);
  // Both components still hold the memset pattern. Had the removed field been copied out, they
  // would differ, with 2 against 0.
  EXPECT_EQ(got.force[1], got.force[0]) << "a free slot leaves the record alone";
  // Slot 1 is still in use, so a removal in the middle of the table leaves a gap that the next add
  // fills.
  EXPECT_EQ(fA_forcefieldadd(), slot) << "a removed slot is taken again";
}

TEST_F(ForcefieldNatives, FullTableGivesMinusOneAndLogs) {
  for (int i = 0; i < kForcefieldSlots; ++i) ASSERT_EQ(fA_forcefieldadd(), i);
  // Cleared so that the message must come from the one add that fails.
  capture.clear();
  EXPECT_EQ(fA_forcefieldadd(), -1);
  EXPECT_TRUE(capture.contains("slots in use"));
}

TEST_F(ForcefieldNatives, SlotsOutOfRangeDoNothingAndLog) {
  const int slot = fA_forcefieldadd();
  fC_forcefieldset(slot, pushUp(50));
  r_vector at{50, 50, 50};
  const TXforcefield other = pushUp(80);
  // Just below and just above the table, then two extremes: 1 << 30 times the record size does not
  // fit in 32 bits, so the range must be checked before any address is worked out.
  for (const int bad : {-1, kForcefieldSlots, 1 << 30, int(0x80000000u)}) {
    struct Case {
      const char* what;
      std::function<int()> call;
    };
    const Case cases[] = {
        {"get",
         [&] {
           // The record starts with centre 80; the result is 1 if the native overwrote it, so the
           // common check for 0 means untouched.
           TXforcefield f = other;
           fC_forcefieldget(bad, f);
           return int(f.centre[0] != 80);
         }},
        {"set",
         [&] {
           fC_forcefieldset(bad, other);
           return 0;
         }},
        {"remove",
         [&] {
           fB_forcefieldremove(bad);
           return 0;
         }},
        {"in", [&] { return fC_forcefieldin(bad, at); }},
    };
    for (const Case& c : cases) {
      capture.clear();
      EXPECT_EQ(c.call(), 0) << c.what << " " << bad;
      EXPECT_TRUE(capture.contains("out of 0..99")) << c.what << " " << bad;
    }
  }
  EXPECT_EQ(fB_forcefieldfind(at), slot) << "the live field is untouched";
  EXPECT_EQ(fC_forcefieldin(slot, at), 1);
  // A free slot in range: nothing happens.
  fC_forcefieldset(7, other);
  // Slot 7 was never added. Had the set gone through, the field at 80 would be found at this
  // point.
  r_vector there{80, 50, 50};
  EXPECT_EQ(fB_forcefieldfind(there), -1);
  EXPECT_EQ(fC_forcefieldin(7, there), 0);
}

}  // namespace
