// The logic triggers: gates, delay line, counter, random source and timed sequence, stepped on a level clock.
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_trigger_and.h"
#include "game/scripts/world/sl_trigger_delay.h"
#include "game/scripts/world/sl_trigger_sequence.h"
#include "level/xlev1_load.h"
#include "natives/xsl_nat_lev1load.h"
#include "trigger_fixture.h"

namespace {

class LogicTriggers : public TriggerLevel {
 protected:
  // The base fixture sets up the world the clock object is created in, so it has to run first.
  void SetUp() override {
    TriggerLevel::SetUp();
    clock_ = SL_new<o_levelNetwork>(static_cast<TXslObject*>(nullptr));
  }
  // Sends the mode straight to the entity's trigger slot with no initiator. Because this is a
  // direct call, whatever fires inside it is on the done list when it returns.
  void trigger(const char* name, int mode) {
    SL_call(object(name), slot_baseentity_trigger, static_cast<TXslObject*>(nullptr), mode);
  }
  // One frame of 250 ms (exact in binary): the level clock moves on, then every object steps.
  void step() {
    // Two clocks move together, the level's in seconds and the object system's in milliseconds.
    // Moving one alone would let delays and state times drift apart.
    clock_->levelTime += 0.25f;
    now_ += 250;
    GLslcppStepObjects(now_, 1, 6);
  }
  // Swapping empties the shared list as it is read, so each call returns only what fired since the
  // one before.
  std::vector<std::string> takeDone() {
    std::vector<std::string> d;
    d.swap(trigtest::done());
    return d;
  }
  o_levelNetwork* clock_ = nullptr;
  unsigned now_ = 1000;
};

using Strings = std::vector<std::string>;

TEST_F(LogicTriggers, AndFiresWhenAllFourBitsAreSetOrFiresWhenAny) {
  // The low four spawnflags are the starting bits, so 15 has all of them set and "full" fires at
  // once. The other two gates start with all bits clear.
  load({trigEntity("trigger_and", {{"name", "full"}, {"spawnflags", "15"}, {"trig", "t"}}),
        trigEntity("trigger_and", {{"name", "and"}, {"trig", "t"}}),
        trigEntity("trigger_or", {{"name", "or"}, {"trig", "u"}}), trigEntity("testent", {{"name", "t"}}),
        trigEntity("testent", {{"name", "u"}})});
  trigger("full", 0);
  EXPECT_EQ(takeDone(), Strings{"t:0"});
  trigger("and", 38);  // set0 alone
  trigger("and", 0);
  EXPECT_EQ(takeDone(), Strings{});
  // Modes 39 to 41 set bits 1 to 3 and join bit 0, which is still set from mode 38. Changing a bit
  // fires nothing by itself; mode 0 makes the gate test its bits.
  for (int mode : {39, 40, 41}) trigger("and", mode);
  trigger("and", 0);
  EXPECT_EQ(takeDone(), Strings{"t:0"});
  trigger("and", 43);  // clear1
  trigger("and", 0);
  EXPECT_EQ(takeDone(), Strings{});

  trigger("or", 0);
  EXPECT_EQ(takeDone(), Strings{}) << "all bits clear";
  trigger("or", 48);  // flip2
  trigger("or", 0);
  EXPECT_EQ(takeDone(), Strings{"u:0"});
  // A second flip clears bit 2 again, which leaves the gate with no bit set.
  trigger("or", 48);
  trigger("or", 0);
  EXPECT_EQ(takeDone(), Strings{});
}

TEST_F(LogicTriggers, DelayZeroFiresAtItsNextStepAndALoopBackWaitsAStep) {
  // The list "t/self" has two targets: t, and the delay itself, which queues a new trigger each
  // time it fires. With a delay of 0 that new entry would come due at once, so a step must not
  // deliver what it has just queued.
  load({trigEntity("trigger_delay", {{"name", "d"}, {"delay", "0"}, {"trig", "t/self"}}),
        trigEntity("testent", {{"name", "t"}})});
  trigger("d", 0);
  EXPECT_EQ(takeDone(), Strings{}) << "never inside the trigger call";
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    step();
    EXPECT_EQ(takeDone(), Strings{"t:0"}) << "one delivery a step, however often the list leads back";
  }
  auto* d = static_cast<o_trigger_delay*>(object("d"));
  // The entry left over is the one the last delivery queued through "self".
  EXPECT_EQ(d->pending.size(), 1);
}

TEST_F(LogicTriggers, DelayDeliversEachTriggerAfterItsOwnDelayAndQueuesLockAndUnlock) {
  load({trigEntity("trigger_delay", {{"name", "d"}, {"delay", "5"}, {"trig", "t"}}),
        trigEntity("testent", {{"name", "t"}})});
  // A delay of 5 comes due two steps, 0.5 s, after its trigger. The first trigger has one step
  // before the loop and so fires at frame 1; the lock and unlock sent after that step both fire at
  // frame 2.
  trigger("d", 0);
  step();
  trigger("d", 7);  // lock: queued like any mode
  trigger("d", 6);
  std::vector<int> firedAt;
  for (int frame = 1; frame <= 6; ++frame) {
    step();
    const size_t n = takeDone().size();
    for (size_t k = 0; k < n; ++k) firedAt.push_back(frame);
  }
  EXPECT_EQ(firedAt, (std::vector<int>{1, 2, 2}));
  // The lock and unlock went into the queue as deliveries, so the delay's own lock flag was never
  // left set.
  EXPECT_EQ(static_cast<o_global_entity*>(object("d"))->spawnflags & kGlobalLocked, 0);
}

TEST_F(LogicTriggers, CountComparesWithItsLimitAfterEachTrigger) {
  load(
      {trigEntity("trigger_count", {{"name", "c"}, {"n", "2"}, {"trigless", "l"}, {"trigeq", "e"}, {"#49B22C4D", "g"}}),
       trigEntity("testent", {{"name", "l"}}), trigEntity("testent", {{"name", "e"}}),
       trigEntity("testent", {{"name", "g"}})});
  // With a limit of 2, opens count 1, 2, 3 and fire less, equal, greater; close goes back to 2,
  // and mode 0 compares without counting. Mode 38 sets the count to 0, which shows further down:
  // the two opens after it reach 1 and 2 and fire less and equal again.
  const struct {
    int mode;
    const char* fired;
  } steps[] = {{4, "l:0"},
               {4, "e:0"},
               {4, "g:0"},
               {5, "e:0"},
               {0, "e:0"},
               {38, "l:0"},
               // Locked: lock and unlock compare nothing, mode 0 is refused, open still counts.
               {7, ""},
               {0, ""},
               {4, "l:0"},
               {4, "e:0"},
               {6, ""},
               {0, "e:0"}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.mode);
    trigger("c", s.mode);
    // An empty string in the table means that nothing may fire, so it becomes an empty list rather
    // than a list with one empty entry.
    EXPECT_EQ(takeDone(), *s.fired ? Strings{s.fired} : Strings{});
  }
}

TEST_F(LogicTriggers, RandomFiresEveryFrameAtHundredNeverAtZero) {
  GLrandomSeed(7);
  // Probabilities of 100 and 0 make the outcome independent of the numbers drawn. Spawnflag 1
  // starts a source switched on; "off" lacks it and stays silent until mode 4. It shares target b
  // with "never", so a stray b in the first five frames would expose either one.
  load({trigEntity("trigger_random", {{"name", "always"}, {"prob", "100"}, {"spawnflags", "1"}, {"trig", "a"}}),
        trigEntity("trigger_random", {{"name", "never"}, {"prob", "0"}, {"spawnflags", "1"}, {"trig", "b"}}),
        trigEntity("trigger_random", {{"name", "off"}, {"prob", "100"}, {"trig", "b"}}),
        trigEntity("testent", {{"name", "a"}}), trigEntity("testent", {{"name", "b"}})});
  for (int frame = 0; frame < 5; ++frame) {
    step();
    EXPECT_EQ(takeDone(), Strings{"a:0"});
  }
  trigger("off", 4);
  step();
  EXPECT_EQ(takeDone(), (Strings{"a:0", "b:0"}));
  // Mode 5 switches the source off, which leaves "off", now running, as the only one to fire.
  trigger("always", 5);
  step();
  EXPECT_EQ(takeDone(), Strings{"b:0"});
}

TEST_F(LogicTriggers, SequenceFiresInListOrderOnceEachTimeHasCome) {
  // The times are deliberately out of order: b's 5 has long passed when a's 20 comes, but the list
  // is worked through in order, so b has to wait. The loop's 16 steps cover 4 s, enough for c as
  // well.
  load({trigEntity("trigger_sequence", {{"name", "s"},
                                        {"time0", "20"},
                                        {"trig0", "a"},
                                        {"time1", "5"},
                                        {"trig1", "b"},
                                        {"time2", "-1"},
                                        {"trig2", "nobody"},
                                        {"time3", "25"},
                                        {"trig3", "c"},
                                        {"#723B5AB4", "-1"}}),
        trigEntity("testent", {{"name", "a"}}), trigEntity("testent", {{"name", "b"}}),
        trigEntity("testent", {{"name", "c"}})});
  auto* s = static_cast<o_trigger_sequence*>(object("s"));
  EXPECT_EQ(s->entries.size(), 3) << "the negative time's entry is left out, its unknown name not read";
  trigger("s", 0);
  std::vector<std::string> fired;
  float firstAt = -1;
  for (int frame = 0; frame < 16; ++frame) {
    step();
    for (const std::string& d : takeDone()) {
      if (firstAt < 0) firstAt = s->stateTime;
      // Stores target, mode and frame as one text, such as "a:0@3". The checks below compare the
      // first four characters for the target and the rest for the frame.
      fired.push_back(d + "@" + std::to_string(frame));
    }
  }
  ASSERT_EQ(fired.size(), 3u);
  EXPECT_EQ(fired[0].substr(0, 4), "a:0@");
  EXPECT_EQ(fired[1].substr(0, 4), "b:0@");
  EXPECT_EQ(fired[0].substr(4), fired[1].substr(4)) << "b waits for a: both fire in one step";
  EXPECT_EQ(fired[2].substr(0, 4), "c:0@");
  EXPECT_NE(fired[2].substr(4), fired[0].substr(4));
  trigger("s", 0);  // running with a negative retrigger time: ignored
  step();
  step();
  EXPECT_EQ(takeDone(), Strings{});
  // The index stands past the last of the three entries; a restart would have set it back.
  EXPECT_EQ(s->next, 3);
}

}  // namespace

namespace {

// A saved and reloaded world keeps the lists (in objects and in vectors of records) with their targets, the queue of
// a delay line and the ambient handle reset.
TEST_F(LogicTriggers, ListsQueuesAndSequencesSurviveASaveAndLoad) {
  // The lists cover a target with a mode, where "a.open" becomes mode 4, and one entry with two
  // targets, so both levels of nesting have to come through the image.
  load({trigEntity("trigger_sequence",
                   {{"name", "s"}, {"time0", "10"}, {"trig0", "a.open"}, {"time1", "1"}, {"trig1", "a/b"}}),
        trigEntity("trigger_delay", {{"name", "d"}, {"delay", "5"}, {"trig", "b.close"}}),
        trigEntity("testent", {{"name", "a"}}), trigEntity("testent", {{"name", "b"}})});
  // Left undelivered on purpose: without a step the queue holds one entry at the moment of saving.
  trigger("d", 0);
  SL_call(object("a"), slot_global_updateSound, 0x20000005);
  std::vector<uint32_t> image;
  ASSERT_TRUE(GLslcppSave(image));
  // Everything is destroyed before loading, so what is found afterwards can only have come from
  // the image.
  GLslcppDestroyAllObjects();
  SL_collect();
  ASSERT_TRUE(GLslcppLoad(nullptr, image.data(), image.size() * 4));
  // What the world and initexit do after a load: the level comes back (the old loader took it along), then every
  // object ties itself to the engine again.
  fC_lev1load(kLevelId, kLevelId + kLev1EntityIdOffset);
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "loadsaveobject")) SL_call(o, slot_initAfterLoad);
  // Looked up again by name, since pointers from before the save belong to destroyed objects. The
  // same goes for the targets, which must name the newly loaded a and b.
  auto* s = static_cast<o_trigger_sequence*>(object("s"));
  auto* d = static_cast<o_trigger_delay*>(object("d"));
  ASSERT_NE(s, nullptr);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(s->entries.size(), 2);
  ASSERT_EQ(s->entries[1].list.size(), 2);
  EXPECT_EQ(s->entries[1].list[1].target.get(), object("b"));
  EXPECT_EQ(s->entries[0].list[0].mode, 4);
  EXPECT_EQ(d->pending.size(), 1);
  EXPECT_EQ(d->trig[0].target.get(), object("b"));
  EXPECT_EQ(static_cast<o_global_entity*>(object("a"))->ambientSound, -1);
}

}  // namespace
