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

// ---- enemies.cpp (replaced by the enemies issues, subsystem 8): the classes the enemy definitions name, each a
// plain `baseenemy` until its kind is written. The creatures' base `enemy` is real (enemies/sl_critters.h).

// The fighting enemies' base is the real class.

void SLregisterMenuStubs();
void SLregisterEnemyStubs();
