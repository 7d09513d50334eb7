// The player's per-frame input and upkeep: checkKeys and the keys it reads, menus, weapon choice and fire,
// melee, launcher stocks, spoken remarks. Its methods go into `player_beine`'s table by slot number.
#pragma once

#include "game/scripts/player/sl_player_beine.h"

// Puts this module's methods into their slots (after the placeholders, before the states).
void SLplayerKeysMethods(SLplayerBeineClass& c);
// Puts this module's states in by name (after the movement states).
void SLplayerKeysStates(SLplayerBeineClass& c);
