// `item` and its family: the pickup protocol (rest, grow in, turn, touch, hand-over, network announcements) and
// the balls, ammunition, keys, timed goodies and drone weapons that stand on it.
#include "game/scripts/player/sl_items.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "core/xcrc32.h"
#include "debug/lib/libmain.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/player/sl_goodies.h"
#include "game/scripts/player/sl_inventory.h"
#include "game/scripts/player/sl_item_rules.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_player_slots.h"
#include "game/scripts/player/sl_projectile_items.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/player/sl_weapon_items.h"
#include "game/scripts/player/sl_weapon_view.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "network/xnetwork.h"

namespace {

constexpr float kRestAfter = 7.0f;    // an item that never moved may be taken after this
constexpr float kFallingDies = 9.0f;  // an item still falling after this fell out of the level
constexpr float kTurnPerSecond = 45.0f;
// From kStartScale to full size takes 0.6 seconds: (1 - 0.1) / 1.5.
constexpr float kGrowPerSecond = 1.5f;
constexpr float kStartScale = 0.1f;
constexpr float kHiddenPlace = 100000.0f;

o_world* world() {
  TXslObject* w = fA_getworldobject();
  return w && GLslcppObjectIsA(w, "world") ? static_cast<o_world*>(w) : nullptr;
}

// Null when there is no world, no level or a level of another class; callers must handle that, and
// GLitemNetworkGame takes it as no network game.
o_levelNetwork* runningLevel() {
  o_world* w = world();
  TXslObject* l = w ? w->levelObject.get() : nullptr;
  return l && GLslcppObjectIsA(l, "levelNetwork") ? static_cast<o_levelNetwork*>(l) : nullptr;
}

// States are found by the CRC of their name, so the text must match a name given to .state in
// SLregisterItems exactly.
void enter(o_item* self, const char* state) { SL_stateset(self, GLcrc32(state)); }

// The object header's flag word (not the base record's): a low byte set means the runtime does not step it.
bool stepped(const o_item* self) { return (static_cast<const TXslObject*>(self)->flags & 0xFF) == 0; }

// Gives null for null and for other classes, so callers can pass whatever touched the item and
// test the result once.
o_player_beine* asPlayer(TXslObject* o) {
  return o && GLslcppObjectIsA(o, "player_beine") ? static_cast<o_player_beine*>(o) : nullptr;
}

// ------------------------------------------------------------------ item

void fB_item_rotation(o_item* self) {
  // Scaled by the frame time so that the turning speed does not depend on the frame rate; drehbar
  // switches turning off in every state.
  if (self->drehbar) self->angles.y += kTurnPerSecond * SL_curdeltatime;
}

void fC_item_fuer_netzwerk_goodie_uebertragen(o_item* self, int to) {
  GLitemSendGoodie(self, kNetGoodieAppeared, unsigned(to));
}

// Undoes the flags that s_item_hidden set and lets the item be taken again. It neither moves the
// item back from kHiddenPlace nor clears the header flag that stops its stepping, so whoever drops
// a stored item has to see to both.
void fB_item_dropit(o_item* self) {
  self->flags &= ~(kItemHidden | kItemNoPhysics);
  self->versteckt() = 0;
  self->genommen = 0;
}

// Keys open the doors that demand their bit (the fourth key opens none).
uint32_t keyBitOf(const o_item* self) {
  if (GLslcppObjectIsA(self, "item_key1")) return 0x10;
  if (GLslcppObjectIsA(self, "item_key2")) return 0x20;
  if (GLslcppObjectIsA(self, "item_key3")) return 0x40;
  return 0;
}

// Hands the item to the player's inventory and acts on the answer: a used-up item goes to its
// death state, a stored or refused one lives on. Dead players and players without an inventory
// take nothing.
void fC_item_touchedPlayer(o_item* self, TXslObject* who) {
  o_player_beine* player = asPlayer(who);
  if (!player || fB_isDEAD(player) || player->tot) return;
  auto* inventory = static_cast<o_inventory*>(player->inventar.get());
  if (!inventory) return;
  // A player carries one load at a time. The refusal is tested before the inventory is called, and
  // it is spoken only in a levelTest level.
  if (inventory->last_getragen && self->last) {
    if (o_levelNetwork* level = runningLevel(); level && GLslcppObjectIsA(level, "levelTest"))
      SL_call(level, slot_levelTest_spiele_sprach_sample, kItemSecondLoadRefusal, 4, 0.3f);
    return;
  }
  // The item may be gone when the inventory returns. Its handle then no longer resolves, and
  // neither genommen nor the state is written.
  const uint32_t handle = SL_handle(self);
  const int consumed = SL_call(inventory, slot_inventory_insertIntoInventory, static_cast<TXslObject*>(self));
  player->keys |= keyBitOf(self);
  if (!SL_resolve(handle)) return;
  if (consumed) {
    self->genommen = 1;
    enter(self, "death");
  } else if (self->last) {
    inventory->last_getragen = 1;
  }
}

// Drones leave weapon items alone. For others drohneGoodieUse decides, and the default of item
// returns 0, so a key or a timed goodie stays where it is when a drone flies through it.
void fC_item_touchedDrohne(o_item* self, TXslObject* drone) {
  if (self->art == kItemWeapon) return;
  if (SL_call(self, slot_item_drohneGoodieUse, drone) == 1) {
    self->genommen = 1;
    enter(self, "death");
  }
}

int fB_item_getItemType(o_item* self) { return self->typ; }

// Sorts contacts by the toucher's class and passes them on through method slots, so a subclass can
// replace the reaction to a player or a drone. Until the rotiere state has set bereit, contacts
// are ignored, and so they are for stored items, which are hidden and no longer stepped.
void fC_item_touchedObject(o_item* self, TXslObject* toucher) {
  // A taken item dies on its next step; a second contact in the same pass must not take it again.
  if (!self->bereit || self->versteckt() || self->genommen || !stepped(self) || !toucher) return;
  if (asPlayer(toucher)) {
    if (self->last) return;  // a load is picked up by hand, never by walking over it
    SL_call(self, slot_item_touchedPlayer, toucher);
  } else if (GLslcppObjectIsA(toucher, "drohne")) {
    SL_call(self, slot_item_touchedDrohne, toucher);
  } else if (GLslcppObjectIsA(toucher, "enemy")) {
    // An enemy destroys the item and nobody receives what it holds.
    enter(self, "death");
    return;
  } else {
    return;
  }
  if (GLslcppObjectClass(self) && self->versteckt()) enter(self, "hidden");
}

// States.

void s1_item_start(o_item* self) {
  // Both ways out of this state lead to rotiere: an item that falls gets there on landing, one
  // that never moves after seven seconds by way of physics_aus. The time is tested first.
  if (self->stateTime > kRestAfter) return enter(self, "physics_aus");
  if (self->flags & kItemFalling) return enter(self, "fall");
  fB_item_rotation(self);
}
// The s_ functions run when a state is entered, the s1_ functions on its steps. Hidden here, the
// item stays invisible through start and fall until rotiere clears the flag.
void s_item_start(o_item* self) { self->flags |= kItemHidden; }

void s1_item_fall(o_item* self) {
  // Without this limit an item that never lands would fall and be stepped forever.
  if (self->stateTime > kFallingDies) return SL_die(self);
  if (!(self->flags & kItemFalling)) {
    self->flags |= kItemResting;
    return enter(self, "rotiere");
  }
  fB_item_rotation(self);
}

// Lasts a single step and gives an item that never fell the same kItemResting flag that landing
// sets in the fall state.
void s1_item_physics_aus(o_item* self) {
  self->flags |= kItemResting;
  enter(self, "rotiere");
}

void s_item_rotiere(o_item* self) {
  // From here on fC_item_touchedObject accepts contacts.
  self->bereit = 1;
  // A dropped item passes through this state again; the mark keeps it from being announced to the
  // network a second time.
  if (!self->netz_gemeldet) {
    self->netz_gemeldet = 1;
    SL_call(self, slot_item_fuer_netzwerk_goodie_uebertragen, 0);
  }
  self->flags &= ~kItemHidden;
}
void s1_item_rotiere(o_item* self) {
  // At 0.02 seconds a frame each axis grows by 0.03, and the minimum stops it at exactly 1. The
  // scale is not reset on dropping, so an item that is already full size does not grow in again.
  const float step = kGrowPerSecond * SL_curdeltatime;
  for (float* axis : {&self->scale.x, &self->scale.y, &self->scale.z}) *axis = std::min(1.0f, *axis + step);
  // Turning needs both rotieren and drehbar here, whereas the start and fall states look at
  // drehbar alone.
  if (self->rotieren) fB_item_rotation(self);
}

// Takes the item out of play without deleting it: far away, invisible, without physics and marked
// versteckt so that contacts are ignored. Repeating it does no harm, since it only sets the same
// values again.
void s_item_hidden(o_item* self) {
  r_vector away{kHiddenPlace, kHiddenPlace, kHiddenPlace};
  SL_call(self, slot_base_setorigin, away);
  self->versteckt() = 1;
  self->flags |= kItemHidden | kItemNoPhysics | kItemTouchOnly;
}
// Does nothing, so a hidden item stays hidden until something outside changes its state.
void s1_item_idle(o_item*) {}

// A dropped item begins anew in start, so it waits or falls before it rests. Entering start sets
// kItemHidden again, and rotiere makes the item visible.
void s1_item_dropped(o_item* self) {
  fB_item_dropit(self);
  enter(self, "start");
}

// The item dies on its own step and not inside the touch call, so the methods still running on it
// can finish with a live object.
void s1_item_death(o_item* self) { SL_die(self); }

// ------------------------------------------------------------------ balls and ammunition

struct TXitemDef {
  const char* className;
  int model;
  const char* name;
  TXitemAmounts amounts;
};

// Row N becomes a script class of its own: registerBalls counts the rows with std::size and binds
// className to an init that reads kBalls[N]. A new row therefore needs no further registration.
// Amounts not named in a row are zero.
constexpr TXitemDef kBalls[] = {
    {"a_plasma_ball_10", int(0xA000FCA0u), "LEBENESENERGIE-10", {.health = 10}},
    {"a_plasma_ball_20", int(0xA000FCA1u), "LEBENESENERGIE-20", {.health = 20}},
    {"a_plasma_ball_50", int(0xA000FCA3u), "LEBENESENERGIE-50", {.health = 50}},
    {"a_plasma_ball_200", int(0xA000FCA2u), "LEBENESENERGIE-200", {.health = 200}},
    {"p_plasma_ball_10", int(0xA000FCB2u), "SCHILDENERGIE-10", {.shield = 10}},
    {"p_plasma_ball_20", int(0xA000FCB3u), "SCHILDENERGIE-20", {.shield = 20}},
    {"p_plasma_ball_50", int(0xA000FCC7u), "SCHILDENERGIE-50", {.shield = 50}},
    {"p_plasma_ball_200", int(0xA000FCB4u), "SCHILDENERGIE-200", {.shield = 200}},
};

// Each row fills one of the three pools. The other amounts stay zero, and GLitemAmmoAllowed skips
// those, so a full particle pool does not stop a player from taking cells.
constexpr TXitemDef kAmmo[] = {
    {"ammo_partikel_10", int(0xA000FCC9u), "PARTIKEL-10", {.particles = 10}},
    {"ammo_partikel_50", int(0xA000FCC5u), "PARTIKEL-50", {.particles = 50}},
    {"ammo_partikel_100", int(0xA000FCC6u), "PARTIKEL-100", {.particles = 100}},
    {"ammo_energie_zellen_10", int(0xA000FCC8u), "ENERGIEZELLEN-10", {.cells = 10}},
    {"ammo_energie_zellen_50", int(0xA000FCA5u), "ENERGIEZELLEN-50", {.cells = 50}},
    {"ammo_energie_zellen_100", int(0xA000FCA4u), "ENERGIEZELLEN-100", {.cells = 100}},
    {"ammo_trillium_10", int(0xA000FCCAu), "TRILLIUM-10", {.trillium = 10}},
    {"ammo_trillium_50", int(0xA000FCA7u), "TRILLIUM-50", {.trillium = 50}},
    {"ammo_trillium_100", int(0xA000FCA6u), "TRILLIUM-100", {.trillium = 100}},
};

// The order matters: GLitemGoodieModels takes the first three rows and leaves out the last.
constexpr TXitemDef kKeys[] = {
    {"item_key1", int(0xA000FCAFu), "KEY-1", {}},
    {"item_key2", int(0xA000FCB0u), "KEY-2", {}},
    {"item_key3", int(0xA000FCB1u), "KEY-3", {}},
    {"item_key4", int(0xA000B119u), "KEY-4", {}},
};

// Reads the item's fields and not the table, so an amount changed after creation counts for the
// permission, the pools and the drone alike.
TXitemAmounts ballAmounts(const o_x_plasma_ball* self) {
  return {.health = self->a_plasma_menge, .shield = self->p_plasma_menge};
}
TXitemAmounts ammoAmounts(const o_item* self) {
  return {.cells = self->ez_menge, .trillium = self->trillium_menge, .particles = self->partikel_menge};
}

// The general ball has model 0 and sets no amounts; the classes made from kBalls have their own
// init, which fills them in.
o_x_plasma_ball* fD_x_plasma_ball__666init(o_x_plasma_ball* self, r_vector& origin, r_vector& angles) {
  fE_item__666init(self, origin, angles, 0);
  self->art = kItemUsedAtOnce;
  return self;
}

int fC_x_plasma_ball_darf_plasma_aufgehoben_werden(o_x_plasma_ball* self, TXslObject* player) {
  o_player_beine* p = asPlayer(player);
  return p && GLitemPlasmaAllowed(*p, ballAmounts(self)) ? 1 : 0;
}

// Returning 0 leaves the ball lying in the level. With a_plasma at 180 of 200 a ball of 50 fills
// the pool to 200 and is used up; at 200 of 200 it is refused.
int fC_x_plasma_ball_use(o_x_plasma_ball* self, TXslObject* player) {
  if (!SL_call(self, slot_x_plasma_ball_darf_plasma_aufgehoben_werden, player)) return 0;
  // asPlayer can be dereferenced without a test because the permission method has already returned
  // 0 for null and for objects that are not players.
  GLitemAddPlasma(*asPlayer(player), ballAmounts(self));
  SL_call(self, slot_item_playTakeSound);
  return 1;
}

// The drone takes a ball also when its pools are full.
int fC_x_plasma_ball_drohneGoodieUse(o_x_plasma_ball* self, TXslObject* drone) {
  const TXitemAmounts a = ballAmounts(self);
  GLdroneTakePlasma(drone, a.health, a.shield);
  SL_call(self, slot_item_playTakeSound);
  return 1;
}

// The two tests are independent, so a ball that gives both kinds plays both sounds, and one
// without amounts is silent.
void fB_x_plasma_ball_playTakeSound(o_x_plasma_ball* self) {
  if (self->a_plasma_menge > 0) GLitemSound(self, kItemHealthSound);
  if (self->p_plasma_menge > 0) GLitemSound(self, kItemShieldSound);
}

// An empty type for each row, so that every script class is registered with a C++ type of its own.
// It adds no fields, which is why the init can work on the base type.
template <int N>
struct o_ballClass : o_x_plasma_ball {};
template <int N>
o_x_plasma_ball* fD_ball__666init(o_x_plasma_ball* self, r_vector& origin, r_vector& angles) {
  const TXitemDef& d = kBalls[N];
  fE_item__666init(self, origin, angles, d.model);
  // Has to follow fE_item__666init, which sets kItemStorable; otherwise the inventory would put
  // the ball into a slot instead of using it.
  self->art = kItemUsedAtOnce;
  self->name = d.name;
  self->a_plasma_menge = d.amounts.health;
  self->p_plasma_menge = d.amounts.shield;
  return self;
}

template <int N>
struct o_ammoClass : o_x_ammo {};
template <int N>
o_x_ammo* fD_ammo__666init(o_x_ammo* self, r_vector& origin, r_vector& angles) {
  const TXitemDef& d = kAmmo[N];
  fE_item__666init(self, origin, angles, d.model);
  self->art = kItemUsedAtOnce;
  self->name = d.name;
  // Copied into the item because ammoAmounts reads these fields on pickup and never looks at
  // kAmmo.
  self->ez_menge = d.amounts.cells;
  self->trillium_menge = d.amounts.trillium;
  self->partikel_menge = d.amounts.particles;
  return self;
}

template <int N>
struct o_keyClass : o_item {};
// Leaves art at kItemStorable, so a key that is taken goes into an inventory slot, while its door
// bit is added to the player's keys by fC_item_touchedPlayer.
template <int N>
o_item* fD_key__666init(o_item* self, r_vector& origin, r_vector& angles) {
  fE_item__666init(self, origin, angles, kKeys[N].model);
  self->name = kKeys[N].name;
  return self;
}

// ------------------------------------------------------------------ timed goodies

struct TXtimedGoodie {
  const char* className;
  int model;
  SLslot<void(float)> effect;
};
constexpr float kGoodieSeconds = 20.0f;
// Each row names the player method that starts the effect; fC_goodie_use calls it with
// kGoodieSeconds, so all three last equally long.
constexpr TXtimedGoodie kTimedGoodies[] = {
    {"active_shield", int(0xA000FCB9u), slot_player_beine_gotShield},
    {"active_invisibility", int(0xA000FCACu), slot_player_beine_gotInvisible},
    {"turbo_goodie", int(0xA000FCBCu), slot_player_beine_gotTurboGoodie},
};

template <int N>
struct o_goodieClass : o_item {};
template <int N>
o_item* fD_goodie__666init(o_item* self, r_vector& origin, r_vector& angles) {
  fE_item__666init(self, origin, angles, kTimedGoodies[N].model);
  self->art = kItemUsedAtOnce;
  return self;
}
// The goodies always count as used.
template <int N>
int fC_goodie_use(o_item*, TXslObject* player) {
  if (o_player_beine* p = asPlayer(player)) SL_call(p, kTimedGoodies[N].effect, kGoodieSeconds);
  return 1;
}

// ------------------------------------------------------------------ drone weapons

struct TXdroneMount {
  // The number is looked up, not used as an index: the table has 1, 2, 3 and 5.
  int number, model;
  const char* name;
  // The stock goes to each of the two launchers, so mount 1 brings 20 shots for either side. The
  // other mounts bring 200 energy and no stock.
  int stock, energy;
};
// Names in Windows-1252, as the game's fonts draw them.
constexpr TXdroneMount kMounts[] = {
    {1, int(0xA000FCA8u), "DROHNE WAFFE M\xD6RSER", 20, 0},
    {2, int(0xA000FCA9u), "DROHNE WAFFE LASER", 0, 200},
    {3, int(0xA000FCA9u), "DROHNE WAFFE PHOTONEN", 0, 200},
    {5, int(0xA000FCAAu), "DROHNE WAFFE LASER", 0, 200},
};

// A number without a row, such as 4, still gives an item with a fallback model and that number,
// but no name, stock or energy is set. As art stays kItemStorable, a player who touches the item
// stores it, while a drone uses it up.
o_waffen_drohne* fE_waffen_drohne__666init(o_waffen_drohne* self, r_vector& origin, r_vector& angles, int number) {
  using Mount = TXdroneMount;
  const Mount* m =
      std::find_if(std::begin(kMounts), std::end(kMounts), [&](const Mount& k) { return k.number == number; });
  fE_item__666init(self, origin, angles, m != std::end(kMounts) ? m->model : int(0xA000FCA8u));
  self->nummer = number;
  if (m == std::end(kMounts)) return self;
  self->name = m->name;
  self->werfer_vorrat[0] = self->werfer_vorrat[1] = m->stock;
  self->energie = m->energy;
  return self;
}

// The drone mounts what it takes.
int fC_waffen_drohne_drohneGoodieUse(o_waffen_drohne* self, TXslObject* drone) {
  // The item is still alive when it is passed to the drone; returning 1 makes
  // fC_item_touchedDrohne send it to its death state afterwards, even if the toucher was not a
  // drohne_defs.
  SL_call(self, slot_item_playTakeSound);
  if (drone && GLslcppObjectIsA(drone, "drohne_defs"))
    SL_call(drone, slot_drohne_gotWeapon, static_cast<TXslObject*>(self));
  return 1;
}

// ------------------------------------------------------------------ registration

template <class C, class P, auto Init>
void addItemClass(const char* name) {
  // For classes that differ from their parent only in their init; all methods and states are
  // inherited from P.
  SLclass<C, P>(name, 3).template init<Init>().add();
}

// The fold expands to one registration per row, in table order. The index has to be a template
// argument because each init is a separate function fixed at compile time.
template <int... N>
void registerBalls(std::integer_sequence<int, N...>) {
  (addItemClass<o_ballClass<N>, o_x_plasma_ball, &fD_ball__666init<N>>(kBalls[N].className), ...);
}
template <int... N>
void registerAmmo(std::integer_sequence<int, N...>) {
  (addItemClass<o_ammoClass<N>, o_x_ammo, &fD_ammo__666init<N>>(kAmmo[N].className), ...);
}
template <int... N>
void registerKeys(std::integer_sequence<int, N...>) {
  (addItemClass<o_keyClass<N>, o_item, &fD_key__666init<N>>(kKeys[N].className), ...);
}
// Does not go through addItemClass, because each goodie also replaces the use method with one
// bound to its own row.
template <int... N>
void registerGoodies(std::integer_sequence<int, N...>) {
  (SLclass<o_goodieClass<N>, o_item>(kTimedGoodies[N].className, 3)
       .template init<&fD_goodie__666init<N>>()
       .template method<&fC_goodie_use<N>>(slot_item_use)
       .add(),
   ...);
}

}  // namespace

// ------------------------------------------------------------------ shared with the subclasses

o_item* fE_item__666init(o_item* self, r_vector& origin, r_vector& angles, int model) {
  // Subclass inits call this first and then overwrite art and the name. The item starts small and
  // not yet touchable; the rotiere state lets it grow and sets bereit.
  GLbaseInit(self, model, origin, 0);
  self->angles = {angles.x, angles.y, angles.z};
  self->flags |= kItemTouchOnly;
  self->drehbar = 1;
  self->art = kItemStorable;
  self->scale = {kStartScale, kStartScale, kStartScale};
  self->bereit = 0;
  return self;
}

// The default refuses: an item that is used at once but has no use of its own stays in the level.
int fC_item_use(o_item*, TXslObject*) { return 0; }
int fC_item_drohneGoodieUse(o_item*, TXslObject*) { return 0; }
void fB_item_playTakeSound(o_item* self) { GLitemSound(self, kItemTakeSound); }
// An item the network removed (a goodie message of kind 2, marked 2) tells no one again.
void fB_item__666exit(o_item* self) {
  if (self->netz_gemeldet != 2) GLitemSendGoodie(self, kNetGoodieGone, 0);
}

o_x_ammo* fD_x_ammo__666init(o_x_ammo* self, r_vector& origin, r_vector& angles) {
  fE_item__666init(self, origin, angles, 0);
  self->art = kItemUsedAtOnce;
  return self;
}

int fC_x_ammo_darf_munition_aufgehoben_werden(o_x_ammo* self, TXslObject* player) {
  o_player_beine* p = asPlayer(player);
  return p && GLitemAmmoAllowed(*p, ammoAmounts(self)) ? 1 : 0;
}

// Follows the ball's protocol: ask, add, play the sound, report it as used up. The permission
// method has already rejected anything but a player, so the dereference needs no test. Weapon
// items do not pass through here; takeWeapon adds their ammunition directly.
int fC_x_ammo_use(o_x_ammo* self, TXslObject* player) {
  if (!SL_call(self, slot_x_ammo_darf_munition_aufgehoben_werden, player)) return 0;
  GLitemAddAmmo(*asPlayer(player), ammoAmounts(self));
  SL_call(self, slot_item_playTakeSound);
  return 1;
}

// No permission is asked, so ammunition is used up by a drone however full its pools are.
int fC_x_ammo_drohneGoodieUse(o_x_ammo* self, TXslObject* drone) {
  SL_call(self, slot_item_playTakeSound);
  const TXitemAmounts a = ammoAmounts(self);
  GLdroneTakeAmmo(drone, a.particles, a.cells, a.trillium);
  return 1;
}

// A stored item is no longer stepped, so its `hidden` entry would never run: it runs here.
void GLitemHide(o_item* self) {
  // The state is set as well as the entry run, so that an item stepped again later is found in
  // hidden and not in the state it was taken in.
  if (self->stateCrc != GLcrc32("hidden")) enter(self, "hidden");
  s_item_hidden(self);
}

void GLitemSound(o_item* self, int sample) {
  // The position is read at the moment of the call, so the sound must be started before the item
  // is hidden or moved.
  r_vector at{self->position.x, self->position.y, self->position.z};
  call_fF_world_insertSound(sample, 0, at, 0);
}

// True for the server and for a client alike, and false while no level is running.
bool GLitemNetworkGame() {
  const o_levelNetwork* level = runningLevel();
  return level && (level->serverFlag || level->clientFlag);
}

// Does nothing outside a network game, so callers need not test for one. The message is 20 bytes:
// the kind, the item's typ and the three coordinates, four bytes each.
void GLitemSendGoodie(const o_item* self, int what, unsigned to) {
  if (!GLitemNetworkGame()) return;
  if (const o_world* w = world(); w && w->xstatusOn) D_safelog("ne->send netSendGoodie\n");
  int32_t words[5] = {what, self->typ, 0, 0, 0};
  // Copies the bit patterns of the floats, without converting them to integers, so the exact
  // position is sent.
  std::memcpy(&words[2], &self->position, sizeof(float) * 3);
  uint8_t bytes[sizeof words];
  // Shifting writes the lowest byte first on any machine. A coordinate of 1.0 is 0x3F800000 and
  // goes out as 00 00 80 3F.
  for (size_t i = 0; i < std::size(words); ++i)
    for (int b = 0; b < 4; ++b) bytes[i * 4 + size_t(b)] = uint8_t(uint32_t(words[i]) >> (8 * b));
  GLnetSend(to, kNetGoodieMessage, int(sizeof bytes), bytes);
}

// Collects each model once, in table order: 8 balls, 9 ammunition items, 3 keys and 3 drone weapon
// models, 23 in all. The four mounts add only three because two of them share a model.
std::vector<uint32_t> GLitemGoodieModels() {
  std::vector<uint32_t> models;
  const auto add = [&models](int model) {
    if (std::find(models.begin(), models.end(), uint32_t(model)) == models.end()) models.push_back(uint32_t(model));
  };
  // The level's goodie types make the first three keys; the fourth comes only from scripts.
  for (const std::span<const TXitemDef> table : {std::span<const TXitemDef>(kBalls), std::span<const TXitemDef>(kAmmo),
                                                 std::span<const TXitemDef>(kKeys).first(3)})
    for (const TXitemDef& d : table) add(d.model);
  for (const TXdroneMount& m : kMounts) add(m.model);
  return models;
}

void SLregisterItems() {
  // The class item goes first because all classes registered below name it, directly or through a
  // parent, as their base.
  SLclass<o_item, o_base>("item", 3)
      .init<&fE_item__666init>()
      .exit<&fB_item__666exit>()
      .method<&fC_item_touchedObject>(slot_base_touchedObject)
      .method<&fB_item_rotation>(slot_item_rotation)
      .method<&fC_item_fuer_netzwerk_goodie_uebertragen>(slot_item_fuer_netzwerk_goodie_uebertragen)
      .method<&fB_item_dropit>(slot_item_dropit)
      .method<&fC_item_touchedPlayer>(slot_item_touchedPlayer)
      .method<&fC_item_touchedDrohne>(slot_item_touchedDrohne)
      .method<&fC_item_use>(slot_item_use)
      .method<&fC_item_drohneGoodieUse>(slot_item_drohneGoodieUse)
      .method<&fB_item_playTakeSound>(slot_item_playTakeSound)
      .method<&fB_item_getItemType>(slot_item_getItemType)
      .state<&s_item_start, &s1_item_start>("start")
      .state<nullptr, &s1_item_fall>("fall")
      .state<nullptr, &s1_item_physics_aus>("physics_aus")
      .state<&s_item_rotiere, &s1_item_rotiere>("rotiere")
      .state<&s_item_hidden, &s1_item_idle>("hidden")
      .state<nullptr, &s1_item_dropped>("dropped")
      .state<nullptr, &s1_item_death>("death")
      .fields(&o_item::name)
      .slots(kItemSlots)
      .add();
  // Balls and ammunition each have one method more than item, the permission check, hence the
  // extra slot.
  SLclass<o_x_plasma_ball, o_item>("x_plasma_ball", 3)
      .init<&fD_x_plasma_ball__666init>()
      .method<&fC_x_plasma_ball_use>(slot_item_use)
      .method<&fC_x_plasma_ball_drohneGoodieUse>(slot_item_drohneGoodieUse)
      .method<&fB_x_plasma_ball_playTakeSound>(slot_item_playTakeSound)
      .method<&fC_x_plasma_ball_darf_plasma_aufgehoben_werden>(slot_x_plasma_ball_darf_plasma_aufgehoben_werden)
      .slots(kItemSlots + 1)
      .add();
  SLclass<o_x_ammo, o_item>("x_ammo", 3)
      .init<&fD_x_ammo__666init>()
      .method<&fC_x_ammo_use>(slot_item_use)
      .method<&fC_x_ammo_drohneGoodieUse>(slot_item_drohneGoodieUse)
      .method<&fC_x_ammo_darf_munition_aufgehoben_werden>(slot_x_ammo_darf_munition_aufgehoben_werden)
      .slots(kItemSlots + 1)
      .add();
  registerBalls(std::make_integer_sequence<int, int(std::size(kBalls))>());
  registerAmmo(std::make_integer_sequence<int, int(std::size(kAmmo))>());
  registerKeys(std::make_integer_sequence<int, int(std::size(kKeys))>());
  registerGoodies(std::make_integer_sequence<int, int(std::size(kTimedGoodies))>());
  SLclass<o_waffen_drohne, o_item>("waffen_drohne", 3)
      .init<&fE_waffen_drohne__666init>()
      .method<&fC_waffen_drohne_drohneGoodieUse>(slot_item_drohneGoodieUse)
      .add();
}

void SLregisterItemClasses() {
  // Makes repeated calls harmless: SLregisterItems adds the class item, so a later call finds it
  // and returns before anything is registered twice.
  if (GLslcppClassFind(GLcrc32("item"))) return;
  SLregisterGoodieFunctions();
  SLregisterItems();
  SLregisterWeaponItems();
  SLregisterProjectileItems();
  SLregisterInventory();
  SLregisterWeaponView();
}
