// Stand-ins for classes of topics still to come, so the world runs its whole flow now. Each file names the issue
// that replaces it; layouts here are not final, and each stand-in logs "stub: <class>" when it is made.
#pragma once

#include <string>
#include <vector>

#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/menu/sl_brief.h"
#include "game/scripts/menu/sl_goal_screens.h"
#include "game/scripts/menu/sl_screen_quelm.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/root/sl_root.h"
#include "script/xsl_kit.h"

// ---- menus.cpp (replaced by the menus issue, subsystem 10)

// The speech channel manager: the play times of its five channels.
struct o_speech2 : o_loadsaveobject {
  float channelTime[5];
};

// ---- player.cpp (the drone, replaced by its own issue)

// ---- hud.cpp (replaced by the quick-menu HUD issue): the quick menu

// The quick menu: shown while the player holds its key, hidden while the in-game menu is open; keeps the last
// text lines it was given (calls logged as "stub: quickmenu ...").
inline constexpr int kQuickmenuLines = 10;
struct o_quickmenu : o_loadsaveobject {
  int32_t hidden;
  int32_t gotGoodieModel;  // the model of the last goodie shown
  int32_t offen;           // the shown word the player sets
  int32_t zeilen;          // lines held (the oldest go past kQuickmenuLines)
  SLarr<SLstr<32>, kQuickmenuLines> text;
  SLref<> absender;  // the sender of the last line (a drone shows its weapon picture)
  // What the drone's panels ask of it, set by whoever draws the menu (a test until the HUD is written).
  SLref<> spieler;         // the player it belongs to
  int32_t cursorMaterial;  // the panel material under the mouse cursor, 0 none
  int32_t pressLatch;      // set while one press of fire has been acted on
  int32_t klicks;          // click sounds played
  CXvec3 normalColour, secondColour, highlightColour;
};
inline constexpr SLslot<void()> slot_quickmenu_hide{5};
inline constexpr SLslot<void()> slot_quickmenu_show{6};
// Shows a goodie just taken, by its model (calls logged).
inline constexpr SLslot<void(int)> slot_quickmenu_showGotGoodie{7};
// Adds a text line (at most 32 characters kept) from a sender (the player, the drone, or null).
inline constexpr SLslot<void(TXslString&, TXslObject*)> slot_quickmenu_textMeldungHinzufuegen{8};
inline constexpr SLslot<void(TXslString&)> slot_quickmenu_infoMeldungDarstellen{9};
inline constexpr SLslot<void()> slot_quickmenu_klickSoundAbspielen{10};
// The lines held, oldest first.
std::vector<std::string> GLquickmenuLines(const o_quickmenu* menu);

// ---- enemies.cpp (replaced by the enemies issues, subsystem 8): the classes the enemy definitions name, each a
// plain `baseenemy` until its kind is written. The creatures' base `enemy` is real (enemies/sl_critters.h).

// The fighting enemies' base is the real class.

void SLregisterMenuStubs();
void SLregisterHudStubs();
void SLregisterEnemyStubs();
