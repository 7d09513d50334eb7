// A player in the places of a built level, through the key bindings: a low tunnel it crosses ducked and may stand
// up only past, a pool it splashes into once, swims in from 1.1 deep, dives into and rises from (gasping after
// 10 s under water) with ripples around it, flight with `fliegen`, and a ladder it climbs, stops on at the floor
// and jumps off (and is not caught by again for 0.6 s).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/xcrc32.h"
#include "game/physics/physics.h"
#include "player_world.h"

namespace {

using namespace playerworld;

constexpr int32_t kSwimSample = 0x2000052C, kUnderWaterSample = 0x2000052B, kGaspSample = 0x20001324;

bool heardSound(const PlayerRun& run, int32_t sound, int from) {
  const auto h = run.heardSince(from);
  return std::any_of(h.begin(), h.end(), [&](const Heard& e) { return e.sound == sound; });
}

// The splash rings alive now, by handle: entering ones (their window starts at 1/30 s) and ripples.
void collectSplashes(std::set<uint32_t>& entering, std::set<uint32_t>& ripples) {
  for (int i = 0;; ++i) {
    TXslObject* o = GLslcppEnumObject(i);
    if (!o) break;
    if (!GLslcppObjectIsA(o, "wassersplash")) continue;
    (GLwordFloat(o, 19) < 0.5f ? entering : ripples).insert(SL_handle(o));
  }
}

TEST(PlayerPlaces, ALowTunnelIsCrossedDuckedAndStandingUpIsRefusedInsideIt) {
  tools::Lev1Builder b = hall(1);
  // The tunnel: x 20..30 under a ceiling 1.3 above the floor (standing takes 1.8, ducked 0.9).
  b.addSolid({.room = "hall",
              .planes = tools::lev1BoxPlanes({20, -39.5f, 0.5f}, {30, kFloor - 1.3f, 31.5f}),
              .material = "stone"});
  b.addEntity(playerStart({17, kFloor, 16}, 0));
  PlayerRun run(b);
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  run.frames(10);
  run.key(kForward, true);
  run.frames(20);
  EXPECT_LT(p->position.x, 19.7f) << "standing, the tunnel's lintel stops the player";
  run.key(kDuck, true);
  for (int i = 0; i < 200 && p->position.x < 25; ++i) run.frames(1);
  EXPECT_GE(p->position.x, 25) << "ducked it goes in";
  // Inside: the duck key let go, the player stays down.
  run.key(kForward, false);
  run.key(kDuck, false);
  run.frames(30);
  EXPECT_EQ(p->geduckt, 1);
  EXPECT_TRUE(run.inState("z_wait_geduckt"));
  // Forward again without the duck key: it moves on ducked and stands up once past the tunnel.
  run.key(kForward, true);
  for (int i = 0; i < 200 && p->position.x < 31.5f; ++i) {
    run.frames(1);
    EXPECT_EQ(p->geduckt, 1) << "at x " << p->position.x;
  }
  run.key(kForward, false);
  EXPECT_GT(run.framesUntil("z_wait", 60), 0);
  EXPECT_EQ(p->geduckt, 0);
  EXPECT_NEAR(p->augen.y, -1.6f, 1e-4f) << "the eye back at standing height";
}

TEST(PlayerPlaces, APoolSplashesOnceSwimsDivesAndGaspsAfterTenSecondsUnderWater) {
  // The player walks off a ledge 8 units high into the pool: fast enough to break the surface with a splash.
  tools::Lev1Builder b = hall(1);
  addBlock(b, 0.5f, 0.5f, 12, 31.5f, 8);
  addPool(b, 12, 8, 16, 4);
  b.addEntity(playerStart({10, kFloor - 8, 16}, 0));
  PlayerRun run(b);
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  run.frames(10);
  std::set<uint32_t> entering, ripples;
  run.key(kForward, true);
  const int walkIn = run.frame();
  // In, and a few strokes on to the middle of the pool.
  for (int i = 0; i < 150 && (p->wassertiefe < 1.1f || p->position.x < 19); ++i) {
    run.frames(1);
    collectSplashes(entering, ripples);
  }
  EXPECT_EQ(entering.size(), 1u) << "one splash where the player went in";
  EXPECT_FALSE(ripples.empty()) << "rings around a swimmer";
  // Swimming: from 1.1 deep the body keeps at the surface (the water is 4 deep) and moving sounds as swimming.
  EXPECT_EQ(p->medium, 1);
  EXPECT_GE(p->wassertiefe, 1.1f);
  EXPECT_LT(p->wassertiefe, 2.0f);
  EXPECT_TRUE(heardSound(run, kSwimSample, walkIn));
  run.key(kForward, false);
  const float surface = p->position.y;
  // Diving with the duck key: down under the surface, the under-water sound; more than 10 s there.
  run.key(kDuck, true);
  const int dive = run.frame();
  run.frames(60);
  EXPECT_GT(p->position.y, surface + 1.0f) << "dived";
  EXPECT_GE(p->wassertiefe, 2.0f);
  EXPECT_TRUE(heardSound(run, kUnderWaterSample, dive));
  run.frames(320);
  EXPECT_GT(p->unterwasser_zeit, 10.0f);
  EXPECT_FALSE(heardSound(run, kGaspSample, dive));
  // Rising with the jump key: the gasp on surfacing.
  run.key(kDuck, false);
  run.button(kJumpButton, true);
  const int rise = run.frame();
  for (int i = 0; i < 120 && p->wassertiefe >= 2.0f; ++i) run.frames(1);
  run.frames(2);
  EXPECT_LT(p->wassertiefe, 2.0f) << "risen";
  EXPECT_TRUE(heardSound(run, kGaspSample, rise));
  EXPECT_EQ(p->unterwasser_zeit, 0.0f);
}

TEST(PlayerPlaces, UnderWaterForLessThanTenSecondsNoGasp) {
  tools::Lev1Builder b = hall(1);
  addPool(b, 4, 8, 16, 4);
  b.addEntity(playerStart({10, kFloor, 16}, 0));
  PlayerRun run(b);
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  run.frames(60);
  run.key(kDuck, true);
  run.frames(150);
  EXPECT_GE(p->wassertiefe, 2.0f);
  run.key(kDuck, false);
  run.button(kJumpButton, true);
  const int rise = run.frame();
  run.frames(90);
  EXPECT_LT(p->wassertiefe, 2.0f);
  EXPECT_FALSE(heardSound(run, kGaspSample, rise));
}

TEST(PlayerPlaces, FlyingClimbsWhereItLooksWithoutFalling) {
  PlayerRun run([] {
    tools::Lev1Builder b = hall(1);
    b.addEntity(playerStart({8, kFloor, 16}, 0));
    return b;
  }());
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  run.frames(200);
  const float ground = p->position.y;
  p->blickwinkel = -30;  // looking up
  run.key(kForward, true);
  for (int i = 0; i < 30; ++i) {
    p->fliegen = 1;  // what a fly entity sets every frame the player is in its radius
    run.frames(1);
  }
  EXPECT_LT(p->position.y, ground - 1.0f) << "climbed";
  EXPECT_TRUE(p->flags & kBaseFlying);
  run.key(kForward, false);
  const float high = p->position.y;
  for (int i = 0; i < 10; ++i) {
    p->fliegen = 1;
    run.frames(1);
  }
  EXPECT_LE(p->position.y, high + 0.05f) << "no fall without input";
  EXPECT_EQ(p->a_plasma + p->p_plasma, 200);
}

// A ladder 12 units high on the face of a ledge at x 30.5; the player starts before it.
tools::Lev1Builder ladderHall() {
  tools::Lev1Builder b = hall(1);
  addBlock(b, 30.5f, 0.5f, 40, 31.5f, 12);
  b.addEntity({.className = "func_leiter",
               .props = {{"name", "ladder"}},
               .geometry = tools::lev1BoxPlanes({30, kFloor - 12, 14}, {30.5f, kFloor, 18}),
               .material = "stone"});
  b.addEntity(playerStart({27, kFloor, 16}, 0));
  return b;
}

TEST(PlayerPlaces, ALadderIsClimbedStopsAtTheFloorAndIsLeftWithAJump) {
  PlayerRun run(ladderHall());
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  run.frames(10);
  const float floor = p->position.y;
  run.key(kForward, true);
  EXPECT_GT(run.framesUntil("z_leiterKlettern", 60), 0) << "walking into the ladder takes it";
  const float foot = p->position.y;
  run.frames(15);
  EXPECT_NEAR(foot - p->position.y, 7.0f * 0.5f, 0.8f) << "forward climbs at about 7 units a second";
  run.key(kForward, false);
  run.frames(5);  // the climb's inertia runs out
  const float held = p->position.y;
  run.frames(15);
  EXPECT_NEAR(p->position.y, held, 0.2f) << "it holds on without input";
  EXPECT_TRUE(run.inState("z_leiterKlettern"));
  // Down until the floor stops it.
  run.key(kBack, true);
  run.frames(60);
  EXPECT_NEAR(p->position.y, floor, 0.15f);
  EXPECT_TRUE(run.inState("z_leiterKlettern")) << "still on the ladder at its foot";
  run.key(kBack, false);
  // Up a little, then the jump: off the ladder, and for 0.6 s touching it does not take the player back.
  run.key(kForward, true);
  run.frames(10);
  run.key(kForward, false);
  run.button(kJumpButton, true);
  run.frames(1);
  run.button(kJumpButton, false);
  EXPECT_FALSE(run.inState("z_leiterKlettern"));
  EXPECT_GT(p->leiter_sperre_bis, 0.0f);
  std::set<uint32_t> states;
  for (int i = 0; i < 15; ++i) {
    run.frames(1);
    states.insert(p->stateCrc);
    EXPECT_EQ(p->flags & kPlayerLadder, 0u) << "pass " << i << ": the lock keeps the ladder off";
  }
  EXPECT_FALSE(states.count(GLcrc32("z_leiterKlettern")));
}

// Through a teleport the player arrives in `teleporting`, turns at 360 degrees a second to the arrival's "angle"
// (the view's yaw 450 minus it, as at a player start) and stands after a second; an arrival without an angle, or
// with -1 (up), leaves the view as it was.
TEST(PlayerPlaces, ThroughATeleportThePlayerArrivesInTeleportingTurnsToItsAngleAndStandsAfterASecond) {
  const struct {
    const char* what;
    const char* angle;  // the arrival's, null: none
    float yawAfter;     // -1: as before
  } cases[] = {
      {"an arrival facing 180", "180", 270.0f},
      {"an arrival facing 45", "45", 405.0f},
      {"an arrival without an angle", nullptr, -1.0f},
      {"an arrival looking up", "-1", -1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tools::Lev1Builder b = hall(1);
    b.addEntity({.className = "func_teleport",
                 .props = {{"name", "pad"}, {"targets", "dest"}, {"#6C2423EC", "1"}},
                 .geometry = tools::lev1BoxPlanes({20, kFloor - 0.2f, 14}, {22, kFloor, 18}),
                 .material = "stone"});
    std::vector<std::pair<std::string, std::string>> dest = {{"name", "dest"}, {"#6C2423EC", "1"}};
    if (c.angle) dest.push_back({"angle", c.angle});
    b.addEntity({.className = "func_teleport",
                 .props = dest,
                 .geometry = tools::lev1BoxPlanes({44, kFloor - 0.2f, 14}, {46, kFloor, 18}),
                 .material = "stone"});
    b.addEntity(playerStart({16, kFloor, 16}, 0));
    PlayerRun run(b);
    o_player_beine* p = run.player();
    ASSERT_NE(p, nullptr);
    run.frames(10);
    run.key(kForward, true);
    const int arrived = run.framesUntil("teleporting", 250);  // 5 s in transit
    ASSERT_GT(arrived, 0) << "at x " << p->position.x;
    run.key(kForward, false);
    EXPECT_GT(p->position.x, 40) << "at the destination";
    const float yawBefore = p->angles.y;
    run.frames(3);
    if (c.yawAfter >= 0) {
      const float turned = std::fabs(std::remainder(p->angles.y - yawBefore, 360.0f));
      EXPECT_GT(turned, 0.0f) << "turning";
      EXPECT_LE(turned, 3 * 12.0f + 0.01f) << "at 360 degrees a second";
    }
    const int standing = run.framesUntil("z_wait", 60);
    EXPECT_GE(standing, 26);
    EXPECT_LE(standing, 29) << "after a second";
    const float expected = c.yawAfter >= 0 ? c.yawAfter : yawBefore;
    EXPECT_NEAR(std::remainder(p->angles.y - expected, 360.0f), 0.0f, 0.01f);
  }
}

}  // namespace
