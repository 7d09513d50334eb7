// The player's own HUD objects: the aim cursor `zielcursor` (drawn by the overlay pass, faded while the in-game
// menu is open) and `waffen_textmeldung`, a short line such as "WAFFE NICHT VORHANDEN !" that shows 1.2 s.
#pragma once

#include "script/xsl_kit.h"

struct o_zielcursor : o_loadsaveobject {
  float farbe[3];
  SLref<> spieler;
  float fade;  // raised while the in-game menu is open
  int32_t reserve;
  int32_t sprite;
  float skalierung;
};
static_assert(sizeof(o_zielcursor) == 15 * 4 && offsetof(o_zielcursor, spieler) == 10 * 4);

inline constexpr int kAimCursorSprite = int(0xA0002120u);
inline constexpr float kAimCursorScale = 1.1f;

inline constexpr int kWeaponTextChars = 32;
inline constexpr float kWeaponTextSeconds = 1.2f;
inline constexpr int kGameFontSlot = 3;
// The weapon text's line in the HUD's 640 x 480 grid: below the middle of the view.
inline constexpr int kWeaponTextLine = 300;

struct o_waffen_textmeldung : o_loadsaveobject {
  float farbe[3];
  SLstr<kWeaponTextChars> text;
  float dauer;  // seconds shown
  int32_t zeilenhoehe;
  int32_t x, y;  // where it prints (set by its creator)
};

void SLregisterPlayerHud();
