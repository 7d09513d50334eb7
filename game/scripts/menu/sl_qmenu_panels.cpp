// The quick menu's panels: open and close animations, the goodie pictures, the message lines, the weapon and
// launcher panels with their fields, colours, info lines and clicks, and the cursor moved by the mouse.
#include "game/scripts/menu/sl_qmenu_panels.h"

#include <algorithm>
#include <bit>

#include "core/xcrc32.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/menu/sl_goal_screens.h"
#include "game/scripts/menu/sl_hud_text.h"
#include "game/scripts/menu/sl_menu_scene.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/player/sl_inventory.h"
#include "game/scripts/player/sl_items.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/world/sl_func_support.h"
#include "natives/xsl_natives.h"

namespace sl_qmenu_panels {
namespace {

// Builds the objects that the quick menu puts on the screen and lets them run, paint and end
// themselves. They keep a reference to the menu in besitzer and read their place, the colours or
// the open flag from it. The small panels move between the states start and death by comparing the
// time stamp zeigeZeit with the level time. The choice panels turn the menu's cursorMaterial,
// which the controller finds for the cursor moved here, into auswahl; then they paint their
// fields, write the info line and act on a click. The menu's pressLatch is common to these panels.
constexpr int kSigFire = 38, kSigFire2 = 39, kSigMouseX = 17, kSigMouseY = 18;
// The cursor stands at four times the depth of 0.1 (beyond the camera's near plane, as the panels do), so it
// moves four times 0.6 a mouse step to sweep the same angle.
constexpr float kCursorSpeed = 2.4f, kCursorBlink = 0.1f, kCursorDepth = 0.4f, kCursorScale = 0.07f;
constexpr int kShownLines = 4, kLinesX = 200, kLinesY = 412, kLineFont = 3;
// The weapon panel measures the ammunition of all weapons against 100, not against the size of a
// weapon's clip.
constexpr int kWeaponBarMax = 100;
constexpr float kHandOverReach = 5.0f;
// Indexed by weapon number. Weapon 0 has no field in the panel, so its entry is empty and
// GLqmChoiceLabel starts at 1.
constexpr const char* kWeaponLabels[8] = {
    "", "PARTIKELSTREUER", "BLITZ", "BLASTER", "PHOTONENLASER", "PARTIKELBESCHLEUNIGER", "REPULSOR", "MOERSER"};

float frameTime() { return SL_curdeltatime; }
// Moves v by at most step in either direction and stops exactly on the target. From 0.33 toward
// 0.5 with a step of 0.6 the result is 0.5, not 0.93. The step must not be negative.
float toward(float v, float target, float step) {
  return v < target ? std::min(target, v + step) : std::max(target, v - step);
}
// The animation time is a float kept as bits in the integer word w8. Reading it by a plain
// conversion would give a wrong number; the controller's pick reads the word in the same way.
float animTime(const o_base_nocam* o) { return std::bit_cast<float>(o->w8); }
void setAnimTime(o_base_nocam* o, float t) { o->w8 = std::bit_cast<int32_t>(t); }

// Gives null for a missing owner and for an owner of another class, so one test in the caller
// covers both. The const is cast away because callers also change the menu, for example its latch.
o_quickmenu* menuOf(const TXslObject* owner) {
  return owner && GLslcppObjectIsA(owner, "quickmenu") ? static_cast<o_quickmenu*>(const_cast<TXslObject*>(owner))
                                                       : nullptr;
}
o_player_beine* playerOf(const o_quickmenu* q) {
  TXslObject* p = q ? q->spieler.get() : nullptr;
  return p && GLslcppObjectIsA(p, "player_beine") ? static_cast<o_player_beine*>(p) : nullptr;
}
// The class test here is what allows the callers to cast the result to o_quelmWeapon. Null stands
// for no player, no weapon or an object of another class.
TXslObject* weaponOf(const o_player_beine* p) {
  TXslObject* w = p ? p->waffe.get() : nullptr;
  return w && GLslcppObjectIsA(w, "quelmWeapon") ? w : nullptr;
}
// The states call this when a pointer is null and then use that pointer without another test, so
// they rely on SL_exit not coming back.
void dieAndLeave(TXslObject* self) {
  SL_die(self);
  SL_exit();
}
void colour(o_base_nocam_material* self, int material, const CXvec3& c) {
  r_vector v{c.x, c.y, c.z};
  SL_call(self, slot_nocam_setcolor, material, v);
}
// GLqmPicturePart picks the part of the texture to show, which for a texture holding two halves
// depends on the text language. The size is the edge length used for the coordinates.
void picture(o_base_nocam_material* self, int material, uint32_t texture, int size) {
  const TXqmPicturePart t = GLqmPicturePart(texture, size);
  SL_call(self, slot_nocam_settexture, material, texture, t.x0, t.y0, t.x1, t.y1, t.width, t.height);
}
// Copies the place once, when the panel is made. The panel does not follow the menu afterwards, so
// the controller has to move the small panels itself when it hides them.
void copyPlace(o_base_nocam* self, const o_quickmenu* q) {
  self->position = q->position;
  self->scale = q->scale;
}
// The slot takes a script string by reference, so the text first goes into a local one that lives
// until the call is over.
void info(o_quickmenu* q, const std::string& text) {
  SLstr<kQmMessageChars> t;
  t = text;
  SL_call(q, slot_quickmenu_infoMeldungDarstellen, *t.s());
}

// ---------------------------------------------------------------- the small panels

void initParent(o_qmenu_parent* self, TXslObject* owner, uint32_t model) {
  self->besitzer = owner;
  self->scale = {1, 1, 1};
  // The panel starts at 1/3 of the animation. The state start runs it to kQmPanelOpen, 0.5, and
  // death runs it on to kQmPanelGone, 7/6.
  setAnimTime(self, kQmPanelStart);
  self->animTempo = kQmPanelSpeed;
  self->model = model ? GLmenuModel(model) : 0;
  if (const o_quickmenu* q = menuOf(owner)) copyPlace(self, q);
  // Counts the creation as a showing, so that a new panel gets its full stay before
  // ausschaltenErlaubt lets it close.
  self->zeigeZeit = GLfuncLevelTime();
}

o_qmenu_parent* fB_qmenu_parent__666init(o_qmenu_parent* self, TXslObject* owner) {
  initParent(self, owner, 0);
  return self;
}

// The right panel stays 0.5 after its last showing. The left panel, the message panel and the
// plain base class stay 2.
float staysFor(const o_qmenu_parent* self) {
  return GLslcppObjectIsA(self, "qmenu_item_rechts") ? kQmRightStays : kQmLeftStays;
}
// A panel may close only while the menu is shut and its stay is over. A left panel stamped at 10
// may close once the level time is above 12. A stamp set again later puts the end off, which is
// how new messages and portraits keep a panel up.
int fB_qmenu_parent_ausschaltenErlaubt(o_qmenu_parent* self) {
  const o_quickmenu* q = menuOf(self->besitzer.get());
  if (q && q->offen) return 0;
  return GLfuncLevelTime() > self->zeigeZeit + staysFor(self) ? 1 : 0;
}
// An empty hook that the state start calls before its animation step. The panel classes registered
// below keep this version.
void fB_qmenu_parent_updateMaterials(o_qmenu_parent*) {}

void s1_qmenu_parent_start(o_qmenu_parent* self) {
  if (!self->besitzer.get()) dieAndLeave(self);
  if (SL_call(self, slot_qmenu_parent_ausschaltenErlaubt)) {
    // Returns at once, so that the opening step below does not run in the update that begins the
    // closing.
    SL_stateset(self, GLcrc32("death"));
    return;
  }
  SL_call(self, slot_qmenu_parent_updateMaterials);
  // Once the time is at 0.5 it stays there, so an open panel stands still. A panel called back
  // from closing has a time above 0.5 and runs backwards to it.
  setAnimTime(self, toward(animTime(self), kQmPanelOpen, self->animTempo * frameTime()));
}
void s1_qmenu_parent_death(o_qmenu_parent* self) {
  // Asks again at each update. If the menu was opened or the stamp renewed in the meantime, the
  // panel goes back to start instead of vanishing and being made anew.
  if (!SL_call(self, slot_qmenu_parent_ausschaltenErlaubt)) {
    SL_stateset(self, kSlStartCrc);
    return;
  }
  setAnimTime(self, toward(animTime(self), kQmPanelGone, self->animTempo * frameTime()));
  // The test can be met exactly because toward stops on kQmPanelGone itself.
  if (animTime(self) >= kQmPanelGone) dieAndLeave(self);
}

o_qmenu_item_links* fB_qmenu_item_links__666init(o_qmenu_item_links* self, TXslObject* owner) {
  initParent(self, owner, kQmLeftModel);
  // The key is above the range of a positive int. The cast keeps its bits, and the calls for this
  // material use the same cast, so the keys agree.
  SL_call(self, slot_nocam_addmaterial, int(kQmLeftMaterial));
  colour(self, int(kQmLeftMaterial), {0, 1, 0});
  SL_call(self, slot_nocam_setalpha, int(kQmLeftMaterial), 1.0f);
  return self;
}
o_qmenu_item_rechts* fB_qmenu_item_rechts__666init(o_qmenu_item_rechts* self, TXslObject* owner) {
  initParent(self, owner, kQmRightModel);
  SL_call(self, slot_nocam_addmaterial, int(kQmRightMaterial));
  colour(self, int(kQmRightMaterial), {0, 1, 0});
  SL_call(self, slot_nocam_setalpha, int(kQmRightMaterial), 1.0f);
  return self;
}
// Serves the left and the right panel; the class decides which material gets the picture. The
// texture number is held as an int in bild and turned back to unsigned for the texture lookup.
void fC_qmenu_item_showGoodie(o_qmenu_parent* self, int bild) {
  self->bild = bild;
  const int material = int(GLslcppObjectIsA(self, "qmenu_item_rechts") ? kQmRightMaterial : kQmLeftMaterial);
  picture(self, material, uint32_t(bild), 64);
}

o_qmenu_item_meldung* fB_qmenu_item_meldung__666init(o_qmenu_item_meldung* self, TXslObject* owner) {
  initParent(self, owner, kQmMessageModel);
  // The output object gets the quick menu as its owner, not this panel, because it reads the
  // message list from there.
  self->ausgabe = SL_newByName("qmenu_text_meldungen_ausgabe", owner);
  return self;
}
void fB_qmenu_item_meldung__666exit(o_qmenu_item_meldung* self) {
  // The output watches only the quick menu. Without this it would go on writing its lines after
  // the message frame has gone.
  if (TXslObject* o = self->ausgabe.get()) SL_die(o);
  self->ausgabe = nullptr;
}

// ---------------------------------------------------------------- the message lines

o_qmenu_text_meldungen_ausgabe* fB_qmenu_text_meldungen_ausgabe__666init(o_qmenu_text_meldungen_ausgabe* self,
                                                                         TXslObject* owner) {
  self->besitzer = owner;
  return self;
}
void s1_qmenu_text_meldungen_ausgabe_start(o_qmenu_text_meldungen_ausgabe* self) {
  const o_quickmenu* q = menuOf(self->besitzer.get());
  if (!q) dieAndLeave(self);
  if (q->position.x != 0) return;  // out of view with the quick menu
  const TXhudTextOut& out = GLhudTextOut();
  GLhudGridScale();
  // The height of a line is the font's height plus a gap of 2.
  const int height = out.fontHeight(kLineFont) + 2;
  // Takes the newest lines only. With 6 messages first is 2, so messages 2 to 5 are written from
  // top to bottom, the newest last; with fewer than 4 it starts at 0.
  const int n = q->meldungen.size(), first = std::max(0, n - kShownLines);
  for (int i = first; i < n; ++i) {
    SLstr<kQmMessageChars> line;
    line = q->meldungen[i];
    out.puts(kLineFont, kLinesX, kLinesY + (i - first) * height, *line.s());
  }
}

// ---------------------------------------------------------------- weapon, launcher and game panels

bool fireHeld() { return fB_sigquery(kSigFire) != 0 || fB_sigquery(kSigFire2) != 0; }

// One click of a choice: once per press (the quick menu's latch); both buttons up clear the latch.
bool clicked(o_quickmenu* q, int choice) {
  if (!fireHeld()) {
    q->pressLatch = 0;
    return false;
  }
  // A press beside the choices does not set the latch, so a button held down while the cursor
  // moves onto a choice still counts as a click there.
  if (choice < 0 || q->pressLatch) return false;
  q->pressLatch = 1;
  SL_call(q, slot_quickmenu_klickSoundAbspielen);
  return true;
}

// Sets up what the weapon, launcher and game panels have in common. The caller then adds the
// materials of its own model.
o_qmenu_auswahl* initChoicePanel(o_qmenu_auswahl* self, TXslObject* owner, uint32_t model) {
  self->besitzer = owner;
  self->model = GLmenuModel(model);
  self->scale = {1, 1, 1};
  if (const o_quickmenu* q = menuOf(owner)) copyPlace(self, q);
  // These panels stand open from the first update on; unlike the small panels they have no opening
  // animation.
  setAnimTime(self, kQmPanelOpen);
  self->auswahl = -1;
  // A count is never -1, so the launcher panel's first update finds each kind changed and draws
  // its digits.
  for (int i = 0; i < self->gezeigt.size(); ++i) self->gezeigt[i] = -1;
  return self;
}

o_qmenu_waffen* fB_qmenu_waffen__666init(o_qmenu_waffen* self, TXslObject* owner) {
  initChoicePanel(self, owner, kQmWeaponsModel);
  // Adds the keys that weaponFields paints and that GLqmChoiceOf turns back into choices. The
  // three places must cover the same weapons and slots.
  for (int w = 1; w <= 7; ++w) {
    SL_call(self, slot_nocam_addmaterial, GLqmWeaponField(w));
    SL_call(self, slot_nocam_addmaterial, GLqmWeaponBar(w));
  }
  for (int s = 0; s < kInventoryCapacity; ++s) {
    SL_call(self, slot_nocam_addmaterial, GLqmGoodieField(s));
    SL_call(self, slot_nocam_addmaterial, GLqmGoodieFrame(s));
  }
  return self;
}
o_qmenu_moerser* fB_qmenu_moerser__666init(o_qmenu_moerser* self, TXslObject* owner) {
  initChoicePanel(self, owner, kQmLauncherModel);
  for (int k = 0; k < kPlayerLauncherKinds; ++k) {
    SL_call(self, slot_nocam_addmaterial, GLqmLauncherField(k));
    // Each kind has two digit materials, tens first. Kind 3 owns the keys 0x5316 and 0x5317.
    for (int d = 0; d < 2; ++d) SL_call(self, slot_nocam_addmaterial, GLqmLauncherDigit(k, d));
  }
  return self;
}
o_qmenu_games* fB_qmenu_games__666init(o_qmenu_games* self, TXslObject* owner) {
  initChoicePanel(self, owner, kQmGamesModel);
  for (int c = 0; c < 4; ++c) SL_call(self, slot_nocam_addmaterial, GLqmGameField(c));
  return self;
}

// Null stands for no player, no inventory or an object of another class, and the callers then
// treat the inventory as empty.
const o_inventory* inventoryOf(const o_player_beine* p) {
  TXslObject* i = p ? p->inventar.get() : nullptr;
  return i && GLslcppObjectIsA(i, "inventory") ? static_cast<const o_inventory*>(i) : nullptr;
}

// Repaints the whole panel at each update from the player and the values the controller collected
// in werte. The caller must have checked q and p, since both are used here without a test.
void weaponFields(o_qmenu_auswahl* self, const o_quickmenu* q, const o_player_beine* p) {
  const TXslObject* w = weaponOf(p);
  // Without a weapon held is 0, which matches no field because the fields start at 1.
  const int held = w ? static_cast<const o_quelmWeapon*>(w)->aktuelle_waffe : 0;
  const int kind = w ? static_cast<const o_quelmWeapon*>(w)->moerser_munition : 0;
  // The sheet with digits and bars exists once for each text language, under neighbouring texture
  // numbers; the German one is the second.
  const uint32_t sheet = kQmSheet + (GLoptionsObject() && GLoptionsObject()->germanTexts ? 1 : 0);
  for (int n = 1; n <= 7; ++n) {
    picture(self, GLqmWeaponField(n), p->waffe_vorhanden[n] ? GLqmWeaponPicture(n, kind) : kQmEmptyPicture, 64);
    const int ammo = q->werte.munition[n];
    const r_qmRect r = GLqmBarRect(ammo, kWeaponBarMax);
    SL_call(self, slot_nocam_settexture, GLqmWeaponBar(n), sheet, int(r.x0), int(r.y0), int(r.x1), int(r.y1),
            kQmSheetSize, kQmSheetSize);
    CXvec3 c{0, 1, 0};
    GLqmColourGrade(float(ammo), float(kWeaponBarMax), c);
    colour(self, GLqmWeaponBar(n), c);
    // The choice under the cursor comes before the weapon in hand, so a held weapon loses its own
    // colour while the cursor is on it.
    const CXvec3 field = n == self->auswahl ? q->highlightColour : n == held ? q->secondColour : q->normalColour;
    colour(self, GLqmWeaponField(n), field);
  }
  // Blanks all slots first. The loop further down lights only the occupied ones, so a slot emptied
  // since the last update would otherwise keep its frame.
  for (int s = 0; s < kInventoryCapacity; ++s) {
    SL_call(self, slot_nocam_setalpha, GLqmGoodieFrame(s), 0.0f);
    colour(self, GLqmGoodieField(s), {0, 0, 0});
  }
  const o_inventory* inv = inventoryOf(p);
  if (!inv) return;
  // The inventory's own capacity may be smaller or larger than the number of slots that have
  // materials, so the smaller of the two is the limit.
  for (int s = 0; s < std::min(int(inv->kapazitaet), kInventoryCapacity); ++s) {
    const TXslObject* item = inv->eintraege[s].objekt.get();
    if (!item || !GLslcppObjectIsA(item, "base")) continue;
    const uint32_t pic = GLqmGoodiePicture(uint32_t(static_cast<const o_base*>(item)->model));
    // An item without an entry in the picture table still gets its frame, with the empty picture
    // in the field.
    if (pic != kQmNoPicture)
      picture(self, GLqmGoodieField(s), pic, 64);
    else
      picture(self, GLqmGoodieField(s), kQmEmptyPicture, 32);
    SL_call(self, slot_nocam_setalpha, GLqmGoodieFrame(s), 0.9f);
    colour(self, GLqmGoodieField(s),
           s + kQmInventoryChoice == self->auswahl ? q->highlightColour : CXvec3{0.2f, 0.8f, 0.2f});
  }
}

// A drone weapon clicked in the inventory goes to the player's drone when it is nearer than 5 units: the drone
// mounts it, the slot is emptied and the right panel shows the goodie used.
void handOver(o_quickmenu* q, o_player_beine* p, int slot) {
  o_inventory* inv = p->inventar.get() && GLslcppObjectIsA(p->inventar.get(), "inventory")
                         ? static_cast<o_inventory*>(p->inventar.get())
                         : nullptr;
  // The slot is checked before the list is read. A missing inventory, a slot out of range and an
  // empty slot all end as a null item.
  TXslObject* item = inv && slot >= 0 && slot < kInventoryCapacity ? inv->eintraege[slot].objekt.get() : nullptr;
  o_drohne_defs* drone = GLdroneOf(p);
  if (!item || !GLslcppObjectIsA(item, "waffen_drohne") || !drone) return;
  const CXvec3 d{drone->position.x - p->position.x, drone->position.y - p->position.y,
                 drone->position.z - p->position.z};
  // Compares squares, which saves the root. Offsets of 3, 4 and 0 give 25 and are refused, because
  // exactly 5 units is already too far.
  if (d.x * d.x + d.y * d.y + d.z * d.z >= kHandOverReach * kHandOverReach) return;
  // Read before the item is ended, since the picture of the used goodie is looked up by this
  // number after SL_die.
  const int model = static_cast<const o_base*>(item)->model;
  SL_call(item, slot_item_drohneGoodieUse, static_cast<TXslObject*>(drone));
  // The item leaves the inventory while it still exists, and only then is it ended.
  SL_call(inv, slot_inventory_removeFromInventory, item);
  SL_die(item);
  SL_call(q, slot_quickmenu_showUsedGoodie, model);
}

void s1_qmenu_waffen_start(o_qmenu_waffen* self) {
  o_quickmenu* q = menuOf(self->besitzer.get());
  o_player_beine* p = playerOf(q);
  if (!q || !p) dieAndLeave(self);
  // The material comes from the controller's last refresh, so the choice can lag a little behind
  // the cursor, which moves at each update.
  self->auswahl = GLqmChoiceOf(kQmWeaponsModel, q->cursorMaterial);
  weaponFields(self, q, p);
  if (self->auswahl >= 1 && self->auswahl <= 7) info(q, GLqmChoiceLabel(kQmWeaponsModel, self->auswahl));
  if (self->auswahl >= kQmInventoryChoice) {
    const o_inventory* inv = inventoryOf(p);
    // Inventory choices start at 256, so choice 258 is slot 2. GLqmChoiceOf returns only slots
    // below kInventoryCapacity, which keeps the index in range.
    const TXslObject* item = inv ? inv->eintraege[self->auswahl - kQmInventoryChoice].objekt.get() : nullptr;
    if (item && GLslcppObjectIsA(item, "base")) {
      SLstr<64> name;
      SL_call(item, slot_base_getname, *name.s());
      info(q, GLgoalUpper(name.str()));
    }
  }
  // Painting and the info line are done by now, so they also happen while the cursor only rests on
  // a choice.
  if (!clicked(q, self->auswahl)) return;
  TXslObject* w = weaponOf(p);
  if (w && self->auswahl >= 0 && self->auswahl <= 7)
    SL_call(w, slot_quelmWeapon_testAndSetCurrentAndNextWeapon, int(self->auswahl));
  if (self->auswahl >= kQmInventoryChoice) handOver(q, p, self->auswahl - kQmInventoryChoice);
}

void s1_qmenu_moerser_start(o_qmenu_moerser* self) {
  o_quickmenu* q = menuOf(self->besitzer.get());
  o_player_beine* p = playerOf(q);
  if (!q || !p) dieAndLeave(self);
  self->auswahl = GLqmChoiceOf(kQmLauncherModel, q->cursorMaterial);
  const TXslObject* w = weaponOf(p);
  // Without a weapon the kind is -1 and matches no field.
  const int kind = w ? static_cast<const o_quelmWeapon*>(w)->moerser_munition : -1;
  const bool launcherHeld = w && static_cast<const o_quelmWeapon*>(w)->aktuelle_waffe == 7;
  const uint32_t sheet = kQmSheet + (GLoptionsObject() && GLoptionsObject()->germanTexts ? 1 : 0);
  for (int k = 0; k < kPlayerLauncherKinds; ++k) {
    // Takes the low 14 bits of the counter and, as there are two digit fields, the last two
    // decimal places: 42 is drawn as 4 and 2, and 105 as 0 and 5.
    const int count = (p->projektile[k] & 16383) % 100;
    // The digits are set only when the shown count changes, while the colours below are set at
    // each update because they follow the cursor.
    if (count != self->gezeigt[k]) {
      self->gezeigt[k] = count;
      const int digits[2] = {count / 10, count % 10};
      for (int d = 0; d < 2; ++d) {
        const r_qmRect& r = q->ziffernKlein[digits[d]];
        SL_call(self, slot_nocam_settexture, GLqmLauncherDigit(k, d), sheet, int(r.x0), int(r.y0), int(r.x1), int(r.y1),
                kQmSheetSize, kQmSheetSize);
      }
    }
    // The cursor's choice comes first, then the kind loaded, but only if weapon 7 is the one in
    // hand.
    const CXvec3 c = k == self->auswahl            ? q->highlightColour
                     : (launcherHeld && k == kind) ? q->secondColour
                                                   : q->normalColour;
    colour(self, GLqmLauncherField(k), c);
  }
  if (const std::string label = GLqmChoiceLabel(kQmLauncherModel, self->auswahl); !label.empty()) info(q, label);
  if (!clicked(q, self->auswahl)) return;
  if (TXslObject* weapon = weaponOf(p)) {
    // The kind is set first, then weapon 7 is asked for, so the change to the launcher already
    // finds the kind that was clicked.
    SL_call(weapon, slot_quelmWeapon_setMoerserAmmo, int(self->auswahl));
    SL_call(weapon, slot_quelmWeapon_testAndSetCurrentAndNextWeapon, 7);
  }
}

void s1_qmenu_games_start(o_qmenu_games* self) {
  o_quickmenu* q = menuOf(self->besitzer.get());
  if (!q) dieAndLeave(self);
  self->auswahl = GLqmChoiceOf(kQmGamesModel, q->cursorMaterial);
  for (int c = 0; c < 4; ++c) colour(self, GLqmGameField(c), c == self->auswahl ? q->highlightColour : q->normalColour);
  clicked(q, self->auswahl);
}

// Switched off: the panel goes at once.
template <class T>
void s1_qmenu_auswahl_death(T* self) {
  dieAndLeave(self);
}

// ---------------------------------------------------------------- the cursor

o_camera* firstCameraOf() {
  // The enumeration ends at the first null. With several cameras the first one found counts.
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "camera")) return static_cast<o_camera*>(o);
  return nullptr;
}

o_qmenu_cursor* fB_qmenu_cursor__666init(o_qmenu_cursor* self, TXslObject* owner) {
  self->besitzer = owner;
  self->model = GLmenuModel(kQmCursorModel);
  self->scale = {kCursorScale, kCursorScale, kCursorScale};
  self->position = {0, 0, kCursorDepth};
  return self;
}
void s1_qmenu_cursor_start(o_qmenu_cursor* self) {
  const o_quickmenu* q = menuOf(self->besitzer.get());
  // The cursor ends itself when the menu closes, even if turnCursorOff was not called for it.
  if (!q || !q->offen) dieAndLeave(self);
  const float dt = frameTime();
  self->blinkZeit += dt;
  if (self->blinkZeit >= kCursorBlink) {
    self->blinkZeit = 0;
    // The model held is the number that GLmenuModel returned, so the comparison needs the same
    // call. Comparing with the bare constant could fail.
    self->model = GLmenuModel(self->model == GLmenuModel(kQmCursorModel) ? kQmCursorModel2 : kQmCursorModel);
  }
  const CXvec3 edge = GLqmCursorReach(firstCameraOf(), self->position.z);
  self->position.x = std::clamp(self->position.x + fB_sigquery(kSigMouseX) * kCursorSpeed * dt, -edge.x, edge.x);
  // The vertical signal is subtracted: a positive value moves the cursor toward negative y. Both
  // axes are clamped, so the cursor stops at the edge of the view.
  self->position.y = std::clamp(self->position.y - fB_sigquery(kSigMouseY) * kCursorSpeed * dt, -edge.y, edge.y);
}

}  // namespace
}  // namespace sl_qmenu_panels

// Gives half the width and half the height visible at the depth, measured from the centre. At a
// depth of 0.4 without a camera this is 0.4 across and 0.3 up and down.
CXvec3 GLqmCursorReach(const o_camera* camera, float depth) {
  // The camera-relative objects are drawn through a plane at word 21 spanning words 19 and 20 (the display's fixed
  // camera); without a camera the view spans 90 degrees across and three quarters of that up and down.
  if (!camera || camera->w21 <= 0 || camera->w19 <= 0 || camera->w20 <= 0) return {depth, depth * 0.75f, 0};
  return {depth * camera->w19 / (2 * camera->w21), depth * camera->w20 / (2 * camera->w21), 0};
}

// Reverses the key functions of the header. A weapon's picture and bar lead to the same choice:
// 0x5213, the bar of weapon 3, gives 3, and 0x5222 gives 256 + 2 = 258. Keys of another panel and
// 0, for nothing under the cursor, give -1, so only the panel that was hit reacts.
int GLqmChoiceOf(uint32_t panelModel, int material) {
  if (panelModel == kQmWeaponsModel) {
    for (int w = 1; w <= 7; ++w)
      if (material == GLqmWeaponField(w) || material == GLqmWeaponBar(w)) return w;
    for (int s = 0; s < kInventoryCapacity; ++s)
      if (material == GLqmGoodieField(s) || material == GLqmGoodieFrame(s)) return kQmInventoryChoice + s;
  } else if (panelModel == kQmLauncherModel) {
    // A kind can be hit on its field or on either digit: 0x5315 is the second digit of kind 2 and
    // gives 2.
    for (int k = 0; k < kPlayerLauncherKinds; ++k)
      if (material == GLqmLauncherField(k) || material == GLqmLauncherDigit(k, 0) ||
          material == GLqmLauncherDigit(k, 1))
        return k;
  } else if (panelModel == kQmGamesModel) {
    for (int c = 0; c < 4; ++c)
      if (material == GLqmGameField(c)) return c;
  }
  return -1;
}

// The empty string means no label; the launcher panel then leaves the info line as it is. Among
// the launcher kinds only kind 1 has a label.
std::string GLqmChoiceLabel(uint32_t panelModel, int choice) {
  using namespace sl_qmenu_panels;
  if (panelModel == kQmWeaponsModel && choice >= 1 && choice <= 7)
    return std::string("WAFFE: ") + kWeaponLabels[choice];
  if (panelModel == kQmLauncherModel && choice == 1) return "MINE";
  return "";
}

void SLregisterQmenuPanels() {
  using namespace sl_qmenu_panels;
  // A second call finds the class already there and returns, so nothing is registered twice.
  if (GLslcppClassFind(GLcrc32("qmenu_parent"))) return;
  // The slot count of 13 fits slot_qmenu_item_showGoodie, the slot with number 13 that the left
  // and right panels add to the base class.
  SLclass<o_qmenu_parent, o_base_nocam_material>("qmenu_parent", 1)
      .init<&fB_qmenu_parent__666init>()
      .method<&fB_qmenu_parent_updateMaterials>(slot_qmenu_parent_updateMaterials)
      .method<&fB_qmenu_parent_ausschaltenErlaubt>(slot_qmenu_parent_ausschaltenErlaubt)
      .state<nullptr, &s1_qmenu_parent_start>("start")
      .state<nullptr, &s1_qmenu_parent_death>("death")
      .fields(&o_qmenu_parent::besitzer)
      .slots(13)
      .add();
  SLclass<o_qmenu_item_links, o_qmenu_parent>("qmenu_item_links", 1)
      .init<&fB_qmenu_item_links__666init>()
      .method<&fC_qmenu_item_showGoodie>(slot_qmenu_item_showGoodie)
      .add();
  SLclass<o_qmenu_item_rechts, o_qmenu_parent>("qmenu_item_rechts", 1)
      .init<&fB_qmenu_item_rechts__666init>()
      .method<&fC_qmenu_item_showGoodie>(slot_qmenu_item_showGoodie)
      .add();
  SLclass<o_qmenu_item_meldung, o_qmenu_parent>("qmenu_item_meldung", 1)
      .init<&fB_qmenu_item_meldung__666init>()
      .exit<&fB_qmenu_item_meldung__666exit>()
      .fields(&o_qmenu_item_meldung::ausgabe)
      .add();
  SLclass<o_qmenu_text_meldungen_ausgabe, o_base_nocam>("qmenu_text_meldungen_ausgabe", kTextScreenPriority)
      .init<&fB_qmenu_text_meldungen_ausgabe__666init>()
      .state<nullptr, &s1_qmenu_text_meldungen_ausgabe_start>("start")
      .fields(&o_qmenu_text_meldungen_ausgabe::besitzer)
      .add();
  // The controller closes a panel by setting the state death, so the choice panels need this state
  // although it does nothing but remove them.
  SLclass<o_qmenu_waffen, o_base_nocam_material>("qmenu_waffen", 1)
      .init<&fB_qmenu_waffen__666init>()
      .state<nullptr, &s1_qmenu_waffen_start>("start")
      .state<nullptr, &s1_qmenu_auswahl_death<o_qmenu_waffen>>("death")
      .fields(&o_qmenu_auswahl::besitzer)
      .add();
  SLclass<o_qmenu_moerser, o_base_nocam_material>("qmenu_moerser", 1)
      .init<&fB_qmenu_moerser__666init>()
      .state<nullptr, &s1_qmenu_moerser_start>("start")
      .state<nullptr, &s1_qmenu_auswahl_death<o_qmenu_moerser>>("death")
      .fields(&o_qmenu_auswahl::besitzer)
      .add();
  SLclass<o_qmenu_games, o_base_nocam_material>("qmenu_games", 1)
      .init<&fB_qmenu_games__666init>()
      .state<nullptr, &s1_qmenu_games_start>("start")
      .state<nullptr, &s1_qmenu_auswahl_death<o_qmenu_games>>("death")
      .fields(&o_qmenu_auswahl::besitzer)
      .add();
  // The cursor has no state death. It is ended by the controller's turnCursorOff or by its own
  // check of the open flag.
  SLclass<o_qmenu_cursor, o_base_nocam>("qmenu_cursor", 1)
      .init<&fB_qmenu_cursor__666init>()
      .state<nullptr, &s1_qmenu_cursor_start>("start")
      .fields(&o_qmenu_cursor::besitzer)
      .add();
}
