// Stand-ins for the item family of "Held weapon, ammunition, inventory, items and
// goodies" (with `quelmWeapon`); `quickmenu` and `zielcursor` for the HUD and camera issues; the `drohne` for
// "Companion drone: record, lifecycle, damage, commands and options file".
#include <string>
#include <utility>

#include "debug/lib/libmain.h"
#include "game/scripts/stubs/stubs.h"

// One script class of the item family (the type tells the registrations apart).
template <int N>
struct o_itemClass : o_item {};
template <int N>
struct o_weaponClass : o_iweapon {};

namespace {

void placeBase(o_base* self, const r_vector& origin, const r_vector& angles) {
  self->position = {origin.x, origin.y, origin.z};
  self->angles = {angles.x, angles.y, angles.z};
  self->scale = {1, 1, 1};
  self->ambient = -1;
}

void logMade(const TXslObject* self) { D_safelog("stub: %s\n", GLslcppObjectClass(self)->name.c_str()); }

o_quelmWeapon* fA_quelmWeapon__666init(o_quelmWeapon* self) { return self; }
void fC_quelmWeapon_waffeImIngameMenuAnAus(o_quelmWeapon* self, int on) {
  D_safelog("stub: quelmWeapon in menu %i\n", on);
  self->inMenu = on;
}
o_quickmenu* fA_quickmenu__666init(o_quickmenu* self) { return self; }
void fB_quickmenu_hide(o_quickmenu* self) {
  D_safelog("stub: quickmenu hide\n");
  self->hidden = 1;
}
void fB_quickmenu_show(o_quickmenu* self) {
  D_safelog("stub: quickmenu show\n");
  self->hidden = 0;
}
o_zielcursor* fB_zielcursor__666init(o_zielcursor* self, TXslObject* player) {
  self->spieler = player;
  return self;
}

o_item* fD_item__666init(o_item* self, r_vector& origin, r_vector& angles) {
  logMade(self);
  placeBase(self, origin, angles);
  return self;
}
void fC_iweapon_selectGetMode(o_iweapon* self, int mode) { self->mode = mode; }
o_waffen_drohne* fE_waffen_drohne__666init(o_waffen_drohne* self, r_vector& origin, r_vector& angles, int number) {
  fD_item__666init(self, origin, angles);
  self->number = number;
  return self;
}

o_drohne* fF_drohne__666init(o_drohne* self, int model, r_vector& origin, r_vector& angles, int spawnflags) {
  logMade(self);
  (void)model;  // the stand-in shows nothing
  placeBase(self, origin, angles);
  self->spawnflags = spawnflags;
  return self;
}

constexpr const char* kItems[] = {"p_reprog_granate",
                                  "p_minen",
                                  "p_holo",
                                  "p_blockkraftfeld",
                                  "p_dropshield",
                                  "p_granate",
                                  "p_rakete",
                                  "p_lenkrakete",
                                  "a_plasma_ball_10",
                                  "a_plasma_ball_20",
                                  "a_plasma_ball_50",
                                  "a_plasma_ball_200",
                                  "p_plasma_ball_10",
                                  "p_plasma_ball_20",
                                  "p_plasma_ball_50",
                                  "p_plasma_ball_200",
                                  "ammo_partikel_50",
                                  "ammo_partikel_100",
                                  "ammo_energie_zellen_50",
                                  "ammo_energie_zellen_100",
                                  "ammo_trillium_50",
                                  "ammo_trillium_100",
                                  "item_key1",
                                  "item_key2",
                                  "item_key3",
                                  "ammo_energie_zellen_10",
                                  "ammo_partikel_10",
                                  "ammo_trillium_10",
                                  "item_key4"};
constexpr const char* kWeapons[] = {
    "weapon_blaster",       "weapon_partikelstreuer", "weapon_blitz",   "weapon_partikelbeschleuniger",
    "weapon_photonenlaser", "weapon_moerser",         "weapon_repulsor"};

template <int... N>
void registerItems(std::integer_sequence<int, N...>) {
  (SLclass<o_itemClass<N>, o_item>(kItems[N], 3).add(), ...);
}
template <int... N>
void registerWeapons(std::integer_sequence<int, N...>) {
  (SLclass<o_weaponClass<N>, o_iweapon>(kWeapons[N], 3).add(), ...);
}

}  // namespace

void SLregisterPlayerStubs() {
  SLclass<o_quelmWeapon>("quelmWeapon", 4)
      .init<&fA_quelmWeapon__666init>()
      .method<&fC_quelmWeapon_waffeImIngameMenuAnAus>(slot_quelmWeapon_waffeImIngameMenuAnAus)
      .add();
  SLclass<o_quickmenu>("quickmenu", 3)
      .init<&fA_quickmenu__666init>()
      .method<&fB_quickmenu_hide>(slot_quickmenu_hide)
      .method<&fB_quickmenu_show>(slot_quickmenu_show)
      .add();
  SLclass<o_zielcursor>("zielcursor", 3).init<&fB_zielcursor__666init>().fields(&o_zielcursor::spieler).add();
  SLclass<o_item, o_base>("item", 3).init<&fD_item__666init>().add();
  SLclass<o_iweapon, o_item>("iweapon", 3).method<&fC_iweapon_selectGetMode>(slot_iweapon_selectGetMode).add();
  SLclass<o_waffen_drohne, o_item>("waffen_drohne", 3).init<&fE_waffen_drohne__666init>().add();
  registerItems(std::make_integer_sequence<int, int(std::size(kItems))>());
  registerWeapons(std::make_integer_sequence<int, int(std::size(kWeapons))>());
  SLclass<o_drohne, o_base>("drohne", 3).init<&fF_drohne__666init>().add();
}
