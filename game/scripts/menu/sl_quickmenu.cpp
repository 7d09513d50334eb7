// The quick menu's controller: refreshes the status display at most 20 times a second and only where a value
// changed, keeps the message list and its info line, opens and closes the panels with the quick-menu key, finds
// the panel material under the cursor and plays the click.
#include "game/scripts/menu/sl_quickmenu.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/xcrc32.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/drone/sl_drohnenkopf.h"
#include "game/scripts/drone/sl_qmenu_drohne.h"
#include "game/scripts/menu/sl_goal_screens.h"
#include "game/scripts/menu/sl_menu_scene.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/menu/sl_qmenu_panels.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/world/sl_func_support.h"
#include "game/scripts/world/sl_world.h"
#include "model/xspr3_line.h"
#include "render/xdxhelp.h"
#include "render/xrender_entries.h"

namespace sl_quickmenu {
namespace {

// Drives the quick menu as an object with two states. In start it opens or closes the panels at
// each update by the flag offen; at a lower rate it copies the player's values into werte,
// repaints what differs from gezeichnet and stores the panel material under the cursor in
// cursorMaterial, which the panels read. Messages and one replaceable info line share the list
// meldungen, and infoZeile tells whether the last entry is the info line. In inactive the object
// only waits, hidden, until the in-game menu closes. The picture, colour and bar calculations near
// the end also serve the panels.
constexpr CXvec3 kGreen{0, 1, 0}, kBlack{0, 0, 0}, kRed{1, 0, 0};
// Keeps the low 14 bits of a counter before its digits are taken.
constexpr int kMaskedValue = 16383;
constexpr int kInfoPadding = 3;  // lines before the info line, so the four shown end with it
constexpr float kGoalX = 68, kGoalY = 264;

o_player_beine* playerOf(const o_quickmenu* self) {
  TXslObject* p = self->spieler.get();
  return p && GLslcppObjectIsA(p, "player_beine") ? static_cast<o_player_beine*>(p) : nullptr;
}
o_quelmWeapon* weaponOf(const o_player_beine* p) {
  TXslObject* w = p ? p->waffe.get() : nullptr;
  return w && GLslcppObjectIsA(w, "quelmWeapon") ? static_cast<o_quelmWeapon*>(w) : nullptr;
}
// Gives 10 for a missing player, a weapon out of range or a stored size below 1. The result is
// therefore at least 1, which the division in checkNewValues needs.
int clipSize(const o_player_beine* p, int weapon) {
  const int n = p && weapon >= 0 && weapon < kPlayerWeapons ? p->nachladen[weapon] : 0;
  return n < 1 ? 10 : n;
}
// The German sheet has the texture number after the other one. The language is read at each call,
// so digits drawn after a change use the new sheet.
uint32_t sheet() {
  const o_options* o = GLoptionsObject();
  return kQmSheet + (o && o->germanTexts ? 1 : 0);
}
void setColour(o_quickmenu* self, int material, const CXvec3& c) {
  r_vector v{c.x, c.y, c.z};
  SL_call(self, slot_nocam_setcolor, material, v);
}
void setRect(o_quickmenu* self, int material, uint32_t texture, const r_qmRect& r, int size) {
  SL_call(self, slot_nocam_settexture, material, texture, int(r.x0), int(r.y0), int(r.x1), int(r.y1), size, size);
}
// Paints the four digits and the bar of an area alike, also for the areas whose bar is never given
// a length.
void colourArea(o_quickmenu* self, int area, const CXvec3& c) {
  for (int d = 0; d < 4; ++d) setColour(self, GLqmDigitMaterial(area, d), c);
  setColour(self, GLqmBarMaterial(area), c);
}
// When the maximum is 0 or less there is no grade, and the area keeps the colour it had.
void gradeArea(o_quickmenu* self, int area, float value, float max) {
  CXvec3 c;
  if (GLqmColourGrade(value, max, c)) colourArea(self, area, c);
}
void die(TXslObject* o) {
  if (o) SL_die(o);
}
// Moves a panel to its closing state (it goes by itself).
void close(SLref<>& panel) {
  if (TXslObject* o = panel.get()) SL_stateset(o, GLcrc32("death"));
}
// Moves the object out of view sideways and does not end it, so it can be brought back by setting
// x to 0 again.
void hide(TXslObject* o) {
  if (o && GLslcppObjectIsA(o, "base_nocam")) static_cast<o_base_nocam*>(o)->position.x = 10.0f;
}
// Hands the menu over as a TXslObject pointer, the type that the panels' init functions take, so
// that SL_newByName gets this argument type and not the derived one.
TXslObject* self_(o_quickmenu* self) { return self; }

// ---------------------------------------------------------------- construction

o_quickmenu* fB_quickmenu__666init(o_quickmenu* self, TXslObject* player) {
  self->scale = {1, 1, 1};
  self->spieler = player;
  self->model = GLmenuModel(kQmModel);
  // The materials must be there before the colours and alphas are set; defaultAlphaSetzen walks
  // the list of materials and would find it empty.
  SL_call(self, slot_quickmenu_materialienEinfuegen);
  SL_call(self, slot_quickmenu_ziffernDefinieren);
  // The colours come before defaultFarbenSetzen, which paints all areas with normalColour.
  self->normalColour = kGreen;
  self->secondColour = {1.0f, 0.2f, 0.2f};
  self->highlightColour = {1.0f, 1.0f, 0.705f};
  SL_call(self, slot_quickmenu_defaultFarbenSetzen);
  SL_call(self, slot_quickmenu_defaultAlphaSetzen);
  self->scale = {kQmScale, kQmScale, kQmScaleZ};
  self->position = {0, 0, kQmDepth};
  // The drone's command panel shares the others' place; its figure lays its fields out where the others leave room.
  self->drohnenPosition = {0, 0, kQmDepth - 0.00036f};
  // Marks all values as not yet drawn, so the first refresh paints the display.
  SL_call(self, slot_quickmenu_alteProjektileResetten);
  self->optionen = GLoptionsObject();
  return self;
}

void fB_quickmenu__666exit(o_quickmenu* self) {
  die(self->cursor.get());
  die(self->goal.get());
  // Only the cursor and the goal display are ended above. For the others the reference is dropped;
  // the panels notice by themselves that their owner has gone.
  for (SLref<>* r : {&self->cursor, &self->waffen, &self->games, &self->moerser, &self->drohne, &self->meldung,
                     &self->links, &self->rechts, &self->goal, &self->drohnenStatus, &self->optionen, &self->absender})
    *r = nullptr;
  self->meldungen.clear();
}

// Each area has four digits and a bar, and the weapon picture is one material more. Colours,
// textures and alphas are later set by these same keys.
void fB_quickmenu_materialienEinfuegen(o_quickmenu* self) {
  for (int area = 0; area < kQmAreas; ++area) {
    for (int d = 0; d < 4; ++d) SL_call(self, slot_nocam_addmaterial, GLqmDigitMaterial(area, d));
    SL_call(self, slot_nocam_addmaterial, GLqmBarMaterial(area));
  }
  SL_call(self, slot_nocam_addmaterial, kQmWeaponPictureMaterial);
}

// Lays out the cells of both digit rows on the sheet. Digit i is in cell i + 1, because entry 10
// takes the cell at the left edge: a small 3 covers x 40 to 49, a large 3 covers x 64 to 79.
void fB_quickmenu_ziffernDefinieren(o_quickmenu* self) {
  for (int i = 0; i < 10; ++i) {
    self->ziffernKlein[i] = {10 + 10 * i, 182, 19 + 10 * i, 195};
    self->ziffernGross[i] = {16 + 16 * i, 196, 31 + 16 * i, 222};
  }
  self->ziffernKlein[10] = {0, 182, 9, 195};
  self->ziffernGross[10] = {0, 196, 15, 222};
}

void fB_quickmenu_defaultFarbenSetzen(o_quickmenu* self) {
  for (int area = 0; area < kQmAreas; ++area) colourArea(self, area, self->normalColour);
  setColour(self, kQmWeaponPictureMaterial, self->normalColour);
}
// Goes through the list of materials instead of the areas, so materials added elsewhere to this
// object are set to full alpha too.
void fB_quickmenu_defaultAlphaSetzen(o_quickmenu* self) {
  for (int i = 0; i < self->materials.size(); ++i)
    SL_call(self, slot_nocam_setalpha, int(self->materials[i].material.key), 1.0f);
}

// Sets the record of what is drawn to -1. A value that is not -1 then differs from it and is
// painted at the next updateMaterials.
void fB_quickmenu_alteProjektileResetten(o_quickmenu* self) {
  r_qmWerte& g = self->gezeichnet;
  g.gesundheit = g.schild = g.magazine = g.schuesse = g.waffe = g.projektil = -1;
  for (int i = 0; i < kQmAmmoCounters; ++i) g.munition[i] = -1;
  for (int i = 0; i < kQmProjectileCounters; ++i) g.projektile[i] = -1;
}

// ---------------------------------------------------------------- values

void fB_quickmenu_checkNewValues(o_quickmenu* self) {
  const o_player_beine* p = playerOf(self);
  // Without a player werte keeps its last contents, and updateMaterials, which makes the same
  // test, draws nothing.
  if (!p) return;
  const o_quelmWeapon* w = weaponOf(p);
  r_qmWerte& v = self->werte;
  v.gesundheit = p->a_plasma;
  v.schild = p->p_plasma;
  // No weapon in hand counts as weapon 0 and kind 0.
  v.waffe = w ? w->aktuelle_waffe : 0;
  v.projektil = w ? w->moerser_munition : 0;
  const int ammo = GLweaponAmmo(p, v.waffe, v.projektil, false);
  const int fired = w ? w->schuesse : 0;
  const int clip = clipSize(p, v.waffe);
  if (ammo <= 0) {
    v.magazine = v.schuesse = 0;
  } else if (v.waffe == 2 || v.waffe == 6) {
    v.magazine = 0;
    // Weapons 2 and 6 have no clips: the whole ammunition is shown as shots.
    v.schuesse = ammo;
  } else if (v.waffe == 7) {
    // Weapon 7 holds one round at a time. With 5 rounds and none fired it shows 4 in reserve and 1
    // ready; after the shot, until schuesse is 0 again, it shows 0 ready.
    v.magazine = ammo - 1;
    v.schuesse = fired == 0 ? 1 : 0;
  } else {
    // The 1 is taken off so that a full clip in the weapon counts as shots and not as a spare.
    // With clips of 10, 30 rounds and none fired give 2 clips and 10 shots, while 10 rounds give 0
    // clips and 10 shots.
    v.magazine = (ammo - 1) / clip;
    // In the last clip the remaining ammunition is itself the number of shots. Before that it is
    // the clip size less the shots fired: with 25 rounds, clips of 10 and 5 fired, 5 are left.
    v.schuesse = v.magazine > 0 ? clip - fired : ammo;
  }
  for (int i = 0; i < kQmAmmoCounters; ++i) v.munition[i] = GLweaponAmmo(p, i, v.projektil, false);
  // The display may have more counters than the player has launcher kinds; those beyond are 0 and
  // the player's array is not read there.
  for (int i = 0; i < kQmProjectileCounters; ++i) v.projektile[i] = i < kPlayerLauncherKinds ? p->projektile[i] : 0;
}

void fC_quickmenu_materialAktivieren(o_quickmenu* self, int area) {
  const r_qmWerte& v = self->werte;
  // Negative health and shield are shown as 0. Unclamped, -1 would pass the 14-bit mask as 16383
  // and appear as 6383.
  const int values[kQmAreas] = {std::max(0, int(v.gesundheit)), std::max(0, int(v.schild)), v.magazine, v.schuesse};
  // A number outside the areas, -1 from updateMaterials, asks for the weapon picture instead of
  // digits.
  if (area < 0 || area >= kQmAreas) {
    const uint32_t picture = GLqmWeaponPicture(v.waffe, v.projektil);
    const TXqmPicturePart t = GLqmPicturePart(picture, 64);
    SL_call(self, slot_nocam_settexture, int(kQmWeaponPictureMaterial), picture, t.x0, t.y0, t.x1, t.y1, t.width,
            t.height);
    return;
  }
  const std::vector<int> digits = GLqmDigitsOf(values[area]);
  // Health and shield use the large digits, clips and shots the small ones. This relies on health
  // and shield having the lowest area numbers.
  const auto& table = area <= kQmShield ? self->ziffernGross : self->ziffernKlein;
  for (int d = 0; d < 4; ++d)
    setRect(self, GLqmDigitMaterial(area, d), sheet(), table[digits[size_t(d)]], kQmSheetSize);
}

// Fetches the rectangle through the menu's slot and not from GLqmBarRect directly, so the slot's
// method decides how the bar looks.
void bar(o_quickmenu* self, int area, int value, int max) {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  SL_call(self, slot_quickmenu_balkenKoordinatenErzeugen, value, max, x0, y0, x1, y1);
  setRect(self, GLqmBarMaterial(area), sheet(), {x0, y0, x1, y1}, kQmSheetSize);
}

void fB_quickmenu_setHealthColor(o_quickmenu* self) {
  const o_player_beine* p = playerOf(self);
  // Without a player the maximum is 0, and gradeArea then leaves the colour alone.
  gradeArea(self, kQmHealth, float(std::max(0, int(self->werte.gesundheit))), p ? float(p->a_plasma_max) : 0);
}
void fB_quickmenu_setArmorColor(o_quickmenu* self) {
  const o_player_beine* p = playerOf(self);
  gradeArea(self, kQmShield, float(std::max(0, int(self->werte.schild))), p ? float(p->p_plasma_max) : 0);
}
void fB_quickmenu_setReloadColor(o_quickmenu* self) {
  const r_qmWerte& v = self->werte;
  // For no weapon and for weapons 2 and 6, which have no clips, the area is painted black.
  if (v.waffe == 0 || v.waffe == 2 || v.waffe == 6)
    colourArea(self, kQmClips, kBlack);
  else if (v.waffe == 7)
    gradeArea(self, kQmClips, float(v.magazine * 10), 100);
  else
    gradeArea(self, kQmClips, float(v.magazine), float(clipSize(playerOf(self), v.waffe)));
}
void fB_quickmenu_setAmmoColor(o_quickmenu* self) {
  const r_qmWerte& v = self->werte;
  if (v.waffe == 0)
    colourArea(self, kQmShots, kBlack);
  else if (v.waffe == 7)
    colourArea(self, kQmShots, v.schuesse > 0 ? kGreen : kRed);
  else
    gradeArea(self, kQmShots, float(v.schuesse), float(clipSize(playerOf(self), v.waffe)));
}

// Repaints only what differs from gezeichnet. For each area the digits are set first, then the
// colour; health and shield also get their bar.
void fB_quickmenu_updateMaterials(o_quickmenu* self) {
  const o_player_beine* p = playerOf(self);
  if (!p) return;
  r_qmWerte& v = self->werte;
  r_qmWerte& g = self->gezeichnet;
  if (v.gesundheit != g.gesundheit) {
    SL_call(self, slot_quickmenu_materialAktivieren, int(kQmHealth));
    SL_call(self, slot_quickmenu_setHealthColor);
    bar(self, kQmHealth, v.gesundheit, p->a_plasma_max);
  }
  if (v.schild != g.schild) {
    SL_call(self, slot_quickmenu_materialAktivieren, int(kQmShield));
    SL_call(self, slot_quickmenu_setArmorColor);
    bar(self, kQmShield, v.schild, p->p_plasma_max);
  }
  // The same number can need another colour with another weapon, so a change of weapon or kind
  // repaints clips and shots even if their values stayed equal.
  const bool weaponChanged = v.waffe != g.waffe || v.projektil != g.projektil;
  if (v.magazine != g.magazine || weaponChanged) {
    SL_call(self, slot_quickmenu_materialAktivieren, int(kQmClips));
    SL_call(self, slot_quickmenu_setReloadColor);
  }
  if (v.schuesse != g.schuesse || weaponChanged) {
    SL_call(self, slot_quickmenu_materialAktivieren, int(kQmShots));
    SL_call(self, slot_quickmenu_setAmmoColor);
  }
  if (weaponChanged) SL_call(self, slot_quickmenu_materialAktivieren, -1);
  // Comes last, since the comparisons above need the old record.
  g = v;
}

// Offers GLqmColourGrade through a slot. It returns 0 and leaves out as it was when the maximum is
// 0 or less.
int fD_quickmenu_farbeinstufung(o_quickmenu*, float value, float max, r_vector& out) {
  CXvec3 c;
  if (!GLqmColourGrade(value, max, c)) return 0;
  out = {c.x, c.y, c.z};
  return 1;
}

void fH_quickmenu_balkenKoordinatenErzeugen(o_quickmenu*, int value, int max, int& x0, int& y0, int& x1, int& y1) {
  const r_qmRect r = GLqmBarRect(value, max);
  x0 = r.x0, y0 = r.y0, x1 = r.x1, y1 = r.y1;
}

// ---------------------------------------------------------------- messages

void trimMessages(o_quickmenu* self) {
  while (self->meldungen.size() > kQmMessages) self->meldungen.remove(0);
}
// A message line, cut to its length, held outside the script arena (growing the list may move the arena).
SLstr<kQmMessageChars> lineOf(std::string_view text) {
  SLstr<kQmMessageChars> line;
  line = std::string(text.substr(0, kQmMessageChars));
  return line;
}
void appendLine(o_quickmenu* self, std::string_view text) {
  const SLstr<kQmMessageChars> line = lineOf(text);
  self->meldungen.push() = line;
  trimMessages(self);
}
void replaceLast(o_quickmenu* self, std::string_view text) {
  // Needs a list that is not empty, since the index would be -1 otherwise. Both callers check the
  // size first.
  self->meldungen[self->meldungen.size() - 1] = lineOf(text);
}
// Renews the stay of the message panel if there is one. It may then close no sooner than 2 after
// this moment.
void stampMessagePanel(o_quickmenu* self) {
  if (TXslObject* m = self->meldung.get(); m && GLslcppObjectIsA(m, "qmenu_parent"))
    static_cast<o_qmenu_parent*>(m)->zeigeZeit = GLfuncLevelTime();
}

void fD_quickmenu_textMeldungHinzufuegen(o_quickmenu* self, TXslString& text, TXslObject* sender) {
  // Comes before the stamp, because the panel may not exist yet and the stamp would then be lost.
  SL_call(self, slot_quickmenu_switchQMMeldungOn);
  const std::string line(SL_strview(&text));
  // An empty message still enters the list but does not keep the panel up any longer.
  if (!line.empty()) stampMessagePanel(self);
  // A real message takes the pending info line's place and so is no info line any more.
  if (self->infoZeile && self->meldungen.size() > 0) {
    replaceLast(self, line);
    self->infoZeile = 0;
  } else {
    appendLine(self, line);
  }
  self->absender = sender;
  // A message from the drone also shows the drone's picture on the left, chosen by its present
  // weapons and head.
  if (sender && GLslcppObjectIsA(sender, "drohne")) {
    int picture = 0;
    SL_call(self, slot_quickmenu_drohnenBitnummerAufgrundDerWaffenErmitteln, picture);
    SL_call(self, slot_quickmenu_showQMLinksPic2, picture);
  }
}

void fC_quickmenu_infoMeldungDarstellen(o_quickmenu* self, TXslString& text) {
  const std::string line(SL_strview(&text));
  // The panels send the info line again at each update while the cursor is on a choice. Replacing
  // the pending one keeps the list from growing.
  if (self->infoZeile && self->meldungen.size() > 0) {
    replaceLast(self, line);
    return;
  }
  // The info line goes after the newest message (never over it), so closing the menu removes only the info line.
  while (self->meldungen.size() < kInfoPadding) appendLine(self, "");
  // Set after the append, so the flag means that the last entry is the info line. The functions
  // that replace or drop it rely on this.
  appendLine(self, line);
  self->infoZeile = 1;
}

void dropInfoLine(o_quickmenu* self) {
  // The last entry may be removed only while the flag is set; otherwise the menu's closing would
  // delete a real message.
  if (!self->infoZeile) return;
  self->infoZeile = 0;
  if (self->meldungen.size() > 0) self->meldungen.remove(self->meldungen.size() - 1);
}

// The message lines scroll away by the message panel's own closing; nothing else empties them.
void fB_quickmenu_automatischLeereMeldungGenerierenWennzeitReif(o_quickmenu*) {}

// Packs the equipment into one number for GLqmDronePicture: the weapon bits below, the kind of
// head from bit 3 up. Weapons 2 and head 1 give 2 + 8 = 10. Without a drone the number is 0, which
// has a picture of its own.
void fC_quickmenu_drohnenBitnummerAufgrundDerWaffenErmitteln(o_quickmenu* self, int& picture) {
  const o_drohne_defs* d = GLdroneOf(self->spieler.get());
  int value = 0;
  if (d) {
    const TXslObject* head = d->kopf.get();
    const int headKind = head && GLslcppObjectIsA(head, "drohnenkopf_defs")
                             ? static_cast<const o_drohnenkopf_defs*>(head)->kopfbestueckung
                             : 0;
    value = d->waffenbestueckung | (headKind << 3);
  }
  picture = int(GLqmDronePicture(value));
}

// ---------------------------------------------------------------- goodie pictures

int fC_quickmenu_getMenuBitFromGoodie(o_quickmenu*, int model) { return int(GLqmGoodiePicture(uint32_t(model))); }

// Renews the stay before setting the picture, so a panel that is already closing returns to start.
// The cast has no class test: only the left and right panels may be passed.
void showPicture(o_quickmenu* self, SLref<>& panel, int picture) {
  if (TXslObject* o = panel.get()) {
    auto* p = static_cast<o_qmenu_parent*>(o);
    p->zeigeZeit = GLfuncLevelTime();
    SL_call(o, slot_qmenu_item_showGoodie, picture);
  }
  (void)self;
}
void fC_quickmenu_showQMLinksPic(o_quickmenu* self, int picture) {
  // Must be set before the call below, which opens nothing without it. Afterwards opening the
  // quick menu brings the left panel up as well.
  self->linksErlaubt = 1;
  SL_call(self, slot_quickmenu_switchQMLinksOn);
  showPicture(self, self->links, picture);
}
void fC_quickmenu_showQMLinksPic2(o_quickmenu* self, int picture) { fC_quickmenu_showQMLinksPic(self, picture); }

// A speaker's portrait: the left panel shows it (0 shows none) and stays until `until` (level time); the message
// lines are emptied so that the subtitles stand alone.
void showPortrait(o_quickmenu* self, int portrait, float until) {
  // This also stamps the left panel with the present time; the stamp is replaced below, so the
  // order matters.
  SL_call(self, slot_quickmenu_showQMLinksPic, portrait);
  self->meldungen.clear();
  self->infoZeile = 0;
  // The panel adds its stay of 2 to the stamp, so the stay is taken off here. For an end at 30 the
  // stamp is 28, and the panel may close once the level time is above 30.
  if (TXslObject* links = self->links.get(); links && GLslcppObjectIsA(links, "qmenu_parent"))
    static_cast<o_qmenu_parent*>(links)->zeigeZeit = until - kQmLeftStays;
}
// The dialog is over: the lines go and the panels may close at once.
void closeOverlay(o_quickmenu* self) {
  self->meldungen.clear();
  self->infoZeile = 0;
  // Puts the stamp back by a full stay, so ausschaltenErlaubt agrees as soon as the level time
  // moves on. While the quick menu is open the panels stay nevertheless.
  for (SLref<>* panel : {&self->links, &self->meldung})
    if (TXslObject* o = panel->get(); o && GLslcppObjectIsA(o, "qmenu_parent"))
      static_cast<o_qmenu_parent*>(o)->zeigeZeit = GLfuncLevelTime() - kQmLeftStays;
}
void fC_quickmenu_showRechtsPic(o_quickmenu* self, int picture) {
  // As on the left side, the permission has to be there before switchQMRechtsOn is called.
  self->rechtsErlaubt = 1;
  SL_call(self, slot_quickmenu_switchQMRechtsOn);
  showPicture(self, self->rechts, picture);
}
void fC_quickmenu_showGotGoodie(o_quickmenu* self, int model) {
  const int picture = SL_call(self, slot_quickmenu_getMenuBitFromGoodie, model);
  // A model without a picture in the table shows nothing, and the left panel keeps what it has.
  if (picture != int(kQmNoPicture)) SL_call(self, slot_quickmenu_showQMLinksPic, picture);
}
// Counterpart of showGotGoodie: what was used appears on the right, what was found on the left.
void fC_quickmenu_showUsedGoodie(o_quickmenu* self, int model) {
  const int picture = SL_call(self, slot_quickmenu_getMenuBitFromGoodie, model);
  if (picture != int(kQmNoPicture)) fC_quickmenu_showRechtsPic(self, picture);
}

// ---------------------------------------------------------------- picking

o_camera* firstCamera() {
  // The enumeration ends at null; the first camera found is the one used.
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "camera")) return static_cast<o_camera*>(o);
  return nullptr;
}

// The material of a panel model under the cursor: the ray from the eye through the cursor, in the panel's frame.
int pick(const o_quickmenu* self, const o_base_nocam* panel) {
  const TXslObject* c = self->cursor.get();
  if (!c || !panel || panel->model == 0 || !GLmenuModel(uint32_t(panel->model)) || !firstCamera()) return 0;
  const CXvec3 at = static_cast<const o_base_nocam*>(c)->position;
  // The cursor must be in front of the eye; this also keeps the next line from dividing by 0.
  if (at.z <= 0) return 0;
  // Lengthens the ray to a depth of 2, so that it passes through the panels. A cursor at 0.1,
  // 0.05, 0.4 gives a factor of 5 and an end at 0.5, 0.25, 2.
  const float reach = 2.0f / at.z;
  const CXvec3 end{at.x * reach, at.y * reach, at.z * reach};
  // Undoes the panel's position and scale on both ends of the ray. An axis with scale 0 is taken
  // as 1, since it cannot be divided by.
  auto local = [panel](const CXvec3& v) {
    const CXvec3& s = panel->scale;
    return CXvec3{(v.x - panel->position.x) / (s.x != 0 ? s.x : 1), (v.y - panel->position.y) / (s.y != 0 ? s.y : 1),
                  (v.z - panel->position.z) / (s.z != 0 ? s.z : 1)};
  };
  // The ray is already in the panel's own frame, so the model must not be transformed again.
  CXmatTransform3 identity;
  identity.init(CXmat4::_I, nullptr);
  // The test uses the panel's present animation time, read from the bits in w8, so it meets the
  // sprites where they stand at that moment.
  return int(GLspr3CDlineSpriteMaterial(unsigned(panel->model), std::bit_cast<float>(panel->w8), identity,
                                        local({0, 0, 0}), local(end), 0, nullptr));
}

// Tests a model at a given animation time without a panel object: a temporary one takes the menu's
// place and scale and goes through the same pick.
void fE_quickmenu_materialFuerBitErmitteln(o_quickmenu* self, int model, float time, int& material) {
  o_base_nocam probe{};
  probe.model = model;
  probe.w8 = std::bit_cast<int32_t>(time);
  probe.position = self->position;
  probe.scale = self->scale;
  material = pick(self, &probe);
}

void fB_quickmenu_materialErmitteln(o_quickmenu* self) {
  // Cleared first, so that a cursor moved off all panels does not leave the old material, and with
  // it the old choice, in force.
  self->cursorMaterial = 0;
  // The order decides when panels overlap: the first one with a hit wins.
  for (SLref<>* r : {&self->waffen, &self->moerser, &self->drohne, &self->games}) {
    const TXslObject* o = r->get();
    if (!o || !GLslcppObjectIsA(o, "base_nocam")) continue;
    if (const int m = pick(self, static_cast<const o_base_nocam*>(o))) {
      self->cursorMaterial = m;
      return;
    }
  }
}

// Allows the launcher and drone panels only while there is a cursor. It runs in the slower part of
// start, so these two may open a little later than the weapon panel.
void fB_quickmenu_menusAufgrundDerMausEinAusschalten(o_quickmenu* self) {
  const int allowed = self->cursor.get() ? 1 : 0;
  self->moerserErlaubt = allowed;
  self->drohneErlaubt = allowed;
}

void fB_quickmenu_klickSoundAbspielen(o_quickmenu* self) {
  ++self->klicks;
  const o_player_beine* p = playerOf(self);
  r_vector at{0, 0, 0};
  // The click sounds at the player's place; without a player it stays at the origin.
  if (p) at = {p->position.x, p->position.y, p->position.z};
  call_fF_world_insertSound(int(kQmClickSound), kQmClickVolume, at, 0);
}

// ---------------------------------------------------------------- panels on and off

void open(o_quickmenu* self, SLref<>& panel, const char* className) {
  if (panel.get()) {
    // Calls a closing panel back instead of making a second one. As this runs at each update while
    // the menu is open, a panel already in start is left alone.
    if (panel.get()->stateCrc != kSlStartCrc) SL_stateset(panel.get(), kSlStartCrc);
    return;
  }
  panel = SL_newByName(className, self_(self));
}

void fB_quickmenu_switchCursorOn(o_quickmenu* self) {
  if (self->cursor.get()) return;
  self->cursor = SL_newByName("qmenu_cursor", self_(self));
  // Ends an old goal display before its reference is overwritten, as nothing here could reach it
  // afterwards.
  die(self->goal.get());
  self->goal = SL_newByName<float, float>("quickmenue_goal", kGoalX, kGoalY);
}
void fB_quickmenu_turnCursorOff(o_quickmenu* self) {
  die(self->cursor.get());
  self->cursor = nullptr;
  die(self->goal.get());
  self->goal = nullptr;
}
void fB_quickmenu_switchQMWaffenOn(o_quickmenu* self) { open(self, self->waffen, "qmenu_waffen"); }
void fB_quickmenu_switchQMWaffenOff(o_quickmenu* self) { close(self->waffen); }
void fB_quickmenu_switchQMDrohneOn(o_quickmenu* self) {
  if (!self->drohneErlaubt || !GLdroneOf(self->spieler.get())) return;
  // An existing drone panel is left as it is; unlike with open, its state is not set back to
  // start.
  if (self->drohne.get()) return;
  self->drohne = SL_newByName("qmenu_drohne", self_(self));
  if (auto* d = static_cast<o_base_nocam*>(self->drohne.get())) {
    // The drone panel has its own place, stored at init, so it is set here for the new object.
    d->position = self->drohnenPosition;
    d->scale = self->scale;
  }
}
void fB_quickmenu_switchQMDrohneOff(o_quickmenu* self) { close(self->drohne); }
// The game panel is never opened from the quick menu.
void fB_quickmenu_switchQMGamesOn(o_quickmenu*) {}
void fB_quickmenu_switchQMGamesOff(o_quickmenu* self) { close(self->games); }
void fB_quickmenu_switchQMMoerserOn(o_quickmenu* self) {
  const o_player_beine* p = playerOf(self);
  // The launcher panel needs both the permission tied to the cursor and weapon 7 among the
  // player's weapons.
  if (!self->moerserErlaubt || !p || !p->waffe_vorhanden[7]) return;
  open(self, self->moerser, "qmenu_moerser");
}
void fB_quickmenu_switchQMMoerserOff(o_quickmenu* self) { close(self->moerser); }
void fB_quickmenu_switchQMMeldungOn2(o_quickmenu* self) { open(self, self->meldung, "qmenu_item_meldung"); }
void fB_quickmenu_switchQMMeldungOn(o_quickmenu* self) {
  SL_call(self, slot_quickmenu_switchQMMeldungOn2);
  // Called at each update while the menu is open, so the panel's stay starts to run only when the
  // menu closes.
  if (self->offen) stampMessagePanel(self);
}
void fB_quickmenu_switchQMMeldungOff(o_quickmenu* self) { close(self->meldung); }
void fB_quickmenu_switchQMLinksOn2(o_quickmenu* self) { open(self, self->links, "qmenu_item_links"); }
void fB_quickmenu_switchQMLinksOn(o_quickmenu* self) {
  if (self->linksErlaubt) SL_call(self, slot_quickmenu_switchQMLinksOn2);
}
void fB_quickmenu_switchQMLinksOff(o_quickmenu* self) { close(self->links); }
void fB_quickmenu_switchQMRechtsOn(o_quickmenu* self) {
  if (self->rechtsErlaubt) open(self, self->rechts, "qmenu_item_rechts");
}
void fB_quickmenu_switchQMRechtsOff(o_quickmenu* self) { close(self->rechts); }

void fB_quickmenu_quickmenuDrohneEinschalten(o_quickmenu* self) {
  // The refresh calls this again and again; the status object is made once, as soon as there is a
  // drone.
  if (self->drohnenStatus.get() || !GLdroneOf(self->spieler.get())) return;
  self->drohnenStatus = SL_newByName("quickmenue_drohne");
  auto* icon = static_cast<o_quickmenue_drohne*>(self->drohnenStatus.get());
  if (!icon) return;
  // Moves the icon and its bar deeper by one common factor, so they keep their depths in
  // proportion. In a narrow view this makes them take up no more of the width than in a 90 degree
  // view.
  const float deeper = GLqmViewDepthFactor(firstCamera());
  icon->position.z *= deeper;
  if (auto* bar = static_cast<o_base_nocam*>(icon->balken.get())) bar->position.z *= deeper;
}

// ---------------------------------------------------------------- the in-game menu

void fB_quickmenu_qm_aus_esc_menu_abschalten(o_quickmenu* self) {
  // The choice panels are closed here directly, because the state start, which would do it, no
  // longer runs once the object is inactive.
  self->offen = 0;
  SL_call(self, slot_quickmenu_turnCursorOff);
  for (SLref<>* r : {&self->waffen, &self->drohne, &self->games, &self->moerser}) close(*r);
  // The small panels are moved out of view, not closed, so that their pictures can return with the
  // menu.
  for (SLref<>* r : {&self->meldung, &self->links, &self->rechts}) hide(r->get());
  // The message output writes only while this x is 0, so the move also silences the lines.
  self->position.x = 10.0f;
  if (TXslObject* d = self->drohnenStatus.get(); d && GLslcppObjectIsA(d, "quickmenue_drohne"))
    SL_call(d, slot_quickmenue_drohne_im_esc_menu_abschalten);
  SL_stateset(self, GLcrc32("inactive"));
}
// Undoes the hiding by setting x back to 0. The choice panels and the cursor are not made here;
// start does that if the menu is open.
void fB_quickmenu_qm_aus_esc_menu_wieder_einschalten(o_quickmenu* self) {
  self->position.x = 0;
  for (SLref<>* r : {&self->meldung, &self->links, &self->rechts})
    if (TXslObject* o = r->get(); o && GLslcppObjectIsA(o, "base_nocam")) static_cast<o_base_nocam*>(o)->position.x = 0;
  if (TXslObject* d = self->drohnenStatus.get(); d && GLslcppObjectIsA(d, "quickmenue_drohne"))
    SL_call(d, slot_quickmenue_drohne_im_esc_menu_wieder_einschalten);
  SL_stateset(self, kSlStartCrc);
}

// ---------------------------------------------------------------- states

void s1_quickmenu_start(o_quickmenu* self) {
  if (!self->spieler.get()) {
    SL_die(self);
    SL_exit();
  }
  // Set at each update before the flag is read, so a menu marked as permanently open cannot be
  // closed by clearing offen.
  if (self->immerOffen) self->offen = 1;
  if (self->offen) {
    // These calls repeat at each update. They do no harm when a panel is already there, since each
    // switch checks for an existing object or for a missing permission.
    for (auto slot :
         {slot_quickmenu_switchCursorOn, slot_quickmenu_switchQMWaffenOn, slot_quickmenu_switchQMDrohneOn,
          slot_quickmenu_switchQMGamesOn, slot_quickmenu_switchQMMoerserOn, slot_quickmenu_switchQMMeldungOn,
          slot_quickmenu_switchQMLinksOn, slot_quickmenu_switchQMRechtsOn})
      SL_call(self, slot);
  } else {
    for (auto slot : {slot_quickmenu_turnCursorOff, slot_quickmenu_switchQMWaffenOff, slot_quickmenu_switchQMDrohneOff,
                      slot_quickmenu_switchQMGamesOff, slot_quickmenu_switchQMMoerserOff})
      SL_call(self, slot);
    // Runs at each update while the menu is shut and does nothing once the line has gone.
    dropInfoLine(self);
  }
  // The small addition lets a time count that is short of the limit only through rounding of the
  // summed updates.
  if (self->stateTime + 1e-5f < kQmRefresh) return;
  self->stateTime = 0;
  // The order counts: the values are collected before they are painted. The material found here is
  // what the panels read until the next refresh.
  for (auto slot : {slot_quickmenu_checkNewValues, slot_quickmenu_updateMaterials, slot_quickmenu_materialErmitteln,
                    slot_quickmenu_menusAufgrundDerMausEinAusschalten, slot_quickmenu_quickmenuDrohneEinschalten})
    SL_call(self, slot);
}
// While hidden the object does nothing but watch for the player's end, so it does not outlive him.
void s1_quickmenu_inactive(o_quickmenu* self) {
  if (self->spieler.get()) return;
  SL_die(self);
  SL_exit();
}

}  // namespace
}  // namespace sl_quickmenu

// ---------------------------------------------------------------- tables

bool GLqmColourGrade(float value, float max, CXvec3& colour) {
  // Without a positive maximum there is no percentage; the caller's colour stays untouched and
  // false tells so.
  if (max <= 0) return false;
  const float p = std::clamp(100.0f / max * value, 0.0f, 100.0f);
  // Runs from red through yellow to green. 25 percent gives red 1 and green 0.51, 50 percent gives
  // yellow, 75 percent gives red 0.49 and green 1. The factor 0.0204 is about 1/49, so at 99
  // percent red is already close to 0.
  if (p >= 100)
    colour = {0, 1, 0};
  else if (p >= 50)
    colour = {1 - (p - 50) * 0.0204f, 1, 0};
  else
    colour = {1, p * 0.0204f, 0};
  return true;
}

r_qmRect GLqmBarRect(int value, int max) {
  // A maximum of 0 or less is taken as 1, which avoids the division by 0.
  const float m = max <= 0 ? 1.0f : float(max);
  // The value is held between 0 and the maximum. The added 0.005 keeps an exact multiple of 5
  // percent from falling into the step below through rounding.
  float f = std::min(float(std::max(value, 0)), m) / m + 0.005f;
  r_qmRect r{128, 0, 147, 0};
  // The bars are in two columns on the sheet, the left for less than half and the right from half
  // on.
  if (f >= 0.5f) {
    r.x0 = 150, r.x1 = 169;
    f -= 0.5f;
  }
  // For 75 of 100 f is 0.755, in the right column 0.255; times 20 that is step 5, so y runs from
  // 148 to 152. A full value reaches step 10 and y 183.
  r.y0 = int(f * 20) * 7 + 113;  // 5 % of the column's 140 texels a step
  r.y1 = r.y0 + 4;
  return r;
}

std::vector<int> GLqmDigitsOf(int value) {
  using namespace sl_quickmenu;
  // Always four digits, thousands first, with leading zeros: 250 gives 0, 2, 5, 0. Places above
  // the thousands are dropped, so 12345 gives 2, 3, 4, 5.
  const int v = (value & kMaskedValue) % 10000;
  return {v / 1000, v / 100 % 10, v / 10 % 10, v % 10};
}

TXqmPicturePart GLqmPicturePart(uint32_t picture, int size) {
  // The answer for whatever turns out not to be a readable texture with two halves: the full
  // square.
  const TXqmPicturePart whole{0, 0, size, size, size, size};
  unsigned kind = 0;
  if (!GLbitGetType(picture, 0, &kind, nullptr) || kind != 4) return whole;
  const CXrenderEntry e(picture, 0, 4, 12);
  TXdxhelpTexHdr t;
  // A texture exactly twice as high as wide is taken as two pictures, one above the other, one for
  // each language.
  if (!e.valid() || !t.read(e.payload()) || t.width == 0 || t.height != 2 * t.width) return whole;
  const o_options* o = GLoptionsObject();
  // The German picture is the lower half. With size 64 it covers y 64 to 128 of a texture counted
  // as 64 by 128.
  const int top = o && o->germanTexts ? size : 0;
  return {0, top, size, top + size, size, 2 * size};
}

// Weapons 0 to 6 have one picture each, weapon 7 has one for each kind loaded. Another weapon
// number gives the empty picture.
uint32_t GLqmWeaponPicture(int weapon, int kind) {
  static constexpr uint32_t kWeapons[7] = {0x10001015u, 0x10001019u, 0x10001014u, 0x1000101Bu,
                                           0x10001016u, 0x10001018u, 0x1000101Au};
  static constexpr uint32_t kKinds[8] = {0x1000103Cu, 0x1000103Eu, 0x1000103Fu, 0x1000103Bu,
                                         0x1000103Au, 0x10001040u, 0x1000103Du, 0x10001041u};
  if (weapon >= 0 && weapon < 7) return kWeapons[weapon];
  // A kind outside 0 to 7 falls back to a general picture for weapon 7 and does not read past the
  // table.
  if (weapon == 7) return kind >= 0 && kind < 8 ? kKinds[kind] : 0x10001017u;
  return kQmEmptyPicture;
}

// Looks the model up in a short list of ranges, both ends included. Most entries name one model;
// 0xA000FCAF to 0xA000FCB1 share a picture. An unknown model gives kQmNoPicture, which callers
// must test before using it as a texture.
uint32_t GLqmGoodiePicture(uint32_t model) {
  struct Entry {
    uint32_t first, last, picture;
  };
  static constexpr Entry kTable[] = {
      {0, 0, 0x10001015u},
      {0xA000B119u, 0xA000B119u, 0x1000104Du},
      {0xA000F007u, 0xA000F007u, 0x1000104Eu},
      {0xA000F008u, 0xA000F008u, 0x10001037u},
      {0xA000F009u, 0xA000F009u, 0x10001035u},
      {0xA000FC0Fu, 0xA000FC0Fu, 0x10001019u},
      {0xA000FC10u, 0xA000FC10u, 0x10001014u},
      {0xA000FC11u, 0xA000FC11u, 0x1000101Bu},
      {0xA000FC12u, 0xA000FC12u, 0x10001016u},
      {0xA000FC13u, 0xA000FC13u, 0x10001018u},
      {0xA000FC14u, 0xA000FC14u, 0x1000101Au},
      {0xA000FC15u, 0xA000FC15u, 0x10001017u},
      {0xA000FCA0u, 0xA000FCA0u, 0x1000101Fu},
      {0xA000FCA1u, 0xA000FCA1u, 0x10001023u},
      {0xA000FCA2u, 0xA000FCA2u, 0x10001020u},
      {0xA000FCA3u, 0xA000FCA3u, 0x10001022u},
      {0xA000FCA4u, 0xA000FCA4u, 0x10001021u},
      {0xA000FCA5u, 0xA000FCA5u, 0x10001024u},
      {0xA000FCA6u, 0xA000FCA6u, 0x10001027u},
      {0xA000FCA7u, 0xA000FCA7u, 0x10001028u},
      {0xA000FCA8u, 0xA000FCA8u, 0x10001029u},
      {0xA000FCA9u, 0xA000FCA9u, 0x10001025u},
      {0xA000FCAAu, 0xA000FCAAu, 0x1000102Fu},
      {0xA000FCAFu, 0xA000FCB1u, 0x10001030u},
      {0xA000FCB2u, 0xA000FCB2u, 0x10001034u},
      {0xA000FCB3u, 0xA000FCB3u, 0x10001032u},
      {0xA000FCB4u, 0xA000FCB4u, 0x10001033u},
      {0xA000FCC5u, 0xA000FCC5u, 0x10001026u},
      {0xA000FCC6u, 0xA000FCC6u, 0x1000102Au},
      {0xA000FCC7u, 0xA000FCC7u, 0x10001031u},
      {0xA000FCC8u, 0xA000FCC8u, 0x10001048u},
      {0xA000FCC9u, 0xA000FCC9u, 0x10001047u},
      {0xA000FCCAu, 0xA000FCCAu, 0x10001049u},
  };
  for (const Entry& e : kTable)
    if (model >= e.first && model <= e.last) return e.picture;
  return kQmNoPicture;
}

uint32_t GLqmDronePicture(int value) {
  // Bit 2 does not affect the picture, so it is removed first: 14 is treated as 10, and 28 as 24.
  const int v = value & ~4;
  // No equipment at all and numbers above the known heads share one picture. Other numbers without
  // a case, such as 1, get the one at default.
  if (v == 0 || v >= 28) return 0x10001002u;
  switch (v) {
    case 2:
      return 0x1000100Fu;
    case 3:
      return 0x1000100Cu;
    case 8:
      return 0x1000100Du;
    case 9:
      return 0x1000100Eu;
    case 10:
      return 0x10001009u;
    case 11:
      return 0x1000100Au;
    case 16:
      return 0x1000100Bu;
    case 17:
      return 0x10001006u;
    case 18:
      return 0x10001007u;
    case 19:
      return 0x10001008u;
    case 24:
      return 0x10001005u;
    case 25:
      return 0x10001004u;
    case 26:
      return 0x10001003u;
    case 27:
      return 0x10001011u;
    default:
      return 0x10001010u;
  }
}

// Compares half the view's width at depth 1 with that of a 90 degree view, which is 1. A half
// width of 0.5 gives a factor of 2; a view as wide or wider, or no camera, gives 1.
float GLqmViewDepthFactor(const o_camera* camera) {
  const float halfWidth = GLqmCursorReach(camera, 1.0f).x;
  return halfWidth > 0 && halfWidth < 1 ? 1.0f / halfWidth : 1.0f;
}

// Returns copies, so the result stays valid when the list changes. It includes the empty padding
// lines and a pending info line; a null menu gives an empty list.
std::vector<std::string> GLquickmenuLines(const o_quickmenu* menu) {
  std::vector<std::string> lines;
  if (!menu) return lines;
  for (int i = 0; i < menu->meldungen.size(); ++i) lines.push_back(menu->meldungen[i].str());
  return lines;
}

// The way in for callers outside the namespace; without a menu nothing happens.
void GLquickmenuShowPortrait(o_quickmenu* menu, int portrait, float until) {
  if (menu) sl_quickmenu::showPortrait(menu, portrait, until);
}
void GLquickmenuCloseOverlay(o_quickmenu* menu) {
  if (menu) sl_quickmenu::closeOverlay(menu);
}

void SLregisterQuickmenu() {
  using namespace sl_quickmenu;
  // Makes a repeated call harmless: the class is registered only once.
  if (GLslcppClassFind(GLcrc32("quickmenu"))) return;
  // The methods above call each other through these slots, so a slot without its method here would
  // break the caller, for example init, which adds materials and sets colours this way.
  SLclass<o_quickmenu, o_base_nocam_material>("quickmenu", 1)
      .init<&fB_quickmenu__666init>()
      .exit<&fB_quickmenu__666exit>()
      .method<&fB_quickmenu_klickSoundAbspielen>(slot_quickmenu_klickSoundAbspielen)
      .method<&fB_quickmenu_ziffernDefinieren>(slot_quickmenu_ziffernDefinieren)
      .method<&fD_quickmenu_textMeldungHinzufuegen>(slot_quickmenu_textMeldungHinzufuegen)
      .method<&fC_quickmenu_infoMeldungDarstellen>(slot_quickmenu_infoMeldungDarstellen)
      .method<&fB_quickmenu_automatischLeereMeldungGenerierenWennzeitReif>(
          slot_quickmenu_automatischLeereMeldungGenerierenWennzeitReif)
      .method<&fC_quickmenu_drohnenBitnummerAufgrundDerWaffenErmitteln>(
          slot_quickmenu_drohnenBitnummerAufgrundDerWaffenErmitteln)
      .method<&fC_quickmenu_getMenuBitFromGoodie>(slot_quickmenu_getMenuBitFromGoodie)
      .method<&fC_quickmenu_showQMLinksPic>(slot_quickmenu_showQMLinksPic)
      .method<&fC_quickmenu_showQMLinksPic2>(slot_quickmenu_showQMLinksPic2)
      .method<&fC_quickmenu_showGotGoodie>(slot_quickmenu_showGotGoodie)
      .method<&fC_quickmenu_showUsedGoodie>(slot_quickmenu_showUsedGoodie)
      .method<&fH_quickmenu_balkenKoordinatenErzeugen>(slot_quickmenu_balkenKoordinatenErzeugen)
      .method<&fB_quickmenu_materialienEinfuegen>(slot_quickmenu_materialienEinfuegen)
      .method<&fB_quickmenu_setReloadColor>(slot_quickmenu_setReloadColor)
      .method<&fB_quickmenu_defaultFarbenSetzen>(slot_quickmenu_defaultFarbenSetzen)
      .method<&fB_quickmenu_setAmmoColor>(slot_quickmenu_setAmmoColor)
      .method<&fB_quickmenu_setArmorColor>(slot_quickmenu_setArmorColor)
      .method<&fB_quickmenu_setHealthColor>(slot_quickmenu_setHealthColor)
      .method<&fB_quickmenu_defaultAlphaSetzen>(slot_quickmenu_defaultAlphaSetzen)
      .method<&fD_quickmenu_farbeinstufung>(slot_quickmenu_farbeinstufung_100)
      .method<&fE_quickmenu_materialFuerBitErmitteln>(slot_quickmenu_materialFuerBitErmitteln)
      .method<&fB_quickmenu_materialErmitteln>(slot_quickmenu_materialErmitteln)
      .method<&fB_quickmenu_menusAufgrundDerMausEinAusschalten>(slot_quickmenu_menusAufgrundDerMausEinAusschalten)
      .method<&fC_quickmenu_materialAktivieren>(slot_quickmenu_materialAktivieren)
      .method<&fB_quickmenu_updateMaterials>(slot_quickmenu_updateMaterials)
      .method<&fB_quickmenu_checkNewValues>(slot_quickmenu_checkNewValues)
      .method<&fB_quickmenu_alteProjektileResetten>(slot_quickmenu_alteProjektileResetten)
      .method<&fB_quickmenu_switchCursorOn>(slot_quickmenu_switchCursorOn)
      .method<&fB_quickmenu_turnCursorOff>(slot_quickmenu_turnCursorOff)
      .method<&fB_quickmenu_switchQMWaffenOn>(slot_quickmenu_switchQMWaffenOn)
      .method<&fB_quickmenu_switchQMWaffenOff>(slot_quickmenu_switchQMWaffenOff)
      .method<&fB_quickmenu_switchQMDrohneOn>(slot_quickmenu_switchQMDrohneOn)
      .method<&fB_quickmenu_switchQMDrohneOff>(slot_quickmenu_switchQMDrohneOff)
      .method<&fB_quickmenu_switchQMGamesOn>(slot_quickmenu_switchQMGamesOn)
      .method<&fB_quickmenu_switchQMGamesOff>(slot_quickmenu_switchQMGamesOff)
      .method<&fB_quickmenu_switchQMMoerserOn>(slot_quickmenu_switchQMMoerserOn)
      .method<&fB_quickmenu_switchQMMoerserOff>(slot_quickmenu_switchQMMoerserOff)
      .method<&fB_quickmenu_switchQMMeldungOn2>(slot_quickmenu_switchQMMeldungOn2)
      .method<&fB_quickmenu_switchQMMeldungOn>(slot_quickmenu_switchQMMeldungOn)
      .method<&fB_quickmenu_switchQMMeldungOff>(slot_quickmenu_switchQMMeldungOff)
      .method<&fB_quickmenu_switchQMLinksOn2>(slot_quickmenu_switchQMLinksOn2)
      .method<&fB_quickmenu_switchQMLinksOn>(slot_quickmenu_switchQMLinksOn)
      .method<&fB_quickmenu_switchQMLinksOff>(slot_quickmenu_switchQMLinksOff)
      .method<&fB_quickmenu_switchQMRechtsOn>(slot_quickmenu_switchQMRechtsOn)
      .method<&fB_quickmenu_switchQMRechtsOff>(slot_quickmenu_switchQMRechtsOff)
      .method<&fB_quickmenu_qm_aus_esc_menu_abschalten>(slot_quickmenu_qm_aus_esc_menu_abschalten)
      .method<&fB_quickmenu_qm_aus_esc_menu_wieder_einschalten>(slot_quickmenu_qm_aus_esc_menu_wieder_einschalten)
      .method<&fB_quickmenu_quickmenuDrohneEinschalten>(slot_quickmenu_quickmenuDrohneEinschalten)
      .state<nullptr, &s1_quickmenu_start>("start")
      .state<nullptr, &s1_quickmenu_inactive>("inactive")
      .fields(&o_quickmenu::spieler, &o_quickmenu::cursor, &o_quickmenu::waffen, &o_quickmenu::games,
              &o_quickmenu::moerser, &o_quickmenu::drohne, &o_quickmenu::meldung, &o_quickmenu::links,
              &o_quickmenu::rechts, &o_quickmenu::goal, &o_quickmenu::drohnenStatus, &o_quickmenu::optionen,
              &o_quickmenu::meldungen, &o_quickmenu::absender)
      .slots(kQuickmenuSlots)
      .add();
}
