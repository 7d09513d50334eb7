// The player's damage arithmetic as tables: the shield's two thirds and what it cannot take, the shield goodie,
// the protective field, refusals (dead, remote copy, own drone, 0, negative, not finite), saturating pools, goodie
// end times and whether an attacker stood in front.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/scripts/player/sl_player_damage_rules.h"

namespace {

// Pins the pure damage rule row by row. Two thirds of a hit go to the shield and one third to
// health, and whatever the shield cannot cover is added to health's share. With 5 shield, a 30 hit
// splits into 20 and 10; the shield covers 5 of its 20, so health loses 10 + 15 = 25 and ends at
// 75.
TEST(PlayerDamage, PoolsAndResultTable) {
  // Both need rows of their own: a NaN compares false with every number, so a check such as amount
  // <= 0 does not stop it.
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    float amount;
    // The order is health first, then shield, the reverse of the expected columns below: {100, 5}
    // means 100 health and 5 shield.
    TXdamagePools before;
    TXdamageGuards guards;
    // The result is 1 for a killing hit, 2 for a survived hit above 30 and 0 otherwise, refused
    // hits included.
    int shield, health, result;
    bool taken;
  } cases[] = {
      {"30 on full pools", 30, {100, 100}, {}, 80, 90, 0, true},
      {"30 with 5 shield: the rest goes to health", 30, {100, 5}, {}, 0, 75, 0, true},
      {"45 under the shield goodie is taken as 15", 45, {100, 100}, {.shieldGoodie = true}, 90, 95, 0, true},
      {"29 under the shield goodie is ignored", 29, {100, 100}, {.shieldGoodie = true}, 100, 100, 0, false},
      {"the protective field stops everything", 90, {100, 100}, {.protectiveField = true}, 100, 100, 0, false},
      {"the own drone does no harm", 90, {100, 100}, {.ownDrone = true}, 100, 100, 0, false},
      {"a dead player takes nothing", 90, {0, 100}, {.dead = true}, 100, 0, 0, false},
      {"a remote copy takes nothing", 90, {100, 100}, {.networkCopy = true}, 100, 100, 0, false},
      {"0 does nothing", 0, {100, 100}, {}, 100, 100, 0, false},
      {"negative does nothing", -20, {100, 100}, {}, 100, 100, 0, false},
      {"infinite does nothing", inf, {100, 100}, {}, 100, 100, 0, false},
      {"not a number does nothing", nan, {100, 100}, {}, 100, 100, 0, false},
      {"a heavy hit above 30 (truncated pools)", 31, {100, 100}, {}, 79, 89, 2, true},
      {"health below 1 kills and may go negative", 300, {50, 0}, {}, 0, -250, 1, true},
      {"a huge amount saturates health", 3e38f, {100, 100}, {}, 0, std::numeric_limits<int32_t>::min(), 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy, because the call changes the pools in place and the table is const.
    TXdamagePools p = c.before;
    const TXdamageResult r = GLplayerApplyDamage(p, c.amount, c.guards);
    EXPECT_EQ(p.p_plasma, c.shield);
    EXPECT_EQ(p.a_plasma, c.health);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.taken, c.taken);
  }
}

// The count follows what is left after the shield goodie's cut: 45 is taken as 15, and two thirds
// of that are 10.
TEST(PlayerDamage, CounterGrowsByTwoThirdsOfWhatIsTaken) {
  TXdamagePools p;
  EXPECT_FLOAT_EQ(GLplayerApplyDamage(p, 30, {}).counted, 20);
  EXPECT_FLOAT_EQ(GLplayerApplyDamage(p, 45, {.shieldGoodie = true}).counted, 10);
}

// Renewing an active goodie adds the whole old end time, not just the time left: 30 + 20 + 40 =
// 90. An old end that is already reached or passed is dropped, even with the flag still set.
TEST(PlayerGoodies, EndTimesTable) {
  const struct {
    const char* what;
    bool active;
    float end, now, seconds, expected;
  } cases[] = {
      {"first time: now + s", false, 0, 10, 30, 40},
      {"taken again while active: s + t + old end", true, 40, 20, 30, 90},
      {"flag set but past its end: now + s", true, 40, 50, 30, 80},
      {"at its end exactly: now + s", true, 40, 40, 30, 70},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(GLplayerGoodieEnd(c.active, c.end, c.now, c.seconds), c.expected) << c.what;
}

// The accepted cone is narrow: 9 degrees off still counts as in front, 15 does not. Direction is
// judged on the ground plane, so an attacker straight above has none and gives false, as does one
// nearer than 0.1.
TEST(PlayerDamage, AttackFromFrontTable) {
  // The facing at yaw 0 is +z; the turn's sign is the vector natives'.
  const struct {
    const char* what;
    CXvec3 attacker;
    float yaw;
    bool front;
  } cases[] = {
      {"straight ahead", {0, 0, 5}, 0, true},
      {"behind", {0, 0, -5}, 0, false},
      {"9 degrees off", {std::sin(0.157f) * 5, 0, std::cos(0.157f) * 5}, 0, true},
      {"15 degrees off", {std::sin(0.2618f) * 5, 0, std::cos(0.2618f) * 5}, 0, false},
      {"a negative sum of differences is still a place", {-3, 0, -3}, 0, false},
      {"the same place", {0.05f, 0, 0.05f}, 0, false},
      {"straight above", {0, -3, 0}, 0, false},
      {"ahead after a full turn of yaw", {0, 0, 5}, 720, true},
      {"ahead at a negative yaw", {0, 0, 5}, -360, true},
  };
  for (const auto& c : cases) EXPECT_EQ(GLplayerAttackFromFront({0, 0, 0}, c.yaw, c.attacker), c.front) << c.what;
  // Turned a quarter: ahead is wherever (0, 0, 1) turns to.
  EXPECT_TRUE(GLplayerAttackFromFront({0, 0, 0}, 90, {5, 0, 0}) != GLplayerAttackFromFront({0, 0, 0}, 90, {-5, 0, 0}));
}

}  // namespace
