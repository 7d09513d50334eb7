// The running level's menu and restart services: the in-game menu halting and releasing the level, the restart
// of the level, and the removal of every level object with the level itself.
#pragma once

#include "game/scripts/world/sl_level.h"

// The method and state bodies of `levelNetwork` and `levelTest` (registered with the classes in sl_levelnetwork.cpp and sl_leveltest.cpp).
void fB_levelNetwork_removeAllLevelObjects(o_levelNetwork* self);
void fB_levelTest_remove_all_objects(o_levelTest* self);
void fB_levelTest_restore_level(o_levelTest* self);
void fB_levelTest_start_ingame_menu(o_levelTest* self);
void fB_levelTest_restore_game(o_levelTest* self);
void s1_levelTest_escapeMenuLoop(o_levelTest* self);

// Back from the in-game menu the player's keys wait this long.
inline constexpr float kMenuReturnDelay = 0.3f;
