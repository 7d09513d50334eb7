// Stand-in for "The player's body: movement, controls, health and the first-person camera", which replaces the
// `player` here (a `base` whose model stays 0: nothing draws or collides; the first player makes the demo
// camera meanwhile, once the level stands); `quelmWeapon` for "Held weapon, ammunition, inventory, items and
// goodies"; `quickmenu` and `zielcursor` for the HUD and camera issues; the `drohne` for
// "Companion drone: record, lifecycle, damage, commands and options file".
#include <string>
#include <utility>

#include "debug/lib/libmain.h"
#include "game/scripts/stubs/stubs.h"

namespace {

void placeBase(o_base* self, const r_vector& origin, const r_vector& angles) {
  self->position = {origin.x, origin.y, origin.z};
  self->angles = {angles.x, angles.y, angles.z};
  self->scale = {1, 1, 1};
  self->ambient = -1;
}

void logMade(const TXslObject* self) { D_safelog("stub: %s\n", GLslcppObjectClass(self)->name.c_str()); }

o_player* fH_player__666init(o_player* self, int model, r_vector& origin, r_vector& angles, int spawnflags, int remote,
                             TXslObject* level, int number) {
  D_safelog("stub: player\n");
  (void)spawnflags, (void)remote, (void)level;
  self->requestedModel = model;
  self->number = number;
  placeBase(self, origin, angles);
  return self;
}
void fB_player_laden(o_player* self) { D_safelog("stub: player %i takes over the equipment\n", self->number); }
void fB_player_sichern(o_player* self) { D_safelog("stub: player %i keeps the equipment\n", self->number); }
void fB_player_quickMenuAusschalten(o_player* self) { D_safelog("stub: player %i quick menu off\n", self->number); }
void fB_player_create_tracker_cam(o_player* self) { D_safelog("stub: player %i tracker camera\n", self->number); }
void fB_player_normaleCameraUndScreenQuelmErstellen(o_player* self) {
  D_safelog("stub: player %i camera and screen\n", self->number);
}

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
void fC_quickmenu_showGotGoodie(o_quickmenu* self, int model) {
  D_safelog("stub: quickmenu got goodie %08x\n", unsigned(model));
  self->gotGoodieModel = model;
}
o_zielcursor* fA_zielcursor__666init(o_zielcursor* self) { return self; }

o_drohne* fF_drohne__666init(o_drohne* self, int model, r_vector& origin, r_vector& angles, int spawnflags) {
  logMade(self);
  (void)model;  // the stand-in shows nothing
  placeBase(self, origin, angles);
  self->spawnflags = spawnflags;
  return self;
}

}  // namespace

void SLregisterPlayerStubs() {
  SLclass<o_player, o_baseplayer>("player", 3)
      .init<&fH_player__666init>()
      .method<&fB_player_laden>(slot_player_momentane_einstellungen_in_den_naechsten_level_uebernehmen_laden)
      .method<&fB_player_sichern>(
          slot_player_momentane_einstellungen_in_den_naechsten_level_uebernehmen_sichern_fuer_restart)
      .method<&fB_player_quickMenuAusschalten>(slot_player_quickMenuAusschalten)
      .method<&fB_player_create_tracker_cam>(slot_player_create_tracker_cam)
      .method<&fB_player_normaleCameraUndScreenQuelmErstellen>(slot_player_normaleCameraUndScreenQuelmErstellen)
      .fields(&o_player::kamera, &o_player::tracker, &o_player::weapon, &o_player::quickMenu, &o_player::cursor)
      .add();
  SLclass<o_quelmWeapon>("quelmWeapon", 4)
      .init<&fA_quelmWeapon__666init>()
      .method<&fC_quelmWeapon_waffeImIngameMenuAnAus>(slot_quelmWeapon_waffeImIngameMenuAnAus)
      .add();
  SLclass<o_quickmenu>("quickmenu", 3)
      .init<&fA_quickmenu__666init>()
      .method<&fB_quickmenu_hide>(slot_quickmenu_hide)
      .method<&fB_quickmenu_show>(slot_quickmenu_show)
      .method<&fC_quickmenu_showGotGoodie>(slot_quickmenu_showGotGoodie)
      .add();
  SLclass<o_zielcursor>("zielcursor", 3).init<&fA_zielcursor__666init>().add();
  SLclass<o_drohne, o_base>("drohne", 3).init<&fF_drohne__666init>().fields(&o_drohne::player).add();
}
