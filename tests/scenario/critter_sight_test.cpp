// What a critter sees of the real player: its search aims at the player's eyes, which ducking (the duck key held)
// lowers, so a wall lower than 1.0 between them hides him ducked and shows him standing.
#include <gtest/gtest.h>

#include "game/scripts/enemies/sl_critters.h"
#include "player_world.h"

namespace {

using namespace playerworld;

constexpr float kWallHeight = 0.95f;

// The player in the hall's middle, a wall 0.95 high from 2.5 to 3 units north of him, the critter 8 units north.
tools::Lev1Builder lowWallHall() {
  tools::Lev1Builder b = hall(1);
  addBlock(b, 10, 18.5f, 22, 19, kWallHeight);
  b.addEntity(playerStart({16, kFloor, 16}, 0));
  return b;
}

// Whom a fresh gull beyond the wall, its eyes 0.3 above the floor, finds with its search.
TXslObject* foundByACritter() {
  r_vector at{16, kFloor - 0.3f, 24}, turn{0, 180, 0};
  auto* gull = static_cast<o_enemy*>(SL_newByName<int, r_vector&, r_vector&>("kxx_moewe", 0, at, turn));
  if (!gull) return nullptr;
  TXslObject* found = nullptr;
  SL_call(gull, slot_enemy_ki_searchEnemy, found);
  SL_die(gull);
  return found;
}

TEST(CritterSight, ACritterMissesThePlayerDuckedBehindALowWallAndSeesHimStanding) {
  PlayerRun run(lowWallHall());
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  run.frames(10);
  EXPECT_EQ(foundByACritter(), p) << "standing";

  run.key(kDuck, true);
  run.frames(30);
  ASSERT_FLOAT_EQ(p->augen.y, p->augenhoehe_geduckt) << "ducked";
  EXPECT_EQ(foundByACritter(), nullptr) << "ducked behind the wall";

  run.key(kDuck, false);
  run.frames(30);
  EXPECT_EQ(foundByACritter(), p) << "standing up again";
}

}  // namespace
