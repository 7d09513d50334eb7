// The player's per-frame input and upkeep, registered into `player_beine`'s slots.
#include "game/scripts/player/sl_player_keys.h"

void SLplayerKeysMethods(SLplayerBeineClass& c) { (void)c; }

void SLplayerKeysStates(SLplayerBeineClass& c) { (void)c; }
