// Platforms on a four-position path, rotations, teleports, ladders and dummies on the motion room.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "devices_fixture.h"
#include "game/scripts/world/sl_func_leiter.h"
#include "game/scripts/world/sl_func_plat.h"
#include "game/scripts/world/sl_func_rotation.h"
#include "game/scripts/world/sl_func_teleport.h"
#include "level/xlev1_entity.h"
#include "natives/xsl_nat_hooks.h"

namespace {

using Props = std::vector<std::pair<std::string, std::string>>;

// The header bit of an object on its way through a teleport.
bool travelling(const TXslObject* o) { return (o->flags & kObjectInTransit) != 0; }

// The lift slab x 2..3, z 2..3 on the floor (its place (2.5, -0.75, 2.5)) and the path home -> a -> b -> c around a
// square of side 4, at 2 units a second, accelerating and braking within half a second.
tools::Lev1Builder pathLevel(const std::string& platFlags, const std::string& bFlags = "0", bool withFlags = true) {
  tools::Lev1Builder b = tools::lev1MotionRoom();
  // Speeds here are in level units, 32 to an engine unit, so "64" is the 2 units a second of the
  // path.
  Props plat{{"name", "lift"}, {"target_position", "a"}, {"speed", "64"},
             {"accel", "0.5"}, {"decel", "0.5"},         {"wait", "0"}};
  // Leaving the property out is a different case from "0": without it the platform falls back to
  // its own default flags, which NoSpawnflagsGivesPingPongAndAutorunFlagsOff checks.
  if (withFlags) plat.emplace_back("spawnflags", platFlags);
  b.addEntity(deviceEntity("func_plat", plat, {2, -1, 2}, {3, -0.5f, 3}));
  // The positions give the place of the slab's centre, (2.5, -0.75, 2.5) at home, so
  // lift->position can be compared with them directly. This one lies 4 units on in z.
  b.addEntity(
      pointEntity("func_plat_pos", {{"name", "a"}, {"target_position", "b"}, {"speed", "64"}}, {2.5f, -0.75f, 6.5f}));
  b.addEntity(pointEntity("func_plat_pos",
                          {{"name", "b"}, {"target_position", "c"}, {"speed", "64"}, {"spawnflags", bFlags}},
                          {6.5f, -0.75f, 6.5f}));
  // c names no target, so it ends the path. What follows it depends on the platform's flags: home
  // again, or back to b with ping-pong.
  b.addEntity(pointEntity("func_plat_pos", {{"name", "c"}, {"speed", "64"}}, {6.5f, -0.75f, 2.5f}));
  return b;
}

class Platforms : public DeviceWorld {
 protected:
  std::string currentName(o_func_plat* p) {
    // A platform is itself a position, its home, so "lift" is looked up like the others. The
    // search ends at the first match, so while the lift is at home or on its first leg, a, b and c
    // are not looked up.
    for (const char* n : {"lift", "a", "b", "c"})
      if (p->current.get() == device<o_func_plat_pos>(n)) return n;
    return "?";
  }
  // The names of the positions reached, in order, over n frames.
  std::vector<std::string> ride(o_func_plat* p, int n) {
    // Seeding the list with the starting position keeps seen.back() valid in the first frame.
    // After that a name is added when it differs from the last one at the end of a frame.
    std::vector<std::string> seen{currentName(p)};
    for (int i = 0; i < n; ++i) {
      step();
      if (currentName(p) != seen.back()) seen.push_back(currentName(p));
    }
    return seen;
  }
};

TEST_F(Platforms, NoSpawnflagsGivesPingPongAndAutorunFlagsOff) {
  loadDevices(pathLevel("", "0", false));
  auto* lift = device<o_func_plat>("lift");
  // 0x24 holds the ping-pong bit (4) and leaves the autorun bit (0x10) clear.
  EXPECT_EQ(lift->spawnflags, 0x24);
  EXPECT_EQ(lift->current.get(), static_cast<o_func_plat_pos*>(lift));
  EXPECT_EQ(GLplatTarget(lift), static_cast<o_func_plat_pos*>(lift)) << "the platform holds itself at first";
  // Nothing in b's properties names a. The back link comes from a's target_position, so it exists
  // once the fixups have run.
  EXPECT_EQ(device<o_func_plat_pos>("b")->prev.get(), device<o_func_plat_pos>("a"));
  // The mask covers two bits and the check passes when either of them is set.
  EXPECT_TRUE(device<o_func_plat_pos>("a")->flags & 0xC0000000u) << "positions refuse silently";
}

TEST_F(Platforms, WrapsWithoutPingPongAndTurnsWithIt) {
  loadDevices(pathLevel("16"));  // autorun
  // A side is 4 units at 2 units a second, about 100 frames, so the eight moves after the starting
  // name take a little over 800 of the 1000 frames. The resize cuts whatever follows; a ride that
  // was too short would be padded with empty names and fail the comparison.
  std::vector<std::string> seen = ride(device<o_func_plat>("lift"), 1000);
  seen.resize(9);
  EXPECT_EQ(seen, (std::vector<std::string>{"lift", "a", "b", "c", "lift", "a", "b", "c", "lift"}));
  // Both levels use the same entity names, so the first level's objects are destroyed and
  // collected before the second is loaded.
  GLslcppDestroyAllObjects();
  SL_collect();
  loadDevices(pathLevel("20"));  // autorun, ping-pong
  seen = ride(device<o_func_plat>("lift"), 1000);
  seen.resize(9);
  // The turn at c leads back to b and the turn at home leads out to a again, so the sequence
  // repeats after six moves.
  EXPECT_EQ(seen, (std::vector<std::string>{"lift", "a", "b", "c", "b", "a", "lift", "a", "b"}));
}

TEST_F(Platforms, AStopIsReachedByBrakingWithoutOvershoot) {
  loadDevices(pathLevel("0", "2"));  // b is a stop
  auto* lift = device<o_func_plat>("lift");
  step();
  // Mode 4 sets a device going; mode 5, used further down, asks it to stop.
  trigger(lift, nullptr, 4);
  // The start value of 10 makes the later speed check fail if the lift never moved at all.
  float maxX = 0, lastSpeed = 10;
  bool crawled = false;
  // The first five passes run whether or not the moving bit is set, so the loop can't end before
  // the lift has got going. The 400 frames (8 seconds) are a limit for a lift that doesn't stop;
  // the two sides need a little over 4 seconds.
  for (int i = 0; i < 400 && (i < 5 || (lift->spawnflags & kPlatMoving)); ++i) {
    step();
    maxX = std::max(maxX, lift->position.x);
    // Zero speeds are skipped so that lastSpeed keeps the last speed before the halt. Taking the 0
    // of the standing lift would let the check pass however hard it stopped.
    if (lift->curSpeed > 0) {
      crawled |= std::abs(lift->curSpeed - 0.5f) < 1e-4f;
      lastSpeed = lift->curSpeed;
    }
  }
  EXPECT_EQ(currentName(lift), "b");
  EXPECT_EQ(lift->curSpeed, 0);
  EXPECT_TRUE(crawled) << "crawls at 0.5 into the stop";
  EXPECT_LE(lastSpeed, 0.5f + 1e-4f);
  EXPECT_NEAR(lift->position.x, 6.5f, 1e-3f);
  EXPECT_NEAR(lift->position.z, 6.5f, 1e-3f);
  EXPECT_LE(maxX, 6.5f + 1e-3f) << "no overshoot";
}

TEST_F(Platforms, ACallBehindWhileMovingBrakesAndReversesAndACallWhereItStandsIsCleared) {
  loadDevices(pathLevel("0", "2"));
  auto* lift = device<o_func_plat>("lift");
  step();
  trigger(device<o_func_plat_pos>("lift"), nullptr, 0);  // where it stands: the call is cleared
  EXPECT_EQ(lift->calledTo.get(), nullptr);
  EXPECT_NE(stateOf(lift), "moving");
  trigger(lift, nullptr, 4);
  for (int i = 0; i < 200 && currentName(lift) != "a"; ++i) step();
  ASSERT_EQ(currentName(lift), "a");
  // Ten frames at 2 units a second carry the lift about 0.4 units past a toward b, which puts a
  // behind it.
  steps(10);
  trigger(device<o_func_plat_pos>("a"), nullptr, 0);  // a is behind now
  EXPECT_EQ(stateOf(lift), "reverse");
  for (int i = 0; i < 300 && (i < 5 || (lift->spawnflags & kPlatMoving)); ++i) step();
  // current is the position last reached, so it reads "a" on the way to b as well. The two
  // coordinates are what prove that the lift came back.
  EXPECT_EQ(currentName(lift), "a");
  EXPECT_NEAR(lift->position.z, 6.5f, 1e-3f);
  EXPECT_NEAR(lift->position.x, 2.5f, 1e-3f);
}

TEST_F(Platforms, AutoReturnBringsItHome) {
  tools::Lev1Builder b = pathLevel("0", "2");
  loadDevices(b);
  auto* lift = device<o_func_plat>("lift");
  // The field is set on the finished object, after the fixups, and the lift reads it once it
  // stands at the stop b.
  lift->autoReturn = 0.5f;
  step();
  trigger(lift, nullptr, 4);
  for (int i = 0; i < 400 && currentName(lift) != "b"; ++i) step();
  ASSERT_EQ(currentName(lift), "b");
  for (int i = 0; i < 600 && currentName(lift) != "lift"; ++i) step();
  steps(5);
  EXPECT_EQ(currentName(lift), "lift");
  EXPECT_NEAR(lift->position.x, 2.5f, 1e-3f);
  EXPECT_NEAR(lift->position.z, 2.5f, 1e-3f);
}

TEST_F(Platforms, APawnOnItRidesAlong) {
  // A lift going straight up three units.
  tools::Lev1Builder b = tools::lev1MotionRoom();
  // y grows downward, so the slab's top is at y -1 and rising makes y smaller. Its centre goes
  // from -0.75 to -3.75, three units up.
  b.addEntity(deviceEntity("func_plat",
                           {{"name", "lift"}, {"target_position", "top"}, {"spawnflags", "0"}, {"wait", "0"}},
                           {2, -1, 2}, {4, -0.5f, 4}));
  b.addEntity(pointEntity("func_plat_pos", {{"name", "top"}, {"spawnflags", "2"}}, {3, -3.75f, 3}));
  loadDevices(b);
  auto* lift = device<o_func_plat>("lift");
  o_mbody* pawn = body({3, -1.0f, 3}, "pawn");
  // Lets the pawn come to rest on the slab before it starts to move.
  steps(10);
  trigger(lift, nullptr, 4);
  for (int i = 0; i < 400 && (i < 5 || (lift->spawnflags & kPlatMoving)); ++i) step();
  steps(5);
  EXPECT_NEAR(lift->position.y, -3.75f, 0.05f);
  // The slab is half a unit thick, so its top is 0.25 above its centre: with the lift at -3.75 the
  // pawn stands at -4.
  EXPECT_NEAR(pawn->position.y, lift->position.y - 0.25f, 0.05f) << "standing on the lift's top";
}

TEST_F(Platforms, AStopRequestWaitsForTheNextStopUnlessIntermediate) {
  // Autorun passes b (stop bit, no waiting time) unless asked to stop.
  loadDevices(pathLevel("16", "2"));
  auto* lift = device<o_func_plat>("lift");
  for (int i = 0; i < 200 && currentName(lift) != "a"; ++i) step();
  ASSERT_EQ(currentName(lift), "a");
  // The lift is under way from a to b here. The request is kept in stopRequested and cleared when
  // the stop at b has honoured it.
  trigger(lift, nullptr, 5);
  EXPECT_EQ(lift->stopRequested, 1);
  // No minimum number of passes is needed here, since autorun already has the lift moving when the
  // loop begins.
  for (int i = 0; i < 300 && (lift->spawnflags & kPlatMoving); ++i) step();
  EXPECT_EQ(currentName(lift), "b") << "stopped at the next stop";
  EXPECT_EQ(lift->stopRequested, 0);
  EXPECT_NEAR(lift->position.x, 6.5f, 1e-3f);
  // lift points into the level that is destroyed here, so it is looked up again after the next
  // load.
  GLslcppDestroyAllObjects();
  SL_collect();
  // The property is text in decimal, so the hexadecimal flags go through to_string: 0x10 is
  // autorun and 0x10000 lets the lift stop between positions.
  loadDevices(pathLevel(std::to_string(0x10010), "2"));  // autorun, intermediate
  lift = device<o_func_plat>("lift");
  for (int i = 0; i < 200 && currentName(lift) != "a"; ++i) step();
  steps(5);
  ASSERT_GT(lift->curSpeed, 0);
  trigger(lift, nullptr, 5);
  // No frame runs between the trigger and this check, so the speed has to be zero by the time the
  // call returns, without any braking.
  EXPECT_EQ(lift->curSpeed, 0) << "stops at once";
  EXPECT_EQ(stateOf(lift), "start");
}

TEST_F(Platforms, APositionLoopWithoutAPlatformEnds) {
  tools::Lev1Builder b = tools::lev1MotionRoom();
  b.addEntity(pointEntity("func_plat_pos", {{"name", "x"}, {"target_position", "y"}}, {4, -1, 4}));
  b.addEntity(pointEntity("func_plat_pos", {{"name", "y"}, {"target_position", "x"}}, {8, -1, 4}));
  loadDevices(b);
  // Returning from this call is the main thing tested. x and y lead to each other and no platform
  // is on the loop, so a search along the links that didn't notice the repeat would hang here.
  trigger(device<o_func_plat_pos>("x"), nullptr, 0);
  EXPECT_EQ(device<o_func_plat_pos>("x")->platform.get(), nullptr);
}

TEST_F(Platforms, BlockedByAPawnAgainstTheCeilingItKeepsItsPlaceOnThePath) {
  // A lift rising to just under the ceiling (y -7.5) with a pawn standing on it.
  tools::Lev1Builder b = tools::lev1MotionRoom();
  b.addEntity(deviceEntity("func_plat",
                           {{"name", "lift"}, {"target_position", "top"}, {"spawnflags", "0"}, {"wait", "0"}},
                           {2, -1, 2}, {4, -0.5f, 4}));
  // With its centre at -6.75 the slab's top would be at -7, half a unit under the ceiling at -7.5,
  // which is too little room for the pawn.
  b.addEntity(pointEntity("func_plat_pos", {{"name", "top"}, {"spawnflags", "2"}}, {3, -6.75f, 3}));
  loadDevices(b);
  auto* lift = device<o_func_plat>("lift");
  o_mbody* pawn = body({3, -1.0f, 3}, "pawn");
  steps(10);
  trigger(lift, nullptr, 4);
  // Rises until the pawn meets the ceiling; from then on every frame's move is refused.
  float lastY = lift->position.y;
  int still = 0;
  for (int i = 0; i < 600 && still < 5; ++i) {
    step();
    // Counts frames in a row in which the height is exactly the same while the moving bit is set.
    // Any movement, or a lift that isn't under way, starts the count again, so five means blocked
    // and not arrived or waiting.
    still = lift->position.y == lastY && (lift->spawnflags & kPlatMoving) ? still + 1 : 0;
    lastY = lift->position.y;
  }
  ASSERT_EQ(still, 5) << "the lift never stood still";
  // Higher up is a smaller y, so a value above -6.65 means more than 0.1 below the top.
  ASSERT_GT(lift->position.y, -6.75f + 0.1f) << "blocked short of the top";
  EXPECT_EQ(stateOf(lift), "moving");
  // The path state is noted while blocked and compared after one more refused frame. The
  // comparisons are exact because a refused move must leave these values as they were; a fraction
  // that ran on would part from the brush's real place.
  o_func_plat_pos* const current = lift->current;
  o_func_plat_pos* const target = GLplatTarget(lift);
  const float segLength = lift->segLength, fraction = lift->fraction;
  const CXvec3 at = lift->position;
  const float pawnY = pawn->position.y;
  step();
  EXPECT_EQ(lift->current.get(), current);
  EXPECT_EQ(GLplatTarget(lift), target);
  EXPECT_EQ(lift->segLength, segLength);
  EXPECT_EQ(lift->fraction, fraction);
  EXPECT_EQ(currentName(lift), "lift");
  EXPECT_EQ(target, device<o_func_plat_pos>("top"));
  EXPECT_GT(fraction, 0);
  EXPECT_LT(fraction, 1);
  EXPECT_NEAR(segLength, 6, 1e-4f);
  EXPECT_EQ(lift->position.y, at.y);
  // The segment runs 6 units up from -0.75, so a fraction of 0.5, for example, would put the
  // centre at -3.75.
  EXPECT_NEAR(lift->position.y, -0.75f + (-6 * fraction), 1e-3f) << "the brush stands where the fraction says";
  EXPECT_EQ(pawn->position.y, pawnY) << "the pawn is held where it was";
  EXPECT_NEAR(pawn->position.y, lift->position.y - 0.25f, 0.05f) << "still standing on the lift";
}

TEST_F(Platforms, AZeroLengthSegmentIsPassedAtOnce) {
  // Position a stands where the lift is: the segment home -> a has length 0; b is the stop beyond (c stands aside).
  tools::Lev1Builder b = tools::lev1MotionRoom();
  b.addEntity(deviceEntity(
      "func_plat", {{"name", "lift"}, {"target_position", "a"}, {"spawnflags", "0"}, {"speed", "64"}, {"wait", "0"}},
      {2, -1, 2}, {3, -0.5f, 3}));
  // This is exactly the centre of the slab, which gives the first segment its zero length.
  b.addEntity(pointEntity("func_plat_pos", {{"name", "a"}, {"target_position", "b"}}, {2.5f, -0.75f, 2.5f}));
  b.addEntity(pointEntity("func_plat_pos", {{"name", "b"}, {"spawnflags", "2"}}, {2.5f, -0.75f, 6.5f}));
  // c is on no path. It gives currentName an entity for every name it may look up.
  b.addEntity(pointEntity("func_plat_pos", {{"name", "c"}}, {12, -0.75f, 12}));
  loadDevices(b);
  auto* lift = device<o_func_plat>("lift");
  // The first segment is measured during loading, before any frame has run.
  EXPECT_EQ(lift->segLength, 0);
  step();
  trigger(lift, nullptr, 4);
  bool passedA = false;
  for (int i = 0; i < 400 && (i < 5 || (lift->spawnflags & kPlatMoving)); ++i) {
    step();
    // Dividing by a length of 0 would give an infinity or a NaN, which would then spread into the
    // position, so both are checked in every frame.
    ASSERT_TRUE(std::isfinite(lift->fraction)) << "frame " << i;
    ASSERT_TRUE(std::isfinite(lift->position.z)) << "frame " << i;
    // a has to be the current position at the end of at least one frame; going straight from home
    // to b would leave this false.
    passedA |= currentName(lift) == "a";
  }
  EXPECT_TRUE(passedA);
  EXPECT_EQ(currentName(lift), "b");
  EXPECT_NEAR(lift->position.z, 6.5f, 1e-3f);
}

class Rotations : public DeviceWorld {};

// A fan whose pivot travels from its place (7, -3.9, 7) to p1 (7, -3.9, 10) and p2 (10, -3.9, 10) at 2 units a
// second, then back to its place (at 3.125 units a second, the default) unless its path runs once (0x4).
tools::Lev1Builder pivotPath(const std::string& flags) {
  tools::Lev1Builder b = tools::lev1MotionRoom();
  // y_rotation is in degrees a second. The fan's own centre is the path's starting point and also
  // its last leg's goal, so two positions make three targets.
  b.addEntity(deviceEntity("func_rotation",
                           {{"name", "fan"}, {"y_rotation", "90"}, {"target_position", "p1"}, {"spawnflags", flags}},
                           {6, -4, 6}, {8, -3.8f, 8}));
  b.addEntity(
      pointEntity("func_plat_pos", {{"name", "p1"}, {"target_position", "p2"}, {"speed", "64"}}, {7, -3.9f, 10}));
  b.addEntity(pointEntity("func_plat_pos", {{"name", "p2"}, {"speed", "64"}}, {10, -3.9f, 10}));
  return b;
}

TEST_F(Rotations, ThePivotTravelsItsPathRoundOrOnceAndModeThirtySevenStartsItAgain) {
  loadDevices(pivotPath("0"));
  auto* fan = device<o_func_rotation>("fan");
  ASSERT_EQ(fan->targetPositions.size(), 3);
  // A rotation moves only while it is marked as drawn. The fixture's frames draw nothing, so the
  // test sets the mark by hand.
  fan->flags |= kLev1EntityDrawnNow;
  seconds(1);
  // The first frame of a new object has no time: it lags one frame (0.04 units) behind the clock.
  EXPECT_NEAR(fan->position.z, 9 - 0.04f, 1e-3f) << "two units a second towards p1";
  EXPECT_NEAR(fan->position.x, 7, 1e-3f);
  // Together with the first second this makes 151 frames. One is lost at the start, and the other
  // 150 are 3 seconds at 2 units a second: the 6 units by way of p1 to p2.
  seconds(2.02f);
  EXPECT_NEAR(fan->position.x, 10, 1e-3f) << "at p2 after three seconds";
  EXPECT_NEAR(fan->position.z, 10, 1e-3f);
  seconds(0.5f);
  // Half a second at 3.125 units a second is about 1.56 units along the diagonal, or 1.1 on each
  // axis, so x is near 8.9.
  EXPECT_LT(fan->position.x, 10 - 1) << "on its way back";
  EXPECT_NEAR(fan->position.x, fan->position.z, 1e-3f) << "along the diagonal to its place";
  EXPECT_FALSE(fan->spawnflags & kRotationPathDone);
  // The diagonal of 4.24 units takes about 1.36 of the 2 seconds since p2. The remaining 0.64 is
  // spent on the first leg again, so x is back at 7 and z is past 7.
  seconds(1.5f);
  EXPECT_NEAR(fan->position.x, 7, 1e-3f) << "back home and round again";
  EXPECT_GT(fan->position.z, 7);
  GLslcppDestroyAllObjects();
  SL_collect();

  loadDevices(pivotPath("4"));
  fan = device<o_func_rotation>("fan");
  fan->flags |= kLev1EntityDrawnNow;
  // The path takes 3 seconds, so the fan has been at its end for about a second when it is
  // checked.
  seconds(4);
  EXPECT_TRUE(fan->spawnflags & kRotationPathDone);
  EXPECT_NEAR(fan->position.x, 10, 1e-3f) << "stays at the path's end";
  EXPECT_NEAR(fan->position.z, 10, 1e-3f);
  // The spin goes on after the path has ended, so its angle is measured over a further second.
  const float turned = fan->o_entity::angle.y;
  seconds(1);
  EXPECT_NEAR(fan->o_entity::angle.y - turned, 90, 0.01f) << "still spinning";
  EXPECT_NEAR(fan->position.x, 10, 1e-3f);
  // Mode 37 clears the done bit and the travel resumes from p2 with the leg home, not from the
  // beginning.
  trigger(fan, nullptr, 37);
  EXPECT_FALSE(fan->spawnflags & kRotationPathDone);
  seconds(0.5f);
  EXPECT_LT(fan->position.x, 10 - 1) << "travelling again, back towards its place";
  EXPECT_NEAR(fan->position.x, fan->position.z, 1e-3f);
}

TEST_F(Rotations, RampsStartsStoppedAndTurnsOnlyWhileSeen) {
  tools::Lev1Builder b = tools::lev1MotionRoom();
  // The last property, at 0, results in a ramp of 10000, large enough to take the spin from one
  // end of its range to the other within a frame.
  b.addEntity(deviceEntity("func_rotation", {{"name", "fan"}, {"y_rotation", "90"}, {"#8400A1FC", "0"}}, {6, -4, 6},
                           {8, -3.8f, 8}));
  // Spawnflag 1 makes this one start in its "stop" state, as checked below before it is first
  // triggered.
  b.addEntity(deviceEntity("func_rotation", {{"name", "slow"}, {"y_rotation", "90"}, {"spawnflags", "1"}}, {10, -4, 10},
                           {12, -3.8f, 12}));
  loadDevices(b);
  auto* fan = device<o_func_rotation>("fan");
  auto* slow = device<o_func_rotation>("slow");
  EXPECT_EQ(fan->ramp, 10000);
  step();
  step();
  EXPECT_EQ(fan->o_entity::angle.y, 0) << "not drawn: no movement";
  trigger(fan, nullptr, 5);
  step();
  EXPECT_EQ(fan->spinLevel, 0) << "stopped in the first frame";
  trigger(fan, nullptr, 4);
  fan->flags |= kLev1EntityDrawnNow;
  step();
  EXPECT_EQ(fan->spinLevel, 1) << "full spin in the first frame";
  EXPECT_EQ(stateOf(slow), "stop");
  EXPECT_EQ(slow->spinLevel, 0);
  trigger(slow, nullptr, 4);
  slow->flags |= kLev1EntityDrawnNow;
  seconds(0.5f);
  // The tolerance of 0.03 leaves room for one frame of ramp, which is 0.02 of the range.
  EXPECT_NEAR(slow->spinLevel, 0.5f, 0.03f) << "one second up by default";
  // The total is now 1.1 seconds, past the one-second ramp, so the level has been held at exactly
  // 1.
  seconds(0.6f);
  EXPECT_EQ(slow->spinLevel, 1);
  EXPECT_EQ(stateOf(slow), "start");
  const float before = slow->o_entity::angle.y;
  slow->flags |= kLev1EntityDrawnNow;
  step();
  // At full spin, 90 degrees a second is 1.8 degrees in a frame of 20 ms.
  EXPECT_NEAR(slow->o_entity::angle.y - before, 90 * 0.02f, 1e-3f);
  trigger(slow, nullptr, 5);
  seconds(1.1f);
  EXPECT_EQ(stateOf(slow), "stop");
}

class Teleports : public DeviceWorld {
 protected:
  // A pad at x 2..4, z 2..4 (height 2) and destinations along z = 12.
  tools::Lev1Builder pads(const std::string& targets, const std::string& flags = "0") {
    tools::Lev1Builder b = tools::lev1MotionRoom();
    // An "offline" of 5 becomes a transitTime of 0.5. The names in "targets" are separated by
    // slashes.
    b.addEntity(deviceEntity(
        "func_teleport",
        {{"name", "pad"}, {"targets", targets}, {"offline", "5"}, {"spawnflags", flags}, {"#6C2423EC", "1"}},
        {2, -2.5f, 2}, {4, -0.5f, 4}));
    // The destinations are centred at x 3, 7 and 11, and have no targets, so they receive without
    // sending on.
    for (int i = 0; i < 3; ++i)
      b.addEntity(deviceEntity("func_teleport", {{"name", "dest" + std::to_string(i)}, {"#6C2423EC", "1"}},
                               {2.0f + 4 * i, -2.5f, 11}, {4.0f + 4 * i, -0.5f, 13}));
    return b;
  }
  // Sends the body through the pad once and runs until it arrives; the destination index it came out at.
  int sendOnce(o_func_teleport* pad, o_mbody* b) {
    // The touch is reported by hand. The first loop waits for the pad to take the body, the second
    // for the transit bit to clear; 40 frames are 0.8 seconds, longer than the transit of 0.5.
    SL_call(pad, slot_baseentity_touchedObject, static_cast<TXslObject*>(b));
    for (int i = 0; i < 40 && pad->inTransit.size() == 0 && !travelling(b); ++i) step();
    for (int i = 0; i < 40 && travelling(b); ++i) step();
    // 5 and 9 lie midway between the centres 3, 7 and 11. A body still on the pad, at x 3, also
    // gives 0, so z has to tell that case apart.
    return b->position.x < 5 ? 0 : b->position.x < 9 ? 1 : 2;
  }
};

TEST_F(Teleports, OneDestinationAlwaysAndThreeChosenAboutEvenly) {
  // A fixed seed makes the draws, and so the counts, the same in every run.
  GLrandomSeed(7);
  loadDevices(pads("dest0/dest1/dest2"));
  auto* pad = device<o_func_teleport>("pad");
  EXPECT_EQ(pad->destinations.size(), 3);
  EXPECT_FLOAT_EQ(pad->transitTime, 0.5f);
  std::map<int, int> hits;
  for (int n = 0; n < 300; ++n) {
    auto* b = body({3, tools::kLev1MotionFloor, 3}, "pawn");
    SL_call(pad, slot_func_teleport_startTeleport, static_cast<TXslObject*>(b));
    // The newest entry is this body's. Making it due at once lets a single timeStep deliver it, so
    // 300 trips need no frames.
    auto& t = pad->inTransit[pad->inTransit.size() - 1];
    t.due = 0;
    SL_call(pad, slot_func_teleport_timeStep);
    ++hits[b->position.x < 5 ? 0 : b->position.x < 9 ? 1 : 2];
    // Each body is removed after it is counted, so that they don't pile up at the destinations.
    SL_die(b);
  }
  // For 300 even draws the standard deviation is about 8, so 25 is roughly three of them.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(hits[i], 100, 25) << "destination " << i;
  GLslcppDestroyAllObjects();
  SL_collect();
  loadDevices(pads("dest1"));
  auto* one = device<o_func_teleport>("pad");
  auto* b = body({3, tools::kLev1MotionFloor, 3}, "pawn");
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(sendOnce(one, b), 1);
    // The arrival: the destination's bottom with half a unit above it, the body's box around it.
    EXPECT_NEAR(b->position.z, 12, 1e-3f);
    steps(60);  // it drops to the floor and leaves no trace in the pad's lists
    // The body is put back on the pad by hand. Its grid box has to be moved with it, or the motion
    // pass would go on from the old place.
    b->position = {3, b->position.y, 3};
    b->entry.min = b->position + motiontest::kBodyMin;
    b->entry.max = b->position + motiontest::kBodyMax;
  }
}

TEST_F(Teleports, SwitchedOffTakesNothingButThoseInTransitArrive) {
  loadDevices(pads("dest0"));
  auto* pad = device<o_func_teleport>("pad");
  auto* first = body({3, tools::kLev1MotionFloor, 3}, "first");
  step();
  SL_call(pad, slot_baseentity_touchedObject, static_cast<TXslObject*>(first));
  // A pawn's touch is only noted; the pad takes it when it steps.
  step();
  EXPECT_TRUE(travelling(first));
  trigger(pad, nullptr, 5);
  step();
  EXPECT_EQ(stateOf(pad), "stop");
  auto* second = body({3.5f, tools::kLev1MotionFloor, 3.5f}, "second");
  SL_call(pad, slot_baseentity_touchedObject, static_cast<TXslObject*>(second));
  // A second is well past the 0.5 of transit, so the first body must be through and the second
  // would have been taken if the pad still worked.
  seconds(1);
  EXPECT_FALSE(travelling(second)) << "not taken while off";
  EXPECT_FALSE(travelling(first)) << "arrived while off";
  EXPECT_NEAR(first->position.z, 12, 0.01f);
}

TEST_F(Teleports, NoDestinationsTakesNothingAndADeadTravellerIsDropped) {
  loadDevices(pads(""));
  auto* pad = device<o_func_teleport>("pad");
  auto* b = body({3, tools::kLev1MotionFloor, 3}, "pawn");
  // Being static, the log can be used by the lambda without a capture. It is cleared because it
  // outlives a single run of the test.
  static std::string trigLog;
  trigLog.clear();
  const auto previous = GLslHooks().writeLog;
  GLslHooks().writeLog = [](uint32_t channel, const char* text) {
    if (channel == GLcrc32("trig")) trigLog += text;
  };
  SL_call(pad, slot_func_teleport_startTeleport, static_cast<TXslObject*>(b));
  // The earlier hook is put back before the checks, so a failing one can't leave this one
  // installed.
  GLslHooks().writeLog = previous;
  EXPECT_EQ(trigLog, "StartTeleport... 0\n");
  EXPECT_EQ(pad->inTransit.size(), 0);
  EXPECT_FALSE(travelling(b));
  GLslcppDestroyAllObjects();
  SL_collect();
  loadDevices(pads("dest0"));
  pad = device<o_func_teleport>("pad");
  b = body({3, tools::kLev1MotionFloor, 3}, "pawn");
  SL_call(pad, slot_func_teleport_startTeleport, static_cast<TXslObject*>(b));
  ASSERT_EQ(pad->inTransit.size(), 1);
  // The body dies while the pad still holds an entry for it; after the transit time the entry must
  // be gone, with nobody delivered.
  SL_die(b);
  seconds(1);
  EXPECT_EQ(pad->inTransit.size(), 0);
}

TEST_F(Teleports, TwoTouchesInAFrameSendOnceAndAnArrivalStaysUntilItLeaves) {
  loadDevices(pads("dest0"));
  auto* pad = device<o_func_teleport>("pad");
  auto* dest = device<o_func_teleport>("dest0");
  // dest0 sends back to the pad: a pawn arriving there must not be sent straight back.
  auto* b = body({3, tools::kLev1MotionFloor, 3}, "pawn");
  step();
  SL_call(pad, slot_baseentity_touchedObject, static_cast<TXslObject*>(b));
  SL_call(pad, slot_baseentity_touchedObject, static_cast<TXslObject*>(b));
  step();
  EXPECT_EQ(pad->inTransit.size(), 1);
  for (int i = 0; i < 60 && travelling(b); ++i) step();
  ASSERT_FALSE(travelling(b));
  ASSERT_EQ(dest->arrived.size(), 1);
  // The way back is added after the arrival, so the next touches test the arrived list and not a
  // lack of destinations.
  dest->destinations.push() = pad;
  for (int i = 0; i < 20; ++i) {
    SL_call(dest, slot_baseentity_touchedObject, static_cast<TXslObject*>(b));  // still inside
    step();
  }
  EXPECT_EQ(dest->inTransit.size(), 0) << "not sent back while it stands in the volume it came out of";
  // The body isn't moved away: for the destination, leaving means that no more touches are
  // reported, and the arrived entry goes after some frames without one.
  steps(30);  // it leaves (no more touches)
  EXPECT_EQ(dest->arrived.size(), 0);
  SL_call(dest, slot_baseentity_touchedObject, static_cast<TXslObject*>(b));
  step();
  EXPECT_EQ(dest->inTransit.size(), 1) << "a new touch after leaving sends it";
}

TEST_F(Teleports, ShotsAreSentOnlyWithTheirFlag) {
  for (const char* flags : {"0", "2"}) {
    SCOPED_TRACE(flags);
    loadDevices(pads("dest0", flags));
    auto* pad = device<o_func_teleport>("pad");
    step();
    o_mshot* s = shot({3, -1.5f, 3}, {0, 0, 0}, "shot");
    SL_call(pad, slot_baseentity_touchedShot, static_cast<TXslObject*>(s));
    // Checked without a step in between, because a shot is taken in the touch call itself, unlike
    // a pawn.
    EXPECT_EQ(pad->inTransit.size(), std::string(flags) == "2" ? 1 : 0);
    GLslcppDestroyAllObjects();
    SL_collect();
  }
}

class Passive : public DeviceWorld {};

TEST_F(Passive, LadderFlagsAndTheDummysBlink) {
  tools::Lev1Builder b = tools::lev1MotionRoom();
  b.addEntity(deviceEntity("func_leiter", {{"name", "ladder"}}, {1, -6, 1}, {1.5f, -0.5f, 2}));
  b.addEntity(deviceEntity("func_dummy", {{"name", "dummy"}}, {4, -2, 4}, {5, -1, 5}));
  b.addEntity(pointEntity("func_SolidPosition", {{"name", "spot"}}, {6, -1, 6}));
  loadDevices(b);
  // Comparing the masked value with the mask demands both bits, where a plain truth test would
  // accept either.
  EXPECT_EQ(device<o_func_leiter>("ladder")->flags & 0x80800000u, 0x80800000u);
  auto* dummy = device<o_func_dummy>("dummy");
  std::vector<bool> hidden;
  // One step and 25 more put the samples 0.52 seconds apart, at about 0.02, 0.54, 1.06 and 1.58,
  // so a blink that changes every half second alternates in them.
  for (int i = 0; i < 4; ++i) {
    step();
    hidden.push_back((dummy->flags & 0x80000000u) != 0);
    seconds(0.5f);
  }
  EXPECT_EQ(hidden, (std::vector<bool>{true, false, true, false}));
  EXPECT_TRUE(GLslcppObjectIsA(device<TXslObject>("spot"), "func_SolidPosition"));
}

}  // namespace
