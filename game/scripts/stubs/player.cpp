// Stand-ins: `quickmenu` and `zielcursor` for the HUD and camera issues; the `drohne` for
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

o_quickmenu* fA_quickmenu__666init(o_quickmenu* self) { return self; }
void fB_quickmenu_hide(o_quickmenu* self) {
  D_safelog("stub: quickmenu hide\n");
  self->hidden = 1;
}
void fB_quickmenu_show(o_quickmenu* self) {
  D_safelog("stub: quickmenu show\n");
  self->hidden = 0;
}
void fC_quickmenu_showGotGoodie(o_quickmenu* self, int model) {
  D_safelog("stub: quickmenu got goodie %08x\n", unsigned(model));
  self->gotGoodieModel = model;
}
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
  SLclass<o_quickmenu>("quickmenu", 3)
      .init<&fA_quickmenu__666init>()
      .method<&fB_quickmenu_hide>(slot_quickmenu_hide)
      .method<&fB_quickmenu_show>(slot_quickmenu_show)
      .method<&fC_quickmenu_showGotGoodie>(slot_quickmenu_showGotGoodie)
      .add();
  SLclass<o_zielcursor>("zielcursor", 3).init<&fB_zielcursor__666init>().fields(&o_zielcursor::spieler).add();
  SLclass<o_drohne, o_base>("drohne", 3).init<&fF_drohne__666init>().fields(&o_drohne::player).add();
}
