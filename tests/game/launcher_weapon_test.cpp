// The held weapon's launcher making the real projectiles: each of the eight kinds gives its class with the player's
// launcher values (damage, blast, speed) and the player as owner, with the firing sounds of rockets and charges;
// the statistics count what was fired.
#include <gtest/gtest.h>

#include <cmath>

#include "core/xcrc32.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/shots/sl_moerser_ladung.h"
#include "game/scripts/shots/sl_moerser_rakete.h"
#include "game/scripts/world/sl_counter.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "support/HostHarness.h"
#include "support/crash_hook.h"

namespace launcherweapon {

// Both tests make projectiles through the script system and then read the results off the live
// objects. The first goes through the weapon's slot, finds each new shot with newestOf and
// compares its fields with the values set on the player. The second creates shots by class name
// without a weapon and reads the counter hung on the world beforehand. The index into this table
// is the kind handed to the slot, so its order must follow the launcher's numbering.
constexpr const char* kKindClasses[] = {"moerser_reprog_granate", "moerser_mine",       "moerser_hologramm",
                                        "moerser_blockkraftfeld", "moerser_dropshield", "moerser_granate",
                                        "moerser_rakete",         "moerser_lenkrakete"};

// Keeps the last match of the walk, so it relies on new objects being listed after older ones. The
// comparison with the class's own name leaves out derived classes, which the IsA test alone would
// let through; null means no match.
o_quelm_shot* newestOf(const char* className) {
  o_quelm_shot* found = nullptr;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, className) && GLslcppObjectClass(o)->name == className)
      found = static_cast<o_quelm_shot*>(o);
  return found;
}

struct LauncherWeapon : ::testing::Test {
  LauncherWeapon() { h.pass(); }
  testsupport::HostHarness h;
  testsupport::ThrowingCrashHook crash_;
};

TEST_F(LauncherWeapon, EveryKindMakesItsProjectileWithThePlayersLauncherValues) {
  auto* p = SL_new<o_player_beine>(0, r_vector{1, 0, 2}, r_vector{0, 0, 0}, 0, static_cast<TXslObject*>(nullptr));
  auto* w = SL_new<o_quelmWeapon>(static_cast<TXslObject*>(p));
  p->waffe = w;
  w->aktuelle_waffe = kWeaponLauncher;
  for (int kind = 0; kind < 8; ++kind) {
    SCOPED_TRACE(kKindClasses[kind]);
    // Each kind gets its own numbers, so a value read from another kind's entry shows: kind 3 must
    // give damage 13 and blast 43.
    p->proj_dmg[kind] = 10.0f + float(kind);
    p->proj_dmg_x[kind] = 40.0f + float(kind);
    p->proj_speed[kind] = 20.0f;
    p->proj_rweite[kind] = 3.0f;
    r_vector muzzle{4, -2, 4}, angles{0, 0, 0}, direction{0, 0, 1};
    // The slot hands the sound back through this argument; starting at 0 makes a kind that sets
    // none fail below.
    int sound = 0;
    SL_call(w, slot_quelmWeapon_createMoerserShot, muzzle, angles, direction, sound, kind);
    o_quelm_shot* shot = newestOf(kKindClasses[kind]);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->owner.get(), p);
    EXPECT_FLOAT_EQ(shot->damage, 10.0f + float(kind));
    // A vector times itself is the dot product, so the root is the length: direction (0, 0, 1)
    // times 20 gives 20.
    const float speed = std::sqrt(shot->velocity * shot->velocity);
    if (kind != 6) {  // the rocket aims along the weapon's trace
      EXPECT_NEAR(speed, 20.0f, 1e-3f) << "the aiming direction times the speed";
    }
    EXPECT_EQ(sound, kind >= 6 ? 0x2000053E : 0x2000053D);
    if (kind == 0) {
      EXPECT_FLOAT_EQ(static_cast<o_moerser_rocket*>(shot)->flightTime, 3.0f) << "only it keeps the range";
    }
    // The casts are unchecked, so these ranges must follow the class hierarchy: 0 is read as a
    // rocket, 1 to 5 as bounce shots, 6 and 7 as o_moerser_rakete.
    if (kind >= 1 && kind <= 5) {
      EXPECT_FLOAT_EQ(static_cast<o_moerser_bounce_shot*>(shot)->blastDamage, 40.0f + float(kind));
    }
    if (kind >= 6) {
      auto* rocket = static_cast<o_moerser_rakete*>(shot);
      EXPECT_FLOAT_EQ(rocket->blastDamage, 40.0f + float(kind));
      EXPECT_NE(rocket->smokeEffect.get(), nullptr);
      EXPECT_EQ(rocket->flags & 2u, 0u) << "no gravity";
    }
  }
}

TEST_F(LauncherWeapon, FiredRocketsGrenadesAndMinesAreCounted) {
  auto* world = static_cast<o_world*>(fA_getworldobject());
  if (!world || !GLslcppObjectIsA(world, "world")) GTEST_SKIP() << "no world on this harness";
  auto* counter = SL_new<o_quelm_counter>();
  // Must be in place before the first shot, since the shots find the counter through the world.
  world->counterObject = counter;
  auto* p = SL_new<o_player_beine>(0, r_vector{1, 0, 2}, r_vector{0, 0, 0}, 0, static_cast<TXslObject*>(nullptr));
  r_vector at{4, -2, 4}, angles{0, 0, 0}, d{0, 0, 1};
  const auto fire = [&](const char* cls) {
    SL_newByName<r_vector&, r_vector&, r_vector&, TXslObject*, TXslObject*, float, float, float, float>(
        cls, at, angles, d, p, nullptr, 1.0f, 1.0f, 1.0f, 1.0f);
  };
  fire("moerser_lenkrakete");
  fire("moerser_granate");
  fire("moerser_mine");
  fire("moerser_dropshield");
  // This class takes the model as an extra int before the floats, so it can't go through fire.
  SL_newByName<r_vector&, r_vector&, r_vector&, TXslObject*, TXslObject*, int, float, float, float, float>(
      "moerser_rakete", at, angles, d, p, nullptr, int(kRocketModel), 1.0f, 1.0f, 1.0f, 1.0f);
  EXPECT_EQ(counter->firedRaketen, 2) << "the guided rocket counts as a rocket too";
  EXPECT_EQ(counter->firedLenkraketen, 1);
  EXPECT_EQ(counter->firedGranaten, 1);
  EXPECT_EQ(counter->firedMinen, 1);
}

}  // namespace launcherweapon
