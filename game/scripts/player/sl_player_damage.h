// The player's health: the one damage path, death, goodie timers, the carry-over between levels, the drone's
// beaming permissions and the network copy's appearance. Its methods go into `player_beine`'s table by slot number.
#pragma once

#include "game/scripts/player/sl_player_beine.h"

// Puts this module's methods into their slots (after the placeholders, before the states).
void SLplayerDamageMethods(SLplayerBeineClass& c);
// Puts this module's states in by name (z_network_dummy, network_death, removing, ai_death, ai_dead).
void SLplayerDamageStates(SLplayerBeineClass& c);
