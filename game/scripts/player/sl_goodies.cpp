// The goodie creation table and the functions made from it.
#include "game/scripts/player/sl_goodies.h"

#include <iterator>

#include "game/scripts/player/sl_items.h"
#include "game/scripts/world/sl_counter.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"

namespace {

using C = o_quelm_counter;
// Type numbers start at 1 and table rows at 0, so a type sits at its number minus one: type 12 is
// row 11, "ammo_partikel_50".
constexpr int kFirstType = 1;
// Fills the gaps in the numbering. Its null class name is what GLgoodieType tests, so a gap
// answers like a number outside the table.
constexpr TXgoodieType kNone{nullptr, 0, 0, nullptr, 0};
// By type number from 1.
constexpr TXgoodieType kTypes[] = {
    {"a_plasma_ball_10", 0, 0, &C::goodiesAPlasma, 10},
    {"a_plasma_ball_20", 0, 0, &C::goodiesAPlasma, 20},
    {"a_plasma_ball_50", 0, 0, &C::goodiesAPlasma, 50},
    {"a_plasma_ball_200", 0, 0, &C::goodiesAPlasma, 200},
    {"p_plasma_ball_10", 0, 0, &C::goodiesPPlasma, 10},
    {"p_plasma_ball_20", 0, 0, &C::goodiesPPlasma, 20},
    {"p_plasma_ball_50", 0, 0, &C::goodiesPPlasma, 50},
    {"p_plasma_ball_200", 0, 0, &C::goodiesPPlasma, 200},
    kNone,
    kNone,
    kNone,
    {"ammo_partikel_50", 0, 0, &C::ammoPartikel, 50},
    {"ammo_partikel_100", 0, 0, &C::ammoPartikel, 100},
    {"ammo_energie_zellen_50", 0, 1, &C::ammoEZ, 50},
    {"ammo_energie_zellen_100", 0, 1, &C::ammoEZ, 100},
    {"ammo_trillium_50", 0, 0, &C::ammoTrillium, 50},
    {"ammo_trillium_100", 0, 0, &C::ammoTrillium, 100},
    {"item_key1", 0, 1, nullptr, 0},
    {"item_key2", 0, 1, nullptr, 0},
    {"item_key3", 0, 1, nullptr, 0},
    {"waffen_drohne", 1, 1, nullptr, 0},
    {"waffen_drohne", 2, 1, nullptr, 0},
    {"waffen_drohne", 3, 1, nullptr, 0},
    {"waffen_drohne", 5, 1, nullptr, 0},  // there is no drone weapon 4
    {"ammo_energie_zellen_10", 0, 1, &C::ammoEZ, 10},
    {"ammo_partikel_10", 0, 0, &C::ammoPartikel, 10},
    {"ammo_trillium_10", 0, 0, &C::ammoTrillium, 10},
    kNone,  // 28: the level's own table makes the fourth key; this one does not
    kNone,
    kNone,
    {"weapon_blaster", 0, 1, nullptr, 0},
    {"weapon_partikelstreuer", 0, 1, nullptr, 0},
    {"weapon_blitz", 0, 1, nullptr, 0},
    {"weapon_partikelbeschleuniger", 0, 1, nullptr, 0},
    {"weapon_photonenlaser", 0, 1, nullptr, 0},
    {"weapon_moerser", 0, 1, nullptr, 0},
    {"weapon_repulsor", 0, 1, nullptr, 0},
    kNone,
    kNone,
    {"p_reprog_granate", 0, 1, nullptr, 0},
    {"p_minen", 0, 1, &C::ammoMinen, 1},
    {"p_holo", 0, 1, nullptr, 0},
    {"p_blockkraftfeld", 0, 1, nullptr, 0},
    {"p_dropshield", 0, 1, nullptr, 0},
    {"p_granate", 0, 1, &C::ammoGranaten, 1},
    {"p_rakete", 0, 1, &C::ammoRaketen, 1},
    {"p_lenkrakete", 0, 1, &C::ammoLenkraketen, 1},
};
// A row's place is its type number, so an inserted or dropped row would renumber everything after
// it. This check catches a changed count, but not two swapped rows.
static_assert(std::size(kTypes) == 47);

constexpr float kFrame = 1.0f / 30.0f;

// Finds the counter through the world object and checks the class before each cast. Without a
// world or a counter the answer is null, and the item is still made, just not counted.
o_quelm_counter* counters() {
  TXslObject* w = fA_getworldobject();
  if (!w || !GLslcppObjectIsA(w, "world")) return nullptr;
  TXslObject* c = static_cast<o_world*>(w)->counterObject;
  return c && GLslcppObjectIsA(c, "quelm_counter") ? static_cast<o_quelm_counter*>(c) : nullptr;
}

}  // namespace

// The range check comes before the subtraction is used as an index: 0 and 48 give null, 47 gives
// the last row. The pointer leads into the constant table, so nobody frees it.
const TXgoodieType* GLgoodieType(int type) {
  if (type < kFirstType || type >= kFirstType + int(std::size(kTypes))) return nullptr;
  const TXgoodieType& t = kTypes[type - kFirstType];
  return t.className ? &t : nullptr;
}

// Clearing out first makes every early return report a failure. Only a drone weapon's constructor
// is passed a third argument, the weapon number; the other classes take position and angles alone.
void fD_createItem_goodie(r_vector& position, int type, TXslObject*& out) {
  out = nullptr;
  const TXgoodieType* t = GLgoodieType(type);
  if (!t) return;
  r_vector angles{0, 0, 0};
  TXslObject* o = t->droneWeapon
                      ? SL_newByName<r_vector&, r_vector&, int>(t->className, position, angles, t->droneWeapon)
                      : SL_newByName<r_vector&, r_vector&>(t->className, position, angles);
  if (!o || !GLslcppObjectIsA(o, "item")) return;
  auto* item = static_cast<o_item*>(o);
  item->typ = type;
  item->rotieren = t->rotieren;
  if (GLslcppObjectIsA(o, "iweapon")) fB_set_frame(item);
  // The total rises when the item is made, not when somebody collects it: type 3 adds 50 to
  // goodiesAPlasma here. Rows without a total, such as the keys, leave the counter untouched.
  if (o_quelm_counter* c = counters(); c && t->total) c->*(t->total) += t->amount;
  out = item;
}

void fC_createItem(r_vector& position, int type) {
  TXslObject* made = nullptr;
  fD_createItem_goodie(position, type, made);
}

void fB_set_frame(TXslObject* object) {
  if (!object || !GLslcppObjectIsA(object, "item")) return;
  auto* item = static_cast<o_item*>(object);
  // With both ends equal the range has no length, so there is nothing to animate through.
  item->animStart() = item->animEnd() = kFrame;
}

void SLregisterGoodieFunctions() {
  SL_addfunction<&fD_createItem_goodie>();
  SL_addfunction<&fC_createItem>();
  SL_addfunction<&fB_set_frame>();
}
