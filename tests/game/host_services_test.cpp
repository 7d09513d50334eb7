// Host services scripts call: temporary BIT items dropped once (by shots that own one), and the log line hook.
#include "core/xmem.h"
#include "game/natives/sl_func.h"
#include "game_fixture.h"

namespace {

// Follows temporary items through the memory cache and the counter of temporary items, two shared
// states that have to change together, and checks that a log line reaches the fixture's log.
class HostServices : public GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    GLmemInit(1024 * 1024);
    GLgameTemporaryItems() = 0;
  }
  // The world goes first, while the heap still stands, since a dying shot can free a cached item.
  void TearDown() override {
    GameWorld::TearDown();
    GLmemExit();
  }
};

TEST_F(HostServices, TemporaryItemsAreDroppedOnceAndUnknownOnesChangeNothing) {
  GLmemAlloc(64, 0x9100, 0);
  // Set by hand to match the one item just allocated.
  GLgameTemporaryItems() = 1;
  fB_freetemporarybit(0x9200);
  EXPECT_EQ(GLgameTemporaryItems(), 1) << "an id not cached changes nothing, the count included";
  EXPECT_NE(GLmemFind(0x9100, 0), nullptr);

  auto* shot = SL_new<o_baseshot>(0x9100, r_vector{0, 0, 0});
  shot->flags |= kShotTemporaryModel;
  SL_die(shot);
  EXPECT_EQ(GLmemFind(0x9100, 0), nullptr) << "the shot's temporary model goes with it";
  EXPECT_EQ(GLgameTemporaryItems(), 0);
  fB_freetemporarybit(0x9100);
  EXPECT_EQ(GLgameTemporaryItems(), 0) << "freed once";
}

TEST_F(HostServices, LogLinesGoToTheHook) {
  SLstr<32> text;
  text = "hello";
  fC_writelog(1, *text.s());
  EXPECT_EQ(gametest::log(), std::vector<std::string>{"hello"});
}

}  // namespace
