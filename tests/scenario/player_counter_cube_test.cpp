// The hostage counter and the power cube standing in a level with the player, driven by test triggers of the level:
// the counter fires its targets when the second rescue comes and its second targets at the first death, then never
// again; the cube, locked by a lock trigger, ignores the drone's reprogramming until an open trigger unlocks it, then
// plays its reprogramming, stands in its done pose, fires its target once and never again, and hums every 10 to 15
// seconds in both poses. A cube placed above the floor falls and switches off only once it lies on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/physics/physics.h"
#include "game/scripts/player/sl_machtkube.h"
#include "game/scripts/world/sl_global_entity.h"
#include "game/scripts/world/sl_trigger_core.h"
#include "game/scripts/world/sl_trigger_count.h"
#include "player_world.h"

namespace playercountercube {

using playerworld::kFloor;
using playerworld::levelOrigin;
using playerworld::PlayerRun;

// The test's triggers are the level's own counting triggers: one the test pulls passes an open or a close on to its
// target (its count never reaches its limit), one a target string names counts the opens it is handed.
tools::Lev1Entity pullTrigger(const char* name, const char* target) {
  return {.className = "trigger_count", .props = {{"name", name}, {"n", "1000"}, {"trigless", target}}};
}
tools::Lev1Entity countingTrigger(const char* name) {
  return {.className = "trigger_count", .props = {{"name", name}, {"n", "1000"}}};
}

const CXvec3 kCubeAt{24, kFloor, 16};

tools::Lev1Builder counterAndCubeHall() {
  tools::Lev1Builder b = playerworld::hall(1);
  b.addEntity(playerworld::playerStart({8, kFloor, 16}, 90));
  b.addEntity({.className = "func_geisel_zaehl",
               .props = {{"name", "zaehler"},
                         {"anzahl", "2"},
                         {"tot", "1"},
                         {"#17208748", "rescued.open"},  // targets
                         {"#BA0E7F93", "lost.open"}}});  // second targets
  b.addEntity(
      {.className = "machtkube",
       .props = {{"name", "kube"}, {"origin", levelOrigin(kCubeAt)}, {"spawnflags", "0"}, {"target", "opened.open"}}});
  // What the test pulls: a hostage beamed out or killed, a lock and an open aimed at the cube.
  b.addEntity(pullTrigger("rescue", "zaehler.open"));
  b.addEntity(pullTrigger("death", "zaehler.close"));
  b.addEntity(pullTrigger("lock", "kube.lock"));
  b.addEntity(pullTrigger("unlock", "kube.open"));
  // What the counter and the cube fire.
  for (const char* target : {"rescued", "lost", "opened"}) b.addEntity(countingTrigger(target));
  return b;
}

// The level's (first) power cube.
o_machtkube* firstCube() {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "machtkube")) return static_cast<o_machtkube*>(o);
  return nullptr;
}

class CounterAndCube : public ::testing::Test {
 protected:
  void pull(const char* name) {
    TXslObject* t = GLtriggerResolveName(nullptr, name);
    ASSERT_NE(t, nullptr) << name;
    SL_call(t, slot_baseentity_doTrigger, static_cast<TXslObject*>(nullptr), 0);
  }
  // How often a counting trigger was fired.
  int fired(const char* name) {
    TXslObject* t = GLtriggerResolveName(nullptr, name);
    EXPECT_TRUE(t && GLslcppObjectIsA(t, "trigger_count")) << name;
    return t && GLslcppObjectIsA(t, "trigger_count") ? static_cast<o_trigger_count*>(t)->count : -1;
  }
  static o_machtkube* cube() { return firstCube(); }
  static float animTime(o_machtkube* c) { return GLwordFloat(c, 18); }
  // The seconds between the hums of `sample` heard since pass `since`; each at full volume.
  std::vector<float> humGaps(int sample, int since) const {
    std::vector<float> gaps;
    int last = -1;
    for (const playerworld::Heard& h : run.heardSince(since)) {
      if (h.sound != sample) continue;
      EXPECT_EQ(h.volume, 0) << "the hum at full volume";
      if (last >= 0) gaps.push_back(float(h.frame - last) * 0.033f);
      last = h.frame;
    }
    return gaps;
  }

  PlayerRun run{counterAndCubeHall(), "", {.texts = {"items.txt"}}};
};

TEST_F(CounterAndCube, TheSecondRescueFiresTheTargetsTheFirstDeathTheSecondTargetsLaterOnesNothing) {
  ASSERT_NE(run.player(), nullptr);
  run.frames(2);
  pull("rescue");
  run.frames(2);
  EXPECT_EQ(fired("rescued"), 0) << "one rescue of the two needed";
  pull("rescue");
  run.frames(2);
  EXPECT_EQ(fired("rescued"), 1) << "the second rescue";
  EXPECT_EQ(fired("lost"), 0);
  pull("death");
  run.frames(2);
  EXPECT_EQ(fired("lost"), 1) << "the first death of one tolerated";
  for (const char* later : {"rescue", "death", "rescue", "death"}) {
    pull(later);
    run.frames(2);
  }
  EXPECT_EQ(fired("rescued"), 1) << "later triggers fire nothing";
  EXPECT_EQ(fired("lost"), 1) << "later triggers fire nothing";
  EXPECT_EQ(fired("opened"), 0) << "nor the cube's";
}

TEST_F(CounterAndCube, ALockedCubeWaitsForTheOpenThenIsReprogrammedOnceFiresOnceAndHums) {
  ASSERT_NE(run.player(), nullptr);
  run.frames(2);
  o_machtkube* c = cube();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->stateCrc, GLcrc32("off"));
  EXPECT_FLOAT_EQ(animTime(c), 0) << "the off pose: its sequence's first frame";
  // About 31 s switched off, locked halfway: the drone's reprogramming is ignored while locked.
  run.frames(470);
  pull("lock");
  SL_call(c, slot_machtkube_aktiviereProgrammierung);
  run.frames(470);
  EXPECT_EQ(c->stateCrc, GLcrc32("off")) << "locked";
  EXPECT_EQ(c->umprogrammiert, 0);
  EXPECT_FLOAT_EQ(animTime(c), 0) << "held on the first frame";
  const std::vector<float> offGaps = humGaps(kPowerCubeHumOff, 0);
  EXPECT_GE(offGaps.size(), 1u) << "at least two hums in 31 s";
  for (const float gap : offGaps) {
    EXPECT_GE(gap, 10.0f);
    EXPECT_LE(gap, 15.04f);
  }
  EXPECT_TRUE(humGaps(kPowerCubeHumDone, 0).empty());
  EXPECT_EQ(fired("opened"), 0);

  pull("unlock");
  SL_call(c, slot_machtkube_aktiviereProgrammierung);
  EXPECT_EQ(c->stateCrc, GLcrc32("umprogrammieren"));
  run.frames(30);
  EXPECT_GT(animTime(c), 1.5f) << "the reprogramming plays";
  EXPECT_LT(animTime(c), 3.0f);
  EXPECT_EQ(fired("opened"), 0) << "nothing fired before its end";
  run.frames(40);
  EXPECT_EQ(c->stateCrc, GLcrc32("done"));
  EXPECT_FLOAT_EQ(animTime(c), 3) << "the done pose: its sequence's first frame";
  EXPECT_EQ(fired("opened"), 1) << "its target, once";

  // Reprogrammed once for good: a second reprogramming does nothing; about 31 s done, humming the other sample.
  const int since = run.frame();
  SL_call(c, slot_machtkube_aktiviereProgrammierung);
  run.frames(940);
  EXPECT_EQ(c->stateCrc, GLcrc32("done"));
  EXPECT_FLOAT_EQ(animTime(c), 3);
  EXPECT_EQ(fired("opened"), 1) << "never again";
  const std::vector<float> doneGaps = humGaps(kPowerCubeHumDone, since);
  EXPECT_GE(doneGaps.size(), 1u);
  for (const float gap : doneGaps) {
    EXPECT_GE(gap, 10.0f);
    EXPECT_LE(gap, 15.04f);
  }
  EXPECT_TRUE(humGaps(kPowerCubeHumOff, since).empty()) << "the off hum is over";
}

// A cube placed at `height` above the hall's floor.
tools::Lev1Builder cubeAbove(float height) {
  tools::Lev1Builder b = playerworld::hall(1);
  b.addEntity(playerworld::playerStart({8, kFloor, 16}, 90));
  b.addEntity(
      {.className = "machtkube", .props = {{"name", "kube"}, {"origin", levelOrigin({24, kFloor - height, 16})}}});
  return b;
}

TEST(PowerCube, APlacedCubeFallsToTheFloorAndOnlyThenSwitchesOff) {
  struct Case {
    float height;  // above the floor (levels place cubes near it; 3 units is falling, 1 unit sinking)
    int framesAbove;
  };
  for (const Case c : {Case{0, 0}, Case{1, 8}, Case{3, 15}}) {
    SCOPED_TRACE(c.height);
    PlayerRun run{cubeAbove(c.height), "", {.texts = {"items.txt"}}};
    o_machtkube* cube = firstCube();
    ASSERT_NE(cube, nullptr);
    for (int f = 0; f < c.framesAbove; ++f) {
      run.frames(1);
      if (cube->position.y < kFloor - 0.05f) {
        EXPECT_EQ(cube->stateCrc, GLcrc32("start")) << "in the air at " << f;
      }
    }
    run.frames(40);
    EXPECT_EQ(cube->stateCrc, GLcrc32("off")) << "it rests on the floor";
    EXPECT_NEAR(cube->position.y, kFloor, 0.02f) << "on the floor, not hanging above it";
    EXPECT_TRUE(cube->flags & 0x40) << "switched off, it takes no more physics steps";
    const CXvec3 at = cube->position;
    run.frames(30);
    EXPECT_EQ(cube->position.y, at.y) << "and stays";
  }
}

}  // namespace playercountercube
