#!/usr/bin/env bash
# Sets up the packages, builds Quelm and runs every test. Arguments go to the configure step (CI passes its
# compile flags this way).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DQUELM_WERROR=ON "$@"
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
