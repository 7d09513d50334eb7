// Stand-ins for `quelmWeapon` of "Held weapon, ammunition, inventory, items and goodies"; `quickmenu` and
// `zielcursor` for the HUD and camera issues.
#include <string>
#include <utility>

#include "debug/lib/libmain.h"
#include "game/scripts/stubs/stubs.h"

namespace {

o_quelmWeapon* fA_quelmWeapon__666init(o_quelmWeapon* self) { return self; }
// Only records the switch, storing the value as passed and not reduced to 0 or 1.
void fC_quelmWeapon_waffeImIngameMenuAnAus(o_quelmWeapon* self, int on) {
  D_safelog("stub: quelmWeapon in menu %i\n", on);
  self->inMenu = on;
}
// The unnamed namespace keeps these quickmenu functions apart from those of the same name in
// hud.cpp, so both files can be linked together.
o_quickmenu* fA_quickmenu__666init(o_quickmenu* self) { return self; }
void fB_quickmenu_hide(o_quickmenu* self) {
  D_safelog("stub: quickmenu hide\n");
  self->hidden = 1;
}
void fB_quickmenu_show(o_quickmenu* self) {
  D_safelog("stub: quickmenu show\n");
  self->hidden = 0;
}
// Keeps the last model only; each call overwrites the one before.
void fC_quickmenu_showGotGoodie(o_quickmenu* self, int model) {
  D_safelog("stub: quickmenu got goodie %08x\n", unsigned(model));
  self->gotGoodieModel = model;
}
// The cursor has no states or methods of its own; it just holds its player.
o_zielcursor* fB_zielcursor__666init(o_zielcursor* self, TXslObject* player) {
  self->spieler = player;
  return self;
}

}  // namespace

// Binds fewer quickmenu slots than hud.cpp does: hide, show and the goodie notice, but none for
// text lines or the click sound.
void SLregisterPlayerStubs() {
  SLclass<o_quelmWeapon>("quelmWeapon", 4)
      .init<&fA_quelmWeapon__666init>()
      .method<&fC_quelmWeapon_waffeImIngameMenuAnAus>(slot_quelmWeapon_waffeImIngameMenuAnAus)
      .add();
  SLclass<o_quickmenu>("quickmenu", 3)
      .init<&fA_quickmenu__666init>()
      .method<&fB_quickmenu_hide>(slot_quickmenu_hide)
      .method<&fB_quickmenu_show>(slot_quickmenu_show)
      .method<&fC_quickmenu_showGotGoodie>(slot_quickmenu_showGotGoodie)
      .add();
  SLclass<o_zielcursor>("zielcursor", 3).init<&fB_zielcursor__666init>().fields(&o_zielcursor::spieler).add();
}
