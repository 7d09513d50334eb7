// The real player walking over pickups in a running level: each pickup changes the pools, the owned weapons, the
// launcher stocks or the keys as it is taken.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/player/sl_inventory.h"
#include "game/scripts/player/sl_items.h"
#include "game/scripts/player/sl_player_beine.h"
#include "level_load_fixture.h"
#include "quelm_paths.h"
#include "tools/lib/model/spr3_testgen.h"
#include "tools/lib/model/spr3_text.h"

namespace items_walk_test {

using levelscenario::entity;

constexpr uint8_t kUpArrow = 200;

// A long hall of gravity: floor top at y -8, the player start at its south end facing north (+z).
tools::Lev1Builder walkHall() {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  b.addMedium({.name = "air", .force = {0, 10, 0}});
  b.addRoom({.name = "hall",
             .planes = tools::lev1BoxPlanes({0, -128, 0}, {256, 0, 256}),
             .material = "stone",
             .medium = "air"});
  b.addEntity(entity("#EE159D73", {{"origin", "3200 640 320"}, {"angle", "90"}}));
  return b;
}

o_player_beine* player(levelscenario::LevelLoadHost& f) {
  TXslObject* p = f.level()->slots[0].get();
  return p && GLslcppObjectIsA(p, "player_beine") ? static_cast<o_player_beine*>(p) : nullptr;
}

// Editor units along the hall (32 to a unit): a pickup 0.5 above the floor at z units north of the start.
std::string at(int z) { return "3200 " + std::to_string(z * 32) + " 272"; }

struct WalkHall : levelscenario::LevelLoadHost {
  explicit WalkHall(const tools::Lev1Builder& b)
      : LevelLoadHost(b), models(levelscenario::contentModels({"items.txt", "player.txt", "weapons.txt"})) {}
  o_player_beine* p() { return player(*this); }
  // Stands still for `wait` frames (the pickups come to rest), then walks north for `walk` frames.
  void walkAfter(int wait, int walk) {
    h.passes(wait);
    h.holdKey(kUpArrow, true);
    h.passes(walk);
    h.holdKey(kUpArrow, false);
    h.passes(3);
  }
  std::unique_ptr<tools::Spr3TestEntries> models;
};

int itemsOf(const char* cls) {
  int n = 0;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppClassFind(GLcrc32(cls)) && GLslcppObjectClass(o)->name == cls && !(o->flags & 0xFF)) ++n;
  return n;
}

TEST(ItemsWalk, WalkingOverTheRestingPickupsTakesEachIntoItsPool) {
  tools::Lev1Builder b = walkHall();
  b.addEntity(entity("goodies", {{"origin", at(30)}, {"typ", "2"}}));   // health 20
  b.addEntity(entity("goodies", {{"origin", at(36)}, {"typ", "14"}}));  // cells 50
  b.addEntity(entity("weapon_blaster", {{"origin", at(42)}}));
  b.addEntity(entity("p_granate", {{"origin", at(48)}}));
  b.addEntity(entity("goodies", {{"origin", at(54)}, {"typ", "18"}}));  // key 1
  WalkHall f(b);
  ASSERT_TRUE(f.runUntilGame(60));
  o_player_beine* p = f.p();
  ASSERT_NE(p, nullptr);
  p->a_plasma = 100, p->ez = 0;  // the cells and the blaster give 50 each
  f.walkAfter(8 * 30, 15 * 30);
  EXPECT_GT(p->position.z, 56.0f) << "walked past them all";
  EXPECT_EQ(p->a_plasma, 120);
  EXPECT_EQ(p->ez, 100);
  EXPECT_EQ(p->waffe_vorhanden[3], 1);
  EXPECT_EQ(p->projektile[5], 1);
  EXPECT_EQ(p->keys & 0x10u, 0x10u);
  const auto* inv = static_cast<const o_inventory*>(p->inventar.get());
  ASSERT_NE(inv, nullptr);
  const TXslObject* key = inv->eintraege[0].objekt.get();
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(GLslcppObjectClass(key)->name, "item_key1");
  EXPECT_EQ(static_cast<const o_item*>(key)->versteckt(), 1) << "kept hidden in slot 0";
  for (const char* taken : {"a_plasma_ball_20", "ammo_energie_zellen_50", "weapon_blaster", "p_granate"}) {
    SCOPED_TRACE(taken);
    EXPECT_EQ(itemsOf(taken), 0);
  }
}

// Met before it rests (the first seven seconds for a pickup set on the floor) a ball is passed by; met with a
// full health pool it stays too.
TEST(ItemsWalk, ABallMetBeforeItRestsOrWithAFullPoolStaysInTheLevel) {
  const struct {
    const char* what;
    int wait;
    int health;
  } cases[] = {
      {"before it rests", 0, 100},
      {"health 200", 8 * 30, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tools::Lev1Builder b = walkHall();
    b.addEntity(entity("goodies", {{"origin", at(26)}, {"typ", "2"}}));
    WalkHall f(b);
    ASSERT_TRUE(f.runUntilGame(60));
    o_player_beine* p = f.p();
    ASSERT_NE(p, nullptr);
    p->a_plasma_max = 200, p->a_plasma = c.health;
    f.walkAfter(c.wait, 3 * 30);
    EXPECT_GT(p->position.z, 28.0f) << "walked past it";
    EXPECT_EQ(p->a_plasma, c.health);
    EXPECT_EQ(itemsOf("a_plasma_ball_20"), 1);
  }
}

}  // namespace items_walk_test
