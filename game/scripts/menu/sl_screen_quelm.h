// The player's screen overlay (`screen_quelm`): a model in front of the view tinted by the damage flash or the
// zoom's green filter, following the upper body's animation; with the zoom's crosshair (`zoom_fadenkreuz`).
#pragma once

#include "game/scripts/root/sl_root.h"
#include "script/xsl_kit.h"

struct o_screen_quelm : o_base_nocam_material {
  SLref<> spieler;
  SLref<> waffe;       // the held weapon's view (`screen_weapon`)
  SLref<> fadenkreuz;  // the crosshair while the green filter is on
  int32_t imIngameMenu;
  int32_t anpassenAus;  // the position fitting is stopped
  float filterR, filterG, filterB, filterA;
  float flashR, flashG, flashB, flashA;
  int32_t gruenfilter;
  SLref<> zielbild;  // the aim cursor's figure while it shows
};
static_assert(sizeof(o_screen_quelm) == 36 * 4 && offsetof(o_screen_quelm, spieler) == 21 * 4 &&
              offsetof(o_screen_quelm, fadenkreuz) == 23 * 4 && offsetof(o_screen_quelm, imIngameMenu) == 24 * 4 &&
              offsetof(o_screen_quelm, filterR) == 26 * 4 && offsetof(o_screen_quelm, flashR) == 30 * 4 &&
              offsetof(o_screen_quelm, gruenfilter) == 34 * 4);

// The aim cursor's figure in the middle of the view, in the colour and at the scale of the player's aim cursor
// (`zielcursor`); goes with its overlay.
struct o_zielcursor_bild : o_base_nocam_material {
  SLref<> besitzer;
};
static_assert(sizeof(o_zielcursor_bild) == 22 * 4 && offsetof(o_zielcursor_bild, besitzer) == 21 * 4);

// The crosshair: goes with its overlay.
struct o_zoom_fadenkreuz : o_base_nocam {
  SLref<> besitzer;
};
static_assert(sizeof(o_zoom_fadenkreuz) == 21 * 4 && offsetof(o_zoom_fadenkreuz, besitzer) == 20 * 4);

inline constexpr SLslot<void(int)> slot_screen_quelm_set_imIngameMenu{10};
// The amount is the damage taken; the flash is the same for any amount.
inline constexpr SLslot<void(float)> slot_screen_quelm_do_damage_flash{11};
inline constexpr SLslot<void(int)> slot_screen_quelm_gruenfilterEinAus{12};
inline constexpr SLslot<void()> slot_screen_quelm_positionen_anpassen{13};

inline constexpr uint32_t kScreenOverlayModel = 0xA000FC26u;
inline constexpr uint32_t kScreenOverlayMaterial = 0x4D47F1F3u;
inline constexpr uint32_t kCrosshairModel = 0xA0002119u;
// The aim cursor's figure and its material, coloured by the cursor.
inline constexpr uint32_t kAimCursorModel = 0xA0002120u;
inline constexpr uint32_t kAimCursorMaterial = 0x528109BBu;
// The overlay model's check point that stays on the view axis.
inline constexpr uint32_t kScreenOverlayCheck = 1;
// The camera's zoom word while the green filter is on.
inline constexpr float kGreenFilterZoom = 100.0f;

void SLregisterScreenQuelm();
