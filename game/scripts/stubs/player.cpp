// Stand-ins for the aim cursor `zielcursor` of the player's upper body and HUD hooks, and the `drohne` of
// "Companion drone: record, lifecycle, damage, commands and options file".
#include <string>
#include <utility>

#include "debug/lib/libmain.h"
#include "game/scripts/stubs/stubs.h"

namespace {

void placeBase(o_base* self, const r_vector& origin, const r_vector& angles) {
  self->position = {origin.x, origin.y, origin.z};
  self->angles = {angles.x, angles.y, angles.z};
  self->scale = {1, 1, 1};
  self->ambient = -1;
}

void logMade(const TXslObject* self) { D_safelog("stub: %s\n", GLslcppObjectClass(self)->name.c_str()); }

o_zielcursor* fB_zielcursor__666init(o_zielcursor* self, TXslObject* player) {
  self->spieler = player;
  return self;
}

o_drohne* fF_drohne__666init(o_drohne* self, int model, r_vector& origin, r_vector& angles, int spawnflags) {
  logMade(self);
  (void)model;  // the stand-in shows nothing
  placeBase(self, origin, angles);
  self->spawnflags = spawnflags;
  return self;
}

}  // namespace

void SLregisterPlayerStubs() {
  SLclass<o_zielcursor>("zielcursor", 3).init<&fB_zielcursor__666init>().fields(&o_zielcursor::spieler).add();
  SLclass<o_drohne, o_base>("drohne", 3).init<&fF_drohne__666init>().fields(&o_drohne::player).add();
}
