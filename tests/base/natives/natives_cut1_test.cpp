// Cut-scene native: the player's result as a script flag, for each way a scene ends.
#include <gtest/gtest.h>

#include "base/cutscene/cut1_play_fixture.h"
#include "natives/xsl_natives.h"

namespace {

using namespace cut1test;

class Cut1Native : public Cut1Play {};

TEST_F(Cut1Native, ReturnsThePlayResultAsAFlag) {
  struct Case {
    const char* what;
    uint32_t scene;
    int spaceAt;  // pass to press Space at; -1 none
    int flag;
  } const cases[] = {
      {"played to its end", kScene, -1, 1},
      {"broken off by Space", kScene, 2, 0},
      {"missing, fallback screen shown", kMissingScene, -1, 1},
      {"missing, fallback screen skipped", kMissingScene, 2, 1},
  };
  tools::Cut1Builder b = sceneWithCamera();
  b.frames(10);
  serve(b);
  for (const Case& c : cases) {
    atPass = [&](const TXcut1Pass& p) {
      if (p.pass == c.spaceAt) press(kSpace);
    };
    EXPECT_EQ(fB_cut1play(c.scene), c.flag) << c.what;
  }
}

}  // namespace
