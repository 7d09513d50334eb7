// Touch calls of moving bodies: touch-only objects every frame of contact, level entities once per contact (again
// after five frames apart), pass-through and filter-decided entities, two bodies; and scripts that kill objects.
#include "game/physics/moves.h"
#include "game/physics/physics.h"
#include "level/xlev1_entity.h"
#include "motion_fixture.h"
#include "tools/lib/level/lev1_motion_fixtures.h"

namespace {

using motiontest::calls;
using motiontest::onCall;
using tools::kLev1MotionFloor;
using Calls = std::vector<std::string>;

void touchWalk(o_base* b, const CXvec3& v) {
  b->flags |= 0x100;
  GLwordVec(b, 42) = v;
}

// The log holds the pair, in this order, at least once (every sweep of the frame that meets the object calls it).
void expectPairs(const Calls& pair) {
  ASSERT_FALSE(calls().empty());
  ASSERT_EQ(calls().size() % 2, 0u);
  for (size_t i = 0; i < calls().size(); i += 2) {
    EXPECT_EQ(calls()[i], pair[0]);
    EXPECT_EQ(calls()[i + 1], pair[1]);
  }
}

class MotionTouches : public MotionWorld {
 protected:
  // Frames until the log holds something, at most n; the frames it took.
  int untilCalled(int n) {
    for (int i = 0; i < n; ++i) {
      frame();
      if (!calls().empty()) return i;
    }
    return n;
  }
};

TEST_F(MotionTouches, TouchOnlyObjectNeverBlocksAndIsTouchedEachFrame) {
  load(tools::lev1MotionRoom());
  o_mbody* ghost = body({8, kLev1MotionFloor, 8}, "ghost", kBaseTouchOnly);
  o_mbody* b = body({5, kLev1MotionFloor, 8}, "body");
  frames(3);
  touchWalk(b, {3, 0, 0});
  ASSERT_LT(untilCalled(60), 60);
  expectPairs({"ghost.touchedObject(body)", "body.touchedObject(ghost)"});
  calls().clear();
  frame();
  expectPairs({"ghost.touchedObject(body)", "body.touchedObject(ghost)"});
  frames(60);
  EXPECT_GT(b->position.x, ghost->position.x + 1) << "walked through";
}

TEST_F(MotionTouches, TwoBodiesTouchEachOtherAndBlock) {
  load(tools::lev1MotionRoom());
  body({8, kLev1MotionFloor, 8}, "other");
  o_mbody* b = body({5, kLev1MotionFloor, 8}, "body");
  frames(3);
  touchWalk(b, {3, 0, 0});
  ASSERT_LT(untilCalled(60), 60);
  expectPairs({"body.touchedObject(other)", "other.touchedObject(body)"});
  frames(30);
  EXPECT_LT(b->entry.max.x, 7.65f) << "the other body blocks";
}

TEST_F(MotionTouches, LevelEntityContactCallsByKind) {
  const struct {
    const char* what;
    uint32_t flags;
    bool blocks;
    Calls first;
  } cases[] = {
      {"solid: once, body first", 0, true, {"body.touchedEntity(door)", "door.touchedObject(body)"}},
      {"pass-through: once, entity first",
       kLev1EntityPassThrough,
       false,
       {"door.touchedObject(body)", "body.touchedEntity(door)"}},
      {"filter-decided: blocks, entity first",
       kLev1EntityByFilter,
       true,
       {"door.touchedObject(body)", "body.touchedEntity(door)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    load(tools::lev1MotionEntities());
    o_mmover* door = mover("slide", "door");
    door->flags |= c.flags;
    o_mbody* b = body({7, kLev1MotionFloor, 3}, "body");
    // A filter-decided entity hears of bodies within its touch margin already: before the walk.
    frames(3);
    touchWalk(b, {2, 0, 0});
    ASSERT_LT(untilCalled(60), 60);
    EXPECT_EQ(calls(), c.first);
    calls().clear();
    frames(60);
    if (c.blocks) {
      EXPECT_LT(b->entry.max.x, 9.01f);
      EXPECT_TRUE(calls().empty()) << "pressing on: no new contact";
    } else {
      EXPECT_GT(b->position.x, 10.0f) << "walked through";
    }
    GLslcppDestroyAllObjects();
    SL_collect();
    calls().clear();
  }
}

TEST_F(MotionTouches, EntityIsTouchedAgainOnlyAfterFiveFramesApart) {
  load(tools::lev1MotionEntities());
  o_mmover* door = mover("slide", "door");
  o_mbody* b = body({7, kLev1MotionFloor, 3}, "body");
  frames(3);
  touchWalk(b, {2, 0, 0});
  ASSERT_LT(untilCalled(60), 60);
  const int contacts[] = {3, 8};  // frames spent away before walking in again
  const bool again[] = {false, true};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(contacts[i]);
    touchWalk(b, {-4, 0, 0});
    frame();
    touchWalk(b, {0, 0, 0});
    frames(contacts[i] - 1);
    calls().clear();
    touchWalk(b, {4, 0, 0});
    frames(3);
    EXPECT_EQ(!calls().empty(), again[i]);
  }
  (void)door;
}

TEST_F(MotionTouches, ScriptThatKillsDuringTheMotionPass) {
  const struct {
    const char* what;
    const char* method;
    bool killSelf;
  } cases[] = {
      {"touch kills the mover", "touchedObject", true},
      {"touch kills the other", "touchedObject", false},
      {"animate kills itself", "animate", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    load(tools::lev1MotionRoom());
    o_mbody* other = body({8, kLev1MotionFloor, 8}, "other");
    o_mbody* b = body({5, kLev1MotionFloor, 8}, "body");
    o_mbody* after = body({3, kLev1MotionFloor, 3}, "after");
    frames(3);
    touchWalk(b, {3, 0, 0});
    const uint32_t bh = SL_handle(b), oh = SL_handle(other);
    const std::string method = c.method;
    const bool killSelf = c.killSelf;
    onCall() = [&](TXslObject* self, const std::string& m, TXslObject*) {
      if (m != method || motiontest::nameOf(self) != "body") return;
      TXslObject* victim = SL_resolve(killSelf ? bh : oh);
      if (victim) SL_die(victim);
    };
    calls().clear();
    motiontest::animates().clear();
    frames(40);
    EXPECT_EQ(SL_resolve(killSelf ? bh : oh), nullptr);
    // The object created after the dead one still got its animate calls.
    EXPECT_GE(motiontest::animates()["after"], 40);
    onCall() = nullptr;
    (void)after;
    GLslcppDestroyAllObjects();
    SL_collect();
  }
}

// The room with a pass-through curtain (x 6..6.4) and a solid wall entity (x 6..6.5) sharing the curtain's front
// face, so that a sweep meets both at the same fraction, the curtain first.
tools::Lev1Builder curtainAndWall() {
  tools::Lev1Builder b = tools::lev1MotionRoom();
  b.addEntity({.className = "func_door",
               .props = {{"targetname", "curtain"}},
               .geometry = tools::lev1BoxPlanes({6, -7.5f, 0.5f}, {6.4f, kLev1MotionFloor, 15.5f}),
               .material = "metal"});
  b.addEntity({.className = "func_door",
               .props = {{"targetname", "wall"}},
               .geometry = tools::lev1BoxPlanes({6, -7.5f, 0.5f}, {6.5f, kLev1MotionFloor, 15.5f}),
               .material = "metal"});
  return b;
}

TEST_F(MotionTouches, TouchThatKillsTheWallBehindAPassThroughEntity) {
  const struct {
    const char* what;
    bool shot;
    const char* touch;
  } cases[] = {{"a shot", true, "touchedShot"}, {"a walking body", false, "touchedObject"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    load(curtainAndWall());
    o_mmover* curtain = mover("curtain", "curtain");
    curtain->flags |= kLev1EntityPassThrough;
    const uint32_t wall = SL_handle(mover("wall", "wall"));
    const std::string touch = c.touch;
    onCall() = [&](TXslObject* self, const std::string& m, TXslObject*) {
      if (m != touch || motiontest::nameOf(self) != "curtain") return;
      if (TXslObject* w = SL_resolve(wall)) SL_die(w);
    };
    calls().clear();
    float before = 0;
    if (c.shot) {
      // 1 unit a frame, from x 3.5: the frame from 5.5 to 6.5 meets curtain and wall half way.
      o_mshot* s = shot({3.5f, -4, 8}, {50, 0, 0}, "shot");
      frames(2);
      for (int i = 0; i < 5 && calls().empty(); ++i) {
        before = s->position.x;
        frame();
      }
      EXPECT_EQ(SL_resolve(wall), nullptr) << "the touch killed the wall";
      EXPECT_NEAR(s->position.x, before + 1, 0.001f) << "the shot went on through where the wall was";
    } else {
      o_mbody* b = body({4.5f, kLev1MotionFloor, 8}, "body");
      frames(3);
      touchWalk(b, {3, 0, 0});
      ASSERT_LT(untilCalled(60), 60);
      EXPECT_EQ(SL_resolve(wall), nullptr) << "the touch killed the wall";
      frames(40);
      EXPECT_GT(b->entry.min.x, 6.5f) << "walked on through where the wall was";
    }
    for (const std::string& call : calls()) EXPECT_EQ(call.find("(wall)"), std::string::npos) << call;
    onCall() = nullptr;
    GLslcppDestroyAllObjects();
    SL_collect();
    calls().clear();
  }
}

TEST_F(MotionTouches, RestoredEntityForgetsItsTouchedList) {
  load(tools::lev1MotionEntities());
  o_mmover* door = mover("slide", "door");
  o_mbody* b = body({7, kLev1MotionFloor, 3}, "body");
  frames(3);
  touchWalk(b, {2, 0, 0});
  ASSERT_LT(untilCalled(60), 60);
  ASSERT_GT(door->touched.size(), 0);
  SL_call(door, slot_initAfterLoad);  // as after loading a saved world
  EXPECT_EQ(door->touched.size(), 0);
}

}  // namespace
