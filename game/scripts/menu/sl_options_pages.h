// The options branch of the 3D menu: the options page, graphics (texture size and depth), gamma (what the render
// driver can change), music and sound (the three mixer levels and CD music) and the choice of a key category.
#pragma once

#include "game/scripts/menu/sl_menu_page.h"

struct o_optionsMenu3d : o_menu_parent3d {};
struct o_optionsCSMenu3d : o_menu_parent3d {};

struct o_optionsVMenu3d : o_menu_parent3d {
  SLref<> world;
  SLarr<SLstr<24>, 4> labels;
  SLarr<SLstr<8>, 3> levels;  // low, middle, high
};
static_assert(offsetof(o_optionsVMenu3d, world) == 51 * 4);
inline constexpr SLslot<void()> slot_optionsVMenu3d_change_aufloesung{14};
inline constexpr SLslot<void()> slot_optionsVMenu3d_change_farbtiefe{15};

struct o_optionsSMenu3d : o_menu_parent3d {
  SLref<> world;
  SLarr<SLstr<254>, 4> labels;
  SLstr<8> onText, offText;
};
static_assert(offsetof(o_optionsSMenu3d, world) == 51 * 4);

inline constexpr int kGammaBrightness = 1, kGammaGamma = 2, kGammaFilter = 128;
struct o_optionsGCMenu3d : o_menu_parent3d {
  SLref<> world;
  SLarr<SLstr<24>, 5> labels;
  int32_t abilities;  // bit 0 brightness, bit 1 gamma, bit 7 filter
  int32_t settingsPresent;
  SLarr<int32_t, 5> items;  // the item of lines 1..5: brightness, gamma, filter or 0
};
static_assert(offsetof(o_optionsGCMenu3d, world) == 51 * 4);

// The value pages' left and right (slot 14, 15), the controller's check of a result (16).
inline constexpr SLslot<void()> slot_optionsPage_left{14};
inline constexpr SLslot<void()> slot_optionsPage_right{15};
inline constexpr SLslot<int()> slot_optionsPage_check_function{16};
inline constexpr SLslot<void(int, int)> slot_optionsGCMenu3d_inc_dec{17};
inline constexpr SLslot<void()> slot_optionsGCMenu3d_reset_defaults{18};

// The menu's click on the mixer: level x 5 percent on the control, unless there is no sound.
void GLoptionsMixerLevel(int control, int level);

void SLregisterOptionsPages();
