// Doors: touches and delays, waiting open and closing again, staying open, reopening on a body in the way with
// crush damage, a blocked slave holding its master, a way of length 0, turning doors and the closed marker.
#include <cmath>

#include "devices_fixture.h"
#include "game/scripts/world/sl_func_door.h"
#include "level/xlev1_entity.h"

namespace {

using motiontest::calls;
using Props = std::vector<std::pair<std::string, std::string>>;

// A slab across x 9..9.5 from the wall at z 0.5 to z 6, sliding +z by 5.5 (one unit of position a second at speed
// 176).
tools::Lev1Entity slab(const std::string& name, Props props) {
  // Level speeds are in units of 1/32: 176 / 32 = 5.5 a second, which is exactly the slab's way
  // from z 0.5 to 6. The timings in the tests below rest on this.
  props.insert(props.begin(), {{"name", name}, {"angle", "90"}, {"speed", "176"}});
  return deviceEntity("func_door", std::move(props), {9, -7.5f, 0.5f}, {9.5f, -0.5f, 6});
}

// A door elsewhere that only shows whether it was triggered.
tools::Lev1Entity witness(const std::string& name) {
  // Small and away from the slab, so nothing but a trigger can set it moving.
  return deviceEntity("func_door", {{"name", name}, {"angle", "90"}}, {2, -3, 2}, {2.5f, -0.5f, 3});
}

// The brush's displacement from its closed place.
CXvec3 displacement(const o_entity* e) { return e->position + e->pivot; }

class Doors : public DeviceWorld {};

TEST_F(Doors, TouchFiresTargetsAtOnceAndOpensAfterTheDelay) {
  tools::Lev1Builder b = tools::lev1MotionRoom();
  b.addEntity(slab("door", {{"delay", "2"}, {"#17208748", "lamp"}, {"wait", "1"}}));
  b.addEntity(witness("lamp"));
  loadDevices(b);
  auto* door = device<o_func_door>("door");
  auto* lamp = device<o_func_door>("lamp");
  step();
  trigger(door, nullptr, 1);
  EXPECT_EQ(stateOf(lamp), "opening") << "targets fire with the touch";
  EXPECT_EQ(stateOf(door), "wait_opening");
  seconds(1);
  // The lamp is sent closing so that a second firing would be visible: it would turn back to
  // "opening".
  trigger(lamp, nullptr, 5);
  trigger(door, nullptr, 1);  // a touch while waiting does nothing
  EXPECT_EQ(stateOf(lamp), "closeing") << "not fired again";
  EXPECT_EQ(door->position, 0);
  // 2.1 s have now passed since the touch, just beyond the delay of 2 s, so the door has been
  // moving for about 0.1 s.
  seconds(1.1f);
  EXPECT_EQ(stateOf(door), "opening");
  EXPECT_GT(door->position, 0);
  // From here the margins add up: the door arrives about 3 s after the touch and is checked at
  // 3.1, starts closing at about 4 and is checked at 4.2, and is shut at about 5 and checked at
  // 5.3.
  seconds(1);
  EXPECT_EQ(stateOf(door), "open");
  EXPECT_EQ(door->position, 1);
  EXPECT_NEAR(displacement(door).z, 5.5f, 1e-4f);
  seconds(1.1f);
  EXPECT_EQ(stateOf(door), "closeing") << "after waiting one second open";
  seconds(1.1f);
  EXPECT_EQ(stateOf(door), "start");
  EXPECT_EQ(door->position, 0);
  EXPECT_NEAR(displacement(door).z, 0, 1e-4f);
}

TEST_F(Doors, StayingOpenIgnoresTogglesAndClosesOnlyOnClose) {
  tools::Lev1Builder b = tools::lev1MotionRoom();
  b.addEntity(slab("door", {{"wait", "-1"}, {"spawnflags", "2"}}));
  loadDevices(b);
  auto* door = device<o_func_door>("door");
  step();
  trigger(door, nullptr, 4);
  seconds(1.2f);
  EXPECT_EQ(stateOf(door), "stay_open");
  // Each mode gets a frame of its own before the check, so a change that only takes effect in the
  // next step is seen as well.
  for (int mode : {0, 2, 3, 1}) {
    trigger(door, nullptr, mode);
    step();
    EXPECT_EQ(stateOf(door), "stay_open") << "mode " << mode;
  }
  trigger(door, nullptr, 5);
  EXPECT_EQ(stateOf(door), "closeing");
  seconds(1.2f);
  EXPECT_EQ(stateOf(door), "start");
}

TEST_F(Doors, ClosingOnABodyReopensAndCrushesByFrameTime) {
  tools::Lev1Builder b = tools::lev1MotionRoom();
  b.addEntity(slab("door", {{"spawnflags", "1"}, {"damage", "100"}, {"wait", "-1"}}));
  loadDevices(b);
  auto* door = device<o_func_door>("door");
  EXPECT_EQ(stateOf(door), "stay_open") << "starts open";
  // The closing slab's front edge runs from z 6 down to 0.5, so a body at z 1.5 is met shortly
  // before the door would shut.
  o_mbody* pawn = body({9.25f, tools::kLev1MotionFloor, 1.5f}, "pawn");  // between the door and the jamb
  steps(5);
  // Drops the calls recorded so far, so a crush found below belongs to this closing.
  calls().clear();
  trigger(door, nullptr, 5);
  bool reopened = false;
  // The limit of 150 frames is 3 s at 20 ms each, well over the one second a free closing takes.
  for (int i = 0; i < 150 && !reopened; ++i) {
    step();
    reopened = stateOf(door) == "opening";
  }
  EXPECT_TRUE(reopened);
  // The door turned round on the way and did not first reach its closed end.
  EXPECT_GT(door->position, 0);
  bool crushed = false;
  // Damage is scaled by the frame time: 100 a second times 0.02 s gives 2 for the frame.
  for (const std::string& c : calls()) crushed |= c == "pawn.inflictDamage(null, 2, -1)";
  EXPECT_TRUE(crushed) << "100 a second over a 20 ms frame";
  EXPECT_NEAR(pawn->position.z, 1.5f, 0.5f) << "left where it stood";
}

TEST_F(Doors, ABlockedSlaveStopsItsMasterWhoseBrushStandsWhereItsPositionSays) {
  tools::Lev1Builder b = tools::lev1MotionRoom();
  b.addEntity(slab("master", {}));
  // The slave slides +z towards the far wall (z 15.5) with a body in between.
  b.addEntity(deviceEntity("func_door", {{"name", "slave"}, {"angle", "90"}, {"master", "master"}, {"speed", "160"}},
                           {3, -7.5f, 8}, {3.5f, -0.5f, 13}));
  loadDevices(b);
  auto* master = device<o_func_door>("master");
  auto* slave = device<o_func_door>("slave");
  // The master holds the link to its slave, and it has to be in place before the trigger, which
  // travels the other way, from slave to master.
  ASSERT_EQ(master->nextSlave.get(), static_cast<o_entity*>(slave));
  // The slave's front edge starts at z 13 and would end at 18, so a body at 14.9 stops it partway.
  body({3.25f, tools::kLev1MotionFloor, 14.9f}, "pawn");
  steps(5);
  trigger(slave, nullptr, 1);  // goes to the master
  EXPECT_EQ(stateOf(master), "opening");
  // The master alone would need one second, so after two it can still be "opening" only because it
  // is held.
  seconds(2);
  EXPECT_EQ(stateOf(master), "opening") << "held by the blocked slave";
  EXPECT_LT(master->position, 1);
  EXPECT_GT(master->position, 0);
  // A stopped door must not let its brush and its position drift apart: each displacement equals
  // the door's way, 5.5 for the master and 13 - 8 = 5 for the slave, times its position.
  EXPECT_NEAR(displacement(master).z, 5.5f * master->position, 1e-3f);
  EXPECT_NEAR(displacement(slave).z, 5.0f * slave->position, 1e-3f);
}

TEST_F(Doors, ALipBeyondTheBrushIsAtItsEndAtOnce) {
  tools::Lev1Builder b = tools::lev1MotionRoom();
  // A lip of 640 is 20 units, more than the slab's 5.5, so no way is left to travel.
  b.addEntity(slab("door", {{"lip", "640"}}));
  loadDevices(b);
  auto* door = device<o_func_door>("door");
  EXPECT_TRUE(std::isinf(door->speed));
  trigger(door, nullptr, 1);
  // The hard case: infinite speed times a frame time of 0 is not a number, yet the door must land
  // on exactly 1.
  step(0);  // a frame time of 0
  EXPECT_EQ(door->position, 1);
  EXPECT_EQ(stateOf(door), "open");
  const CXvec3 d = displacement(door);
  // A position that was infinite or not a number would carry over into the brush's place and show
  // up here.
  EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z));
  EXPECT_EQ(d.z, 0);
}

TEST_F(Doors, ATurningDoorOfAngleZeroIsAtItsEndAtOnce) {
  tools::Lev1Builder b = tools::lev1MotionRoom();
  b.addEntity(
      deviceEntity("func_door_rotation", {{"name", "door"}, {"angle", "0"}, {"speed", "900"}}, {6, -4, 6}, {7, -3, 7}));
  loadDevices(b);
  auto* door = device<o_func_door_rotation>("door");
  // Nothing to turn through gives an infinite speed, as a way of length 0 does for a sliding door.
  EXPECT_TRUE(std::isinf(door->speed));
  trigger(door, nullptr, 1);
  step(0);  // a frame time of 0
  EXPECT_EQ(door->position, 1);
  EXPECT_EQ(stateOf(door), "open");
  // The qualified name picks the angle of the base entity, the one that places the brush, and not
  // a member of the same name in the door's class.
  const float angles[3] = {door->o_entity::angle.x, door->o_entity::angle.y, door->o_entity::angle.z};
  for (const float a : angles) EXPECT_EQ(a, 0);
  const CXvec3 d = displacement(door);
  EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z));
}

TEST_F(Doors, TurningDoorsAboutEachAxisAndAboutACentre) {
  // Axis 1 turns about y, 2 about x and 3 about z; index is the component expected to change, and
  // the other two must stay 0.
  const struct {
    const char* axis;
    const char* negate;
    int index;
    float angle;
  } cases[] = {{"1", "0", 1, 90}, {"2", "0", 0, 90}, {"3", "0", 2, 90}, {"1", "1", 1, -90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "axis " << c.axis << " negated " << c.negate);
    tools::Lev1Builder b = tools::lev1MotionRoom();
    b.addEntity(deviceEntity(
        "func_door_rotation",
        {{"name", "door"}, {"angle", "90"}, {"#1F08FFC3", c.axis}, {"#EE865EDB", c.negate}, {"speed", "900"}},
        {6, -4, 6}, {7, -3, 7}));
    loadDevices(b);
    auto* door = device<o_func_door_rotation>("door");
    trigger(door, nullptr, 4);
    seconds(0.5f);
    EXPECT_EQ(door->position, 1);
    const float angles[3] = {door->o_entity::angle.x, door->o_entity::angle.y, door->o_entity::angle.z};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(angles[i], i == c.index ? c.angle : 0, 1e-3f) << i;
    // Each case loads a level with a door of the same name, so the old objects are destroyed and
    // collected before the next one is built.
    GLslcppDestroyAllObjects();
    SL_collect();
  }
  tools::Lev1Builder b = tools::lev1MotionRoom();
  b.addEntity(deviceEntity("func_door_rotation", {{"name", "door"}, {"#F3D74898", "hinge"}}, {6, -4, 6}, {8, -3, 7}));
  b.addEntity(pointEntity("func_SolidPosition", {{"name", "hinge"}}, {6, -1, 6.5f}));
  loadDevices(b);
  auto* door = device<o_func_door_rotation>("door");
  // The pivot is the negated turning point. x and z come from the hinge, while y is the brush's
  // own middle between -4 and -3, not the hinge's -1.
  EXPECT_NEAR(-door->pivot.x, 6, 1e-4f);
  EXPECT_NEAR(-door->pivot.z, 6.5f, 1e-4f);
  EXPECT_NEAR(-door->pivot.y, -3.5f, 1e-4f) << "along the axis it stays at the brush";
  // Position and pivot cancel out while the door is closed, so moving the turning point to a hinge
  // does not shift the brush.
  const CXvec3 d = displacement(door);
  EXPECT_NEAR(d.x, 0, 1e-4f);
  EXPECT_NEAR(d.z, 0, 1e-4f);
}

TEST_F(Doors, TheClosedMarkerShutsTheDoorsPortalsAndOpeningClearsIt) {
  tools::Lev1Builder b = tools::lev1MotionRoom();
  b.addEntity(slab("door", {{"spawnflags", "4"}, {"wait", "0.5"}}));
  loadDevices(b);
  auto* door = device<o_func_door>("door");
  // The flag is already set after loading, before any step has run.
  EXPECT_TRUE(door->flags & kLev1EntityPortalsClosed);
  trigger(door, nullptr, 1);
  step();
  step();
  EXPECT_FALSE(door->flags & kLev1EntityPortalsClosed);
  // Opening takes 1 s, the wait 0.5 s and closing 1 s, so 3 s leave the door shut again.
  seconds(3);
  EXPECT_EQ(stateOf(door), "start");
  EXPECT_TRUE(door->flags & kLev1EntityPortalsClosed);
}

}  // namespace
