// `screen_weapon`: the held weapon as the player sees it, a camera-relative model in front of the view showing the
// weapon's model at the weapon's animation time. The weapon models carry their own place below and right of the
// view axis at the size a hunter holds them; the view draws them a quarter of that size, moved so that the gun
// shows in the lower right of the camera-relative view (a narrow one: the HUD's).
#pragma once

#include "game/scripts/root/sl_root.h"

struct o_screen_weapon : o_base_nocam {
  SLref<> besitzer;  // the player whose held weapon it shows
};
static_assert(sizeof(o_screen_weapon) == 21 * 4 && offsetof(o_screen_weapon, besitzer) == 20 * 4);

// The held weapon's scale and place in the camera-relative view, and a point of a weapon model placed there.
inline constexpr float kWeaponViewScale = 0.25f;
inline constexpr CXvec3 kWeaponViewPlace{0.02f, -0.0085f, 0.295f};
CXvec3 GLweaponViewPoint(const CXvec3& modelPoint);

// The model and animation time the view shows for a player: the held weapon's (its base record), model 0 while
// the player has no weapon or the weapon no model.
void GLweaponViewPicture(TXslObject* player, int& model, float& time);

void SLregisterWeaponView();
