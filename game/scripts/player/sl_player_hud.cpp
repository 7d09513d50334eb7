// The aim cursor and the weapon text line of the player.
#include "game/scripts/player/sl_player_hud.h"

#include <string>

#include "core/xcrc32.h"
#include "game/scripts/menu/sl_hud_text.h"
#include "natives/xsl_natives.h"

namespace {

o_zielcursor* fB_zielcursor__666init(o_zielcursor* self, TXslObject* player) {
  self->farbe[0] = self->farbe[1] = self->farbe[2] = 0.5f;
  self->spieler = player;
  self->fade = 0;
  self->reserve = 0;
  self->sprite = kAimCursorSprite;
  self->skalierung = kAimCursorScale;
  return self;
}
// The overlay pass draws it; it has nothing to do per frame.
void s1_zielcursor_start(o_zielcursor*) {}

o_waffen_textmeldung* fB_waffen_textmeldung__666init(o_waffen_textmeldung* self, TXslString& text) {
  self->farbe[0] = self->farbe[1] = self->farbe[2] = 1;
  self->text = SL_strview(&text).substr(0, kWeaponTextChars);
  self->dauer = kWeaponTextSeconds;
  self->zeilenhoehe = GLhudTextOut().fontHeight(kGameFontSlot);
  // Centred a little below the aim cursor (the font's width where it has one); its creator may move it.
  const int width = GLslcppFontSlot(kGameFontSlot) ? fC_fontstrwidth(kGameFontSlot, *self->text.s()) : 0;
  self->x = int(kHudGridWidth / 2) - width / 2;
  self->y = kWeaponTextLine;
  return self;
}
// Stepped with the logic: the HUD's text output keeps the line until the frame is drawn.
void s1_waffen_textmeldung_start(o_waffen_textmeldung* self) {
  if (self->stateTime > self->dauer) {
    SL_die(self);
    return;
  }
  GLhudGridScale();
  GLhudTextOut().puts(kGameFontSlot, self->x, self->y, *self->text.s());
}

}  // namespace

void SLregisterPlayerHud() {
  if (GLslcppClassFind(GLcrc32("zielcursor"))) return;
  SLclass<o_zielcursor>("zielcursor", 3)
      .init<&fB_zielcursor__666init>()
      .state<nullptr, &s1_zielcursor_start>("start")
      .fields(&o_zielcursor::spieler)
      .add();
  SLclass<o_waffen_textmeldung>("waffen_textmeldung", 3)
      .init<&fB_waffen_textmeldung__666init>()
      .state<nullptr, &s1_waffen_textmeldung_start>("start")
      .fields(&o_waffen_textmeldung::text)
      .add();
}
