// Stand-ins for classes still to be written, so the world runs its whole flow now. Each goes when its class is
// written; layouts here are not final, and each stand-in logs "stub: <class>" when it is made.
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
#include "game/scripts/menu/sl_speech2.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/root/sl_root.h"
#include "script/xsl_kit.h"

// ---- enemies.cpp: the classes the enemy definitions name, each a
// plain `baseenemy` until its kind is written. The creatures' base `enemy` is real (enemies/sl_critters.h).

// The fighting enemies' base is the real class.

void SLregisterEnemyStubs();
