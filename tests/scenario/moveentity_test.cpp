// Moving level entities: lifts carry what stands on them, doors push or go back and crush, entities that do not
// collide move through bodies, tiny moves do nothing, and every object is carried once per move.
#include "game/physics/moveentity.h"

#include <algorithm>
#include <cmath>

#include "game/physics/moves.h"
#include "game/physics/physics.h"
#include "level/xlev1_cd.h"
#include "level/xlev1_entity.h"
#include "motion_fixture.h"
#include "tools/lib/level/lev1_motion_fixtures.h"

namespace {

using motiontest::calls;
using tools::kLev1MotionFloor;
using Calls = std::vector<std::string>;

class MovingEntities : public MotionWorld {
 protected:
  bool moveBy(o_mmover* m, const CXvec3& delta) {
    return f_baseentity_moveEntity(m, m->pivot, m->angle, m->position + delta);
  }
  int count(const std::string& call) const { return int(std::count(calls().begin(), calls().end(), call)); }
};

TEST_F(MovingEntities, LiftCarriesAStandingBody) {
  const struct {
    const char* what;
    float step;  // per frame, upwards
  } cases[] = {{"slow", 0.05f}, {"faster than the step-up", 0.8f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    load(tools::lev1MotionEntities());
    o_mmover* lift = mover("lift", "lift");
    o_mbody* b = body({3.5f, -1.0f, 3.5f}, "body");
    frames(10);
    ASSERT_NEAR(b->entry.max.y, -1.0f, 0.05f) << "standing on the lift";
    for (int i = 0; i < 5; ++i) {
      calls().clear();
      ASSERT_TRUE(moveBy(lift, {0, -c.step, 0}));
      EXPECT_EQ(count("lift.getBaseMove(body)"), 1) << "carried once";
      frame();
      ASSERT_TRUE(clear(b));
    }
    const float top = -1.0f - 5 * c.step;
    EXPECT_NEAR(b->entry.max.y, top, 0.1f) << "rode up with the lift";
    GLslcppDestroyAllObjects();
    SL_collect();
  }
}

TEST_F(MovingEntities, DoorThatCannotPlaceABodyGoesBackAndCrushes) {
  const struct {
    int crush;
    Calls damage;
  } cases[] = {{100, {"body.inflictDamage(null, 2, -1)"}}, {130, {"body.inflictDamage(null, 2.6, -1)"}}, {0, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.crush);
    load(tools::lev1MotionEntities());
    o_mmover* door = mover("slide", "door");
    door->damage = c.crush;
    o_mbody* b = body({1.0f, kLev1MotionFloor, 3}, "body");  // against the wall at x = 0.5
    frames(5);
    const CXvec3 before = door->position;
    const CXvec3 bodyAt = b->position;
    calls().clear();
    SL_curdeltatime = 0.02f;
    EXPECT_FALSE(moveBy(door, {-8, 0, 0}));
    EXPECT_EQ(door->position, before) << "back where it was";
    Calls damage;
    for (const std::string& call : calls())
      if (call.find("inflictDamage") != std::string::npos) damage.push_back(call);
    EXPECT_EQ(damage, c.damage);
    EXPECT_EQ(b->position, bodyAt);
    // Collision finds the door where it is again at once.
    EXPECT_EQ(GLlev1CDellipseInLevel(*pLoaded, {9.25f, -4, 3}, {0.1f, 0.1f, 0.1f}, 0), door->index);
    GLslcppDestroyAllObjects();
    SL_collect();
  }
}

TEST_F(MovingEntities, EntitiesThatDoNotCollideMoveThroughBodies) {
  const uint32_t kinds[] = {kLev1EntityPassThrough, kLev1EntityNotSolid};
  for (const uint32_t flags : kinds) {
    SCOPED_TRACE(flags);
    load(tools::lev1MotionEntities());
    o_mmover* door = mover("slide", "door");
    door->flags |= flags;
    door->damage = 100;
    o_mbody* b = body({1.0f, kLev1MotionFloor, 3}, "body");
    frames(5);
    const CXvec3 bodyAt = b->position;
    calls().clear();
    EXPECT_TRUE(moveBy(door, {-8, 0, 0}));
    EXPECT_NEAR(door->position.x, -8 + 9.25f, 0.01f);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(b->position, bodyAt);
    GLslcppDestroyAllObjects();
    SL_collect();
  }
}

TEST_F(MovingEntities, MoveBelowAThousandthDoesNothing) {
  load(tools::lev1MotionEntities());
  o_mmover* lift = mover("lift", "lift");
  body({3.5f, -1.0f, 3.5f}, "body");
  frames(5);
  const CXvec3 at = lift->position;
  calls().clear();
  EXPECT_TRUE(moveBy(lift, {0, -0.0009f, 0.0009f}));
  EXPECT_EQ(lift->position, at);
  EXPECT_TRUE(calls().empty());
}

TEST_F(MovingEntities, RotatingDoorPushesABodyToAFreePlace) {
  load(tools::lev1MotionEntities());
  o_mmover* door = mover("turn", "door");
  // A cube body just beyond the door's far end.
  o_mbody* b = body({13.6f, kLev1MotionFloor, 11.95f}, "body", 0, motiontest::kCubeModel);
  frames(5);
  const CXvec3 at = b->position;
  ASSERT_TRUE(clear(b));
  // The turn that swings the far end (x 14) towards +z.
  const float turn = -1;
  int turned = 0;
  for (int i = 0; i < 10; ++i) {
    turned += f_baseentity_moveEntity(door, door->pivot, door->angle + CXvec3{0, turn, 0}, door->position);
    ASSERT_TRUE(clear(b)) << "step " << i;
  }
  EXPECT_GE(turned, 3) << "the door got past the body";
  EXPECT_GT(std::fabs(b->position.z - at.z) + std::fabs(b->position.x - at.x), 0.05f) << "pushed";
}

// A script that makes an entity its own owner, or the owner of one of its ancestors, must not turn the child links
// into a loop; links that loop anyway (a corrupt or hand-made tree) must not send the move into endless recursion.
TEST_F(MovingEntities, OwnerLinksThatWouldLoopAreRefused) {
  load(tools::lev1MotionEntities());
  o_mmover* door = mover("slide", "door");
  o_mmover* lift = mover("lift", "lift");
  SL_call(door, slot_entity_setOwner, static_cast<TXslObject*>(door));
  EXPECT_EQ(door->parent.get(), nullptr) << "its own owner";
  EXPECT_EQ(door->firstChild.get(), nullptr);
  SL_call(lift, slot_entity_setOwner, static_cast<TXslObject*>(door));
  ASSERT_EQ(lift->parent.get(), door);
  SL_call(door, slot_entity_setOwner, static_cast<TXslObject*>(lift));
  EXPECT_EQ(door->parent.get(), nullptr) << "the owner of its own owner";
  EXPECT_EQ(lift->firstChild.get(), nullptr);
  SL_call(lift, slot_entity_removeOwner);
  EXPECT_TRUE(moveBy(door, {-0.5f, 0, 0}));
}

TEST_F(MovingEntities, ChildLinksThatLoopStopTheBoxWalk) {
  load(tools::lev1MotionEntities());
  o_mmover* door = mover("slide", "door");
  o_mmover* lift = mover("lift", "lift");
  const struct {
    const char* what;
    o_entity *doorChild, *liftChild;
  } cases[] = {{"itself", door, nullptr}, {"through a child", lift, door}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    door->firstChild = c.doorChild;
    lift->firstChild = c.liftChild;
    const CXvec3 at = door->position;
    EXPECT_TRUE(moveBy(door, {-0.5f, 0, 0}));
    EXPECT_NEAR(door->position.x, at.x - 0.5f, 0.001f);
    door->firstChild = nullptr;
    lift->firstChild = nullptr;
  }
}

}  // namespace
