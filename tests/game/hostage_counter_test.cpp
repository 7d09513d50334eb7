// The hostage counter fires its targets when the rescues needed are done and its second targets when the deaths
// tolerated run out, once; the power cube ignores the drone while locked, is reprogrammed once, fires its targets
// once and hums every 10 to 15 s; the weapon text line lives 1.2 s and keeps 32 characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/physics/physics.h"
#include "game/scripts/player/sl_geisel_zaehl.h"
#include "game/scripts/player/sl_machtkube.h"
#include "game/scripts/player/sl_player_hud.h"
#include "game/scripts/world/sl_basetrigger.h"
#include "support/HostHarness.h"

// A target that keeps the modes it was triggered with.
struct o_counterprobe : o_basetrigger {};

namespace hostagecounter {

// The probe's methods are plain functions without access to the fixture, so they write to this
// shared log. It outlives a test and has to be cleared before use.
std::vector<std::string>& fired() {
  static std::vector<std::string> log;
  return log;
}
// Logs the probe's number and the mode: "1 0" means that probe 1 was triggered with mode 0.
void probeTrigger(o_counterprobe* self, TXslObject*, int mode) {
  fired().push_back(std::to_string(self->nameId) + " " + std::to_string(mode));
}
// The base class init runs first, so it can't overwrite the number set after it.
o_counterprobe* probeInit(o_counterprobe* self, int name) {
  fE_basetrigger__666init(self, 0, r_vector{0, 0, 0}, 0);
  self->nameId = name;
  return self;
}
void registerProbe() {
  // Registered classes outlast a fixture, and each Counters test comes through here, so a second
  // registration is skipped.
  if (GLslcppClassFind(GLcrc32("counterprobe"))) return;
  SLclass<o_counterprobe, o_basetrigger>("counterprobe", 1)
      .init<&probeInit>()
      .method<&probeTrigger>(slot_basetrigger_trigger)
      .add();
}

struct Counters : ::testing::Test {
  Counters() {
    h.pass();
    registerProbe();
    fired().clear();
  }
  // Appends an empty entry, then fills in a new probe as its target. The class must be registered
  // by then, which the constructor sees to.
  void aim(TXtrigList& list, int name) {
    list.push() = {{}, 0};
    list[list.size() - 1].target = SL_new<o_counterprobe>(name);
  }
  testsupport::HostHarness h;
};

TEST_F(Counters, TheCountThatRunsOutFiresItsTargetsOnce) {
  const struct {
    const char* what;
    int anzahl, tot;
    std::vector<int> modes;
    std::vector<std::string> fired;
    bool oneFrame = false;  // every trigger before the next frame
  } cases[] = {
      {"the second of two rescues", 2, 1, {4, 4}, {"1 0"}},
      {"mode 0 counts a rescue", 2, 1, {0, 4}, {"1 0"}},
      {"the first death of one tolerated", 2, 1, {5}, {"2 0"}},
      {"later triggers fire nothing", 1, 1, {4, 4, 4, 5, 5}, {"1 0", "2 0"}},
      {"one rescue of two", 2, 1, {4}, {}},
      {"two rescues ending in one frame", 2, 1, {4, 4}, {"1 0"}, true},
      {"three triggers in one frame fire each count once", 1, 1, {4, 5, 4}, {"1 0", "2 0"}, true},
      {"a count from 0 fires at its first trigger, once", 0, 0, {4, 4, 5, 5}, {"1 0", "2 0"}},
  };
  // Modes 4 and 0 count a rescue against anzahl, mode 5 a death against tot. Probe 1 stands for
  // the rescue targets and probe 2 for the death targets, both triggered with mode 0. With anzahl
  // 2 and modes 4, 4 the second trigger brings the count to its end and logs "1 0"; further
  // triggers log nothing.
  for (const auto& c : cases) {
    fired().clear();
    auto* counter =
        static_cast<o_func_geisel_zaehl*>(SL_newByName("func_geisel_zaehl", static_cast<TXslObject*>(nullptr)));
    ASSERT_NE(counter, nullptr);
    counter->anzahl = c.anzahl;
    counter->tot = c.tot;
    aim(counter->targets, 1);
    aim(counter->targets2, 2);
    for (const int mode : c.modes) {
      SL_call(counter, slot_baseentity_doTrigger, static_cast<TXslObject*>(nullptr), mode);
      // Without this pass all triggers fall into one frame, where a count may still fire only
      // once.
      if (!c.oneFrame) h.pass();
    }
    h.pass();
    EXPECT_EQ(fired(), c.fired) << c.what;
    SL_die(counter);
    // Lets the dead counter go before the next case makes its own.
    h.pass();
  }
}

TEST_F(Counters, ALockedCubeIgnoresTheDroneUntilUnlockedAndIsReprogrammedOnce) {
  auto* cube = static_cast<o_machtkube*>(SL_newByName("machtkube", static_cast<TXslObject*>(nullptr)));
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->model, kPowerCubeModel);
  cube->flags |= kBaseContact;  // resting: no level here to land on
  h.pass();
  EXPECT_EQ(cube->stateCrc, GLcrc32("off"));
  aim(cube->ziele, 3);
  // Mode 7 locks, so the activation that follows leaves the state at "off". After mode 4 the same
  // call switches to "umprogrammieren" at once, without a pass in between.
  SL_call(cube, slot_basetrigger_doTrigger, static_cast<TXslObject*>(nullptr), 7);
  SL_call(cube, slot_machtkube_aktiviereProgrammierung);
  EXPECT_EQ(cube->stateCrc, GLcrc32("off")) << "locked";
  SL_call(cube, slot_basetrigger_doTrigger, static_cast<TXslObject*>(nullptr), 4);
  SL_call(cube, slot_machtkube_aktiviereProgrammierung);
  EXPECT_EQ(cube->stateCrc, GLcrc32("umprogrammieren"));
  // Five frames are enough to get from reprogramming to "done"; the targets fire on the way.
  for (int i = 0; i < 5; ++i) h.pass();
  EXPECT_EQ(cube->stateCrc, GLcrc32("done"));
  EXPECT_EQ(cube->umprogrammiert, 1);
  EXPECT_EQ(fired(), std::vector<std::string>{"3 0"}) << "its targets, once";
  SL_call(cube, slot_machtkube_aktiviereProgrammierung);
  for (int i = 0; i < 5; ++i) h.pass();
  EXPECT_EQ(cube->stateCrc, GLcrc32("done")) << "never again";
  EXPECT_EQ(fired().size(), 1u);
  SL_call(cube, slot_basetrigger_doTrigger, static_cast<TXslObject*>(nullptr), 0);
  EXPECT_EQ(cube->flags_entity & kPowerCubeLocked, 0) << "mode 0 unlocks as well";
}

TEST(PowerCubeHum, EveryTenToFifteenSeconds) {
  // The next hum is now + 10 + 5 * r, with r from 0 to 1: 3 + 10 + 2.5 = 15.5.
  EXPECT_FLOAT_EQ(GLpowerCubeNextHum(100, 0), 110);
  EXPECT_FLOAT_EQ(GLpowerCubeNextHum(100, 1), 115);
  EXPECT_FLOAT_EQ(GLpowerCubeNextHum(3, 0.5f), 15.5f);
}

TEST_F(Counters, TheWeaponTextKeepsThirtyTwoCharactersAndGoesAfterOnePointTwoSeconds) {
  SLstr<64> text;
  // Forty characters fit into the 64 of the string, so the cut to 32 happens in the text line.
  text = std::string(40, 'M');
  auto* line = static_cast<o_waffen_textmeldung*>(SL_newByName<TXslString&>("waffen_textmeldung", *text.s()));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text.str(), std::string(32, 'M'));
  EXPECT_FLOAT_EQ(line->farbe[0], 1);
  // The line removes itself in the last pass, so it is followed by its handle, which then resolves
  // to null; the pointer would no longer be valid.
  const uint32_t handle = SL_handle(line);
  h.pass();
  // The time is set by hand to just under 1.2 s, and later to 1.25, so that one frame each shows
  // both sides of the limit.
  line->stateTime = 1.1f;
  h.pass();
  EXPECT_NE(SL_resolve(handle), nullptr) << "still shown";
  static_cast<o_waffen_textmeldung*>(SL_resolve(handle))->stateTime = 1.25f;
  h.pass();
  EXPECT_EQ(SL_resolve(handle), nullptr);
}

}  // namespace hostagecounter
