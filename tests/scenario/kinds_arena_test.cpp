// The enemy kinds' arena end to end with the real player steered by input: the dormant bishop guard stands until
// the player steps onto the floor plate, then wakes and shoots him; his blaster kills it; and the generator the same
// plate switched on never keeps more than 6 of its bonzai and nasty alive, however many of them die.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/player/sl_weapon_rules.h"
#include "game/scripts/root/sl_root.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "player_world.h"
#include "quelm_paths.h"
#include "tools/lib/level/lev1_text.h"

namespace kinds_arena_test {

std::string arenaText() {
  std::ifstream in(std::filesystem::path(QUELM_SOURCE_DIR) / "tests/scenario/levels/kinds_arena.txt");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The kinds' figures, their shots and the player's weapon, served before the level places the guard.
struct ArenaModels {
  std::unique_ptr<tools::Spr3TestEntries> served =
      levelscenario::contentModels({"enemy_kinds.txt", "items.txt", "weapons.txt", "../effects/blasts.txt",
                                    "../effects/guns.txt", "../effects/enemy_shots.txt"});
};

struct Arena : ArenaModels, playerworld::PlayerRun {
  Arena() : PlayerRun(tools::lev1ParseDescription(arenaText())) {
    GLrandomSeed(59);
    p = player();
    if (p && !p->waffe.get()) p->waffe = SL_newByName("quelmWeapon", static_cast<TXslObject*>(p));
    w = p ? static_cast<o_quelmWeapon*>(p->waffe.get()) : nullptr;
    for (int k = 0; TXslObject* o = GLslcppEnumObject(k); ++k)
      if (GLslcppObjectIsA(o, "e_bishop")) guard = static_cast<o_baseenemy*>(o);
  }
  // As the view pass does for enemies in a drawn room; and the generator's living enemies counted each pass.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      for (int k = 0; TXslObject* o = GLslcppEnumObject(k); ++k)
        if (GLslcppObjectIsA(o, "baseenemy")) static_cast<o_base*>(o)->flags |= kBaseVisible;
      PlayerRun::frames(1);
      const int alive = generated();
      mostGenerated = std::max(mostGenerated, alive);
    }
  }
  int generated() const {
    int alive = 0;
    for (int k = 0; TXslObject* o = GLslcppEnumObject(k); ++k)
      if ((GLslcppObjectIsA(o, "e_bonzai") || GLslcppObjectIsA(o, "e_nasty")) && !fB_isDEAD(o)) ++alive;
    return alive;
  }
  int pools() const { return p->a_plasma + p->p_plasma; }
  bool dormant() const { return guard->stateCrc == GLcrc32("deactivated"); }
  // The player turned so that his weapon's muzzle points at the guard's middle.
  void lookAtGuard() {
    r_vector muzzle{0, 0, 0}, angles{0, 0, 0};
    for (int i = 0; i < 3; ++i) {
      SL_call(w, slot_quelmWeapon_holeQuelmWaffenAustrittsPosition, muzzle, angles);
      const CXvec3 d = guard->position + CXvec3{0, -1.0f, 0} - CXvec3{muzzle.x, muzzle.y, muzzle.z};
      p->angles.y += GLenemyWrap180(std::atan2(d.x, d.z) * 57.29578f - angles.y);
      p->blickwinkel = std::atan2(d.y, std::hypot(d.x, d.z)) * 57.29578f;
    }
  }

  o_player_beine* p = nullptr;
  o_quelmWeapon* w = nullptr;
  o_baseenemy* guard = nullptr;
  int mostGenerated = 0;
};

TEST(KindsArena, ThePlateWakesTheGuardWhoseShotsReachThePlayerAndHisBlasterKillsIt) {
  Arena r;
  ASSERT_NE(r.p, nullptr);
  ASSERT_NE(r.w, nullptr);
  ASSERT_NE(r.guard, nullptr) << "the level placed the bishop guard";
  const uint32_t guard = SL_handle(r.guard);
  r.frames(90);
  ASSERT_TRUE(r.dormant()) << "landed and dormant while the player stands 20 units off";

  // The player walks east onto the plate.
  r.key(playerworld::kForward, true);
  int woke = 0;
  for (int i = 0; i < 240 && !woke; ++i) {
    r.frames(1);
    if (!r.dormant()) woke = r.frame();
  }
  r.key(playerworld::kForward, false);
  ASSERT_GT(woke, 0) << "the plate woke the guard";
  EXPECT_GT(r.guard->position.x - r.p->position.x, 12) << "woken by the plate, not by his coming near";

  // Its shots reach him.
  const int before = r.pools();
  int hurtAt = 0;
  for (int i = 0; i < 900 && !hurtAt; ++i) {
    r.frames(1);
    if (r.pools() < before) hurtAt = r.frame();
  }
  EXPECT_GT(hurtAt, 0) << "the guard's shots hurt him";

  // His blaster kills it (his health kept up so that the duel ends one way).
  r.p->waffe_vorhanden[kWeaponBlaster] = 1;
  r.p->ez = 100;
  r.w->aktuelle_waffe = kWeaponBlaster;
  r.w->angezeigte_waffe = -1;
  r.lookAtGuard();
  r.frames(1);
  r.button(0, true);
  r.frames(1);
  SL_call(r.w, slot_quelmWeapon_start_animation);
  for (int i = 0; i < 600 && SL_resolve(guard) && r.guard->health > 0; ++i) {
    r.p->a_plasma = r.p->a_plasma_max;
    r.p->ez = 100;
    r.lookAtGuard();
    r.frames(1);
  }
  r.button(0, false);
  ASSERT_NE(SL_resolve(guard), nullptr);
  EXPECT_LE(r.guard->health, 0) << "killed by the blaster";
}

TEST(KindsArena, TheGeneratorNeverKeepsMoreThanSix) {
  Arena r;
  ASSERT_NE(r.p, nullptr);
  r.frames(30);
  EXPECT_EQ(r.generated(), 0) << "off until the plate";
  r.key(playerworld::kForward, true);
  r.frames(120);
  r.key(playerworld::kForward, false);
  r.frames(300);
  EXPECT_EQ(r.mostGenerated, 6) << "the generator filled up to its limit";
  // Kill four of them, twice over: it makes up the losses, never beyond 6.
  for (int round = 0; round < 2; ++round) {
    int killed = 0;
    for (int k = 0; TXslObject* o = GLslcppEnumObject(k); ++k)
      if ((GLslcppObjectIsA(o, "e_bonzai") || GLslcppObjectIsA(o, "e_nasty")) && !fB_isDEAD(o) && killed < 4) {
        SL_call(o, slot_base_inflictDamage, static_cast<TXslObject*>(r.p), 1000.0f, 0);
        ++killed;
      }
    EXPECT_EQ(killed, 4) << "round " << round;
    r.frames(300);
    EXPECT_EQ(r.generated(), 6) << "round " << round << ": made up again";
  }
  EXPECT_EQ(r.mostGenerated, 6) << "never more than 6 at a time";
}

}  // namespace kinds_arena_test
