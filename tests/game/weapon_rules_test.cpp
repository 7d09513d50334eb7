// The held weapon's rules over the player's pools as tables: ammunition by weapon, its cost with the clamp at 0,
// the stock and water tests, the weapon steps and the best weapon, the launcher kind cycle, the aim spread, and the
// check a remote network shot record passes before it is repeated.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/xrandom.h"
#include "game/scripts/player/sl_weapon_net.h"
#include "game/scripts/player/sl_weapon_rules.h"

namespace weapon_rules_test {

// A player record with every pool and table at zero, owning only the gripper.
struct Pools {
  // The braces on p have zeroed the whole record before this body runs, so only what differs from
  // zero is set here: the gripper owned and a cost of 1 for each weapon.
  Pools() {
    p.waffe_vorhanden[0] = 1;
    for (int w = 0; w < kPlayerWeapons; ++w) p.dec[w] = 1;
  }
  // Adds to what is owned and takes nothing away, so the gripper stays in every set.
  Pools& own(std::initializer_list<int> weapons) {
    for (int w : weapons) p.waffe_vorhanden[w] = 1;
    return *this;
  }
  o_player_beine p{};
};

TEST(WeaponAmmo, GetCurrentAmmoByWeaponTable) {
  Pools f;
  // The fraction in 33.7 shows that trillium is cut down to a whole number: weapons 4 and 6 report
  // 33, not 34.
  f.p.partikel = 11, f.p.ez = 22, f.p.trillium = 33.7f;
  f.p.projektile[5] = 2, f.p.projektile[6] = 3;
  // The kind matters for weapon 7 alone, which reports the rounds of that kind, or with all set
  // the sum over the kinds, here 2 + 3 = 5. A weapon or kind outside the tables, such as -1, 8 or
  // kind 9, reports 0.
  const struct {
    int weapon, kind;
    bool all;
    int expected;
  } cases[] = {
      {0, 0, false, 99}, {1, 0, false, 11}, {5, 0, false, 11}, {2, 0, false, 22}, {3, 0, false, 22},
      {4, 0, false, 33}, {6, 0, false, 33}, {7, 5, false, 2},  {7, 6, false, 3},  {7, 0, false, 0},
      {7, 0, true, 5},   {8, 0, false, 0},  {-1, 0, false, 0}, {7, 9, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("weapon " + std::to_string(c.weapon) + " kind " + std::to_string(c.kind));
    EXPECT_EQ(GLweaponAmmo(f.p, c.weapon, c.kind, c.all), c.expected);
  }
}

TEST(WeaponAmmo, SubCurrentAmmoTakesTheCostFromTheWeaponsPoolAndClampsAtZero) {
  // An amount of 0 means the cost comes from dec. Weapon 6 with amount 2.5 pays that instead of
  // its dec of 4, so 10 trillium become 7.5. ranOut is true only where the launcher's last rounds
  // go: weapons 3 and 4 also end at 0, yet report false.
  const struct {
    int weapon;
    int dec;
    float amount;
    int partikel, ez;
    float trillium;
    int launcher5;
    bool ranOut;
  } cases[] = {
      {0, 4, 0, 10, 10, 10, 2, false},  // the gripper takes nothing
      {1, 4, 0, 6, 10, 10, 2, false},  {5, 4, 0, 6, 10, 10, 2, false},  {2, 4, 0, 10, 6, 10, 2, false},
      {3, 4, 0, 10, 6, 10, 2, false},  {4, 4, 0, 10, 10, 6, 2, false},  {6, 4, 2.5f, 10, 10, 7.5f, 2, false},
      {3, 15, 0, 10, 0, 10, 2, false},  // below the cost: 0, not negative
      {4, 15, 0, 10, 10, 0, 2, false}, {7, 1, 0, 10, 10, 10, 1, false}, {7, 3, 0, 10, 10, 10, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("weapon " + std::to_string(c.weapon) + " dec " + std::to_string(c.dec));
    Pools f;
    f.p.partikel = 10, f.p.ez = 10, f.p.trillium = 10, f.p.projektile[5] = 2;
    f.p.dec[c.weapon] = c.dec;
    // Kind 5 is passed for each weapon, but only weapon 7 pays from projektile[5]; the checks
    // below also show that the other pools stay as they were.
    EXPECT_EQ(GLweaponTakeAmmo(f.p, c.weapon, 5, c.amount), c.ranOut);
    EXPECT_EQ(f.p.partikel, c.partikel);
    EXPECT_EQ(f.p.ez, c.ez);
    EXPECT_FLOAT_EQ(f.p.trillium, c.trillium);
    EXPECT_EQ(f.p.projektile[5], c.launcher5);
  }
}

TEST(WeaponChoice, TestCurrentAndNextWeaponSetsEmptyAndNotOwnedTable) {
  Pools f;
  f.own({1, 3, 4});
  // Particles and rounds stay at 0, so weapon 1 is owned but empty, weapon 2 has cells but is not
  // owned, and weapon 7 is both empty and not owned.
  f.p.ez = 5, f.p.trillium = 0.5f;
  const struct {
    int weapon, empty, notOwned;
  } cases[] = {
      {0, 0, 0},                        // the gripper leaves both
      {1, 1, 0}, {3, 0, 0}, {4, 0, 0},  // trillium 0.5 is not empty for the test (above 0)
      {2, 0, 1}, {7, 1, 1}, {9, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("weapon " + std::to_string(c.weapon));
    // Both start at 0 because the gripper's row and the out-of-range weapon 9 expect them
    // unchanged.
    int empty = 0, notOwned = 0;
    GLweaponTestStock(f.p, c.weapon, empty, notOwned);
    EXPECT_EQ(empty, c.empty);
    EXPECT_EQ(notOwned, c.notOwned);
  }
}

TEST(WeaponChoice, UnderWaterDeeperThanOnePointFourOnlyTheGripperAndTheRepulsor) {
  for (int w = 0; w < kWeaponCount; ++w) {
    SCOPED_TRACE("weapon " + std::to_string(w));
    // Starts at a value the rule does not give, so the check for 1 proves that the call writes it
    // even in shallow water.
    int allowed = -1;
    // The limit itself still counts as shallow: at 1.4 the result is 0 and each weapon is allowed,
    // while at 2.0 it is 1.
    EXPECT_EQ(GLweaponUnderWaterRule(1.4f, w, allowed), 0);
    EXPECT_EQ(allowed, 1);
    EXPECT_EQ(GLweaponUnderWaterRule(2.0f, w, allowed), 1);
    EXPECT_EQ(allowed, w == 0 || w == 6 ? 1 : 0);
  }
}

TEST(WeaponChoice, NextAndPreviousStepThroughTheOrderSkippingNotOwnedEmptyAndDeepWater) {
  const auto stocked = [](Pools& f) {
    // Each pool gets enough for its weapons, so a case below that changes one thing shows the
    // effect of that thing alone.
    f.own({1, 2, 3, 4, 5, 6, 7});
    f.p.ez = 10, f.p.partikel = 10, f.p.trillium = 10, f.p.projektile[0] = 1;
  };
  Pools all;
  stocked(all);
  int w = 0;
  std::string forward, backward;
  // Each step starts from the weapon the last one returned, so the string spells the order 0 3 1 2
  // 5 4 7 6 and its wrap to 0. Eight steps cover the full circle.
  for (int i = 0; i < 8; ++i) forward += std::to_string(w = GLweaponStep(all.p, w, 1));
  EXPECT_EQ(forward, "31254760");
  w = 0;
  for (int i = 0; i < 8; ++i) backward += std::to_string(w = GLweaponStep(all.p, w, -1));
  EXPECT_EQ(backward, "67452130");

  // A step passes over each weapon that fails a test. Without particles, going forward from 3
  // meets 1 first, skips it and stops at 2. Trillium of 0.9 is too little here, although the stock
  // test above does not call 0.5 empty.
  const struct {
    const char* what;
    void (*change)(o_player_beine&);
    int from, dir, expected;
  } cases[] = {
      {"blaster not owned", [](o_player_beine& p) { p.waffe_vorhanden[3] = 0; }, 0, 1, 1},
      {"no particles: 1 and 5 skipped", [](o_player_beine& p) { p.partikel = 0; }, 3, 1, 2},
      {"no cells: 2 and 3 skipped", [](o_player_beine& p) { p.ez = 0; }, 0, 1, 1},
      {"trillium below 1: 4 and 6 skipped", [](o_player_beine& p) { p.trillium = 0.9f; }, 5, 1, 7},
      {"no rounds: 7 skipped", [](o_player_beine& p) { p.projektile[0] = 0; }, 4, 1, 6},
      {"2 units deep: only 0 and 6", [](o_player_beine& p) { p.wassertiefe = 2; }, 0, 1, 6},
      {"2 units deep, back from 6", [](o_player_beine& p) { p.wassertiefe = 2; }, 6, -1, 0},
      {"nothing else: stays",
       [](o_player_beine& p) {
         for (int k = 1; k < 8; ++k) p.waffe_vorhanden[k] = 0;
       },
       0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pools f;
    stocked(f);
    c.change(f.p);
    EXPECT_EQ(GLweaponStep(f.p, c.from, c.dir), c.expected);
  }
}

// The photon laser fires trillium: a player with cells but no trillium must not be handed it (it could not fire,
// and a network player kept choosing it).
TEST(WeaponChoice, BesteWaffeJudgesThePhotonLaserByTrilliumTable) {
  // The first row owns and can fire 1, 3 and 4, and 4 wins. In the second the laser lacks
  // trillium, so the choice falls to 3, which uses cells. Where nothing owned can be used, the
  // result is 0, as with half a trillium for the repulsor.
  const struct {
    const char* what;
    std::initializer_list<int> owned;
    int ez, partikel;
    float trillium;
    int rounds;
    float depth;
    int expected;
  } cases[] = {
      {"laser with trillium first", {1, 3, 4}, 10, 10, 5, 0, 0, 4},
      {"laser with cells but no trillium: not the laser", {3, 4}, 10, 0, 0, 0, 0, 3},
      {"one particle is not enough for the scatterer", {1, 5}, 0, 1, 0, 0, 0, 5},
      {"repulsor needs a whole trillium", {6}, 0, 0, 0.5f, 0, 0, 0},
      {"launcher with rounds", {7}, 0, 0, 0, 1, 0, 7},
      {"deep water: the repulsor", {3, 6}, 10, 0, 5, 0, 2, 6},
      {"nothing owned: the gripper", {}, 10, 10, 10, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pools f;
    f.own(c.owned);
    // The rounds go into kind 3, not kind 0, so the launcher has to be found by a stock outside
    // the first slot.
    f.p.ez = c.ez, f.p.partikel = c.partikel, f.p.trillium = c.trillium, f.p.projektile[3] = c.rounds;
    f.p.wassertiefe = c.depth;
    EXPECT_EQ(GLweaponBest(f.p), c.expected);
  }
}

TEST(WeaponLauncher, NextKindFollowsTheCycleToAStockAndWithoutStockLeavesZero) {
  Pools f;
  // With no rounds at all the search comes back with 0, whatever kind it started from.
  EXPECT_EQ(GLweaponNextLauncherKind(f.p, 7), 0);
  EXPECT_EQ(GLweaponNextLauncherKind(f.p, 3), 0);
  // The cycle is 0 3 2 4 7 6 5 1 and then 0 again, not the numeric order, so from 0 the stock at 6
  // is met before the one at 1.
  f.p.projektile[6] = 1, f.p.projektile[1] = 2;
  EXPECT_EQ(GLweaponNextLauncherKind(f.p, 0), 6);  // 0 3 2 4 7 6
  EXPECT_EQ(GLweaponNextLauncherKind(f.p, 6), 1);  // 6 5 1
  EXPECT_EQ(GLweaponNextLauncherKind(f.p, 1), 6);  // 1 0 3 2 4 7 6
  f.p.projektile[1] = 0;
  EXPECT_EQ(GLweaponNextLauncherKind(f.p, 6), 6) << "only the kind itself has a stock";
}

TEST(WeaponAim, OverAThousandSeededDrawsTheSpreadStaysWithinTwentyFiveTimesSpreadDegrees) {
  GLrandomSeed(49);
  // 25 * 0.05 allows 1.25 degrees to each side; the small addition covers rounding in the angles
  // computed back from the vector.
  const float spread = 0.05f, limit = 25 * spread + 1e-3f;
  float widest = 0;
  for (int i = 0; i < 1000; ++i) {
    const float u1 = float(GLrandom()) / 32767.0f, u2 = float(GLrandom()) / 32767.0f;
    const r_vector v = GLweaponAimDirection(10.0f, 30.0f, spread, u1, u2);
    EXPECT_NEAR(v.x * v.x + v.y * v.y + v.z * v.z, 1.0f, 1e-4f);
    // Undo the view: yaw about y, then the pitch about x; what is left is the spread.
    const float yaw = std::atan2(v.x, v.z) * 57.29578f - 30.0f;
    const float pitch = std::asin(v.y) * 57.29578f;
    // The inner fabs drops the sign of the pitch, so the check holds whether a positive pitch
    // turns the direction up or down.
    const float pitchOff = std::fabs(std::fabs(pitch) - 10.0f);
    EXPECT_LE(std::fabs(yaw), limit);
    EXPECT_LE(pitchOff, limit);
    widest = std::max({widest, std::fabs(yaw), pitchOff});
  }
  // Without this a function that ignored its draws would pass, since an offset of 0 is within each
  // limit.
  EXPECT_GT(widest, 0.5f) << "the draws do spread";
  // With a spread of 0 the two draws must have no effect, and yaw 90 gives exactly the x axis.
  const r_vector straight = GLweaponAimDirection(0, 90, 0, 0.1f, 0.9f);
  EXPECT_NEAR(straight.x, 1.0f, 1e-5f);
}

TEST(WeaponNetShot, RemoteRecordsOutsideTheTableAreRefusedTable) {
  // Being in range is not enough: kind and recorded weapon must also fit together. Kind 5 passes
  // with weapon 7 but not with weapon 0, and kind 7 is refused with weapon 0. Launcher kind 7 is
  // accepted, 8 and -3 are not, and a muzzle coordinate must be finite.
  const struct {
    const char* what;
    int kind, waffe, moerserArt;
    float muzzleX;
    bool refused;
  } cases[] = {
      {"a blaster shot", 3, 3, 0, 1, false},
      {"a scatterer hit", 1, 1, 0, 1, false},
      {"an accelerator hit recorded by the launcher", 5, 7, 0, 1, false},
      {"the gripper's melee", kWeaponNetGripperKind, 0, 0, 1, false},
      {"the launcher, kind 7", 7, 7, 7, 1, false},
      {"kind 8", 8, 3, 0, 1, true},
      {"kind -1", -1, 3, 0, 1, true},
      {"weapon index 10", 3, 10, 0, 1, true},
      {"launcher kind 8", 7, 7, 8, 1, true},
      {"launcher kind -3", 7, 7, -3, 1, true},
      {"trace damage for the blaster", 1, 3, 0, 1, true},
      {"trace damage for the gripper", 5, 0, 0, 1, true},
      {"a muzzle that is not a number", 3, 3, 0, NAN, true},
      {"an endless muzzle", 4, 4, 0, INFINITY, true},
      {"a launcher rocket recorded with the gripper in hand", 7, 0, 6, 1, true},
      {"a blaster shot recorded for the laser", 3, 4, 0, 1, true},
      {"a bolt recorded for the launcher", 2, 7, 0, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The rest of the record is zero, so a refusal can only come from the kind or the three fields
    // set next.
    r_netzSchuss r{};
    r.waffe = c.waffe, r.moerser_art = c.moerserArt, r.b.x = c.muzzleX;
    // The result is a pointer, null when the record is accepted. The test compares only whether
    // there is a refusal, not which one.
    EXPECT_EQ(GLweaponNetShotRefusal(c.kind, r) != nullptr, c.refused);
  }
}

}  // namespace weapon_rules_test
