#!/bin/sh
# Runs quelm headless (the rest of the arguments) in its own home and configuration folder, and checks that it ends
# with 0, that the player walked more than WALKED units from its start and that the drone's last line stands within
# NEAR units (across the floor) of the player's last line: the drone came and followed him.
# Usage: drone_follow_check.sh DIR WALKED NEAR QUELM ARGS...
dir=$1
walked=$2
near=$3
shift 3
rm -rf "$dir" && mkdir -p "$dir/home" "$dir/config" || exit 1
cd "$dir" || exit 1
XDG_CONFIG_HOME="$dir/config" "$@" --home "$dir/home" >out.txt 2>&1
code=$?
if [ "$code" -ne 0 ]; then
  echo "quelm ended with $code"
  tail -20 out.txt
  exit 1
fi
at() { grep "^$1" out.txt | tail -1 | sed 's/[^(]*(\([^)]*\)).*/\1/'; }
start=$(at 'player: start')
player=$(at 'player: end')
drone=$(at 'drohne: end')
echo "player from ($start) to ($player), drone at ($drone)"
if [ -z "$start" ] || [ -z "$player" ] || [ -z "$drone" ]; then
  echo "a player or drone line is missing"
  tail -20 out.txt
  exit 1
fi
echo "$start $player $drone" | awk -v walked="$walked" -v near="$near" '{
  w = sqrt(($4 - $1) ^ 2 + ($6 - $3) ^ 2); d = sqrt(($7 - $4) ^ 2 + ($9 - $6) ^ 2);
  printf "the player walked %.2f units, the drone ended %.2f from him\n", w, d;
  exit (w > walked && d < near ? 0 : 1) }'
