// The player's tuning: the defaults of the weapon, launcher and movement-sound tables, then "player_options.txt"
// from the working directory (else the data root), which lets a modder change pools, maxima and tuning without
// rebuilding. The player's constructor runs it once per player (every level start and respawn).
#pragma once

#include <istream>
#include <string_view>

#include "game/scripts/player/sl_player_beine.h"

// Writes the table defaults into the player, then reads "player_options.txt" when it is there (a missing file is
// no error). Network damage keys count only in a network game, single-player damage keys only outside one.
// Nothing for a null player.
void fB_config_werte_fuer_quelm_setzen(TXslObject* player);

// The table defaults alone (entries without a default keep what the record held).
void GLplayerOptionsDefaults(o_player_beine& p);

// One line's key and value applied to the player, as the file reader does (network: a network game runs).
void GLplayerOptionsApply(o_player_beine& p, std::string_view key, int value, bool network);

// The file's text from a stream, line by line (LF or CR LF; lines longer than 254 characters in pieces, each a
// line of its own; ';' comments), applied as the file reader does.
void GLplayerOptionsRead(o_player_beine& p, std::istream& in, bool network);

void SLregisterPlayerOptions();
