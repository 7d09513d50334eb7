// Weapon items: the pickup form of the hand weapons. Touched by the player a weapon item goes to the inventory,
// which marks the weapon owned, adds the item's ammunition and may switch to it; the drone never takes one.
#pragma once

#include "game/scripts/player/sl_items.h"

struct o_iweapon : o_item {};
static_assert(sizeof(o_iweapon) == 85 * 4);

// Chooses the displayed pose of the model by the level's "anim" property.
inline constexpr SLslot<void(int)> slot_iweapon_selectGetMode{kItemSlots};
inline constexpr int kIweaponSlots = kItemSlots + 1;

// The weapon items by weapon number 0..7: class, model and the ammunition each gives.
struct TXweaponItem {
  const char* className;
  int model;
  int32_t cells;
  float trillium;
  int32_t particles;
};
inline constexpr TXweaponItem kWeaponItems[8] = {
    {"weapon_greifarm", 0, 0, 0, 0},
    {"weapon_partikelstreuer", int(0xA000FC0Fu), 0, 0, 50},
    {"weapon_blitz", int(0xA000FC10u), 50, 0, 0},
    {"weapon_blaster", int(0xA000FC11u), 50, 0, 0},
    {"weapon_photonenlaser", int(0xA000FC12u), 0, 50, 0},
    {"weapon_partikelbeschleuniger", int(0xA000FC13u), 0, 0, 50},
    {"weapon_repulsor", int(0xA000FC14u), 0, 50, 0},
    {"weapon_moerser", int(0xA000FC15u), 0, 0, 0},
};

// The pose time `selectGetMode` sets for a mode (seconds), and whether the mode stops the turning.
float GLweaponItemPoseTime(int mode);
bool GLweaponItemPoseHolds(int mode);

void fC_iweapon_selectGetMode(o_iweapon* self, int mode);

void SLregisterWeaponItems();
