// The trigger core: target strings into lists, firing lists, the basetrigger protocol and global_entity's lock,
// keys and busy rules.
#include <string>
#include <utility>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_trigger_core.h"
#include "trigger_fixture.h"

namespace {

using TargetStrings = TriggerLevel;
using ExecTrigger = TriggerLevel;
using GlobalCanTrigger = TriggerLevel;
using BaseTrigger = TriggerLevel;

// "name:mode" of each entry ("null" for a dead target; "self" for the parsing object).
std::vector<std::string> entries(TXtrigList& list, TXslObject* self) {
  std::vector<std::string> out;
  for (int i = 0; i < list.size(); ++i) {
    TXslObject* t = list[i].target;
    // A target whose object has died reads as null, so that test has to come before GLtrigName.
    // Self is tested ahead of the name, so the parsing object never shows as "parser".
    const std::string name = !t ? "null" : t == self ? "self" : GLtrigName(t);
    out.push_back(name + ":" + std::to_string(list[i].mode));
  }
  return out;
}

// Copies the text into a script string, the form fD_getTargetByString takes. A fatal error passes
// straight through to the caller, so a case that expects one has to be wrapped in fatalOf.
void parse(TXslObject* self, const std::string& text, TXtrigList& list) {
  SLstr<254> s;
  s = text;
  fD_getTargetByString(self, *s.s(), list);
}

// Each case parses with a new object whose list already holds old:3. The parsed entries go in
// front of it in the order of the text, so "a/b.open/c.lock" gives a:0, b:4, c:7 and then old:3.
TEST_F(TargetStrings, ParseIntoEntriesAheadOfTheListOrEndFatally) {
  load({trigEntity("plain", {{"name", "a"}}), trigEntity("plain", {{"name", "b"}}),
        trigEntity("plain", {{"name", "c"}}), trigEntity("plain", {{"name", "a.b"}}),
        trigEntity("plain", {{"name", "twin"}}), trigEntity("plain", {{"name", "old"}})});
  // The name belongs to a level entity and to this basetrigger. The twin row compares names and
  // cannot tell them apart, so the end of the test compares the object itself.
  o_trigtest_obj* twin = trigtest::makeObject("twin");
  // A slash parts the entries, and the last dot of an entry parts name from mode: "a.b.open" is
  // the entity a.b with mode 4, while "a.b.c" fails on the mode c. Without a dot the mode is 0.
  // Nothing after a closing slash means the parsing object with mode 0, but nothing before a
  // leading slash, or an empty text, adds no entry.
  const struct {
    const char* text;
    std::vector<std::string> entries;  // after the existing entry old:3
    const char* fatal;
  } cases[] = {
      {"a/b.open/c.lock", {"a:0", "b:4", "c:7", "old:3"}, ""},
      {"self.start", {"self:4", "old:3"}, ""},
      {"a/", {"a:0", "self:0", "old:3"}, ""},
      {"/b", {"b:0", "old:3"}, ""},
      {"", {"old:3"}, ""},
      {"b.stop/c.flip3/a.set0/self.activate", {"b:5", "c:49", "a:38", "self:37", "old:3"}, ""},
      {"a.b.c", {}, "Trigger-Modus c unbekannt"},
      {"a.b.open", {"a.b:4", "old:3"}, ""},
      {"x", {}, "Entity x nicht gefunden"},
      {"a/x.open", {}, "Entity x nicht gefunden"},
      {"a.getweapon", {}, "Trigger-Modus getweapon unbekannt"},
      {"a.getammo", {}, "Trigger-Modus getammo unbekannt"},
      {"a.", {}, "Trigger-Modus  unbekannt"},
      {"twin.lock", {"twin:7", "old:3"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    o_trigtest_obj* self = trigtest::makeObject("parser");
    r_trigStruct& existing = self->list.push();
    existing.target = object("old");
    existing.mode = 3;
    const std::string fatal = fatalOf([&] { parse(self, c.text, self->list); });
    EXPECT_EQ(fatal, c.fatal);
    if (!*c.fatal) {
      EXPECT_EQ(entries(self->list, self), c.entries);
    }
  }
  // The name of both a basetrigger and an entity gives the basetrigger, not the entity's object.
  o_trigtest_obj* self = trigtest::makeObject("parser");
  parse(self, "twin", self->list);
  ASSERT_EQ(self->list.size(), 1);
  EXPECT_EQ(self->list[0].target.get(), twin);
}

// The property key is written as "#" and hex digits and asked for as the same number, 0x17208748.
// Its value follows the target syntax of the test above, so "b.open" becomes b:4.
TEST_F(TargetStrings, GetTargetReadsTheEntityPropertyOrLeavesTheList) {
  load({trigEntity("plain", {{"name", "a"}, {"#17208748", "b.open"}}), trigEntity("plain", {{"name", "b"}})});
  o_trigtest_obj* self = trigtest::makeObject("reader");
  fE_getTarget(self, fB_findEntityIndexByName("a"), 0x17208748u, self->list);
  EXPECT_EQ(entries(self->list, self), std::vector<std::string>{"b:4"});
  fE_getTarget(self, fB_findEntityIndexByName("b"), 0x17208748u, self->list);
  EXPECT_EQ(self->list.size(), 1) << "an entity without the property adds nothing";
}

TEST_F(ExecTrigger, FiresInOrderSkipsTheDeadAndFiresWhatIsAddedOnTheWay) {
  o_trigtest_obj* holder = trigtest::makeObject("holder");
  o_trigtest_obj* first = trigtest::makeObject("first");
  o_trigtest_obj* gone = trigtest::makeObject("gone");
  o_trigtest_obj* late = trigtest::makeObject("late");
  o_trigtest_user* user = trigtest::makeUser();
  for (auto [o, mode] : {std::pair{first, 0}, std::pair{gone, 2}, std::pair{first, 4}}) {
    r_trigStruct& e = holder->list.push();
    e.target = o;
    e.mode = mode;
  }
  // The entry stays in the list but its target is dead, so the walk must step over it and still
  // reach the third entry.
  SL_die(gone);
  // The action adds an entry while fC_execTrigger is walking the list. The walk has to notice that
  // the list has grown: late:5 fires last, after first:4. The test on mode 0 keeps the second
  // firing of first from adding late again.
  trigtest::action() = [&](TXslObject* self, TXslObject*, int mode) {
    if (self != first || mode != 0) return;
    r_trigStruct& e = holder->list.push();
    e.target = late;
    e.mode = 5;
  };
  fC_execTrigger(user, holder->list);
  EXPECT_EQ(trigtest::done(), (std::vector<std::string>{"first:0 by user", "first:4 by user", "late:5 by user"}));
  EXPECT_EQ(trigtest::takeTrig(),
            "trigObj first.def by user\ntrigObj first.open by user\ntrigObj late.close by user\n");
}

// The list is a field of the holder, so it goes with the holder. The walk has to notice this after
// a firing and stop, or it would go on to the entry for after.
TEST_F(ExecTrigger, ATargetThatDestroysTheListsHolderEndsTheWalk) {
  o_trigtest_obj* holder = trigtest::makeObject("holder");
  o_trigtest_obj* killer = trigtest::makeObject("killer");
  o_trigtest_obj* after = trigtest::makeObject("after");
  for (o_trigtest_obj* o : {killer, after}) holder->list.push().target = o;
  trigtest::action() = [&](TXslObject* self, TXslObject*, int) {
    if (self == killer) SL_die(holder);
  };
  fC_execTrigger(nullptr, holder->list);
  EXPECT_EQ(trigtest::done(), std::vector<std::string>{"killer:0"});
}

TEST_F(ExecTrigger, ReachesLevelEntitiesAndSkipsOtherObjects) {
  load({trigEntity("testent", {{"name", "door"}})});
  o_trigtest_obj* holder = trigtest::makeObject("holder");
  // The camera is neither kind of object that can be triggered. It stands first, so the door is
  // reached only if the walk passes over it instead of ending there.
  holder->list.push().target = SL_new<o_camera>();
  r_trigStruct& e = holder->list.push();
  e.target = object("door");
  e.mode = 3;
  fC_execTrigger(nullptr, holder->list);
  EXPECT_EQ(trigtest::done(), std::vector<std::string>{"door:3"});
}

TEST_F(BaseTrigger, TriggerLogsChecksAndDropsWhileBusy) {
  o_trigtest_obj* o = trigtest::makeObject("lamp");
  // This call comes from inside doTrigger, while the first trigger still runs. Were it let
  // through, it would record lamp:9 and then call itself again without end.
  trigtest::action() = [&](TXslObject* self, TXslObject*, int) {
    SL_call(self, slot_basetrigger_trigger, static_cast<TXslObject*>(nullptr), 9);  // while busy: dropped
  };
  SL_call(o, slot_basetrigger_trigger, static_cast<TXslObject*>(trigtest::makeUser()), 2);
  EXPECT_EQ(trigtest::done(), std::vector<std::string>{"lamp:2 by user"});
  EXPECT_EQ(trigtest::takeTrig(), "trigObj lamp.shot by user\n");
  EXPECT_EQ(o->flags & kBaseTriggering, 0u);

  // Touching triggers with mode 1 only while base flag 0x100 is set; no name prints "<unkn>".
  trigtest::action() = nullptr;
  trigtest::done().clear();
  o->nameId = 0;
  SL_call(o, slot_base_touchedObject, static_cast<TXslObject*>(nullptr));
  EXPECT_TRUE(trigtest::done().empty());
  o->flags |= kBaseTouchTriggers;
  SL_call(o, slot_base_touchedObject, static_cast<TXslObject*>(nullptr));
  EXPECT_EQ(trigtest::done(), std::vector<std::string>{"<unkn>:1"});
  EXPECT_EQ(trigtest::takeTrig(), "trigObj <unkn>.touch by <unkn>\n");
}

// Every global entity demands key 0x10; the activator holds none.
TEST_F(GlobalCanTrigger, LockSilenceModesAndActivatorDecide) {
  // The four entities pair the lock with silence: spawnflags 64 starts an entity locked, and
  // #D5517F45 set to 1 keeps a refusal from being told to the activator.
  load({trigEntity("global_entity", {{"name", "open"}, {"#4503CC9C", "1"}}),
        trigEntity("global_entity", {{"name", "opensilent"}, {"#4503CC9C", "1"}, {"#D5517F45", "1"}}),
        trigEntity("global_entity", {{"name", "locked"}, {"#4503CC9C", "1"}, {"spawnflags", "64"}}),
        trigEntity("global_entity",
                   {{"name", "lockedsilent"}, {"#4503CC9C", "1"}, {"spawnflags", "64"}, {"#D5517F45", "1"}})});
  const std::string keyLines = "Flag: 16gesetzt.\ncan't trig open, keys 0 <> 0 [fl=16]\n";
  const std::string keyLinesSilent = "Flag: 16gesetzt.\ncan't trig opensilent, keys 0 <> 0 [fl=16]\n";
  // Modes 4 to 7 pass in every row. Modes 0 to 3 are refused by the lock even with no activator,
  // and on the unlocked entities by the missing key, which is asked of an activator only. The
  // locked rows expect no key lines, so the lock decides before the keys are reported. Silence
  // affects what the user is told, not the log.
  const struct {
    const char* entity;
    bool activator;
    int firstMode, lastMode;
    int answer;
    std::vector<int> told;  // per call
    std::string log;        // per call
  } cases[] = {
      {"open", true, 4, 7, 1, {}, ""},
      {"open", true, 0, 3, 0, {0}, keyLines},
      {"open", false, 0, 7, 1, {}, ""},
      {"opensilent", true, 4, 7, 1, {}, ""},
      {"opensilent", true, 0, 3, 0, {}, keyLinesSilent},
      {"opensilent", false, 0, 7, 1, {}, ""},
      {"locked", true, 4, 7, 1, {}, ""},
      {"locked", true, 0, 3, 0, {0}, ""},
      {"locked", false, 4, 7, 1, {}, ""},
      {"locked", false, 0, 3, 0, {}, ""},
      {"lockedsilent", true, 4, 7, 1, {}, ""},
      {"lockedsilent", true, 0, 3, 0, {}, ""},
      {"lockedsilent", false, 4, 7, 1, {}, ""},
      {"lockedsilent", false, 0, 3, 0, {}, ""},
  };
  o_trigtest_user* user = trigtest::makeUser();
  for (const auto& c : cases)
    for (int mode = c.firstMode; mode <= c.lastMode; ++mode) {
      SCOPED_TRACE(std::string(c.entity) + (c.activator ? " by user" : " by nobody") + " mode " + std::to_string(mode));
      trigtest::refusals().clear();
      TXslObject* by = c.activator ? static_cast<TXslObject*>(user) : nullptr;
      EXPECT_EQ(SL_call(entity(c.entity), slot_baseentity_canTrigger, by, mode), c.answer);
      EXPECT_EQ(trigtest::refusals(), c.told);
      EXPECT_EQ(trigtest::takeTrig(), c.log);
    }
}

TEST_F(GlobalCanTrigger, BusyDropsSilentlyAndASlavesTriggerReachesItsMaster) {
  load({trigEntity("testent", {{"name", "hub"}}), trigEntity("testent", {{"name", "relay"}, {"master", "hub"}})});
  o_global_entity* hub = entity("hub");
  // Set by hand, the flag stands in for a trigger that is still running. The call below must then
  // leave neither a record nor a log line.
  hub->flags |= kEntityTriggering;
  SL_call(hub, slot_baseentity_trigger, static_cast<TXslObject*>(nullptr), 0);
  EXPECT_TRUE(trigtest::done().empty());
  EXPECT_EQ(trigtest::takeTrig(), "");
  hub->flags &= ~kEntityTriggering;

  SL_call(entity("relay"), slot_baseentity_trigger, static_cast<TXslObject*>(trigtest::makeUser()), 3);
  EXPECT_EQ(trigtest::done(), std::vector<std::string>{"hub:3 by user"});
  EXPECT_EQ(trigtest::takeTrig(),
            "trig relay -> master:trig hub.use by user\nFlag: 0gesetzt.\nTriggere T\xfcr...2  0use  \n");
}

// The steps run in order on one gate, each starting from the lock state the step before left. A
// list fires only when the bit really changes, so the second unlock records gate:6 alone.
TEST_F(GlobalCanTrigger, UnlockAndLockSwitchTheBitAndFireTheirLists) {
  load({trigEntity("testent",
                   {{"name", "gate"}, {"spawnflags", "64"}, {"#9F427B46", "lamp.open"}, {"#34DF9FE2", "lamp.close"}}),
        trigEntity("testent", {{"name", "lamp"}})});
  o_global_entity* gate = entity("gate");
  const std::vector<std::pair<int, std::vector<std::string>>> steps = {
      {kTrigUnlock, {"gate:6", "lamp:4"}},  // locked: unlocks and fires the unlock list
      {kTrigUnlock, {"gate:6"}},            // already unlocked: nothing more
      {kTrigLock, {"gate:7", "lamp:5"}},
      {kTrigLock, {"gate:7"}},
  };
  for (const auto& [mode, fired] : steps) {
    SCOPED_TRACE(mode);
    trigtest::done().clear();
    SL_call(gate, slot_baseentity_trigger, static_cast<TXslObject*>(nullptr), mode);
    // The gate comes before the lamp because o_trigtest_ent records itself first and only then
    // passes on to global_entity, which fires the list.
    EXPECT_EQ(trigtest::done(), fired);
  }
  EXPECT_EQ(gate->spawnflags & kGlobalLocked, kGlobalLocked);
}

}  // namespace
