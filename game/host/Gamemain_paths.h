// Game host paths: the program's folder is the data root; the working directory is that folder when it can be
// written, else "$XDG_DATA_HOME/quelm" (default "$HOME/.local/share/quelm"). --data and --home override them.
#pragma once

#include <string>

#include "game/host/Gamemain.h"

// The home the run works in, for a program at programPath.
std::string GLhostDataRoot(const std::string& programPath, const TXhostOptions& options);
std::string GLhostHome(const std::string& dataRoot, const TXhostOptions& options);
// Makes the home the working directory (creating it) and lets file look-ups fall back to the data root.
bool GLhostEnterHome(const std::string& programPath, const TXhostOptions& options, std::string& error);
