// The projectile base under the motion pass: a shot through two bodies in one move damages both and dies at its
// next logic step; a shot that meets its owner again does nothing to it; a level hit next to a breakable pane breaks
// it into single pieces with one sound and the shot dies; a wall hit far from any pane only ends the shot.
#include <algorithm>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/physics/physics.h"
#include "game/scripts/shots/sl_quelm_rocket.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/natives/sl_splitter.h"
#include "motion_fixture.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "tools/lib/level/lev1_motion_fixtures.h"

// A body that asks a shot for its damage when it is hit, as every target does.
struct o_qstarget : o_base {};

namespace {

std::vector<std::string>& hits() {
  static std::vector<std::string> h;
  return h;
}
std::vector<float>& pieces() {
  static std::vector<float> p;
  return p;
}

void fC_qstarget_touchedShot(o_qstarget* self, TXslObject* shot) {
  const char* state = shot->stateCrc == GLcrc32("death") ? " dying" : " flying";
  hits().push_back(motiontest::nameOf(self) + " " + std::to_string(SL_call(shot, slot_quelm_shot_get_damage, 1)) +
                   state);
}

void onPiece(uint32_t, r_vector&, r_vector&) { pieces().push_back(1); }

void registerTargets() {
  SLregisterQuelmShot();
  SLregisterQuelmRocket();
  SLclass<o_qstarget, o_base>("qstarget", 2).method<&fC_qstarget_touchedShot>(slot_base_touchedShot).add();
}

class MotionQuelmShot : public MotionWorld {
 protected:
  void SetUp() override {
    MotionWorld::SetUp();
    static const bool added = (GLslcppAddClassRegistrar(&registerTargets), true);
    (void)added;
    hits().clear();
    pieces().clear();
    SL_setfunction<TXsplitterFunc>(kQuelmShotSplitFunction, &onPiece);
  }
  o_qstarget* target(const CXvec3& feet, const std::string& n) {
    auto* t = SL_new<o_qstarget>(int(motiontest::kBodyModel), r_vector{feet.x, feet.y, feet.z}, 0);
    motiontest::name(t, n);
    return t;
  }
  o_quelm_shot* fire(const CXvec3& at, const CXvec3& velocity, TXslObject* owner, float damage) {
    auto* s = SL_new<o_quelm_shot>(0, r_vector{at.x, at.y, at.z}, owner);
    GLshotVelocity(s) = velocity;
    s->damage = damage;
    return s;
  }
  // Frames (the motion pass, then every logic step) until the shot is gone; false when it outlives them.
  bool framesUntilGone(int limit) {
    for (int i = 0; i < limit; ++i) {
      frame();
      if (!SL_resolve(handle_)) return true;
    }
    return false;
  }
  uint32_t handle_ = 0;
};

TEST_F(MotionQuelmShot, ThroughTwoBodiesInOneMoveBothAskTheDamageAndTheShotDiesInTheLogicPass) {
  load(tools::lev1MotionRoom({.gravity = 0}));
  target({6, tools::kLev1MotionFloor, 8}, "first");
  target({7.5f, tools::kLev1MotionFloor, 8}, "second");
  o_quelm_shot* s = fire({4, -1.4f, 8}, {200, 0, 0}, nullptr, 7.9f);  // 4 units a frame: both in one move
  handle_ = SL_handle(s);
  GLslcppStepObject(s, clock_.milliseconds());
  frame();
  EXPECT_EQ(hits(), (std::vector<std::string>{"first 7 flying", "second 7 dying"}))
      << "the first hit switches it to death; it still hits the second in the same move";
  EXPECT_EQ(SL_resolve(handle_), nullptr) << "the logic pass of the same frame ends it";
}

TEST_F(MotionQuelmShot, MeetingItsOwnerAgainDoesNothing) {
  load(tools::lev1MotionRoom({.gravity = 0}));
  o_qstarget* owner = target({6, tools::kLev1MotionFloor, 8}, "owner");
  o_quelm_shot* s = fire({4, -1.4f, 8}, {50, 0, 0}, owner, 10);
  handle_ = SL_handle(s);
  SL_call(s, slot_baseshot_touchedObject, static_cast<TXslObject*>(owner));
  EXPECT_EQ(s->stateCrc, kSlStartCrc) << "the owner's touch leaves the shot flying";
  SL_call(s, slot_baseshot_touchedEntity, static_cast<TXslObject*>(nullptr));
  EXPECT_EQ(s->stateCrc, GLcrc32("death"));
}

TEST_F(MotionQuelmShot, ALevelHitBreaksThePaneNearbyIntoSinglePiecesAndEndsTheShot) {
  load(tools::lev1Pane());
  o_qstarget* shooter = target({8, -0.5f, 2}, "shooter");
  handle_ = SL_handle(fire({8, -4, 3}, {0, 0, 50}, shooter, 10));  // 1 unit a frame towards the pane at z 7.9
  EXPECT_TRUE(framesUntilGone(20)) << "the level hit ends the shot";
  EXPECT_FALSE(pieces().empty()) << "the pane within 6 units broke";
}

TEST_F(MotionQuelmShot, AWallFarFromAnyPaneOnlyEndsTheShot) {
  load(tools::lev1Pane());
  handle_ = SL_handle(fire({8, -4, 12}, {0, 0, 50}, nullptr, 10));  // away from the pane, to the wall at z 15.5
  EXPECT_TRUE(framesUntilGone(20));
  EXPECT_TRUE(pieces().empty());
}

TEST_F(MotionQuelmShot, ARocketBreaksThePaneAndFliesOnThroughWhereItStood) {
  load(tools::lev1Pane());
  auto* r = SL_new<o_quelm_rocket>(r_vector{8, -4, 3}, static_cast<TXslObject*>(nullptr),
                                   static_cast<TXslObject*>(nullptr), 0);
  GLshotVelocity(r) = {0, 0, 50};  // 1 unit a frame towards the pane at z 7.9..8.1
  handle_ = SL_handle(r);
  float furthest = 0;
  for (int i = 0; i < 12 && SL_resolve(handle_); ++i) {
    frame();
    if (SL_resolve(handle_)) furthest = std::max(furthest, r->position.z);
  }
  EXPECT_FALSE(pieces().empty()) << "the pane broke";
  EXPECT_GT(furthest, 8.2f) << "the broken pane no longer stops the rocket";
}

}  // namespace
