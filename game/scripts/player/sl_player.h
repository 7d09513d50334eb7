// `player`: the player character. Its parent `player_beine` holds the record and nearly all behaviour; `player`
// adds the constructor that makes the upper body, inventory, camera, overlay, aim cursor, quick menu and room
// sound, and its own camera creation.
#pragma once

#include "game/scripts/player/sl_player_beine.h"

struct o_player : o_player_beine {};
static_assert(sizeof(o_player) == 399 * 4);

// The legs models and their upper bodies.
inline constexpr int kPlayerLegsModel = int(0xA000F010u);
// The upper-body model that goes with a legs model (0 for one without).
int GLplayerUpperModel(int legsModel);
// A pool of a network game's player under the handicap (tenths, the menu's 1..10; outside it counts as 10),
// computed wide: a pool from an options file times the handicap does not overflow.
int GLplayerHandicapped(int pool, int handicap);

// The player the level made (its first slot), null when there is none.
o_player* GLplayerLocal(TXslObject* level);

void SLregisterPlayer();
