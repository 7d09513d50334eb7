// Stand-ins for classes of topics still to come, so the world runs its whole flow now. Each file names the issue
// that replaces it; layouts here are not final, and each stand-in logs "stub: <class>" when it is made.
#pragma once

#include <string>
#include <vector>

#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/menu/sl_brief.h"
#include "game/scripts/menu/sl_goal_screens.h"
#include "game/scripts/menu/sl_quickmenu.h"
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
void SLregisterEnemyStubs();
