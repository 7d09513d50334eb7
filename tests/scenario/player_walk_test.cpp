// A player walking on the ground of a built level through the keys' bindings: the start ramp over a fifth of a
// second, the walking state, the ground kind's step samples at the legs' step frames, the speeds of walking,
// running, ducked and turbo moves, and running switched on mid-move without a second ramp.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/physics/physics.h"
#include "game/scripts/player/sl_weapon.h"
#include "player_world.h"

namespace {

using namespace playerworld;

constexpr float kWalkFrame = 7.0f * 0.033f;  // walking speed over one pass
constexpr float kStepFrames[] = {80.5f, 80.833f, 2.833f, 3.133f, 81.4f, 81.667f, 80.467f, 80.8f, 92.133f, 92.467f};

tools::Lev1Builder walkHall(int kind) {
  tools::Lev1Builder b = hall(kind);
  b.addEntity(playerStart({8, kFloor, 16}, 0));
  return b;
}

CXvec3 feet(const o_player_beine* p) { return p->position; }

float horizontal(const CXvec3& a, const CXvec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// True when the legs' animation went from `before` to `after` over a step frame (wrapping from the sequence's end
// to its start).
bool passedStepFrame(o_player_beine* p, float before, float after) {
  const float start = GLwordFloat(p, 19), end = GLwordFloat(p, 20);
  for (const float s : kStepFrames) {
    if (before < s && s <= after) return true;
    if (after < before && ((before < s && s <= end) || (start <= s && s <= after))) return true;
  }
  return false;
}

TEST(PlayerWalk, OnGroundKind3TheWalkRampsUpOverAFifthOfASecondAndStepsSoundAtTheStepFrames) {
  PlayerRun run(walkHall(3));
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  run.frames(10);
  ASSERT_TRUE(run.inState("z_wait"));
  const CXvec3 start = feet(p);
  run.key(kForward, true);
  run.frames(1);
  EXPECT_TRUE(run.inState("z_run")) << "the walking state (`z_frun` is the running one)";
  // The ramp: from standstill to full speed over 0.2 s, so its six passes cover about half of 0.2 s at full speed.
  run.frames(6);
  const float ramp = horizontal(feet(p), start);
  EXPECT_GT(ramp, 0.5f);
  EXPECT_LT(ramp, 0.8f);
  // Full speed after it; the step samples of ground kind 3 (0x20000554..0x20000557) play on the passes that move
  // the legs' animation over a step frame, and no others.
  std::set<int> stepPasses;
  const int firstStepPass = run.frame() + 1;
  for (int i = 0; i < 45; ++i) {
    const CXvec3 before = feet(p);
    const float animBefore = GLwordFloat(p, 18);
    run.frames(1);
    EXPECT_NEAR(horizontal(feet(p), before), kWalkFrame, 0.003f) << "pass " << run.frame();
    if (passedStepFrame(p, animBefore, GLwordFloat(p, 18))) stepPasses.insert(run.frame());
  }
  EXPECT_TRUE(run.inState("z_run"));
  std::set<int> heardPasses;
  for (const Heard& h : run.heardSince(firstStepPass)) {
    EXPECT_GE(h.sound, 0x20000554) << std::hex << h.sound;
    EXPECT_LE(h.sound, 0x20000557) << std::hex << h.sound;
    heardPasses.insert(h.frame);
  }
  EXPECT_FALSE(stepPasses.empty());
  EXPECT_EQ(heardPasses, stepPasses);
  // Letting go: back to standing.
  run.key(kForward, false);
  EXPECT_GT(run.framesUntil("z_wait", 30), 0);
}

TEST(PlayerWalk, SpeedsOfWalkingRunningDuckedAndTurboTable) {
  const struct {
    const char* what;
    std::vector<uint8_t> keys;
    bool turbo;
    const char* state;
    float speed;
  } cases[] = {
      {"walking", {kForward}, false, "z_run", 7},
      {"running", {kForward, kRun}, false, "z_frun", 14},
      {"ducked", {kDuck, kForward}, false, "z_ducken_bewegen", 3.5f},
      {"walking with turbo", {kForward}, true, "z_run", 14},
      {"running with turbo", {kForward, kRun}, true, "z_frun", 28},
      {"walking back", {kBack}, false, "z_run_back", 7},
  };
  PlayerRun run(walkHall(1));
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  run.frames(10);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    p->turbo = c.turbo;
    p->turbo_bis = c.turbo ? 1e6f : 0;
    for (const uint8_t k : c.keys) {
      run.key(k, true);
      run.frames(8);  // ducking takes its sequence before the move starts
    }
    run.frames(12);
    EXPECT_TRUE(run.inState(c.state));
    const CXvec3 before = feet(p);
    run.frames(10);
    EXPECT_NEAR(horizontal(feet(p), before) / 0.33f, c.speed, c.speed * 0.01f);
    for (const uint8_t k : c.keys) run.key(k, false);
    run.frames(40);  // standing again (and up from ducking)
    EXPECT_TRUE(run.inState("z_wait"));
    // Back to where the table started, so no case meets a wall.
    r_vector home{8, p->position.y, 16};
    SL_call(p, slot_base_setorigin, home);
  }
}

TEST(PlayerWalk, RunningSwitchedOnMidMoveTakesFullSpeedWithoutASecondRamp) {
  PlayerRun run(walkHall(1));
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  run.frames(10);
  run.key(kForward, true);
  run.frames(15);
  ASSERT_TRUE(run.inState("z_run"));
  run.key(kRun, true);
  run.frames(1);
  ASSERT_TRUE(run.inState("z_frun"));
  std::vector<float> passes;
  for (int i = 0; i < 4; ++i) {
    const CXvec3 before = feet(p);
    run.frames(1);
    passes.push_back(horizontal(feet(p), before));
  }
  for (const float d : passes) EXPECT_NEAR(d, 2 * kWalkFrame, 0.005f) << "running speed from the switch on";
}

}  // namespace

namespace {

// With the repulsor in hand the legs stand and run in the repulsor's own sequences (the player model's 82.0 and
// 81.133), with another weapon in the plain ones (0.0 and 80.2).
TEST(PlayerWalk, WithTheRepulsorInHandTheLegsStandAndRunInItsSequences) {
  const struct {
    const char* what;
    int weapon;
    float stand, run;
  } cases[] = {
      {"the repulsor", kWeaponRepulsor, 82.0f, 81.133f},
      {"the blaster", kWeaponBlaster, 0.0f, 80.2f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerRun run(walkHall(3), "", {.texts = {"weapons.txt"}});  // the weapon view draws the one in hand
    o_player_beine* p = run.player();
    ASSERT_NE(p, nullptr);
    auto* w = static_cast<o_quelmWeapon*>(p->waffe.get());
    ASSERT_NE(w, nullptr);
    w->aktuelle_waffe = c.weapon;
    run.frames(10);
    ASSERT_TRUE(run.inState("z_wait"));
    EXPECT_NEAR(GLwordFloat(p, 19), c.stand, 0.001f) << "standing";
    run.key(kForward, true);
    run.frames(3);
    ASSERT_TRUE(run.inState("z_run"));
    EXPECT_NEAR(GLwordFloat(p, 19), c.run, 0.001f) << "running";
  }
}

// Not yet free to move (`sprungsperre`, air control) the kept forward speed falls each pass by a frame time (after
// moving by 0.2 x frame time toward the keys); where the keys ask the other way it falls a further 0.6 x frame
// time: half as much again.
TEST(PlayerWalk, NotYetFreeToMoveTheKeptSpeedGivesWayFasterWhereTheKeysTurnRound) {
  float fall[2] = {};
  for (const bool turnRound : {false, true}) {
    SCOPED_TRACE(turnRound ? "the keys ask the other way" : "no key");
    PlayerRun run(walkHall(3));
    o_player_beine* p = run.player();
    ASSERT_NE(p, nullptr);
    run.frames(10);
    run.key(kForward, true);
    run.frames(10);
    run.key(kForward, false);
    ASSERT_TRUE(run.inState("z_run"));
    if (turnRound) run.key(kBack, true);
    p->sprungsperre = 1;
    p->letzte_bewegung.z = 1.0f;
    run.frames(1);
    fall[turnRound] = 1.0f - p->letzte_bewegung.z;
  }
  ASSERT_GT(fall[0], 0.0f);
  EXPECT_NEAR(fall[1] / fall[0], 1.8f / 1.2f, 0.01f);
}

}  // namespace
