// Natives: the script's level and the services over its box. The host (and tests) run GLslLevelExit at shutdown.
#pragma once

#include <cstdint>

#include "natives/xsl_natives.h"

// Ends what an earlier level left (force fields, ambient sound, object grid, level, in that order), loads level
// entry `id` with entity entry `sub` and sets the grid (50 x 50 x 10 cells), ambient sound, force fields and
// navigation up over the level box.
void fC_lev1load(uint32_t id, uint32_t sub);
// Ends navigation and forgets the current level; its data and services stay until the next load or the exit.
void fA_lev1unload();
// The clean-up a load does first; nothing when no level was loaded.
void GLslLevelExit();
bool GLslLevelLoaded();
