#!/bin/sh
# The demo's arena in a fight: a copy of the demo level (its own level id, compiled into the run's home) with the
# player start at the arena's opening and the drone start, moved into the arena, making its drone at once. quelm
# runs headless on it (the rest of the arguments); the run must end with 0 and its shot line must show that the
# enemies and the drone each made shots and hurt a body of the other side.
# Usage: arena_firing_check.sh DIR LVLC SAMPLE_LEVEL QUELM ARGS...
dir=$1
lvlc=$2
sample=$3
shift 3
rm -rf "$dir" && mkdir -p "$dir/home" "$dir/config" || exit 1
cd "$dir" || exit 1
sed -e 's/^level 0x00000010/level 0x00007462/' \
    -e '/^entity start /,/angle/s/origin .*/origin 128 6272 512/' -e '/^entity start /,/angle/s/angle .*/angle 180/' \
    -e '/^entity drone_start /,/einsatzdauer/s/origin .*/origin -1600 6400 160/' \
    -e '/^entity drone_start /,/einsatzdauer/s/spawnflags .*/spawnflags 0/' "$sample" >arena.txt || exit 1
if ! grep -q '^  origin -1600 6400 160' arena.txt || ! grep -q '^  origin 128 6272 512' arena.txt; then
  echo "the demo level no longer has the player start or the drone start this copy moves"
  exit 1
fi
"$lvlc" arena.txt 'home/!arena.bit' >/dev/null || exit 1
XDG_CONFIG_HOME="$dir/config" "$@" --level 0x7462 --home "$dir/home" --log >out.txt 2>&1
code=$?
if [ "$code" -ne 0 ]; then
  echo "quelm ended with $code"
  tail -20 out.txt
  exit 1
fi
line=$(grep '^shots: end' out.txt | tail -1)
echo "$line"
grep -E '^(player|drohne): end' out.txt
if ! echo "$line" | grep -Eq 'enemy made [1-9][0-9]* hit [1-9][0-9]* drone made [1-9][0-9]* hit [1-9][0-9]*$'; then
  echo "the enemies and the drone did not both fire and hurt"
  tail -20 out.txt
  exit 1
fi
