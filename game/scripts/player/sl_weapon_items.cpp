// Weapon items: `iweapon` and the eight weapon classes, with the pose chosen by the level's "anim" property.
#include "game/scripts/player/sl_weapon_items.h"

#include <utility>

namespace {

o_iweapon* fE_iweapon__666init(o_iweapon* self, r_vector& origin, r_vector& angles, int model) {
  fE_item__666init(self, origin, angles, model);
  self->art = kItemWeapon;
  return self;
}

// An empty type per weapon number, so each table row registers under its own C++ type while
// keeping the layout of `o_iweapon`.
template <int N>
struct o_weaponClass : o_iweapon {};
template <int N>
o_iweapon* fD_weapon__666init(o_iweapon* self, r_vector& origin, r_vector& angles) {
  const TXweaponItem& w = kWeaponItems[N];
  fE_iweapon__666init(self, origin, angles, w.model);  // the gripper has no model and so no box
  // The amounts come straight from row N: for N = 2 the item carries 50 cells and no trillium or
  // particles.
  self->ez_menge = w.cells;
  self->trillium_menge = w.trillium;
  self->partikel_menge = w.particles;
  return self;
}

template <int... N>
void registerWeapons(std::integer_sequence<int, N...>) {
  (SLclass<o_weaponClass<N>, o_iweapon>(kWeaponItems[N].className, 3).template init<&fD_weapon__666init<N>>().add(),
   ...);
}

}  // namespace

// Modes 2 to 6 give mode/30 seconds, so mode 5 is 5/30 = 1/6; mode 4 is rounded to 0.1333, and any
// other value falls back to 1/30.
float GLweaponItemPoseTime(int mode) {
  switch (mode) {
    case 2:
      return 1.0f / 15.0f;
    case 3:
      return 0.1f;
    case 4:
      return 0.1333f;
    case 5:
      return 1.0f / 6.0f;
    case 6:
      return 0.2f;
    default:
      return 1.0f / 30.0f;
  }
}

bool GLweaponItemPoseHolds(int mode) { return mode >= 3 && mode <= 6; }

void fC_iweapon_selectGetMode(o_iweapon* self, int mode) {
  const float t = GLweaponItemPoseTime(mode);
  // Equal start and end times leave the animation no span to run through, which freezes the model
  // at t.
  self->animTime() = self->animStart() = self->animEnd() = t;
  // Only ever cleared here: going from mode 4 to mode 2 changes the pose but does not restore
  // `drehbar`.
  if (GLweaponItemPoseHolds(mode)) self->drehbar = 0;
}

void SLregisterWeaponItems() {
  SLclass<o_iweapon, o_item>("iweapon", 3)
      .init<&fE_iweapon__666init>()
      .method<&fC_iweapon_selectGetMode>(slot_iweapon_selectGetMode)
      .slots(kIweaponSlots)
      .add();
  registerWeapons(std::make_integer_sequence<int, int(std::size(kWeaponItems))>());
}
