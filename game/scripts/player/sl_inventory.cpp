// `inventory`: what touching an item does to the player (stored, counted into a pool, used at once), the stored
// items' slots and the carried load.
#include "game/scripts/player/sl_inventory.h"

#include <algorithm>
#include <limits>

#include "core/xcrc32.h"
#include "game/scripts/menu/sl_brief.h"
#include "game/scripts/menu/sl_goal_screens.h"
#include "game/scripts/menu/sl_quickmenu.h"
#include "game/scripts/menu/sl_screen_quelm.h"
#include "game/scripts/player/sl_item_rules.h"
#include "game/scripts/player/sl_items.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_player_slots.h"
#include "game/scripts/player/sl_projectile_items.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/player/sl_weapon_items.h"

namespace {

// Checks the class before the cast because besitzer can refer to an object of another class. An
// empty reference or another class gives null, and insertIntoInventory then takes nothing.
o_player_beine* owner(const o_inventory* self) {
  TXslObject* p = self->besitzer.get();
  return p && GLslcppObjectIsA(p, "player_beine") ? static_cast<o_player_beine*>(p) : nullptr;
}

// Loops over eintraege are bounded by this value, so the clamp keeps them inside the table: a
// kapazitaet of 12 counts as 8, and -1 as 0.
int capacity(const o_inventory* self) { return std::clamp(int(self->kapazitaet), 0, kInventorySlots); }

void showGot(o_player_beine* player, const o_item* item) {
  if (TXslObject* menu = player->quickmenu.get(); menu && GLslcppObjectIsA(menu, "quickmenu"))
    SL_call(menu, slot_quickmenu_showGotGoodie, int(item->model));
}

// The weapon in hand; a player without a weapon object holds the gripper.
int weaponInHand(const o_player_beine* player) {
  const TXslObject* w = player->waffe.get();
  return w && GLslcppObjectIsA(w, "quelmWeapon") ? static_cast<const o_quelmWeapon*>(w)->aktuelle_waffe : 0;
}

// Returns 0 because a stored item must stay alive: fC_item_touchedPlayer sends an item to its
// death state on any other result.
int storeItem(o_inventory* self, o_player_beine* player, o_item* item) {
  // Has to come before GLitemHide: GLitemSound plays at the item's current position, and hiding
  // moves the item to kHiddenPlace.
  SL_call(item, slot_item_playTakeSound);
  const int n = capacity(self);
  int slot = 0;
  while (slot < n && self->eintraege[slot].objekt.get()) ++slot;
  if (slot == n) return 0;
  self->eintraege[slot].objekt = item;
  self->eintraege[slot].anzahl = 1;
  // The cast selects the flag word of the object header; item->flags alone is the item's own word,
  // which holds kItemHidden and the like.
  static_cast<TXslObject*>(item)->flags |= 1;  // the runtime no longer steps it
  GLitemHide(item);
  showGot(player, item);
  return 0;
}

int countProjectile(o_player_beine* player, o_item* item) {
  SL_call(item, slot_item_playTakeSound);
  // The kind is tested first because it indexes projektile, and the INT32_MAX test keeps the
  // increment from overflowing. The item is used up whether or not it was counted.
  if (const int kind = GLinventoryProjectileKind(item); kind >= 0 && player->projektile[kind] < INT32_MAX)
    ++player->projektile[kind];
  return 1;
}

// Returns 1 on each path, so the weapon item dies even when a network dummy touches it or its
// class has no weapon number.
int takeWeapon(o_player_beine* player, o_item* item) {
  SL_call(item, slot_item_playTakeSound);
  if (player->netzwerk_dummy) return 1;
  const int weapon = GLinventoryWeaponNumber(item);
  if (weapon < 0) return 1;
  // Amounts start at zero and only the pool that feeds this weapon is filled in. Weapon 1 with
  // partikel_menge 50 gives 50 particles and ignores its ez_menge; weapon 7 gives no ammunition
  // here.
  TXitemAmounts give;
  if (weapon == 1 || weapon == 5) give.particles = item->partikel_menge;
  if (weapon == 2 || weapon == 3) give.cells = item->ez_menge;
  if (weapon == 4 || weapon == 6) give.trillium = item->trillium_menge;
  // GLitemAmmoAllowed is not asked, so a weapon is taken with full pools too and the surplus is
  // cut off.
  GLitemAddAmmo(*player, give);
  player->waffe_vorhanden[weapon] = 1;
  // A network game switches to the new weapon at once. Otherwise that happens only from the
  // gripper: a player holding weapon 2 who takes weapon 3 keeps 2 in hand.
  if (GLitemNetworkGame() || weaponInHand(player) == 0)
    SL_call(player, slot_player_beine_waffenTastenAbfragenUndWaffenWaehlen, weapon);
  return 1;
}

// The result tells the caller whether the item is used up: 1 means it must die, 0 that it was
// stored, refused or not an item at all.
int fC_inventory_insertIntoInventory(o_inventory* self, TXslObject* object) {
  if (!object || !GLslcppObjectIsA(object, "item")) return 0;
  auto* item = static_cast<o_item*>(object);
  o_player_beine* player = owner(self);
  if (!player) return 0;
  if (self->last_getragen && item->last) return 0;
  item->markierung = 0;
  switch (item->art) {
    case kItemStorable:
      return storeItem(self, player, item);
    case kItemProjectile:
      return countProjectile(player, item);
    case kItemWeapon:
      return takeWeapon(player, item);
    default:
      break;
  }
  // An item's use may delete the item, and showGot reads its model, so the handle must still
  // resolve before the menu is told.
  const uint32_t handle = SL_handle(item);
  if (!SL_call(item, slot_item_use, static_cast<TXslObject*>(player))) return 0;
  if (SL_resolve(handle)) showGot(player, item);
  return 1;
}

// Searches the whole table, not just the current capacity, and does not stop at the first hit, so
// no slot keeps a reference to the object. The item itself stays hidden and unstepped.
void fC_inventory_removeFromInventory(o_inventory* self, TXslObject* object) {
  if (!object) return;
  for (int i = 0; i < kInventorySlots; ++i) {
    r_invEintrag& e = self->eintraege[i];
    if (e.objekt.get() != object) continue;
    e.objekt = nullptr;
    e.anzahl = 0;
    if (GLslcppObjectIsA(object, "item") && static_cast<o_item*>(object)->last) self->last_getragen = 0;
  }
}

// An empty slot (or one outside the table) does nothing.
void fB_inventory_useCurrentInventoryObject(o_inventory* self) {
  const int slot = self->aktueller_eintrag;
  if (slot < 0 || slot >= kInventorySlots) return;
  TXslObject* item = self->eintraege[slot].objekt.get();
  if (!item || !GLslcppObjectIsA(item, "item")) return;
  // This call does not clear the slot itself, and the result of the use is ignored; emptying slots
  // is the job of removeFromInventory.
  SL_call(item, slot_item_use, self->besitzer.get());
}

// Without a load, out is null and index equals the capacity, 7 by default, so callers must test
// out before they use index.
void fD_inventory_ermitteleLastObjekt(o_inventory* self, TXslObject*& out, int& index) {
  const int n = capacity(self);
  out = nullptr;
  for (index = 0; index < n; ++index) {
    TXslObject* o = self->eintraege[index].objekt.get();
    if (!o || !GLslcppObjectIsA(o, "item") || !static_cast<o_item*>(o)->last) continue;
    auto* load = static_cast<o_item*>(o);
    if (load->model == 0)
      SL_fatal("ermitteleLastObjekt: Slot %i, %s, last %i", index, load->name.str().c_str(), load->last);
    out = load;
    return;
  }
}

o_inventory* fB_inventory__666init(o_inventory* self, TXslObject* player) {
  self->scale = {1, 1, 1};
  self->besitzer = player;
  // One less than the table holds: storing fills slots 0 to 6, lowest free one first, and leaves
  // slot 7 empty unless kapazitaet is raised.
  self->kapazitaet = kInventoryCapacity;
  return self;
}

void s1_inventory_start(o_inventory*) {}

}  // namespace

// The row number in kProjectileItems is also the index into the player's projektile, so reordering
// that table would count items into the wrong pool.
int GLinventoryProjectileKind(const TXslObject* item) {
  for (int k = 0; k < int(std::size(kProjectileItems)); ++k)
    if (GLslcppObjectIsA(item, kProjectileItems[k].className)) return k;
  return -1;
}

// The search starts at row 1, so row 0, the gripper, yields -1 and takeWeapon uses such an item up
// without giving anything.
int GLinventoryWeaponNumber(const TXslObject* item) {
  for (int w = 1; w < int(std::size(kWeaponItems)); ++w)
    if (GLslcppObjectIsA(item, kWeaponItems[w].className)) return w;
  return -1;
}

void SLregisterInventory() {
  SLclass<o_inventory, o_base_nocam>("inventory", 3)
      .init<&fB_inventory__666init>()
      .method<&fC_inventory_insertIntoInventory>(slot_inventory_insertIntoInventory)
      .method<&fC_inventory_removeFromInventory>(slot_inventory_removeFromInventory)
      .method<&fC_inventory_removeFromInventory>(slot_inventory_dropFromInventory)
      .method<&fB_inventory_useCurrentInventoryObject>(slot_inventory_useCurrentInventoryObject)
      .method<&fD_inventory_ermitteleLastObjekt>(slot_inventory_ermitteleLastObjekt)
      .state<nullptr, &s1_inventory_start>("start")
      .fields(&o_inventory::besitzer, &o_inventory::eintraege)
      .slots(kInventoryMethodSlots)
      .add();
}
