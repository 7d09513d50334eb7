// `item` and its family: the objects lying in the level that the player or the drone picks up by touch (health
// and shield balls, ammunition, keys, timed goodies, drone weapons). `item` holds the whole pickup protocol
// (falling to rest, growing in, turning, the touch test, the hand-over to the inventory or the drone, the network
// announcements); the subclasses set model, name and amounts and answer `use`, `drohneGoodieUse`, `playTakeSound`.
#pragma once

#include <vector>

#include "game/scripts/root/sl_root.h"

// Item kinds (`art`).
inline constexpr int kItemUsedAtOnce = 0;
inline constexpr int kItemStorable = 1;
inline constexpr int kItemWeapon = 2;
inline constexpr int kItemProjectile = 3;

// Base flags the item sets.
inline constexpr uint32_t kItemTouchOnly = 0x8;
inline constexpr uint32_t kItemHidden = 0x10;
inline constexpr uint32_t kItemNoPhysics = 0x40;
inline constexpr uint32_t kItemResting = 0x42;  // physics off, held in place
inline constexpr uint32_t kItemFalling = 0x40000;

// Samples.
inline constexpr int kItemTakeSound = int(0x200005E0u);
inline constexpr int kItemHealthSound = int(0x200005DFu);
inline constexpr int kItemShieldSound = int(0x200005E1u);
inline constexpr int kItemProjectileSound = int(0x200005DEu);
inline constexpr int kItemSecondLoadRefusal = int(0x20001332u);

// The network message of items (type 5): {what, typ, x, y, z}, what 1 = appeared, 2 = gone.
inline constexpr unsigned char kNetGoodieMessage = 5;
inline constexpr int kNetGoodieAppeared = 1;
inline constexpr int kNetGoodieGone = 2;

struct o_item : o_base {
  int32_t drehbar;     // `rotation` may turn the item
  int32_t art;         // kind: kItemUsedAtOnce .. kItemProjectile
  int32_t last;        // a load, carried in the hands in place of the weapon
  int32_t markierung;  // the second load mark, cleared when the item enters an inventory
  int32_t typ;         // goodie type number
  int32_t genommen;
  int32_t ez_menge;
  float trillium_menge;
  int32_t partikel_menge;
  int32_t anzahl;    // projectiles per pickup
  int32_t rotieren;  // the `rotiere` state turns the item only when set
  SLstr<64> name;
  int32_t bereit;  // come to rest: may be taken
  int32_t netz_gemeldet;
  int32_t reserve[5];

  // The base record's word 33 holds the hidden mark while the item lies in an inventory.
  int32_t& versteckt() { return w33[0]; }
  const int32_t& versteckt() const { return w33[0]; }
  // The base record's animation time and range (seconds of the model's animation).
  float& animTime() { return reinterpret_cast<float*>(this)[18]; }
  float& animStart() { return reinterpret_cast<float*>(this)[19]; }
  float& animEnd() { return reinterpret_cast<float*>(this)[20]; }
  float animStart() const { return reinterpret_cast<const float*>(this)[19]; }
  float animEnd() const { return reinterpret_cast<const float*>(this)[20]; }
};
static_assert(offsetof(o_base, w18) == 18 * 4);
static_assert(sizeof(o_item) == 85 * 4 && offsetof(o_item, drehbar) == 50 * 4 && offsetof(o_item, typ) == 54 * 4 &&
              offsetof(o_item, trillium_menge) == 57 * 4 && offsetof(o_item, rotieren) == 60 * 4 &&
              offsetof(o_item, name) == 61 * 4 && offsetof(o_item, bereit) == 78 * 4 &&
              offsetof(o_item, netz_gemeldet) == 79 * 4);

// Health and shield balls.
struct o_x_plasma_ball : o_item {
  int32_t a_plasma_menge;
  int32_t p_plasma_menge;
};
static_assert(sizeof(o_x_plasma_ball) == 87 * 4);

// Ammunition: the amounts are the item's own fields.
struct o_x_ammo : o_item {};

// A drone weapon: its number and what it gives the drone's mounts.
struct o_waffen_drohne : o_item {
  int32_t nummer;
  SLarr<int32_t, 2> werfer_vorrat;  // the two launcher stocks (number 1)
  int32_t energie;                  // the energy of the beam mounts (numbers 2, 3, 5)
};
static_assert(sizeof(o_waffen_drohne) == 89 * 4 && offsetof(o_waffen_drohne, nummer) == 85 * 4);

inline constexpr SLslot<void()> slot_item_rotation{23};
inline constexpr SLslot<void(int)> slot_item_fuer_netzwerk_goodie_uebertragen{24};
inline constexpr SLslot<void()> slot_item_dropit{25};
inline constexpr SLslot<void(TXslObject*)> slot_item_touchedPlayer{26};
inline constexpr SLslot<void(TXslObject*)> slot_item_touchedDrohne{27};
inline constexpr SLslot<int(TXslObject*)> slot_item_use{28};
inline constexpr SLslot<int(TXslObject*)> slot_item_drohneGoodieUse{29};
inline constexpr SLslot<void()> slot_item_playTakeSound{30};
inline constexpr SLslot<int()> slot_item_getItemType{31};
inline constexpr int kItemSlots = 38;  // the methods above and the six states after `start`
static_assert(slot_item_fuer_netzwerk_goodie_uebertragen.index == 24);
// The permission tests of balls and ammunition, the first slot after the item's.
inline constexpr SLslot<int(TXslObject*)> slot_x_plasma_ball_darf_plasma_aufgehoben_werden{38};
inline constexpr SLslot<int(TXslObject*)> slot_x_ammo_darf_munition_aufgehoben_werden{38};

// The item constructor shared with subclasses: model at the position, turned by the angles; returns self.
o_item* fE_item__666init(o_item* self, r_vector& origin, r_vector& angles, int model);
int fC_item_use(o_item* self, TXslObject* player);
int fC_item_drohneGoodieUse(o_item* self, TXslObject* drone);
void fB_item_playTakeSound(o_item* self);
// The exit every item class runs: the network "gone" message.
void fB_item__666exit(o_item* self);
o_x_ammo* fD_x_ammo__666init(o_x_ammo* self, r_vector& origin, r_vector& angles);
int fC_x_ammo_use(o_x_ammo* self, TXslObject* player);
int fC_x_ammo_drohneGoodieUse(o_x_ammo* self, TXslObject* drone);
int fC_x_ammo_darf_munition_aufgehoben_werden(o_x_ammo* self, TXslObject* player);

// Hides the item at once (its `hidden` state, entered now): it lies far away, undrawn, in an inventory.
void GLitemHide(o_item* self);
// Plays a sample at the item's place through the world's sound queue (volume 0, mode 0).
void GLitemSound(o_item* self, int sample);
// Whether the level runs a network game.
bool GLitemNetworkGame();
// Sends the goodie message {what, typ, position} to `to` (0 = all) while the level runs a network game.
void GLitemSendGoodie(const o_item* self, int what, unsigned to);

// The models of every item a level's "goodies" entity can make (balls, ammunition, keys 1-3, drone weapons).
std::vector<uint32_t> GLitemGoodieModels();
void SLregisterItems();
// All item classes: the family here, the weapon items and the launcher projectile items.
void SLregisterItemClasses();
