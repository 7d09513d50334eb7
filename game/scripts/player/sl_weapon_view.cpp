// `screen_weapon`: follows the held weapon's model and animation time each step; goes with its player.
#include "game/scripts/player/sl_weapon_view.h"

#include <bit>

#include "core/xcrc32.h"
#include "game/scripts/player/sl_player_beine.h"

namespace {

// Shows a player's held weapon as a small camera-relative model: creation ties the view to its
// player and fixes scale and place, and the start state copies model and animation time from the
// weapon, or ends the object once the player is gone.
o_screen_weapon* fB_screen_weapon__666init(o_screen_weapon* self, TXslObject* player) {
  self->besitzer = player;
  self->scale = {kWeaponViewScale, kWeaponViewScale, kWeaponViewScale};
  self->position = kWeaponViewPlace;
  return self;
}

void s1_screen_weapon_start(o_screen_weapon* self) {
  TXslObject* player = self->besitzer.get();
  if (!player) {
    SL_die(self);
    SL_exit();
  }
  float time = 0;
  GLweaponViewPicture(player, self->model, time);
  // The slot is an integer that holds the float's bits; a plain conversion would cut 0.4 to 0.
  self->w8 = std::bit_cast<int32_t>(time);
}

}  // namespace

// Scaling comes before the shift: the model point (0, 0, 1) lands at z 0.545.
CXvec3 GLweaponViewPoint(const CXvec3& modelPoint) { return modelPoint * kWeaponViewScale + kWeaponViewPlace; }

void GLweaponViewPicture(TXslObject* player, int& model, float& time) {
  model = 0;
  time = 0;
  // The class check must precede the cast, which verifies nothing itself.
  if (!player || !GLslcppObjectIsA(player, "player_beine")) return;
  TXslObject* w = static_cast<o_player_beine*>(player)->waffe.get();
  if (!w || !GLslcppObjectIsA(w, "base")) return;
  const auto* weapon = static_cast<const o_base*>(w);
  model = weapon->model;
  time = std::bit_cast<float>(weapon->w18[0]);
}

void SLregisterWeaponView() {
  if (GLslcppClassFind(GLcrc32("screen_weapon"))) return;
  SLclass<o_screen_weapon, o_base_nocam>("screen_weapon", 1)
      .init<&fB_screen_weapon__666init>()
      .state<nullptr, &s1_screen_weapon_start>("start")
      .fields(&o_screen_weapon::besitzer)
      .add();
}
