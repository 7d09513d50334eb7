// `inventory`: one per player. Touching an item hands it here, and the inventory decides what it does to the
// player: kind-1 items are stored hidden in a few slots, weapons and launcher projectiles are counted into the
// player's pools, everything else is used at once. It also remembers whether the player carries a load.
#pragma once

#include "game/scripts/root/sl_root.h"

struct r_invEintrag {
  SLref<> objekt;  // the stored item; null = empty slot
  int32_t anzahl;
  static constexpr auto sl_fields = std::tuple{&r_invEintrag::objekt};
};
static_assert(sizeof(r_invEintrag) == 2 * 4);

inline constexpr int kInventorySlots = 8;
inline constexpr int kInventoryCapacity = 7;

struct o_inventory : o_base_nocam {
  SLref<> besitzer;  // the owning player
  int32_t kapazitaet;
  SLarr<r_invEintrag, kInventorySlots> eintraege;
  int32_t aktueller_eintrag;  // the slot `useCurrentInventoryObject` uses
  int32_t last_getragen;      // the player carries a load
};
static_assert(sizeof(o_inventory) == 40 * 4 && offsetof(o_inventory, besitzer) == 20 * 4 &&
              offsetof(o_inventory, eintraege) == 22 * 4 && offsetof(o_inventory, aktueller_eintrag) == 38 * 4 &&
              offsetof(o_inventory, last_getragen) == 39 * 4);

inline constexpr SLslot<int(TXslObject*)> slot_inventory_insertIntoInventory{5};
inline constexpr SLslot<void(TXslObject*)> slot_inventory_removeFromInventory{6};
inline constexpr SLslot<void(TXslObject*)> slot_inventory_dropFromInventory{7};
inline constexpr SLslot<void()> slot_inventory_useCurrentInventoryObject{8};
inline constexpr SLslot<void(TXslObject*&, int&)> slot_inventory_ermitteleLastObjekt{9};
inline constexpr int kInventoryMethodSlots = 10;

// The launcher stock an item class counts into (`p_reprog_granate` 0 .. `p_lenkrakete` 7); -1 for other classes.
int GLinventoryProjectileKind(const TXslObject* item);
// The weapon number a weapon item gives (`weapon_partikelstreuer` 1 .. `weapon_moerser` 7); -1 for the gripper
// item and other classes.
int GLinventoryWeaponNumber(const TXslObject* item);

void SLregisterInventory();
