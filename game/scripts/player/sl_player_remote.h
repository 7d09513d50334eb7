// The remote copy of a network player: the end of a dead copy (`network_death`), which stays hidden until its
// removal time and then goes with its upper body and weapon.
#pragma once

#include "game/scripts/player/sl_player_damage.h"

void SLplayerRemoteStates(SLplayerBeineClass& c);
