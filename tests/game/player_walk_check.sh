#!/bin/sh
# Runs quelm with scripted input (the rest of the arguments) in its own home and configuration folder, and checks
# that it ends with 0 and that the player's last line stands more than 5 units from where it started; with
# WALK_CHECK_TURNED=1 also that it went more than 5 units across the start's heading (+z), so it turned on the way.
# Usage: player_walk_check.sh DIR QUELM ARGS...
dir=$1
shift
rm -rf "$dir" && mkdir -p "$dir/home" "$dir/config" || exit 1
cd "$dir" || exit 1
XDG_CONFIG_HOME="$dir/config" "$@" --home "$dir/home" >out.txt 2>&1
code=$?
if [ "$code" -ne 0 ]; then
  echo "quelm ended with $code"
  tail -20 out.txt
  exit 1
fi
start=$(grep '^player: start' out.txt | head -1 | sed 's/.*(\(.*\)).*/\1/')
end=$(grep '^player: end' out.txt | tail -1 | sed 's/.*(\(.*\)).*/\1/')
if [ -z "$start" ] || [ -z "$end" ]; then
  echo "no player start or end line"
  tail -20 out.txt
  exit 1
fi
echo "start $start end $end"
echo "$start $end" | awk -v turned="${WALK_CHECK_TURNED:-0}" '{ dx = $4 - $1; dz = $6 - $3; d = sqrt(dx * dx + dz * dz);
  printf "walked %.2f units, %.2f across\n", d, dx; exit (d > 5 && (turned == 0 || dx * dx > 25) ? 0 : 1) }'
