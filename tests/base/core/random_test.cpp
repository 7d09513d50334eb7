// The project random generator's play-back seam: the values given come first, then the seeded sequence goes on
// where it stood; a new play-back replaces the rest of the old.
#include <gtest/gtest.h>

#include <vector>

#include "core/xrandom.h"

namespace random_test {

TEST(RandomPlayBack, GivenValuesComeFirstClampedThenTheSequenceResumesWhereItStood) {
  GLrandomSeed(7);
  const int first = GLrandom(), second = GLrandom(), third = GLrandom();
  GLrandomSeed(7);
  EXPECT_EQ(GLrandom(), first);
  const std::vector<int> values{5, 40000, -3};
  GLrandomPlayBack(values);
  EXPECT_EQ(GLrandom(), 5);
  EXPECT_EQ(GLrandom(), kRandomMax);
  EXPECT_EQ(GLrandom(), 0);
  EXPECT_EQ(GLrandom(), second) << "the played values do not move the sequence";
  EXPECT_EQ(GLrandom(), third);
}

TEST(RandomPlayBack, ANewPlayBackReplacesWhatIsLeftAndAnEmptyOneEndsIt) {
  GLrandomSeed(3);
  const int first = GLrandom();
  GLrandomSeed(3);
  GLrandomPlayBack(std::vector<int>{1, 2});
  EXPECT_EQ(GLrandom(), 1);
  GLrandomPlayBack(std::vector<int>{9});
  EXPECT_EQ(GLrandom(), 9);
  GLrandomPlayBack(std::vector<int>{4});
  GLrandomPlayBack({});
  EXPECT_EQ(GLrandom(), first);
}

}  // namespace random_test
