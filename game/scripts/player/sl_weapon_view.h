// `screen_weapon`: the held weapon as the player sees it, a camera-relative model in front of the view showing the
// weapon's model at the weapon's animation time. A reduced view: the weapon models carry their own place below
// and right of the view axis, so the view stands at the camera itself.
#pragma once

#include "game/scripts/root/sl_root.h"

struct o_screen_weapon : o_base_nocam {
  SLref<> besitzer;  // the player whose held weapon it shows
};
static_assert(sizeof(o_screen_weapon) == 21 * 4 && offsetof(o_screen_weapon, besitzer) == 20 * 4);

// The model and animation time the view shows for a player: the held weapon's (its base record), model 0 while
// the player has no weapon or the weapon no model.
void GLweaponViewPicture(TXslObject* player, int& model, float& time);

void SLregisterWeaponView();
