// The remote copy of a network player: a copy marked for removal (a death seen from afar, a respawn elsewhere)
// waits in `network_death` until its removal time, then goes with its upper body and weapon.
#include "game/scripts/player/sl_player_remote.h"

#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_player_damage.h"

namespace {

void s1_player_beine_network_death(o_player_beine* self) {
  if (GLplayerLevelTime(self) < self->netz_tod_zeit) return;
  if (TXslObject* oben = self->oben.get()) SL_die(oben);
  if (TXslObject* w = self->waffe.get()) SL_die(w);
  SL_die(self);
}

}  // namespace

void SLplayerRemoteStates(SLplayerBeineClass& c) { c.state<nullptr, &s1_player_beine_network_death>("network_death"); }
