#!/usr/bin/env bash
# Makes the distribution: the game with the files it reads beside itself (the build's game_files.txt lists
# them), the installer with its setup.inf, the data containers, the music tracks and the icon in quelm-<version>/ and a .tar.gz
# of it, both in <build>/dist. The installer installs every file of that folder. Without a build folder it makes a Release
# build in build-release first.
#   scripts/make-dist.sh [BUILD]      QUELM_VERSION sets the version (default 0.1)
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
version="${QUELM_VERSION:-0.1}"
if [ $# -ge 1 ]; then
  build="$(cd "$1" && pwd)"
else
  build="$source_dir/build-release"
  cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELM_BENCH=OFF >/dev/null
  cmake --build "$build" -j "${QUELM_JOBS:-3}" --target quelm setup content_setup content_demo content_levels \
    content_models music
fi
name="quelm-$version"
dist="$build/dist"
folder="$dist/$name"
[ -f "$build/game_files.txt" ] || { echo "make-dist: $build/game_files.txt is missing" >&2; exit 1; }
game_files="$(cat "$build/game_files.txt")"
for file in quelm setup setup.inf quelm.svg $game_files; do
  [ -f "$build/$file" ] || { echo "make-dist: $build/$file is missing" >&2; exit 1; }
done
rm -rf "$folder" "$dist/$name.tar.gz"
mkdir -p "$folder/bit"
cp -p "$build/quelm" "$build/setup" "$folder/"
cp "$build/setup.inf" "$build/quelm.svg" "$folder/"
for file in $game_files; do cp "$build/$file" "$folder/"; done
if compgen -G "$build/bit/*.bit" >/dev/null; then cp "$build"/bit/*.bit "$folder/bit/"; fi
# The music tracks (the CD-audio layer's folder beside the program).
if compgen -G "$build/music/track*.ogg" >/dev/null; then
  mkdir -p "$folder/music"
  cp "$build"/music/track*.ogg "$folder/music/"
fi
tar -C "$dist" -czf "$dist/$name.tar.gz" "$name"
echo "$dist/$name.tar.gz"
