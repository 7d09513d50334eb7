// Stand-ins for classes of topics still to come, so the world runs its whole flow now. Each file names the issue
// that replaces it; layouts here are not final, and each stand-in logs "stub: <class>" when it is made.
#pragma once

#include <string>
#include <vector>

#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/root/sl_root.h"
#include "script/xsl_kit.h"

// ---- menus.cpp (replaced by the menus issue, subsystem 10)

// The mission briefing: ready at once; closes when asked.
struct o_m_brief : o_loadsaveobject {
  int32_t level;
  float x, y;
  int32_t ready;
  int32_t closeRequested;
  int32_t closed;
};
inline constexpr SLslot<int()> slot_m_brief_isReady{5};
inline constexpr SLslot<void()> slot_m_brief_close{6};
inline constexpr SLslot<int()> slot_m_brief_isClosed{7};

// The end sequence: done at once.
struct o_ende_anim : o_loadsaveobject {
  int32_t done;
};
inline constexpr SLslot<int()> slot_ende_anim_isDone{5};

// A text drawn in the 2D pass in the 4x8 font.
struct o_screen_goal : o_loadsaveobject {
  int32_t x, y;
  SLstr<64> text;
};

// A countdown display of the level's countdown entity: its seconds and three display values.
struct o_countdown : o_loadsaveobject {
  int32_t seconds;
  int32_t value1;
  float value2;
  int32_t value3;
};

// A goal panel: its text and place (the rows of the goal entities count them).
struct o_screen_goal_cursor : o_loadsaveobject {
  SLstr<254> text;
  float x, y;
};

// The speech channel manager: the play times of its five channels.
struct o_speech2 : o_loadsaveobject {
  float channelTime[5];
};

// ---- net.cpp (replaced by the network play issue)

struct o_neteventInit : o_netevent {
  int32_t answerReceived;
};

// ---- player.cpp (the drone, replaced by its own issue)

// ---- hud.cpp (replaced by the HUD issue, subsystem 10): the player's screen overlay and quick menu

// The screen overlay: what the game asked of it (calls logged as "stub: screen_quelm ...").
struct o_screen_quelm : o_loadsaveobject {
  SLref<> spieler;
  int32_t imIngameMenu;
  int32_t gruenfilter;  // the zoom's green filter is on
  float flash;          // the amount of the last damage flash
  int32_t flashes;      // damage flashes asked for
};
inline constexpr SLslot<void(int)> slot_screen_quelm_set_imIngameMenu{5};
inline constexpr SLslot<void(float)> slot_screen_quelm_do_damage_flash{6};
inline constexpr SLslot<void(int)> slot_screen_quelm_gruenfilterEinAus{7};
inline constexpr SLslot<void()> slot_screen_quelm_positionen_anpassen{8};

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
  SLref<> spieler;            // the player it belongs to
  int32_t cursorMaterial;     // the panel material under the mouse cursor, 0 none
  int32_t pressLatch;         // set while one press of fire has been acted on
  int32_t klicks;             // click sounds played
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

// ---- enemies.cpp (replaced by the enemies issues, subsystem 8): the two enemy bases with what the player reaches.

// The ambient creatures' base: a person with a target, an attacker and hit points. Developer key 65 sets
// `treffer` of every `enemy` to 100000.
struct o_enemy : o_person {
  SLref<> ziel;       // the current target (player or drone)
  SLref<> angreifer;  // the last object that hurt it
  int32_t treffer;    // hit points; dead at 0 or below
  int32_t reserve[108];
};
static_assert(sizeof(o_enemy) == 190 * 4 && offsetof(o_enemy, ziel) == 79 * 4);
// A player or drone near it: in `start` it takes the object as target and starts falling; in `z_wait` it takes
// it and looks for it; otherwise it takes it only without a target.
inline constexpr SLslot<void(TXslObject*)> slot_enemy_informNearEnemysAboutThePlayerOrDrohne{44};
inline constexpr SLslot<void()> slot_enemy_searchEnemyAndStartRun{36};
inline constexpr int kEnemySlots = 47;
inline constexpr uint32_t kEnemyAsleep = 0x40;  // the base flag the waking clears
inline constexpr int kEnemyStartTreffer = 20;

// The fighting enemies' base is the real class.

void SLregisterMenuStubs();
void SLregisterNetStubs();
void SLregisterHudStubs();
void SLregisterEnemyStubs();
