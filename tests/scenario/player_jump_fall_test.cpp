// A player jumping and falling in a built level through the key bindings: the take-off at the jump's animation
// time with the standing, running and turbo speeds, the landing into standing, no jump while ducked; the landing
// damage by the height of the ledge walked off once the fall watch runs (after 6 s), none for a fall before it and
// none into a shallow pool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/physics/physics.h"
#include "game/scripts/player/sl_player_damage_rules.h"
#include "player_world.h"

namespace {

using namespace playerworld;

constexpr float kTakeOffTime = 91.0333f;

tools::Lev1Builder jumpHall() {
  tools::Lev1Builder b = hall(2);
  b.addEntity(playerStart({8, kFloor, 16}, 0));
  return b;
}

float vertical(o_player_beine* p) { return GLbaseVelocity(p).y; }

TEST(PlayerJump, TakeOffAtTheJumpTimeWithItsSpeedAndLandingIntoStandingTable) {
  const struct {
    const char* what;
    std::vector<uint8_t> keys;
    bool turbo;
    const char* jumpState;
    float speed;
  } cases[] = {
      {"standing", {}, false, "z_jump_stand", -7.0f},
      {"moving (`z_run`)", {kForward}, false, "z_jump_run", -9.5f},
      {"running (`z_frun`)", {kForward, kRun}, false, "z_jump_run", -9.5f},
      {"moving back", {kBack}, false, "z_jump_run", -9.5f},
      {"standing with turbo", {}, true, "z_jump_stand", -8.75f},
      {"running with turbo", {kForward, kRun}, true, "z_jump_run", -11.875f},
  };
  PlayerRun run(jumpHall());
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  run.frames(10);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    r_vector home{8, p->position.y, 16};
    SL_call(p, slot_base_setorigin, home);
    p->turbo = c.turbo;
    p->turbo_bis = c.turbo ? 1e6f : 0;
    for (const uint8_t k : c.keys) run.key(k, true);
    run.frames(10);
    const int jumpFrom = run.frame();
    run.button(kJumpButton, true);
    run.frames(1);
    EXPECT_TRUE(run.inState(c.jumpState));
    run.button(kJumpButton, false);
    // The take-off: on the pass whose animation time reaches 91.0333, at the speed of the kind of jump.
    float animBefore = GLwordFloat(p, 18);
    int guard = 0;
    while (!run.inState("z_jump_stand_jump") && ++guard < 10) {
      EXPECT_EQ(vertical(p), 0.0f) << "still on the ground";
      animBefore = GLwordFloat(p, 18);
      run.frames(1);
    }
    ASSERT_TRUE(run.inState("z_jump_stand_jump"));
    EXPECT_LT(animBefore, kTakeOffTime);
    EXPECT_GE(GLwordFloat(p, 18), kTakeOffTime);
    EXPECT_FLOAT_EQ(vertical(p), c.speed);
    EXPECT_TRUE(p->flags & kPlayerAirborne);
    const float top0 = p->position.y;
    float top = top0;
    const int landed = run.framesUntil("z_wait", 90);
    EXPECT_GT(landed, 0) << "landed into standing";
    for (const uint8_t k : c.keys) run.key(k, false);
    EXPECT_FALSE(p->flags & kPlayerAirborne);
    // A heard take-off sample and the ground's step sample on landing (kind 2: 0x20000545..0x20000548).
    bool takeOff = false, step = false;
    for (const Heard& h : run.heardSince(jumpFrom)) {
      takeOff |= h.sound == 0x2000131F;
      step |= h.sound >= 0x20000545 && h.sound <= 0x20000548;
    }
    EXPECT_TRUE(takeOff);
    EXPECT_TRUE(step);
    (void)top;
    run.frames(15);  // the landing's jump lock runs out
  }
}

TEST(PlayerJump, HigherTakeOffSpeedsJumpHigher) {
  std::vector<float> heights;
  for (const bool running : {false, true}) {
    PlayerRun run(jumpHall());
    o_player_beine* p = run.player();
    ASSERT_NE(p, nullptr);
    run.frames(10);
    if (running) {
      run.key(kForward, true);
      run.key(kRun, true);
      run.frames(10);
    }
    const float ground = p->position.y;
    run.button(kJumpButton, true);
    float top = ground;
    for (int i = 0; i < 40; ++i) {
      run.frames(1);
      top = std::min(top, p->position.y);
    }
    heights.push_back(ground - top);
  }
  EXPECT_GT(heights[0], 1.0f) << "a standing jump lifts the feet over a unit";
  EXPECT_GT(heights[1], heights[0] * 1.5f) << "a running jump (9.5 against 7) goes higher";
}

TEST(PlayerJump, NoJumpWhileDucked) {
  PlayerRun run(jumpHall());
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  run.frames(10);
  run.key(kDuck, true);
  EXPECT_GT(run.framesUntil("z_wait_geduckt", 30), 0);
  const float ground = p->position.y;
  run.button(kJumpButton, true);
  for (int i = 0; i < 20; ++i) {
    run.frames(1);
    EXPECT_TRUE(run.inState("z_wait_geduckt"));
    EXPECT_NEAR(p->position.y, ground, 0.01f);
  }
}

// The player on a ledge of `height` over the hall's floor, a unit from its edge, walks off it once the fall watch
// runs; `poolDepth` > 0 puts a pool of that depth under the edge.
struct Fall {
  float landingSpeed = 0;  // the vertical speed of the last pass before the ground
  int lost = 0;            // health and shield lost
  bool dead = false;
};

Fall walkOffLedge(float height, float poolDepth = 0, int waitFrames = 200) {
  tools::Lev1Builder b = hall(1, 60);
  addBlock(b, 0.5f, 0.5f, 8, 31.5f, height);
  if (poolDepth > 0) addPool(b, 8, 12, 8, poolDepth);
  b.addEntity(playerStart({7, kFloor - height, 16}, 0));
  PlayerRun run(b);
  o_player_beine* p = run.player();
  Fall f;
  if (!p) return f;
  run.frames(waitFrames);
  const int before = p->a_plasma + p->p_plasma;
  run.key(kForward, true);
  for (int i = 0; i < 30 && !(p->flags & kPlayerAirborne); ++i) run.frames(1);
  run.key(kForward, false);
  for (int i = 0; i < 150 && (p->flags & kPlayerAirborne); ++i) {
    f.landingSpeed = vertical(p);
    run.frames(1);
  }
  run.frames(3);
  f.lost = before - (p->a_plasma + p->p_plasma);
  f.dead = p->tot != 0;
  return f;
}

TEST(PlayerFall, LandingDamageByTheHeightOfTheLedgeTable) {
  const struct {
    float height;
    float speedFrom, speedTo;  // the landing speed's band
    float damage;              // 2 x d x d with d = whole units above 16
    bool dead;
  } cases[] = {
      {3, 7, 8.5f, 0, false},
      {16, 17, 18, 2, false},   // lands at about 17.9
      {22, 20, 21, 32, false},  // 2 x 4 x 4
      {48, 30, 32, 0, true},    // above 30: 500 more, always deadly
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.height) + " units");
    const Fall f = walkOffLedge(c.height);
    EXPECT_GT(f.landingSpeed, c.speedFrom);
    EXPECT_LT(f.landingSpeed, c.speedTo);
    EXPECT_EQ(f.dead, c.dead);
    if (!c.dead) {
      TXdamagePools pools;
      GLplayerApplyDamage(pools, c.damage, {});
      EXPECT_EQ(f.lost, 200 - pools.a_plasma - pools.p_plasma)
          << "health and shield as " << c.damage << " damage takes";
    }
  }
}

TEST(PlayerFall, NoDamageBeforeTheWatchStartsNorIntoShallowWater) {
  // Walked off at once: the fall lands before the level's sixth second.
  const Fall early = walkOffLedge(22, 0, 5);
  EXPECT_GT(early.landingSpeed, 20);
  EXPECT_EQ(early.lost, 0);
  // Into a pool half a unit deep.
  const Fall wet = walkOffLedge(22, 0.5f);
  EXPECT_GT(wet.landingSpeed, 17) << "fast enough to hurt on dry ground";
  EXPECT_EQ(wet.lost, 0);
  EXPECT_FALSE(wet.dead);
}

}  // namespace
