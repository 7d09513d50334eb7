// The motion pass over all objects: animation time stepping, who is moved and with which time step, the medium
// force, the ambient source of a looping sequence, and the logic step after the motion.
#include <cmath>

#include "core/xtime.h"
#include "game/physics/moves.h"
#include "game/physics/physics.h"
#include "level/xlev1_load.h"
#include "motion_fixture.h"
#include "natives/xsl_nat_hooks.h"
#include "tools/lib/level/lev1_motion_fixtures.h"
#include "tools/lib/model/spr3_builder.h"

namespace {

using motiontest::calls;
using tools::kLev1MotionFloor;

// Puts objects into a plain room, writes their flags and animation or velocity words directly,
// runs frames and compares the result with hand-worked numbers. An object is moved only once a
// logic step has stamped it, so the tests run one frame to stamp it and measure from the next.
// Words 18, 19 and 20 hold the animation time, start and end, and the vector at word 42 is the
// velocity of a scripted body. Table tests kill their object after each case, so that the next
// case starts with its own.
constexpr uint32_t kBackwards = 0x4;
constexpr uint32_t kHold = 0x80;
constexpr uint32_t kEnded = 0x10000;
constexpr uint32_t kScripted = 0x100;

class MotionPass : public MotionWorld {};

TEST_F(MotionPass, AnimationTimeStepsWrapsAndHolds) {
  load(tools::lev1MotionRoom());
  // One frame adds or takes 0.02. From 0.99 that gives 1.01, which wraps to 0.01 or is held at
  // 1.0; backwards from 0.01 it gives -0.01, which wraps to 0.99 or is held at 0. A time of 7.0 is
  // first clamped to 1 and then wraps to 0.02.
  const struct {
    const char* what;
    float start, end, time;
    uint32_t flags;
    float next;
    bool ended;
  } cases[] = {
      {"inside the sequence", 0, 1, 0.5f, 0, 0.52f, false},
      {"forward past the end wraps", 0, 1, 0.99f, 0, 0.01f, true},
      {"held at the end", 0, 1, 0.99f, kHold, 1.0f, true},
      {"backwards past the start wraps", 0, 1, 0.01f, kBackwards, 0.99f, true},
      {"backwards held at the start", 0, 1, 0.01f, kBackwards | kHold, 0.0f, true},
      {"start == end stays", 0.5f, 0.5f, 0.5f, 0, 0.5f, true},
      {"end < start acts as start == end", 1.0f, 0.5f, 0.7f, 0, 1.0f, true},
      {"far outside is clamped first", 0, 1, 7.0f, 0, 0.02f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    o_mbody* b = body({8, kLev1MotionFloor, 8}, "body", 0x40);  // no physics: animation only
    frame();  // the logic step stamps it: moved from the next frame on
    // Written after the stamping frame, so exactly one time step lies between these values and the
    // check.
    GLwordFloat(b, 18) = c.time;
    GLwordFloat(b, 19) = c.start;
    GLwordFloat(b, 20) = c.end;
    b->flags |= c.flags;
    frame();
    EXPECT_NEAR(GLwordFloat(b, 18), c.next, 1e-4f);
    EXPECT_EQ((b->flags & kEnded) != 0, c.ended);
    SL_die(b);
  }
}

TEST_F(MotionPass, WhoMovesAndWithWhichStep) {
  load(tools::lev1MotionRoom());
  // The speed is 1 unit per second, so the distance equals the time step: 20 ms gives 0.02, while
  // 500 ms is cut to 0.1.
  const struct {
    const char* what;
    bool stepped;
    uint32_t ms;
    float moved;
  } cases[] = {
      {"never stepped: not moved", false, 20, 0},
      {"a normal frame", true, 20, 0.02f},
      {"after a 500 ms hitch: dt 0.1", true, 500, 0.1f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    o_mbody* b = body({4, -4, 8}, "body", kBaseFlying | kScripted);
    GLwordVec(b, 42) = {1, 0, 0};
    // Without this frame the measured one is the body's first, and it stays where it is.
    if (c.stepped) frame();
    const float x = b->entry.min.x;
    frame(c.ms);
    EXPECT_NEAR(b->entry.min.x - x, c.moved, 1e-4f);
    SL_die(b);
  }
}

// The model's root marker steps one unit along z at t = 0.5; the body's yaw and pitch turn that step.
TEST_F(MotionPass, RootMotionIsTurnedByYawAndPitch) {
  constexpr uint32_t kStrideModel = 0x00307004;
  tools::Spr3Builder m;
  m.box(motiontest::kBodyMin, motiontest::kBodyMax);
  m.frame({0.0f, {tools::Spr3Record::marker(0, kSpr3MarkRoot, 0, {tools::spr3Translate(2, 0.0f)})}});
  m.frame({0.5f, {tools::Spr3Record::marker(0, kSpr3MarkRoot, 0, {tools::spr3Translate(2, 1.0f)})}});
  m.frame({1.0f, {tools::Spr3Record::marker(0, kSpr3MarkRoot, 0, {tools::spr3Translate(2, 1.0f)})}});  // closing
  models_->spr3(kStrideModel, m.build());
  load(tools::lev1MotionRoom());
  // Up is negative y. In the last row the pitch has already turned the step upright, so the yaw
  // about the vertical axis leaves it unchanged; this fixes the order as pitch before yaw.
  const struct {
    const char* what;
    float pitch, yaw;
    CXvec3 step;
  } cases[] = {
      {"unturned: along z", 0, 0, {0, 0, 1}},
      {"yaw 90: along x", 0, 90, {1, 0, 0}},
      {"yaw 180: back along z", 0, 180, {0, 0, -1}},
      {"yaw -90: back along x", 0, -90, {-1, 0, 0}},
      {"pitch 90: up", 90, 0, {0, -1, 0}},
      {"pitch -90: down", -90, 0, {0, 1, 0}},
      {"pitch 90 then yaw 90: still up", 90, 90, {0, -1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    o_mbody* b = body({8, -4, 8}, "body", kBaseFlying, kStrideModel);
    // The sequence needs an end after its start, or the time would stand still.
    GLwordFloat(b, 20) = 1;
    b->angles = {c.pitch, c.yaw, 0};
    frame();  // stamped by the logic step
    // Starts at exactly 0, so 30 frames of 0.02 reach 0.6: past the step at 0.5 once and short of
    // the wrap at 1.
    GLwordFloat(b, 18) = 0;
    const CXvec3 at = b->position;
    frames(30);  // animation time 0 .. 0.6: one root step
    const CXvec3 moved = b->position - at;
    EXPECT_NEAR(moved.x, c.step.x, 1e-3f);
    EXPECT_NEAR(moved.y, c.step.y, 1e-3f);
    EXPECT_NEAR(moved.z, c.step.z, 1e-3f);
    SL_die(b);
  }
}

TEST_F(MotionPass, BodyOutsideEveryBlockIsAnimatedButNotMoved) {
  load(tools::lev1MotionRoom());
  o_mbody* b = body({30, -4, 8}, "body", kBaseFlying | kScripted);
  GLwordVec(b, 42) = {1, 0, 0};
  frame();
  // Drops whatever the stamping frame counted, so the three frames below give exactly 3.
  motiontest::animates().clear();
  const CXvec3 at = b->position;
  // At 1 unit per second a moved body would be 0.06 further along x by now.
  frames(3);
  EXPECT_EQ(motiontest::animates()["body"], 3);
  EXPECT_EQ(b->position, at);
}

TEST_F(MotionPass, WaterForceBelowTheGlobalSurface) {
  tools::Lev1MotionOptions o;
  // With gravity off, the water is the only force that can change the shot's vertical speed.
  o.gravity = 0;
  o.water = true;
  load(tools::lev1MotionRoom(o));
  // The shot is at y -4 and y grows downwards: a surface at -2 lies below it, one at -6 above it.
  // Under water one step adds -2 * 0.02 = -0.04, an upward push.
  const struct {
    const char* what;
    float surface;
    float vy;
  } cases[] = {
      {"above the surface: the clear room", -2, 0},
      {"below the surface: the water force", -6, -2 * 0.02f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GLlev1GlobalWater(true);
    GLlev1GlobalWaterPos(c.surface);
    o_mshot* s = shot({8, -4, 8}, {0, 0, 0}, "shot", kShotGravity);
    frame();
    // The first frame only stamps the shot, so the force acts for a single step.
    frame();
    EXPECT_NEAR(GLshotVelocity(s).y, c.vy, 1e-5f);
    SL_die(s);
  }
  // The water switch is global and not tied to this level, so the test turns it off again.
  GLlev1GlobalWater(false);
}

// Static, so the hooks below can write to it without capturing anything.
std::vector<std::string>& ambient() {
  static std::vector<std::string> a;
  return a;
}

TEST_F(MotionPass, LoopingSequenceKeepsAnAmbientSource) {
  constexpr uint32_t kLoopModel = 0x00307003, kHum = 0x00400001;
  tools::Spr3Builder m;
  m.box(motiontest::kBodyMin, motiontest::kBodyMax);
  m.frame({0, {}});
  m.sound(0.0f, kHum, 80, 1);  // the looping sound of the sequence that starts at 0
  models_->spr3(kLoopModel, m.build());
  load(tools::lev1MotionRoom());
  ambient().clear();
  // The 7 returned here is the source's handle; finding it again in the later sample and pos lines
  // shows that the body kept it.
  GLslHooks().ambientAdd = [](uint32_t id, const CXvec3&, bool, float, float, int) {
    ambient().push_back("add " + std::to_string(id));
    return 7;
  };
  GLslHooks().ambientSample = [](int h, uint32_t id, bool now) {
    ambient().push_back("sample " + std::to_string(h) + " " + std::to_string(id) + (now ? " now" : ""));
  };
  GLslHooks().ambientPos = [](int h, const CXvec3&, const CXvec3&) { ambient().push_back("pos " + std::to_string(h)); };
  o_mbody* b = body({8, kLev1MotionFloor, 8}, "body", 0x40, kLoopModel);
  GLwordFloat(b, 20) = 1;
  frame();
  // The first frame stamps the body and the second creates the source; sampling and positioning
  // begin with the third.
  frame();
  const std::string hum = std::to_string(kHum);
  EXPECT_EQ(ambient(), (std::vector<std::string>{"add " + hum}));
  ambient().clear();
  frame();
  EXPECT_EQ(ambient(), (std::vector<std::string>{"sample 7 " + hum + " now", "sample 7 " + hum, "pos 7"}));
  ambient().clear();
  // The sound belongs to the sequence starting at 0, so a start of 0.5 finds none. The source is
  // then given id 0 but is not dropped: the body keeps handle 7 and its position is still updated.
  GLwordFloat(b, 19) = 0.5f;  // a sequence without a looping sound
  GLwordFloat(b, 18) = 0.5f;
  frame();
  EXPECT_EQ(ambient(), (std::vector<std::string>{"sample 7 0", "pos 7"}));
  EXPECT_EQ(b->ambient, 7);
}

TEST_F(MotionPass, LogicStepRunsAfterTheMotionAndTimesAreKept) {
  load(tools::lev1MotionRoom());
  // The counter is global and keeps running between tests, so only its increase is compared.
  const unsigned before = frameCounter;
  o_mbody* b = body({8, kLev1MotionFloor, 8}, "body");
  EXPECT_EQ(b->stepTime, 0u);
  frame();
  EXPECT_EQ(frameCounter, before + 1);
  // The clock advances before the pass, so the stamp equals the time after the frame. This stamp
  // is what lets the body move in the next one.
  EXPECT_EQ(b->stepTime, GLtimeGet()) << "stepped by the logic half";
  EXPECT_GE(timePhysics, 0.0f);
  EXPECT_GE(timeLogic, 0.0f);
}

}  // namespace
