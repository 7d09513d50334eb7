// Items, goodies and the inventory: the goodie creation table by type number, the weapon items' poses, the pickup
// permissions, the item's way from falling to takeable, what the inventory does with each kind, and the goodie
// network messages as another machine receives them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/menu/sl_qmenu_panels.h"
#include "game/scripts/menu/sl_quickmenu.h"
#include "game/scripts/player/sl_goodies.h"
#include "game/scripts/player/sl_inventory.h"
#include "game/scripts/player/sl_item_rules.h"
#include "game/scripts/player/sl_items.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_player_slots.h"
#include "game/scripts/player/sl_projectile_items.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/player/sl_weapon_items.h"
#include "game/scripts/world/sl_counter.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "support/HostHarness.h"
#include "support/crash_hook.h"
#include "support/net_testbed.h"

// A player whose weapon choice and goodie effects record their calls.
struct o_itemtest_player : o_player_beine {};

namespace {

// The list is one static shared by all tests in the process, so ItemWorld::player() clears it. A
// test that compares the list relies on having made its player first.
std::vector<std::string>& playerCalls() {
  static std::vector<std::string> calls;
  return calls;
}
void fC_itemtest_player_choose(o_itemtest_player*, int weapon) {
  playerCalls().push_back("choose " + std::to_string(weapon));
}
// The template argument picks the recorded name, which lets one body fill three method slots.
// Seconds are cut to whole numbers, so 20.0f is logged as "shield 20".
template <int Which>
void fC_itemtest_player_goodie(o_itemtest_player*, float seconds) {
  static constexpr const char* kNames[] = {"invisible", "turbo", "shield"};
  playerCalls().push_back(std::string(kNames[Which]) + " " + std::to_string(int(seconds)));
}
void registerTestPlayer() {
  // The class registry outlives a single test, so a second registration under the same name is
  // skipped here.
  if (GLslcppClassFind(GLcrc32("itemtest_player"))) return;
  SLclass<o_itemtest_player, o_player_beine>("itemtest_player", 3)
      .method<&fC_itemtest_player_choose>(slot_player_beine_waffenTastenAbfragenUndWaffenWaehlen)
      .method<&fC_itemtest_player_goodie<0>>(slot_player_beine_gotInvisible)
      .method<&fC_itemtest_player_goodie<1>>(slot_player_beine_gotTurboGoodie)
      .method<&fC_itemtest_player_goodie<2>>(slot_player_beine_gotShield)
      .add();
}

// The host after its first pass, with a level object and a counter object the items report to.
struct ItemWorld {
  ItemWorld() {
    // The pass has to come first: the world object fetched next is dereferenced at once to hang
    // the level and the counter on it.
    h.pass();
    world = static_cast<o_world*>(fA_getworldobject());
    level = SL_new<o_levelTest>(static_cast<TXslObject*>(world));
    world->levelObject = level;
    counter = SL_new<o_quelm_counter>();
    world->counterObject = counter;
  }
  // Returns null for a number that makes nothing, so callers using such numbers must not
  // dereference the result. The position is taken by value because the creation function wants a
  // modifiable reference.
  o_item* make(int type, r_vector at = {1, 2, 3}) {
    TXslObject* out = nullptr;
    fD_createItem_goodie(at, type, out);
    return static_cast<o_item*>(out);
  }
  // A player record with an inventory, its pools as the defaults give them.
  o_player_beine* player() {
    registerTestPlayer();
    // Emptying the log here gives a test that makes a fresh player per case an empty list for each
    // of them.
    playerCalls().clear();
    auto* p = SL_new<o_itemtest_player>(0, r_vector{0, 0, 0}, r_vector{0, 0, 0}, 0, static_cast<TXslObject*>(level));
    // The inventory gets the player as its owner and the player refers back to it; pickups that
    // store something go through this link.
    p->inventar = SL_new<o_inventory>(static_cast<TXslObject*>(p));
    return p;
  }
  static o_inventory* inventory(o_player_beine* p) { return static_cast<o_inventory*>(p->inventar.get()); }
  // Steps the object `frames` times, `ms` apart.
  void step(TXslObject* o, int frames, unsigned ms = 100) {
    // The handle is taken while the object surely exists, because a step may delete it. The loop
    // then ends instead of stepping a dead pointer. A caller that wants to know whether the object
    // survived needs its own handle, taken before the call.
    const uint32_t handle = SL_handle(o);
    // The clock is shared by all objects of this world and only moves forward. 60 frames of 100 ms
    // advance it by 6000 ms, of which an item measures 5900, since its first step has no earlier
    // time to compare with.
    for (int i = 0; i < frames && SL_resolve(handle); ++i) GLslcppStepObject(o, now += ms);
  }

  testsupport::HostHarness h;
  o_world* world = nullptr;
  o_levelTest* level = nullptr;
  o_quelm_counter* counter = nullptr;
  unsigned now = 100000;
};

// A null object gives a readable text, so a failed comparison prints it instead of crashing.
std::string className(const TXslObject* o) { return o ? GLslcppObjectClass(o)->name : "(none)"; }

// An item that has come to rest: takeable.
o_item* rested(o_item* item) {
  item->bereit = 1;
  return item;
}

// ------------------------------------------------------------------ the goodie creation table

TEST(GoodieTypes, EveryNumberFromMinusOneTo48MakesItsClassOrNothing) {
  // The range runs one past each end of the table and over its gaps: 0, 9 to 11, 28 to 30, 38 and
  // 39 have no class and must give null.
  ItemWorld w;
  struct Row {
    int type;
    const char* cls;  // null: nothing is made
    int rotieren;
  };
  std::vector<Row> rows;
  // Entries not filled in below stay null, which is how a gap in the numbering is marked. The
  // highest valid index is 47.
  const char* classes[48] = {};
  const char* named[] = {"a_plasma_ball_10", "a_plasma_ball_20", "a_plasma_ball_50", "a_plasma_ball_200",
                         "p_plasma_ball_10", "p_plasma_ball_20", "p_plasma_ball_50", "p_plasma_ball_200"};
  for (int t = 1; t <= 8; ++t) classes[t] = named[t - 1];
  classes[12] = "ammo_partikel_50";
  classes[13] = "ammo_partikel_100";
  classes[14] = "ammo_energie_zellen_50";
  classes[15] = "ammo_energie_zellen_100";
  classes[16] = "ammo_trillium_50";
  classes[17] = "ammo_trillium_100";
  classes[18] = "item_key1";
  classes[19] = "item_key2";
  classes[20] = "item_key3";
  // Four numbers share one class and differ only in the weapon number they carry, which is checked
  // after the loop.
  for (int t = 21; t <= 24; ++t) classes[t] = "waffen_drohne";
  classes[25] = "ammo_energie_zellen_10";
  classes[26] = "ammo_partikel_10";
  classes[27] = "ammo_trillium_10";
  const char* weapons[] = {
      "weapon_blaster",       "weapon_partikelstreuer", "weapon_blitz",   "weapon_partikelbeschleuniger",
      "weapon_photonenlaser", "weapon_moerser",         "weapon_repulsor"};
  for (int t = 31; t <= 37; ++t) classes[t] = weapons[t - 31];
  for (int t = 40; t <= 47; ++t) classes[t] = kProjectileItems[t - 40].className;
  // The whole chain of conditions decides between 1 and 0, since ?: binds weaker than ||. So 25
  // turns, while 26 and 27 do not. The gaps from 28 on would also give 1, but the loop leaves
  // before asking for them.
  const auto turns = [](int t) { return t == 14 || t == 15 || (t >= 18 && t <= 25) || t >= 31 ? 1 : 0; };

  for (int t = -1; t <= 48; ++t) {
    SCOPED_TRACE("type " + std::to_string(t));
    // The bounds keep -1 and 48 from reading outside the array; both are expected to make nothing.
    const char* expected = t >= 1 && t <= 47 ? classes[t] : nullptr;
    TXslObject* out = w.world;  // something, so that the null is seen to be written
    r_vector at{1, 2, 3};
    fD_createItem_goodie(at, t, out);
    if (!expected) {
      EXPECT_EQ(out, nullptr);
      continue;
    }
    // ASSERT leaves the whole test, not just this number, because the lines below dereference the
    // object.
    ASSERT_NE(out, nullptr);
    const auto* item = static_cast<const o_item*>(out);
    EXPECT_EQ(className(out), expected);
    EXPECT_EQ(item->typ, t);
    EXPECT_EQ(item->rotieren, turns(t));
    EXPECT_FLOAT_EQ(item->position.x, 1);
    EXPECT_FLOAT_EQ(item->angles.y, 0);
  }
  // Drone weapons by number: there is no number 4.
  const int numbers[] = {1, 2, 3, 5};
  // The index is the type less 21, so type 24 reads entry 3 and expects weapon number 5.
  for (int t = 21; t <= 24; ++t) EXPECT_EQ(static_cast<o_waffen_drohne*>(w.make(t))->nummer, numbers[t - 21]);
  // The level's own table makes the fourth key from 28; this one makes nothing.
  EXPECT_EQ(w.make(28), nullptr);
}

TEST(GoodieTypes, CounterTotalsAddUpByKind) {
  ItemWorld w;
  // Each number is made exactly once, so a total is the sum of the sizes of its kind: the cells
  // come from types 14, 15 and 25, giving 50 + 100 + 10 = 160. Numbers that make nothing must not
  // add to any total.
  for (int t = -1; t <= 48; ++t) w.make(t);
  const o_quelm_counter& c = *w.counter;
  EXPECT_EQ(c.goodiesAPlasma, 10 + 20 + 50 + 200);
  EXPECT_EQ(c.goodiesPPlasma, 10 + 20 + 50 + 200);
  EXPECT_EQ(c.ammoEZ, 50 + 100 + 10);
  EXPECT_EQ(c.ammoTrillium, 50 + 100 + 10);
  EXPECT_EQ(c.ammoPartikel, 50 + 100 + 10);
  EXPECT_EQ(c.ammoMinen, 1);
  EXPECT_EQ(c.ammoGranaten, 1);
  EXPECT_EQ(c.ammoRaketen, 1);
  EXPECT_EQ(c.ammoLenkraketen, 1);
  EXPECT_EQ(c.firedEZ, 0) << "making goodies counts no shots";
}

TEST(GoodieTypes, WeaponItemsShowTheirFirstFrameAndOthersKeepTheirRange) {
  ItemWorld w;
  for (int t = 31; t <= 37; ++t) {
    const o_item* item = w.make(t);
    // Start and end at the same time leave a range of no length, so the weapon stands still in
    // that one pose.
    EXPECT_FLOAT_EQ(item->animStart(), 1.0f / 30.0f) << t;
    EXPECT_FLOAT_EQ(item->animEnd(), 1.0f / 30.0f) << t;
  }
  // A launcher round and a ball are the counterexamples: their end stays 0, so the pose is not set
  // for every goodie.
  EXPECT_FLOAT_EQ(w.make(45)->animEnd(), 0.0f);
  EXPECT_FLOAT_EQ(w.make(1)->animEnd(), 0.0f);
}

TEST(GoodieTypes, TheFunctionsAreFoundByName) {
  ItemWorld w;
  // The signature is given as the template argument and has to match the registered function,
  // references included, because the pointer is called directly further down.
  auto* create = SL_getfunction<void(r_vector&, int, TXslObject*&)>("createItem_goodie");
  auto* createOnly = SL_getfunction<void(r_vector&, int)>("createItem");
  auto* frame = SL_getfunction<void(TXslObject*)>("set_frame");
  ASSERT_NE(create, nullptr);
  ASSERT_NE(createOnly, nullptr);
  ASSERT_NE(frame, nullptr);
  r_vector at{0, 0, 0};
  TXslObject* out = nullptr;
  create(at, 45, out);
  EXPECT_EQ(className(out), "p_granate");
  // This variant hands back no object, so the only trace of its work is the object count, which
  // must rise by exactly one.
  const int before = GLslcppObjectCount();
  createOnly(at, 1);
  EXPECT_EQ(GLslcppObjectCount(), before + 1);
  // The frame function is given a grenade, not a weapon, to show that it sets the pose on whatever
  // item it gets.
  frame(out);
  EXPECT_FLOAT_EQ(static_cast<o_item*>(out)->animStart(), 1.0f / 30.0f);
}

// ------------------------------------------------------------------ weapon items

TEST(WeaponItems, SelectGetModeTable) {
  ItemWorld w;
  // Each mode freezes the animation at one time, with current time, start and end all equal. Modes
  // 0, 1, 2 and 7 also let the item turn; 3 to 6 hold it still.
  const struct {
    int mode;
    float time;
    int turns;
  } cases[] = {{0, 1.0f / 30, 1}, {1, 1.0f / 30, 1}, {2, 1.0f / 15, 1}, {3, 0.1f, 0},
               {4, 0.1333f, 0},   {5, 1.0f / 6, 0},  {6, 0.2f, 0},      {7, 1.0f / 30, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    // A new item for each mode keeps the previous mode's pose and turning mark from hiding a
    // missing assignment.
    o_item* item = w.make(31);
    SL_call(item, slot_iweapon_selectGetMode, c.mode);
    EXPECT_FLOAT_EQ(item->animTime(), c.time);
    EXPECT_FLOAT_EQ(item->animStart(), c.time);
    EXPECT_FLOAT_EQ(item->animEnd(), c.time);
    EXPECT_EQ(item->drehbar, c.turns);
  }
}

TEST(WeaponItems, ModelsAmmunitionAndKind) {
  ItemWorld w;
  r_vector at{0, 0, 0}, turn{0, 30, 0};
  for (int n = 0; n < 8; ++n) {
    SCOPED_TRACE(kWeaponItems[n].className);
    // Made by class name because the number table covers only seven weapon items, 31 to 37, and
    // this loop runs over eight.
    auto* item = static_cast<o_item*>(SL_newByName<r_vector&, r_vector&>(kWeaponItems[n].className, at, turn));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->model, kWeaponItems[n].model);
    EXPECT_EQ(item->art, kItemWeapon);
    EXPECT_EQ(item->drehbar, 1);
    EXPECT_FLOAT_EQ(item->scale.x, 0.1f);
    EXPECT_FLOAT_EQ(item->angles.y, 30);
    // Adding the three pools checks the total in one go: entries 0 and 7 bring no ammunition, the
    // others 50. Which pool gets it is checked with the pickups below.
    EXPECT_EQ(item->ez_menge + int(item->trillium_menge) + item->partikel_menge, n == 0 || n == 7 ? 0 : 50);
    // Both use calls get a null user and must answer 0, meaning not used.
    EXPECT_EQ(SL_call(item, slot_item_use, static_cast<TXslObject*>(nullptr)), 0);
    EXPECT_EQ(SL_call(item, slot_item_drohneGoodieUse, static_cast<TXslObject*>(nullptr)), 0);
  }
  EXPECT_EQ(w.make(31)->model, int(0xA000FC11u)) << "the blaster shows the held blaster's model";
}

// ------------------------------------------------------------------ permissions

TEST(ItemPermissions, BallsAndAmmunitionTable) {
  // A goodie is refused as soon as one pool it feeds is full, even if another has room: with cells
  // at 200 and trillium at 10, a mix of 5 and 5 is left lying. Full pools it does not feed do not
  // matter, as the last row shows.
  const struct {
    const char* what;
    TXitemAmounts gives;
    int health, shield, cells;
    float trillium;
    int particles;
    bool allowed;
  } cases[] = {
      {"health ball, health below the maximum", {.health = 20}, 199, 200, 0, 0, 0, true},
      {"health ball, health full", {.health = 20}, 200, 0, 0, 0, 0, false},
      {"shield ball, shield full, health empty", {.shield = 20}, 0, 200, 0, 0, 0, false},
      {"health and shield ball, only health full", {.health = 10, .shield = 10}, 200, 0, 0, 0, 0, false},
      {"health and shield ball, only shield full", {.health = 10, .shield = 10}, 0, 200, 0, 0, 0, false},
      {"health and shield ball, both below", {.health = 10, .shield = 10}, 199, 199, 0, 0, 0, true},
      {"cells, cells full", {.cells = 50}, 0, 0, 200, 0, 0, false},
      {"particles, particles full", {.particles = 50}, 0, 0, 0, 0, 200, false},
      {"particles, cells full", {.particles = 50}, 0, 0, 200, 0, 0, true},
      {"trillium, trillium full", {.trillium = 50}, 0, 0, 0, 200, 0, false},
      {"trillium and cells, cells full, trillium not", {.cells = 5, .trillium = 5}, 0, 0, 200, 10, 0, false},
      {"trillium and particles, trillium full, particles empty",
       {.trillium = 5, .particles = 5},
       0,
       0,
       0,
       200,
       0,
       false},
      {"trillium, trillium just below", {.trillium = 50}, 0, 0, 200, 199.5f, 200, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    o_player_beine p{};
    // The defaults supply the maxima; the current values are then overwritten from the row. A bare
    // record is enough here, without a script object or a world.
    GLplayerSetDefaults(p);
    p.a_plasma = c.health;
    p.p_plasma = c.shield;
    p.ez = c.cells;
    p.trillium = c.trillium;
    p.partikel = c.particles;
    // A row is judged by one of the two functions only: by the plasma one if it gives health or
    // shield, otherwise by the ammunition one. A row mixing both kinds would have its ammunition
    // part ignored.
    const bool balls = c.gives.health > 0 || c.gives.shield > 0;
    EXPECT_EQ(balls ? GLitemPlasmaAllowed(p, c.gives) : GLitemAmmoAllowed(p, c.gives), c.allowed);
  }
}

TEST(ItemPermissions, TakingClampsEveryPoolToItsMaximum) {
  o_player_beine p{};
  GLplayerSetDefaults(p);
  p.a_plasma = 190;
  p.p_plasma = 50;
  // Health would reach 240 and is held at 200, while the shield's 60 stays below its maximum and
  // is kept as it is.
  GLitemAddPlasma(p, {.health = 50, .shield = 10});
  EXPECT_EQ(p.a_plasma, 200);
  EXPECT_EQ(p.p_plasma, 60);
  p.ez = 190;
  p.trillium = 199;
  // The largest int is 2147483647, just 47 above this value, so adding 100 before comparing with
  // the maximum would overflow.
  p.partikel = 2147483600;  // a pool far beyond its maximum does not wrap
  GLitemAddAmmo(p, {.cells = 50, .trillium = 50, .particles = 100});
  EXPECT_EQ(p.ez, 200);
  EXPECT_FLOAT_EQ(p.trillium, 200);
  EXPECT_EQ(p.partikel, 200);
}

TEST(ItemPermissions, ABallIsUsedOnlyWhileItsPoolHasRoom) {
  ItemWorld w;
  o_player_beine* p = w.player();
  p->a_plasma = 100;
  o_item* ball = w.make(2);
  // The return value tells whether the item was used up: 1 after the pool was raised, 0 when it
  // was refused and should stay.
  EXPECT_EQ(SL_call(ball, slot_item_use, static_cast<TXslObject*>(p)), 1);
  EXPECT_EQ(p->a_plasma, 120);
  p->a_plasma = p->a_plasma_max;
  EXPECT_EQ(SL_call(w.make(2), slot_item_use, static_cast<TXslObject*>(p)), 0);
  p->ez = 10;
  EXPECT_EQ(SL_call(w.make(15), slot_item_use, static_cast<TXslObject*>(p)), 1);
  EXPECT_EQ(p->ez, 110);
}

// ------------------------------------------------------------------ the item's life

TEST(ItemLife, AnItemThatNeverMovesIsTakeableAfterSevenSeconds) {
  ItemWorld w;
  o_item* ball = w.make(1);
  w.step(ball, 60);  // 6 s (the first step measures no time)
  // After 60 steps 5.9 s have been measured, short of the seven; the next 15 bring it to 7.4 s.
  EXPECT_EQ(ball->bereit, 0);
  EXPECT_TRUE(ball->flags & kItemHidden) << "not shown before it has come to rest";
  w.step(ball, 15);
  EXPECT_EQ(ball->bereit, 1);
  EXPECT_FALSE(ball->flags & kItemHidden);
  EXPECT_EQ(ball->flags & kItemResting, kItemResting);
  // The scale is read just after the item has become visible, since growing starts from there.
  // Within 30 further steps, three seconds, it must have reached full size.
  const float small = ball->scale.x;
  w.step(ball, 10);
  EXPECT_GT(ball->scale.x, small) << "it grows in";
  w.step(ball, 20);
  EXPECT_FLOAT_EQ(ball->scale.x, 1.0f);
}

TEST(ItemLife, AFallingItemRestsWhenItLandsAndDiesAfterNineSecondsOfFalling) {
  ItemWorld w;
  o_item* key = w.make(18);
  // The falling mark is set and cleared by hand, so the test itself decides when the item falls
  // and when it lands.
  key->flags |= kItemFalling;
  w.step(key, 3);
  EXPECT_EQ(key->stateCrc, GLcrc32("fall"));
  // Landing makes the item ready within two steps; the seven seconds apply only to an item that
  // never fell.
  key->flags &= ~kItemFalling;
  w.step(key, 2);
  EXPECT_EQ(key->bereit, 1);

  o_item* lost = w.make(18);
  const uint32_t handle = SL_handle(lost);
  lost->flags |= kItemFalling;
  // With the first step measuring nothing, 89 steps are 8.8 s of falling, just under the limit;
  // five more make 9.3 s and the item is deleted. From then on only the handle may be used, not
  // the pointer.
  w.step(lost, 89);
  EXPECT_NE(SL_resolve(handle), nullptr);
  w.step(lost, 5);
  EXPECT_EQ(SL_resolve(handle), nullptr) << "fell out of the level";
}

TEST(ItemLife, AnItemIsNotTakenBeforeItRests) {
  ItemWorld w;
  o_player_beine* p = w.player();
  o_item* ball = w.make(2);
  // The same ball is touched twice, before and after it is ready, so the ready mark is the only
  // difference. The player starts with 100 health, and the refused contact must leave both the
  // pool and the item unchanged.
  SL_call(ball, slot_base_touchedObject, static_cast<TXslObject*>(p));
  EXPECT_EQ(p->a_plasma, 100);
  EXPECT_EQ(ball->genommen, 0);
  SL_call(rested(ball), slot_base_touchedObject, static_cast<TXslObject*>(p));
  EXPECT_EQ(p->a_plasma, 120);
  EXPECT_EQ(ball->genommen, 1);
  EXPECT_EQ(ball->stateCrc, GLcrc32("death"));
}

TEST(ItemLife, ATakenItemIsNotTakenAgainBeforeItDies) {
  ItemWorld w;
  o_player_beine* p = w.player();
  o_item* ball = rested(w.make(1));
  // No step runs between the contacts, so the ball still exists in its death state and can be
  // touched again. The taken mark has to stop the second and third contact, or health would be
  // 130.
  for (int contact = 0; contact < 3; ++contact) SL_call(ball, slot_base_touchedObject, static_cast<TXslObject*>(p));
  EXPECT_EQ(p->a_plasma, 110) << "three contacts in one pass, one ball";
  const uint32_t handle = SL_handle(ball);
  // The item is not deleted inside the contact itself; the death state does it when the item is
  // next stepped.
  w.step(ball, 2);
  EXPECT_EQ(SL_resolve(handle), nullptr);
}

TEST(ItemLife, AFullPoolLeavesTheBallLying) {
  ItemWorld w;
  o_player_beine* p = w.player();
  p->a_plasma = 200;
  o_item* ball = rested(w.make(2));
  // A refused item must keep its taken mark at 0 and stay out of the death state, or it could not
  // be picked up later when there is room.
  SL_call(ball, slot_base_touchedObject, static_cast<TXslObject*>(p));
  EXPECT_EQ(ball->genommen, 0);
  EXPECT_NE(ball->stateCrc, GLcrc32("death"));
}

TEST(ItemLife, ADeadPlayerTakesNothing) {
  ItemWorld w;
  o_player_beine* p = w.player();
  // The ball is ready and the health pool has room, so being dead is the only reason left for the
  // refusal.
  p->tot = 1;
  o_item* ball = rested(w.make(2));
  SL_call(ball, slot_base_touchedObject, static_cast<TXslObject*>(p));
  EXPECT_EQ(ball->genommen, 0);
}

// A hand weapon stays; a ball, cells, a launcher round and a drone weapon are the drone's to take.
TEST(ItemLife, TheDroneNeverTakesAWeaponButBallsAmmunitionRoundsAndDroneWeapons) {
  ItemWorld w;
  // The constructor takes both vectors by non-const reference, hence the named variables and the
  // argument types spelled out below.
  r_vector at{0, 0, 0}, turn{0, 0, 0};
  auto* drone = SL_new<o_drohne, int, r_vector&, r_vector&, int>(0, at, turn, 0);
  const struct { int type, taken; } cases[] = {{31, 0}, {2, 1}, {15, 1}, {46, 1}, {21, 1}};
  for (const auto& c : cases) {
    o_item* item = rested(w.make(c.type));
    SL_call(item, slot_base_touchedObject, static_cast<TXslObject*>(drone));
    EXPECT_EQ(item->genommen, c.taken) << c.type;
    // The items are never stepped here, so one that was refused is still in its initial state.
    EXPECT_EQ(item->stateCrc, GLcrc32(c.taken ? "death" : "start")) << c.type;
  }
}

// ------------------------------------------------------------------ the inventory

TEST(Inventory, SevenStoredItemsAndTheEighthStaysInTheLevel) {
  ItemWorld w;
  o_player_beine* p = w.player();
  o_inventory* inv = ItemWorld::inventory(p);
  std::vector<o_item*> keys;
  // The keys repeat in threes, which shows that duplicates take a slot each. Each has its own x,
  // so the eighth can be recognised by x = 7 as unmoved.
  for (int i = 0; i < 8; ++i) keys.push_back(rested(w.make(18 + i % 3, {float(i), 0, 0})));
  for (int i = 0; i < 7; ++i) {
    SL_call(keys[size_t(i)], slot_base_touchedObject, static_cast<TXslObject*>(p));
    // Slots fill from the front in the order of pickup. The stored item is not destroyed: it is
    // hidden and moved far away, and the inventory goes on referring to the same object.
    EXPECT_EQ(inv->eintraege[i].objekt.get(), keys[size_t(i)]);
    EXPECT_EQ(keys[size_t(i)]->versteckt(), 1);
    EXPECT_FLOAT_EQ(keys[size_t(i)]->position.x, 100000);
  }
  o_item* eighth = keys[7];
  SL_call(eighth, slot_base_touchedObject, static_cast<TXslObject*>(p));
  EXPECT_EQ(eighth->versteckt(), 0);
  EXPECT_FLOAT_EQ(eighth->position.x, 7);
  EXPECT_EQ(static_cast<TXslObject*>(eighth)->flags & 0xFF, 0u) << "still stepped, still in the level";
  EXPECT_EQ(eighth->genommen, 0);
  EXPECT_EQ(inv->eintraege[7].objekt.get(), nullptr) << "the eighth slot stays empty";
}

TEST(Inventory, KeysSetTheirBitsAndTheFourthKeyNone) {
  ItemWorld w;
  o_player_beine* p = w.player();
  const struct {
    int type;
    uint32_t bit;
  } cases[] = {{18, 0x10}, {19, 0x20}, {20, 0x40}};
  for (const auto& c : cases) {
    // Clearing the bits first makes the comparison exact: the key must set its own bit and no
    // other.
    p->keys = 0;
    SL_call(rested(w.make(c.type)), slot_base_touchedObject, static_cast<TXslObject*>(p));
    EXPECT_EQ(p->keys, c.bit) << c.type;
  }
  p->keys = 0;
  r_vector at{0, 0, 0}, turn{0, 0, 0};
  // Made by name, since no number in the creation table used here leads to this class.
  auto* key4 = static_cast<o_item*>(SL_newByName<r_vector&, r_vector&>("item_key4", at, turn));
  SL_call(rested(key4), slot_base_touchedObject, static_cast<TXslObject*>(p));
  EXPECT_EQ(p->keys, 0u);
  EXPECT_EQ(key4->versteckt(), 1) << "stored all the same";
}

TEST(Inventory, ASecondLoadIsRefusedWithTheSpokenRefusal) {
  ItemWorld w;
  o_player_beine* p = w.player();
  o_inventory* inv = ItemWorld::inventory(p);
  o_item* first = rested(w.make(18));
  first->last = 1;
  // A load is handed over through this method because a plain contact does not pick it up, as the
  // third item shows.
  SL_call(first, slot_item_touchedPlayer, static_cast<TXslObject*>(p));
  EXPECT_EQ(inv->last_getragen, 1);
  EXPECT_EQ(inv->eintraege[0].objekt.get(), first);
  TXslObject* load = nullptr;
  // Both variables are outputs; they start at values that the search should not leave behind, so a
  // missing write would be noticed.
  int index = -1;
  SL_call(inv, slot_inventory_ermitteleLastObjekt, load, index);
  EXPECT_EQ(load, first);
  EXPECT_EQ(index, 0);

  o_item* second = rested(w.make(19));
  second->last = 1;
  // Inserting directly reports the refusal by returning 0. The contact that follows must leave the
  // spoken refusal set on the level and the item visible where it was.
  EXPECT_EQ(SL_call(inv, slot_inventory_insertIntoInventory, static_cast<TXslObject*>(second)), 0);
  SL_call(second, slot_item_touchedPlayer, static_cast<TXslObject*>(p));
  EXPECT_EQ(w.level->speechSample, kItemSecondLoadRefusal);
  EXPECT_EQ(second->versteckt(), 0);
  EXPECT_EQ(inv->eintraege[1].objekt.get(), nullptr);
  // Walking over a load never picks it up.
  o_item* third = rested(w.make(20));
  third->last = 1;
  // Without this reset the third item might be refused merely because a load is already carried,
  // and the test would prove nothing about walking over it.
  inv->last_getragen = 0;
  SL_call(third, slot_base_touchedObject, static_cast<TXslObject*>(p));
  EXPECT_EQ(third->versteckt(), 0);

  SL_call(inv, slot_inventory_removeFromInventory, static_cast<TXslObject*>(first));
  // Removal is asked for the same item once with the carried mark at 0 and once with it at 1;
  // after both calls the slot must be empty and the search must find no load.
  inv->last_getragen = 1;
  SL_call(inv, slot_inventory_removeFromInventory, static_cast<TXslObject*>(first));
  EXPECT_EQ(inv->eintraege[0].objekt.get(), nullptr);
  SL_call(inv, slot_inventory_ermitteleLastObjekt, load, index);
  EXPECT_EQ(load, nullptr);
  EXPECT_EQ(index, kInventoryCapacity) << "no load: the capacity";
}

TEST(Inventory, ALoadWithoutAModelIsAFatalScriptError) {
  ItemWorld w;
  // The hook turns a fatal script error into a C++ exception, which is what lets the test expect
  // it and carry on.
  testsupport::ThrowingCrashHook crash;
  o_player_beine* p = w.player();
  o_inventory* inv = ItemWorld::inventory(p);
  o_item* load = w.make(18);
  load->last = 1;
  SL_call(inv, slot_inventory_insertIntoInventory, static_cast<TXslObject*>(load));
  // The model is cleared only after the insertion, so that it is the search for the load that
  // meets the missing model.
  load->model = 0;
  TXslObject* out = nullptr;
  int index = 0;
  EXPECT_THROW(SL_call(inv, slot_inventory_ermitteleLastObjekt, out, index), std::exception);
}

TEST(Inventory, LauncherProjectilesCountIntoTheirStockWithoutLimit) {
  ItemWorld w;
  o_player_beine* p = w.player();
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(kProjectileItems[k].className);
    // Type 40 + k counts into stock k, so type 45 raises entry 5. Unlike keys, a round is not
    // stored as an object: it dies and leaves only the number.
    o_item* round = rested(w.make(40 + k));
    EXPECT_EQ(round->art, kItemProjectile);
    EXPECT_EQ(round->anzahl, 1);
    SL_call(round, slot_base_touchedObject, static_cast<TXslObject*>(p));
    EXPECT_EQ(p->projektile[k], 1);
    EXPECT_EQ(round->stateCrc, GLcrc32("death"));
  }
  // A stock far above the 200 that bounds the ammunition pools must still grow by one.
  p->projektile[5] = 100000;
  SL_call(rested(w.make(45)), slot_base_touchedObject, static_cast<TXslObject*>(p));
  EXPECT_EQ(p->projektile[5], 100001);
}

TEST(Inventory, UsingTheCurrentSlotUsesItsItemAndAnEmptySlotDoesNothing) {
  ItemWorld w;
  testsupport::ThrowingCrashHook crash;
  o_player_beine* p = w.player();
  o_inventory* inv = ItemWorld::inventory(p);
  // 0, 3 and 7 are empty entries, while -1, 8 and 1000 probe outside them and must be ignored, not
  // used as an index. A fatal script error would surface as an exception through the hook.
  for (int slot : {0, 3, 7, -1, 8, 1000}) {
    inv->aktueller_eintrag = slot;
    EXPECT_NO_THROW(SL_call(inv, slot_inventory_useCurrentInventoryObject)) << slot;
  }
  o_item* ball = w.make(2);
  // The ball is put in the slot directly, as a contact would use it at once. It has never been
  // marked ready: using an item from the inventory does not ask for that, only picking it up does.
  inv->eintraege[2].objekt = ball;
  inv->aktueller_eintrag = 2;
  SL_call(inv, slot_inventory_useCurrentInventoryObject);
  EXPECT_EQ(p->a_plasma, 120);
}

TEST(Inventory, WeaponPickupsOwnTheWeaponAndRaiseItsPoolUpToTheMaximum) {
  ItemWorld w;
  const struct {
    int weapon;
    int cells;
    float trillium;
    int particles;  // the pools after taking the item, from 190 each
  } cases[] = {
      {1, 190, 190, 200}, {2, 200, 190, 190}, {3, 200, 190, 190}, {4, 190, 200, 190},
      {5, 190, 190, 200}, {6, 190, 200, 190}, {7, 190, 190, 190},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(kWeaponItems[c.weapon].className);
    // A new player per case begins without weapons and with an empty call log, so nothing carries
    // over from the weapon before.
    o_player_beine* p = w.player();
    p->ez = 190;
    p->trillium = 190;
    p->partikel = 190;
    const int stock = p->projektile[7];
    // Weapon numbers and goodie numbers are ordered differently, hence the mapping: weapon 3 is
    // type 31, and weapon 7 falls through to 36.
    o_item* item = rested(w.make(c.weapon == 1   ? 32
                                 : c.weapon == 2 ? 33
                                 : c.weapon == 3 ? 31
                                 : c.weapon == 4 ? 35
                                 : c.weapon == 5 ? 34
                                 : c.weapon == 6 ? 37
                                                 : 36));
    SL_call(item, slot_base_touchedObject, static_cast<TXslObject*>(p));
    EXPECT_EQ(p->ez, c.cells);
    EXPECT_FLOAT_EQ(p->trillium, c.trillium);
    EXPECT_EQ(p->partikel, c.particles);
    EXPECT_EQ(p->waffe_vorhanden[c.weapon], 1);
    EXPECT_EQ(p->projektile[7], stock) << "the launcher item brings no projectiles";
    EXPECT_EQ(item->stateCrc, GLcrc32("death"));
    // The whole list is compared, so a second choice, or a choice of another weapon, fails as
    // well.
    EXPECT_EQ(playerCalls(), std::vector<std::string>{"choose " + std::to_string(c.weapon)})
        << "the gripper was in hand: the new weapon is taken";
  }
}

TEST(Inventory, AWeaponInHandIsKeptUnlessTheGameIsNetworked) {
  ItemWorld w;
  o_player_beine* p = w.player();
  auto* held = SL_new<o_quelmWeapon>(static_cast<TXslObject*>(p));
  // Anything but the gripper in hand suppresses the automatic change: the new weapon becomes
  // owned, but no choice is made.
  held->aktuelle_waffe = 4;
  p->waffe = held;
  SL_call(rested(w.make(31)), slot_base_touchedObject, static_cast<TXslObject*>(p));
  EXPECT_EQ(p->waffe_vorhanden[3], 1);
  EXPECT_TRUE(playerCalls().empty());
  // With the server flag set the same kind of pickup does switch. Type 32 is weapon 1, and the log
  // holds only this choice because the first pickup added none.
  w.level->serverFlag = 1;
  SL_call(rested(w.make(32)), slot_base_touchedObject, static_cast<TXslObject*>(p));
  EXPECT_EQ(playerCalls(), std::vector<std::string>{"choose 1"});
}

TEST(Inventory, ARemoteCopyAndTheGripperItemConsumeWithoutEffect) {
  ItemWorld w;
  o_player_beine* p = w.player();
  // The copy of another machine's player makes the item disappear but gets neither the weapon nor
  // its cells.
  p->netzwerk_dummy = 1;
  o_item* blaster = rested(w.make(31));
  SL_call(blaster, slot_base_touchedObject, static_cast<TXslObject*>(p));
  EXPECT_EQ(blaster->stateCrc, GLcrc32("death"));
  EXPECT_EQ(p->waffe_vorhanden[3], 0);
  EXPECT_EQ(p->ez, 0);
  p->netzwerk_dummy = 0;
  r_vector at{0, 0, 0}, turn{0, 0, 0};
  auto* gripper = static_cast<o_item*>(SL_newByName<r_vector&, r_vector&>("weapon_greifarm", at, turn));
  EXPECT_EQ(gripper->model, 0);
  SL_call(rested(gripper), slot_base_touchedObject, static_cast<TXslObject*>(p));
  EXPECT_EQ(gripper->stateCrc, GLcrc32("death"));
  // The log covers both pickups, so neither the copy nor the gripper item may have led to a weapon
  // choice.
  EXPECT_TRUE(playerCalls().empty());
}

TEST(Inventory, TimedGoodiesLastTwentySecondsAndAreAlwaysUsed) {
  ItemWorld w;
  o_player_beine* p = w.player();
  r_vector at{0, 0, 0}, turn{0, 0, 0};
  // The order of the names matters, because the log of all three is compared as one list at the
  // end.
  for (const char* name : {"active_shield", "active_invisibility", "turbo_goodie"}) {
    auto* goodie = static_cast<o_item*>(SL_newByName<r_vector&, r_vector&>(name, at, turn));
    EXPECT_EQ(goodie->art, kItemUsedAtOnce);
    SL_call(rested(goodie), slot_base_touchedObject, static_cast<TXslObject*>(p));
    EXPECT_EQ(goodie->stateCrc, GLcrc32("death")) << name;
  }
  EXPECT_EQ(playerCalls(), (std::vector<std::string>{"shield 20", "invisible 20", "turbo 20"}));
}

TEST(Inventory, TakenGoodiesShowOnTheQuickMenu) {
  ItemWorld w;
  o_player_beine* p = w.player();
  auto* menu = SL_new<o_quickmenu>(static_cast<TXslObject*>(p));
  p->quickmenu = menu;
  // The left panel is looked up on each call, as a pickup may replace it. With no panel there the
  // picture counts as 0.
  auto leftPicture = [menu] {
    const TXslObject* left = menu->links.get();
    return left ? static_cast<const o_qmenu_parent*>(left)->bild : 0;
  };
  SL_call(rested(w.make(18)), slot_base_touchedObject, static_cast<TXslObject*>(p));
  EXPECT_EQ(leftPicture(), int(GLqmGoodiePicture(0xA000FCAFu))) << "a stored key";
  SL_call(rested(w.make(3)), slot_base_touchedObject, static_cast<TXslObject*>(p));
  EXPECT_EQ(leftPicture(), int(GLqmGoodiePicture(0xA000FCA3u))) << "a used ball";
  // Clearing the picture is what makes the last check meaningful: otherwise the ball's picture
  // would still be there, whether or not the round had been shown.
  static_cast<o_qmenu_parent*>(menu->links.get())->bild = 0;
  SL_call(rested(w.make(45)), slot_base_touchedObject, static_cast<TXslObject*>(p));
  EXPECT_EQ(leftPicture(), 0) << "projectiles and weapons are not shown";
}

// ------------------------------------------------------------------ network

TEST(GoodieNetwork, TheAppearedAndGoneMessagesByteForByte) {
  ItemWorld w;
  testsupport::NetTestbed bed(1);
  testsupport::NetNode& host = bed.host();
  host.record(kNetGoodieMessage, 64);
  // Swaps the global network instance so that what the items send leaves through node 1 and
  // reaches the host. The node belongs to the test bed, so the previous instance must be put back
  // before the bed goes away.
  CXnetwork* previous = GLnetSetInstance(bed.node(1).net.get());
  // This flag makes the world count as a network game; the test below leaves it unset and expects
  // silence.
  w.level->clientFlag = 1;

  // The coordinates are exact binary fractions, so the bytes can be compared without rounding.
  o_item* blaster = w.make(31, {1.5f, -2.0f, 0.25f});
  w.step(blaster, 72);  // at rest after 7 s: announced once
  // Five more steps at rest must not announce the item again; the count of two messages below
  // depends on it.
  w.step(blaster, 5);
  SL_die(blaster);
  ASSERT_TRUE(bed.pump());
  GLnetSetInstance(previous);

  // Builds the expected 20 bytes: five 32-bit words for the message kind, the type and the three
  // coordinates. It is written separately from the sending code, so a change of layout there shows
  // up here.
  const auto words = [](int what, int typ, float x, float y, float z) {
    std::vector<uint8_t> b;
    const auto put = [&](uint32_t v) {
      // The lowest byte goes first, whatever the machine's own order: 31 becomes 1F 00 00 00, and
      // 1.5f, with the bits 3FC00000, becomes 00 00 C0 3F.
      for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    put(uint32_t(what));
    put(uint32_t(typ));
    for (float f : {x, y, z}) {
      uint32_t u;
      // Copying the bytes reads the float's bit pattern without breaking the aliasing rules.
      std::memcpy(&u, &f, 4);
      put(u);
    }
    return b;
  };
  // Has to be an ASSERT, since both entries are indexed below.
  ASSERT_EQ(host.got.size(), 2u);
  EXPECT_EQ(host.got[0].type, kNetGoodieMessage);
  EXPECT_EQ(host.got[0].bytes, words(1, 31, 1.5f, -2.0f, 0.25f));
  EXPECT_EQ(host.got[1].bytes, words(2, 31, 1.5f, -2.0f, 0.25f));
}

TEST(GoodieNetwork, NothingIsSentOutsideANetworkGame) {
  ItemWorld w;
  testsupport::NetTestbed bed(1);
  testsupport::NetNode& host = bed.host();
  host.record(kNetGoodieMessage, 64);
  CXnetwork* previous = GLnetSetInstance(bed.node(1).net.get());
  o_item* ball = w.make(1);
  // 75 steps take the ball past the seven seconds, and it is then killed, so it goes through both
  // moments at which a network game would send a message.
  w.step(ball, 75);
  SL_die(ball);
  ASSERT_TRUE(bed.pump());
  GLnetSetInstance(previous);
  EXPECT_TRUE(host.got.empty());
}

}  // namespace
