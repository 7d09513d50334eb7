// Shots under the motion pass against walls and glass: no shot passes a wall at any speed or step (thick and thin
// walls, straight or bouncing into a corner); a shot carried out of the level is gone the next frame; a rocket
// that breaks a pane flies on and ignores plain level hits for half a second, then dies with its impact.
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/physics/physics.h"
#include "game/scripts/shots/sl_quelm_rocket.h"
#include "game/scripts/world/sl_initexit.h"
#include "game/natives/sl_splitter.h"
#include "motion_fixture.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "tools/lib/level/lev1_motion_fixtures.h"

// A rocket whose impact hook writes the log.
struct o_test_walls_rocket : o_quelm_rocket {};

namespace {

std::vector<std::string>& events() {
  static std::vector<std::string> e;
  return e;
}

void fB_walls_rocket_aufprall(o_test_walls_rocket*) { events().push_back("aufprall"); }
void onWallPiece(uint32_t, r_vector&, r_vector&) { events().push_back("piece"); }

void registerShotWallsClasses() {
  if (GLslcppClassFind(GLcrc32("test_walls_rocket"))) return;
  SLclass<o_test_walls_rocket, o_quelm_rocket>("test_walls_rocket", 1)
      .method<&fB_walls_rocket_aufprall>(slot_quelm_rocket_mache_aufprall)
      .slots(kQuelmRocketSlots)
      .add();
}

class MotionShotWalls : public MotionWorld {
 protected:
  void SetUp() override {
    MotionWorld::SetUp();
    GLgameAddHostClasses();
    GLslcppInit();
    static const bool added = (GLslcppAddClassRegistrar(&registerShotWallsClasses), true);
    (void)added;
    events().clear();
    gamePieceFunction_ = SL_getfunction<TXsplitterFunc>(kQuelmShotSplitFunction);
    SL_setfunction<TXsplitterFunc>(kQuelmShotSplitFunction, &onWallPiece);
  }
  // The pieces' function is the process's: the game's goes back for the tests that follow.
  void TearDown() override {
    if (gamePieceFunction_) SL_setfunction<TXsplitterFunc>(kQuelmShotSplitFunction, gamePieceFunction_);
    MotionWorld::TearDown();
  }

 private:
  TXsplitterFunc* gamePieceFunction_ = nullptr;
};

TEST_F(MotionShotWalls, NoShotPassesAWallAtAnySpeedOrStep) {
  const struct {
    const char* what;
    bool thin;
    bool corner;
  } levels[] = {
      {"thick walls, straight", false, false},
      {"thick walls, bouncing into a corner", false, true},
      {"thin walls, straight", true, false},
      {"thin walls, bouncing into a corner", true, true},
  };
  for (const auto& l : levels) {
    for (const float speed : {1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f}) {
      for (const uint32_t ms : {20u, 100u}) {
        SCOPED_TRACE(std::string(l.what) + " at " + std::to_string(speed) + " u/s, " + std::to_string(ms) + " ms");
        // The thin rooms span x 0..16 (two rooms), y -4..0, z 0..8; the motion room x, z 0.5..15.5, y -7.5..-0.5.
        load(l.thin ? tools::lev1ThinRooms() : tools::lev1MotionRoom({.gravity = 0}));
        const float lo = l.thin ? 0.0f : 0.5f;
        const CXvec3 start = l.thin ? CXvec3{4, -2, 4} : CXvec3{4, -4, 4};
        const CXvec3 v = l.corner ? CXvec3{-speed, 0, -speed * 0.7f} : CXvec3{-speed, 0, 0};
        o_mshot* s = shot(start, v, "shot", l.corner ? kShotBounces : 0);
        for (int f = 0; f < 40; ++f) {
          frame(ms);
          ASSERT_NE(SL_resolve(SL_handle(s)), nullptr);
          ASSERT_GT(s->position.x, lo) << "frame " << f;
          ASSERT_GT(s->position.z, lo) << "frame " << f;
        }
        GLslcppDestroyAllObjects();
        SL_collect();
      }
    }
  }
}

TEST_F(MotionShotWalls, AShotCarriedOutOfTheLevelIsGoneTheNextFrame) {
  load(tools::lev1MotionRoom({.gravity = 0}));
  o_mshot* inside = shot({8, -4, 8}, {0, 0, 0}, "inside");
  o_mshot* outside = shot({8, -4, 8}, {0, 0, 0}, "outside");
  const uint32_t hi = SL_handle(inside), ho = SL_handle(outside);
  frame();
  const CXvec3 away{0, 0, -40};  // beyond the room's wall, in no block
  outside->position += away, outside->entry.min += away, outside->entry.max += away;
  frame();
  EXPECT_EQ(SL_resolve(ho), nullptr);
  EXPECT_NE(SL_resolve(hi), nullptr) << "a shot resting inside stays";
}

TEST_F(MotionShotWalls, ARocketBreaksAPaneAndIgnoresPlainLevelHitsForHalfASecond) {
  // The pane spans z 7.9..8.1, the wall behind it lies at z 15.5.
  load(tools::lev1Pane());
  auto* r = SL_new<o_test_walls_rocket>(r_vector{8, -4, 7.85f}, static_cast<TXslObject*>(nullptr),
                                        static_cast<TXslObject*>(nullptr), 0);
  const uint32_t h = SL_handle(r);
  auto hitAt = [&](float z) {
    r->position = {8, -4, z};
    SL_call(r, slot_baseshot_touchedLevel);
  };
  const float cracked = float(clock_.milliseconds()) * 0.001f;
  hitAt(7.85f);
  EXPECT_NEAR(r->nextCrackTime, cracked + 0.5f, 1e-3f) << "the pane within 6 broke";
  EXPECT_EQ(r->stateCrc, kSlStartCrc) << "flies on through what it broke";
  EXPECT_TRUE(events().empty() || events().back() != "aufprall");
  clock_.advance(400);
  hitAt(15.4f);
  EXPECT_EQ(r->stateCrc, kSlStartCrc) << "a wall within half a second is ignored";
  clock_.advance(200);
  hitAt(15.4f);
  EXPECT_EQ(r->stateCrc, GLcrc32("death"));
  EXPECT_EQ(std::count(events().begin(), events().end(), "aufprall"), 1) << "dies with its impact";
  frame();
  EXPECT_EQ(SL_resolve(h), nullptr);
}

}  // namespace
