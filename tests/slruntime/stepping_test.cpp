// Stepping: order by priority and creation, deaths and births during a pass, frame and state
// time, the not-stepped flag, states and the SL_exit guard.
#include "world_fixture.h"

namespace {

using Stepping = SlWorld;

// Attaches an action to the toy with this label. It runs at every step of that toy until
// stepActions is cleared.
void onStep(const std::string& label, toys::Action action) { toys::stepActions().emplace_back(label, action); }

TEST_F(Stepping, RunsByPriorityThenCreationOrder) {
  toys::makeC("c1");
  toys::makeA("a1");
  o_toyD* d = toys::makeD("d1");
  // Without this the toy would stay in the empty start state and leave nothing in the log.
  SL_stateset(d, GLcrc32("run"));
  toys::makeB("b1");
  toys::makeA("a2");
  toys::makeB("b2");
  GLslcppStepObjects(1000, 1, 8);
  EXPECT_EQ(takeLog(), (Log{"enter:a1", "a1", "enter:a2", "a2", "Bb1", "Bb2", "Bc1", "Dd1"}));
  // The last two arguments are the first and last priority, both included, so only the toyB
  // objects at 3 run.
  GLslcppStepObjects(1100, 3, 3);
  EXPECT_EQ(takeLog(), (Log{"Bb1", "Bb2"}));
  GLslcppStepObjects(1200, 6, 3);  // an empty range
  EXPECT_TRUE(takeLog().empty());
  // Steps this one object directly, whatever its priority.
  GLslcppStepObject(d, 1300);
  EXPECT_EQ(takeLog(), Log{"Dd1"});
}

TEST_F(Stepping, AnObjectThatKillsItselfAndExitsEndsOnlyItsStep) {
  toys::makeA("a");
  toys::makeA("b");
  toys::makeA("c");
  // SL_die runs the exit code at once but returns to the caller; SL_exit is what leaves the step.
  // The guard around each step catches it there, so c still runs and the jump count returns to 0.
  onStep("b", [](o_toyA* self) {
    SL_die(self);
    SL_exit();
    toys::runLog().push_back("not reached");
  });
  GLslcppStepObjects(1000, 1, 1);
  EXPECT_EQ(takeLog(), (Log{"enter:a", "a", "enter:b", "b", "exitA:b", "enter:c", "c"}));
  EXPECT_EQ(GLslcppObjectCount(), 2);
  EXPECT_EQ(GLslcppJumpCount, 0);
}

TEST_F(Stepping, TwoDeathsAtOrBeforeTheIndexSkipNobody) {
  for (const char* label : {"A", "B", "C", "D"}) toys::makeA(label);
  // A first pass gets the state entries out of the way, so the next log holds the steps alone.
  GLslcppStepObjects(1000, 1, 1);
  takeLog();
  onStep("B", [](o_toyA* self) {
    // Index 0 is A, and B runs at index 1. Both removals move C to 0 and D to 1, so the pass has
    // to go back by two; going on at index 2 would skip both.
    SL_die(GLslcppEnumObject(0));
    SL_die(self);
  });
  GLslcppStepObjects(1100, 1, 1);
  EXPECT_EQ(takeLog(), (Log{"A", "B", "exitA:A", "exitA:B", "C", "D"}));
  GLslcppStepObjects(1200, 1, 1);
  EXPECT_EQ(takeLog(), (Log{"C", "D"}));
}

TEST_F(Stepping, DeathOfALaterObjectDuringThePassIsNeverRun) {
  for (const char* label : {"A", "B", "C"}) toys::makeA(label);
  // Index 1 is B, which has not run yet: its exit is logged, but never an entry. C moves into its
  // place and must still get its step.
  onStep("A", [](o_toyA*) { SL_die(GLslcppEnumObject(1)); });
  GLslcppStepObjects(1000, 1, 1);
  EXPECT_EQ(takeLog(), (Log{"enter:A", "A", "exitA:B", "enter:C", "C"}));
}

TEST_F(Stepping, ObjectsBornDuringThePassRunWhenTheirPriorityIsStillAhead) {
  toys::makeB("maker");
  onStep("maker", [](o_toyA*) {
    // Otherwise the maker would create three more objects in the second pass.
    toys::stepActions().clear();
    toys::makeB("same");   // priority 3: runs later in this pass
    toys::makeA("lower");  // priority 1: waits for the next frame
    toys::makeC("later");  // priority 6: runs when the pass reaches 6
  });
  GLslcppStepObjects(1000, 1, 6);
  EXPECT_EQ(takeLog(), (Log{"Bmaker", "Bsame", "Blater"}));
  GLslcppStepObjects(1100, 1, 6);
  EXPECT_EQ(takeLog(), (Log{"enter:lower", "lower", "Bmaker", "Bsame", "Blater"}));
}

TEST_F(Stepping, FrameTimeAndStateTime) {
  o_toyA* a = toys::makeA("a");
  std::vector<float> seen;
  onStep("a", [&seen](o_toyA*) { seen.push_back(SL_curdeltatime); });
  struct Step {
    unsigned time;
    float delta;      // SL_curdeltatime seen by the step
    float stateTime;  // word 2 after it
    // In milliseconds. The paused step leaves word 3 at 5250, so the step at 5600 sees 350 ms, not
    // 100, and the state time becomes 0.25 + 0.35 = 0.6.
    uint32_t word3;
  } const steps[] = {
      {5000, 0.0f, 0.0f, 5000},                   // first step: frame time 0
      {5250, 0.25f, 0.25f, 5250},                 //
      {5500 | kSlTimePaused, 0.0f, 0.25f, 5250},  // paused: words 2 and 3 kept
      {5600, 0.35f, 0.6f, 5600},                  //
      {5100, 0.0f, 0.6f, 5100},                   // time going back: no huge frame time
  };
  for (const Step& s : steps) {
    GLslcppStepObjects(s.time, 1, 1);
    ASSERT_FALSE(seen.empty());
    EXPECT_FLOAT_EQ(seen.back(), s.delta) << s.time;
    EXPECT_FLOAT_EQ(a->stateTime, s.stateTime) << s.time;
    EXPECT_EQ(a->stepTime, s.word3) << s.time;
  }
}

TEST_F(Stepping, NotSteppedObjectsOnlyRefreshTheirStepTime) {
  o_toyA* a = toys::makeA("a");
  a->flags = 0x100;  // bits above the low byte do not stop stepping
  GLslcppStepObjects(1000, 1, 1);
  EXPECT_EQ(takeLog(), (Log{"enter:a", "a"}));
  a->flags = 0x01;
  GLslcppStepObjects(2000, 1, 1);
  EXPECT_TRUE(takeLog().empty());
  // The step time keeps up although nothing runs, so the object would not see one huge frame time
  // when it is stepped again. A paused pass leaves even this alone.
  EXPECT_EQ(a->stepTime, 2000u);
  GLslcppStepObjects(3000 | kSlTimePaused, 1, 1);
  EXPECT_EQ(a->stepTime, 2000u);
  EXPECT_FLOAT_EQ(a->stateTime, 0.0f);
}

TEST_F(Stepping, StateEntryRunsOnceAndTheBodyEveryStep) {
  o_toyA* a = toys::makeA("a");
  for (unsigned t = 1; t <= 3; ++t) GLslcppStepObjects(t * 100, 1, 1);
  EXPECT_EQ(takeLog(), (Log{"enter:a", "a", "a", "a"}));
  // Re-entering the state runs the entry again and restarts the state time.
  const int slot = GLslcppObjectClass(a)->statefind(GLcrc32("run"));
  SL_state(a, slot, GLcrc32("run"));
  EXPECT_FLOAT_EQ(a->stateTime, 0.0f);
  GLslcppStepObjects(400, 1, 1);
  EXPECT_EQ(takeLog(), (Log{"enter:a", "a"}));
}

TEST_F(Stepping, StatesetDoesNotLeaveTheStepAndUnknownNamesChangeNothing) {
  o_toyA* a = toys::makeA("a");
  onStep("a", [](o_toyA* self) {
    SL_stateset(self, GLcrc32("rest"));
    toys::runLog().push_back("still here");
  });
  GLslcppStepObjects(1000, 1, 1);
  GLslcppStepObjects(1500, 1, 1);
  // The change takes effect at the next step: the rest of the "run" body still finishes, and
  // "rest" runs at 1500. Its time counts from the change at 1000, hence 0.5.
  EXPECT_EQ(takeLog(), (Log{"enter:a", "a", "still here", "rest:a"}));
  EXPECT_EQ(a->stateCrc, GLcrc32("rest"));
  EXPECT_FLOAT_EQ(a->stateTime, 0.5f);

  const uint32_t state = a->state;
  SL_stateset(a, GLcrc32("flying"));
  EXPECT_EQ(a->state, state);
  EXPECT_EQ(a->stateCrc, GLcrc32("rest"));
  EXPECT_FLOAT_EQ(a->stateTime, 0.5f);
}

TEST_F(Stepping, AClassWithoutStatesRunsTheInheritedEmptyStart) {
  o_toyD* d = toys::makeD("d");
  GLslcppStepObjects(1000, 8, 8);
  GLslcppStepObjects(1100, 8, 8);
  EXPECT_TRUE(takeLog().empty());
  EXPECT_EQ(d->stateCrc, kSlStartCrc);
  // The state does nothing, yet its time runs on: 1100 - 1000 ms.
  EXPECT_FLOAT_EQ(d->stateTime, 0.1f);
}

TEST_F(Stepping, ExitOutsideAGuardIsFatalAndGuardsNest) {
  EXPECT_THROW(SL_exit(), testsupport::CrashError);
  std::vector<int> trail;
  // SL_exit ends only the innermost guard, so the outer body goes on and records depth 1 again.
  SL_guarded([&] {
    trail.push_back(GLslcppJumpCount);
    SL_guarded([&] {
      trail.push_back(GLslcppJumpCount);
      SL_exit();
    });
    trail.push_back(GLslcppJumpCount);
  });
  EXPECT_EQ(trail, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(GLslcppJumpCount, 0);
  // A fatal error passes through every guard.
  EXPECT_THROW(SL_guarded([] { SL_nullptr(); }), testsupport::CrashError);
  // The count must also be restored when an error leaves the guard, or a later SL_exit outside any
  // guard would seem to be inside one.
  EXPECT_EQ(GLslcppJumpCount, 0);
}

}  // namespace
