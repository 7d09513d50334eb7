// Stand-in for "The player's body: movement, controls, health and the first-person camera", which replaces this
// file: a `player` with its init and the three colours, a `base` whose model stays 0 (nothing draws or collides).
#include "debug/lib/libmain.h"
#include "game/scripts/stubs/stubs.h"

namespace {

o_player* fH_player__666init(o_player* self, int model, r_vector& origin, r_vector& angles, int spawnflags, int remote,
                             TXslObject* level, int number) {
  D_safelog("stub: player\n");
  (void)spawnflags, (void)remote, (void)level;
  self->requestedModel = model;
  self->number = number;
  self->position = {origin.x, origin.y, origin.z};
  self->angles = {angles.x, angles.y, angles.z};
  self->scale = {1, 1, 1};
  self->ambient = -1;
  return self;
}

}  // namespace

void SLregisterPlayerStubs() { SLclass<o_player, o_baseplayer>("player", 3).init<&fH_player__666init>().add(); }
