// Stand-ins for classes of topics still to come, so the world runs its whole flow now. Each file names the issue
// that replaces it; layouts here are not final, and each stand-in logs "stub: <class>" when it is made.
#pragma once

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

// The menu camera: position z, two view values, near and far distance.
struct o_menu_camera : o_loadsaveobject {
  float z, view1, view2, nearDistance, farDistance;
};

// ---- net.cpp (replaced by the network play issue)

struct o_neteventInit : o_netevent {
  int32_t answerReceived;
};

// ---- player.cpp (the held weapon, quick menu, aim cursor, items and drone, each replaced by its own issue)

// The held weapon: told when the in-game menu opens (1) and closes (0) (calls logged).
struct o_quelmWeapon : o_loadsaveobject {
  int32_t inMenu;
  int32_t aktuelle_waffe;  // the weapon in hand: 0 the gripper
};
inline constexpr SLslot<void(int)> slot_quelmWeapon_waffeImIngameMenuAnAus{5};
// The quick menu: hidden while the in-game menu is open (calls logged).
struct o_quickmenu : o_loadsaveobject {
  int32_t hidden;
  int32_t gotGoodieModel;  // the model of the last goodie shown
};
inline constexpr SLslot<void()> slot_quickmenu_hide{5};
inline constexpr SLslot<void()> slot_quickmenu_show{6};
// Shows a goodie just taken, by its model (calls logged).
inline constexpr SLslot<void(int)> slot_quickmenu_showGotGoodie{7};
// The aim cursor: the player it belongs to and its fade value.
struct o_zielcursor : o_loadsaveobject {
  float fade;
  SLref<> spieler;
};

// ---- drone (replaced by "Companion drone: record, lifecycle, damage, commands and options file")

struct o_drohne : o_base {
  int32_t spawnflags;
  int32_t playerNumber;  // the player it belongs to
  float restzeit;        // seconds of service left
  int32_t reichweite;    // search range
  int32_t raketen;       // the two stocks the mothership hands over
  int32_t lenkraketen;
  int32_t drohnenFlags;
  int32_t entfernArt;  // how the mothership takes it off its list (0 lost, 1 recalled, 2 timed out)
  SLref<> player;      // the player it serves
};
// The drone's beam-out state (its name is the drone's own).
inline constexpr uint32_t kDroneBeamOutState = 0x8BA34F44u;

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
void SLregisterPlayerStubs();
void SLregisterEnemyStubs();
