// Game host paths: the program's folder is the data root, only read; the working directory (saves, level
// statistics) is "$XDG_DATA_HOME/quelm" (default "$HOME/.local/share/quelm") and the player's settings (options,
// the settings store) are in "$XDG_CONFIG_HOME/quelm" (default "$HOME/.config/quelm"). --data names the data root;
// --home is the working directory and holds the settings too.
#pragma once

#include <string>

#include "game/host/Gamemain.h"

// The home the run works in, for a program at programPath.
std::string GLhostDataRoot(const std::string& programPath, const TXhostOptions& options);
std::string GLhostHome(const std::string& dataRoot, const TXhostOptions& options);
// The player's settings folder; empty with --home (the home keeps them).
std::string GLhostConfigFolder(const TXhostOptions& options);
// Makes the home the working directory (creating it and the settings folder) and lets file look-ups fall back to
// the settings folder, then the data root.
bool GLhostEnterHome(const std::string& programPath, const TXhostOptions& options, std::string& error);
