// The player's timed goodies (shield, invisibility, turbo, the drop-shield's protective field), the carry-over of
// pools, stocks and weapons from one level to the next, and the network colours of the player's model.
#pragma once

#include "game/scripts/player/sl_player_beine.h"

// The world's carry-over record: a valid flag, health and shield with their maxima, the six ammunition words,
// the eight launcher stocks and the ten weapon flags.
inline constexpr int kPlayerCarryWords = 30;
using TXcarryRecord = int32_t[kPlayerCarryWords];

// Copies the player's pools, stocks and weapons into the record and marks it valid.
void GLplayerCarrySave(const o_player_beine& p, TXcarryRecord& rec);
// Takes a valid record over: health and shield added (held to their maxima, at least 20 each), the ammunition
// words as saved and held to their maxima, the stocks added, the weapons as saved. Nothing for an invalid record.
// Sums saturate instead of overflowing.
void GLplayerCarryLoad(o_player_beine& p, const TXcarryRecord& rec);
// The start weapons: for each bit n-1 of `startwaffen` weapon n is owned and its start ammunition added to its
// pool (1 and 5 particles, 2 and 3 energy cells, 4 and 6 trillium, 7 the guided-rocket stock).
void GLplayerAddStartWeapons(o_player_beine& p);

// Puts the goodie, carry-over and colour methods into their slots.
void SLplayerGoodieMethods(SLplayerBeineClass& c);
