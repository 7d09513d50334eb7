// The running level's menu and restart services. The in-game menu halts the level's world objects and gives
// each its own flag word back afterwards, so objects that were held before (a teleport's passenger) stay held.
#include "game/scripts/world/sl_level_services.h"

#include <algorithm>
#include <iterator>

#include "core/xcrc32.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/menu/sl_quickmenu.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_player_hud.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"

namespace {

bool isAnyOf(const TXslObject* o, std::initializer_list<const char*> classes) {
  return std::any_of(classes.begin(), classes.end(), [o](const char* c) { return GLslcppObjectIsA(o, c); });
}

// The first object of the class, or null.
TXslObject* firstOf(const char* className) {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, className)) return o;
  return nullptr;
}

void destroy(TXslObject* o) {
  if (o) SL_die(o);
}

o_world* worldOf(const o_levelTest* self) {
  TXslObject* w = self->world;
  return w && GLslcppObjectIsA(w, "world") ? static_cast<o_world*>(w) : nullptr;
}

bool networkGameByOptions() {
  const o_options* o = GLoptionsObject();
  return o && (o->netGame || o->netClient);
}

o_player_beine* menuPlayerOf(const o_levelTest* self) {
  if (self->menuPlayer < 0 || self->menuPlayer >= 8) return nullptr;
  TXslObject* p = self->slots[self->menuPlayer];
  return p && GLslcppObjectIsA(p, "player") ? static_cast<o_player_beine*>(p) : nullptr;
}

void setCursorFade(o_player_beine* p, float fade) {
  TXslObject* c = p->cursor;
  if (c && GLslcppObjectIsA(c, "zielcursor")) static_cast<o_zielcursor*>(c)->fade = fade;
}

void tellWeapon(o_player_beine* p, int inMenu) {
  TXslObject* w = p->waffe;
  if (w && GLslcppObjectIsA(w, "quelmWeapon")) SL_call(w, slot_quelmWeapon_waffeImIngameMenuAnAus, inMenu);
}

void tellQuickMenu(o_player_beine* p, bool show) {
  TXslObject* q = p->quickmenu;
  if (q && GLslcppObjectIsA(q, "quickmenu"))
    SL_call(q, show ? slot_quickmenu_qm_aus_esc_menu_wieder_einschalten : slot_quickmenu_qm_aus_esc_menu_abschalten);
}

// The level's world objects stop where they are; each keeps the flag word it had, to get it back.
void haltLevelObjects(o_levelTest* self) {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) {
    if (!isAnyOf(o, {"base", "entity", "particle", "baseshot", "light", "basesprite", "mutterschiff"})) continue;
    self->haltedObjects.push() = {{}, o->flags};
    self->haltedObjects[self->haltedObjects.size() - 1].object = o;
    o->flags |= 1;
  }
}

void releaseLevelObjects(o_levelTest* self) {
  for (int i = 0; i < self->haltedObjects.size(); ++i)
    if (TXslObject* o = self->haltedObjects[i].object) o->flags = self->haltedObjects[i].flags;
  self->haltedObjects.clear();
}

}  // namespace

void fB_levelNetwork_removeAllLevelObjects(o_levelNetwork*) {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i);) {
    if (isAnyOf(o, {"base", "base_nocam", "baseentity", "particle", "baseshot", "func_ambient", "global_entity",
                    "func_dialog"})) {
      SL_die(o);
      i = 0;  // a death may take others with it: the walk starts again
      continue;
    }
    ++i;
  }
}

// Ends with the level object destroyed: a caller inside the level's own step must not touch it afterwards.
void fB_levelTest_remove_all_objects(o_levelTest* self) {
  self->teardownRequested = 0;
  SL_call(self, slot_levelNetwork_removeAllLevelObjects);
  if (self->serverFlag) SL_call(self, slot_levelNetwork_net_clear_server_things);
  if (self->clientFlag) SL_call(self, slot_levelNetwork_net_clear_client_things);
  SL_die(self);
}

void fB_levelTest_restore_level(o_levelTest* self) {
  if (o_world* w = worldOf(self)) {
    if (w->pendingReload) {
      w->pendingReload = 0;
      w->reloadRequested = 1;
    }
    if (const o_options* o = GLoptionsObject()) w->nextLevel = o->load_level;
  }
  self->teardownRequested = 1;
}

void fB_levelTest_start_ingame_menu(o_levelTest* self) {
  // Opened twice, the second halt would take the halted words as the ones to give back.
  if (self->stateCrc == GLcrc32("escapeMenuLoop")) return;
  D_safelog("level: the in-game menu opens\n");
  haltLevelObjects(self);
  fA_soundclear();
  fB_soundambientupdate(0);
  fB_leveldraw(0);
  const o_options* options = GLoptionsObject();
  self->menuPlayer = options && options->netClient ? options->netOwnSlot : 0;
  if (o_player_beine* p = menuPlayerOf(self)) {
    destroy(p->kamera);
    destroy(p->tracker);
    SL_call(p, slot_player_beine_quickMenuAusschalten);
    tellWeapon(p, 1);
    tellQuickMenu(p, false);
    setCursorFade(p, 10.0f);
  }
  SL_stateset(self, GLcrc32("escapeMenuLoop"));
  o_world* w = worldOf(self);
  if (!w) return;
  if (!w->menuObject) {
    w->menuObject = SL_newByName("menu3d");
    SL_newByName("menu_camera", -7.0f, 0.1f, 0.1f, 1.0f, 60.0f);
    SL_newByName("menu_light_puls_new");
  }
  if (TXslObject* menu = w->menuObject)
    SL_stateset(menu, GLcrc32(networkGameByOptions() ? "mainMenuIngameNetInit" : "mainMenuIngameInit"));
}

void fB_levelTest_restore_game(o_levelTest* self) {
  releaseLevelObjects(self);
  fB_soundambientupdate(1);
  fB_leveldraw(1);
  destroy(firstOf("menu_camera"));
  destroy(firstOf("menu_light_puls_new"));
  // The menu goes also when no player is left to return to.
  if (o_world* w = worldOf(self)) destroy(w->menuObject);
  if (o_player_beine* p = menuPlayerOf(self)) {
    SL_call(p, p->tot ? slot_player_beine_create_tracker_cam : slot_player_beine_normaleCameraUndScreenQuelmErstellen);
    tellQuickMenu(p, true);
    tellWeapon(p, 0);
    setCursorFade(p, 0.0f);
    p->angriff_sperre = 1;
    p->angriff_sperre_bis = self->levelTime + kMenuReturnDelay;
  }
  SL_stateset(self, GLcrc32("start"));
}

void s1_levelTest_escapeMenuLoop(o_levelTest* self) {
  if (!self->teardownRequested) return;
  SL_call(self, slot_levelTest_remove_all_objects);
  SL_exit();
}
