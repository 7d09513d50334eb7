// The player's health, death and goodies, registered into `player_beine`'s slots.
#include "game/scripts/player/sl_player_damage.h"

void SLplayerDamageMethods(SLplayerBeineClass& c) { (void)c; }

void SLplayerDamageStates(SLplayerBeineClass& c) { (void)c; }
