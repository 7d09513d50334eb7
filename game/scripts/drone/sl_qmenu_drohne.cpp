// The drone's quick-menu panels: commands by mouse with one command per press of fire, the pools as bars, the
// status icon and its time bar.
#include "game/scripts/drone/sl_qmenu_drohne.h"

#include <algorithm>
#include <bit>
#include <string>

#include "core/xcrc32.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/drone/sl_drohne_intern.h"
#include "game/scripts/drone/sl_drohne_meldung.h"
#include "game/scripts/menu/sl_brief.h"
#include "game/scripts/menu/sl_goal_screens.h"
#include "game/scripts/menu/sl_quickmenu.h"
#include "game/scripts/menu/sl_screen_quelm.h"
#include "game/scripts/player/sl_player.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/world/sl_mutterschiff.h"

namespace {

// Three quick-menu figures run here step by step. The command panel takes the item under the
// menu's cursor, refreshes the bar shares, recolours its materials and hands the fire signals to
// GLqmDroneActivate, which sends orders through a latch kept in the quick menu. The icon creates
// its time bar, colours itself by the bar's rot flag and ends the bar when it goes. Panel and bar
// look the drone up anew as they run, so it may come and go.
constexpr int kPanelModel = int(0xA000FC92u), kIconModel = int(0xA000FC9Cu), kBarModel = int(0xA000FC9Bu);
// The fade step is kFadeRate times the frame time: at 1/60 it is 0.5, so opening from 0.3333 to
// 0.5 takes one frame and folding on to 1.1667 takes two.
constexpr float kFadeRate = 30, kShownAlpha = 0.5f, kGoneAlpha = 1.1667f, kStartAlpha = 0.3333f;
constexpr int kSigFire = 38, kSigFire2 = 39;
// Items 0..7 line up with kCommands and 8..13 with the pools in updateMaterials. The octal escape
// ends after three digits, so the C behind it stays a letter; a hex escape would swallow it.
constexpr const char* kLabels[kQmDroneItems] = {"FOLGEN!",     "POSITION!",
                                                "ZUR\334CK!",  // the Windows-1252 U umlaut
                                                "ANGRIFF",     "WARTEN!",   "SCHLEICHEN!", "MUNITION!",
                                                "ENERGIE!",    "A PLASMA",  "P PLASMA",    "ENERGIE ZELLEN",
                                                "LENKRAKETEN", "RAKETEN",   "GRANATEN"};
// Not in ascending order: item 1 sends 19 and item 4 sends 21. No entry is 0, which leaves 0 free
// to mean no command.
constexpr int kCommands[kQmDroneButtons] = {20, 19, 22, 23, 21, 24, 25, 26};
constexpr int kRocketStock = 25;

o_quickmenu* menuOf(const o_qmenu_drohne* self) {
  TXslObject* q = self->quickmenu.get();
  return q && GLslcppObjectIsA(q, "quickmenu") ? static_cast<o_quickmenu*>(q) : nullptr;
}
o_drohne_defs* droneOfMenu(const o_quickmenu* q) { return q ? GLdroneOf(q->spieler.get()) : nullptr; }

float toward(float value, float target, float step) {
  return value < target ? std::min(target, value + step) : std::max(target, value - step);
}

// setcolor takes the material's key (it finds the record itself).
void colour(o_base_nocam_material* self, int key, const CXvec3& c) {
  r_vector v = droneintern::rv(c);
  SL_call(self, slot_nocam_setcolor, key, v);
}

// ---------------------------------------------------------------- the command panel

o_qmenu_drohne* fB_qmenu_drohne__666init(o_qmenu_drohne* self, TXslObject* quickmenu) {
  self->quickmenu = quickmenu;
  self->model = kPanelModel;
  self->scale = {1, 1, 1};
  for (int i = 0; i < kQmDroneItems; ++i) SL_call(self, slot_nocam_addmaterial, kQmDroneMaterialBase + i);
  self->alpha = kStartAlpha;
  self->fadeRate = kFadeRate;
  self->item = -1;
  return self;
}

// Undoes the key numbering of the init: cursor material 0x103 gives item 3, while 0x10E would be
// 14 and gives -1, as does a missing menu.
int materialAbfragen(const o_qmenu_drohne* self) {
  const o_quickmenu* q = menuOf(self);
  const int item = q ? q->cursorMaterial - kQmDroneMaterialBase : -1;
  return item >= 0 && item < kQmDroneItems ? item : -1;
}

// Later colours overwrite earlier ones, so the order matters: normal, second colour, then the
// highlight on top. Without the full reset an item the cursor has left would stay highlighted.
void aktiveFarbenSetzen(o_qmenu_drohne* self, o_quickmenu* q, int item) {
  for (int i = 0; i < kQmDroneItems; ++i) colour(self, kQmDroneMaterialBase + i, q->normalColour);
  if (q->spieler.get()) colour(self, kQmDroneMaterialBase, q->secondColour);
  if (item < 0) return;
  colour(self, kQmDroneMaterialBase + item, q->highlightColour);
  const std::string line = item < kQmDroneButtons ? std::string("BEFEHL: ") + kLabels[item] : kLabels[item];
  SLstr<40> text;
  text = line;
  SL_call(q, slot_quickmenu_infoMeldungDarstellen, *text.s());
}

void befehleAktivieren(o_quickmenu* q, int item) {
  GLqmDroneActivate(q, item, fB_sigquery(kSigFire) != 0 || fB_sigquery(kSigFire2) != 0);
}

void updateMaterials(o_qmenu_drohne* self, const o_quickmenu* q) {
  const o_drohne_defs* d = droneOfMenu(q);
  if (!d) return;
  const float pools[6][2] = {{float(d->a_plasma), float(d->a_plasma_max)},
                             {float(d->p_plasma), float(d->p_plasma_max)},
                             {float(d->ez), float(d->ez_max)},
                             {float(d->lenkraketen), kRocketStock},
                             {float(d->raketen), kRocketStock},
                             {0, kRocketStock}};
  // A maximum of 0 counts as empty, which avoids the division; 30 of 120 gives 0.25, and a pool
  // above its maximum is cut to 1.
  for (int i = 0; i < 6; ++i)
    self->balkenAnteil[i] = pools[i][1] > 0 ? std::clamp(pools[i][0] / pools[i][1], 0.0f, 1.0f) : 0;
}

// The fade value is the panel figure's time: it opens at 0.5 and folds away toward 1.1667, as the other panels.
void showPanelAt(o_qmenu_drohne* self, float alpha) {
  self->alpha = alpha;
  // w8 is an integer word that carries the float's bits; a plain assignment would turn 0.5 into 0.
  self->w8 = std::bit_cast<int32_t>(alpha);
}

void s1_qmenu_drohne_start(o_qmenu_drohne* self) {
  o_quickmenu* q = menuOf(self);
  // The calls below use q unchecked, so a panel whose menu is gone has to stop here.
  if (!q) {
    SL_die(self);
    SL_exit();
  }
  updateMaterials(self, q);
  showPanelAt(self, toward(self->alpha, kShownAlpha, self->fadeRate * droneintern::dt()));
  self->item = materialAbfragen(self);
  aktiveFarbenSetzen(self, q, self->item);
  befehleAktivieren(q, self->item);
}

void s1_qmenu_drohne_death(o_qmenu_drohne* self) {
  showPanelAt(self, toward(self->alpha, kGoneAlpha, self->fadeRate * droneintern::dt()));
  if (self->alpha >= kGoneAlpha) SL_die(self);
}

// ---------------------------------------------------------------- the time bar and the icon

o_qm_drohne_balken* fA_qm_drohne_balken__666init(o_qm_drohne_balken* self) {
  self->model = kBarModel;
  self->position = {-1.04f, 0.555f, 1.1f};
  self->scale = {kQmBarLength, kQmBarLength, 0};
  return self;
}

const o_mutterschiff* motherShip() {
  const o_levelTest* l = droneintern::levelTest();
  TXslObject* s = l ? l->motherShip.get() : nullptr;
  return s && GLslcppObjectIsA(s, "mutterschiff") ? static_cast<const o_mutterschiff*>(s) : nullptr;
}

void s1_qm_drohne_balken_start(o_qm_drohne_balken* self) {
  const o_levelTest* l = droneintern::levelTest();
  const o_drohne_defs* d = l ? GLdroneOf(GLplayerLocal(const_cast<o_levelTest*>(l))) : nullptr;
  if (d) {
    // The bar goes from green to red as the time runs down: 45 of 60 gives {0.25, 0.75, 0} and a
    // length of 0.15.
    const float t = d->einsatzdauer;
    self->farbe = {1 - t / kQmBarFullTime, t / kQmBarFullTime, 0};
    self->rot = 0;
    // Cleared while a drone is there, so the next wait is measured against its own maximum.
    self->volleWartezeit = 0;
    if (t > 0 && t < kQmBarFullTime + 1) self->laenge = t / kQmBarFullTime * kQmBarLength;
    // Has to follow the line above: at 60.5 that one gives 0.2017, and this brings it back to 0.2.
    if (t > kQmBarFullTime) self->laenge = kQmBarLength;
  } else {
    self->farbe = {1, 0, 0};
    self->rot = 1;
    const o_mutterschiff* ship = motherShip();
    const float wait = ship ? ship->wartezeit : 0;
    if (wait > 0) {
      // The longest wait seen stands for the whole one: first seen at 40 the bar is empty, at 10
      // it is 0.15 long. As wait is above 0, the divisor is too.
      self->volleWartezeit = std::max(self->volleWartezeit, wait);
      self->laenge = kQmBarLength - wait / self->volleWartezeit * kQmBarLength;
    } else if (ship) {
      self->rot = 0;
      self->farbe = {0.8f, 0.3f, 0};
    }
  }
  self->scale.x = self->laenge;
  colour(self, 0, self->farbe);
}

o_quickmenue_drohne* fA_quickmenue_drohne__666init(o_quickmenue_drohne* self) {
  self->model = kIconModel;
  self->position = {-0.976f, 0.45f, 1.1f};
  self->scale = {0.32f, 0.32f, 0.32f};
  self->balken = SL_newByName("qm_drohne_balken");
  return self;
}

// The icon created the bar, so it ends it as well, unless the bar has already gone.
void fB_quickmenue_drohne__666exit(o_quickmenue_drohne* self) {
  if (TXslObject* bar = self->balken.get()) SL_die(bar);
}

void s1_quickmenue_drohne_start(o_quickmenue_drohne* self) {
  auto* bar = static_cast<o_qm_drohne_balken*>(self->balken.get());
  // The bar's own step sets rot anew, so the flag is applied again right before the colour is
  // taken from it.
  if (bar && self->flag) bar->rot = 1;
  self->farbe = bar && bar->rot ? CXvec3{1, 0, 0} : CXvec3{0, 1, 0};
  colour(self, 0, self->farbe);
}

// Must alternate with the method that switches on again: a second call in a row would save 10 as
// the old x and lose the real place.
void fB_quickmenue_drohne_im_esc_menu_abschalten(o_quickmenue_drohne* self) {
  auto* bar = static_cast<o_base_nocam*>(self->balken.get());
  self->versteckX = self->position.x;
  self->position.x = 10;
  if (bar) {
    self->balkenVersteckX = bar->position.x;
    bar->position.x = 10;
  }
}
void fB_quickmenue_drohne_im_esc_menu_wieder_einschalten(o_quickmenue_drohne* self) {
  self->position.x = self->versteckX;
  if (auto* bar = static_cast<o_base_nocam*>(self->balken.get())) bar->position.x = self->balkenVersteckX;
}

}  // namespace

// The latch is set when a command goes out, not when fire goes down. Holding fire on empty space
// and sliding onto ANGRIFF sends 23 once; sliding on to WARTEN! then sends nothing until fire is
// released.
void GLqmDroneActivate(o_quickmenu* q, int item, bool fire) {
  if (!q) return;
  if (!fire) {
    q->pressLatch = 0;
    return;
  }
  const int command = GLqmDroneCommand(item);
  if (!q->spieler.get() || q->pressLatch || command == 0) return;
  q->pressLatch = 1;
  SL_call(q, slot_quickmenu_klickSoundAbspielen);
  fC_befehlAnDieDrohne(q->spieler.get(), command);
}

int GLqmDroneCommand(int item) { return item >= 0 && item < kQmDroneButtons ? kCommands[item] : 0; }
const char* GLqmDroneLabel(int item) { return item >= 0 && item < kQmDroneItems ? kLabels[item] : ""; }

void SLregisterDroneQuickMenus() {
  if (GLslcppClassFind(GLcrc32("qmenu_drohne"))) return;
  SLclass<o_qmenu_drohne, o_base_nocam_material>("qmenu_drohne", 8)
      .init<&fB_qmenu_drohne__666init>()
      .state<nullptr, &s1_qmenu_drohne_start>("start")
      .state<nullptr, &s1_qmenu_drohne_death>("death")
      .fields(&o_qmenu_drohne::quickmenu)
      .add();
  SLclass<o_qm_drohne_balken, o_base_nocam_material>("qm_drohne_balken", 8)
      .init<&fA_qm_drohne_balken__666init>()
      .state<nullptr, &s1_qm_drohne_balken_start>("start")
      .add();
  SLclass<o_quickmenue_drohne, o_base_nocam_material>("quickmenue_drohne", 8)
      .init<&fA_quickmenue_drohne__666init>()
      .exit<&fB_quickmenue_drohne__666exit>()
      .method<&fB_quickmenue_drohne_im_esc_menu_abschalten>(slot_quickmenue_drohne_im_esc_menu_abschalten)
      .method<&fB_quickmenue_drohne_im_esc_menu_wieder_einschalten>(
          slot_quickmenue_drohne_im_esc_menu_wieder_einschalten)
      .state<nullptr, &s1_quickmenue_drohne_start>("start")
      .fields(&o_quickmenue_drohne::balken)
      .add();
}
