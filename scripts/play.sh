#!/usr/bin/env bash
# Sets up the packages, builds Quelm and starts the game on the bundled demo content.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja
cmake --build build --target quelm
exec build/quelm "$@"
