// Launcher projectile items: `projektil` and the eight rounds, each one projectile per pickup.
#include "game/scripts/player/sl_projectile_items.h"

#include <utility>

#include "game/scripts/drone/sl_drohne.h"

namespace {

o_projektil* fE_projektil__666init(o_projektil* self, r_vector& origin, r_vector& angles, int model) {
  fE_item__666init(self, origin, angles, model);
  self->art = kItemProjectile;
  self->anzahl = 1;
  return self;
}

void fB_projektil_playTakeSound(o_projektil* self) { GLitemSound(self, kItemProjectileSound); }

// The drone takes every round it touches; only rockets and guided rockets reach its stocks, which it tells by the
// model.
int fC_projektil_drohneGoodieUse(o_projektil* self, TXslObject* drone) {
  SL_call(self, slot_item_playTakeSound);
  if (drone && GLslcppObjectIsA(drone, "drohne_defs"))
    SL_call(drone, slot_drohne_projektilAufgehoben, self->model, self->anzahl);
  return 1;
}

template <int N>
struct o_projectileClass : o_projektil {};
template <int N>
o_projektil* fD_projectile__666init(o_projektil* self, r_vector& origin, r_vector& angles) {
  return fE_projektil__666init(self, origin, angles, kProjectileItems[N].model);
}

template <int... N>
void registerProjectiles(std::integer_sequence<int, N...>) {
  (SLclass<o_projectileClass<N>, o_projektil>(kProjectileItems[N].className, 3)
       .template init<&fD_projectile__666init<N>>()
       .add(),
   ...);
}

}  // namespace

void SLregisterProjectileItems() {
  SLclass<o_projektil, o_x_ammo>("projektil", 3)
      .init<&fE_projektil__666init>()
      .method<&fB_projektil_playTakeSound>(slot_item_playTakeSound)
      .method<&fC_projektil_drohneGoodieUse>(slot_item_drohneGoodieUse)
      .slots(kItemSlots + 1)
      .add();
  registerProjectiles(std::make_integer_sequence<int, int(std::size(kProjectileItems))>());
}
