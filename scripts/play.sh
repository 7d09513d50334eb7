#!/usr/bin/env bash
# Sets up the packages, builds Quelm and starts the game on the bundled demo content. The game reads its data from
# build/ and writes nothing there: the player's options and the settings store with the saved games go to
# $XDG_CONFIG_HOME/quelm (~/.config/quelm), level statistics to $XDG_DATA_HOME/quelm (~/.local/share/quelm);
# --home DIR keeps them all in DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja
cmake --build build --target quelm
exec build/quelm "$@"
