// baseanim: shot frames fired by the animation step (once each, highest first, either direction), re-armed by
// clear_shtFrames; sequences chosen by key with their hold and end flags, and the fatal of an unknown one.
#include <optional>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/physics/physics.h"
#include "game/scripts/world/sl_baseanim.h"
#include "model/xspr3_format.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"
#include "trigger_fixture.h"

// A baseanim whose createCurrentShot records the frames fired.
struct o_animtest : o_baseanim {};

namespace {

// Builds a small model with one looping and one held sequence and drives a registered baseanim
// subclass through its slots. The subclass replaces createCurrentShot with a counter, and step
// compares the done flags before and after an animation step to list the frames that fired, then
// checks the list's length against that counter. A new object has no frame in use, so arm must
// come before any step that is expected to fire.
constexpr uint32_t kModel = 0x00307180;
const uint32_t kLoop = GLcrc32("walk");
const uint32_t kHeld = GLcrc32("die");

// Handed out by reference because the slot function raises the count while step and SetUp reset
// it.
int& shotCalls() {
  static int n = 0;
  return n;
}

void fB_animtest_createCurrentShot(o_animtest*) { ++shotCalls(); }

void registerAnimtest() {
  // Leaves at once if the class is already known, so running the registrar again does not register
  // it twice.
  if (GLslcppClassFind(GLcrc32("animtest"))) return;
  SLclass<o_animtest, o_baseanim>("animtest", 2)
      .method<&fB_animtest_createCurrentShot>(slot_baseanim_createCurrentShot)
      .slots(kBaseanimSlots)
      .add();
}

class Baseanim : public TriggerLevel {
 protected:
  void SetUp() override {
    TriggerLevel::SetUp();
    // The static initialiser adds the registrar once per process, although SetUp runs for each
    // test.
    static const bool added = (GLslcppAddClassRegistrar(&registerAnimtest), true);
    (void)added;
    GLspr3Init();
    // Held in an optional so that the entries are created after GLspr3Init and dropped in TearDown
    // once the objects are gone.
    models_.emplace();
    tools::Spr3Builder m;
    m.box({-0.5f, -1, -0.5f}, {0.5f, 0, 0.5f});
    m.frame({0, {}});
    m.frame({2, {}});
    // The last argument is the loop flag: 1 loops, 0 holds at the end.
    m.sequence(kLoop, 0.0f, 1.0f, 1);
    m.sequence(kHeld, 1.0f, 2.0f, 0);
    models_->spr3(kModel, m.build());
    shotCalls() = 0;
  }
  void TearDown() override {
    GLslcppDestroyAllObjects();
    models_.reset();
    TriggerLevel::TearDown();
  }
  o_animtest* make(int model = int(kModel)) { return SL_new<o_animtest>(model, r_vector{0, 0, 0}, 0); }
  std::optional<tools::Spr3TestEntries> models_;
};

// Arms frames 0 and 1 at 0.4 and 0.6 s.
void arm(o_animtest* a) {
  // This is the highest index in use, not a count: 1 enables frames 0 and 1, and -1 disables them
  // all.
  a->lastShotFrame = 1;
  a->shotFrameTime[0] = 0.4f;
  a->shotFrameTime[1] = 0.6f;
  SL_call(a, slot_baseanim_clear_shtFrames);
}

// The frames this step fired; each firing called createCurrentShot once.
std::vector<int> step(o_animtest* a, float from, float to) {
  int before[kBaseanimShotFrames];
  // The done flags stay set after firing, so only a change from clear to set counts as fired in
  // this step.
  for (int i = 0; i < kBaseanimShotFrames; ++i) before[i] = a->shotFrameDone[i];
  shotCalls() = 0;
  SL_call(a, slot_base_animate, from, to);
  std::vector<int> fired;
  for (int i = 0; i < kBaseanimShotFrames; ++i)
    if (a->shotFrameDone[i] && !before[i]) fired.push_back(i);
  EXPECT_EQ(shotCalls(), int(fired.size()));
  return fired;
}

TEST_F(Baseanim, ConstructionArmsNothingAndTakesTheModelsBox) {
  o_animtest* a = make();
  EXPECT_EQ(a->lastShotFrame, -1);
  for (int i = 0; i < kBaseanimShotFrames; ++i) EXPECT_EQ(a->shotFrameDone[i], 0);
  EXPECT_EQ(a->entry.min.y, -1.0f);
  EXPECT_EQ(a->ambient, -1);
  EXPECT_TRUE(step(a, 0, 1).empty()) << "no frame in use: nothing fires";
}

TEST_F(Baseanim, ShotFramesFireOnceEachHighestFirstInsideTheStep) {
  o_animtest* a = make();
  arm(a);
  const struct {
    const char* what;
    float from, to;
    std::vector<int> fired;
  } steps[] = {
      {"0.3 to 0.7 covers both: only the highest fires", 0.3f, 0.7f, {1}},
      {"0.7 to 0.8: 0.4 is no longer inside", 0.7f, 0.8f, {}},
      {"0.3 to 0.7 again: the armed 0.4 fires now", 0.3f, 0.7f, {0}},
      {"all fired: nothing more", 0.0f, 1.0f, {}},
  };
  // The rows share one object and depend on their order: the first leaves frame 0 armed, which the
  // third then fires.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(step(a, s.from, s.to), s.fired);
  }
  SL_call(a, slot_baseanim_clear_shtFrames);
  EXPECT_EQ(step(a, 0.3f, 0.7f), std::vector<int>{1}) << "clear_shtFrames re-arms";
}

TEST_F(Baseanim, BoundsAreInclusiveAndBackwardStepsFireToo) {
  const struct {
    const char* what;
    float from, to;
    std::vector<int> fired;
  } cases[] = {
      {"frame at from", 0.6f, 0.9f, {1}},      {"frame at to", 0.45f, 0.6f, {1}},
      {"backward over both", 0.7f, 0.3f, {1}}, {"backward to the frame", 0.5f, 0.4f, {0}},
      {"just outside", 0.41f, 0.59f, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh object per row keeps the done flags of one case out of the next. The bounds reuse
    // the literals given to arm, so the inclusive comparisons are exact.
    o_animtest* a = make();
    arm(a);
    EXPECT_EQ(step(a, c.from, c.to), c.fired);
  }
}

TEST_F(Baseanim, SetAnimChoosesTheSequenceAndItsHoldFlag) {
  o_animtest* a = make();
  const struct {
    uint32_t key;
    int result;
    float start, end;
    uint32_t flags;  // of 0x80 | 0x100 | 0x10000 after the call, all three set before
  } cases[] = {
      {kLoop, 1, 0.0f, 1.0f, 0},                                              // looping: no hold, both others cleared
      {kHeld, 1, 1.0f, 2.0f, kBaseHoldAtEnd},                                 // held at its end
      {GLcrc32("nothing"), 0, 7.0f, 8.0f, kBaseHoldAtEnd | 0x100 | 0x10000},  // unknown: nothing changed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // All three flags start set and words 19 and 20, the current sequence's start and end, get
    // values that no sequence has. Both a cleared flag and an untouched field are then visible.
    a->flags |= kBaseHoldAtEnd | kBaseTouchTriggers | kBaseSequenceEnded;
    GLwordFloat(a, 19) = 7;
    GLwordFloat(a, 20) = 8;
    EXPECT_EQ(SL_call(a, slot_baseanim_setAnim, c.key), c.result);
    EXPECT_EQ(GLwordFloat(a, 19), c.start);
    EXPECT_EQ(GLwordFloat(a, 20), c.end);
    EXPECT_EQ(a->flags & (kBaseHoldAtEnd | 0x100 | 0x10000), c.flags);
  }
  SL_call(a, slot_baseanim_setAnimSeq, kHeld);
  EXPECT_EQ(GLwordFloat(a, 19), 1.0f);
  const uint32_t unknown = 0x80000001u;
  // Where setAnim returns 0 for an unknown key, setAnimSeq is fatal. The text prints the whole
  // model number, 0x00307180 = 3174784, and the key as a signed int, so 0x80000001 appears as
  // -2147483647.
  EXPECT_EQ(fatalOf([&] { SL_call(a, slot_baseanim_setAnimSeq, unknown); }),
            "Base &0xffff=3174784 hat diese Sequenz [~-2147483647] nicht!");
}

}  // namespace
