// The player's screen overlay: its tint (the damage flash fading out, or the zoom's green filter with its
// crosshair), its animation time taken from the upper body, and its place fitted so its check point stays on the
// view axis.
#include "game/scripts/menu/sl_screen_quelm.h"

#include <algorithm>
#include <bit>

#include "core/xcrc32.h"
#include "game/scripts/menu/sl_menu_scene.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_player_camera.h"
#include "game/scripts/player/sl_player_hud.h"

namespace {

// Steps the player's screen overlay together with two helper figures, the zoom's crosshair and the
// aim cursor's figure. Damage and zoom calls only set colours and flags on the overlay. Its
// "start" state turns these into a tint each step, makes or removes the helpers, fades the
// colours, and then takes the animation time and fits the position from it. The overlay ends when
// its player is gone, and each helper ends when its overlay is gone. While the in-game menu is up
// the step returns early, so the fades stand still.
constexpr float kFlashFade = 1.6667f;  // alpha a second
// Faster than the alpha, so a flash darkens before it vanishes: from 1.0, 0.3 and 0.2 the parts
// reach 0 after 0.4, 0.12 and 0.08 s, the alpha after about 0.6 s.
constexpr float kColourFade = 2.5f;    // each colour part a second
constexpr float kGreenFilterAlpha = 0.5f;

// Stops at 0, so a long step can't turn a colour or alpha negative: 0.02 at rate 2.5 over 0.02 s
// would give -0.03 and returns 0.
float fall(float v, float rate) { return std::max(0.0f, v - rate * SL_curdeltatime); }

// Null when there is no player, the player is of another class, or its camera is missing or of
// another class; callers must test for it.
o_playerCamera* cameraOf(o_screen_quelm* self) {
  TXslObject* p = self->spieler;
  if (!p || !GLslcppObjectIsA(p, "player_beine")) return nullptr;
  TXslObject* c = static_cast<o_player_beine*>(p)->kamera;
  return c && GLslcppObjectIsA(c, "playerCamera") ? static_cast<o_playerCamera*>(c) : nullptr;
}

// The upper body's animation time (0 without one).
float upperBodyTime(o_screen_quelm* self) {
  TXslObject* p = self->spieler;
  if (!p || !GLslcppObjectIsA(p, "player_beine")) return 0;
  TXslObject* oben = static_cast<o_player_beine*>(p)->oben;
  if (!oben || !GLslcppObjectIsA(oben, "base")) return 0;
  // The word holds the bits of a float, so it is reinterpreted: a numeric conversion would turn
  // 1.0 into 1065353216.
  return std::bit_cast<float>(static_cast<o_base*>(oben)->w18[0]);
}

// Colour and alpha are set by separate calls on the same material, which init adds before its
// first tint.
void tint(o_screen_quelm* self, float r, float g, float b, float a) {
  r_vector colour{r, g, b};
  SL_call(self, slot_nocam_setcolor, int(kScreenOverlayMaterial), colour);
  SL_call(self, slot_nocam_setalpha, int(kScreenOverlayMaterial), a);
}

// Harmless without a crosshair, so the step can call it each time the filter is off. Clearing the
// reference lets the next zoom make a new one.
void removeCrosshair(o_screen_quelm* self) {
  if (TXslObject* c = self->fadenkreuz) SL_die(c);
  self->fadenkreuz = nullptr;
}

// Same pattern as removeCrosshair: does nothing without a figure, and the cleared reference makes
// showAimCursor build a new one when the cursor returns.
void removeAimCursor(o_screen_quelm* self) {
  if (TXslObject* c = self->zielbild) SL_die(c);
  self->zielbild = nullptr;
}

// The player's aim cursor, unless its fade is raised (the in-game menu raises it).
const o_zielcursor* aimCursorOf(o_screen_quelm* self) {
  TXslObject* p = self->spieler;
  if (!p || !GLslcppObjectIsA(p, "player_beine")) return nullptr;
  TXslObject* c = static_cast<o_player_beine*>(p)->cursor;
  if (!c || !GLslcppObjectIsA(c, "zielcursor")) return nullptr;
  const auto* cursor = static_cast<const o_zielcursor*>(c);
  // Exactly 0 still counts as shown; only a fade above 0 hides the cursor.
  return cursor->fade > 0 ? nullptr : cursor;
}

// The cursor's figure follows the cursor's colour and scale; the zoom's crosshair takes its place.
void showAimCursor(o_screen_quelm* self) {
  const o_zielcursor* cursor = aimCursorOf(self);
  if (!cursor || self->gruenfilter) return removeAimCursor(self);
  // Made once and kept; the overlay is passed as the owner whose loss ends the figure.
  if (!self->zielbild.get()) self->zielbild = SL_newByName("zielcursor_bild", static_cast<TXslObject*>(self));
  auto* view = static_cast<o_zielcursor_bild*>(self->zielbild.get());
  if (!view) return;
  // Written every step, so the scale given in the figure's init lasts only until here.
  view->scale = {cursor->skalierung, cursor->skalierung, 1.0f};
  r_vector colour{cursor->farbe[0], cursor->farbe[1], cursor->farbe[2]};
  SL_call(view, slot_nocam_setcolor, int(kAimCursorMaterial), colour);
}

// The player camera's zoom word follows the filter when it switches (written each step it would cancel a zoom the
// weapon starts before the camera's next step).
void cameraZoom(o_screen_quelm* self, float value) {
  // Without a player camera the value is dropped, yet the filter itself still switches.
  if (o_playerCamera* c = cameraOf(self)) c->zoom = value;
}

// Takes the player the overlay belongs to; the step ends the overlay once this reference is empty.
// The weapon view is made for the same player, and the closing tint at alpha 0 keeps the overlay
// invisible until the first step.
o_screen_quelm* fB_screen_quelm__666init(o_screen_quelm* self, TXslObject* player) {
  self->scale = {1, 1, 1};
  self->model = GLmenuModel(kScreenOverlayModel);
  SL_call(self, slot_nocam_addmaterial, int(kScreenOverlayMaterial));
  self->spieler = player;
  self->filterR = 0.2f, self->filterG = 0.6f, self->filterB = 0.2f, self->filterA = kGreenFilterAlpha;
  self->waffe = SL_newByName("screen_weapon", player);
  tint(self, 0, 0, 0, 0);
  return self;
}
// Ends all three objects the overlay made. The weapon view has no other removal here, so it lives
// as long as the overlay.
void fB_screen_quelm__666exit(o_screen_quelm* self) {
  removeCrosshair(self);
  removeAimCursor(self);
  if (TXslObject* w = self->waffe) SL_die(w);
  self->waffe = nullptr;
}

// Clears the picture at once instead of waiting for the next step. Switching off only resets the
// flag: the next step restores the tint and makes the helpers again as needed.
void fC_screen_quelm_set_imIngameMenu(o_screen_quelm* self, int on) {
  self->imIngameMenu = on != 0;
  if (!self->imIngameMenu) return;
  tint(self, 0, 0, 0, 0);
  removeCrosshair(self);
  removeAimCursor(self);
}

// Restarts the flash at full strength, so repeated hits don't add up. The filter's red is raised
// too, because during the zoom the filter colour is drawn in place of the flash; it fades within
// 0.4 s and leaves green and blue as they are.
void fC_screen_quelm_do_damage_flash(o_screen_quelm* self, float /*amount*/) {
  self->flashR = 1.0f, self->flashG = 0.3f, self->flashB = 0.2f, self->flashA = 1.0f;
  self->filterR = 1.0f;
}

// Reduces the argument to 0 or 1 before comparing, so passing 5 while the filter is on is no
// change and leaves the camera alone.
void fC_screen_quelm_gruenfilterEinAus(o_screen_quelm* self, int on) {
  const int now = on != 0;
  if (now != self->gruenfilter) cameraZoom(self, now ? kGreenFilterZoom : 0.0f);
  self->gruenfilter = now;
}

// Moves the model so that its check point lands on the origin. With scale 1, position (10, 0, 0)
// and check (2, -1, 5) the point is (12, -1, 5) and the new position (-2, 1, -5). The old position
// cancels out, so repeated calls don't drift. Without a model, or without the check at this time,
// the position stays.
void fB_screen_quelm_positionen_anpassen(o_screen_quelm* self) {
  if (self->model == 0) return;
  const float time = std::bit_cast<float>(self->w8);
  const uint32_t key = kScreenOverlayCheck;
  if (!fD_spr3doescheckexist(uint32_t(self->model), time, key)) return;
  r_vector c{0, 0, 0};
  fF_spr3calccheck(uint32_t(self->model), time, 1, &key, &c);
  const CXvec3 point{self->position.x + self->scale.x * c.x, self->position.y + self->scale.y * c.y,
                     self->position.z + self->scale.z * c.z};
  self->position = {self->position.x - point.x, self->position.y - point.y, self->position.z - point.z};
}

void s1_screen_quelm_start(o_screen_quelm* self) {
  if (!self->spieler.get()) {
    SL_die(self);
    SL_exit();
  }
  // The menu case comes before any tint, so the alpha 0 set by set_imIngameMenu holds while the
  // menu is up.
  if (self->imIngameMenu) {
    self->w8 = std::bit_cast<int32_t>(0.0f);
    removeCrosshair(self);
    removeAimCursor(self);
    return;
  }
  showAimCursor(self);
  if (self->gruenfilter) {
    tint(self, self->filterR, self->filterG, self->filterB, kGreenFilterAlpha);
    if (!self->fadenkreuz.get()) self->fadenkreuz = SL_newByName("zoom_fadenkreuz", static_cast<TXslObject*>(self));
  } else {
    removeCrosshair(self);
    // Drawn before it is lowered, so a new flash shows for one step at full strength.
    tint(self, self->flashR, self->flashG, self->flashB, self->flashA);
    self->flashA = fall(self->flashA, kFlashFade);
  }
  // The colours fall in both modes; filterG and filterB are left out, which keeps the filter green
  // after the red is gone.
  self->filterR = fall(self->filterR, kColourFade);
  self->flashR = fall(self->flashR, kColourFade);
  self->flashG = fall(self->flashG, kColourFade);
  self->flashB = fall(self->flashB, kColourFade);
  // Must come before the fitting, which reads its time from w8. The zoom holds the animation at 0.
  self->w8 = std::bit_cast<int32_t>(self->gruenfilter ? 0.0f : upperBodyTime(self));
  if (!self->anpassenAus) SL_call(self, slot_screen_quelm_positionen_anpassen);
}

o_zoom_fadenkreuz* fB_zoom_fadenkreuz__666init(o_zoom_fadenkreuz* self, TXslObject* overlay) {
  self->model = GLmenuModel(kCrosshairModel);
  self->scale = {0.5f, 0.5f, 1.0f};
  self->besitzer = overlay;
  return self;
}
// The owner reference is its only tie to the overlay: it covers the overlay going away without
// removing the crosshair first.
void s1_zoom_fadenkreuz_start(o_zoom_fadenkreuz* self) {
  if (self->besitzer.get()) return;
  SL_die(self);
  SL_exit();
}

// Adds its own material, since showAimCursor colours the figure through it each step.
o_zielcursor_bild* fB_zielcursor_bild__666init(o_zielcursor_bild* self, TXslObject* overlay) {
  self->model = GLmenuModel(kAimCursorModel);
  SL_call(self, slot_nocam_addmaterial, int(kAimCursorMaterial));
  self->scale = {kAimCursorScale, kAimCursorScale, 1.0f};
  self->besitzer = overlay;
  return self;
}
void s1_zielcursor_bild_start(o_zielcursor_bild* self) {
  if (self->besitzer.get()) return;
  SL_die(self);
  SL_exit();
}

}  // namespace

// Does nothing when the class is already known, so a repeated call is harmless. The fields lists
// name the object references of each class; a new reference member belongs there too.
void SLregisterScreenQuelm() {
  if (GLslcppClassFind(GLcrc32("screen_quelm"))) return;
  SLclass<o_screen_quelm, o_base_nocam_material>("screen_quelm", 3)
      .init<&fB_screen_quelm__666init>()
      .exit<&fB_screen_quelm__666exit>()
      .method<&fC_screen_quelm_set_imIngameMenu>(slot_screen_quelm_set_imIngameMenu)
      .method<&fC_screen_quelm_do_damage_flash>(slot_screen_quelm_do_damage_flash)
      .method<&fC_screen_quelm_gruenfilterEinAus>(slot_screen_quelm_gruenfilterEinAus)
      .method<&fB_screen_quelm_positionen_anpassen>(slot_screen_quelm_positionen_anpassen)
      .state<nullptr, &s1_screen_quelm_start>("start")
      .fields(&o_screen_quelm::spieler, &o_screen_quelm::waffe, &o_screen_quelm::fadenkreuz, &o_screen_quelm::zielbild)
      .add();
  SLclass<o_zielcursor_bild, o_base_nocam_material>("zielcursor_bild", 1)
      .init<&fB_zielcursor_bild__666init>()
      .state<nullptr, &s1_zielcursor_bild_start>("start")
      .fields(&o_zielcursor_bild::besitzer)
      .add();
  SLclass<o_zoom_fadenkreuz, o_base_nocam>("zoom_fadenkreuz", 1)
      .init<&fB_zoom_fadenkreuz__666init>()
      .state<nullptr, &s1_zoom_fadenkreuz_start>("start")
      .fields(&o_zoom_fadenkreuz::besitzer)
      .add();
}
