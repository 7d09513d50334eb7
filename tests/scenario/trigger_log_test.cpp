// Scenario: 100 frames of a built level whose entities a level loader makes as script objects; tickers trigger
// their targets, a relay forwards to its master, two entities are each other's master, a user without and then
// with a key uses two locks (one refusing silently), shots wear a crate down. The "trig" log equals
// tests/scenario/trigger_log.golden; UPDATE_GOLDENS=1 rewrites it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/xcrc32.h"
#include "core/xmem.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "game/scripts/root/gamelib/gamelib.h"
#include "game/scripts/root/sl_root.h"
#include "level/xlev1_load.h"
#include "natives/xsl_nat_entity.h"
#include "natives/xsl_nat_hooks.h"
#include "natives/xsl_nat_lev1load.h"
#include "quelm_paths.h"
#include "support/crash_hook.h"
#include "support/golden_text.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "tools/lib/level/lev1_testgen.h"

// Entities of the scenario: doTrigger writes what happened to the log.
struct o_scnentity : o_baseentity {};
// Triggers the entity named by its "target" every "period" frames.
struct o_scnticker : o_baseentity {
  // Frames between two triggers. A missing or unreadable property becomes 0 through atoi, and
  // s1_scnticker_start then never triggers.
  int32_t period;
};
// The user: gains key 0x10 at frame 40 and uses the locks every 10 frames.
struct o_scnuser : o_base {};
// Shots of 3 damage.
struct o_scnshot : o_baseshot {};
// Makes the scenario's objects for the level's entities.
struct o_scnlevel : o_level {};

namespace {

constexpr uint32_t kLevel = 0x00007000;
constexpr uint32_t kEntities = kLevel + kLev1EntityIdOffset;
constexpr int kFrames = 100;
constexpr unsigned kFrameMs = 20;
const uint32_t kTrig = GLcrc32("trig");

// Shared clock: the loop in runScenario counts with this variable itself and the state functions
// read it, so the loop must not declare a counter of its own.
int frame = 0;
// Both logNote and the writeLog hook append here, which keeps the scenario's notes and the game's
// own "trig" lines in the order they happened.
std::string output;

void logNote(const std::string& text) { output += text; }

// The user derives from o_base, not from baseentity, so it has no getname slot to call and is
// recognised by its class name first.
std::string nameOf(TXslObject* o) {
  if (!o) return "nobody";
  if (GLslcppObjectIsA(o, "scnuser")) return "user";
  SLstr<64> name;
  if (GLslcppObjectIsA(o, "baseentity")) SL_call(static_cast<o_baseentity*>(o), slot_baseentity_getname, *name.s());
  return name.str();
}

// The entity object whose "targetname" is the text, null when none.
o_baseentity* entityNamed(const char* targetname) {
  SLstr<64> wanted;
  wanted = targetname;
  const int index = fD_lev1entityfindpropvalue(GLcrc32("targetname"), *wanted.s(), -1);
  auto* o = SL_resolve(fB_lev1entitygetdescr(index));
  return o && GLslcppObjectIsA(o, "baseentity") ? static_cast<o_baseentity*>(o) : nullptr;
}

// A missing property reads as an empty text, so callers can compare or convert the result without
// a null check.
std::string property(int entity, const char* key) {
  const char* text = GLslEntityProperty(entity, GLcrc32(key));
  return text ? text : "";
}

void fD_scnentity_doTrigger(o_scnentity* self, TXslObject* by, int mode) {
  char buffer[16];
  logNote("  " + nameOf(self) + " does " + GLgameTriggerModeText(mode, buffer) + " for " + nameOf(by) + "\n");
}

void s1_scnticker_start(o_scnticker* self) {
  // The first test also keeps a period of 0 out of the remainder. Period 10 passes in frames 0, 10
  // and so on to 90, period 25 in 0, 25, 50 and 75.
  if (self->period <= 0 || frame % self->period != 0) return;
  if (o_baseentity* target = entityNamed(property(self->index, "target").c_str()))
    SL_call(target, slot_baseentity_trigger, static_cast<TXslObject*>(self), 0);
}

void fC_scnuser_canNotUseEntity(o_scnuser*, int why) {
  logNote("  user is told: refused (" + std::to_string(why) + ")\n");
}

// The locks are used in frames 5, 15 and so on to 95. The key comes in frame 40, between two uses,
// so four rounds go without it and six with it.
void s1_scnuser_start(o_scnuser* self) {
  if (frame == 40) {
    self->keys |= 0x10;
    logNote("  user gains key 0x10\n");
  }
  if (frame % 10 != 5) return;
  // The order of the names fixes the order of the log lines within a frame, and so is part of the
  // golden text.
  for (const char* lock : {"gate", "vault", "ping"})
    if (o_baseentity* e = entityNamed(lock)) SL_call(e, slot_baseentity_use, static_cast<TXslObject*>(self));
}

// Shots fall in frames 7, 17, 27 and so on; four of them add up to 12, past the crate's health of
// 10.
int fC_scnshot_calcEntityDamage(o_scnshot*, TXslObject*) { return 3; }

void fD_scnlevel_createEntity(o_scnlevel* self, uint32_t classKey, int index) {
  const std::string cls = property(index, "classname");
  o_baseentity* e = nullptr;
  if (classKey == GLcrc32("ticker")) {
    auto* t = SL_new<o_scnticker>(index);
    t->period = std::atoi(property(index, "period").c_str());
    e = t;
  } else if (classKey != GLcrc32("info_player_start")) {
    // Every class but the ticker shares this type. A player start gets no object, so its entity
    // index resolves to nothing later and linkMasters has to skip it.
    e = SL_new<o_scnentity>(index);
  }
  if (!e) return;
  int value = 0;
  // The bits are added to those the object already has. 528 is 512 + 16, that is 0x200 for usable
  // and 0x10 for the key; the twins' 512 has no key bit.
  if (SL_call(self, slot_level_getFixed, GLcrc32("spawnflags"), value)) e->flags |= uint32_t(value);
  if (property(index, "silent") == "1") e->flags |= kEntitySilentRefusal;
  // Without a "health" property the object keeps the value it was made with.
  if (SL_call(self, slot_level_getFixed, GLcrc32("health"), value)) e->health = value;
}

void registerScenarioClasses() {
  SLclass<o_scnentity, o_baseentity>("scnentity", 2)
      .method<&fD_scnentity_doTrigger>(slot_baseentity_doTrigger)
      .slots(24)
      .add();
  SLclass<o_scnticker, o_baseentity>("scnticker", 2).state<nullptr, &s1_scnticker_start>("start").slots(24).add();
  SLclass<o_scnuser, o_base>("scnuser", 3)
      .method<&fC_scnuser_canNotUseEntity>(slot_base_canNotUseEntity)
      .state<nullptr, &s1_scnuser_start>("start")
      .slots(23)
      .add();
  SLclass<o_scnshot, o_baseshot>("scnshot", 2)
      .method<&fC_scnshot_calcEntityDamage>(slot_baseshot_calcEntityDamage)
      .slots(13)
      .add();
  SLclass<o_scnlevel, o_level>("scnlevel", 2)
      .method<&fD_scnlevel_createEntity>(slot_level_createEntity)
      .slots(11)
      .add();
}

// Targets and masters are given by "targetname", not by "name". The tickers have no targetname, so
// entityNamed cannot find them.
tools::Lev1Builder scenarioLevel() {
  tools::Lev1Builder b = tools::lev1OneRoom();
  const auto add = [&](const char* cls, std::vector<std::pair<std::string, std::string>> props) {
    b.addEntity({.className = cls, .props = std::move(props)});
  };
  add("ticker", {{"name", "clock"}, {"target", "relay1"}, {"period", "10"}});
  add("relay", {{"name", "relay"}, {"targetname", "relay1"}, {"master", "hub"}});
  add("hub", {{"name", "hub"}, {"targetname", "hub"}});
  add("lock", {{"name", "gate"}, {"targetname", "gate"}, {"spawnflags", "528"}});  // usable, key 0x10
  add("lock", {{"name", "vault"}, {"targetname", "vault"}, {"spawnflags", "528"}, {"silent", "1"}});
  add("shootable", {{"name", "crate"}, {"targetname", "crate"}, {"health", "10"}});
  // The two twins name each other as master, which makes a cycle that the master handling has to
  // get through without looping forever.
  add("twin", {{"name", "ping"}, {"targetname", "ping"}, {"master", "pong"}, {"spawnflags", "512"}});
  add("twin", {{"name", "pong"}, {"targetname", "pong"}, {"master", "ping"}, {"spawnflags", "512"}});
  add("ticker", {{"name", "metronome"}, {"target", "ping"}, {"period", "25"}});
  return b;
}

// Masters named by "master" properties, once every entity has its object.
void linkMasters() {
  // This cannot be done in createEntity: the relay is made before its hub and ping before pong, so
  // the master's object would not be there yet.
  for (int i = 0; i < fA_lev1entities(); ++i) {
    auto* e = SL_resolve(fB_lev1entitygetdescr(i));
    const std::string master = property(i, "master");
    if (!e || master.empty()) continue;
    static_cast<o_baseentity*>(e)->master = entityNamed(master.c_str());
  }
}

// The shot does not fly: it is handed straight to the crate's touchedShot and destroyed in the
// same call, so the object step never sees it. Once the crate is gone nothing happens.
void shoot(o_base* user) {
  o_baseentity* crate = entityNamed("crate");
  if (!crate) return;
  auto* shot = SL_new<o_scnshot>(0, r_vector{128, -64, 128});
  shot->owner = user;
  SL_call(crate, slot_baseentity_touchedShot, static_cast<TXslObject*>(shot));
  GLslcppDestroyObject(shot);
}

std::string runScenario() {
  // The static makes the registration happen once per process, however often the scenario runs.
  static const bool added = (GLgameAddRootClasses(), GLslcppAddClassRegistrar(&registerScenarioClasses), true);
  (void)added;
  GLslcppInit();
  GLslHooks() = GLslHooksEmpty();
  GLslHooks().writeLog = [](uint32_t channel, const char* text) {
    if (channel == kTrig) output += text;
  };
  output.clear();
  GLmemInit(8 * 1024 * 1024);
  GLlev1Init();
  std::string result;
  {
    // The level's data is served while this object lives. The inner block ends its life after the
    // level is left, but before the memory is given back.
    const tools::Lev1TestEntries served(kLevel, scenarioLevel().build());
    auto* level = SL_new<o_scnlevel>();
    SL_call(level, slot_level_load, kLevel, int(kEntities));
    linkMasters();
    auto* user = SL_new<o_scnuser>(0, r_vector{128, -64, 128}, 1);
    for (frame = 0; frame < kFrames; ++frame) {
      // The length before the step marks where this frame's text begins. The frame marker is
      // inserted there afterwards, and a frame that logged nothing gets none.
      const size_t before = output.size();
      // The clock starts at 1000 ms and gains 20 per frame, so the last frame runs at 2980. Shots
      // come after the step and count to the same frame.
      GLslcppStepObjects(1000 + unsigned(frame) * kFrameMs, 1, 8);
      if (frame % 10 == 7) shoot(user);
      if (output.size() != before) {
        // The marker starts a line of its own (some log lines end without a line break).
        const bool lineOpen = before > 0 && output[before - 1] != '\n';
        output.insert(before, std::string(lineOpen ? "\n" : "") + "-- frame " + std::to_string(frame) + "\n");
      }
    }
    // Copied before the teardown, so lines logged while objects are destroyed stay out of the
    // golden text.
    result = output;
    GLslcppDestroyAllObjects();
    SL_collect();
    GLslLevelExit();
  }
  GLbitExit();
  GLmemExit();
  // Puts the hooks back so that later tests in the process do not write into this log.
  GLslHooksReset();
  return result;
}

TEST(TriggerLogScenario, HundredFramesWriteTheGoldenLog) {
  testsupport::ThrowingCrashHook crash;
  const std::string got = runScenario();
  const std::filesystem::path golden = std::filesystem::path(QUELM_SOURCE_DIR) / "tests/scenario/trigger_log.golden";
  EXPECT_EQ(testsupport::compareGoldenText(golden, got), "");
}

}  // namespace
